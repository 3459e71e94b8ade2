// Writing the pending records as score "chord" and "rest" elements: note
// values, dots and tuplets, display flags, lyrics, drawing objects, stems,
// beams, articulations and heads; the voice and part clocks move with every
// written durational.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QMap>
#include <QPair>

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

const char* const kM2MArticulations[] = { nullptr,        "staccato",    "tenuto",     "staccatissimo", "normalAccent",
                                          "strongAccent", "weakBeat",    "strongBeat", "staccato tenuto" };

const char* const kM2MHeadShapes[] = { nullptr,         "diamond",        "crossCircle",   "crossDiamond",
                                       "triangle",      "square",         "none",          "openDiamond",
                                       "crossCircle2",  "openTriangle",   "openSquare",    "thickCross",
                                       "thickCrossCircle", "slash",       "filledNote",    "filledDiamond",
                                       "filledTriangle", "filledSquare" };

// Tuplet counts of the score and their factors, for plain and tripartite
// tuplets: the notes of a tuplet of count c last factor/c of their value (a
// tripartite count 2 is a duplet over 4), twice that when prolonging.
const int kM2MTupletFactor[2][16] = {
    { 0, 0, 1, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8 },
    { 0, 0, 3, 3, 3, 3, 6, 6, 6, 6, 6, 6, 12, 12, 12, 12 },
};

struct M2MTupletByte
{
    bool tripartite = false;
    bool prolong = false;
    int halvings = 0;   // the written value is this many times halved
};

// The tuplet of the score that gives actual notes in the time of normal
// ones; where none does at the written value, the one that does at a
// shorter value (13 sixteenths in the time of 6 as 13 thirty-seconds in the
// time of 12). False when none does.
bool m2mTupletByte(int actual, int normal, M2MTupletByte& out)
{
    if (actual < 2 || actual > 15 || normal < 1)
        return false;
    const bool thirds = normal % 3 == 0;
    for (int halvings = 0; halvings <= 2; ++halvings) {
        const qint64 n = qint64(normal) << halvings;
        for (int k = 0; k < 2; ++k) {
            const bool tripartite = thirds ? k == 0 : k == 1;
            const int factor = kM2MTupletFactor[tripartite ? 1 : 0][actual];
            const int denominator = tripartite && actual == 2 ? 4 : actual;
            for (int prolong = 0; prolong < 2; ++prolong) {
                if (qint64(factor << prolong) * actual == n * denominator) {
                    out.tripartite = tripartite;
                    out.prolong = prolong != 0;
                    out.halvings = halvings;
                    return true;
                }
            }
        }
    }
    return false;
}

// A note's duration as a multiple p/q (reduced) of its written value (base
// and dots); false when the base is no note value.
bool m2mLengthRatio(const QByteArray& base, int dots, qint64 duration, qint64 divisions, qint64& p, qint64& q)
{
    const int slash = base.indexOf('/');
    if (slash <= 0 || duration <= 0 || divisions <= 0)
        return false;
    const qint64 n = base.left(slash).toLongLong();
    const qint64 d = base.mid(slash + 1).toLongLong();
    if (n <= 0 || d <= 0 || d > 1024)
        return false;
    const int k = qBound(0, dots, 4);
    const qint64 num = duration * d * (qint64(1) << k);
    const qint64 den = 4 * divisions * n * ((qint64(2) << k) - 1);
    const qint64 g = std::gcd(num, den);
    p = num / g;
    q = den / g;
    return true;
}

// The tuplet of the score whose notes come nearest below p/q of their
// written value, for a duration that no tuplet of the score says and that
// is no rounding of the file's ratio: the notes are then a little short,
// and the bar's filler makes up the rest. False when none lies below.
bool m2mTupletBelow(qint64 p, qint64 q, int& count, M2MTupletByte& out)
{
    qint64 bestA = 0, bestB = 1;
    bool found = false;
    for (int halvings = 0; halvings <= 3; ++halvings) {
        for (int c = 2; c <= 15; ++c) {
            for (int k = 0; k < 2; ++k) {
                for (int prolong = 0; prolong < 2; ++prolong) {
                    const qint64 a = qint64(kM2MTupletFactor[k][c]) << prolong;
                    const qint64 b = qint64(k == 1 && c == 2 ? 4 : c) << halvings;
                    if (double(a) * double(q) > double(p) * double(b))
                        continue;
                    if (found && a * bestB <= bestA * b)
                        continue;
                    bestA = a;
                    bestB = b;
                    found = true;
                    count = c;
                    out.tripartite = k == 1;
                    out.prolong = prolong != 0;
                    out.halvings = halvings;
                }
            }
        }
    }
    return found;
}

// One group of a tuplet split into tuplets the score holds: its notes, the
// score's count for them (0: plain notes) and its factor and written value.
struct M2MTupletGroup
{
    int notes = 0;
    int count = 0;
    M2MTupletByte byte;
};

// What a group of n notes can be written as, with their spans in 16ths of
// the file's written value, the score's own tuplets first: n notes of the
// value halved up to maxHalvings times, as a count of n (not where it lasts
// as long as plain notes do) or plain.
std::vector<std::pair<qint64, M2MTupletGroup>> m2mGroupChoices(int n, int maxHalvings)
{
    std::vector<std::pair<qint64, M2MTupletGroup>> out;
    for (int halvings = 0; halvings <= maxHalvings; ++halvings) {
        const qint64 plain = (qint64(n) * 16) >> halvings;
        for (int k = 0; k < 2 && n >= 2 && n <= 15; ++k) {
            for (int prolong = 0; prolong < 2; ++prolong) {
                const qint64 length = qint64(n) * (kM2MTupletFactor[k][n] << prolong) * 16;
                const qint64 denominator = qint64(k == 1 && n == 2 ? 4 : n) << halvings;
                if (length % denominator != 0 || length / denominator == plain)
                    continue;
                M2MTupletGroup group;
                group.notes = n;
                group.count = n;
                group.byte.tripartite = k == 1;
                group.byte.prolong = prolong != 0;
                group.byte.halvings = halvings;
                out.emplace_back(length / denominator, group);
            }
        }
        M2MTupletGroup group;
        group.notes = n;
        group.byte.halvings = halvings;
        out.emplace_back(plain, group);
    }
    return out;
}

