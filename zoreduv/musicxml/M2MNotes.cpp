// The children of one part's measure: notes, rests, chords, grace and cue
// notes, stems, beams, ties, tuplets, dots, accidentals, noteheads and lyrics
// into the pending records; forwards become invisible rests, backups move the
// part's time back, and the other children go to their own stages.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

#include <numeric>
#include <vector>

namespace {

// The note value of a MusicXML type text, matched by prefix.
struct M2MNoteType
{
    const char* prefix;
    const char* base;
    int flags;   // -1: unchanged
};

const M2MNoteType kM2MNoteTypes[] = {
    { "quarter", "1/4", -1 }, { "eighth", "1/8", 1 }, { "half", "1/2", -1 },  { "16th", "1/16", 2 },
    { "32nd", "1/32", 3 },    { "whole", "1/1", -1 }, { "breve", "2/1", -1 }, { "long", "2/1", -1 },
    { "maxima", "2/1", -1 },  { "64th", "1/64", 4 },  { "128th", "1/128", 5 }, { "256th", "1/256", 6 },
};

// "n/d" of a base text; false when it is none.
bool m2mSplitBase(const QByteArray& base, qint64& n, qint64& d)
{
    const int slash = base.indexOf('/');
    if (slash <= 0)
        return false;
    n = base.left(slash).toLongLong();
    d = base.mid(slash + 1).toLongLong();
    return n > 0 && d > 0;
}

// True for a note that the file writes as one end of a two-note tremolo.
bool m2mTwoNoteTremolo(const XmlNode& note)
{
    for (XmlNode n = note.firstChild("notations"); !n.isEmpty(); n = n.nextSibling("notations")) {
        for (XmlNode o = n.firstChild("ornaments"); !o.isEmpty(); o = o.nextSibling("ornaments")) {
            for (XmlNode t = o.firstChild("tremolo"); !t.isEmpty(); t = t.nextSibling("tremolo")) {
                if (mxAttrIs(t, "type", "start") || mxAttrIs(t, "type", "stop"))
                    return true;
            }
        }
    }
    return false;
}

// True for a direction, harmony or sound between two heads of one chord:
// the next note is a further head of the chord written so far, so the chord
// goes on and the element belongs to it.
bool m2mInsideChord(const XmlNode& element)
{
    if (!mxIs(element, "direction") && !mxIs(element, "harmony") && !mxIs(element, "sound"))
        return false;
    for (XmlNode next = element.nextSibling(); !next.isEmpty(); next = next.nextSibling()) {
        if (mxIs(next, "note"))
            return !next.firstChild("chord").isEmpty();
        if (!mxIs(next, "direction") && !mxIs(next, "harmony") && !mxIs(next, "sound"))
            return false;
    }
    return false;
}

// The semitones an accidental sign shows; NoAlterShown for a sign that
// shows none in whole semitones (quarter tones, other signs).
constexpr int NoAlterShown = 99;

int m2mAccidentalAlter(const QByteArray& sign)
{
    const QByteArray text = sign.trimmed();
    if (text == "natural")
        return 0;
    if (text == "sharp" || text == "natural-sharp")
        return 1;
    if (text == "flat" || text == "natural-flat")
        return -1;
    if (text == "double-sharp" || text == "sharp-sharp")
        return 2;
    if (text == "flat-flat")
        return -2;
    return NoAlterShown;
}

} // namespace

qint64 M2M::durationFromBase(const NoteInfo& note, qint64 divisions)
{
    qint64 n = 0, d = 0;
    if (!m2mSplitBase(note.base, n, d))
        return 0;
    qint64 a = divisions;
    if (d == 1 || d == 3)
        a *= 4;
    else if (d == 2)
        a *= 2;
    else
        a = a / (d / 4);
    qint64 value = n * a;
    qint64 add = value;
    for (int i = 0; i < note.dots; ++i) {
        add /= 2;
        value += add;
    }
    const qint64 t = note.tuplet;
    if (t > 0) {
        if (note.tripartite)
            value = t < 7 ? 3 * value / t : t < 13 ? 6 * value / t : 12 * value / t;
        else
            value = t < 5 ? 2 * value / t : t < 9 ? 4 * value / t : 8 * value / t;
    }
    return value;
}

