// The first pass over the measures: barline normalisation, the survey of
// every measure row (notes per voice and staff, stems, tempo, prints, staff
// details) and, at every system break, the voice mapping of the system that
// ends there: which staff and which staff voice every MusicXML voice becomes.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

#include <algorithm>
#include <map>
#include <numeric>

void M2M::normaliseBarlines(XmlNode& root)
{
    for (XmlNode part = root.firstChild("part"); !part.isEmpty(); part = part.nextSibling("part")) {
        for (XmlNode measure = part.firstChild("measure"); !measure.isEmpty(); measure = measure.nextSibling("measure")) {
            // The barlines are collected first: moving one to the end must not
            // bring it before the walk again.
            std::vector<XmlNode> barlines;
            for (XmlNode b = measure.firstChild("barline"); !b.isEmpty(); b = b.nextSibling("barline"))
                barlines.push_back(b);
            // A right barline closes the measure wherever it was written:
            // before the backup to the next staff or voice, or before
            // directions, sounds and prints that follow the last note. When
            // one stands before anything but barlines, the right barlines
            // move to the end in their order.
            bool rightInside = false;
            for (const XmlNode& barline : barlines) {
                if (!mxAttrIs(barline, "location", "right"))
                    continue;
                for (XmlNode c = barline.nextSibling(); !c.isEmpty() && !rightInside; c = c.nextSibling())
                    rightInside = !mxIs(c, "barline");
            }
            for (XmlNode& barline : barlines) {
                if (mxAttrIs(barline, "location", "right")) {
                    if (rightInside)
                        measure.attachChild(barline);   // an element of the same tree moves to the end
                } else {
                    moveBarlineToMeasureEnd(measure, barline);
                }
            }
        }
    }
}

void M2M::shareSystemBreaks(XmlNode& root)
{
    // A system or page break belongs to the score: many writers give it in the
    // first part only. Every part's measure in the same place begins the new
    // system or page too, so that no part keeps writing into the system before.
    // A measure that already asks for the break is left as written; the first
    // measure begins the first system whatever its print says.
    std::vector<std::vector<XmlNode>> parts;
    size_t measureCount = 0;
    for (XmlNode part = root.firstChild("part"); !part.isEmpty(); part = part.nextSibling("part")) {
        parts.emplace_back();
        for (XmlNode m = part.firstChild("measure"); !m.isEmpty(); m = m.nextSibling("measure"))
            parts.back().push_back(m);
        measureCount = std::max(measureCount, parts.back().size());
    }
    if (parts.size() < 2)
        return;
    const auto breakPrint = [](const XmlNode& measure) {
        for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
            if (mxIs(c, "note") || mxIs(c, "forward") || mxIs(c, "backup"))
                break;
            if (mxIs(c, "print"))
                return c;
        }
        return XmlNode();
    };
    for (size_t i = 1; i < measureCount; ++i) {
        bool newSystem = false;
        bool newPage = false;
        for (const std::vector<XmlNode>& measures : parts) {
            if (i >= measures.size())
                continue;
            const XmlNode print = breakPrint(measures[i]);
            newSystem = newSystem || mxAttrIs(print, "new-system", "yes");
            newPage = newPage || mxAttrIs(print, "new-page", "yes");
        }
        if (!newSystem && !newPage)
            continue;
        for (std::vector<XmlNode>& measures : parts) {
            if (i >= measures.size())
                continue;
            bool asked = false;
            for (XmlNode p = measures[i].firstChild("print"); !p.isEmpty() && !asked; p = p.nextSibling("print"))
                asked = mxAttrIs(p, "new-system", "yes") || mxAttrIs(p, "new-page", "yes");
            if (asked)
                continue;
            XmlNode print = breakPrint(measures[i]);
            if (print.isEmpty())
                print = measures[i].addChild("print", 0);
            print.updateAttribute(newPage ? "new-page" : "new-system", "yes");
        }
    }
}

