// Directions (words, rehearsal marks, metronome marks, brackets, wedges,
// segno, coda, pedal marks, dynamics, tempo), the notations of a note
// (articulations, trills, tuplets, fermatas, slurs, bowings, dynamics) and
// barlines (bar style, repeats, endings), as articulations, drawing-object
// requests, barlines and tempo.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The music font's glyph of a metronome beat unit, as UTF-8.
QByteArray m2mBeatUnitGlyph(const QByteArray& unit)
{
    ushort code = 0x00AA;
    if (unit.startsWith("quarter"))
        code = 0x00A2;
    else if (unit.startsWith("eighth"))
        code = 0x00A4;
    else if (unit.startsWith("half"))
        code = 0x00AE;
    else if (unit.startsWith("16th"))
        code = 0x00A6;
    else if (unit.startsWith("32nd"))
        code = 0x00A8;
    else if (unit.startsWith("whole"))
        code = 0x00E2;   // the music font's whole note (a note head without stem)
    return QString(QChar(code)).toUtf8();
}

// The music font's marks of whole dynamics, by their MusicXML names.
const struct
{
    const char* name;
    const char* glyph;
} kM2MDynamicsMarks[] = { { "ppp", "r" }, { "pp", "q" }, { "p", "p" },  { "mp", "i" }, { "mf", "j" }, { "f", "f" },
                          { "ff", "g" },  { "fff", "h" }, { "sf", "s" }, { "sfz", "z" }, { "fz", "{" }, { "fp", "|" } };

// The music font's single dynamics letters (p, m, f, r, s, z), as UTF-8;
// null for a letter the font lacks.
const char* m2mDynamicsLetter(char letter)
{
    switch (letter) {
    case 'p': return "p";
    case 'f': return "f";
    case 'm': return "\xC3\x94";   // U+00D4
    case 'r': return "\xC3\x95";   // U+00D5
    case 's': return "\xC3\x96";   // U+00D6
    case 'z': return "\xC3\x97";   // U+00D7
    default: return nullptr;
    }
}

// The music-font text of a dynamic given by its letters: the font's mark
// of the whole dynamic where it has one, else the dynamic composed of the
// font's letters; empty when a letter is missing (such as the "n" of niente).
QByteArray m2mDynamicsGlyphs(const QByteArray& name)
{
    for (const auto& mark : kM2MDynamicsMarks) {
        if (name == mark.name)
            return mark.glyph;
    }
    QByteArray glyphs;
    for (char c : name) {
        const char* letter = m2mDynamicsLetter(c);
        if (!letter)
            return QByteArray();
        glyphs += letter;
    }
    return glyphs;
}

// The text of an "other-dynamics" element with the standard music-font
// characters of dynamics (U+E520 to U+E53D) written as their letters.
QString m2mDynamicsLetters(const QString& text)
{
    static const char* const names[] = { "p",    "m",     "f",      "r",   "s",   "z",   "n",    "pppppp",
                                         "ppppp", "pppp", "ppp",    "pp",  "mp",  "mf",  "pf",   "ff",
                                         "fff",  "ffff",  "fffff",  "ffffff", "fp", "fz", "sf",   "sfp",
                                         "sfpp", "sfz",   "sfzp",   "sffz", "rf",  "rfz" };
    QString out;
    for (const QChar c : text) {
        const int index = int(c.unicode()) - 0xE520;
        if (index >= 0 && index < int(sizeof(names) / sizeof(names[0])))
            out += QLatin1String(names[index]);
        else
            out += c;
    }
    return out.trimmed();
}

bool m2mIsChordMember(const XmlNode& note)
{
    return !note.firstChild("chord").isEmpty();
}

// True for a direction type's child that becomes a mark of the score:
// texts, rehearsal marks, metronome marks with their beat unit, bracket
// lines, wedges, segno, coda, pedal marks drawn as signs, dynamics, and the
// ends of the lines among them. An octave shift is not converted (the notes
// keep the pitch the file gives them), so its line is not kept.
bool m2mDirectionIsRead(const XmlNode& element)
{
    if (mxIs(element, "words") || mxIs(element, "rehearsal"))
        return true;   // an empty one is nothing to keep
    if (mxIs(element, "metronome")) {
        const XmlNode unit = element.firstChild("beat-unit");
        return !unit.isEmpty() && *mxText(unit) != 0;
    }
    if (mxIs(element, "pedal"))
        return mxAttrIs(element, "line", "no") || mxAttrIs(element, "type", "stop");
    if (mxIs(element, "octave-shift"))
        return false;
    return mxIs(element, "bracket") || mxIs(element, "wedge") || mxIs(element, "segno") || mxIs(element, "coda")
           || mxIs(element, "dynamics");
}

// The first and last number of an ending's number list ("1", "1, 2"); 0
// when it has none.
void m2mEndingNumbers(const XmlNode& ending, int& first, int& last)
{
    const QByteArray numbers = mxAttr(ending, "number");
    first = numbers.trimmed().isEmpty() ? 0 : qRound(mxDoubleText(numbers.constData()));
    last = first;
    if (first <= 0)
        return;
    const QList<QByteArray> parts = numbers.split(',');
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        if (part.isEmpty() || mxIntText(part.constData()) != last + 1)
            break;
        last = mxIntText(part.constData());
    }
}

// True when an ending's number list is one number or a row of consecutive
// numbers ("1", "1, 2, 3"), all the score's ending holds; false for a list
// with a gap ("3, 5, 7").
bool m2mEndingNumbersInRow(const XmlNode& ending)
{
    const QList<QByteArray> parts = QByteArray(mxAttr(ending, "number")).split(',');
    int previous = 0;
    for (const QByteArray& part : parts) {
        const QByteArray number = part.trimmed();
        if (number.isEmpty())
            continue;
        const int n = mxIntText(number.constData());
        if (previous > 0 && n != previous + 1)
            return false;
        previous = n;
    }
    return true;
}

// True when a stopping ending closes an ending that began before it: the
// nearest ending before it in its part (in its measure's earlier barlines
// or an earlier measure's) is a start.
bool m2mEndingWasStarted(const XmlNode& ending)
{
    const XmlNode barline = ending.parent();
    XmlNode measure = barline.parent();
    XmlNode b = barline.previousSibling("barline");
    for (int guard = 0; guard < 100000 && !measure.isEmpty(); ++guard) {
        for (; !b.isEmpty(); b = b.previousSibling("barline")) {
            const XmlNode before = b.firstChild("ending");
            if (!before.isEmpty())
                return mxAttrIs(before, "type", "start");
        }
        measure = measure.previousSibling("measure");
        b = measure.lastChild("barline");
    }
    return false;
}

// The ending of a measure's barlines with the given type; empty when none.
XmlNode m2mEndingOf(const XmlNode& measure, const char* type)
{
    for (XmlNode b = measure.firstChild("barline"); !b.isEmpty(); b = b.nextSibling("barline")) {
        const XmlNode ending = b.firstChild("ending");
        if (!ending.isEmpty() && (!type || mxAttrIs(ending, "type", type)))
            return ending;
    }
    return XmlNode();
}