// Chooses a group for each of sizes[i...] so that their spans (16ths of the
// written value) add up to left; failed remembers the tries that cannot.
bool m2mChooseGroups(const std::vector<int>& sizes, size_t i, qint64 left, int maxHalvings,
                     std::vector<M2MTupletGroup>& groups, QMap<QPair<int, qint64>, bool>& failed)
{
    if (i == sizes.size())
        return left == 0;
    if (left <= 0 || failed.contains(qMakePair(int(i), left)))
        return false;
    for (const auto& choice : m2mGroupChoices(sizes[i], maxHalvings)) {
        groups.push_back(choice.second);
        if (m2mChooseGroups(sizes, i + 1, left - choice.first, maxHalvings, groups, failed))
            return true;
        groups.pop_back();
    }
    failed.insert(qMakePair(int(i), left), true);
    return false;
}

// A tuplet of actual notes in the time of normal ones that no count of the
// score says, split into groups of as even sizes as can be, each a tuplet
// the score holds or plain notes, whose spans together are the tuplet's
// (17 in the time of 16 as 9 in the time of 8 and 8 plain notes, 8 in the
// time of 7 as 4 in the time of 3 and 4 plain ones): the fewest groups,
// then the fewest halvings of the written value. Planned for the ratio in
// its lowest terms; false when no split into at most 12 groups says it.
bool m2mTupletSplit(int actual, int normal, std::vector<M2MTupletGroup>& groups)
{
    if (actual < 2 || normal < 1)
        return false;
    const int g = std::gcd(actual, normal);
    const int notes = actual / g;
    const qint64 span = qint64(normal / g) * 16;
    // Twelve groups of at most 15 notes, each spanning at most 24 of the
    // written values.
    if (notes > 12 * 15 || normal / g > 12 * 24)
        return false;
    for (int maxHalvings = 0; maxHalvings <= 3; ++maxHalvings) {
        for (int count = (notes + 14) / 15; count <= qMin(notes, 12); ++count) {
            std::vector<int> sizes;
            for (int i = 0; i < count; ++i)
                sizes.push_back(notes / count + (i < notes % count ? 1 : 0));
            QMap<QPair<int, qint64>, bool> failed;
            groups.clear();
            if (m2mChooseGroups(sizes, 0, span, maxHalvings, groups, failed))
                return true;
        }
    }
    groups.clear();
    return false;
}

// The groups the slot plans for the ratio of note's tuplet (see
// m2mTupletSplit), planned once for the ratio; empty where none says it.
const std::vector<M2M::VoiceSlot::TupletGroup>& m2mSplitPlan(M2M::VoiceSlot& slot, int actual, int normal)
{
    if (slot.planActual == actual && slot.planNormal == normal)
        return slot.plan;
    slot.planActual = actual;
    slot.planNormal = normal;
    slot.plan.clear();
    std::vector<M2MTupletGroup> groups;
    if (m2mTupletSplit(actual, normal, groups)) {
        for (const M2MTupletGroup& g : groups) {
            M2M::VoiceSlot::TupletGroup group;
            group.notes = g.notes;
            group.count = g.count;
            group.tripartite = g.byte.tripartite;
            group.prolong = g.byte.prolong;
            group.halvings = g.byte.halvings;
            slot.plan.push_back(group);
        }
    }
    return slot.plan;
}

// The notes of one tuplet of a plan.
int m2mPlanNotes(const std::vector<M2M::VoiceSlot::TupletGroup>& plan)
{
    int total = 0;
    for (const M2M::VoiceSlot::TupletGroup& g : plan)
        total += g.notes;
    return total;
}

// The group of a split tuplet that the voice's next note falls in, and the
// run moved on by it; false when the ratio has no split. A note of another
// ratio or value, or at a bar's start, begins a new run.
bool m2mNextSplitGroup(M2M::VoiceSlot& slot, const M2M::NoteInfo& note, M2MTupletGroup& group)
{
    const std::vector<M2M::VoiceSlot::TupletGroup>& plan = m2mSplitPlan(slot, note.actual, note.normal);
    if (plan.empty())
        return false;
    M2M::VoiceSlot::TupletSplit& run = slot.split;
    if (!slot.measureTime.positive() || run.actual != note.actual || run.normal != note.normal
        || run.base != note.base || run.dots != note.dots || run.notes >= m2mPlanNotes(plan)) {
        run = M2M::VoiceSlot::TupletSplit();
        run.actual = note.actual;
        run.normal = note.normal;
        run.base = note.base;
        run.dots = note.dots;
    }
    int first = 0;
    for (const M2M::VoiceSlot::TupletGroup& g : plan) {
        if (run.notes < first + g.notes) {
            group.notes = g.notes;
            group.count = g.count;
            group.byte.tripartite = g.tripartite;
            group.byte.prolong = g.prolong;
            group.byte.halvings = g.halvings;
            break;
        }
        first += g.notes;
    }
    ++run.notes;
    return true;
}

// What a written durational lasts, in quarters (num/den), by its base,
// dots and tuplet; false for a value of whole bars or none.
bool m2mWrittenQuarters(const XmlNode& element, qint64& num, qint64& den)
{
    const XmlNode duration = element.firstChild("duration");
    const QByteArray base = mxAttr(duration, "base");
    const int slash = base.indexOf('/');
    if (slash <= 0)
        return false;
    num = 4 * base.left(slash).toLongLong();
    den = base.mid(slash + 1).toLongLong();
    if (num <= 0 || den <= 0)
        return false;
    const int dots = qBound(0, mxIntAttr(duration, "dots"), 3);
    num *= (qint64(2) << dots) - 1;
    den <<= dots;
    const XmlNode tuplet = duration.firstChild("tuplet");
    if (!tuplet.isEmpty()) {
        const int count = qBound(0, mxIntAttr(tuplet, "count"), 15);
        const bool tripartite = mxAttrIs(tuplet, "tripartite", "true");
        const int factor = kM2MTupletFactor[tripartite ? 1 : 0][count];
        if (factor <= 0)
            return false;
        num *= factor * (mxAttrIs(tuplet, "prolong", "true") ? 2 : 1);
        den *= tripartite && count == 2 ? 4 : count;
    }
    const qint64 g = std::gcd(num, den);
    num /= g;
    den /= g;
    return true;
}

// A base value "n/d" halved the given number of times.
QByteArray m2mHalvedBase(const QByteArray& base, int halvings)
{
    const int slash = base.indexOf('/');
    if (halvings <= 0 || slash <= 0)
        return base;
    qint64 n = base.left(slash).toLongLong();
    qint64 d = base.mid(slash + 1).toLongLong();
    for (int i = 0; i < halvings; ++i) {
        if (n % 2 == 0)
            n /= 2;
        else
            d *= 2;
    }
    return QByteArray::number(n) + "/" + QByteArray::number(d);
}

} // namespace