int M2M::lyricLine(const char* number)
{
    const QByteArray text = QByteArray(number).trimmed();
    if (text.isEmpty())
        return -1;
    bool plain = true;
    for (char c : text)
        plain = plain && c >= '0' && c <= '9';
    if (plain)
        return qMax(0, text.toInt() - 1);
    // A line named by a text ("iij", "chorus") gets a line of its own after
    // every numbered line of the part, in the order the part first names it.
    const size_t p = size_t(m_column.part);
    PartRecord::LyricNames& names = m_score.parts[p].lyricNames;
    if (!names.read) {
        names.read = true;
        for (XmlNode measure = m_score.parts[p].element.firstChild("measure"); !measure.isEmpty();
             measure = measure.nextSibling("measure")) {
            for (XmlNode note = measure.firstChild("note"); !note.isEmpty(); note = note.nextSibling("note")) {
                for (XmlNode lyric = note.firstChild("lyric"); !lyric.isEmpty(); lyric = lyric.nextSibling("lyric")) {
                    const QByteArray other = QByteArray(lyric.getAttribute("number")).trimmed();
                    bool digits = !other.isEmpty();
                    for (char c : other)
                        digits = digits && c >= '0' && c <= '9';
                    if (digits)
                        names.numbered = qMax(names.numbered, qMin(other.toInt(), MaxVerses));
                    else if (!other.isEmpty() && !names.names.contains(other))
                        names.names.append(other);
                }
            }
        }
    }
    const int index = names.names.indexOf(text);
    return index < 0 ? -1 : names.numbered + index;
}

int M2M::freeLyricLine(const XmlNode& noteElement, const NoteInfo& note, int taken)
{
    bool named[MaxVerses] = {};
    for (XmlNode lyric = noteElement.firstChild("lyric"); !lyric.isEmpty(); lyric = lyric.nextSibling("lyric")) {
        const int line = lyric.hasAttribute("number") ? lyricLine(lyric.getAttribute("number")) : 0;
        if (line >= 0 && line < MaxVerses)
            named[line] = true;
    }
    for (int step = 1; step < MaxVerses; ++step) {
        const int line = (taken + step) % MaxVerses;
        if (!named[line] && note.verses[line].isEmpty())
            return line;
    }
    return -1;
}

M2M::PartTime M2M::firstPartMeasureLength() const
{
    const PartRecord& first = m_score.parts.front();
    return PartTime::bar(first.beats, first.beatType, divisionsOf(m_column.part));
}

void M2M::writeSystemStart(MeasureWalk& walk)
{
    if (!walk.systemStart)
        return;
    openSystemStaves();
    walk.systemStart = false;
}

void M2M::handleLeftBarline(const XmlNode& measure, MeasureWalk& walk)
{
    if (walk.leftBarlineDone)
        return;
    for (XmlNode b = measure.firstChild("barline"); !b.isEmpty(); b = b.nextSibling("barline")) {
        if (mxAttrIs(b, "location", "left")) {
            handleBarline(b, walk.note, walk.stave, walk.voice);
            break;
        }
    }
    walk.leftBarlineDone = true;
}

void M2M::readNoteFlags(const XmlNode& noteElement, ChordInfo& chord, NoteInfo& note)
{
    if (mxAttrIs(noteElement, "print-object", "no"))
        note.invisible = true;
    if (!noteElement.firstChild("cue").isEmpty())
        note.small = true;
    const XmlNode grace = noteElement.firstChild("grace");
    if (!grace.isEmpty()) {
        if (mxAttrIs(grace, "slash", "yes"))
            chord.graceSlash = true;
        note.small = true;
        note.grace = true;
    }
}

void M2M::handleMeasureContent(const XmlNode& measure, MeasureWalk& walk)
{
    const int p = m_column.part;
    if (m_score.parts[size_t(p)].multiRest > 0) {
        --m_score.parts[size_t(p)].multiRest;
        return;
    }
    walk.together = simultaneousStaves(measure);
    walk.start = partTime();
    // Directions, chord symbols and sounds between the heads of a chord
    // stand after the chord: they wait until it is written and belong to
    // what follows it.
    std::vector<XmlNode> afterChord;
    const auto writeAfterChord = [&]() {
        if (walk.chordState == StateChord) {
            writeChord(walk.chord, walk.note, walk.stave, walk.voice);
            walk.chordState = StateNone;
        }
        for (const XmlNode& mark : afterChord)
            readMark(mark, walk);
        afterChord.clear();
    };
    for (XmlNode child = measure.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const bool isNote = mxIs(child, "note");
        const bool isForward = mxIs(child, "forward");
        if (walk.chordState == StateChord && m2mInsideChord(child)) {
            afterChord.push_back(child);
            continue;
        }
        if (!afterChord.empty() && !(isNote && !child.firstChild("chord").isEmpty()))
            writeAfterChord();
        if (walk.chordState == StateChord && !isNote && !isForward) {
            writeChord(walk.chord, walk.note, walk.stave, walk.voice);
            walk.chordState = StateNone;
        }
        if (isNote) {
            writeSystemStart(walk);
            handleLeftBarline(measure, walk);
            handle1mNote(child, walk);
        } else if (isForward) {
            writeSystemStart(walk);
            handleLeftBarline(measure, walk);
            readForward(child, walk);
        } else if (mxIs(child, "backup")) {
            readBackup(child, walk);
        } else if (mxIs(child, "print")) {
            if (!handlePrint(child, walk.chordState, walk.systemStart))
                return;
            // A new system starts the part's clock again.
            if (partTime().before(walk.start))
                walk.start = partTime();
            writeSystemStart(walk);
        } else if (mxIs(child, "sound") || mxIs(child, "direction") || mxIs(child, "harmony")) {
            readMark(child, walk);
        } else if (mxIs(child, "barline")) {
            if (!mxAttrIs(child, "location", "left"))
                handleBarline(child, walk.note, walk.stave, walk.voice);
        } else if (mxIs(child, "attributes")) {
            if (!readMeasureAttributes(child, measure, walk))
                return;
        }
    }
    if (!afterChord.empty())
        writeAfterChord();
}

