// The older binary format's systems: system records, their stave entries (a
// new stave or a second voice of the previous one) and the objects of a voice.
#include "scoredoc/ScoreOlderBinaryReader.h"

#include "api/Zoreduv.h"
#include "base/Key.h"
#include "base/LibraryContext.h"
#include "base/Meter.h"
#include "base/Tuplet.h"
#include "drawobj/DrawObj.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/FontRef.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QDebug>

// What the reader keeps while it reads one stave entry.
struct OlderBinaryReader::Entry
{
    int systemIndex = 0;
    int layoutIndex = 0;
    Stave* stave = nullptr;
    VozOvudo* voice = nullptr;
    int place = 0;               // the voice's index in its stave
    Clef clef;                   // the clef in effect
    bool tieMemory = false;      // the previous chord of the voice ties on
    bool firstChord = true;
    bool firstObject = true;
    // Signed shift from the barline byte, -7 to 7. readObject clears it together with tupletCount
    // at the start of each object, so neither value carries over to the next one.
    int barlineShift = 0;        // of the object being read
    int tupletCount = 0;
};

namespace {

// The shortest note value of the model is the 256th (step 8); a bar of it is still a whole tick count.
constexpr int kOlderBinaryLastStep = 8;
// The smallest size a stave entry can have: its fixed fields and one object offset.
constexpr int kOlderBinaryEntryMinBytes = 17;

// While a voice is added, the library's rule that fills new voices with rests is off.
class OlderBinaryNewVoiceFillersOff
{
public:
    OlderBinaryNewVoiceFillersOff()
        : input(LibraryContext::instance() ? &LibraryContext::instance()->input() : nullptr)
    {
        // Without a LibraryContext there is nothing to switch: input is null, and saved then stays
        // unset and is not read by the destructor either.
        if (input) {
            saved = input->fillersActive();
            // Only the new-voice condition is cleared; the destructor puts the whole saved set
            // back when the second-voice branch of readStaveEntry ends.
            input->setFillersActive(saved & ~Zoreduv::FillerConditions(Zoreduv::FillerOnNewVoice));
        }
    }
    ~OlderBinaryNewVoiceFillersOff()
    {
        if (input)
            input->setFillersActive(saved);
    }
    OlderBinaryNewVoiceFillersOff(const OlderBinaryNewVoiceFillersOff&) = delete;
    OlderBinaryNewVoiceFillersOff& operator=(const OlderBinaryNewVoiceFillersOff&) = delete;

private:
    ZoreduvInputState* input;
    Zoreduv::FillerConditions saved;
};

} // namespace

bool OlderBinaryReader::readSystems()
{
    const int count = in.i16();
    if (in.failed())
        return failWith("file ends before its systems");
    // A system record has at least its two flag words.
    if (count < 0 || qint64(count) * 4 > in.left())
        return failWith("system count negative or larger than the data");
    // All systems are made before the first record is read, so readSystem and
    // tiedFromPreviousSystem can address them by index. The score's list holds them from then on,
    // so a failure halfway leaves the unread ones in it. A count of 0 succeeds with an empty list.
    qDeleteAll(score.systems);
    score.systems.clear();
    for (int i = 0; i < count; ++i) {
        auto* system = new ::System(&score, ::System::KindEmpty);
        system->kind = ::System::KindNormal;
        score.systems.append(system);
    }
    int nextAdd = 0;
    for (int i = 0; i < count; ++i) {
        if (!readSystem(i, nextAdd))
            return false;
    }
    return true;
}