namespace {

// A note's value as read from its type and dots, in quarters as a / b; false
// for a note without one the score writes as a value (a grace note, a tuplet
// note, no type, four dots or more).
bool m2mWrittenValue(const XmlNode& note, int maxDots, qint64& a, qint64& b);

bool m2mPlainValue(const XmlNode& note, qint64& a, qint64& b)
{
    if (!note.firstChild("grace").isEmpty() || !note.firstChild("time-modification").isEmpty())
        return false;
    return m2mWrittenValue(note, 3, a, b);
}

// A note's value as its type and dots (up to maxDots) say, in quarters as
// a / b; false for a note without a type or with more dots.
bool m2mWrittenValue(const XmlNode& note, int maxDots, qint64& a, qint64& b)
{
    static const struct {
        const char* name;
        qint64 a, b;
    } types[] = { { "maxima", 32, 1 }, { "long", 16, 1 }, { "breve", 8, 1 },  { "whole", 4, 1 },
                  { "half", 2, 1 },    { "quarter", 1, 1 }, { "eighth", 1, 2 }, { "16th", 1, 4 },
                  { "32nd", 1, 8 },    { "64th", 1, 16 },   { "128th", 1, 32 }, { "256th", 1, 64 } };
    const QByteArray type = QByteArray(mxText(note.firstChild("type"))).trimmed();
    int dots = 0;
    for (XmlNode d = note.firstChild("dot"); !d.isEmpty(); d = d.nextSibling("dot"))
        ++dots;
    if (dots > maxDots)
        return false;
    for (const auto& t : types) {
        if (type == t.name) {
            // A value of n dots lasts (2^(n+1) - 1) / 2^n of its base.
            a = t.a * ((qint64(2) << dots) - 1);
            b = t.b << dots;
            return true;
        }
    }
    return false;
}

// True for a note whose duration rounds its type's value, which the
// divisions cannot say, to a whole number of divisions less than one
// division off (a dotted quarter as 2 of one division a quarter); a / b is
// that value in quarters.
bool m2mRoundedValue(const XmlNode& note, qint64 duration, qint64 divisions, qint64& a, qint64& b)
{
    if (divisions <= 0 || duration <= 0 || !m2mPlainValue(note, a, b))
        return false;
    const qint64 exact = a * divisions;   // the value in divisions, times b
    return exact % b != 0 && std::abs(duration * b - exact) < b;
}

// A measure's clock as the file counts it (old) and as the first pass
// rewrites its durations (now), and where the rewritten notes reached each
// place the file's clock passed: a backup or forward to such a place lands
// where the notes, so read, put it.
struct M2MRewrittenClock
{
    using PartTime = M2M::PartTime;
    PartTime old, now;
    std::map<qint64, qint64> reached{ { 0, 0 } };

    // A note that takes time: as long as the file says, written as long as written.
    void note(const PartTime& duration, const PartTime& written)
    {
        old.move(duration);
        now.move(written);
        reached.emplace(old.at, now.at);
    }
    // The rewritten length of a backup (back) or forward of the file's
    // duration, scaled the length it has in the rewritten counts.
    PartTime step(bool back, const PartTime& duration, const PartTime& scaled)
    {
        const PartTime target = back ? old.minus(duration) : old.plus(duration);
        const auto at = reached.find(target.at);
        PartTime landing = back ? now.minus(scaled) : now.plus(scaled);
        if (at != reached.end()) {
            const PartTime reachedNow = PartTime::fileCount(at->second);
            if (back ? !reachedNow.after(now) : !reachedNow.before(now))
                landing = reachedNow;
        }
        const PartTime length = back ? now.minus(landing) : landing.minus(now);
        old = target;
        now = landing;
        reached.emplace(old.at, now.at);
        return length;
    }
    // A backup past the measure's start: the import reads it as one to the
    // start, where both clocks begin again.
    void restart() { old = now = PartTime(); }
};

// The longest duration the first pass's clocks count (in the file's own
// divisions): a measure's length is far below it, and no sum of the
// durations a file can hold runs over.
constexpr qint64 kM2MCountedDuration = qint64(1) << 40;

// The length a note's type, dots and time modification say, in divisions
// (rounded to the nearest, at least one); 0 for a note without a type.
qint64 m2mTypeDuration(const XmlNode& note, qint64 divisions)
{
    qint64 a = 0, b = 0;
    if (!m2mWrittenValue(note, 8, a, b))
        return 0;
    qint64 actual = 1, normal = 1;
    const XmlNode modification = note.firstChild("time-modification");
    if (!modification.isEmpty()) {
        const qint64 givenActual = mxLongText(mxText(modification.firstChild("actual-notes")));
        const qint64 givenNormal = mxLongText(mxText(modification.firstChild("normal-notes")));
        if (givenActual >= 1 && givenActual <= 4096 && givenNormal >= 1 && givenNormal <= 4096) {
            actual = givenActual;
            normal = givenNormal;
        }
    }
    const qint64 exact = a * divisions * normal;   // the length in divisions, times b * actual
    const qint64 per = b * actual;
    return std::max<qint64>(1, (2 * exact + per) / (2 * per));
}

// A note's duration below zero or beyond bound is read from its type (its
// duration rewritten); the clock moves by the note (counted: its duration
// as the clock counts it). True for a rewritten
// note that is no chord member (counted once per chord).
bool m2mNoteDurationFromType(const XmlNode& note, XmlNode& durationNode, qint64 given, qint64 counted, qint64 bound,
                             qint64 divisions, M2MRewrittenClock& clock)
{
    using PartTime = M2M::PartTime;
    qint64 written = given;
    const bool rewrite = given < 0 || given > bound;
    if (rewrite) {
        written = m2mTypeDuration(note, divisions);
        durationNode.setText(QByteArray::number(written).constData());
    }
    const bool member = !note.firstChild("chord").isEmpty();
    if (!member && note.firstChild("grace").isEmpty())
        clock.note(PartTime::fileCount(counted), PartTime::fileCount(written));
    return rewrite && !member;
}

bool m2mLandsInsideByFileClock(const M2M::PartTime& at, M2M::PartTime& duration, const M2M::PartTime& extent,
                               M2M::PartTime& overshoot)
{
    using PartTime = M2M::PartTime;
    // A forward after a backup past the measure's start that would end past
    // the furthest place the measure reached first takes back what the
    // backups went past the start (the file's own clock, before the start
    // until then), and lands where that puts it when that is inside the
    // measure.
    if (!overshoot.positive() || !at.plus(duration).after(extent))
        return false;
    if (!duration.after(overshoot)) {
        // The file's clock is still before the start: no time passes here.
        overshoot = overshoot.minus(duration);
        duration = PartTime::fileCount(0);
        return true;
    }
    const PartTime lands = at.plus(duration).minus(overshoot);
    if (lands.after(extent))
        return false;
    duration = lands.minus(at);
    overshoot = PartTime();
    return true;
}

void m2mScaleText(XmlNode node, qint64 factor)
{
    if (!node.isEmpty())
        node.setText(QByteArray::number(mxLongText(mxText(node)) * factor).constData());
}

} // namespace