void M2M::readMark(const XmlNode& child, MeasureWalk& walk)
{
    // Read where it stands, for the next note or rest.
    if (mxIs(child, "sound")) {
        if (child.hasAttribute("tempo")) {
            walk.note.tempo = mxDoubleAttr(child, "tempo");
            currentSystem().tempo = walk.note.tempo;
        }
    } else if (mxIs(child, "direction")) {
        const size_t before = walk.note.requests.size();
        handleDirection(child, walk.note);
        if (mxInt(child.firstChild("offset")) < 0) {
            for (size_t i = before; i < walk.note.requests.size(); ++i)
                walk.note.requests[i].movedBack = true;
        }
    } else if (mxIs(child, "harmony")) {
        handleHarmony(child, walk.note);
    }
}

void M2M::readForward(XmlNode& child, MeasureWalk& walk)
{
    // A forward whose time the backups after it take back: its group is
    // passed over, its directions read.
    if (forwardIsUndone(child)) {
        handleForwardGroup(child, walk.note);
        return;
    }
    if (walk.chordState == StateChord) {
        writeChord(walk.chord, walk.note, walk.stave, walk.voice);
        walk.chordState = StateNone;
    }
    closeExtenders(walk.stave, walk.voice, -1);
    selectForwardVoice(child, walk);
    if (!walk.noteReachRead) {
        walk.noteReach = measureNoteReach(child.parent());
        walk.noteReachRead = true;
    }
    writeForwardRests(durationOf(child), walk);
}

void M2M::selectForwardVoice(const XmlNode& forward, MeasureWalk& walk)
{
    const int p = m_column.part;
    const XmlNode voiceNode = forward.firstChild("voice");
    if (!voiceNode.isEmpty()) {
        const int v = qBound(0, mxInt(voiceNode) - 1, MaxVoices - 1);
        const int staff = qBound(0, mxInt(forward.firstChild("staff")) - 1, MaxStaves - 1);
        if (v < m_score.parts[size_t(p)].voiceCount) {
            const VoiceMapEntry& mapped = currentSystem().map[size_t(p)][size_t(v)];
            walk.stave = staffLayoutIndex(p, staff);
            walk.voice = mapped.voiceInStaff;
            // A voice that writes on this staff at the same time as on
            // its own has a staff voice here; otherwise its time runs
            // in its own staff voice.
            if (staff != mapped.staffInPart && (walk.together[size_t(v)] & (1 << staff)) != 0
                && mapped.alsoOn[staff] >= 0)
                walk.voice = mapped.alsoOn[staff];
            else if (staff != mapped.staffInPart && mapped.staffInPart >= 0)
                walk.stave = staffLayoutIndex(p, mapped.staffInPart);
        }
    }
}

void M2M::writeForwardRests(PartTime d, MeasureWalk& walk)
{
    VoiceSlot* slot = voiceSlot(walk.stave, walk.voice);
    if (slot && !slot->noteObjects.isEmpty()) {
        // A forward goes no further than the bar's end: the end of its
        // metre, or of a measure whose notes reach further (a cadenza).
        const PartTime length = measureLength(walk.stave);
        if (length.positive()) {
            const PartTime end = walk.noteReach.after(length) ? walk.noteReach : length;
            const PartTime room = end.since(slot->measureTime, d.divisions);
            if (d.positive() && d.after(room))
                lose(MusicXmlLossKind::forwardPastBarEnd);
            d = d.atMost(room);
        }
        if (partTime().before(slot->time)) {
            d.moveBack(slot->time.since(partTime(), d.divisions));
            partTime() = slot->time;
        }
        d = forwardPastTupletSplit(*slot, d);
        if (d.positive()) {
            const XmlNode before = slot->noteObjects.lastChild();
            fillRestsSplit(walk.stave, walk.voice, d);
            partTime().move(d);
            // Directions before the forward stand at its start: on
            // the first of its rests.
            if (!walk.note.requests.empty()) {
                XmlNode first = before.isEmpty() ? slot->noteObjects.firstChild() : before.nextSibling();
                while (!first.isEmpty() && !mxIs(first, "rest"))
                    first = first.nextSibling();
                if (!first.isEmpty()) {
                    hangRequests(first, walk.note.requests);
                    walk.note.requests.clear();
                }
            }
        }
    }
}

