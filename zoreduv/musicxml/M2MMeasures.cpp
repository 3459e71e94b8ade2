// One measure column at a time: every part's current measure into the voices
// of the current system, the clocks it shares with notes and barlines, the
// invisible rests that fill short voices, scheduled barlines and the barline
// writers.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

#include <algorithm>
#include <functional>
#include <map>

namespace {

const char* const kM2MBarlineTypes[] = { nullptr,  "single",    "single",      "double", "end",
                                         "repEnd", "repBegin",  "repEndBegin", "dashed" };

const char* m2mBarlineType(int kind)
{
    return kind >= 1 && kind <= 8 ? kM2MBarlineTypes[kind] : "single";
}

// The last object of a staff voice before the column; empty where the
// column began the voice.
XmlNode m2mColumnEnd(const M2M::ColumnEnds& ends, int stave, int voice)
{
    return stave >= 0 && stave < int(ends.size()) ? ends[size_t(stave)][size_t(voice)] : XmlNode();
}

// The first object of the column in a staff voice (empty when none).
XmlNode m2mColumnFirst(const XmlNode& objects, const XmlNode& before)
{
    return before.isEmpty() ? objects.firstChild() : before.nextSibling();
}

// A rest written as whole bars (a measure rest) in a bar the file
// overfills lasts as many bars of the metre it was written in
// (numerator/denominator): it gets the plain values of that length, so that
// it does not fill the longer bar. Values the length has no single one for
// become several rests.
void m2mPlainMeasureRest(XmlNode& objects, XmlNode rest, int numerator, int denominator)
{
    XmlNode duration = rest.firstChild("duration");
    const QByteArray base = mxAttr(duration, "base");
    const qint64 bars = base.toLongLong();
    if (base.isEmpty() || base.contains('/') || bars <= 0 || numerator <= 0 || denominator <= 0)
        return;
    // Lengths in 1/(512 * denominator) of a whole note.
    static const struct
    {
        const char* base;
        qint64 per512;   // the value in 1/512 of a whole note
    } values[] = { { "2/1", 1024 }, { "1/1", 512 }, { "1/2", 256 }, { "1/4", 128 }, { "1/8", 64 },
                   { "1/16", 32 },   { "1/32", 16 }, { "1/64", 8 },  { "1/128", 4 } };
    qint64 left = bars * numerator * 512;
    std::vector<QPair<QByteArray, int>> pieces;
    for (const auto& value : values) {
        const qint64 plain = value.per512 * denominator;
        if (plain * 7 / 4 == left && value.per512 >= 16) {
            pieces.push_back({ value.base, 2 });
            left = 0;
        } else if (plain * 3 / 2 == left && value.per512 >= 8) {
            pieces.push_back({ value.base, 1 });
            left = 0;
        }
        if (left == 0)
            break;
    }
    for (const auto& value : values) {
        const qint64 plain = value.per512 * denominator;
        while (left >= plain) {
            pieces.push_back({ value.base, 0 });
            left -= plain;
        }
    }
    if (pieces.empty())
        return;
    XmlNode display = rest.firstChild("display");
    const bool invisible = mxAttrIs(display, "invisible", "true");
    display.deleteAttribute("churchStyle");
    display.deleteAttribute("number");
    XmlNode at = rest;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            const XmlNode next = at.nextSibling();
            at = next.isEmpty() ? objects.addChild("rest") : objects.insertChildBefore("rest", next);
            duration = at.addChild("duration");
            if (invisible) {
                XmlNode hidden = at.addChild("display");
                mxAdd(hidden, "invisible", "true");
            }
        }
        mxSet(duration, "base", pieces[i].first);
        if (pieces[i].second > 0)
            mxSet(duration, "dots", mxFormatInt(pieces[i].second));
        else
            duration.deleteAttribute("dots");
    }
}

} // namespace

M2M::PartTime M2M::measureLength(int stave) const
{
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return PartTime();
    const SystemRecord& system = currentSystem();
    if (stave < 0 || stave >= int(system.st.size()))
        return PartTime();
    int numerator = 0, denominator = 1;
    readTimeSignature(system.st[size_t(stave)].timeText, numerator, denominator);
    const int part = system.st[size_t(stave)].part >= 0 ? system.st[size_t(stave)].part : m_column.part;
    if (numerator == 0 || denominator == 0 || part < 0)
        return PartTime();
    return PartTime::bar(numerator, denominator, divisionsOf(part));
}

