/*
 * Converts between seconds, rhythm positions in whole notes and places in the score. Going in, the
 * beat table turns a time into a rhythm position, which becomes ticks and then a system with a
 * time inside it; going back, the same steps run in reverse. Results on the way back are held
 * between 0 and the end of the score or recording.
 */
#include "document/RecogDoc.h"

#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A quarter is 384 ticks, 1/32 is 48 and a triplet eighth (1/12) is 128, all whole numbers.
constexpr int RecogDocScorePos_ticksPerWhole = 1536;
constexpr double RecogDocScorePos_longest = 1.0e6; // whole notes

} // namespace

void RecogDoc::timeToScorePos(TPos& out, const ZoreduvDoc* doc, double time, int stave, int voice) const
{
    // Limited as a double (far beyond any score) before it becomes a fraction.
    const double r = m_beatTable.timeToRhythmT(time);
    // NaN compares false with both bounds and would pass std::clamp, so it is caught first.
    const double limited = std::isnan(r) ? 0.0 : std::clamp(r, 0.0, RecogDocScorePos_longest);
    const CFraction rhythmT = CFraction::fromDouble(limited);
    rhythmTToScorePos(out, doc, rhythmT, stave, voice);
}

void RecogDoc::rhythmTToScorePos(TPos& out, const ZoreduvDoc* doc, CFraction rhythmT, int stave, int voice)
{
    const CFraction r = std::max(rhythmT, CFraction(0, 1));
    const double ticks = std::round(r.toDouble() * RecogDocScorePos_ticksPerWhole);
    const int absTime = int(std::min(ticks, double(std::numeric_limits<int>::max())));
    int system = 0;
    int timeInSystem = 0;
    out = TPos();
    if (!doc)
        return;
    doc->absTimeToSysTime(absTime, system, timeInSystem, false);
    out.SetFromSysTime(doc, system, timeInSystem, stave, voice);
}

CFraction RecogDoc::scorePosToRhythmT(const ZoreduvDoc* doc, const TPos& pos, bool columnTime) const
{
    if (!doc)
        return CFraction(0, 1);
    if (pos.system < 0)
        return CFraction(0, 1);
    TPos valid = pos;
    valid.MakeValid(doc);
    if (columnTime)
        valid.column = pos.column;
    if (valid.system < 0)
        return CFraction(0, 1);
    const int ticks = valid.GetSysTime(doc, columnTime) + doc->systemAbsTime0(valid.system);
    const CFraction r(ticks, RecogDocScorePos_ticksPerWhole);
    // std::clamp needs low <= high, hence the inner max for a negative scoreEnd.
    return std::clamp(r, CFraction(0, 1), std::max(CFraction(0, 1), m_voiceChords.scoreEnd));
}

double RecogDoc::scorePosToTime(const ZoreduvDoc* doc, const TPos& pos, bool columnTime) const
{
    const double t = m_beatTable.rhythmTToTime(scorePosToRhythmT(doc, pos, columnTime).toDouble());
    return std::clamp(t, 0.0, std::max(0.0, m_duration));
}