void M2M::readBackup(const XmlNode& child, MeasureWalk& walk)
{
    // A backup goes back to the measure's start at most; one that
    // would go further is the file's error.
    partTime().moveBack(durationOf(child));
    if (partTime().before(walk.start)) {
        partTime() = walk.start;
        lose(MusicXmlLossKind::backupBeforeBarStart);
    }
    closeExtenders(walk.stave, walk.voice, -1);
}

bool M2M::readMeasureAttributes(const XmlNode& child, const XmlNode& measure, MeasureWalk& walk)
{
    const int p = m_column.part;
    writeSystemStart(walk);
    int multiRest = 0;
    const qint64 divisions = divisionsOf(p);
    const bool divisionsGiven = m_score.parts[size_t(p)].divisionsGiven;
    handleAttributes(child, multiRest);
    // New divisions: the measure's start counted in them as well
    // (as the part's clocks are, see rescalePartClocks).
    if (divisionsOf(p) != divisions)
        walk.start = divisionsGiven ? walk.start.rescaled(divisionsOf(p)) : walk.start.countedIn(divisionsOf(p));
    handleLeftBarline(measure, walk);
    if (multiRest <= 0)
        return true;
    writeMultiRest(multiRest, walk);
    return false;
}

void M2M::writeMultiRest(int multiRest, MeasureWalk& walk)
{
    // A rest of several measures in every voice of the stave; the measures
    // after it that it stands for are passed over.
    walk.chordState = StateRest;
    closeExtenders(walk.stave, walk.voice, -1);
    walk.note.duration = firstPartMeasureLength().times(multiRest).at;
    walk.note.base.clear();
    const StaffEntry* entry = staffEntry(walk.stave);
    NoteInfo copy;
    const bool several = entry && entry->voiceCount > 1;
    if (several) {
        copy = walk.note;
        copy.requests.clear();
    }
    writeRest(walk.note, walk.stave, walk.voice, false);
    if (several) {
        for (int v = 1; v < entry->voiceCount && v < MaxStaffVoices; ++v) {
            NoteInfo again = copy;
            partTime().moveBack(noteLength(again.duration));
            writeRest(again, walk.stave, v, false);
        }
    }
    walk.chordState = StateNone;
    m_score.parts[size_t(m_column.part)].multiRest = multiRest - 1;
}

void M2M::handle1mNote(const XmlNode& noteElement, MeasureWalk& walk)
{
    // Child by child in document order; a step that answers false ends the
    // reading of the note (what was gathered stays in the records).
    NoteReading reading;
    for (XmlNode child = noteElement.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const char* name = child.name();
        bool goOn = true;
        if (std::strcmp(name, "chord") == 0)
            goOn = readChordMember(reading, walk);
        else if (std::strcmp(name, "pitch") == 0 || std::strcmp(name, "unpitched") == 0)
            goOn = readHead(noteElement, child, reading, walk);
        else if (std::strcmp(name, "rest") == 0)
            readRestElement(noteElement, walk);
        else if (std::strcmp(name, "duration") == 0)
            readDuration(child, reading, walk.note);
        else if (std::strcmp(name, "tie") == 0)
            readTie(child, walk);
        else if (std::strcmp(name, "voice") == 0)
            readNoteVoice(noteElement, child, reading, walk);
        else if (std::strcmp(name, "type") == 0)
            goOn = readNoteType(child, walk);
        else if (std::strcmp(name, "time-modification") == 0)
            readTimeModification(child, walk);
        else if (std::strcmp(name, "accidental") == 0)
            readAccidental(child, walk.chord);
        else if (std::strcmp(name, "notehead") == 0)
            readNotehead(child, walk);
        else if (std::strcmp(name, "beam") == 0)
            readBeam(child, walk.chord);
        else if (std::strcmp(name, "notations") == 0)
            handleNotations(noteElement, child, walk.note, walk.chord, reading.voice);
        else if (std::strcmp(name, "stem") == 0)
            readStem(child, walk.chord);
        else if (std::strcmp(name, "lyric") == 0)
            readLyric(noteElement, child, reading, walk);
        else if (std::strcmp(name, "dot") == 0 && !reading.member)
            ++walk.note.dots;
        if (!goOn)
            return;
    }
    // A rest is written at the end of its own note element.
    if (walk.chordState == StateRest) {
        writeRest(walk.note, walk.stave, walk.voice, false);
        walk.chord.clear();
        walk.chordState = StateNone;
    }
}