int M2M::firstStaveOfMeasure(int p, const XmlNode& measure) const
{
    // The measure belongs to the system its print begins, and it shows or
    // hides the part's staves as its attributes before its first note say:
    // a staff hidden so far may enter with the first measure of a system.
    const SystemRecord* system = &currentSystem();
    std::array<bool, MaxStaves> hidden{};
    for (int s = 0; s < MaxStaves; ++s)
        hidden[size_t(s)] = m_score.parts[size_t(p)].staves[s].hidden;
    for (XmlNode child = measure.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (mxIs(child, "note") || mxIs(child, "forward") || mxIs(child, "backup"))
            break;
        if (mxIs(child, "print")) {
            const bool requested = QByteArray(mxAttr(child, "new-system")).contains("yes")
                                   || QByteArray(mxAttr(child, "new-page")).contains("yes");
            const bool honoured = requested
                                  && (!system->element.isEmpty() || m_score.parts[size_t(p)].time.positive() || m_score.parts[0].time.positive()
                                      || p != 0);
            if (honoured && !m_column.systemAdvanced && m_score.systemIndex < m_score.systemCount)
                system = &m_score.systems[size_t(m_score.systemIndex + 1)];
        } else if (mxIs(child, "attributes")) {
            for (XmlNode d = child.firstChild("staff-details"); !d.isEmpty(); d = d.nextSibling("staff-details")) {
                const int k = d.hasAttribute("number") ? mxIntAttr(d, "number") : 1;
                if (k >= 1 && k <= MaxStaves && (mxAttrIs(d, "print-object", "no") || mxAttrIs(d, "print-object", "yes")))
                    hidden[size_t(k - 1)] = mxAttrIs(d, "print-object", "no");
            }
        }
    }
    const int first = system->firstVoice[size_t(p)];
    if (first < 0)
        return -1;
    auto shown = [&](const VoiceMapEntry& e) {
        return e.staffInPart >= 0 && e.staffInPart < MaxStaves && !hidden[size_t(e.staffInPart)];
    };
    const VoiceMapEntry& entry = system->map[size_t(p)][size_t(qBound(0, first, MaxVoices - 1))];
    if (shown(entry))
        return staffLayoutIndex(p, entry.staffInPart);
    // The first voice's staff is hidden: the part is still in the system
    // while a staff of another of its voices shows.
    for (const VoiceMapEntry& other : system->map[size_t(p)]) {
        if (other.target >= 0 && other.notes > 0 && shown(other))
            return staffLayoutIndex(p, other.staffInPart);
    }
    return -1;
}

void M2M::handleMeasure(std::vector<int>& repeatCountdown)
{
    m_column.systemAdvanced = false;
    m_column.part = 0;
    const int columnSystem = beginColumn(m_column);
    bool systemStart = false;
    for (int p = 0; p < m_score.partCount; ++p)
        handlePartMeasure(m_score.parts[size_t(p)], p, repeatCountdown[size_t(p)], systemStart);
    flushColumnShortfalls();
    // A column that opened a new system starts its voices.
    if (m_score.systemIndex != columnSystem) {
        m_column.ends.clear();
        m_column.times.clear();
    }
    markPostGraceNotes(m_column.ends);
    fillShortVoicesOfColumn(m_column);
    endColumn(m_column);
}

int M2M::beginColumn(ColumnLevel& column)
{
    // Where each staff voice stood before the column (its last object and
    // its clock), to find the column's objects again: the grace notes that
    // end it, its first durational should it be longer than its bar.
    column.system = m_score.systemIndex;
    column.ends.clear();
    column.times.clear();
    column.openings.clear();
    for (const StaffEntry& st : currentSystem().st) {
        std::array<XmlNode, MaxStaffVoices> lasts;
        std::array<PartTime, MaxStaffVoices> times;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            lasts[size_t(v)] = st.voices[v].noteObjects.isEmpty() ? XmlNode() : st.voices[v].noteObjects.lastChild();
            times[size_t(v)] = st.voices[v].time;
        }
        column.ends.push_back(lasts);
        column.times.push_back(times);
    }
    return column.system;
}

void M2M::handlePartMeasure(PartRecord& part, int p, int& countdown, bool& systemStart)
{
    m_column.part = p;
    const XmlNode measure = part.measure;
    part.restingInColumn = part.multiRest > 0;
    MeasureWalk walk;
    if (part.measureIndex == 0)
        systemStart = true;
    walk.systemStart = systemStart;
    walk.stave = mxIs(measure, "measure") ? firstStaveOfMeasure(p, measure) : -1;
    walk.voice = 0;
    if (!mxIs(measure, "measure")) {
        ++part.measureIndex;
        systemStart = walk.systemStart;
        return;
    }
    if (walk.stave < 0)
        readHiddenPartMeasure(part, measure, walk);
    else
        readVisiblePartMeasure(part, measure, walk, countdown);
    hangTrailingRequests(walk);
    ++part.measureIndex;
    walk.note.clear();
    systemStart = walk.systemStart;
}

void M2M::readHiddenPartMeasure(PartRecord& part, const XmlNode& measure, MeasureWalk& walk)
{
    // A hidden part: its attributes and prints still count; its notes and
    // rests are not written (counted, a chord once).
    if (part.multiRest >= 1) {
        --part.multiRest;
        return;
    }
    for (XmlNode child = measure.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (mxIs(child, "note") || mxIs(child, "forward")) {
            if (mxIs(child, "note") && child.firstChild("chord").isEmpty())
                lose(MusicXmlLossKind::noteOnHiddenStaff);
            writeSystemStart(walk);
        } else if (mxIs(child, "print")) {
            if (!handlePrint(child, walk.chordState, walk.systemStart))
                break;
            writeSystemStart(walk);
        } else if (mxIs(child, "attributes")) {
            writeSystemStart(walk);
            int multiRest = 0;
            handleAttributes(child, multiRest);
            if (multiRest >= 1) {
                part.multiRest = multiRest - 1;
                break;
            }
        }
    }
}

