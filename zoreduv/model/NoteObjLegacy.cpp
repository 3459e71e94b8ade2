// The legacy stream records of every note object. One Serialize both writes
// and reads, by the archive's direction. Settings the format cannot hold are
// counted as lost features, not refused.
#include "model/NoteObjLegacy.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/CodePages.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"

#include <climits>
#include <cstring>

namespace {

// Carries the extension block between a class's Serialize() and NoteObj::Serialize(). When
// storing, the class fills it before the base part writes it; when reading, the base part fills it
// and the class parses it afterwards.
struct LegacyRecordState
{
    // Only the first length bytes are valid; older bytes may remain behind them.
    quint8 block[LegacyNoteRecords::ExtensionCapacity] = {};
    int length = 0;
    // While set, NoteObj::Serialize() returns at once and touches neither the stream nor the
    // block.
    bool baseOff = false;
    Clef lastClef;
    Key lastKey;
};

// One static instance serves all records, so only one record can be in progress at a time and the
// values last from one stream to the next until resetState().
LegacyRecordState& legacyState()
{
    static LegacyRecordState state;
    return state;
}

// Builds the extension block of one record. A record that would pass the
// buffer (with room left for the closing byte) is dropped whole and counted
// as a lost feature.
class LegacyExtensionWriter
{
public:
    // Byte 0 of every block is 1, which is why the length starts at 1 and the parser at offset 1.
    // The records that follow are a type byte, a payload size byte and the payload.
    LegacyExtensionWriter() { m_bytes[0] = 1; }

    void add(const quint8* record, int size)
    {
        // The extra 1 reserves room for the closing byte, so finish() can append it without a
        // check of its own.
        if (m_length + size + 1 > LegacyNoteRecords::ExtensionCapacity) {
            addLostFeature(1);
            return;
        }
        std::memcpy(m_bytes + m_length, record, size_t(size));
        m_length += size;
        m_records = true;
    }

    void addTempos(const QVector<float>& tempo)
    {
        if (tempo.isEmpty())
            return;
        const int n = tempo.size();
        // The payload size must fit one byte, so 63 tempos (252 bytes) are the most a record can
        // hold; 64 would need 256. A longer list is dropped whole and counted once.
        if (4 * n > 255 || m_length + 2 + 4 * n + 1 > LegacyNoteRecords::ExtensionCapacity) {
            addLostFeature(1);
            return;
        }
        // Sized for that limit of 63 values plus the type and size bytes.
        quint8 record[2 + 4 * 63];
        record[0] = 5;
        record[1] = quint8(4 * n);
        for (int i = 0; i < n; ++i) {
            // The float's bit pattern is written lowest byte first by shifting, so the stream does
            // not depend on the byte order of the machine.
            quint32 bits;
            const float v = tempo.at(i);
            std::memcpy(&bits, &v, 4);
            for (int b = 0; b < 4; ++b)
                record[2 + 4 * i + b] = quint8(bits >> (8 * b));
        }
        add(record, 2 + 4 * n);
    }