bool M2M::readChordMember(NoteReading& reading, const MeasureWalk& walk)
{
    const ChordInfo& chord = walk.chord;
    if (chord.headCount >= MaxHeads) {
        lose(MusicXmlLossKind::chordHeadBeyondFourteen);
        return false;
    }
    reading.member = true;
    return true;
}

bool M2M::readHead(const XmlNode& noteElement, const XmlNode& child, const NoteReading& reading, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    NoteInfo& note = walk.note;
    const int p = m_column.part;
    const char* name = child.name();
    const bool pitch = name[0] == 'p';
    if (!reading.member) {
        if (walk.chordState == StateChord)
            writeChord(chord, note, walk.stave, walk.voice);
        readNoteFlags(noteElement, chord, note);
    }
    walk.chordState = StateChord;
    if (chord.headCount >= MaxHeads)
        return false;
    if (pitch) {
        // A staff of one line is a percussion staff: a MusicXML
        // save writes its notes unpitched, at their written place.
        const StaffEntry* entry = staffEntry(walk.stave);
        const PartRecord& record = m_score.parts[size_t(p)];
        if (entry && entry->staffInPart >= 0 && entry->staffInPart < MaxStaves
            && record.staves[entry->staffInPart].lines == 1)
            lose(MusicXmlLossKind::pitchOnOneLineStaff);
    } else {
        // Only a staff of unpitched notes alone is a percussion
        // staff; elsewhere the note is a pitched one at its place.
        const XmlNode staffNode = noteElement.firstChild("staff");
        const int staff = staffNode.isEmpty() ? 0 : qBound(0, mxInt(staffNode) - 1, MaxStaves - 1);
        if (!m_score.parts[size_t(p)].staves[staff].percussion)
            lose(MusicXmlLossKind::unpitchedOnPitchedStaff);
    }
    return readHeadPitch(child, pitch, chord.heads[chord.headCount++]);
}

bool M2M::readHeadPitch(const XmlNode& child, bool pitch, Head& head)
{
    const XmlNode stepNode = child.firstChild(pitch ? "step" : "display-step");
    const XmlNode octaveNode = child.firstChild(pitch ? "octave" : "display-octave");
    if (pitch && (stepNode.isEmpty() || octaveNode.isEmpty()))
        return false;
    const QByteArray stepText = stepNode.isEmpty() ? QByteArray("B") : QByteArray(mxText(stepNode));
    const QByteArray octaveText = octaveNode.isEmpty() ? QByteArray("4") : QByteArray(mxText(octaveNode));
    head.step = 'C';
    for (char c : stepText) {
        if (std::strchr("CDEFGAB", c) && c) {
            head.step = c;
            break;
        }
    }
    int digit = -1;
    for (char c : octaveText) {
        if (c >= '0' && c <= '9') {
            digit = c - '0';
            break;
        }
    }
    if (digit < 0) {
        head.step = 0;
        return false;
    }
    if (digit + 1 > 9) {
        // The score format writes octaves up to 9 (MusicXML octave 8).
        warn(QStringLiteral("Measure %1: a note in octave %2 is written an octave lower")
                 .arg(m_column.measureNumber)
                 .arg(digit));
        digit = 8;
        lose(MusicXmlLossKind::octaveAboveEight);
    }
    head.octave = char('0' + digit + 1);
    const XmlNode alter = child.firstChild("alter");
    if (!alter.isEmpty()) {
        const double written = mxDouble(alter);
        const int value = qBound(-2, qRound(written), 2);
        // The score spells whole semitones up to two either way.
        if (written != double(value))
            lose(MusicXmlLossKind::alterRounded);
        head.alter = value == 0 ? QByteArray() : QByteArray::number(value);
    }
    return true;
}

void M2M::readRestElement(const XmlNode& noteElement, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    NoteInfo& note = walk.note;
    if (walk.chordState == StateChord)
        writeChord(chord, note, walk.stave, walk.voice);
    readNoteFlags(noteElement, chord, note);
    walk.chordState = StateRest;
    closeExtenders(walk.stave, walk.voice, -1);
}

void M2M::readDuration(const XmlNode& child, const NoteReading& reading, NoteInfo& note)
{
    const int p = m_column.part;
    if (!reading.member) {
        note.duration = mxLongText(mxText(child));
        // Without the part's divisions a duration is read in
        // quarters, which the file does not say: counted.
        if (!m_score.parts[size_t(p)].divisionsGiven)
            lose(MusicXmlLossKind::durationWithoutDivisions);
    }
}