void M2M::readMeasureRepeatStyle(PartRecord& part, const XmlNode& measure)
{
    const XmlNode attributes = measure.firstChild("attributes");
    for (XmlNode style = attributes.firstChild("measure-style"); !style.isEmpty();
         style = style.nextSibling("measure-style")) {
        const XmlNode repeat = style.firstChild("measure-repeat");
        if (repeat.isEmpty())
            continue;
        if (mxAttrIs(repeat, "type", "start")) {
            part.repeatSlashes = qBound(0, mxInt(repeat), MaxMeasureCount);
            part.repeatActive = part.repeatSlashes > 0;
        } else if (mxAttrIs(repeat, "type", "stop")) {
            part.repeatSlashes = 0;
            part.repeatActive = false;
        }
    }
}

void M2M::readVisiblePartMeasure(PartRecord& part, const XmlNode& measure, MeasureWalk& walk, int& countdown)
{
    readMeasureRepeatStyle(part, measure);
    if (part.repeatActive && countdown == 0)
        countdown = part.repeatSlashes;
    if (countdown != 0) {
        handleRepeatedMeasure(measure, walk.systemStart, countdown, part.repeatSlashes, walk.note);
        --countdown;
    } else {
        handleMeasureContent(measure, walk);
    }
    if (walk.chordState == StateChord) {
        writeChord(walk.chord, walk.note, walk.stave, walk.voice);
        walk.chordState = StateNone;
    }
}

void M2M::hangTrailingRequests(MeasureWalk& walk)
{
    // Directions after the measure's last note hang on the voice's last
    // chord or rest; a wedge or line among them, counted from the note
    // after it, spans that chord too.
    if (walk.note.requests.empty())
        return;
    for (DrawInfo& request : walk.note.requests) {
        if (request.countedFromNext)
            ++request.noteRange;
    }
    // A wedge or line whose range counts another voice's notes than
    // the one the measure ended in (directions after a second voice's
    // notes or forward, stopped among the first voice's notes) hangs
    // on that voice's last chord or rest, where its range counts on.
    std::vector<DrawInfo> own;
    std::map<int, std::vector<DrawInfo>> counted;
    for (const DrawInfo& request : walk.note.requests) {
        const int voice = request.countVoice >= 0 ? staveVoiceOf(m_column.part, request.countVoice, walk.stave) : -1;
        if (voice >= 0 && voice != walk.voice && !lastChordOrRest(walk.stave, voice).isEmpty())
            counted[voice].push_back(request);
        else
            own.push_back(request);
    }
    for (const auto& entry : counted)
        hangRequests(lastChordOrRest(walk.stave, entry.first), entry.second);
    const XmlNode last = lastChordOrRest(walk.stave, walk.voice);
    if (!last.isEmpty() && !own.empty())
        hangRequests(last, own);
}

void M2M::flushColumnShortfalls()
{
    // What the column's notes are written short of their durations is made
    // up before the column is measured.
    const int savedPart = m_column.part;
    const SystemRecord& current = currentSystem();
    for (int i = 0; i < int(current.st.size()); ++i) {
        if (current.st[size_t(i)].part < 0)
            continue;
        m_column.part = current.st[size_t(i)].part;
        for (int v = 0; v < MaxStaffVoices; ++v)
            flushShortfall(i, v, true);
    }
    m_column.part = savedPart;
}

M2M::PartTime M2M::columnTime(const ColumnLevel& column, int stave, int voice) const
{
    // What the voice wrote in the column, by its clock since the column's
    // start: a bar line of the file at the measure's end does not make its
    // voices shorter than the others.
    const StaffEntry& st = currentSystem().st[size_t(stave)];
    const PartTime before = stave < int(column.times.size()) ? column.times[size_t(stave)][size_t(voice)] : PartTime();
    return st.voices[voice].time.since(before, divisionsOf(st.part));
}

M2M::PartTime M2M::columnWrittenTime(const ColumnLevel& column, int stave, int voice) const
{
    const PartTime t = columnTime(column, stave, voice);
    const PartTime& unsaid = currentSystem().st[size_t(stave)].voices[voice].unsaid;
    return unsaid.at > 0 ? t.minus(unsaid) : t;
}

void M2M::fillShortVoicesOfColumn(ColumnLevel& column)
{
    // Short voices are filled up to the longest voice of the column.
    PartTime longest;
    int longestStave = -1;
    bool anyVoice = false;
    forEachCountedVoice(
        [&](int i, int v) {
            anyVoice = true;
            const PartTime t = columnTime(column, i, v);
            if (t.after(longest) || (!longest.after(t) && t.divisions > longest.divisions && t.at > 0)) {
                longest = t;
                longestStave = i;
            }
        },
        false);
    if (longest.at > 0) {
        closeMeasuredColumn(column, longest, longestStave);
    } else if (anyVoice) {
        // A measure of the file without notes or rests in any part is a bar
        // of hidden rests, so that the bars after it keep their places.
        const int savedPart = m_column.part;
        forEachCountedVoice(
            [&](int i, int v) {
                const PartTime bar = measureLength(i);
                if (bar.positive())
                    writeHiddenMeasureRest(i, v, bar);
            },
            true);
        m_column.part = savedPart;
    }
}

M2M::PartTime M2M::overfullColumnLength(const ColumnLevel& column, const PartTime& longest, int longestStave)
{
    // A column longer than its bar by a length no meter says (a rest
    // without a type that no value says, written as the values it holds)
    // is as long as its voices write it.
    const PartTime barTime = measureLength(longestStave);
    if (!(barTime.at > 0 && longest.after(barTime) && overfullMeter(longest, longestStave).isEmpty()))
        return longest;
    PartTime written;
    forEachCountedVoice(
        [&](int i, int v) {
            if (columnWrittenTime(column, i, v).after(written))
                written = columnWrittenTime(column, i, v);
        },
        false);
    if (written.after(barTime) && !overfullMeter(written, longestStave).isEmpty())
        return written;
    return longest;
}