void M2M::readRoundedDurationsAsValues(XmlNode& root)
{
    // The import reads a duration that its type does not say as the plain
    // value of up to two dots that lasts it, where one does.
    const auto saysAValue = [](qint64 duration, qint64 divisions) {
        NoteInfo probe;
        probe.duration = duration;
        return exactValue(probe, divisions, 2);
    };
    for (XmlNode part = root.firstChild("part"); !part.isEmpty(); part = part.nextSibling("part")) {
        // The finer divisions the part's rounded values need: the factor
        // that makes each of them a whole number of divisions.
        qint64 factor = 1, divisions = 0, most = 0;
        int said = 0;
        for (XmlNode measure = part.firstChild("measure"); !measure.isEmpty(); measure = measure.nextSibling("measure")) {
            for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
                if (mxIs(c, "attributes")) {
                    for (XmlNode d = c.firstChild("divisions"); !d.isEmpty(); d = d.nextSibling("divisions")) {
                        divisions = mxLongText(mxText(d));
                        most = std::max(most, divisions);
                    }
                    continue;
                }
                qint64 a = 0, b = 0;
                const qint64 duration = mxLongText(mxText(c.firstChild("duration")));
                if (!mxIs(c, "note") || !m2mRoundedValue(c, duration, divisions, a, b))
                    continue;
                factor = std::lcm(factor, b / std::gcd(a * divisions, b));
                if (saysAValue(duration, divisions))
                    ++said;
            }
        }
        // Only where the import would otherwise read another value; and as
        // far as the divisions the import takes reach.
        if (said == 0 || factor <= 1 || factor > 64 || most * factor > MaxDivisions)
            continue;
        divisions = 0;
        for (XmlNode measure = part.firstChild("measure"); !measure.isEmpty(); measure = measure.nextSibling("measure")) {
            // The measure's clock as the file counts it and as it is
            // rewritten, and where the notes, so read, reached each place
            // the file's clock passed.
            M2MRewrittenClock clock;
            for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
                if (mxIs(c, "attributes")) {
                    for (XmlNode d = c.firstChild("divisions"); !d.isEmpty(); d = d.nextSibling("divisions")) {
                        divisions = mxLongText(mxText(d));
                        m2mScaleText(d, factor);
                    }
                } else if (mxIs(c, "note")) {
                    XmlNode durationNode = c.firstChild("duration");
                    if (durationNode.isEmpty())
                        continue;
                    const qint64 duration = mxLongText(mxText(durationNode));
                    PartTime written = PartTime::fileCount(duration).times(factor);
                    qint64 a = 0, b = 0;
                    if (m2mRoundedValue(c, duration, divisions, a, b)) {
                        // The type's value (a/b of a quarter) in the finer divisions.
                        written = PartTime::fileCount(PartTime{ a, b }.in(divisions * factor));
                        if (saysAValue(duration, divisions))
                            lose(MusicXmlLossKind::durationRoundedByDivisions);
                    }
                    durationNode.setText(QByteArray::number(written.at).constData());
                    if (!c.firstChild("chord").isEmpty() || !c.firstChild("grace").isEmpty())
                        continue;
                    clock.note(PartTime::fileCount(duration), written);
                } else if (mxIs(c, "backup") || mxIs(c, "forward")) {
                    XmlNode durationNode = c.firstChild("duration");
                    if (durationNode.isEmpty())
                        continue;
                    const bool back = mxIs(c, "backup");
                    const PartTime duration = PartTime::fileCount(mxLongText(mxText(durationNode)));
                    if (back && duration.after(clock.old)) {
                        // Past the measure's start it stays past it (the
                        // import reads it as a backup to the start).
                        durationNode.setText(QByteArray::number(clock.now.plus(PartTime::fileCount(factor)).at).constData());
                        clock.restart();
                        continue;
                    }
                    const PartTime length = clock.step(back, duration, duration.times(factor));
                    durationNode.setText(QByteArray::number(length.at).constData());
                } else if (mxIs(c, "direction") || mxIs(c, "harmony") || mxIs(c, "figured-bass")) {
                    m2mScaleText(c.firstChild("offset"), factor);
                    if (mxIs(c, "figured-bass"))
                        m2mScaleText(c.firstChild("duration"), factor);
                }
            }
        }
    }
}