    // Hands the block to the base part: with the closing byte when any record was written, else empty.
    void finish(quint8 closing)
    {
        // Has to run even when no record was added, because it then clears the length that an
        // earlier record might have left. A single record 3, 0 closed with 1 gives the four bytes
        // 1, 3, 0, 1.
        LegacyRecordState& s = legacyState();
        if (!m_records) {
            s.length = 0;
            return;
        }
        m_bytes[m_length++] = closing;
        std::memcpy(s.block, m_bytes, size_t(m_length));
        s.length = m_length;
    }

private:
    quint8 m_bytes[LegacyNoteRecords::ExtensionCapacity];
    int m_length = 1;
    bool m_records = false;
};

// Walks the records of the block read for this object; the parse never leaves
// the stored length.
template <typename Handler>
void legacyParseExtension(Handler handle)
{
    // The handler receives the block, the offset of a record and the block length, and returns the
    // full size of that record, or 0 to stop the walk.
    LegacyRecordState& s = legacyState();
    const int len = s.length;
    const quint8* b = s.block;
    int k = 1;
    // Stopping before the last byte leaves out the closing byte and guarantees that the size byte
    // at k + 1 is inside the block. In 1, 3, 0, 1 the record at offset 1 is handled, then k is 3
    // and the loop ends.
    while (k < len - 1) {
        const int advance = handle(b, k, len);
        if (advance <= 0)
            break;
        k += advance;
    }
    // The block is used up, so its records cannot be applied to a later object.
    s.length = 0;
}

// Appends the float values of a tempo record; 0 when the record passes the block.
int legacyReadTempos(const quint8* b, int k, int len, QVector<float>& tempo)
{
    const int n = b[k + 1] / 4;
    // Checked before anything is appended, so a record cut short adds no values at all. Two tempos
    // take 10 bytes: two of header and eight of data.
    if (k + 2 + 4 * n > len)
        return 0;
    for (int i = 0; i < n; ++i) {
        quint32 bits = 0;
        for (int j = 0; j < 4; ++j)
            bits |= quint32(b[k + 2 + 4 * i + j]) << (8 * j);
        float v;
        std::memcpy(&v, &bits, 4);
        tempo.append(v);
    }
    return 2 + 4 * n;
}

int legacySkip(const quint8* b, int k, int len)
{
    // Passes over an unknown record by its size byte, so any new record type must keep its payload
    // size in the second byte. A size that runs past the block returns 0 and ends the walk.
    const int advance = 2 + b[k + 1];
    return k + advance <= len ? advance : 0;
}

// A head takes two bytes. The first holds the pitch in seven bits of two's complement, with bit 7
// normally repeating the sign in bit 6; the second packs shape, alteration and two flags. The
// pitch must lie within -64 to 63 for the sign bits to agree.
void legacyHeadRecord(NoteHead& head, StreamArchive& ar, bool suppressionShown)
{
    if (ar.isStoring()) {
        const int pitch = head.Pitch();
        quint8 p = quint8((pitch & 0x7F) | (pitch < 0 ? 0x80 : 0));
        const int display = head.AlterDisplay();
        // Display mode 2 has no bit of its own: it is marked by making bit 7 differ from the sign.
        // Pitch -3 is 0xFD normally and 0x7D with the mark.
        if (display == 2 && suppressionShown)
            p ^= 0x80;
        // Bits 0 to 2 hold the shape, 3 to 5 the alteration plus 2, bit 6 display mode 1 or 3, and
        // bit 7 silence. Shape 0 with alteration -1 and mode 1 gives 0x48. Mode 3 shares the bit
        // and is read back as 1.
        quint8 q = quint8(legacyHeadShapeCode(head.shape) | (((head.Alter() + 2) & 7) << 3)
                          | ((display == 1 || display == 3) ? 0x40 : 0) | (head.IsSilent() ? 0x80 : 0));
        archiveWriteByte(p, ar);
        archiveWriteByte(q, ar);
        return;
    }
    quint8 p = 0;
    quint8 q = 0;
    archiveReadByte(p, ar);
    archiveReadByte(q, ar);
    int display = 0;
    // Unequal sign bits reveal mode 2; flipping bit 7 restores the plain pitch byte. 0x7D becomes
    // 0xFD, and its low seven bits give 125 - 128 = -3.
    if (((p >> 6) & 1) != ((p >> 7) & 1)) {
        p ^= 0x80;
        display = 2;
    }
    head.SetPitch((p & 0x40) ? int(p & 0x7F) - 128 : int(p & 0x7F));
    head.shape = qint8(q & 7);
    head.SetAlter(((q >> 3) & 7) - 2);
    // Bit 6 takes precedence over a mode 2 found in the pitch byte.
    if (q & 0x40)
        display = 1;
    head.SetAlterDisplay(display);
    head.SetSilent(q & 0x80);
}

} // namespace

// ---- shared state ------------------------------------------------------------------

int LegacyNoteRecords::revision()
{
    // Reading and writing both depend on this value, so it must match the stream before either
    // starts. Below 2 there is no extension block; from 3 on lyrics are UTF-8.
    return qBound(0, xmlWriteMode(), 3);
}

int LegacyNoteRecords::lyricCodePage()
{
    return revision() >= 3 ? int(CodePage::Utf8) : currentCodePage();
}