bool OlderBinaryReader::readSystem(int index, int& nextAdd)
{
    ::System* system = score.systems.at(index);
    const quint16 flags1 = in.u16();
    const quint16 flags2 = in.u16();
    if (in.failed())
        return failWith("file ends in a system record");
    // Kept in the reader because readSignatures, several calls further down, tests bit 0x2 of it.
    systemFlags1 = flags1;
    system->beamGrouping = beamGrouping;
    system->SetTempo(float(tempo), 0);
    system->nAdd = nextAdd;
    // Cleared first, so that these bits come from the record alone and not from what the new
    // system started with.
    system->flags &= ~quint32(::System::JustifiedFlag | ::System::InstrNotationMask | ::System::PageBreakFlag);
    if (flags1 & 0x1)
        system->flags |= ::System::JustifiedFlag;
    system->flags |= (flags1 & 0x4) ? 0x20 : 0x10;   // instrument names long, else short
    // The high byte is the indent, with 127 standing for the model's -1: flags1 0x2801 gives 40,
    // 0x7F01 gives -1.
    const int indent = flags1 >> 8;
    system->leftIndent = indent == 127 ? -1 : indent;
    system->reset = (flags2 & 0x400) != 0;
    if (flags2 & 0x8000)
        system->flags |= ::System::PageBreakFlag;
    // A record holds the nAdd of the system after it, so the value travels through the caller's
    // variable and the first system gets 0. With flags2 0x1801 and flags1 0x0010 the parts are 3
    // and 2: the next system gets 5 from version 2 on, and 3 before that.
    nextAdd = ((flags2 >> 11) & 0xF) + (version >= 2 ? (flags1 >> 3) & 0x1F : 0);

    const int entries = flags2 & 0x3FF;
    if (entries == 0)
        return failWith("a system without staves");
    // An entry without lyrics and objects takes 15 bytes of fixed fields and 2 for the closing
    // offset, so 340 bytes left allow at most 20 entries.
    if (qint64(entries) * kOlderBinaryEntryMinBytes > in.left())
        return failWith("more stave entries than the data holds");
    // The stave opened last, handed from entry to entry: a second-voice entry has to follow the
    // entry of its stave. It starts null in each system, so a voice cannot join a stave of the
    // system before.
    Stave* previous = nullptr;
    for (int e = 0; e < entries; ++e) {
        if (!readStaveEntry(system, index, previous))
            return false;
    }
    system->SynchVoices(false, true);
    return true;
}