// The number of a starting ending whose number the file leaves empty: the
// ending that closes in the measure before it (and all before that one, as
// far as they go without numbers) counted on, the first ending of a row 1.
int m2mInferredEndingNumber(const XmlNode& ending)
{
    int added = 0;
    XmlNode start = ending;
    for (int guard = 0; guard < 10000; ++guard) {
        int first = 0, last = 0;
        m2mEndingNumbers(start, first, last);
        if (first > 0)
            return qBound(1, last + added, 999);
        const XmlNode previous = start.parent().parent().previousSibling("measure");
        XmlNode closing = m2mEndingOf(previous, "stop");
        if (closing.isEmpty())
            closing = m2mEndingOf(previous, "discontinue");
        if (closing.isEmpty())
            return qBound(1, added + 1, 999);
        // The ending that closes there began there or in a measure before.
        XmlNode opening;
        for (XmlNode m = previous; !m.isEmpty() && opening.isEmpty(); m = m.previousSibling("measure"))
            opening = m2mEndingOf(m, "start");
        if (opening.isEmpty())
            return qBound(1, added + 1, 999);
        ++added;
        start = opening;
    }
    return 1;
}

// True when a tuplet starting at noteElement (its start element start, of
// the given number) begins inside another tuplet of the voice: one started
// before it on the same note, or earlier in the measure and not yet stopped.
bool m2mInsideOtherTuplet(const XmlNode& noteElement, const XmlNode& start, int number, int voice)
{
    auto numberOf = [](const XmlNode& tuplet) {
        return tuplet.hasAttribute("number") ? mxIntAttr(tuplet, "number") : 1;
    };
    for (XmlNode t = start.previousSibling("tuplet"); !t.isEmpty(); t = t.previousSibling("tuplet")) {
        if (mxAttrIs(t, "type", "start") && numberOf(t) != number)
            return true;
    }
    QVector<int> stopped;
    for (XmlNode c = noteElement.previousSibling("note"); !c.isEmpty(); c = c.previousSibling("note")) {
        if (qMax(0, mxInt(c.firstChild("voice")) - 1) != voice)
            continue;
        for (XmlNode n = c.lastChild("notations"); !n.isEmpty(); n = n.previousSibling("notations")) {
            for (XmlNode t = n.lastChild("tuplet"); !t.isEmpty(); t = t.previousSibling("tuplet")) {
                const int k = numberOf(t);
                if (mxAttrIs(t, "type", "stop"))
                    stopped.append(k);
                else if (mxAttrIs(t, "type", "start") && k != number && !stopped.contains(k))
                    return true;
            }
        }
    }
    return false;
}

// True when a starting notation (a tuplet) has its stop of the same number
// later among the same notations: it begins and ends on one note.
bool m2mStopsOnItsNote(const XmlNode& start, int number)
{
    const QByteArray name = start.name();
    for (XmlNode t = start.nextSibling(name.constData()); !t.isEmpty(); t = t.nextSibling(name.constData())) {
        const int k = t.hasAttribute("number") ? mxIntAttr(t, "number") : 1;
        if (k == number && mxAttrIs(t, "type", "stop"))
            return true;
    }
    return false;
}

// True when a tuplet's bracket shows numbers other than its notes' ratio
// (actual in the time of normal) or shows note values: the score's bracket
// shows one number, the ratio's.
bool m2mTupletShowsOtherValues(const XmlNode& tuplet, int actual, int normal)
{
    const XmlNode shownActual = tuplet.firstChild("tuplet-actual");
    const XmlNode shownNormal = tuplet.firstChild("tuplet-normal");
    for (const XmlNode& shown : { shownActual, shownNormal }) {
        if (!shown.firstChild("tuplet-type").isEmpty() || !shown.firstChild("tuplet-dot").isEmpty())
            return true;
    }
    const XmlNode a = shownActual.firstChild("tuplet-number");
    const XmlNode n = shownNormal.firstChild("tuplet-number");
    return (!a.isEmpty() && mxInt(a) != actual) || (!n.isEmpty() && mxInt(n) != normal);
}

// What a stop direction's place and <offset> change in the range of the
// mark it ends, against the notes of its staff and voice written before it:
// the notes of that voice that begin before the place it is moved to count
// in, those written before it that begin at or after that place count out.
// A stop written in another voice's notes, before a <backup> to the notes of
// its own voice, so ends after those that begin before its place. Counted in
// the direction's measure, in divisions. With atPlace, a note that begins at
// the place counts as one before it (a start begins on the note at or
// around its place); writtenBefore, if given, is told how many notes of the
// voice the measure writes before the direction.
int m2mNotesMovedByOffset(const XmlNode& direction, int staff, int voice, bool atPlace = false,
                          int* writtenBefore = nullptr)
{
    using PartTime = M2M::PartTime;
    const XmlNode offset = direction.firstChild("offset");
    const PartTime shift = PartTime::fileCount(offset.isEmpty() ? 0 : mxInt(offset));
    auto ofVoice = [&](const XmlNode& note) {
        return qMax(0, mxInt(note.firstChild("staff")) - 1) == staff
               && qMax(0, mxInt(note.firstChild("voice")) - 1) == voice;
    };
    auto counted = [](const XmlNode& note) { return !m2mIsChordMember(note) && note.firstChild("grace").isEmpty(); };
    // The direction's place in the bar, and the onsets of the voice's notes
    // with whether the file writes them before the direction.
    auto durationOf = [](const XmlNode& c) { return PartTime::fileCount(mxInt(c.firstChild("duration"))); };
    PartTime at;
    PartTime place;
    bool before = true;
    std::vector<std::pair<PartTime, bool>> onsets;
    for (XmlNode c = direction.parent().firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (c == direction) {
            place = at;
            before = false;
        } else if (mxIs(c, "backup")) {
            at.moveBack(durationOf(c));
        } else if (mxIs(c, "forward")) {
            at.move(durationOf(c));
        } else if (mxIs(c, "note") && counted(c)) {
            if (ofVoice(c))
                onsets.emplace_back(at, before);
            at.move(durationOf(c));
        }
    }
    // With atPlace, a division later.
    const PartTime target = place.plus(shift).plus(PartTime::fileCount(atPlace ? 1 : 0));
    int count = 0;
    int earlier = 0;
    for (const auto& [onset, written] : onsets) {
        earlier += written ? 1 : 0;
        if (written && !onset.before(target))
            --count;
        else if (!written && onset.before(target))
            ++count;
    }
    if (writtenBefore)
        *writtenBefore = earlier;
    return count;
}

// How many notes of its staff and voice written before a line's start
// direction its <offset> moves the line's first note back: the line begins on
// the note of that voice at or around the place the offset names (a note the
// direction is written after), not on the note after the direction; 0 where
// it stays there. Not before the measure's first note of the voice: a start
// moved back past it begins at it. A start moved on, past the note after it,
// stays on that note.
int m2mStartMovedBack(const XmlNode& direction, int staff, int voice)
{
    if (direction.firstChild("offset").isEmpty())
        return 0;
    // The note that begins the line, counted from the note after the
    // direction (0): -1 the last note of the voice written before it.
    int writtenBefore = 0;
    const int first = m2mNotesMovedByOffset(direction, staff, voice, true, &writtenBefore) - 1;
    return first < 0 ? qMin(-first, writtenBefore) : 0;
}

} // namespace

double M2M::offsetX(const XmlNode& element)
{
    return mxDoubleAttr(element, "relative-x") / 10;
}

double M2M::offsetY(const XmlNode& element, double preset)
{
    const double relative = mxDoubleAttr(element, "relative-y");
    const double y = element.hasAttribute("default-y") ? mxDoubleAttr(element, "default-y") + relative
                                                       : -10 * preset - 20 + relative;
    return -(y + 20) / 10;
}