Clef LegacyNoteRecords::lastClefRead()
{
    // Changed only when a clef is read, never when one is stored; after resetState() it is a
    // default Clef.
    return legacyState().lastClef;
}

Key LegacyNoteRecords::lastKeyRead()
{
    return legacyState().lastKey;
}

void LegacyNoteRecords::resetState()
{
    // The block's bytes can stay, since a length of 0 makes them unreachable. Without this call
    // the last clef and key of one stream would still be reported while the next is read.
    LegacyRecordState& s = legacyState();
    s.length = 0;
    s.baseOff = false;
    s.lastClef = Clef();
    s.lastKey = Key();
}

// ---- base and signatures -------------------------------------------------------------

void NoteObj::Serialize(StreamArchive& ar)
{
    LegacyRecordState& s = legacyState();
    // Returns before the length is touched; a caller that sets baseOff must see to the length
    // itself.
    if (s.baseOff)
        return;
    // Such streams have no block at this place. Clearing the length makes a later parse find
    // nothing instead of an old block.
    if (LegacyNoteRecords::revision() < 2) {
        s.length = 0;
        return;
    }
    if (ar.isStoring()) {
        // The length goes first and is written even when it is 0, because the reader expects it
        // for every object.
        quint32 length = quint32(s.length);
        archiveWriteCompactUInt(length, ar);
        ar.writeRaw(s.block, s.length);
        // Classes without an extension writer, such as clefs and keys, rely on finding 0 here;
        // otherwise they would repeat the block of the chord before them.
        s.length = 0;
        return;
    }
    quint32 length = 0;
    archiveReadCompactUInt(length, ar);
    // The stored length is unsigned, and one above INT_MAX would turn negative as an int.
    const int announced = int(qMin<quint32>(length, quint32(INT_MAX)));
    const int stored = ar.readBlock(reinterpret_cast<char*>(s.block), LegacyNoteRecords::ExtensionCapacity, announced);
    // A block longer than the buffer is refused whole (readBlock has flagged the archive).
    s.length = length > quint32(LegacyNoteRecords::ExtensionCapacity) ? 0 : stored;
}

void ClefObj::Serialize(StreamArchive& ar)
{
    // The base part comes first in every record, so the block always precedes the class's own
    // bytes.
    NoteObj::Serialize(ar);
    archiveColor(color, ar);
    quint8 value = clefValue;
    archiveByte(value, ar);
    if (!ar.isStoring()) {
        clefValue = Clef(value);
        legacyState().lastClef = clefValue;
    }
}

void KeyObj::Serialize(StreamArchive& ar)
{
    NoteObj::Serialize(ar);
    archiveColor(color, ar);
    // Only the code is stored; the key read back is always built with Key::MAJOR.
    quint8 code = keyValue.Code();
    archiveByte(code, ar);
    if (!ar.isStoring()) {
        keyValue = Key(code, Key::MAJOR);
        legacyState().lastKey = keyValue;
    }
}

void MeterObj::Serialize(StreamArchive& ar)
{
    NoteObj::Serialize(ar);
    archiveColor(color, ar);
    if (ar.isStoring()) {
        // The open-ended bar is a denominator of 0, read back with a numerator of 0.
        quint8 numerator = 0;
        quint8 denominator = 0;
        if (!meterValue.IsInfinite()) {
            numerator = quint8(meterValue.Numerator() & 0xFF);
            // The logarithm is stored plus 1 so that 0 stays free for the open-ended bar, and bit
            // 7 marks alla breve. A quarter denominator has logarithm 2 and is stored as 3, or as
            // 0x83 with alla breve.
            denominator = quint8(((meterValue.Log2Denom() + 1) & 0x7F) | (meterValue.IsAllaBreve() ? 0x80 : 0));
        }
        archiveWriteByte(numerator, ar);
        archiveWriteByte(denominator, ar);
        // The record has no place for spacing or invisibility, so each of them counts separately
        // as lost.
        if (space != -1)
            addLostFeature(1);
        if (invisible)
            addLostFeature(1);
        return;
    }
    quint8 numerator = 0;
    quint8 denominator = 0;
    archiveReadByte(numerator, ar);
    archiveReadByte(denominator, ar);
    if (denominator == 0) {
        meterValue = Meter(0, Meter::INFINITE_LOG2);
    } else {
        meterValue = Meter(numerator, quint8((denominator & 0x7F) - 1));
        meterValue.SetAllaBreve(denominator & 0x80);
    }
}