void M2M::readImpossibleDurations(XmlNode& root)
{
    for (XmlNode part = root.firstChild("part"); !part.isEmpty(); part = part.nextSibling("part")) {
        qint64 divisions = 1;
        for (XmlNode measure = part.firstChild("measure"); !measure.isEmpty(); measure = measure.nextSibling("measure")) {
            M2MRewrittenClock clock;
            // The furthest place the measure's clock reached, and how far
            // the backups before the current place went past its start.
            PartTime extent, overshoot;
            for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
                if (mxIs(c, "attributes")) {
                    for (XmlNode d = c.firstChild("divisions"); !d.isEmpty(); d = d.nextSibling("divisions"))
                        divisions = std::max<qint64>(1, mxLongText(mxText(d)));
                    continue;
                }
                const bool isNote = mxIs(c, "note");
                const bool back = mxIs(c, "backup");
                XmlNode durationNode = c.firstChild("duration");
                if ((!isNote && !back && !mxIs(c, "forward")) || durationNode.isEmpty())
                    continue;
                const qint64 bound = qint64(MaxWholeNotes) * 4 * divisions;
                // The clocks count the file's durations up to a length far
                // beyond any measure's, small enough that no sum of them
                // runs over.
                const qint64 counted = qBound(-kM2MCountedDuration, mxLongText(mxText(durationNode)), kM2MCountedDuration);
                const qint64 given = mxLongText(mxText(durationNode));
                if (isNote) {
                    if (m2mNoteDurationFromType(c, durationNode, given, counted, bound, divisions, clock))
                        lose(MusicXmlLossKind::durationFromType);
                    if (clock.old.after(extent))
                        extent = clock.old;
                    continue;
                }
                PartTime duration = PartTime::fileCount(std::max<qint64>(0, counted));
                if (back && duration.after(clock.old)) {
                    // Read as a backup to the start, which the import counts;
                    // it stays past the start where notes before it were
                    // rewritten longer.
                    overshoot = overshoot.plus(duration.minus(clock.old)).atMost(PartTime::fileCount(kM2MCountedDuration));
                    if (!clock.now.before(PartTime::fileCount(given)))
                        durationNode.setText(QByteArray::number(clock.now.at + 1).constData());
                    clock.restart();
                    continue;
                }
                if (!back && m2mLandsInsideByFileClock(clock.old, duration, extent, overshoot))
                    lose(MusicXmlLossKind::forwardPastBarEnd);
                if (!back)
                    duration = duration.atMost(PartTime::fileCount(bound));
                const PartTime length = clock.step(back, duration, duration);
                if (length.at != given)
                    durationNode.setText(QByteArray::number(length.at).constData());
                if (clock.old.after(extent))
                    extent = clock.old;
            }
        }
    }
}

int M2M::moveBarlineToMeasureEnd(XmlNode& measure, XmlNode& barline)
{
    const XmlNode after = barline.nextSibling();
    const XmlNode last = measure.lastChild();
    if (!mxIs(after, "backup") || mxIs(last, "barline"))
        return 0;
    measure.attachChild(barline);   // an element of the same tree moves to the end
    return 1;
}

int M2M::countVoiceStaff(const XmlNode& element, PartRecord& part)
{
    const XmlNode staffNode = element.firstChild("staff");
    const int staff = staffNode.isEmpty() ? 0 : qBound(0, mxInt(staffNode) - 1, MaxStaves - 1);
    const int voice = qBound(0, mxInt(element.firstChild("voice")) - 1, MaxVoices - 1);
    if (voice >= part.voiceCount)
        part.voiceCount = voice + 1;
    ++part.voices[voice].notes[staff];
    return staff;
}

std::array<int, M2M::MaxVoices> M2M::simultaneousStaves(const XmlNode& measure)
{
    std::array<int, MaxVoices> masks{};
    struct Span
    {
        int voice, staff;
        PartTime begin, end;
    };
    std::vector<Span> spans;
    // The measure's clock, in the file's counts.
    PartTime t;
    for (XmlNode c = measure.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        const PartTime d = PartTime::fileCount(qMax<qint64>(0, mxLongText(mxText(c.firstChild("duration")))));
        if (mxIs(c, "backup")) {
            t.moveBack(d);
            if (!t.positive())
                t = PartTime();
        } else if (mxIs(c, "forward")) {
            t.move(d);
        } else if (mxIs(c, "note") && c.firstChild("chord").isEmpty() && c.firstChild("grace").isEmpty()) {
            if (d.positive()) {
                const XmlNode staffNode = c.firstChild("staff");
                const int staff = staffNode.isEmpty() ? 0 : qBound(0, mxInt(staffNode) - 1, MaxStaves - 1);
                const int voice = qBound(0, mxInt(c.firstChild("voice")) - 1, MaxVoices - 1);
                spans.push_back({ voice, staff, t, t.plus(d) });
            }
            t.move(d);
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.voice != b.voice ? a.voice < b.voice : a.begin.before(b.begin);
    });
    // Per voice, in order of their start: a span overlaps an earlier one of
    // another staff when that staff's notes so far reach past its start.
    PartTime reach[MaxStaves] = {};
    int voice = -1;
    for (const Span& span : spans) {
        if (span.voice != voice) {
            voice = span.voice;
            std::fill(std::begin(reach), std::end(reach), PartTime::fileCount(-1));
        }
        for (int s = 0; s < MaxStaves; ++s) {
            if (s != span.staff && reach[s].after(span.begin))
                masks[size_t(voice)] |= (1 << s) | (1 << span.staff);
        }
        if (reach[span.staff].before(span.end))
            reach[span.staff] = span.end;
    }
    return masks;
}