void M2M::closeMeasuredColumn(ColumnLevel& column, const PartTime& longest, int longestStave)
{
    SystemRecord& system = currentSystem();
    const int savedPart = column.part;
    PartTime length = measureLength(longestStave);
    if (!length.positive())
        length = longest;
    // A column longer than its bar by a length no meter says: each voice is
    // filled as its clocks say, then up to the longest written voice with
    // hidden rests that leave the clocks, and the time no written value
    // holds is left out.
    const PartTime barTime = measureLength(longestStave);
    const PartTime overfull = overfullColumnLength(column, longest, longestStave);
    const bool byWritten = overfull.at != longest.at || overfull.divisions != longest.divisions;
    column.trackUnsaid = byWritten;
    forEachCountedVoice(
        [&](int i, int v) {
            const PartTime t = columnTime(column, i, v);
            if (!longest.after(t))
                return;
            // A gap that rests say exactly is filled exactly, also where
            // the voice's divisions cannot count it (a sixteenth at two
            // divisions a quarter); one they cannot say is the file's
            // rounding, filled in the voice's divisions as far as they go.
            const PartTime gap = longest.minus(t);
            fillColumnVoice(i, v, restsSay(gap) ? gap : longest.since(t, t.divisions));
        },
        true);
    column.trackUnsaid = false;
    if (byWritten) {
        forEachCountedVoice(
            [&](int i, int v) {
                VoiceSlot& slot = system.st[size_t(i)].voices[v];
                const PartTime lack = overfull.minus(columnWrittenTime(column, i, v));
                slot.unsaid = PartTime();
                if (lack.at <= 0 || !restsSay(lack))
                    return;
                const PartTime time = slot.time, measureTime = slot.measureTime;
                fillColumnVoice(i, v, lack);
                slot.time = time;
                slot.measureTime = measureTime;
            },
            true);
        lose(MusicXmlLossKind::overfullBarRounded);
    }
    writeColumnBarlines(column, longest, length);
    column.part = savedPart;
    // A column longer than its bar stays one bar.
    if (barTime.at > 0 && overfull.after(barTime))
        markOverfullColumn(overfull, longestStave, column.ends);
}

void M2M::writeColumnBarlines(ColumnLevel& column, const PartTime& longest, const PartTime& length)
{
    // A column whose notes the score writes a little short (a tuplet it
    // has no count for, a length no rest says) ends at its own bar line,
    // so that the next bar begins where the file puts it.
    const SystemRecord& system = currentSystem();
    forEachCountedVoice(
        [&](int i, int v) {
            const VoiceSlot& slot = system.st[size_t(i)].voices[v];
            column.inexact = column.inexact || (slot.unsaid.at > 0 && !slot.unsaidRounding);
        },
        false);
    if (longest.before(length) || column.inexact) {
        writeBarlineAll(2, false);
        return;
    }
    // A staff without a metre keeps the file's measures as its bars.
    forEachCountedStave(
        [&](int i) {
            if (!measureLength(i).positive())
                writeBarlineAll(2, true);
        },
        true);
}

void M2M::endColumn(ColumnLevel& column)
{
    // The part's clock goes on from its voices' clocks; the measures' own
    // clocks begin again.
    column.inexact = false;
    for (StaffEntry& st : currentSystem().st) {
        for (VoiceSlot& slot : st.voices)
            slot.unsaid = PartTime();
        if (st.unused || st.part < 0)
            continue;
        for (VoiceSlot& slot : st.voices) {
            if (slot.noteObjects.isEmpty())
                continue;
            m_score.parts[size_t(st.part)].time = slot.time;
            slot.measureTime = PartTime();
        }
    }
}

bool M2M::isCountedStaff(const StaffEntry& st) const
{
    return !st.unused && !st.staff.isEmpty() && st.part >= 0 && divisionsOf(st.part) > 0
           && m_score.parts[size_t(st.part)].multiRest == 0 && !m_score.parts[size_t(st.part)].restingInColumn;
}

void M2M::forEachCountedStave(const std::function<void(int)>& visit, bool readPart)
{
    SystemRecord& system = currentSystem();
    for (int i = 0; i < int(system.st.size()); ++i) {
        if (!isCountedStaff(system.st[size_t(i)]))
            continue;
        if (readPart)
            m_column.part = system.st[size_t(i)].part;
        visit(i);
    }
}

void M2M::forEachCountedVoice(const std::function<void(int, int)>& visit, bool readPart)
{
    forEachCountedStave(
        [&](int i) {
            for (int v = 0; v < MaxStaffVoices; ++v) {
                if (!currentSystem().st[size_t(i)].voices[v].noteObjects.isEmpty())
                    visit(i, v);
            }
        },
        readPart);
}

M2M::PartTime M2M::durationOf(const XmlNode& element) const
{
    return noteLength(mxLongText(mxText(element.firstChild("duration"))));
}