void ExplicitBarline::Serialize(StreamArchive& ar)
{
    NoteObj::Serialize(ar);
    archiveColor(color, ar);
    // The range takes the high four bits and the type the low four, so neither may exceed 15:
    // range 1 with type 2 is stored as 18.
    quint8 value = quint8(range * 16 + type);
    archiveByte(value, ar);
    if (ar.isStoring()) {
        // Drawing objects on a barline are not written; every one of them counts as lost.
        addLostFeature(NDrawObjs());
    } else {
        type = value & 0x0F;
        range = value >> 4;
    }
}

void ImplicitBarline::Serialize(StreamArchive& /*ar*/)
{
    // Never written on its own: the voice rebuilds its implicit barlines.
}

void HarmonyObj::Serialize(StreamArchive& ar)
{
    // Writes no bytes, not even the base part, and reading consumes none, so both directions stay
    // in step.
    if (ar.isStoring())
        addLostFeature(1);
}

// ---- durational part ---------------------------------------------------------------------

void DurationalObj::SerializeDurationalPart(StreamArchive& ar)
{
    // Writes the extension block left by the calling class, so chords and rests must prepare it
    // before they call this method.
    NoteObj::Serialize(ar);
    if (ar.isStoring()) {
        // The low six bits are the duration flags and 0x40 announces a colour. Black is not
        // written, which is why reading sets the colour to 0 first.
        quint8 a = quint8((durFlags & 0x3F) | (color != 0 ? 0x40 : 0));
        archiveWriteByte(a, ar);
        if (a & 0x40)
            archiveWriteColor(color, ar);
        // This count decides whether a list is written, and the objects beyond it are reported as
        // lost below.
        const int storable = LegacyStorableDrawObjs();
        // The low four bits cannot hold a negative step, so 9 stands for it; the higher bits
        // announce the optional parts in the order they follow. Step 2 with only a shift gives
        // 0x12.
        quint8 b = quint8((step < 0 ? 9 : (step & 0x0F)) | (xShift != 0 ? 0x10 : 0)
                          | (tuplet.IsIrregular() ? 0x20 : 0) | (storable > 0 ? 0x40 : 0));
        archiveWriteByte(b, ar);
        if (b & 0x10) {
            qint32 shift = xShift;
            archiveWriteSignedCompactInt(shift, ar);
        }
        if (b & 0x20) {
            quint8 t = tuplet;
            archiveWriteByte(t, ar);
        }
        if (b & 0x40)
            SerializeLegacyDrawObjs(ar);
        addLostFeature(NDrawObjs() - storable);
        return;
    }
    quint8 a = 0;
    archiveReadByte(a, ar);
    durFlags = a & 0x3F;
    color = 0;
    if (a & 0x40)
        archiveReadColor(color, ar);
    quint8 b = 0;
    archiveReadByte(b, ar);
    // The 9 is left as it is here; the chord and the rest turn it back into -1 themselves.
    step = qint8(b & 0x0F);
    // Without its bit a field keeps its present value, so shift and tuplet are right only if the
    // object was newly made before reading.
    if (b & 0x10) {
        qint32 shift = 0;
        archiveReadCompactInt(shift, ar);
        xShift = qint8(shift);
        autoXShift = 0;
    }
    if (b & 0x20) {
        quint8 t = 0;
        archiveReadByte(t, ar);
        tuplet = Tuplet(t);
    }
    if (b & 0x40)
        SerializeLegacyDrawObjs(ar);
}

// ---- chords --------------------------------------------------------------------------------