void M2M::readTie(const XmlNode& child, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    // A tie belongs to its note: in a chord, to that head alone.
    if (walk.chordState == StateChord && chord.headCount > 0) {
        Head& head = chord.heads[chord.headCount - 1];
        if (mxAttrIs(child, "type", "start"))
            head.tieBegin = true;
        else
            head.tieEnd = true;
    }
}

void M2M::readNoteVoice(const XmlNode& noteElement, const XmlNode& child, NoteReading& reading, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    const int p = m_column.part;
    const int v = qBound(0, mxInt(child) - 1, MaxVoices - 1);
    reading.voice = v;
    const XmlNode staffNode = noteElement.firstChild("staff");
    const int staff = qBound(0, mxInt(staffNode) - 1, MaxStaves - 1);
    const VoiceMapEntry& mapped = currentSystem().map[size_t(p)][size_t(v)];
    if (mapped.hidden && mapped.staffInPart >= 0 && m_score.parts[size_t(p)].staves[mapped.staffInPart].hidden) {
        // A voice of a hidden staff: its notes are not written (and
        // are no cross-staff notes of the voice written before):
        // counted, chords and rests once each.
        if (!reading.member)
            lose(MusicXmlLossKind::noteOnHiddenStaff);
        walk.stave = -1;
        walk.voice = 0;
        return;
    }
    // A chord keeps the staff and voice of its first note; the
    // score draws all its heads on one staff.
    if (reading.member) {
        if (walk.chordState == StateChord && staff != walk.chordFileStaff)
            lose(MusicXmlLossKind::headOnStaffNotHeld);
        return;
    }
    walk.chordFileStaff = staff;
    const int newStave = staffLayoutIndex(p, staff);
    int newVoice = qMax(0, mapped.voiceInStaff);
    // A voice that writes on two staves at once in this measure goes
    // into its own staff voice on the other staff; a voice that
    // merely moves there for some notes stays in its own staff voice
    // and is drawn on the other staff. A staff voice there belongs to
    // another MusicXML voice (or to none), and its time is not this
    // voice's time.
    const bool otherStaff = staff != mapped.staffInPart;
    if (otherStaff && (walk.together[size_t(v)] & (1 << staff)) != 0 && mapped.alsoOn[staff] >= 0) {
        const VoiceSlot* own = voiceSlot(newStave, mapped.alsoOn[staff]);
        if (own && !own->noteObjects.isEmpty()) {
            walk.stave = newStave;
            walk.voice = mapped.alsoOn[staff];
            return;
        }
    }
    const int homeStave = otherStaff && mapped.staffInPart >= 0 ? staffLayoutIndex(p, mapped.staffInPart) : -1;
    const VoiceSlot* home = homeStave >= 0 ? voiceSlot(homeStave, newVoice) : nullptr;
    if (otherStaff && home && !home->noteObjects.isEmpty()) {
        walk.stave = homeStave;
        walk.voice = newVoice;
        // The score draws a note or a rest on the staff above or below its
        // voice's, not further away.
        const int drawnOn = staff < mapped.staffInPart ? 1 : 2;
        const bool held = qAbs(staff - mapped.staffInPart) <= 1;
        if (walk.chordState == StateChord) {
            chord.notationStaff = drawnOn;
            if (!held)
                lose(MusicXmlLossKind::headOnStaffNotHeld);
        } else if (walk.chordState == StateRest) {
            if (held)
                walk.note.notationStaff = drawnOn;
            else
                lose(MusicXmlLossKind::restOnOtherStaff); // drawn on its voice's staff
        }
    } else {
        walk.stave = newStave;
        walk.voice = newVoice;
    }
}

bool M2M::readNoteType(const XmlNode& child, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    NoteInfo& note = walk.note;
    const char* size = child.getAttribute("size");
    if (size && walk.chordState == StateChord
        && (std::strcmp(size, "cue") == 0 || std::strcmp(size, "grace") == 0
            || std::strcmp(size, "grace-cue") == 0)) {
        if (chord.headCount > 0)
            chord.heads[chord.headCount - 1].small = true;
    } else if (size && std::strcmp(size, "full") == 0) {
        note.small = false;
    }
    const char* text = mxText(child);
    const QByteArray typeText = QByteArray(text).trimmed();
    if (typeText == "512th" || typeText == "1024th") {
        note.base = "1/256";
        note.belowShortest = true;
        chord.flags = 6;
        return true;
    }
    while (*text && !std::strchr("1236behlmqw", *text))
        ++text;
    if (!*text)
        return false;
    const M2MNoteType* type = nullptr;
    for (const M2MNoteType& t : kM2MNoteTypes) {
        if (std::strncmp(text, t.prefix, std::strlen(t.prefix)) == 0) {
            type = &t;
            break;
        }
    }
    if (!type)
        return false;
    note.base = type->base;
    if (type->flags >= 0)
        chord.flags = type->flags;
    const PartTime bar = firstPartMeasureLength();
    const PartTime duration = noteLength(note.duration);
    if (walk.chordState == StateRest && std::strcmp(type->base, "1/1") == 0 && bar.positive()
        && duration.same(bar)) {
        note.base = "1";
        note.churchStyle = true;
    } else if (walk.chordState == StateRest && std::strcmp(type->base, "2/1") == 0 && bar.positive()) {
        if (duration.same(bar.times(2))) {
            note.base = "2";
            note.churchStyle = true;
        } else if (duration.after(bar) && duration.wholeTimes(bar) > 0) {
            note.base = QByteArray::number(duration.wholeTimes(bar));
        }
    }
    return true;
}