M2M::PartTime M2M::measureNoteReach(const XmlNode& measure) const
{
    const PartTime start = noteLength(0);
    PartTime at = start, reach = start;
    for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (mxIs(c, "note")) {
            if (!c.firstChild("chord").isEmpty() || !c.firstChild("grace").isEmpty())
                continue;
            at.move(durationOf(c));
            if (at.after(reach))
                reach = at;
        } else if (mxIs(c, "backup")) {
            at.moveBack(durationOf(c));
            if (at.before(start))
                at = start;
        } else if (mxIs(c, "forward")) {
            at.move(durationOf(c));
        }
    }
    return reach;
}

bool M2M::forwardIsUndone(const XmlNode& forward) const
{
    PartTime d = durationOf(forward);
    for (XmlNode c = forward.nextSibling(); !c.isEmpty(); c = c.nextSibling()) {
        if (mxIs(c, "note"))
            return false;
        if (mxIs(c, "forward")) {
            d.move(durationOf(c));
        } else if (mxIs(c, "backup")) {
            d.moveBack(durationOf(c));
            if (d.isZero())
                return true;
        }
    }
    return false;
}

bool M2M::handleForwardGroup(XmlNode& cursor, NoteInfo& note)
{
    PartTime d = durationOf(cursor);
    for (XmlNode c = cursor.nextSibling(); !c.isEmpty(); c = c.nextSibling()) {
        cursor = c;
        if (mxIs(c, "direction")) {
            handleDirection(c, note);
        } else if (mxIs(c, "forward")) {
            d.move(durationOf(c));
        } else if (mxIs(c, "backup")) {
            const PartTime back = durationOf(c);
            if (back.same(d))
                return true;
            d.moveBack(back);
        }
    }
    return false;
}

int M2M::staveVoiceOf(int part, int voice, int stave) const
{
    if (part < 0 || voice < 0 || voice >= m_score.parts[size_t(part)].voiceCount)
        return -1;
    const VoiceMapEntry& mapped = currentSystem().map[size_t(part)][size_t(voice)];
    if (mapped.voiceInStaff < 0 || staffLayoutIndex(part, mapped.staffInPart) != stave)
        return -1;
    return mapped.voiceInStaff;
}

XmlNode M2M::lastChordOrRest(int stave, int voice)
{
    const VoiceSlot* slot = voiceSlot(stave, voice);
    XmlNode last = slot && !slot->noteObjects.isEmpty() ? slot->noteObjects.lastChild() : XmlNode();
    while (!last.isEmpty() && !mxIs(last, "chord") && !mxIs(last, "rest"))
        last = last.previousSibling();
    return last;
}

void M2M::hangRequests(XmlNode durational, const std::vector<DrawInfo>& requests)
{
    if (durational.isEmpty() || requests.empty())
        return;
    XmlNode drawObjects = durational.firstChild("drawObjects");
    if (drawObjects.isEmpty()) {
        // "drawObjects" follows "duration", "display" and "lyric".
        XmlNode before;
        for (XmlNode k = durational.firstChild(); !k.isEmpty(); k = k.nextSibling()) {
            if (mxIs(k, "stem") || mxIs(k, "beam") || mxIs(k, "articulation") || mxIs(k, "heads")) {
                before = k;
                break;
            }
        }
        drawObjects = before.isEmpty() ? durational.addChild("drawObjects")
                                       : durational.insertChildBefore("drawObjects", before);
    }
    writeDrawObjChain(requests, drawObjects);
}

M2M::PartTime M2M::fillRestsSplit(int stave, int voice, const PartTime& length)
{
    if (length.divisions <= 0 || length.at <= 0)
        return PartTime();
    VoiceSlot* slot = voiceSlot(stave, voice);
    const int part = partOfStave(stave) >= 0 ? partOfStave(stave) : m_column.part;
    if (slot && slot->barKind != 0 && slot->barPoint.positive()) {
        const PartTime first = slot->barPoint.since(slot->measureTime, divisionsOf(part));
        if (length.after(first)) {
            if (first.at <= 0)
                return fillRests(stave, voice, length);
            const PartTime before = fillRests(stave, voice, first);
            const PartTime after = fillRests(stave, voice, length.minus(first));
            return before.joined(after);
        }
    }
    return fillRests(stave, voice, length);
}

bool M2M::sayUnsaidWith(int stave, int voice, const PartTime& length)
{
    // Time the voice left unsaid before is said with this length where
    // rests say both together (the clocks move by this length alone).
    VoiceSlot* own = voiceSlot(stave, voice);
    if (!own)
        return false;
    const int ownPart = partOfStave(stave) >= 0 ? partOfStave(stave) : m_column.part;
    if (own->unsaid.at <= 0 || m_column.trackUnsaid || !restsSay(own->unsaid.plus(length)))
        return false;
    const PartTime together = own->unsaid.plus(length);
    own->unsaid = PartTime();
    const PartTime time = own->time, measureTime = own->measureTime;
    fillRests(stave, voice, together);
    own->time = time.plus(length.rescaled(divisionsOf(ownPart)));
    own->measureTime = measureTime.plus(length.rescaled(divisionsOf(ownPart)));
    return true;
}

