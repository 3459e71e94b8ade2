#pragma once

#include "base/ScoreStyleData.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

// The layout values the formatting passes of the model read, reached from a
// voice or a note object. Objects outside a score (tests, clipboard pieces)
// get the defaults a new score has.
namespace ModelLayout {

// The constant base gap of the metrics, in 1/256 of a line distance.
constexpr int BaseGap = 80;
// The line distance of a stave outside a score.
constexpr int DefaultLineDist = 180;

inline Score* scoreOf(const VozOvudo* voice)
{
    return (voice && voice->stave && voice->stave->system) ? voice->stave->system->score : nullptr;
}

inline Score* scoreOf(const NoteObj* obj)
{
    return obj ? scoreOf(obj->voice) : nullptr;
}

// More than one part shown: paired system settings use their first member.
inline bool multiPart(const Score* score)
{
    return !score || score->layout.SingleFlag(2);
}

// The normal staff-line distance of the score in the current part mode.
inline int normalLineDist(const Score* score)
{
    if (!score)
        return DefaultLineDist;
    return multiPart(score) ? score->layout.normalLineDist : score->layout.normalLineDistSingle;
}

inline int lineDist(const NoteObj* obj)
{
    return (obj && obj->voice && obj->voice->stave) ? obj->voice->stave->LineDist() : DefaultLineDist;
}

// Barline mode of a stave's layout: bit 0 internal barlines, bit 1 barlines
// continued to the next stave; a stave without layout draws internal ones.
inline int barlineMode(const Stave* stave)
{
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    return layout ? layout->barlineMode : 1;
}

// Exact order of two score times (tuplet times compared without truncation): <0, 0, >0.
inline int compareTimes(const TTime& a, const TTime& b)
{
    const long long l = (long long)a.Value() * b.Divisor();
    const long long r = (long long)b.Value() * a.Divisor();
    return l < r ? -1 : (l > r ? 1 : 0);
}

// The score options the formatting reads, with a new score's defaults.
struct Options
{
    bool legacyNoteSpacing = false;
    bool modernKeyChange = true;
    bool noCollisionManagement = false;
    bool noStemShortening = false;
    bool useRealSize = true;
    bool useLyricsSize = true;
    bool maySkipHyphens = false;
    bool lyricsExtenderNoWrap = false;
    bool allowCompression = false;
    int justifyMinPerc = 25;
};

inline Options options(const Score* score)
{
    Options o;
    if (!score)
        return o;
    o.legacyNoteSpacing = score->layout.legacyNoteSpacing;
    o.modernKeyChange = !score->layout.noModernKeyChange;
    o.noCollisionManagement = score->layout.noCollisionManagement;
    o.noStemShortening = score->layout.noStemShortening;
    o.useRealSize = score->useRealSize;
    o.useLyricsSize = score->useLyricsSize;
    o.maySkipHyphens = score->layout.maySkipHyphens;
    o.lyricsExtenderNoWrap = score->layout.lyricsExtenderNoWrap;
    o.allowCompression = score->allowCompression;
    o.justifyMinPerc = score->justifyMinPerc;
    return o;
}

// The music-font geometry of the score's style (the default style outside a score).
ZOREDUV_EXPORT const ScoreStyleData& style(const Score* score);

// The spacing table entry of a duration step (-1 breve ... 8), in 1/256 of a
// line distance; steps beyond the table take its last entry.
ZOREDUV_EXPORT int spacing(const Score* score, int step);

// Width of a shown accidental kind in 1/32 of a line distance (the layout's
// glyph measure; the fixed legacy width outside a score).
ZOREDUV_EXPORT int accidentalWidth(const Score* score, int kind, bool rightEdge);

} // namespace ModelLayout