void M2M::writeChord(ChordInfo& chord, NoteInfo& note, int stave, int voice)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->noteObjects.isEmpty() || chord.headCount == 0) {
        // A note that is not written still moves the part's clock, as the
        // backups after it count on.
        if (!slot || slot->noteObjects.isEmpty())
            partTime().move(noteLength(note.grace ? 0 : note.duration));
        chord.clear();
        note.clear();
        return;
    }
    if (note.belowShortest) {
        if (!note.grace) {
            skipBelowShortest(note, stave, voice);
            chord.clear();
            return;
        }
        // A grace note takes no time: it is drawn as a 1/256.
        lose(MusicXmlLossKind::noteBelow256th);
    }
    if (!note.grace) {
        endTupletSplitBefore(*slot, note);
        flushShortfallBefore(stave, voice, note);
        countStartInsideVoice(*slot);
    }
    if (slot->time.before(partTime()))
        fillRestsSplit(stave, voice, partTime().since(slot->time, divisionsOf(m_column.part)));
    // An invisible note without a type whose duration a value of up to
    // three dots says is written as that value.
    if (note.base.isEmpty() && note.invisible && !note.grace)
        exactValue(note, divisionsOf(m_column.part), 3);
    if (note.base.isEmpty() && note.invisible) {
        // An invisible note without a value is left out; the part's clock
        // moves past it, so that the next note's filler keeps its time where
        // the file has it, not after the notes that follow.
        lose(MusicXmlLossKind::invisibleNoteWithoutType);
        partTime().move(noteLength(note.duration));
        chord.clear();
        note.clear();
        return;
    }
    // A note without a type: the longest plain value of up to three dots
    // (as many as the score holds) its duration holds, the rest of its time
    // made up by invisible rests after it.
    bool typeless = false;
    if (note.base.isEmpty() && !note.grace && note.duration > 0 && divisionsOf(m_column.part) > 0) {
        ValueSearch longestFitting;
        longestFitting.maxDots = 3;
        longestFitting.mostDotsFirst = true;
        longestFitting.longestFitting = true;
        longestFitting.fine = 64 * 3;
        typeless = valueForDuration(note.duration, divisionsOf(m_column.part), longestFitting, note.base, note.dots);
        // The file says no value and the score writes one shorter than its
        // duration: counted.
        if (typeless && durationFromBase(note, divisionsOf(m_column.part)) != note.duration)
            lose(MusicXmlLossKind::noteWithoutType);
    }
    matchValueToDuration(note);
    NoteInfo remainder;
    const int breves = brevesOf(note, remainder);
    if (breves > 0) {
        // Tied breves, the marks and syllables on the first: counted, as
        // the score has no longer value.
        lose(MusicXmlLossKind::longValueAsBreves);
        const ChordInfo whole = chord;
        const int pieces = breves + (remainder.base.isEmpty() ? 0 : 1);
        for (int i = 0; i < pieces; ++i) {
            ChordInfo piece = whole;
            NoteInfo value;
            if (i == 0) {
                value = note;
            } else {
                value.small = note.small;
                value.invisible = note.invisible;
                piece.articulation = 0;
            }
            value.base = i < breves ? QByteArray("2/1") : remainder.base;
            value.dots = i < breves ? 0 : remainder.dots;
            value.duration = i < breves ? PartTime::breves(1, divisionsOf(m_column.part)).at : remainder.duration;
            // The pieces are tied together; the note's own ties stay at
            // its ends.
            piece.tieEnd = i > 0 || whole.tieEnd;
            piece.tieBegin = i + 1 < pieces || whole.tieBegin;
            for (int h = 0; h < piece.headCount; ++h) {
                piece.heads[h].tieEnd = piece.heads[h].tieEnd && i == 0;
                piece.heads[h].tieBegin = piece.heads[h].tieBegin && i + 1 == pieces;
            }
            writeChord(piece, value, stave, voice);
        }
        chord.clear();
        note.clear();
        return;
    }
    // A grace note takes no time.
    const qint64 duration = note.grace ? 0 : note.duration;
    XmlNode element = appendDurational(slot->noteObjects, "chord", stave, voice, duration);
    for (int i = 0; i < MaxVerses; ++i) {
        if (slot->extender[i]) {
            note.syllabic[i] |= 0x10;
            slot->extender[i] = false;
        }
    }
    bool allSmall = true, anySmall = false;
    for (int h = 0; h < chord.headCount; ++h) {
        allSmall = allSmall && chord.heads[h].small;
        anySmall = anySmall || chord.heads[h].small;
    }
    if (allSmall) {
        note.small = true;
        for (int h = 0; h < chord.headCount; ++h)
            chord.heads[h].small = false;
    } else if (anySmall) {
        note.small = false;
    }
    m_column.writtenShort = false;
    m_column.writtenSplit = false;
    writeDurationalContent(note, element, *slot);
    if (!note.grace)
        addShortfall(stave, voice, element, note, m_column.writtenShort || typeless);
    writeNotationStaff(element, chord.notationStaff);
    if (chord.stem != 0 || chord.graceSlash || chord.tremolo > 0) {
        XmlNode stem = element.addChild("stem");
        if (chord.stem != 0)
            mxAdd(stem, "dir", chord.stem == 1 ? "up" : "down");
        if (chord.graceSlash)
            mxAdd(stem, "tremoloBars", "1");
        else if (chord.tremolo > 0)
            mxAdd(stem, "tremoloBars", mxFormatInt(chord.tremolo));
    }
    if ((chord.beamEnds > 0 && chord.beamBegins + chord.beamContinues == 0) || chord.graceSlash) {
        XmlNode beam = element.addChild("beam");
        mxAdd(beam, "group", "split");
    }
    if ((chord.beamBegins > 0 && chord.beamBegins == chord.flags) || chord.graceSlash
        || (chord.flags > 0 && chord.beamContinues + chord.beamEnds == 0))
        splitPreviousBeam(element);
    if (chord.articulation > 0 && chord.articulation <= 8) {
        XmlNode articulation = element.addChild("articulation");
        mxAdd(articulation, "type", kM2MArticulations[chord.articulation]);
    }
    XmlNode heads = element.addChild("heads");
    for (int h = 0; h < chord.headCount; ++h) {
        const Head& head = chord.heads[h];
        XmlNode node = heads.addChild("head");
        const char pitch[3] = { head.step ? head.step : 'C', head.octave ? head.octave : '5', 0 };
        mxAdd(node, "pitch", pitch);
        if (head.shape > 0 && head.shape <= 17)
            mxAdd(node, "shape", kM2MHeadShapes[head.shape]);
        if (!head.alter.isEmpty() || head.force) {
            XmlNode alter = node.addChild("alter");
            if (!head.alter.isEmpty())
                mxAdd(alter, "step", head.alter);
            if (head.force)
                mxAdd(alter, "display", "force");
        }
        const bool tieBegin = chord.tieBegin || head.tieBegin;
        const bool tieEnd = chord.tieEnd || head.tieEnd;
        if (tieBegin || tieEnd) {
            XmlNode tie = node.addChild("tie");
            if (tieBegin)
                mxAdd(tie, "begin", "true");
            if (tieEnd)
                mxAdd(tie, "end", "true");
        }
        if (head.small)
            mxAdd(node, "small", "true");
    }
    const PartTime length = noteLength(duration);
    slot->time.move(length);
    slot->measureTime.move(length);
    partTime().move(length);
    flushPendingBarline(stave, voice);
    chord.clear();
    note.clear();
}