void NChord::Serialize(StreamArchive& ar)
{
    LegacyRecordState& s = legacyState();
    const bool pageBackground = Type() == TypePageBackground;
    // The flag lives in shared state, so the old value is kept and put back at the end; otherwise
    // every object after a page background would lose its base part.
    const bool savedBaseOff = s.baseOff;
    if (pageBackground)
        s.baseOff = true;
    // True without a voice, or when the voice does not suppress stem directions. Otherwise neither
    // invisible dots nor display mode 2 of the heads is stored.
    const bool suppressionShown = !(voice && voice->StemDirSuppressed());

    if (ar.isStoring()) {
        LegacyExtensionWriter ext;
        if (dotsInvisible && suppressionShown) {
            const quint8 r[2] = {3, 0};
            ext.add(r, 2);
        }
        // The main record writes BeamDivide as BeamForce, and this extra record restores it on
        // reading. A reader that skips the record still gets a forced beam.
        if (beam == BeamDivide) {
            const quint8 r[2] = {4, 0};
            ext.add(r, 2);
        }
        ext.addTempos(tempo);
        const bool tied = chordFlags & (TieEndsFlag | TieBeginsFlag);
        for (int h = 0; h < nHeads; ++h) {
            // The manual and automatic shifts are stored as one sum in a signed byte: 3 and -5
            // give -2. Reading puts the whole sum in the manual shift and sets the automatic one
            // to 0.
            const int shift = heads[h].accXShift + heads[h].accAutoXShift;
            if (shift != 0) {
                const quint8 r[4] = {1, 2, quint8(h), quint8(qint8(shift))};
                ext.add(r, 4);
            }
            if (heads[h].AlterParenth()) {
                const quint8 r[3] = {2, 1, quint8(h)};
                ext.add(r, 3);
            }
            // Orientation and shape matter only on a tied chord, so an untied one loses nothing by
            // leaving them out.
            if (tied && heads[h].tieOrientation != 0)
                addLostFeature(1);
            if (tied && heads[h].tieShape != 0)
                addLostFeature(1);
        }
        // In both cases the base part writes no block, so the shared length is cleared instead of
        // being filled.
        if (pageBackground || LegacyNoteRecords::revision() < 2)
            s.length = 0;
        else
            ext.finish(1);
    }

    SerializeDurationalPart(ar);
    if (!ar.isStoring() && step == 9)
        step = -1;

    quint8 f = 0;
    if (ar.isStoring()) {
        // Each bit announces an optional part that follows in the same order; a pair is written
        // when either of its values is not zero. A stem direction plus tremolo bars gives 0x04 +
        // 0x08 = 0x0C.
        f = quint8((beam != 0 ? 0x01 : 0) | (NotationStaff() != 0 ? 0x02 : 0)
                   | ((StemDir() != 0 || deltaStemLength != 0) ? 0x04 : 0)
                   | ((TremoloBars() != 0 || Articulation() != 0) ? 0x08 : 0)
                   | ((chordFlags & (TieEndsFlag | TieBeginsFlag)) ? 0x10 : 0)
                   | ((beamShift != 0 || beamGradient != 0) ? 0x20 : 0) | (NVerses() > 0 ? 0x40 : 0));
    }
    archiveByte(f, ar);

    if (f & 0x01) {
        // The blocks from here on serve both directions: the local starts with the current value,
        // archiveByte() writes or replaces it, and only reading stores it back.
        quint8 mode = beam == BeamDivide ? quint8(BeamForce) : beam;
        archiveByte(mode, ar);
        if (!ar.isStoring())
            beam = mode;
    }
    if (f & 0x02) {
        qint8 staff = qint8(NotationStaff());
        archiveByte(staff, ar);
        if (!ar.isStoring())
            SetNotationStaff(staff);
    }
    if (f & 0x04) {
        qint8 dir = qint8(StemDir());
        // Lengths are halved to fit a signed byte and doubled on reading, so an odd value moves
        // one unit towards zero: 7 is stored as 3 and returns as 6.
        qint8 delta = qint8(deltaStemLength / 2);
        archiveByte(dir, ar);
        archiveByte(delta, ar);
        if (!ar.isStoring()) {
            SetStemDir(dir & 7);
            deltaStemLength = delta * 2;
        }
    }
    if (f & 0x08) {
        quint8 tremolo = quint8(TremoloBars());
        quint8 articulation = quint8(Articulation());
        archiveByte(tremolo, ar);
        archiveByte(articulation, ar);
        if (!ar.isStoring()) {
            SetTremoloBars(tremolo & 7);
            SetArticulation(articulation);
        }
    }
    if (f & 0x10) {
        quint8 ties = quint8(chordFlags & 3);
        archiveByte(ties, ar);
        if (!ar.isStoring())
            SetTies(ties & 1, ties & 2);
    }
    if (f & 0x20) {
        // Halved like the stem length: -5 is stored as -2 and comes back as -4.
        qint8 shift = qint8(beamShift / 2);
        qint8 gradient = qint8(beamGradient / 2);
        archiveByte(shift, ar);
        archiveByte(gradient, ar);
        if (!ar.isStoring()) {
            SetBeamOffset(shift * 2);
            SetBeamSlope(gradient * 2);
        }
    }
    if (f & 0x40)
        SerializeLegacyVerses(ar);

    SerializeLegacyHeads(ar, suppressionShown);

    if (!ar.isStoring()) {
        // The records of types 1 and 2 name heads by index, so the heads must be read and in order
        // before the block is parsed.
        OrderHeads();
        normalizeNotationStaff();
        if (!pageBackground) {
            legacyParseExtension([this](const quint8* b, int k, int len) -> int {
                switch (b[k]) {
                case 1:
                    if (k + 4 > len)
                        return 0;
                    // An index without a head is ignored, but the record is still stepped over so
                    // that the following ones are found.
                    if (b[k + 2] < nHeads) {
                        heads[b[k + 2]].accXShift = qint8(b[k + 3]);
                        heads[b[k + 2]].accAutoXShift = 0;
                    }
                    return 4;
                case 2:
                    if (k + 3 > len)
                        return 0;
                    if (b[k + 2] < nHeads)
                        heads[b[k + 2]].bits = (heads[b[k + 2]].bits & ~(3u << 24)) | (3u << 24);
                    return 3;
                case 3:
                    dotsInvisible = true;
                    return 2;
                case 4:
                    // Replaces the BeamForce taken from the main record, so this must come after
                    // the beam byte has been read.
                    beam = BeamDivide;
                    return 2;
                case 5:
                    return legacyReadTempos(b, k, len, tempo);
                default:
                    return legacySkip(b, k, len);
                }
            });
        }
    }
    // Must be reached on every path, since the flag would otherwise stay set for the objects that
    // follow.
    s.baseOff = savedBaseOff;
}

