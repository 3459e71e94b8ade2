#pragma once

#include "layout/ScoreFont.h"
#include "zoreduv_global.h"

// The general formatting options of a score's layout as the host and the
// score-format dialogs read and change them.
class ZOREDUV_EXPORT ScorePropsScoreGeneral
{
public:
    static constexpr int _MIN_MELISM_DIST = 1;
    static constexpr int _MAX_MELISM_DIST = 50;
    static constexpr int _DEF_MELISM_DIST = 10;

    bool systemSeparators = false;
    bool noModernKeyChange = false;
    bool modernBreve = true;
    int pageJustified = 0;          // 0 none, 1 all pages except the last, 2 all
    int styleIndex = -1;            // in the library's style list; -1 when no listed style equals it
    ScoreFont font;                 // font of instrument names; invalid by default
    int instrumentNameAlign = 1;    // 0 left, 1 centre, 2 right
    int melismDist = _DEF_MELISM_DIST;
    bool maySkipHyphens = false;

    ScorePropsScoreGeneral();
    ScorePropsScoreGeneral(const ScorePropsScoreGeneral &other);
    ScorePropsScoreGeneral(ScorePropsScoreGeneral &&other);
    ScorePropsScoreGeneral &operator=(const ScorePropsScoreGeneral &other);
    ScorePropsScoreGeneral &operator=(ScorePropsScoreGeneral &&other);
    ~ScorePropsScoreGeneral();
};