int M2M::fontSizeOf(const XmlNode& element, int defaultSize) const
{
    const char* size = element.getAttribute("font-size");
    if (!size)
        return defaultSize != 0 ? defaultSize : m_score.page.wordFont.size;
    const double value = mxDoubleText(size);
    if (value != 0)
        return qBound(1, int(value), 500);
    static const struct
    {
        const char* name;
        double factor;
    } named[] = { { "xx-small", 0.5 }, { "x-small", 0.6 }, { "small", 0.8 },
                  { "large", 1.3 },    { "x-large", 1.7 }, { "xx-large", 2.0 } };
    double factor = 1.0;
    for (const auto& n : named) {
        if (std::strcmp(size, n.name) == 0)
            factor = n.factor;
    }
    return int(m_score.page.wordFont.size * factor);
}

XmlNode M2M::nextInPart(const XmlNode& element) const
{
    XmlNode next = element.nextSibling();
    if (!next.isEmpty())
        return next;
    // The first child of the part's next measure.
    for (XmlNode measure = element.parent().nextSibling("measure"); !measure.isEmpty();
         measure = measure.nextSibling("measure")) {
        const XmlNode first = measure.firstChild();
        if (!first.isEmpty())
            return first;
    }
    return XmlNode();
}

int M2M::nextNoteVoice(const XmlNode& direction) const
{
    for (XmlNode c = direction.nextSibling("note"); !c.isEmpty(); c = c.nextSibling("note")) {
        const XmlNode voice = c.firstChild("voice");
        if (!voice.isEmpty())
            return qBound(0, mxInt(voice) - 1, MaxVoices - 1);
    }
    return 0;
}

M2M::ScoreStaffOfNote::ScoreStaffOfNote(const M2M& converter, int voice) : m_voice(voice)
{
    const SystemRecord& system = converter.currentSystem();
    const size_t part = size_t(converter.m_column.part);
    if (part < system.map.size() && voice >= 0 && voice < MaxVoices)
        m_home = system.map[part][size_t(voice)].staffInPart;
}

int M2M::ScoreStaffOfNote::of(const XmlNode& note) const
{
    const int s = qMax(0, mxInt(note.firstChild("staff")) - 1);
    if (m_home < 0 || s == m_home)
        return s;
    const XmlNode measure = note.parent();
    if (measure != m_measure) {
        m_measure = measure;
        m_together = simultaneousStaves(measure)[size_t(qBound(0, m_voice, MaxVoices - 1))];
    }
    return (m_together & (1 << s)) != 0 ? s : m_home;
}

int M2M::directionSpan(const char* kind, const XmlNode& direction, int number, int staff, int voice, double& y2,
                       int startBack) const
{
    // The direction's line of this kind and number as its first child, if
    // it is one: 1 a start, -1 a stop, 0 neither.
    auto lineOf = [&](const XmlNode& c) {
        const XmlNode first = c.firstChild("direction-type").firstChild();
        if (!mxIs(first, kind) || (first.hasAttribute("number") ? mxIntAttr(first, "number") : 1) != number)
            return 0;
        return mxAttrIs(first, "type", "stop") ? -1 : mxAttrIs(first, "type", "continue") ? 0 : 1;
    };
    // Lines of one number begun again before their stops (two wedges at one
    // place, one above and one below the staff) are stopped in the order
    // they begin: the stops first end the lines still open where this one
    // begins. A stop with no line open ends none.
    int ahead = 0;
    const XmlNode measure = direction.parent();
    for (XmlNode c = measure.parent().firstChild("measure").firstChild(); !c.isEmpty() && c != direction;
         c = nextInPart(c)) {
        if (mxIs(c, "direction")) {
            const int line = lineOf(c);
            ahead = qMax(0, ahead + line);
        }
    }
    // A line begun after the bar's last note hangs on that note: a stop
    // moved back to the bar line ends it there.
    const bool afterLastNote = direction.nextSibling("note").isEmpty();
    // The line's notes are those the score writes in the staff voice of its
    // first one: the voice's notes on the other staff too, which the score
    // keeps in the voice.
    const ScoreStaffOfNote scoreStaff(*this, voice);
    int lineStaff = staff;
    for (XmlNode c = nextInPart(direction); !c.isEmpty(); c = nextInPart(c)) {
        if (mxIs(c, "note") && !m2mIsChordMember(c) && qMax(0, mxInt(c.firstChild("voice")) - 1) == voice) {
            lineStaff = scoreStaff.of(c);
            break;
        }
    }
    int count = -1;
    for (XmlNode c = nextInPart(direction); !c.isEmpty(); c = nextInPart(c)) {
        if (mxIs(c, "note")) {
            if (m2mIsChordMember(c))
                continue;
            const int v = qMax(0, mxInt(c.firstChild("voice")) - 1);
            if (v == voice && scoreStaff.of(c) == lineStaff)
                ++count;
        } else if (mxIs(c, "direction") && lineOf(c) < 0) {
            if (ahead > 0) {
                --ahead;
                continue;
            }
            const XmlNode first = c.firstChild("direction-type").firstChild();
            if (first.hasAttribute("default-y"))
                y2 = -(mxDoubleAttr(first, "default-y") + 20) / 10;
            // Moved back, a mark keeps at least its first note (the bar's
            // last note for one begun after it, the note its own offset
            // moves its start back to); a stop before that note (a mark
            // begun after a bar's last note) moved on into a note reaches it.
            const int moved = count + m2mNotesMovedByOffset(c, staff, voice);
            if (startBack > 0)
                return qMax(-startBack, moved);
            return count < 0 ? qMax(count, moved) : qMax(afterLastNote ? -1 : 0, moved);
        }
    }
    return -1;
}

bool M2M::hangStartMovedBack(DrawInfo& request, const XmlNode& direction, int staff, int back)
{
    // One begun after the bar's last note and moved back into it hangs on
    // that note with the measure's other last marks.
    const bool afterLastNote = direction.nextSibling("note").isEmpty();
    if (back <= 0 || m_column.part < 0 || (afterLastNote && back == 1))
        return false;
    // The line's notes are those of its voice on its staff: its first note
    // is the back-th chord or rest of that voice written last, grace notes
    // passed on the way counted in its range but not among the notes back.
    const int stave = staffLayoutIndex(m_column.part, staff);
    const int voice = staveVoiceOf(m_column.part, request.countVoice, stave);
    const VoiceSlot* slot = voice >= 0 ? voiceSlot(stave, voice) : nullptr;
    if (!slot || slot->noteObjects.isEmpty())
        return false;
    // Each chord or rest passed on the way back is to be one note of the
    // file: a hidden one may be a rest the import fills a voice with or
    // stand for a note it leaves out; there the line stays on the note after
    // its direction.
    int timed = 0;
    int passed = 0;
    XmlNode first = slot->noteObjects.lastChild();
    for (; !first.isEmpty(); first = first.previousSibling()) {
        if (!mxIs(first, "chord") && !mxIs(first, "rest"))
            continue;
        if (mxAttrIs(first.firstChild("display"), "invisible", "true"))
            return false;
        ++passed;
        if (mxAttrIs(first.firstChild("duration"), "noDuration", "true"))
            continue;
        if (++timed == back)
            break;
    }
    if (first.isEmpty())
        return false;
    // Counted from the note after the direction, its range now counts the
    // notes from its first one on.
    request.noteRange += passed;
    request.countedFromNext = false;
    hangRequests(first, { request });
    // Read after the marks that note holds, it goes in front of them (the
    // newest first, as every note's marks).
    XmlNode drawObjects = first.firstChild("drawObjects");
    drawObjects.attachChild(drawObjects.lastChild("drawObj"), 0);
    return true;
}