bool M2M::surveyMeasureChild(const XmlNode& child, PartRecord& part, int& surveyStaff)
{
    if (mxIs(child, "note")) {
        const bool pitched = !child.firstChild("pitch").isEmpty() || !child.firstChild("unpitched").isEmpty();
        const bool rest = !child.firstChild("rest").isEmpty();
        if (pitched) {
            if (mxIs(child.firstChild(), "chord")) {
                const XmlNode staffNode = child.firstChild("staff");
                const int staff = staffNode.isEmpty() ? 0 : qBound(0, mxInt(staffNode) - 1, MaxStaves - 1);
                if (staff != surveyStaff)
                    surveyStaff = countVoiceStaff(child, part);
            } else {
                surveyStaff = countVoiceStaff(child, part);
                const int voice = qBound(0, mxInt(child.firstChild("voice")) - 1, MaxVoices - 1);
                const XmlNode stem = child.firstChild("stem");
                if (mxTextIs(stem, "up"))
                    ++part.voices[voice].up;
                else if (mxTextIs(stem, "down"))
                    ++part.voices[voice].down;
                const QByteArray type = mxText(child.firstChild("type"));
                if (type != "whole" && type != "breve" && type != "long")
                    ++part.voices[voice].stemmed;
            }
        } else if (rest) {
            surveyStaff = countVoiceStaff(child, part);
        }
        if (part.tempo == 0)
            part.tempo = -1;
        return true;
    }
    if (mxIs(child, "forward")) {
        if (part.tempo == 0)
            part.tempo = -1;
        surveyStaff = countVoiceStaff(child, part);
        return true;
    }
    if (mxIs(child, "attributes"))
        return handleStaffDetails(child, m_column.part);
    if (mxIs(child, "print")) {
        const bool brk = mxAttrIs(child, "new-system", "yes") || mxAttrIs(child, "new-page", "yes");
        if (brk && part.voiceCount > 0) {
            ++part.systemsBegun;
            if (!doVoiceMapping())
                return false;
        }
        const int distance = mxInt(child.firstChild("system-layout").firstChild("system-distance"));
        if (distance > 0 && distance < part.minSystemDistance)
            part.minSystemDistance = distance;
        int n = 0;
        for (XmlNode s = child.firstChild("staff-layout"); !s.isEmpty() && n < MaxStaves;
             s = s.nextSibling("staff-layout"), ++n) {
            const int number = s.hasAttribute("number") ? mxIntAttr(s, "number") : 1;
            if (number < 1 || number > MaxStaves)
                continue;
            StaffRecord& staff = part.staves[number - 1];
            const int d = mxRound(mxDouble(s.firstChild("staff-distance")));
            staff.minDistance = qMin(staff.minDistance, d);
            staff.maxDistance = qMax(staff.maxDistance, d);
        }
        return true;
    }
    const XmlNode sound = mxIs(child, "sound") ? child : mxIs(child, "direction") ? child.firstChild("sound") : XmlNode();
    if (!sound.isEmpty() && sound.hasAttribute("tempo") && part.tempo == 0)
        part.tempo = mxDoubleAttr(sound, "tempo");
    return true;
}