// Reads the entry's fields in file order, opens a new stave or adds a voice to previous, and only
// then decodes the objects into that voice. Lyrics are read first but assigned last, because they
// need the voice's objects in place.
bool OlderBinaryReader::readStaveEntry(::System* system, int systemIndex, Stave*& previous)
{
    const int lyricsLength = in.i16();
    QByteArray lyrics;
    TLogFont lyricsFont;
    int firstLine = 0;
    int lineDistance = 0;
    // The font and the two line values are in the file only when there are lyrics; with a length
    // of 0 or less the fixed fields follow at once. The text has a closing byte that the length
    // does not count, hence take(lyricsLength + 1) and chop(1).
    if (lyricsLength > 0) {
        lyrics = in.take(lyricsLength + 1);
        lyrics.chop(1);
        lyricsFont = readFont(in, 1);
        firstLine = in.i16();
        lineDistance = in.i16();
    }
    in.skip(2);
    const int kind = in.i16();
    const int extraTop = in.i16();
    const int extraBottom = in.i16();
    const int layoutIndex = in.u8();
    const int byteCount = in.u16();
    const QByteArray objectBytes = in.take(byteCount);
    const int count = in.i16();
    // One test covers everything read so far, since a failed source stays failed and yields zeros
    // or nothing. It has to come before count and layoutIndex are used.
    if (in.failed())
        return failWith("file ends in a stave entry");
    // The table has count + 1 offsets of two bytes: 3 objects need 8 bytes. Testing this first
    // also keeps a bad count from sizing the vector.
    if (count < 0 || qint64(count + 1) * 2 > in.left())
        return failWith("object count negative or larger than the data");
    QVector<int> offsets(count);
    for (int k = 0; k < count; ++k)
        offsets[k] = in.i16();
    in.skip(2);   // the offset behind the last object

    if (layoutIndex >= score.layout.NStaveLayouts())
        return failWith("layout index past the stave layouts");
    Entry entry;
    entry.systemIndex = systemIndex;
    entry.layoutIndex = layoutIndex;
    // Kind 2 and above is a further voice of the previous stave, with stem direction -1. Kind 1
    // opens a stave whose first voice has stem direction 1, and lower kinds one with 0.
    if (kind >= 2) {
        if (!previous)
            return failWith("a second voice opens a system");
        if (previous->NVoices() >= CStaveLayout::NVoiceSlots)
            return failWith("more voices than a stave holds");
        OlderBinaryNewVoiceFillersOff fillersOff;
        entry.stave = previous;
        entry.voice = previous->InsertVoiceWithSigns(-1, false, false);
        entry.voice->stemDir = -1;
    } else {
        entry.stave = system->InsertNewStave(layoutIndex, false, false, nullptr, false, false);
        if (!entry.stave)
            return failWith("a second stave of one stave layout in a system");
        previous = entry.stave;
        entry.stave->extraDistTop = qBound(-100, extraTop, 100);
        entry.stave->extraDistBottom = qBound(-100, extraBottom, 100);
        entry.voice = entry.stave->GetVoice(0);
        entry.voice->stemDir = kind == 1 ? 1 : 0;
    }
    entry.place = entry.stave->voices.indexOf(entry.voice);
    // The clef in effect: the one the new voice opens with, the stave layout's own when it has none.
    entry.clef = score.layout.StaveLayout(layoutIndex)->defaultClef;
    for (const NoteObj* obj : qAsConst(entry.voice->objects)) {
        if (obj->Type() == NoteObj::TypeClef) {
            entry.clef = static_cast<const ClefObj*>(obj)->clefValue;
            break;
        }
    }
    if (lyricsLength > 0) {
        if (entry.voice->fonts.isEmpty())
            entry.voice->fonts.append(FontRef());
        entry.voice->fonts[0].Set(lyricsFont);
        entry.voice->firstLine = qint8(firstLine);
        entry.voice->lineDist = qint8(lineDistance);
    }

    if (!readObjects(entry, objectBytes, offsets))
        return false;
    // Runs after the objects are in, when the signs the voice was opened with and those from the
    // file stand side by side.
    VozOvudo::RemoveRedundantSignatures(entry.voice, nullptr, TPos(), nullptr);
    if (lyricsLength > 0) {
        system->SynchVoices(false, false);
        assignLyrics(entry.voice, lyrics);
    }
    return true;
}

// Each object gets a window from its offset to the end of all object bytes, not to the next
// offset, so objects are found by the table alone and may lie in any order. Offsets are signed
// 16-bit values, so one above 32767 arrives negative and is refused.
bool OlderBinaryReader::readObjects(Entry& entry, const QByteArray& objectBytes, const QVector<int>& offsets)
{
    for (int k = 0; k < offsets.size(); ++k) {
        const int offset = offsets.at(k);
        if (offset < 0 || offset >= objectBytes.size())
            return failWith("object offset past the object bytes");
        if (!readObject(entry, OlderBinaryBytes(objectBytes, offset, objectBytes.size()), k == offsets.size() - 1))
            return false;
        entry.firstObject = false;
    }
    return true;
}

// Reads three bytes: clef, key with the meter's exponent in its high half, and meter count. The
// method returns nothing, so errors reach readObject through the failed state of obj.
void OlderBinaryReader::readSignatures(Entry& entry, OlderBinaryBytes& obj, bool first)
{
    const quint8 clefByte = obj.u8();
    const quint8 keyByte = obj.u8();
    const quint8 meterByte = obj.u8();
    if (obj.failed())
        return;
    VozOvudo* voice = entry.voice;
    const Clef clef(clefByte);
    // Low bits of 5 mean that the clef stays. A clef equal to the one in effect is not inserted
    // again, which is why entry.clef must follow each insertion.
    if ((clefByte & 7) != 5 && clef != entry.clef) {
        entry.clef = clef;
        voice->InsertElem(new ClefObj(clef), -1);
    }
    if ((keyByte & 0xF) != Key::UNCHANGED)
        voice->InsertElem(new KeyObj(Key(keyByte & 0xF)), -1);
    if (meterByte == 255)
        return;
    // The exponent counts like the note steps: meter byte 3 with key byte 0x2F gives exponent 2, a
    // 3/4 meter. Meter byte 255 has already returned above, so the exponent is not checked when
    // there is no meter.
    const int exponent = keyByte >> 4;
    if (meterByte == 0 || exponent > kOlderBinaryLastStep) {
        failWith("meter outside the note values");
        // Makes the later reads of the same object fail, so that readObject ends with false
        // instead of going on after a bad meter.
        obj.fail();
        return;
    }
    Meter meter(meterByte, quint8(exponent));
    meter.SetAllaBreve(meterSymbols);
    // The meter at the voice's first object becomes the stave's default time in any case; it is
    // also inserted as a sign only when the system's flag 0x2 asks for it.
    if (first) {
        entry.stave->defaultTime = meter;
        if (!(systemFlags1 & 0x2))
            return;
    }
    voice->InsertElem(new MeterObj(meter), -1);
}