void M2M::placeLineStart(const char* kind, DrawInfo& request, const XmlNode& direction, int number, int staff,
                         double& y2, NoteInfo& note)
{
    request.countVoice = nextNoteVoice(direction);
    const int back = m2mStartMovedBack(direction, staff, request.countVoice);
    request.noteRange = directionSpan(kind, direction, number, staff, request.countVoice, y2, back);
    request.countedFromNext = true;
    if (hangStartMovedBack(request, direction, staff, back))
        return;
    // Left on the note after its direction, its stop counts from there.
    if (back > 0)
        request.noteRange = directionSpan(kind, direction, number, staff, request.countVoice, y2);
    note.requests.push_back(request);
}

int M2M::notationSpan(const char* kind, const XmlNode& noteElement, int number, int voice) const
{
    int count = 0;
    int chordVoice = -1;   // the voice of the last chord's first note
    for (XmlNode c = nextInPart(noteElement); !c.isEmpty(); c = nextInPart(c)) {
        if (!mxIs(c, "note"))
            continue;
        // A mark that ends on a later head of a chord ends on that chord,
        // which its first note has counted already.
        const bool member = m2mIsChordMember(c);
        if (member && chordVoice < 0)
            continue;
        const int v = member ? chordVoice : qMax(0, mxInt(c.firstChild("voice")) - 1);
        if (!member) {
            chordVoice = v;
            if (v == voice)
                ++count;
        }
        bool again = false;
        for (XmlNode n = c.firstChild("notations"); !n.isEmpty(); n = n.nextSibling("notations")) {
            for (XmlNode k = n.firstChild(kind); !k.isEmpty(); k = k.nextSibling(kind)) {
                const int num = k.hasAttribute("number") ? mxIntAttr(k, "number") : 1;
                if (num != number)
                    continue;
                if (mxAttrIs(k, "type", "stop"))
                    return v == voice ? count : -1;
                again = again || (v == voice && mxAttrIs(k, "type", "start"));
            }
        }
        // A slur or tuplet of the same number begun again in this voice
        // before a stop: the first one was never stopped (a stop on the same
        // note ends it first).
        if (again)
            return -1;
    }
    return -1;
}

namespace {

int m2mNumberOf(const XmlNode& element)
{
    return element.hasAttribute("number") ? mxIntAttr(element, "number") : 1;
}

// The first note of the chord a note of the file belongs to (the note
// itself where it is no later head of a chord).
XmlNode m2mChordLead(const XmlNode& note)
{
    XmlNode lead = note;
    while (m2mIsChordMember(lead)) {
        const XmlNode before = lead.previousSibling("note");
        if (before.isEmpty())
            break;
        lead = before;
    }
    return lead;
}

// True when a note of the file stops a mark of that kind and number.
bool m2mNoteStops(const XmlNode& note, const char* kind, int number)
{
    for (XmlNode n = note.firstChild("notations"); !n.isEmpty(); n = n.nextSibling("notations")) {
        for (XmlNode k = n.firstChild(kind); !k.isEmpty(); k = k.nextSibling(kind)) {
            if (m2mNumberOf(k) == number && mxAttrIs(k, "type", "stop"))
                return true;
        }
    }
    return false;
}

// The staff voice of the score a chord or rest is written in: the staff's
// layout and the voice's place among the staff's voices.
QPair<QByteArray, int> m2mScoreVoiceOf(const XmlNode& durational)
{
    const XmlNode voice = durational.parent().parent();
    int index = 0;
    for (XmlNode v = voice.previousSibling("voice"); !v.isEmpty(); v = v.previousSibling("voice"))
        ++index;
    const char* layout = voice.parent().parent().getAttribute("layout");
    return qMakePair(QByteArray(layout ? layout : ""), index);
}

// The noteObjects of a staff voice of a system; empty where the system has
// no such staff or voice.
XmlNode m2mNoteObjectsIn(const XmlNode& system, const QPair<QByteArray, int>& scoreVoice)
{
    for (XmlNode staff = system.firstChild("staves").firstChild("staff"); !staff.isEmpty();
         staff = staff.nextSibling("staff")) {
        if (!mxAttrIs(staff, "layout", scoreVoice.first.constData()))
            continue;
        XmlNode voice = staff.firstChild("voices").firstChild("voice");
        for (int i = 0; i < scoreVoice.second && !voice.isEmpty(); ++i)
            voice = voice.nextSibling("voice");
        return voice.firstChild("noteObjects");
    }
    return XmlNode();
}

// The chords and rests after first up to last in first's staff voice, on
// through the same staff voice of the systems after it (as the score counts
// a mark's range); -1 where last does not follow in it.
int m2mSpanInScoreVoice(const XmlNode& first, const XmlNode& last)
{
    const QPair<QByteArray, int> scoreVoice = m2mScoreVoiceOf(first);
    if (m2mScoreVoiceOf(last) != scoreVoice)
        return -1;
    int count = 0;
    XmlNode system = first.parent().parent().parent().parent().parent().parent();
    XmlNode c = first.nextSibling();
    while (true) {
        for (; !c.isEmpty(); c = c.nextSibling()) {
            if (!mxIs(c, "chord") && !mxIs(c, "rest"))
                continue;
            ++count;
            if (c == last)
                return count;
        }
        system = system.nextSibling("system");
        if (system.isEmpty())
            return -1;
        c = m2mNoteObjectsIn(system, scoreVoice).firstChild();
    }
}

} // namespace

void M2M::beginSlur(const XmlNode& noteElement, const XmlNode& slur, int voice, NoteInfo& note)
{
    const int number = m2mNumberOf(slur);
    std::vector<SlurRecord>& slurs = m_score.slurs;
    const XmlNode chord = m2mChordLead(noteElement);
    // Begun again in its voice before a stop (a stop on this note ends it
    // first): the slur open before never ends.
    if (!m2mNoteStops(noteElement, "slur", number)) {
        for (SlurRecord& open : slurs) {
            if (open.open && open.part == m_column.part && open.number == number && open.voice == voice
                && open.chord != chord)
                open.open = false;
        }
    }
    SlurRecord record;
    record.part = m_column.part;
    record.number = number;
    record.voice = voice;
    record.chord = chord;
    DrawInfo request;
    request.kind = DrawInfo::Slur;
    request.slur = int(slurs.size());
    if (mxAttrIs(slur, "placement", "below"))
        request.direction = 2;
    else if (mxAttrIs(slur, "placement", "above"))
        request.direction = 1;
    request.dotted = mxAttrIs(slur, "line-type", "dashed") || mxAttrIs(slur, "line-type", "dotted");
    slurs.push_back(record);
    note.requests.push_back(request);
}