void M2M::readTimeModification(const XmlNode& child, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    NoteInfo& note = walk.note;
    const int p = m_column.part;
    const int actual = mxInt(child.firstChild("actual-notes"));
    const int normal = mxInt(child.firstChild("normal-notes"));
    note.tuplet = qBound(0, actual, 15);
    note.actual = qBound(0, actual, 4096);
    note.normal = qBound(0, normal, 4096);
    if (normal % 3 == 0)
        note.tripartite = true;
    const qint64 divisions = divisionsOf(p);
    if (actual == 2 && normal == 1) {
        qDebug() << "M2M::handle1mNote() mAct == 2 && mNorm == 1 ";
        if (durationFromBase(note, divisions) == 2 * note.duration) {
            qint64 n = 0, d = 0;
            if (m2mSplitBase(note.base, n, d))
                note.base = QByteArray::number(n) + "/" + QByteArray::number(d * 2);
            chord.tremolo = 3;
            note.tuplet = 1;
            lose(MusicXmlLossKind::tremoloTimeModification);
        }
    } else if (actual > 2 && normal > 0 && m2mTwoNoteTremolo(child.parent())) {
        // A two-note tremolo in a tuplet (a triplet of them, three
        // in the time of one): its notes halved as above, in the
        // tuplet of what the ratio leaves (three in the time of two).
        NoteInfo plain = note;
        plain.tuplet = 0;
        plain.tripartite = false;
        const qint64 g = std::gcd(qint64(actual), 2 * qint64(normal));
        const int left = int(actual / g);
        const int leftNormal = int(2 * normal / g);
        if (left >= 2 && left <= 15 && durationFromBase(plain, divisions) * normal == qint64(actual) * note.duration) {
            qint64 n = 0, d = 0;
            if (m2mSplitBase(note.base, n, d))
                note.base = QByteArray::number(n) + "/" + QByteArray::number(d * 2);
            chord.tremolo = 3;
            note.tuplet = left;
            note.actual = left;
            note.normal = leftNormal;
            note.tripartite = leftNormal % 3 == 0;
            lose(MusicXmlLossKind::tremoloTimeModification);
        }
    } else if (actual == 1 && (normal == 4 || normal == 8 || normal == 16 || normal == 32)) {
        qDebug() << "M2M::handle1mNote() mAct == 1 && mNorm: " << normal;
        NoteInfo plain = note;
        plain.tuplet = 0;
        plain.tripartite = false;
        if (durationFromBase(plain, qint64(normal) * divisions) == note.duration) {
            qint64 n = 0, d = 0;
            if (m2mSplitBase(note.base, n, d) && d / normal > 0)
                note.base = QByteArray::number(n) + "/" + QByteArray::number(d / normal);
            int log2 = 0;
            for (int k = normal; k > 1; k /= 2)
                ++log2;
            chord.tremolo += log2;
            note.tuplet = 1;
            lose(MusicXmlLossKind::tremoloTimeModification);
        }
    }
}

void M2M::readAccidental(const XmlNode& child, ChordInfo& chord)
{
    if (chord.headCount > 0) {
        Head& head = chord.heads[chord.headCount - 1];
        head.force = true;
        // The head sounds the pitch its <alter> gives; a sign that
        // says another one is the file's error and is not drawn.
        const int shown = m2mAccidentalAlter(mxText(child));
        if (shown != NoAlterShown && head.step != 0 && shown != head.alter.toInt())
            lose(MusicXmlLossKind::accidentalAgainstPitch);
    }
}