// A chord or rest drawn on the staff above (1) or below (2) its voice's:
// its "display" says so (written before its syllables and marks).
void M2M::writeNotationStaff(XmlNode& element, int notationStaff)
{
    if (notationStaff == 0)
        return;
    XmlNode display = element.firstChild("display");
    if (display.isEmpty())
        display = element.addChild("display", element.firstChild("lyric").isEmpty()
                                                  ? (element.firstChild("drawObjects").isEmpty()
                                                         ? -1
                                                         : element.firstChild("drawObjects").indexInParent())
                                                  : element.firstChild("lyric").indexInParent());
    mxSet(display, "notationStaff", notationStaff == 1 ? "up" : "down");
}

void M2M::countTiesIntoOtherPitches(const XmlNode& score)
{
    struct Previous
    {
        QVector<int> begins;   // the sounding pitches its heads tie on
    };
    // Per staff layout and voice of the staff: its last chord's ties.
    QMap<QPair<QByteArray, int>, Previous> voices;
    auto sounding = [](const XmlNode& head) {
        static const int semitones[7] = { 9, 11, 0, 2, 4, 5, 7 };   // A to G
        const char* pitch = head.getAttribute("pitch");
        if (!pitch || pitch[0] < 'A' || pitch[0] > 'G' || pitch[1] < '0' || pitch[1] > '9')
            return INT_MIN;
        const XmlNode alter = head.firstChild("alter");
        const char* step = alter.isEmpty() ? nullptr : alter.getAttribute("step");
        return 12 * (pitch[1] - '0') + semitones[pitch[0] - 'A'] + (step ? std::atoi(step) : 0);
    };
    for (XmlNode system = score.firstChild("systems").firstChild("system"); !system.isEmpty();
         system = system.nextSibling("system")) {
        for (XmlNode staff = system.firstChild("staves").firstChild("staff"); !staff.isEmpty();
             staff = staff.nextSibling("staff")) {
            const QByteArray layout(staff.getAttribute("layout") ? staff.getAttribute("layout") : "");
            int v = 0;
            for (XmlNode voice = staff.firstChild("voices").firstChild("voice"); !voice.isEmpty();
                 voice = voice.nextSibling("voice"), ++v) {
                Previous& previous = voices[qMakePair(layout, v)];
                for (XmlNode chord = voice.firstChild("noteObjects").firstChild("chord"); !chord.isEmpty();
                     chord = chord.nextSibling("chord")) {
                    if (mxAttrIs(chord.firstChild("duration"), "noDuration", "true"))
                        continue;
                    QVector<int> pitches, begins, stops;   // stops: the pitches its heads end ties on
                    for (XmlNode head = chord.firstChild("heads").firstChild("head"); !head.isEmpty();
                         head = head.nextSibling("head")) {
                        const XmlNode tie = head.firstChild("tie");
                        pitches << sounding(head);
                        if (mxAttrIs(tie, "end", "true"))
                            stops << sounding(head);
                        if (mxAttrIs(tie, "begin", "true"))
                            begins << sounding(head);
                    }
                    const bool ends = !stops.isEmpty();
                    for (int pitch : previous.begins) {
                        if (ends && !pitches.contains(pitch))
                            lose(MusicXmlLossKind::tieIntoOtherPitch);
                    }
                    // A head that ends a tie its voice's chord before does not
                    // begin at its pitch, while that chord ties other heads on
                    // (a tie from another voice's note).
                    for (int pitch : stops) {
                        if (!previous.begins.isEmpty() && !previous.begins.contains(pitch))
                            lose(MusicXmlLossKind::tieFromOtherPitch);
                    }
                    previous.begins = begins;
                }
            }
        }
    }
}

void M2M::countStartInsideVoice(const VoiceSlot& slot)
{
    if (!partTime().before(slot.time))
        return;
    // Where the voice's clock stands at this measure's start: a voice that
    // ran past the bar before is no backup into its own note.
    if (partTime().before(slot.time.minus(slot.measureTime)))
        return;
    // A backup of less than a 1/256 takes back what the file rounded its
    // notes up by (the notes of a septuplet written a division long each):
    // the score's values say their time exactly.
    if (slot.time.minus(partTime()).before(PartTime{ 1, 64 }))
        return;
    lose(MusicXmlLossKind::noteInsideVoice);
}

void M2M::matchValueToDuration(NoteInfo& note) const
{
    const qint64 d = divisionsOf(m_column.part);
    if (note.grace || note.tuplet != 0 || note.base.isEmpty() || note.duration <= 0 || d <= 0)
        return;
    // Compared at a finer clock, so that a value the divisions cannot
    // express does not pass for one they can.
    const qint64 fine = 64 * 3;
    if (durationFromBase(note, d * fine) == note.duration * fine)
        return;
    exactValue(note, d, 2);
}

bool M2M::exactValue(NoteInfo& note, qint64 divisions, int maxDots)
{
    if (divisions <= 0 || note.duration <= 0)
        return false;
    ValueSearch exact;
    exact.fromBreve = true;
    exact.maxDots = maxDots;
    exact.dotsOuter = true;
    exact.fine = 64 * 3;
    return valueForDuration(note.duration, divisions, exact, note.base, note.dots);
}