bool M2M::scanMeasures()
{
    m_score.systems.clear();
    m_score.systems.reserve(32);
    m_score.systemCount = -1;
    // The survey reads every staff's details to the part's end; the second
    // pass reads them again from the staves as they were before it, not as
    // the last measures leave them.
    std::vector<std::array<bool, MaxStaves>> hiddenBefore(m_score.parts.size());
    for (size_t p = 0; p < m_score.parts.size(); ++p) {
        for (int s = 0; s < MaxStaves; ++s)
            hiddenBefore[p][size_t(s)] = m_score.parts[p].staves[s].hidden;
    }
    for (PartRecord& part : m_score.parts) {
        part.tempo = 0;
        part.systemsBegun = 0;
        part.voiceCount = 0;
        part.minSystemDistance = INT_MAX;
        part.timeText = "infinite";
        for (VoiceStats& v : part.voices)
            v = VoiceStats();
        for (StaffRecord& s : part.staves) {
            s.minSize = s.maxSize = 100;
            s.minDistance = INT_MAX;
            s.maxDistance = 0;
            s.lines = s.lines == 1 ? 1 : 5;
        }
    }
    for (int p = 0; p < m_score.partCount; ++p) {
        m_column.part = p;
        // The staff details of every measure's attributes are read by the
        // survey; the first attributes are read here before the rows.
        const XmlNode first = m_score.parts[size_t(p)].element.firstChild("measure").firstChild("attributes");
        if (!first.isEmpty() && !handleStaffDetails(first, p))
            return false;
    }

    std::vector<XmlNode> cursor(static_cast<size_t>(m_score.partCount));
    for (int p = 0; p < m_score.partCount; ++p) {
        m_score.parts[size_t(p)].measureIndex = 0;
        cursor[size_t(p)] = m_score.parts[size_t(p)].element.firstChild();
    }
    for (;;) {
        bool any = false;
        for (int p = 0; p < m_score.partCount; ++p) {
            const XmlNode child = cursor[size_t(p)];
            m_score.parts[size_t(p)].measure = child;
            if (child.isEmpty())
                continue;
            any = true;
            if (!mxIs(child, "measure"))
                break;
            m_column.measureNumber = child.hasAttribute("number") ? mxIntAttr(child, "number") : -1;
        }
        if (!any)
            break;
        if (!scanMeasureRow())
            return false;
        for (int p = 0; p < m_score.partCount; ++p) {
            if (!cursor[size_t(p)].isEmpty())
                cursor[size_t(p)] = cursor[size_t(p)].nextSibling();
        }
    }
    if (m_score.partCount > 0) {
        ++m_score.parts.front().systemsBegun;
        for (int p = 0; p < m_score.partCount; ++p) {
            m_column.part = p;
            if (!doVoiceMapping())
                return false;
        }
        m_column.part = m_score.partCount - 1;
        if (m_score.systemCount >= 0 && m_score.systems[size_t(m_score.systemCount)].open && !doVoiceMappingFinalize())
            return false;
    }
    for (size_t p = 0; p < m_score.parts.size(); ++p) {
        for (int s = 0; s < MaxStaves; ++s)
            m_score.parts[p].staves[s].hidden = hiddenBefore[p][size_t(s)];
    }
    return true;
}

bool M2M::scanMeasureRow()
{
    for (int p = 0; p < m_score.partCount; ++p) {
        m_column.part = p;
        PartRecord& part = m_score.parts[size_t(p)];
        const XmlNode measure = m_score.parts[size_t(p)].measure;
        int surveyStaff = 0;
        if (mxIs(measure, "measure")) {
            const std::array<int, MaxVoices> together = simultaneousStaves(measure);
            for (XmlNode child = measure.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
                if (!surveyMeasureChild(child, part, surveyStaff))
                    return false;
                // Counted with the note, so that it belongs to the system
                // the note is written in.
                if (mxIs(child, "note")) {
                    const int v = qBound(0, mxInt(child.firstChild("voice")) - 1, MaxVoices - 1);
                    part.voices[v].together |= together[size_t(v)];
                    surveyTieOver(child, part.voices[v]);
                }
            }
        }
        if (p == m_score.partCount - 1 && m_score.systemCount >= 0 && m_score.systems[size_t(m_score.systemCount)].partsToMap > 0) {
            if (!doVoiceMapping())
                return false;
            if (m_score.systems[size_t(m_score.systemCount)].open && !doVoiceMappingFinalize())
                return false;
        }
        ++m_score.parts[size_t(p)].measureIndex;
    }
    m_column.part = m_score.partCount - 1;
    if (m_score.systemCount >= 0 && m_score.systems[size_t(m_score.systemCount)].open)
        return doVoiceMappingFinalize();
    return true;
}

void M2M::surveyTieOver(const XmlNode& note, VoiceStats& stats)
{
    if (!note.firstChild("grace").isEmpty())
        return;
    bool begins = false;
    for (XmlNode tie = note.firstChild("tie"); !tie.isEmpty(); tie = tie.nextSibling("tie"))
        begins = begins || mxAttrIs(tie, "type", "start");
    if (note.firstChild("chord").isEmpty())
        stats.tiedOver = begins;
    else
        stats.tiedOver = stats.tiedOver || begins;
}

int M2M::previousStaffVoice(int p, int v, int s) const
{
    if (m_score.systemCount < 1)
        return -1;
    const VoiceMapEntry& before = m_score.systems[size_t(m_score.systemCount - 1)].map[size_t(p)][size_t(v)];
    return before.tiedOver && before.notes > 0 && before.staffInPart == s ? before.voiceInStaff : -1;
}

int M2M::keptStaffVoices(int p, int s, const std::array<VoiceMapEntry, MaxVoices>& map,
                         std::array<int, MaxVoices>& kept) const
{
    // A voice whose tie goes on from the system before keeps its staff
    // voice there, where it is free: the score ties a system's last chord
    // of a staff voice to the next system's first chord of the same staff
    // voice.
    kept.fill(-1);
    int taken = 0;
    for (int v = 0; v < m_score.parts[size_t(p)].voiceCount; ++v) {
        const VoiceMapEntry& entry = map[size_t(v)];
        const int before = entry.staffInPart == s && entry.notes > 0 ? previousStaffVoice(p, v, s) : -1;
        if (before >= 0 && (taken & (1 << before)) == 0) {
            kept[size_t(v)] = before;
            taken |= 1 << before;
        }
    }
    return taken;
}