void M2M::endSlurs(const XmlNode& noteElement, const XmlNode& slur, int voice, NoteInfo& note)
{
    const int number = m2mNumberOf(slur);
    const XmlNode chord = m2mChordLead(noteElement);
    std::vector<int> ended;
    bool ownVoice = false;
    for (int i = 0; i < int(m_score.slurs.size()); ++i) {
        const SlurRecord& open = m_score.slurs[size_t(i)];
        if (!open.open || open.part != m_column.part || open.number != number || open.chord == chord)
            continue;
        if (open.voice == voice && !ownVoice) {
            ended.clear();
            ownVoice = true;
        }
        if (open.voice == voice || !ownVoice)
            ended.push_back(i);
    }
    for (int i : ended) {
        m_score.slurs[size_t(i)].open = false;
        m_score.slurs[size_t(i)].endVoice = voice;
        DrawInfo request;
        request.kind = DrawInfo::SlurEnd;
        request.slur = i;
        note.requests.push_back(request);
    }
}

void M2M::joinSlurEnds()
{
    for (SlurRecord& record : m_score.slurs) {
        // A slur whose first note the score does not write (a note of a
        // hidden staff) is counted with that note.
        if (record.drawObj.isEmpty())
            continue;
        const XmlNode first = record.drawObj.parent().parent();
        int range = record.end.isEmpty() ? 0 : m2mSpanInScoreVoice(first, record.end);
        if (range < 0 && record.endVoice == record.voice) {
            // Stopped in its own voice, which the score writes as another
            // staff voice there: it spans as many notes of the staff voice
            // it begins in as the file's voice has up to its stop.
            lose(MusicXmlLossKind::slurOverVoiceChange);
            range = qMax(0, notationSpan("slur", record.chord, record.number, record.voice));
        } else if (range < 0) {
            lose(MusicXmlLossKind::slurJoinsVoices);
        } else if (range == 0) {
            lose(MusicXmlLossKind::slurEndNotInVoice);
        }
        if (range > 0) {
            XmlNode basic = record.drawObj.addChild("basic");
            mxAdd(basic, "noteRange", mxFormatInt(qMin(range, 0x0FFF)));
            continue;
        }
        XmlNode drawObjects = record.drawObj.parent();
        record.drawObj.deleteNode();
        if (drawObjects.childCount() == 0)
            drawObjects.deleteNode();
    }
    m_score.slurs.clear();
}

int M2M::tupletRunSpan(const XmlNode& noteElement, int number, int voice) const
{
    auto ratioOf = [](const XmlNode& note) {
        const XmlNode modification = note.firstChild("time-modification");
        return modification.isEmpty() ? QPair<int, int>(0, 0)
                                      : QPair<int, int>(mxInt(modification.firstChild("actual-notes")),
                                                        mxInt(modification.firstChild("normal-notes")));
    };
    auto beginsAgain = [number](const XmlNode& note) {
        for (XmlNode n = note.firstChild("notations"); !n.isEmpty(); n = n.nextSibling("notations")) {
            for (XmlNode t = n.firstChild("tuplet"); !t.isEmpty(); t = t.nextSibling("tuplet")) {
                const int k = t.hasAttribute("number") ? mxIntAttr(t, "number") : 1;
                if (k == number && mxAttrIs(t, "type", "start"))
                    return true;
            }
        }
        return false;
    };
    const QPair<int, int> ratio = ratioOf(noteElement);
    if (ratio.first < 2 || ratio.second < 1)
        return -1;
    const bool grace = !noteElement.firstChild("grace").isEmpty();
    int count = 0;        // the notes after the start that the bracket holds
    int graces = 0;       // grace notes met since the last note that did
    bool timed = !grace;  // a note of the bracket takes time
    qint64 sum = 0;       // what its timed notes last, in divisions
    QVector<qint64> lengths;
    auto filled = [&]() {
        for (qint64 length : lengths) {
            if (sum == length * ratio.first)
                return true;
        }
        return false;
    };
    if (!grace) {
        sum = mxInt(noteElement.firstChild("duration"));
        lengths.append(sum);
        if (filled())
            return 0;
    }
    for (XmlNode c = nextInPart(noteElement); !c.isEmpty(); c = nextInPart(c)) {
        if (!mxIs(c, "note") || m2mIsChordMember(c) || qMax(0, mxInt(c.firstChild("voice")) - 1) != voice)
            continue;
        if (beginsAgain(c) || ratioOf(c) != ratio)
            break;
        if (!c.firstChild("grace").isEmpty()) {
            ++graces;
            continue;
        }
        count += graces + 1;
        graces = 0;
        timed = true;
        const qint64 length = mxInt(c.firstChild("duration"));
        sum += length;
        if (!lengths.contains(length))
            lengths.append(length);
        if (filled())
            break;
    }
    return timed ? count : -1;
}

int M2M::endingSpan(const XmlNode& barline, bool& discontinued) const
{
    int count = -1;
    discontinued = false;
    const XmlNode measure = barline.parent();
    for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = nextInPart(c)) {
        if (mxIs(c, "note")) {
            const XmlNode voice = c.firstChild("voice");
            if (!m2mIsChordMember(c) && (voice.isEmpty() || mxInt(voice) == 1))
                ++count;
        } else if (mxIs(c, "barline")) {
            const XmlNode ending = c.firstChild("ending");
            if (mxAttrIs(ending, "type", "stop"))
                return qMax(0, count);
            if (mxAttrIs(ending, "type", "discontinue")) {
                discontinued = true;
                return qMax(0, count);
            }
        }
    }
    return 0;
}

void M2M::dynamicsToDrawInfo(const XmlNode& dynamics, const QByteArray& placement, NoteInfo& note)
{
    const XmlNode first = dynamics.firstChild();
    if (first.isEmpty())
        return;
    QByteArray name = first.name();
    if (name == "other-dynamics") {
        name = m2mDynamicsLetters(QString::fromUtf8(mxText(first))).toUtf8();
        if (name.trimmed().isEmpty())
            return;
    }
    DrawInfo request;
    request.text = m2mDynamicsGlyphs(name);
    const double preset = placement == "above" ? -4.5 : 4.5;
    request.x = offsetX(dynamics);
    request.y = offsetY(dynamics, preset);
    if (!request.text.isEmpty()) {
        request.kind = DrawInfo::MusicText;
        request.height = fontSizeOf(dynamics, 18);
    } else {
        // A mark the music font has no letters for keeps its text, in the
        // words font and marked as a dynamic.
        request.kind = DrawInfo::Text;
        request.text = name;
        request.face = m_score.page.wordFont.family;
        request.height = fontSizeOf(dynamics, m_score.page.wordFont.size);
        request.number = 1;
        request.italic = true;
        request.hint = "dynamics";
    }
    note.requests.push_back(request);
}