bool M2M::valueForDuration(qint64 duration, qint64 divisions, const ValueSearch& how, QByteArray& base, int& dots)
{
    static const char* const values[] = { "2/1", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256" };
    const int valueCount = int(sizeof(values) / sizeof(values[0]));
    const int first = how.fromBreve ? 0 : 1;
    const auto says = [&](int value, int step) {
        NoteInfo candidate;
        candidate.base = values[value];
        candidate.dots = how.mostDotsFirst ? how.maxDots - step : step;
        const qint64 length = durationFromBase(candidate, divisions * how.fine);
        if (how.longestFitting ? length > duration * how.fine : length != duration * how.fine)
            return false;
        base = candidate.base;
        dots = candidate.dots;
        return true;
    };
    for (int outer = 0; outer < (how.dotsOuter ? how.maxDots + 1 : valueCount - first); ++outer) {
        for (int inner = 0; inner < (how.dotsOuter ? valueCount - first : how.maxDots + 1); ++inner) {
            if (how.dotsOuter ? says(first + inner, outer) : says(first + outer, inner))
                return true;
        }
    }
    return false;
}

int M2M::brevesOf(const NoteInfo& note, NoteInfo& remainder) const
{
    const qint64 d = divisionsOf(m_column.part);
    const PartTime breve = PartTime::breves(1, d);
    const PartTime duration = noteLength(note.duration);
    if (note.base != "2/1" || note.grace || note.tuplet != 0 || d <= 0 || !duration.after(breve)
        || durationFromBase(note, d) == note.duration)
        return 0;
    PartTime rest;
    const qint64 count = duration.wholeCount(breve, rest);
    if (count > 64)
        return 0;
    if (rest.positive()) {
        ValueSearch exact;
        exact.maxDots = 2;
        exact.dotsOuter = true;
        if (!valueForDuration(rest.at, d, exact, remainder.base, remainder.dots))
            return 0;
        remainder.duration = rest.at;
    }
    return int(count);
}

void M2M::skipBelowShortest(NoteInfo& note, int stave, int voice)
{
    lose(MusicXmlLossKind::noteBelow256th);
    // The marks written before the note or on it stay where the file
    // places them. One that its <offset> moves back, before the note, goes
    // to the voice's chord or rest written before it (a wedge or line
    // counted from the next note then spans that one too); the others go
    // on to the voice's next chord or rest, or, after the bar's last note,
    // to its last one, as the marks written after a bar's last note do.
    VoiceSlot* own = voiceSlot(stave, voice);
    {
        // Only a chord or rest of the bar: the mark stays in it.
        const XmlNode before = own && own->measureTime.positive() ? lastChordOrRest(stave, voice) : XmlNode();
        std::vector<DrawInfo> back;
        std::vector<DrawInfo> on;
        for (DrawInfo& request : note.requests) {
            if (request.movedBack && !before.isEmpty()) {
                if (request.countedFromNext)
                    ++request.noteRange;
                back.push_back(request);
            } else {
                on.push_back(request);
            }
        }
        hangRequests(before, back);
        note.requests = std::move(on);
    }
    const auto clearKeepingMarks = [&note]() {
        std::vector<DrawInfo> marks = std::move(note.requests);
        note.clear();
        note.requests = std::move(marks);
    };
    const PartTime length = noteLength(note.duration);
    if (own && !own->noteObjects.isEmpty() && divisionsOf(m_column.part) > 0 && note.duration > 0
        && own->time.same(partTime())) {
        // Its time joins what the voice's notes are written short of.
        partTime().move(length);
        own->time.move(length);
        own->measureTime.move(length);
        own->shortfall = own->shortfall.joined(length);
        own->shortActual = own->shortNormal = 0;
        clearKeepingMarks();
        flushShortfall(stave, voice, false);
        return;
    }
    partTime().move(length);
    clearKeepingMarks();
    // The time passes as invisible rests once they can say it; what stays
    // shorter than a 1/256 is made up by the next note or the bar's filler.
    VoiceSlot* slot = voiceSlot(stave, voice);
    const qint64 d = divisionsOf(m_column.part);
    if (slot && !slot->noteObjects.isEmpty() && d > 0 && slot->time.before(partTime())
        && partTime().since(slot->time, d).in256ths())
        fillRestsSplit(stave, voice, partTime().since(slot->time, d));
}

namespace {

// A rest the file does not write, put at the end of a voice where a short
// bar is made up, stands between the notes of a mark written before it that
// ends on a later note (a slur from a short bar's last note into the next
// bar): the mark's range, counted in the file's notes, spans one object more.
void m2mStretchMarksOverFiller(const XmlNode& noteObjects)
{
    int after = 0;   // chords and rests written after the current one
    for (XmlNode c = noteObjects.lastChild(); !c.isEmpty(); c = c.previousSibling()) {
        if (!mxIs(c, "chord") && !mxIs(c, "rest"))
            continue;
        for (XmlNode d = c.firstChild("drawObjects").firstChild("drawObj"); !d.isEmpty(); d = d.nextSibling("drawObj")) {
            XmlNode basic = d.firstChild("basic");
            const int range = basic.hasAttribute("noteRange") ? mxIntAttr(basic, "noteRange") : 0;
            if (range > after)
                basic.updateAttribute("noteRange", mxFormatInt(qMin(range + 1, 0x0FFF)).constData());
        }
        ++after;
    }
}

} // namespace

void M2M::writeRest(NoteInfo& note, int stave, int voice, bool filler)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->noteObjects.isEmpty()) {
        if (slot) {
            slot->time.move(noteLength(note.duration));
            slot->measureTime.move(noteLength(note.duration));
        }
        if (!filler)
            partTime().move(noteLength(note.duration));
        note.clear();
        return;
    }
    if (note.belowShortest) {
        skipBelowShortest(note, stave, voice);
        return;
    }
    if (!filler) {
        endTupletSplitBefore(*slot, note);
        flushShortfallBefore(stave, voice, note);
    }
    if (!filler && writeHiddenRestOverlap(note, stave, voice))
        return;
    if (!filler)
        countStartInsideVoice(*slot);
    if (!filler && slot->time.before(partTime()))
        fillRestsSplit(stave, voice, partTime().since(slot->time, divisionsOf(m_column.part)));
    NoteInfo remainder;
    const int breves = brevesOf(note, remainder);
    if (breves > 0) {
        // A long rest of the file: breve rests, counted.
        if (!filler && !note.invisible)
            lose(MusicXmlLossKind::longValueAsBreves);
        const int pieces = breves + (remainder.base.isEmpty() ? 0 : 1);
        for (int i = 0; i < pieces; ++i) {
            NoteInfo value;
            if (i == 0) {
                value = note;
            } else {
                value.invisible = note.invisible;
                value.notationStaff = note.notationStaff;
            }
            value.base = i < breves ? QByteArray("2/1") : remainder.base;
            value.dots = i < breves ? 0 : remainder.dots;
            value.duration = i < breves ? PartTime::breves(1, divisionsOf(m_column.part)).at : remainder.duration;
            writeRest(value, stave, voice, filler);
        }
        note.clear();
        return;
    }
    if (!filler && hiddenRestTypedLonger(note)) {
        // Its type says more than its duration, and no value says that:
        // its time as a rest without a type.
        note.base.clear();
        note.dots = 0;
    }
    if (note.base.isEmpty()) {
        // A rest without a type: whole measures when it fills them, else the
        // plain (maybe dotted) value of its length, else whole measures
        // where the file's divisions round them (a part of 17 divisions a
        // quarter writes its 6/8 bars 50 long: less than a division per
        // beat short or long), else invisible rests.
        const qint64 d = divisionsOf(m_column.part);
        const PartTime length = noteLength(note.duration);
        int numerator = 0, denominator = 1;
        const StaffEntry* entry = staffEntry(stave);
        readTimeSignature(entry ? entry->timeText : QByteArray(), numerator, denominator);
        // Bars in the rest and how far it lies from them, in divisions
        // times the denominator.
        qint64 bars = 0, off = 0;
        if (d > 0 && length.positive() && numerator > 0 && denominator > 0)
            bars = length.barsOf(numerator, denominator, off);
        auto wholeBars = [&]() {
            note.base = QByteArray::number(qMin<qint64>(bars, MaxMeasureCount));
            if (bars <= 2)
                note.churchStyle = true;
            else
                note.measureCount = int(qMin<qint64>(bars, MaxMeasureCount));
        };
        if (bars >= 1 && off == 0)
            wholeBars();
        if (note.base.isEmpty() && d > 0 && length.positive()) {
            ValueSearch exact;
            exact.fromBreve = true;
            exact.maxDots = 2;
            valueForDuration(length.at, d, exact, note.base, note.dots);
        }
        // A hidden rest whose length the divisions say exactly (in 1/256
        // notes) is no rounding: it fills a measure longer than its metre,
        // and the invisible rests below keep that measure's length.
        const bool exact = d > 0 && length.in256ths();
        if (note.base.isEmpty() && bars >= 1 && off < qint64(numerator) * denominator && !(note.invisible && exact))
            wholeBars();
        if (note.base.isEmpty()) {
            // What its invisible rests cannot say the voice's written values
            // lack (see sayUnsaid).
            const bool pending = slot->unsaid.at > 0;
            const PartTime unsaid = fillRestsSplit(stave, voice, length);
            if (!pending && unsaid.at > 0) {
                slot->unsaid = unsaid;
                slot->unsaidRounding = false;
                sayUnsaid(stave, voice);
            }
            if (!filler)
                partTime().move(length);
            note.clear();
            return;
        }
    }
    // The duration decides over the type, as for notes (a hidden rest typed
    // whole in a pickup lasts what its duration says).
    if (!filler && note.base.contains('/'))
        matchValueToDuration(note);
    if (filler)
        m2mStretchMarksOverFiller(slot->noteObjects);
    XmlNode element = appendDurational(slot->noteObjects, "rest", stave, voice, note.duration);
    m_column.writtenShort = false;
    m_column.writtenSplit = false;
    writeDurationalContent(note, element, *slot);
    writeNotationStaff(element, note.notationStaff);
    if (!filler)
        addShortfall(stave, voice, element, note, m_column.writtenShort);
    slot->time.move(noteLength(note.duration));
    slot->measureTime.move(noteLength(note.duration));
    if (!filler)
        partTime().move(noteLength(note.duration));
    flushPendingBarline(stave, voice);
    note.clear();
}