bool M2M::doVoiceMapping()
{
    const int p = m_column.part;
    PartRecord& part = m_score.parts[size_t(p)];
    if (m_score.systemCount + 1 < part.systemsBegun) {
        if (p != 0) {
            m_sError = QStringLiteral("Error: Measure %1 (number %2): system break in part %3 prior to part %4")
                           .arg(m_score.parts[size_t(p)].measureIndex + 1)
                           .arg(m_column.measureNumber)
                           .arg(QString::fromUtf8(part.id), QString::fromUtf8(m_score.parts.front().id));
            return false;
        }
        SystemRecord system;
        system.partsToMap = m_score.partCount;
        system.open = true;
        system.map.assign(size_t(m_score.partCount), std::array<VoiceMapEntry, MaxVoices>());
        system.firstVoice.assign(size_t(m_score.partCount), -1);
        system.hiddenStaves.assign(size_t(m_score.partCount), 0);
        system.st.assign(size_t(m_score.layout.staves.childCount("staffLayout")), StaffEntry());
        m_score.systems.push_back(std::move(system));
        ++m_score.systemCount;
        qDebug() << "M2M::doVoiceMapping m_column.part/m_score.partCount" << p << "/" << m_score.partCount
                 << "new (mV2cV + mForstVoiceIndex + pcNStaves) m_score.systemCount:" << m_score.systemCount;
    }
    if (m_score.systemCount < 0)
        return true;
    SystemRecord& system = m_score.systems[size_t(m_score.systemCount)];
    auto& map = system.map[size_t(p)];
    if (part.voiceCount == 0) {
        system.firstVoice[size_t(p)] = 0;
        map[0].target = 0;
        map[0].voiceInStaff = 0;
        map[0].notes = 0;
    }
    for (int v = 0; v < part.voiceCount; ++v) {
        VoiceStats& stats = part.voices[v];
        int main = -1;
        for (int s = 0; s < MaxStaves; ++s) {
            if (stats.notes[s] > 0 && (main < 0 || stats.notes[s] > stats.notes[main]))
                main = s;
        }
        VoiceMapEntry& entry = map[size_t(v)];
        if (main >= 0) {
            const bool hidden = part.staves[main].hidden;
            // The part's measures begin on the staff of its first voice on a
            // shown staff: a part whose first staves are hidden (a second
            // singer's staff that enters later) shows its own line.
            const int first = system.firstVoice[size_t(p)];
            if (first < 0 || (!hidden && map[size_t(first)].hidden))
                system.firstVoice[size_t(p)] = v;
            entry.target = hidden ? -1 : system.staffCount + main;
            entry.hidden = hidden;
            entry.staffInPart = main;
            entry.notes = stats.notes[main];
            entry.together = hidden ? 0 : stats.together & ~(1 << main);
            entry.tiedOver = stats.tiedOver;
            if (stats.stemmed > 0) {
                if (stats.down > 0.8 * stats.stemmed)
                    entry.stem = 2;
                else if (stats.up > 0.8 * stats.stemmed)
                    entry.stem = 1;
                else
                    entry.stem = 0;
            }
        } else {
            entry.hidden = true;
            entry.target = -1;
            entry.staffInPart = -1;
        }
        stats = VoiceStats();
    }
    if (system.firstVoice[size_t(p)] < 0)
        system.firstVoice[size_t(p)] = 0;
    int visible = 0;
    for (int s = 0; s < part.staffCount; ++s) {
        if (part.staves[s].hidden)
            system.hiddenStaves[size_t(p)] |= 1 << s;
    }
    for (int s = 0; s < part.staffCount; ++s) {
        if (part.staves[s].hidden)
            continue;
        // The voices that keep their staff voice take theirs first; the
        // others take the free numbers in voice order.
        std::array<int, MaxVoices> kept;
        int taken = keptStaffVoices(p, s, map, kept);
        auto nextFree = [&taken]() {
            int next = 0;
            while (next < MaxStaffVoices && (taken & (1 << next)) != 0)
                ++next;
            if (next < MaxStaffVoices)
                taken |= 1 << next;
            return next < MaxStaffVoices ? next : -1;
        };
        for (int v = 0; v < part.voiceCount; ++v) {
            VoiceMapEntry& entry = map[size_t(v)];
            if (entry.staffInPart == s && entry.notes > 0) {
                entry.voiceInStaff = kept[size_t(v)] >= 0 ? kept[size_t(v)] : nextFree();
            } else if (entry.notes > 0 && (entry.together & (1 << s)) != 0) {
                // The voice writes here while it writes on its own staff:
                // these notes get a staff voice of their own, in voice order.
                entry.alsoOn[s] = nextFree();
            } else {
                continue;
            }
            StaffRecord& staff = part.staves[s];
            staff.layoutIndex = staffLayoutIndex(p, s);
            if (staff.layoutIndex >= 0 && staff.layoutIndex < int(system.st.size())) {
                StaffEntry& st = system.st[size_t(staff.layoutIndex)];
                st.clef = staff.clefStart;
                st.key = staff.keyStart;
                st.timeText = part.timeText;
            }
            staff.clefStart = staff.clefCurrent;
        }
        for (int v = 0; v < part.voiceCount; ++v) {
            VoiceMapEntry& entry = map[size_t(v)];
            if (entry.notes == 0) {
                entry.voiceInStaff = 0;
                entry.target = -1;
            }
        }
        ++visible;
    }
    system.staffCount += visible;
    --system.partsToMap;
    return true;
}