void M2M::handleDirection(const XmlNode& direction, NoteInfo& note)
{
    const QByteArray placement = mxAttr(direction, "placement");
    const int staff = qMax(0, mxInt(direction.firstChild("staff")) - 1);
    // A direction of a part of several staves that names none is the
    // part's; the score draws it at one staff, that of the note it
    // stands before.
    if (direction.firstChild("staff").isEmpty() && m_column.part >= 0 && size_t(m_column.part) < m_score.parts.size()
        && m_score.parts[size_t(m_column.part)].staffCount > 1 && !direction.firstChild("direction-type").isEmpty())
        lose(MusicXmlLossKind::directionWithoutStaff);
    for (XmlNode type = direction.firstChild("direction-type"); !type.isEmpty();
         type = type.nextSibling("direction-type")) {
        // Every child of a direction type is a mark of its own ("words"
        // runs, several dynamics); what the score has no place for is
        // counted by its element name.
        for (XmlNode first = type.firstChild(); !first.isEmpty(); first = first.nextSibling()) {
            if (!m2mDirectionIsRead(first)) {
                if (!mxAttrIs(first, "type", "stop") && !mxAttrIs(first, "type", "continue"))
                    lose(MusicXmlLossKind::direction, first.name());
                continue;
            }
            DrawInfo request;
            if ((mxIs(first, "words") || mxIs(first, "rehearsal")) && *mxText(first)) {
                const bool rehearsal = mxIs(first, "rehearsal");
                // The score has no rehearsal mark: it becomes a text.
                if (rehearsal)
                    lose(MusicXmlLossKind::rehearsal);
                request.kind = DrawInfo::Text;
                const double preset = (rehearsal || placement == "above") ? -3.5 : 5.5;
                request.x = offsetX(first);
                request.y = offsetY(first, preset);
                if (first.hasAttribute("font-size"))
                    request.height = fontSizeOf(first, m_score.page.wordFont.size);
                else
                    request.height = rehearsal ? m_score.page.wordFont.size * 3 / 2 : m_score.page.wordFont.size;
                request.number = rehearsal && !first.hasAttribute("font-size") ? 1 : 0;
                request.face = first.hasAttribute("font-family") ? QByteArray(mxAttr(first, "font-family")) : m_score.page.wordFont.family;
                request.align = mxAttrIs(first, "justify", "center") ? 0 : mxAttrIs(first, "justify", "right") ? 2 : 1;
                if (mxAttrIs(first, "font-weight", "bold"))
                    request.number = 1;
                request.italic = mxAttrIs(first, "font-style", "italic");
                request.text = mxText(first);
                note.requests.push_back(request);
            } else if (mxIs(first, "metronome")) {
                const XmlNode unit = first.firstChild("beat-unit");
                if (unit.isEmpty() || !*mxText(unit))
                    continue;
                request.kind = DrawInfo::MusicText;
                const int size = mxIntAttr(first, "font-size");
                request.height = size > 0 ? qMin(size, 500) : 18;
                const double preset = placement == "above" ? -4.5 : 4.5;
                request.x = offsetX(first);
                request.y = offsetY(first, preset);
                request.text = m2mBeatUnitGlyph(mxText(unit)) + "\"=\"" + QByteArray(mxText(first.firstChild("per-minute")));
                note.requests.push_back(request);
            } else if (mxIs(first, "bracket")) {
                if (mxAttrIs(first, "type", "stop"))
                    continue;
                const int number = first.hasAttribute("number") ? mxIntAttr(first, "number") : 1;
                request.kind = DrawInfo::Volta;
                request.dotted = mxAttrIs(first, "line-type", "dashed") || mxAttrIs(first, "line-type", "dotted");
                request.leftOpen = mxAttrIs(first, "line-end", "none");
                const double preset = placement == "above" ? -4.5 : 4.5;
                request.y = first.hasAttribute("default-y") ? -(mxDoubleAttr(first, "default-y") + 20) / 10 : preset;
                double y2 = request.y;
                placeLineStart("bracket", request, direction, number, staff, y2, note);
            } else if (mxIs(first, "wedge")) {
                if (mxAttrIs(first, "type", "stop"))
                    continue;
                const int number = first.hasAttribute("number") ? mxIntAttr(first, "number") : 1;
                request.kind = DrawInfo::Wedge;
                request.height = mxAttrIs(first, "type", "diminuendo") ? 1 : 0;
                const double preset = placement == "above" ? -4.5 : 4.5;
                request.y = first.hasAttribute("default-y") ? -(mxDoubleAttr(first, "default-y") + 20) / 10 : preset;
                request.y2 = request.y;
                placeLineStart("wedge", request, direction, number, staff, request.y2, note);
            } else if (mxIs(first, "segno") || mxIs(first, "coda")) {
                request.kind = DrawInfo::MusicText;
                request.text = mxIs(first, "segno") ? "y" : "n";
                request.x = offsetX(first);
                request.y = offsetY(first, placement == "below" ? 4.5 : -4.5);
                const double size = mxDoubleAttr(first, "font-size");
                request.height = size > 0 ? qMin(int(size), 500) : 18;
                note.requests.push_back(request);
            } else if (mxIs(first, "pedal")) {
                if (!mxAttrIs(first, "line", "no"))
                    continue;
                request.kind = DrawInfo::MusicText;
                request.text = mxAttrIs(first, "type", "start") ? "a" : "b";
                request.x = offsetX(first);
                request.y = offsetY(first, placement == "above" ? -4.5 : 4.5);
                const double size = mxDoubleAttr(first, "font-size");
                request.height = size > 0 ? qMin(int(size), 500) : 18;
                note.requests.push_back(request);
            } else if (mxIs(first, "dynamics")) {
                dynamicsToDrawInfo(first, placement, note);
            }
        }
    }
    const XmlNode sound = direction.firstChild("sound");
    if (sound.hasAttribute("tempo")) {
        note.tempo = mxDoubleAttr(sound, "tempo");
        currentSystem().tempo = note.tempo;
    }
}

void M2M::handleHarmony(const XmlNode& harmony, NoteInfo& note)
{
    // The usual written suffix of each kind; a kind's own text wins.
    static const struct
    {
        const char* kind;
        const char* suffix;
    } suffixes[] = { { "major", "" },
                     { "minor", "m" },
                     { "augmented", "+" },
                     { "diminished", "dim" },
                     { "dominant", "7" },
                     { "major-seventh", "maj7" },
                     { "minor-seventh", "m7" },
                     { "diminished-seventh", "dim7" },
                     { "augmented-seventh", "+7" },
                     { "half-diminished", "m7b5" },
                     { "major-minor", "mMaj7" },
                     { "major-sixth", "6" },
                     { "minor-sixth", "m6" },
                     { "dominant-ninth", "9" },
                     { "major-ninth", "maj9" },
                     { "minor-ninth", "m9" },
                     { "dominant-11th", "11" },
                     { "minor-11th", "m11" },
                     { "dominant-13th", "13" },
                     { "major-13th", "maj13" },
                     { "suspended-second", "sus2" },
                     { "suspended-fourth", "sus4" },
                     { "power", "5" } };
    const auto pitchName = [](const XmlNode& step, const XmlNode& alter) {
        QByteArray name = mxText(step);
        if (name.isEmpty())
            return name;
        const int a = qBound(-2, mxInt(alter), 2);
        for (int i = 0; i < qAbs(a); ++i)
            name += a > 0 ? "#" : "b";
        return name;
    };
    const XmlNode root = harmony.firstChild("root");
    QByteArray text = pitchName(root.firstChild("root-step"), root.firstChild("root-alter"));
    if (text.isEmpty()) {
        // A chord named by its function (a Roman numeral) or by nothing.
        lose(MusicXmlLossKind::chordSymbolWithoutRoot);
        return;
    }
    const XmlNode kind = harmony.firstChild("kind");
    if (kind.hasAttribute("text")) {
        text += mxAttr(kind, "text");
    } else {
        const QByteArray value = mxText(kind);
        bool known = false;
        for (const auto& s : suffixes) {
            if (value == s.kind) {
                text += s.suffix;
                known = true;
                break;
            }
        }
        if (!known && !value.isEmpty() && value != "none")
            lose(MusicXmlLossKind::chordSymbolKind);
    }
    // The symbol is its text: added, altered or left-out tones and a
    // fingering frame are not part of it.
    for (XmlNode degree = harmony.firstChild("degree"); !degree.isEmpty(); degree = degree.nextSibling("degree"))
        lose(MusicXmlLossKind::chordSymbolDegree);
    if (!harmony.firstChild("frame").isEmpty())
        lose(MusicXmlLossKind::chordSymbolFrame);
    const XmlNode bass = harmony.firstChild("bass");
    if (!bass.isEmpty()) {
        const QByteArray bassName = pitchName(bass.firstChild("bass-step"), bass.firstChild("bass-alter"));
        if (!bassName.isEmpty())
            text += "/" + bassName;
    }
    DrawInfo request;
    request.kind = DrawInfo::Text;
    request.hint = "chordSymbol";
    request.text = text;
    request.height = m_score.page.wordFont.size;
    request.face = m_score.page.wordFont.family;
    request.x = offsetX(harmony);
    request.y = offsetY(harmony, mxAttrIs(harmony, "placement", "below") ? 5.5 : -3.5);
    note.requests.push_back(request);
}