bool M2M::writeHiddenRestOverlap(NoteInfo& note, int stave, int voice)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || !note.invisible || !note.requests.empty() || !partTime().before(slot->time))
        return false;
    // A backup in the rest's own voice put it before the voice's end: it
    // fills only the time after that end, so that the voice is no longer
    // than the file has it. A backup of no more than a 1/256 (a sixty-fourth
    // of a quarter) takes back the file's rounding of the notes before it
    // (a septuplet's sixteenths written 69 of 480 each), which their values
    // do not have: the rest is written whole.
    if (!slot->time.minus(partTime()).after(PartTime{ 1, 64 }))
        return false;
    const PartTime end = partTime().plus(noteLength(note.duration));
    if (slot->time.before(end))
        fillRestsSplit(stave, voice, end.since(slot->time, divisionsOf(m_column.part)));
    partTime() = end;
    note.clear();
    return true;
}

bool M2M::hiddenRestTypedLonger(const NoteInfo& note) const
{
    const qint64 d = divisionsOf(m_column.part);
    if (!note.invisible || note.tuplet != 0 || !note.base.contains('/') || note.duration <= 0 || d <= 0)
        return false;
    // Compared at a finer clock, as matchValueToDuration compares; a type
    // longer by no more than a 1/256 (a sixty-fourth of a quarter) is the
    // file's rounding of a value its divisions do not say, and stays.
    const qint64 fine = 64 * 3;
    const qint64 longer = durationFromBase(note, d * fine) - note.duration * fine;
    NoteInfo value = note;
    return longer * 64 > d * fine && !exactValue(value, d, 2);
}