bool M2M::doVoiceMappingFinalize()
{
    if (m_column.part != m_score.partCount - 1 || m_score.systemCount < 0)
        return true;
    SystemRecord& system = m_score.systems[size_t(m_score.systemCount)];
    if (system.partsToMap > 0) {
        m_sError = QStringLiteral("Error: Measure %1 (number %2): system break in last part %3 before some other")
                       .arg(m_score.parts[size_t(m_column.part)].measureIndex + 1)
                       .arg(m_column.measureNumber)
                       .arg(QString::fromUtf8(m_score.parts[size_t(m_column.part)].id));
        return false;
    }
    system.open = false;
    const int entries = int(system.st.size());
    for (int p = 0; p < m_score.partCount; ++p) {
        int a = -1;
        for (int v = 0; v < MaxVoices; ++v) {
            const VoiceMapEntry& entry = system.map[size_t(p)][size_t(v)];
            if (entry.target >= 0) {
                a = staffLayoutIndex(p, qMax(0, entry.staffInPart));
                if (a < 0 || a >= entries)
                    continue;
                StaffEntry& st = system.st[size_t(a)];
                if (st.voiceCount < entry.voiceInStaff + 1) {
                    st.voiceCount = entry.voiceInStaff + 1;
                    qDebug() << "doVoiceMappingFinalize() (m_score.systemIndex " << m_score.systemCount << "): pcsystem->cSt[" << a
                             << "].cVoicecount: " << st.voiceCount;
                }
                st.unused = false;
                st.top = 0;
            } else if (a >= 0 && a + 1 < entries) {
                system.st[size_t(a + 1)].unused = true;
            }
        }
    }
    // The staff voices of voices that write on two staves at once.
    for (int p = 0; p < m_score.partCount; ++p) {
        for (int v = 0; v < MaxVoices; ++v) {
            const VoiceMapEntry& entry = system.map[size_t(p)][size_t(v)];
            for (int s = 0; s < MaxStaves; ++s) {
                const int a = entry.alsoOn[s] >= 0 ? staffLayoutIndex(p, s) : -1;
                if (a < 0 || a >= entries)
                    continue;
                StaffEntry& st = system.st[size_t(a)];
                st.voiceCount = qMax(st.voiceCount, entry.alsoOn[s] + 1);
                st.unused = false;
                st.top = 0;
            }
        }
    }
    // Every shown staff of a part in the system stays, also one that no
    // voice has the most notes on (a voice that visits it, an empty staff):
    // it gets a voice of its own, which the bars' fillers fill, and the
    // visiting notes are drawn on it from their voice. A part without a
    // staff in the system (hidden there) stays out of it.
    for (int p = 0; p < m_score.partCount; ++p) {
        const PartRecord& part = m_score.parts[size_t(p)];
        bool inSystem = false;
        for (int s = 0; s < part.staffCount && !inSystem; ++s) {
            const int a = staffLayoutIndex(p, s);
            inSystem = a >= 0 && a < entries && !system.st[size_t(a)].unused;
        }
        if (!inSystem)
            continue;
        for (int s = 0; s < part.staffCount; ++s) {
            const int a = staffLayoutIndex(p, s);
            if ((system.hiddenStaves[size_t(p)] & (1 << s)) != 0 || a < 0 || a >= entries
                || !system.st[size_t(a)].unused)
                continue;
            StaffEntry& st = system.st[size_t(a)];
            st.unused = false;
            st.voiceCount = qMax(st.voiceCount, 1);
            st.top = 0;
        }
    }
    int filled = 0;
    for (int p = 0; p < m_score.partCount && filled < system.staffCount; ++p) {
        const PartRecord& part = m_score.parts[size_t(p)];
        for (int s = 0; s < part.staffCount && filled < system.staffCount; ++s) {
            const int i = part.staves[s].layoutIndex >= 0 ? part.staves[s].layoutIndex : staffLayoutIndex(p, s);
            if (i < 0 || i >= entries || system.st[size_t(i)].unused)
                continue;
            StaffEntry& st = system.st[size_t(i)];
            st.part = p;
            st.staffInPart = s;
            st.description = part.staves[s].description;
            ++filled;
        }
    }
    return true;
}