M2M::PartTime M2M::fillRests(int stave, int voice, const PartTime& length)
{
    // Whole quarters first, then the largest plain rests that fit; what no
    // rest down to a 1/256 expresses is left to the score's own fillers,
    // which make up the rest when the score is read.
    if (length.divisions <= 0 || length.at <= 0)
        return PartTime();
    if (sayUnsaidWith(stave, voice, length))
        return PartTime();
    // What is left to write, in the length's divisions.
    PartTime left = length;
    // An odd number of 1/512 of a whole note, three or more: a dotted 1/256
    // says three of them, plain rests the rest (counted in divisions that
    // hold a 1/512).
    const qint64 in512ths = left.countOf(128);
    const bool dotted256 = in512ths >= 3 && in512ths % 2 == 1;
    if (dotted256)
        left = left.rescaled(std::lcm(left.divisions, qint64(128)));
    const int part = partOfStave(stave) >= 0 ? partOfStave(stave) : m_column.part;
    const qint64 partDivisions = divisionsOf(part);
    // The rests written so far, in the length's divisions: each rest moves
    // the clocks by what it adds to them in the part's divisions.
    PartTime written{ 0, left.divisions };
    // Moves written on by a length; answers what that adds in the part's
    // divisions.
    auto writeOn = [&](const PartTime& each) {
        const PartTime from = written.rescaled(partDivisions);
        written.move(each);
        return written.rescaled(partDivisions).minus(from);
    };
    auto put = [&](NoteInfo& rest, const PartTime& each) {
        rest.duration = writeOn(each).at;
        writeRest(rest, stave, voice, true);
        left.moveBack(each);
    };
    static const struct
    {
        const char* base;
        int perQuarter;   // rests of this value in a quarter
    } values[] = { { "1/8", 2 }, { "1/16", 4 }, { "1/32", 8 }, { "1/64", 16 }, { "1/128", 32 },
                   { "1/256", 64 } };
    if (dotted256) {
        NoteInfo rest;
        rest.base = "1/256";
        rest.dots = 1;
        rest.invisible = true;
        put(rest, PartTime::ofQuarter(128, left.divisions).times(3));
    }
    const PartTime quarter = PartTime::ofQuarter(1, left.divisions);
    while (!left.before(quarter)) {
        NoteInfo rest;
        rest.base = "1/4";
        rest.invisible = true;
        put(rest, quarter);
    }
    for (const auto& value : values) {
        const PartTime each = PartTime::ofQuarter(value.perQuarter, left.divisions);
        while (each.positive() && !left.before(each)) {
            NoteInfo rest;
            rest.base = value.base;
            rest.invisible = true;
            put(rest, each);
        }
    }
    if (!left.positive())
        return PartTime();
    // What is left is a fraction a/b of a quarter; a b of three times a power
    // of two is written as invisible triplet rests.
    const PartTime fraction = left.reduced();
    qint64 rest = fraction.divisions;
    int k = 0;
    if (rest % 3 == 0) {
        rest /= 3;
        while (rest > 1 && rest % 2 == 0) {
            rest /= 2;
            ++k;
        }
    }
    if (rest == 1 && fraction.divisions % 3 == 0 && k + 3 <= 7) {
        const PartTime each = PartTime::ofQuarter(fraction.divisions, left.divisions);
        for (qint64 i = 0; i < fraction.at; ++i) {
            NoteInfo triplet;
            triplet.base = "1/" + QByteArray::number(qint64(1) << (k + 3));
            triplet.tuplet = 3;
            triplet.actual = 3;
            triplet.normal = 2;
            triplet.invisible = true;
            put(triplet, each);
        }
        return PartTime();
    }
    // No rest expresses the remainder: the voice's clocks still count it,
    // so that the voices stay in step. Alone it is the file's rounding; after
    // notes written short by a length no rest says, the two lengths together
    // are what the voice's written values lack, said where their sum can be.
    const PartTime unsaid = left;
    if (VoiceSlot* slot = voiceSlot(stave, voice)) {
        const PartTime step = writeOn(left);
        slot->time.move(step);
        slot->measureTime.move(step);
        if (slot->unsaid.at > 0) {
            slot->unsaid = slot->unsaid.plus(unsaid);
        } else {
            slot->unsaid = unsaid;
            slot->unsaidRounding = !m_column.trackUnsaid;
        }
        if (!m_column.trackUnsaid)
            sayUnsaid(stave, voice);
    }
    return unsaid;
}

void M2M::writeHiddenMeasureRest(int stave, int voice, const PartTime& length)
{
    NoteInfo rest;
    rest.duration = length.at;
    rest.base = "1";
    rest.invisible = true;
    rest.churchStyle = true;
    writeRest(rest, stave, voice, true);
}

void M2M::flushPendingBarline(int stave, int voice)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->barKind == 0 || slot->measureTime.before(slot->barPoint) || slot->noteObjects.isEmpty())
        return;
    XmlNode barline = slot->noteObjects.addChild("barline");
    mxAdd(barline, "type", m2mBarlineType(slot->barKind));
    if (slot->barKind == 1) {
        slot->barKind = 0;
        slot->barPoint = PartTime();
        return;
    }
    const PartTime length = measureLength(stave);
    if (length.positive()) {
        slot->barKind = 1;
        slot->barPoint = length;
    } else {
        slot->barKind = 0;
        slot->barPoint = PartTime();
    }
}