// Whether the voice at the same place in the previous system ends with a chord that ties on.
bool OlderBinaryReader::tiedFromPreviousSystem(const Entry& entry) const
{
    if (entry.systemIndex == 0)
        return false;
    // Systems are read in order, so this one is already complete. The stave is matched by its
    // layout, as its index may differ between the two systems.
    const ::System* before = score.systems.at(entry.systemIndex - 1);
    const Stave* stave = before->StaveByLayout(entry.layoutIndex);
    if (!stave || entry.place >= stave->NVoices())
        return false;
    const VozOvudo* voice = stave->GetVoice(entry.place);
    int i = voice->NNoteObjs() - 1;
    // Fillers at the end do not count as the last object. When the voice holds nothing else, i
    // ends at -1 and last is tested before use.
    while (i >= 0 && voice->IsFiller(i))
        --i;
    const NoteObj* last = voice->GetNoteObj(i);
    return last && last->Type() == NoteObj::TypeChord && static_cast<const NChord*>(last)->TieFlag(true);
}

std::unique_ptr<NChord> OlderBinaryReader::makeChord(Entry& entry, OlderBinaryBytes& obj, int heads, quint8 duration)
{
    const quint8 chordFlags = obj.u8();
    const quint8 articulation = obj.u8();
    const quint8 firstHead = obj.u8();
    if (obj.failed())
        return nullptr;
    // A head byte holds the pitch plus 32 in its low six bits and the alteration plus 2 in the top
    // two: 0xA5 gives pitch 5 and alteration 0. Pitches run from -32 to 31, alterations from -2 to
    // 1.
    auto chord = std::make_unique<NChord>(duration & 0xF, (duration >> 4) & 3, (firstHead & 63) - 32,
                                          (firstHead >> 6) - 2, 0);
    for (int h = 1; h < heads; ++h) {
        const quint8 head = obj.u8();
        if (obj.failed())
            return nullptr;
        const int pitch = (head & 63) - 32;
        if (chord->ToggleHead(pitch) >= 0) {
            // The head is looked up by pitch after the toggle, and gets its alteration only if the
            // chord still holds that pitch.
            const int at = chord->PosOfPitch(pitch);
            if (at >= 0)
                chord->heads[at].SetAlter((head >> 6) - 2);
        }
    }
    if (chordFlags & 0x2)
        chord->SetBeam(DurationalObj::BeamForce);
    else if (chordFlags & 0x1)
        chord->SetBeam(DurationalObj::BeamSplit);
    // Indexed by the two stem bits. The value 0 leaves the chord's stem direction as it is, so the
    // first element is not used.
    static const int stems[4] = {0, 1, -1, 3};
    const int stem = (articulation >> 4) & 3;
    if (stem != 0)
        chord->SetStemDir(stems[stem]);
    if (articulation & 0xF)
        chord->SetArticulation(articulation & 0xF);

    // A chord inside a chain of ties carries both flags.
    bool ends = entry.tieMemory;
    // The file marks only where a tie begins; its end is taken from the chord before. Only the
    // entry's first chord looks back into the previous system, later ones rely on tieMemory.
    const bool begins = (chordFlags & 0x8) != 0;
    if (entry.firstChord && tiedFromPreviousSystem(entry))
        ends = true;
    chord->SetTies(ends, begins);
    entry.tieMemory = begins;
    entry.firstChord = false;

    for (int h = 0; h < chord->NHeads(); ++h) {
        NoteHead& head = chord->heads[h];
        if ((chordFlags & 0x10) && head.AlterDisplay() != 3)
            head.SetAlterDisplay(1);
    }
    chord->SetShapeAll((chordFlags >> 5) & 7);
    return chord;
}