void M2M::readNotehead(const XmlNode& child, MeasureWalk& walk)
{
    ChordInfo& chord = walk.chord;
    NoteInfo& note = walk.note;
    if (chord.headCount == 0)
        return;
    const QByteArray text = mxText(child);
    const bool hollow = note.base == "1/2" || note.base == "1/1" || note.base == "2/1";
    const bool filledYes = mxAttrIs(child, "filled", "yes");
    const bool filledNo = mxAttrIs(child, "filled", "no");
    auto byRule = [&](int hollowFilled, int solidOpen, int otherwise) {
        return hollow && filledYes ? hollowFilled : (!hollow && filledNo ? solidOpen : otherwise);
    };
    int& shape = chord.heads[chord.headCount - 1].shape;
    if (text == "x")
        shape = hollow ? 11 : 2;
    else if (text == "cross")
        shape = 11;
    else if (text == "circle-x")
        shape = hollow ? 2 : 8;
    else if (text == "slash")
        shape = 13;
    else if (text == "diamond")
        shape = byRule(15, 7, 1);
    else if (text == "square")
        shape = byRule(17, 10, 5);
    else if (text == "triangle")
        shape = byRule(16, 9, 4);
    else if (text == "none")
        shape = 6;
}

void M2M::readBeam(const XmlNode& child, ChordInfo& chord)
{
    if (mxTextIs(child, "begin"))
        ++chord.beamBegins;
    else if (mxTextIs(child, "continue"))
        ++chord.beamContinues;
    else if (mxTextIs(child, "end"))
        ++chord.beamEnds;
}

void M2M::readStem(const XmlNode& child, ChordInfo& chord)
{
    if (mxTextIs(child, "up"))
        chord.stem = 1;
    else if (mxTextIs(child, "down"))
        chord.stem = 2;
}

QByteArray M2M::lyricText(const XmlNode& lyric)
{
    // The lyric's text: its syllables joined by their elisions, which
    // the score keeps as the elision's own text (such as a no-break
    // space or "_") inside the syllable, a space where it gives none.
    QByteArray text;
    QByteArray separator = " ";
    for (int j = 0;; ++j) {
        const XmlNode part = lyric.child("text", j);
        if (!part.isEmpty() && *mxText(part)) {
            // An elision after an empty syllable still stands before
            // the next one.
            if (j > 0)
                text += separator;
            text += mxText(part);
        }
        const XmlNode elision = lyric.child("elision", j);
        if (elision.isEmpty())
            break;
        lose(MusicXmlLossKind::lyricElision);
        separator = QByteArray(mxText(elision)).trimmed();
        if (separator.isEmpty())
            separator = " ";
    }
    return text;
}

void M2M::readLyric(const XmlNode& noteElement, const XmlNode& child, NoteReading& reading, MeasureWalk& walk)
{
    NoteInfo& note = walk.note;
    if (walk.chordState != StateChord) {
        // The score holds syllables under notes only.
        if (walk.chordState == StateRest)
            lose(MusicXmlLossKind::lyricOnRest);
        return;
    }
    // A lyric's own print-object wins over its note's print-lyric.
    if (mxAttrIs(child, "print-object", "no")
        || (mxAttrIs(noteElement, "print-lyric", "no") && !mxAttrIs(child, "print-object", "yes"))) {
        // The score shows every syllable it holds.
        lose(MusicXmlLossKind::hiddenLyric);
        return;
    }
    int n = 0;
    if (child.hasAttribute("number")) {
        n = lyricLine(child.getAttribute("number"));
        if (n < 0)
            n = reading.lyricCounter++;
    }
    if (n >= MaxVerses) {
        lose(MusicXmlLossKind::lyricLineBeyondNine);
        return;
    }
    const QByteArray text = lyricText(child);
    // A note holds one syllable per line: a second lyric of a line
    // on the same note gets a line of its own on that note.
    if (!text.isEmpty() && !note.verses[n].isEmpty()) {
        const int free = freeLyricLine(noteElement, note, n);
        if (free < 0) {
            lose(MusicXmlLossKind::lyricLineBeyondNine);
            return;
        }
        lose(MusicXmlLossKind::lyricOwnLine);
        n = free;
    }
    VoiceSlot* slot = voiceSlot(walk.stave, walk.voice);
    // Only lyrics that give their position count for the line position.
    if (slot && child.hasAttribute("default-y")) {
        slot->lyricY[n] += mxDoubleAttr(child, "default-y");
        ++slot->lyricCount[n];
    }
    if (text.isEmpty()) {
        // A lyric without text (only an extender, or an empty
        // syllable): its line's extender is kept, the empty syllable
        // is not.
        lose(MusicXmlLossKind::emptyLyric);
    } else {
        const QByteArray syllabic = mxText(child.firstChild("syllabic"));
        if (syllabic == "begin")
            note.syllabic[n] = 1;
        else if (syllabic == "middle")
            note.syllabic[n] = 4;
        else if (syllabic == "single")
            note.syllabic[n] = 2;
        else if (syllabic == "end")
            note.syllabic[n] = 3;
        note.verses[n] = text;
    }
    if (!child.firstChild("extend").isEmpty()) {
        if (slot)
            slot->extender[n] = true;
    } else {
        if (slot)
            slot->extender[n] = false;
        closeExtenders(walk.stave, walk.voice, n);
    }
}