void M2M::fillColumnVoice(int stave, int voice, const PartTime& gap)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->noteObjects.isEmpty() || gap.at <= 0)
        return;
    // The bar line that closes the voice's measure (and what follows it
    // there) comes after the rests: the rests belong to the measure. The bar
    // line the measure opens with stays before them.
    const XmlNode before = m_score.systemIndex == m_column.system ? m2mColumnEnd(m_column.ends, stave, voice) : XmlNode();
    XmlNode closing;
    for (XmlNode c = slot->noteObjects.lastChild(); !c.isEmpty() && c != before; c = c.previousSibling()) {
        if (mxIs(c, "chord") || mxIs(c, "rest") || mxIs(c, "clefPending"))
            break;
        if (std::find(m_column.openings.begin(), m_column.openings.end(), c) != m_column.openings.end())
            break;
        if (mxIs(c, "barline"))
            closing = c;
    }
    std::vector<XmlNode> moved;
    for (XmlNode c = closing; !c.isEmpty(); c = c.nextSibling())
        moved.push_back(c);
    const PartTime measureTime = slot->measureTime;
    fillRestsSplit(stave, voice, gap);
    if (moved.empty())
        return;
    for (XmlNode& c : moved)
        slot->noteObjects.attachChild(c);
    // The measure's clock ends at its bar line as before.
    slot->measureTime = measureTime;
}

void M2M::fillShortVoicesOfPart(int part)
{
    if (part < 0 || part >= m_score.partCount || m_score.parts[size_t(part)].multiRest != 0 || m_score.parts[size_t(part)].restingInColumn)
        return;
    const qint64 d = divisionsOf(part);
    if (d <= 0)
        return;
    SystemRecord& system = currentSystem();
    PartTime longest;
    for (const StaffEntry& st : system.st) {
        if (st.unused || st.staff.isEmpty() || st.part != part)
            continue;
        for (const VoiceSlot& slot : st.voices) {
            if (!slot.noteObjects.isEmpty() && longest.before(slot.measureTime))
                longest = slot.measureTime;
        }
    }
    if (!longest.positive())
        return;
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.unused || st.staff.isEmpty() || st.part != part)
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            const VoiceSlot& slot = st.voices[v];
            if (!slot.noteObjects.isEmpty() && slot.measureTime.before(longest))
                fillRestsSplit(i, v, longest.since(slot.measureTime, d));
        }
    }
}

void M2M::writeBarlineAll(int kind, bool currentPartOnly, bool opening)
{
    // A voice without notes up to the barline (one that has none in this
    // measure) is filled first, so that the barline ends the same bar in
    // every voice of the part.
    if (currentPartOnly)
        fillShortVoicesOfPart(m_column.part);
    SystemRecord& system = currentSystem();
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.unused || (currentPartOnly && st.part != m_column.part))
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            VoiceSlot& slot = st.voices[v];
            if (slot.noteObjects.isEmpty())
                continue;
            if (st.part == m_column.part)
                flushShortfall(i, v, true);
            XmlNode last = slot.noteObjects.lastChild();
            if (mxIs(last, "barline")) {
                if (mxAttrIs(last, "type", "repEnd") && kind == 6)
                    mxSet(last, "type", "repEndBegin");
                else if (kind != 1 && kind != 2)
                    mxSet(last, "type", m2mBarlineType(kind));
            } else if (opening && kind == 2 && measureLength(i).positive()) {
                // A left bar line that draws no line of its own (one that
                // only begins an ending) stands where the metre's bar line
                // already is, or at a system's start: it adds no bar line.
            } else {
                XmlNode barline = slot.noteObjects.addChild("barline");
                mxAdd(barline, "type", m2mBarlineType(kind));
                slot.measureTime = PartTime();
                if (opening)
                    m_column.openings.push_back(barline);
            }
        }
    }
}

void M2M::writeBarlineMid(int kind, int stave, int voice)
{
    SystemRecord& system = currentSystem();
    VoiceSlot* own = voiceSlot(stave, voice);
    if (!own)
        return;
    const PartTime at = own->measureTime;
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.unused || st.part != m_column.part || st.staff.isEmpty())
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            VoiceSlot& slot = st.voices[v];
            if (slot.noteObjects.isEmpty())
                continue;
            if (i == stave && v == voice) {
                XmlNode barline = slot.noteObjects.addChild("barline");
                mxAdd(barline, "type", m2mBarlineType(kind));
                const PartTime length = measureLength(i);
                if (length.positive()) {
                    slot.barKind = 1;
                    slot.barPoint = length;
                }
            } else {
                slot.barKind = kind;
                slot.barPoint = at;
            }
        }
    }
}

QByteArray M2M::overfullMeter(const PartTime& length, int stave) const
{
    const SystemRecord& system = currentSystem();
    if (stave < 0 || stave >= int(system.st.size()))
        return QByteArray();
    int numerator = 0, denominator = 0;
    readTimeSignature(system.st[size_t(stave)].timeText, numerator, denominator);
    if (numerator <= 0 || denominator <= 0 || length.divisions <= 0 || length.at <= 0)
        return QByteArray();
    // The length as a meter of the bar's denominator, halved until it is a
    // whole number of beats.
    qint64 beats = 0, beatType = 0;
    if (!length.asMetre(denominator, beats, beatType))
        return QByteArray();
    if (beats > MaxBeats)
        return QByteArray();
    return QByteArray::number(beats) + "/" + QByteArray::number(beatType);
}