void NChord::SerializeLegacyVerses(StreamArchive& ar)
{
    const int codePage = LegacyNoteRecords::lyricCodePage();
    if (ar.isStoring()) {
        quint32 n = quint32(NVerses());
        archiveWriteCompactUInt(n, ar);
        for (int v = 0; v < int(n); ++v) {
            LyricSyllable* syllable = verses->at(v);
            // An empty verse still writes its 0 byte, so later verses keep their numbers:
            // syllables in verses 0 and 2 give a count of 3 and the marks 1, 0, 1.
            quint8 present = syllable ? 1 : 0;
            archiveWriteByte(present, ar);
            if (syllable)
                syllable->Serialize(ar, codePage);
        }
        return;
    }
    quint32 n = 0;
    archiveReadCompactUInt(n, ar);
    // Every verse takes at least one byte; a count the archive finds implausible is treated as 0
    // instead of driving a long loop.
    if (!ar.plausibleCount(qint64(n), 1))
        n = 0;
    for (quint32 v = 0; v < n; ++v) {
        quint8 present = 0;
        archiveReadByte(present, ar);
        if (present != 1)
            continue;
        // The syllable is read even when its verse is beyond MaxVerses, because its bytes must be
        // consumed to reach the next part; only then is it dropped.
        LyricSyllable syllable;
        syllable.Serialize(ar, codePage);
        if (v < quint32(MaxVerses))
            SetVerse(int(v), syllable);
    }
}