void M2M::writeDurationalContent(const NoteInfo& note, XmlNode& element, VoiceSlot& slot)
{
    XmlNode duration = element.addChild("duration");
    if (note.tempo > 0) {
        XmlNode parent = element.parent();
        bool firstDurational = true;
        for (XmlNode c = parent.firstChild(); !c.isEmpty() && c != element; c = c.nextSibling()) {
            if (mxIs(c, "chord") || mxIs(c, "rest")) {
                firstDurational = false;
                break;
            }
        }
        // noteObjects - voice - voices - staff - staves - system
        const XmlNode system = parent.parent().parent().parent().parent().parent();
        const double systemTempo = system.hasAttribute("tempo") ? mxDoubleAttr(system, "tempo") : 120;
        if (!(firstDurational && qRound(systemTempo) == qRound(note.tempo)))
            mxAdd(element, "tempo", mxFormatInt(qRound(note.tempo)));
    }
    M2MTupletByte byte;
    int count = note.tuplet;
    bool exact = false;
    bool split = false;   // the note is one of a split tuplet's
    int halvings = -1;    // the written value's, where not the tuplet's
    qint64 p = 0, q = 0;
    if (note.tuplet > 1 && !note.grace
        && m2mLengthRatio(note.base, note.dots, note.duration, divisionsOf(m_column.part), p, q)) {
        // The file's ratio where the duration says it (or says it rounded to
        // a division the ratio does not fall on), else the ratio of the
        // duration itself: a nested tuplet's notes last the product of both
        // ratios, which files write in more than one way.
        const int actual = note.actual > 1 ? note.actual : note.tuplet;
        const bool fileRatio = actual <= 15 && m2mTupletByte(actual, note.normal, byte);
        const double off = std::abs(double(actual) * double(p) - double(note.normal) * double(q));
        // The duration the file's ratio gives, in divisions.
        const double expected = double(note.duration) * double(note.normal) * double(q) / (double(actual) * double(p));
        const bool rounded = std::abs(expected - std::round(expected)) > 1e-9
                             && std::abs(expected - double(note.duration)) < 1;
        if (fileRatio && (off == 0 || rounded)) {
            exact = true;
            count = actual;
        } else if (p == q) {
            count = 0;
        } else {
            M2MTupletByte derived;
            for (qint64 k = 1; k * q <= 15 && !exact; ++k) {
                if (m2mTupletByte(int(k * q), int(k * p), derived)) {
                    exact = true;
                    count = int(k * q);
                    byte = derived;
                }
            }
            // A ratio the score has no count for whose durations the file
            // gives (or rounds to its divisions): the tuplet's notes are
            // written as groups of tuplets it holds that fill its span.
            M2MTupletGroup group;
            if (!exact && std::abs(expected - double(note.duration)) < 1
                && m2mNextSplitGroup(slot, note, group)) {
                split = true;
                exact = group.count > 0;
                count = group.count;
                byte = group.byte;
                halvings = group.byte.halvings;
                m_column.writtenSplit = true;
                lose(MusicXmlLossKind::tupletNotKept);
            }
            if (!exact && !split && m2mTupletBelow(p, q, count, byte)) {
                exact = true;
                m_column.writtenShort = true;
                lose(MusicXmlLossKind::tupletNotKept);
            }
        }
        // The score keeps the file's tuplet where it writes the file's
        // number of notes at the file's value; a ratio it has only at a
        // shorter value (seven quarters in the time of three as seven
        // eighths in the time of six, four in the time of two as plain
        // eighths) keeps the notes' time alone.
        if (!m_column.writtenShort && !split && (count != actual || (exact && byte.halvings > 0)))
            lose(MusicXmlLossKind::tupletRatio);
    } else {
        exact = note.tuplet > 1 && m2mTupletByte(note.tuplet, note.normal, byte);
    }
    const QByteArray base = note.base.isEmpty() ? QByteArray("1/8") : note.base;
    if (halvings < 0)
        halvings = exact ? byte.halvings : 0;
    mxAdd(duration, "base", m2mHalvedBase(base, halvings));
    if (note.dots > 0)
        mxAdd(duration, "dots", mxFormatInt(qMin(note.dots, 3)));   // the score holds three dots at most
    // A value of four dots or more is written with three; hidden rests
    // after it keep its time.
    if (note.dots > 3)
        lose(MusicXmlLossKind::dotsBeyondThree);
    if (note.grace)
        mxAdd(duration, "noDuration", "true");
    if (exact) {
        XmlNode tuplet = duration.addChild("tuplet");
        mxAdd(tuplet, "count", mxFormatInt(count));
        if (byte.tripartite)
            mxAdd(tuplet, "tripartite", "true");
        if (byte.prolong)
            mxAdd(tuplet, "prolong", "true");
    } else if (count > 1 && !split) {
        XmlNode tuplet = duration.addChild("tuplet");
        if (note.tripartite) {
            mxAdd(tuplet, "count", note.tuplet == 6 ? QByteArray("2") : mxFormatInt(note.tuplet));
            mxAdd(tuplet, "tripartite", "true");
            mxAdd(tuplet, "prolong", "true");
        } else {
            mxAdd(tuplet, "count", mxFormatInt(note.tuplet));
        }
    }
    if (split)
        oweTupletSplit(slot, note, element);
    if (note.invisible || note.small || note.churchStyle || note.measureCount > 0) {
        XmlNode display = element.addChild("display");
        if (note.invisible)
            mxAdd(display, "invisible", "true");
        if (note.small)
            mxAdd(display, "small", "true");
        if (note.churchStyle)
            mxAdd(display, "churchStyle", "true");
        else if (note.measureCount > 0)
            mxAdd(display, "number", "up");
    }
    for (int i = 0; i < MaxVerses; ++i) {
        const bool extender = (note.syllabic[i] & 0x10) != 0;
        if (note.verses[i].isEmpty() && !extender)
            continue;
        XmlNode lyric = element.firstChild("lyric");
        if (lyric.isEmpty())
            lyric = element.addChild("lyric");
        XmlNode verse = lyric.addChild("verse");
        mxAdd(verse, "i", mxFormatInt(i));
        const int code = note.syllabic[i] & 0xF;
        if (!note.verses[i].isEmpty() && (code == 1 || code == 4))
            mxAdd(verse, "hyphen", "true");
        if (extender)
            mxAdd(verse, "extender", "true");
        verse.setText(note.verses[i].constData());
    }
    if (!note.requests.empty()) {
        XmlNode drawObjects = element.addChild("drawObjects");
        writeDrawObjChain(note.requests, drawObjects);
    }
}

void M2M::splitPreviousBeam(XmlNode& element)
{
    for (XmlNode c = element.previousSibling(); !c.isEmpty(); c = c.previousSibling()) {
        if (mxIs(c, "timeSign") || mxIs(c, "keySign") || mxIs(c, "clefSign") || mxIs(c, "rest"))
            return;
        if (!mxIs(c, "chord"))
            continue;
        const QByteArray base = mxAttr(c.firstChild("duration"), "base");
        if ((base == "1/8" || base == "1/16" || base == "1/32" || base == "1/64" || base == "1/128")
            && c.firstChild("beam").isEmpty()) {
            XmlNode before;
            for (XmlNode k = c.firstChild(); !k.isEmpty(); k = k.nextSibling()) {
                if (mxIs(k, "articulation") || mxIs(k, "lyric") || mxIs(k, "heads")) {
                    before = k;
                    break;
                }
            }
            XmlNode beam = before.isEmpty() ? c.addChild("beam") : c.insertChildBefore("beam", before);
            mxAdd(beam, "group", "split");
        }
        return;
    }
}