// Decodes one object in fixed order: signatures, barline, tuplet, graphics, duration, then rest or
// chord. The flag bits tell which optional parts are present, and skipping one wrongly would shift
// all that follow. obj is a copy, so reading here moves no other source.
bool OlderBinaryReader::readObject(Entry& entry, OlderBinaryBytes obj, bool last)
{
    const quint8 flags = obj.u8();
    const int heads = flags >> 4;
    entry.barlineShift = 0;
    entry.tupletCount = 0;
    if (flags & 0x4)
        readSignatures(entry, obj, entry.firstObject);
    if (flags & 0x2) {
        const quint8 barline = obj.u8();
        const int type = barline & 0xF;
        if (type > 7)
            qWarning("Score::ReadOnd2(): barline type falsch: %d", type - 1);
        else if (type != 0)
            entry.voice->InsertElem(new ExplicitBarline(type - 1, 0), -1);
        // The byte holds type, shift and sign: 0xA3 inserts barline type 2 and gives a shift of
        // -2. The shift is applied to the rest or chord further down.
        entry.barlineShift = (barline >> 4) & 7;
        if (barline & 0x80)
            entry.barlineShift = -entry.barlineShift;
    }
    if (flags & 0x8)
        entry.tupletCount = obj.u8() & 0xF;
    Pending pending;
    if ((flags & 0x1) && !readGraphics(obj, pending))
        return failWith("graphic records past the object bytes");
    const quint8 duration = obj.u8();
    if (obj.failed())
        return failWith("object runs past the object bytes");
    const int dots = (duration >> 4) & 3;
    // Signatures and the barline were inserted before this point and stay in the voice.
    if (dots == 3)
        return true;   // no durational object: its graphic objects go with it
    const int step = duration & 0xF;
    if (step > kOlderBinaryLastStep)
        return failWith("duration outside the note values");

    DurationalObj* target = nullptr;
    std::unique_ptr<NChord> chord;
    quint8 chordFlags = 0;
    quint8 articulation = 0;
    if (heads == 0) {
        chordFlags = obj.u8();
        articulation = obj.u8();
        if (obj.failed())
            return failWith("object runs past the object bytes");
        auto* rest = new Rest(step, dots);
        if (step == 0)
            rest->SetNBars(1);
        entry.voice->InsertElem(rest, -1);
        target = rest;
    } else {
        // makeChord reads the two flag bytes itself, so they are read here from a copy and obj
        // still stands before them.
        OlderBinaryBytes peek = obj;
        chordFlags = peek.u8();
        articulation = peek.u8();
        chord = makeChord(entry, obj, heads, duration);
        if (!chord)
            return failWith("object runs past the object bytes");
        target = chord.get();
    }

    if (flags & 0x8)
        target->SetTuplet(Tuplet(int(entry.tupletCount)));
    if (duration & 0x40)
        target->SetSmall(true);
    if (duration & 0x80)
        target->SetNoDuration(true);
    if (chordFlags & 0x4)
        target->SetInvisible(true);
    if (entry.barlineShift != 0)
        target->SetHorShift(entry.barlineShift);
    // The target takes over each object, so the pending list holds only null pointers afterwards.
    for (std::unique_ptr<DrawObj>& drawObj : pending)
        target->InsertDrawObj(drawObj.release());

    if (!chord)
        return true;
    // The last object of a voice closes it in this format: a chord there is not part of the music.
    if (last)
        return true;
    NChord* appended = chord.release();
    entry.voice->InsertElem(appended, -1);
    if (!anchor)
        anchor = appended;
    if (articulation & 0x80)
        appended->InsertBreathSign(false);
    return true;
}