void NChord::SerializeLegacyHeads(StreamArchive& ar, bool suppressionShown)
{
    if (ar.isStoring()) {
        quint32 n = nHeads;
        archiveWriteCompactUInt(n, ar);
        for (int h = 0; h < nHeads; ++h)
            legacyHeadRecord(heads[h], ar, suppressionShown);
        return;
    }
    quint32 n = 0;
    archiveReadCompactUInt(n, ar);
    // The 2 is the fixed size of a head record in bytes.
    if (!ar.plausibleCount(qint64(n), 2))
        n = 0;
    nHeads = 0;
    for (quint32 i = 0; i < n; ++i) {
        NoteHead head;
        head.chord = this;
        legacyHeadRecord(head, ar, suppressionShown);
        // Surplus heads and repeated pitches are dropped after their two bytes have been read,
        // which keeps the stream position right. Pitches 3, 3, 5 leave two heads.
        if (nHeads >= MaxHeads || PosOfPitch(head.Pitch()) >= 0)
            continue;
        heads[nHeads++] = head;
    }
    if (nHeads == 0) {
        // A chord keeps at least one head; a record without heads is damaged.
        heads[0] = NoteHead();
        heads[0].chord = this;
        nHeads = 1;
        ar.setDamaged();
    }
}

// ---- rests ---------------------------------------------------------------------------------

void Rest::Serialize(StreamArchive& ar)
{
    if (ar.isStoring()) {
        LegacyExtensionWriter ext;
        if (beamShift != 0 || beamGradient != 0) {
            // Type 1 means beam offset and slope here but an accidental shift in a chord, so a
            // block can only be read by the class that wrote it. Both values are halved to fit a
            // byte.
            const quint8 r[4] = {1, 2, quint8(qint8(beamShift / 2)), quint8(qint8(beamGradient / 2))};
            ext.add(r, 4);
        }
        ext.addTempos(tempo);
        if (LegacyNoteRecords::revision() < 2)
            legacyState().length = 0;
        else
            ext.finish(0);
        if (beam != 0)
            addLostFeature(1);
        // A filler and a single-only setting together count as one lost feature.
        if (filler || onlySingle)
            addLostFeature(1);
    }

    SerializeDurationalPart(ar);

    quint8 r = 0;
    // The low seven bits hold the shift plus 64, so 64 means none, and bit 7 is a separate flag. A
    // value of 70 is a shift of 6, written as 12; reading halves it and adds 64 to get 70 again.
    const int shift = (verticalPos & 0x7F) - 64;
    // Bit 1 announces a bar count, 2 carries the high bit of the position and 4 announces a shift.
    // Bit 8 is understood on reading but never written.
    if (ar.isStoring())
        r = quint8((bars != 0 ? 1 : 0) | ((verticalPos & 0x80) ? 2 : 0) | (shift != 0 ? 4 : 0));
    archiveByte(r, ar);
    if (ar.isStoring()) {
        if (r & 1) {
            quint32 n = bars;
            archiveWriteCompactUInt(n, ar);
        }
        if (r & 4) {
            qint32 v = shift * 2;
            archiveWriteSignedCompactInt(v, ar);
        }
        return;
    }

    bars = 0;
    if (r & 1) {
        quint32 n = 0;
        archiveReadCompactUInt(n, ar);
        // The count is held in one byte, so a larger one is limited to 255 instead of wrapping
        // round.
        bars = quint8(qMin<quint32>(n, 255));
    }
    // A rest with a bar count has its dots removed; only without one is the stored step 9 turned
    // back into -1.
    if (bars > 0)
        SetNDots(0);
    else if (step == 9)
        step = -1;
    if (r & 8)
        SetFiller(true);
    int newShift = 0;
    if (r & 4) {
        qint32 v = 0;
        archiveReadCompactInt(v, ar);
        newShift = v / 2;
    }
    // The mask keeps the shift within seven bits, so it cannot spill into the flag in bit 7.
    verticalPos = quint8(((r & 2) ? 0x80 : 0) | ((newShift + 64) & 0x7F));

    legacyParseExtension([this](const quint8* b, int k, int len) -> int {
        if (b[k] == 1) {
            if (k + 4 > len)
                return 0;
            // Doubles the halved bytes again, so odd offsets and slopes come back one unit nearer
            // to zero.
            SetBeamOffset(qint8(b[k + 2]) * 2);
            SetBeamSlope(qint8(b[k + 3]) * 2);
            return 4;
        }
        if (b[k] == 5)
            return legacyReadTempos(b, k, len, tempo);
        return legacySkip(b, k, len);
    });
}