void M2M::handleNotations(const XmlNode& noteElement, const XmlNode& notations, NoteInfo& note, ChordInfo& chord,
                          int voice)
{
    for (XmlNode child = notations.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        DrawInfo request;
        if (mxIs(child, "articulations")) {
            const XmlNode first = child.firstChild();
            const XmlNode second = first.nextSibling();
            if (mxIs(first, "staccato"))
                chord.articulation = mxIs(second, "tenuto") ? 8 : 1;
            else if (mxIs(first, "tenuto"))
                chord.articulation = mxIs(second, "staccato") ? 8 : 2;
            else if (mxIs(first, "staccatissimo"))
                chord.articulation = 3;
            else if (mxIs(first, "accent"))
                chord.articulation = 4;
            else if (mxIs(first, "strong-accent"))
                chord.articulation = 5;
        } else if (mxIs(child, "ornaments")) {
            for (XmlNode trill = child.firstChild("trill-mark"); !trill.isEmpty(); trill = trill.nextSibling("trill-mark")) {
                DrawInfo mark;
                mark.kind = DrawInfo::MusicText;
                mark.text = "t";
                mark.height = 18;
                mark.x = offsetX(trill);
                mark.y = offsetY(trill, mxAttrIs(trill, "placement", "below") ? 4.5 : -4.5);
                note.requests.push_back(mark);
            }
        } else if (mxIs(child, "tuplet")) {
            if (!mxAttrIs(child, "type", "start"))
                continue;
            const int number = child.hasAttribute("number") ? mxIntAttr(child, "number") : 1;
            // The score's notes hold one tuplet each: an inner tuplet's notes
            // keep their time as one tuplet of both ratios, and what the
            // bracket shows is its number alone.
            if (m2mInsideOtherTuplet(noteElement, child, number, voice))
                lose(MusicXmlLossKind::nestedTuplet);
            if (m2mTupletShowsOtherValues(child, note.actual, note.normal))
                lose(MusicXmlLossKind::tupletDisplay);
            // A tuplet shown without number and bracket draws nothing.
            if (mxAttrIs(child, "show-number", "none") && mxAttrIs(child, "bracket", "no"))
                continue;
            request.kind = DrawInfo::Bracket;
            // The number shown is the bracket's; the notes' lengths come
            // from their time modification and durations.
            const XmlNode actual = child.firstChild("tuplet-actual").firstChild("tuplet-number");
            request.number = actual.isEmpty() ? note.tuplet : qBound(0, mxInt(actual), 15);
            request.direction = 1;
            // A tuplet of one note (a dotted half as six eighths in the time
            // of four) stops on the note it starts on.
            int range = 0;
            if (!m2mStopsOnItsNote(child, number)) {
                range = notationSpan("tuplet", noteElement, number, voice);
                if (range < 0) {
                    // The file never stops it in its voice, or begins it
                    // again first: the bracket holds the notes of its ratio
                    // that follow, up to where it is begun again, and none
                    // where that leaves no note that takes time (a start
                    // written on a grace note and again on the next note).
                    lose(MusicXmlLossKind::tupletWithoutStop);
                    range = tupletRunSpan(noteElement, number, voice);
                    if (range < 0)
                        continue;
                }
            }
            request.noteRange = range;
            note.requests.push_back(request);
        } else if (mxIs(child, "fermata")) {
            request.kind = DrawInfo::MusicText;
            request.height = 18;
            const bool inverted = mxAttrIs(child, "type", "inverted");
            request.text = inverted ? "k" : "u";
            request.x = offsetX(child);
            request.y = offsetY(child, inverted ? 2.5 : -2.5);
            note.requests.push_back(request);
        } else if (mxIs(child, "slur")) {
            if (mxAttrIs(child, "type", "start"))
                beginSlur(noteElement, child, voice, note);
            else if (mxAttrIs(child, "type", "stop"))
                endSlurs(noteElement, child, voice, note);
        } else if (mxIs(child, "technical")) {
            for (XmlNode t = child.firstChild(); !t.isEmpty(); t = t.nextSibling()) {
                if (!mxIs(t, "up-bow") && !mxIs(t, "down-bow"))
                    continue;
                DrawInfo bow;
                bow.kind = DrawInfo::MusicText;
                bow.height = 18;
                bow.text = mxIs(t, "up-bow") ? "Z" : "Y";
                bow.x = offsetX(t);
                bow.y = offsetY(t, -2.5);
                note.requests.push_back(bow);
            }
        } else if (mxIs(child, "dynamics")) {
            dynamicsToDrawInfo(child, mxAttr(child, "placement"), note);
        }
    }
}