XmlNode M2M::carriedOverfullMeter(int stave, int voice, const XmlNode& first, const QByteArray& text) const
{
    if (m_score.systemIndex <= 0 || size_t(m_score.systemIndex) > m_score.systems.size())
        return XmlNode();
    // Only the staff's opening clef and key stand before the column here.
    for (XmlNode c = first.previousSibling(); !c.isEmpty(); c = c.previousSibling()) {
        if (!mxIs(c, "clefSign") && !mxIs(c, "keySign"))
            return XmlNode();
    }
    const SystemRecord& previous = m_score.systems[size_t(m_score.systemIndex - 1)];
    const SystemRecord& system = currentSystem();
    if (stave < 0 || stave >= int(previous.st.size()) || stave >= int(system.st.size()))
        return XmlNode();
    const StaffEntry& before = previous.st[size_t(stave)];
    if (before.unused || before.staff.isEmpty() || before.part != system.st[size_t(stave)].part)
        return XmlNode();
    const XmlNode& objects = before.voices[voice].noteObjects;
    if (objects.isEmpty())
        return XmlNode();
    const XmlNode closing = objects.lastChild();
    if (!mxIs(closing, "timeSign") || !mxAttrIs(closing, "invisible", "true"))
        return XmlNode();
    for (XmlNode c = closing.previousSibling(); !c.isEmpty(); c = c.previousSibling()) {
        if (!mxIs(c, "timeSign"))
            continue;
        if (mxAttrIs(c, "invisible", "true") && mxAttr(c, "time") == text)
            return closing;
        return XmlNode();
    }
    // The previous system began with the meter carried on from the one
    // before it.
    return mxAttrIs(before.staff, "defaultTime", text.constData()) ? closing : XmlNode();
}

void M2M::markOverfullColumn(const PartTime& longest, int longestStave, const ColumnEnds& columnEnds)
{
    SystemRecord& system = currentSystem();
    const QByteArray text = overfullMeter(longest, longestStave);
    if (text.isEmpty())
        return;
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.unused || st.staff.isEmpty() || st.part < 0 || m_score.parts[size_t(st.part)].multiRest != 0
            || m_score.parts[size_t(st.part)].restingInColumn)
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            XmlNode& objects = st.voices[v].noteObjects;
            if (objects.isEmpty())
                continue;
            XmlNode first = m2mColumnFirst(objects, m2mColumnEnd(columnEnds, i, v));
            while (!first.isEmpty() && !mxIs(first, "chord") && !mxIs(first, "rest"))
                first = first.nextSibling();
            if (first.isEmpty())
                continue;
            // Of two adjacent time signatures the score keeps the later: the
            // meter that closes a bar too long right before this one becomes
            // this bar's.
            XmlNode open = first.previousSibling();
            XmlNode carried = carriedOverfullMeter(i, v, first, text);
            if (!carried.isEmpty()) {
                // The bar before the system break was as long as this one:
                // its meter holds on into this system, as over a system break
                // the score lays out itself (the staff begins with it).
                carried.deleteNode();
                mxSet(st.staff, "defaultTime", text);
            } else if (mxIs(open, "timeSign") && mxAttrIs(open, "invisible", "true")) {
                mxSet(open, "time", text);
            } else {
                open = objects.insertChildBefore("timeSign", first);
                mxAdd(open, "time", text);
                mxAdd(open, "invisible", "true");
            }
            int barNumerator = 0, barDenominator = 0;
            readTimeSignature(st.timeText, barNumerator, barDenominator);
            for (XmlNode c = first; !c.isEmpty(); c = c.nextSibling()) {
                if (mxIs(c, "rest"))
                    m2mPlainMeasureRest(objects, c, barNumerator, barDenominator);
            }
            XmlNode close = objects.addChild("timeSign");
            mxAdd(close, "time", st.timeText);
            mxAdd(close, "invisible", "true");
        }
    }
}

void M2M::markPostGraceNotes(const ColumnEnds& columnEnds)
{
    SystemRecord& system = currentSystem();
    for (int i = 0; i < int(system.st.size()); ++i) {
        StaffEntry& st = system.st[size_t(i)];
        if (st.unused || st.staff.isEmpty())
            continue;
        for (int v = 0; v < MaxStaffVoices; ++v) {
            XmlNode& objects = st.voices[v].noteObjects;
            if (objects.isEmpty())
                continue;
            const XmlNode before = m2mColumnEnd(columnEnds, i, v);
            // The grace notes after the column's last note or rest, which
            // must come before the bar line; none when the column has no
            // note or rest of its own before them.
            std::vector<XmlNode> graces;
            bool follows = false;
            for (XmlNode c = objects.lastChild(); !c.isEmpty() && (before.isEmpty() || c != before);
                 c = c.previousSibling()) {
                if (!mxIs(c, "chord") && !mxIs(c, "rest"))
                    continue;
                if (mxIs(c, "chord") && mxAttrIs(c.firstChild("duration"), "noDuration", "true")) {
                    graces.push_back(c);
                    continue;
                }
                follows = true;
                break;
            }
            if (!follows)
                continue;
            for (XmlNode& grace : graces) {
                XmlNode display = grace.firstChild("display");
                if (display.isEmpty()) {
                    XmlNode before;
                    for (XmlNode k = grace.firstChild(); !k.isEmpty(); k = k.nextSibling()) {
                        if (mxIs(k, "lyric") || mxIs(k, "drawObjects") || mxIs(k, "stem") || mxIs(k, "beam")
                            || mxIs(k, "articulation") || mxIs(k, "heads")) {
                            before = k;
                            break;
                        }
                    }
                    display = before.isEmpty() ? grace.addChild("display") : grace.insertChildBefore("display", before);
                }
                mxSet(display, "postGrace", "true");
            }
        }
    }
}