void M2M::closeExtenders(int stave, int voice, int verse)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->noteObjects.isEmpty())
        return;
    const XmlNode last = slot->noteObjects.lastChild("chord");
    const XmlNode lyric = last.firstChild("lyric");
    for (XmlNode v = lyric.firstChild("verse"); !v.isEmpty(); v = v.nextSibling("verse")) {
        const int i = mxIntAttr(v, "i");
        if ((verse < 0 || i == verse) && mxAttrIs(v, "extender", "true"))
            v.deleteAttribute("extender");
    }
}

void M2M::addShortfall(int stave, int voice, const XmlNode& element, const NoteInfo& note, bool written)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    const qint64 d = divisionsOf(m_column.part);
    qint64 num = 0, den = 0;
    if (!slot || d <= 0 || note.duration <= 0 || m_column.writtenSplit || !m2mWrittenQuarters(element, num, den))
        return;
    // The duration less the written value (num/den of a quarter), in
    // d * den divisions.
    const PartTime missing = noteLength(note.duration).minusIn(PartTime{ num, den }, d * den);
    // A value its duration holds by more than a division (a type that
    // says less than the duration, where no value says the duration); less
    // is the file's rounding.
    if (missing.at <= 0 || (!written && missing.at <= den))
        return;
    const bool grouped = note.tuplet > 1;
    if (slot->shortfall.at > 0 && grouped && (note.actual != slot->shortActual || note.normal != slot->shortNormal))
        flushShortfall(stave, voice, false);
    const PartTime sum = slot->shortfall.joined(missing);
    slot->shortfall = sum;
    slot->shortActual = grouped ? note.actual : 0;
    slot->shortNormal = grouped ? note.normal : 0;
    // A tuplet's notes wait until what they miss together can be said.
    if (!grouped || restsSay(sum))
        flushShortfall(stave, voice, false);
}

void M2M::oweTupletSplit(VoiceSlot& slot, const NoteInfo& note, const XmlNode& element)
{
    const qint64 d = divisionsOf(m_column.part);
    qint64 num = 0, den = 0;
    if (d <= 0 || !m2mWrittenQuarters(element, num, den))
        return;
    VoiceSlot::TupletSplit& run = slot.split;
    run.owed = run.owed.plus(noteLength(note.duration).minusIn(PartTime{ num, den }, d * den));
    if (run.notes < m2mPlanNotes(m2mSplitPlan(slot, run.actual, run.normal)))
        return;
    // The tuplet is complete: its groups last what its ratio says, and
    // what the file's durations differ by is their rounding, unless they
    // are longer by more than a division.
    if (run.owed.after(PartTime{ 1, d })) {
        slot.shortfall = slot.shortfall.joined(run.owed);
        slot.shortActual = slot.shortNormal = 0;
    }
    run.owed = PartTime();
}

M2M::PartTime M2M::forwardPastTupletSplit(VoiceSlot& slot, PartTime d)
{
    VoiceSlot::TupletSplit& run = slot.split;
    if (run.actual == 0 || !d.positive()
        || run.notes >= m2mPlanNotes(m2mSplitPlan(slot, run.actual, run.normal)))
        return d;
    // A forward of one division amid the tuplet's notes is the file's
    // rounding of their durations, which the tuplet's groups say exactly.
    if (PartTime{ 1, divisionsOf(m_column.part) }.before(d))
        return d;
    const PartTime passed = d;
    run.owed.move(passed);
    slot.time.move(passed);
    slot.measureTime.move(passed);
    partTime().move(passed);
    return d.minus(passed);
}

void M2M::endTupletSplitBefore(VoiceSlot& slot, const NoteInfo& note)
{
    VoiceSlot::TupletSplit& run = slot.split;
    if (run.actual == 0)
        return;
    if (note.tuplet > 1 && note.actual == run.actual && note.normal == run.normal && note.base == run.base
        && note.dots == run.dots && slot.measureTime.positive())
        return;
    // A tuplet cut short in its bar: what its notes are written short of
    // the file is made up by hidden rests like any other shortfall (a bar
    // closed already was filled to its end), and as the file's time and
    // the written notes need not meet, the column ends at its own bar line.
    if (slot.measureTime.positive()) {
        if (run.owed.after(PartTime{ 1, divisionsOf(m_column.part) })) {
            slot.shortfall = slot.shortfall.joined(run.owed);
            slot.shortActual = slot.shortNormal = 0;
        }
        const int total = m2mPlanNotes(m2mSplitPlan(slot, run.actual, run.normal));
        if (total > 0 && run.notes % total != 0)
            m_column.inexact = true;
    }
    run = VoiceSlot::TupletSplit();
}

void M2M::flushShortfallBefore(int stave, int voice, const NoteInfo& note)
{
    const VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->shortfall.at <= 0)
        return;
    if (note.tuplet > 1 && note.actual == slot->shortActual && note.normal == slot->shortNormal)
        return;
    flushShortfall(stave, voice, false);
}

void M2M::flushShortfall(int stave, int voice, bool final)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->shortfall.at <= 0)
        return;
    const PartTime length = slot->shortfall;
    slot->shortfall = PartTime();
    slot->shortActual = slot->shortNormal = 0;
    // The clocks counted the file's durations already.
    const PartTime time = slot->time, measureTime = slot->measureTime;
    const PartTime before = slot->unsaid;
    const PartTime unsaid = fillRests(stave, voice, length);
    slot->time = time;
    slot->measureTime = measureTime;
    slot->unsaid = before;
    if (unsaid.at <= 0)
        return;
    // What no rest says waits for the voice's next notes, or at the bar's
    // end is said with what fills the voice up to the column's end (see
    // sayUnsaid).
    if (final) {
        slot->unsaid = slot->unsaid.joined(unsaid);
        slot->unsaidRounding = false;
        sayUnsaid(stave, voice);
    } else {
        slot->shortfall = unsaid;
    }
}

void M2M::sayUnsaid(int stave, int voice)
{
    VoiceSlot* slot = voiceSlot(stave, voice);
    if (!slot || slot->unsaid.at <= 0 || !restsSay(slot->unsaid))
        return;
    const PartTime length = slot->unsaid;
    slot->unsaid = PartTime();
    const PartTime time = slot->time, measureTime = slot->measureTime;
    fillRests(stave, voice, length);
    slot->time = time;
    slot->measureTime = measureTime;
}

bool M2M::restsSay(const PartTime& length)
{
    return length.saidByRests();
}