void M2M::handleBarline(const XmlNode& barline, NoteInfo& note, int stave, int voice)
{
    enum { AtEnd, AtStart, AtMiddle } position = AtEnd;
    const QByteArray location = mxAttr(barline, "location");
    if (location == "right") {
        position = AtEnd;
    } else if (location == "left") {
        position = AtStart;
    } else if (location == "middle") {
        position = AtMiddle;
    } else {
        const XmlNode measure = barline.parent();
        if (barline.nextSibling().isEmpty()) {
            position = AtEnd;
        } else {
            XmlNode firstOther;
            for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
                if (!mxIs(c, "attributes") && !mxIs(c, "print")) {
                    firstOther = c;
                    break;
                }
            }
            position = firstOther == barline ? AtStart : AtMiddle;
        }
    }
    const XmlNode ending = barline.firstChild("ending");
    if ((mxAttrIs(ending, "type", "stop") || mxAttrIs(ending, "type", "discontinue")) && !m2mEndingWasStarted(ending))
        lose(MusicXmlLossKind::endingWithoutStart);
    if (mxAttrIs(ending, "type", "start")) {
        DrawInfo request;
        request.kind = DrawInfo::Volta;
        request.y = -5.5;
        bool discontinued = false;
        request.noteRange = endingSpan(barline, discontinued);
        request.rightOpen = discontinued;
        int first = 0, last = 0;
        m2mEndingNumbers(ending, first, last);
        const QByteArray text = mxText(ending);
        if (!m2mEndingNumbersInRow(ending))
            lose(MusicXmlLossKind::endingNumberList);
        if (QByteArray(text).trimmed().isEmpty()) {
            // An ending the file gives no number is still an ending (not a
            // bracket line): it counts on from the ending before it.
            if (first <= 0) {
                first = last = m2mInferredEndingNumber(ending);
                lose(MusicXmlLossKind::endingWithoutNumber);
            }
            request.allNumbers = last - first < 2;
        } else {
            if (first == 0) {
                first = last = qRound(mxDoubleText(text.constData()));
            }
            request.allNumbers = !text.contains('-');
        }
        request.number = qBound(0, first, 999);
        request.lastNumber = qBound(0, last, 999);
        note.requests.push_back(request);
    }
    int kind = 2;
    const XmlNode repeat = barline.firstChild("repeat");
    const QByteArray direction = mxAttr(repeat, "direction");
    if (direction == "backward")
        kind = 5;
    else if (direction == "forward")
        kind = 6;
    const XmlNode style = barline.firstChild("bar-style");
    if (!style.isEmpty()) {
        const QByteArray s = mxText(style);
        if (s == "regular")
            kind = 2;
        else if (s == "dotted" || s == "dashed")
            kind = 8;
        else if (s == "light-light")
            kind = 3;
        else if (s == "light-heavy")
            kind = direction == "backward" ? 5 : 4;
        else if (s == "heavy-light")
            kind = direction == "forward" ? 6 : kind;
        else if (s == "heavy-heavy")
            kind = direction == "backward" ? 5 : direction == "forward" ? 7 : 4;
        // The score's bar lines are single, double, final, repeat and
        // dotted ones: a dashed, heavy, tick, short or missing line, a
        // heavy-light one without a repeat and a heavy-heavy one without a
        // repeat are drawn as the nearest of them.
        if (s == "dashed" || s == "heavy" || s == "tick" || s == "short" || s == "none"
            || (s == "heavy-light" && direction != "forward") || (s == "heavy-heavy" && direction.isEmpty()))
            lose(MusicXmlLossKind::barlineStyle);
    }
    // Signs a bar line carries (a fermata, segno or coda over it) are not read.
    for (const char* sign : { "fermata", "segno", "coda" }) {
        for (XmlNode mark = barline.firstChild(sign); !mark.isEmpty(); mark = mark.nextSibling(sign))
            lose(MusicXmlLossKind::barlineSign);
    }
    // Without a metre the score's measures run from bar line to bar line:
    // one in the middle of the file's measure splits it in two.
    if (position == AtMiddle && stave >= 0 && voice >= 0 && !measureLength(stave).positive())
        lose(MusicXmlLossKind::midBarlineWithoutMetre);
    if (position == AtMiddle && stave >= 0 && voice >= 0)
        writeBarlineMid(kind, stave, voice);
    else
        writeBarlineAll(kind, true, position == AtStart);
}

void M2M::writeDrawObj(const DrawInfo& r, XmlNode& drawObjects)
{
    if (r.kind == DrawInfo::SlurEnd) {
        if (r.slur >= 0 && r.slur < int(m_score.slurs.size()))
            m_score.slurs[size_t(r.slur)].end = drawObjects.parent();
        return;
    }
    XmlNode drawObj = drawObjects.addChild("drawObj");
    if (r.kind == DrawInfo::Slur && r.slur >= 0 && r.slur < int(m_score.slurs.size()))
        m_score.slurs[size_t(r.slur)].drawObj = drawObj;
    auto addRange = [&]() {
        if (r.noteRange > 0) {
            XmlNode basic = drawObj.addChild("basic");
            mxAdd(basic, "noteRange", mxFormatInt(qMin(r.noteRange, 0x0FFF)));
        }
    };
    switch (r.kind) {
    case DrawInfo::Text:
    case DrawInfo::MusicText: {
        XmlNode text = drawObj.addChild("text");
        mxAdd(text, "x", mxTenth(r.x));
        mxAdd(text, "y", mxTenth(r.y));
        if (r.align == 0)
            mxAdd(text, "align", "center");
        else if (r.align == 2)
            mxAdd(text, "align", "right");
        XmlNode font = text.addChild("font");
        if (r.kind == DrawInfo::MusicText) {
            mxAdd(font, "face", "zovadav3");
            mxAdd(font, "height", mxFormatInt(r.height > 0 ? r.height : 18));
            mxAdd(font, "charSet", "2");
            mxAdd(font, "pitchAndFamily", "2");
        } else {
            mxAdd(font, "face", r.face.isEmpty() ? QByteArray("Times New Roman") : r.face);
            mxAdd(font, "height", mxFormatInt(r.height > 0 ? r.height : 10));
            if (r.number)
                mxAdd(font, "weight", "700");
            if (r.italic)
                mxAdd(font, "italic", "true");
        }
        XmlNode content = text.addChild("content");
        content.setText(r.text.constData());
        if (!r.hint.isEmpty()) {
            XmlNode basic = drawObj.addChild("basic");
            mxAdd(basic, "placementHint", r.hint);
        }
        break;
    }
    case DrawInfo::Slur: {
        XmlNode slur = drawObj.addChild("slur");
        static const char* const above[] = { "1.5", "-2.5", "2.5", "-4", "-0.75", "-4", "0.25", "-2.5" };
        static const char* const other[] = { "0.75", "2.5", "1.75", "4", "-0.75", "4", "0.25", "2.5" };
        static const char* const names[] = { "x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4" };
        const char* const* values = r.direction == 1 ? above : other;
        for (int i = 0; i < 8; ++i)
            slur.addAttribute(names[i], values[i]);
        addRange();
        break;
    }
    case DrawInfo::Bracket: {
        XmlNode bracket = drawObj.addChild("bracket");
        mxAdd(bracket, "x1", "0");
        mxAdd(bracket, "y1", "-3");
        mxAdd(bracket, "x2", "1");
        mxAdd(bracket, "y2", "-3");
        mxAdd(bracket, "number", mxFormatInt(r.number));
        mxAdd(bracket, "orientation", r.direction == 1 ? "up" : r.direction == 2 ? "down" : "none");
        addRange();
        break;
    }
    case DrawInfo::Wedge: {
        XmlNode wedge = drawObj.addChild("wedge");
        mxAdd(wedge, "x1", "0");
        mxAdd(wedge, "y1", mxTenth(r.y));
        mxAdd(wedge, "x2", "1");
        mxAdd(wedge, "y2", mxTenth(r.y2));
        if (r.height)
            mxAdd(wedge, "decrescendo", "true");
        addRange();
        break;
    }
    case DrawInfo::Volta: {
        XmlNode volta = drawObj.addChild("volta");
        mxAdd(volta, "x1", "0");
        mxAdd(volta, "y", mxTenth(r.y));
        mxAdd(volta, "x2", "1");
        if (r.leftOpen)
            mxAdd(volta, "leftBent", "false");
        if (r.rightOpen)
            mxAdd(volta, "rightBent", "false");
        if (r.upHooks)
            mxAdd(volta, "upBent", "true");
        if (r.dotted)
            mxAdd(volta, "dotted", "true");
        if (r.number > 0)
            mxAdd(volta, "firstNumber", mxFormatInt(r.number));
        if (r.lastNumber > 0 && r.lastNumber != r.number)
            mxAdd(volta, "lastNumber", mxFormatInt(r.lastNumber));
        if (r.allNumbers)
            mxAdd(volta, "allNumbers", "true");
        addRange();
        break;
    }
    default:
        break;
    }
}

void M2M::writeDrawObjChain(const std::vector<DrawInfo>& requests, XmlNode& drawObjects)
{
    // Newest first.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        writeDrawObj(*it, drawObjects);
    // Only the ends of slurs: nothing to draw.
    if (drawObjects.childCount() == 0)
        drawObjects.deleteNode();
}
