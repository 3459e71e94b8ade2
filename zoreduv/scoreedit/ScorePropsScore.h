#pragma once

#include "layout/ScoreFont.h"
#include "scoreedit/props/ScorePropsScoreGeneral.h"
#include "scoreedit/props/ScorePropsScoreSlurTie.h"
#include "zoreduv_global.h"

#include <QColor>

// The whole-score settings as ZoreduvDoc::getScoreProps fills them and
// ZoreduvDoc::setScoreProps applies them. The records are plain values; they
// never clamp: the limit constants are for the callers.

// How bar numbers are shown.
class ZOREDUV_EXPORT ScorePropsScoreBarNum
{
public:
    static constexpr int _MIN_nBarCountInterval = 1;
    static constexpr int _MAX_nBarCountInterval = 99;
    static constexpr int _MIN_BarCountLineWidth = 0;
    static constexpr int _MAX_BarCountLineWidth = 5;
    static constexpr int _MIN_BarDistX = -25;
    static constexpr int _MAX_BarDistX = 25;
    static constexpr int _MIN_BarDistY = -25;
    static constexpr int _MAX_BarDistY = 25;

    int atSystems = 0;            // a number at the start of every system
    int atInterval = 0;           // a number every nBarCountInterval bars
    int nBarCountInterval = 5;
    int frame = 0;                // 0 none, 1 rectangle, 2 ellipse
    int barCountLineWidth = 1;    // frame line width in tenths
    int barDistX = 0;             // offsets in half units
    int barDistY = 0;
    QColor lineColor;             // frame line colour
    QColor fillColor;             // its alpha is the fill opacity; alpha 0: not filled
    ScoreFont font;

    ScorePropsScoreBarNum();
    ScorePropsScoreBarNum(const ScorePropsScoreBarNum& other);
    ScorePropsScoreBarNum(ScorePropsScoreBarNum&& other);
    ScorePropsScoreBarNum& operator=(const ScorePropsScoreBarNum& other);
    ScorePropsScoreBarNum& operator=(ScorePropsScoreBarNum&& other);
    ~ScorePropsScoreBarNum();
};

// Horizontal spacing.
class ZOREDUV_EXPORT ScorePropsMetrics
{
public:
    static constexpr int _MIN_nRel = 50;
    static constexpr int _MAX_nRel = 100;
    static constexpr int _MIN_nAbs = 0;
    static constexpr int _MAX_nAbs = 32;
    // The name with two leading underscores is part of the exported interface.
    static constexpr int __MIN_nJustifyMinPerc = 1;
    static constexpr int _MAX_nJustifyMinPerc = 100;

    int nRel = 75;                // relative spacing
    int nAbs = 16;                // absolute spacing
    bool useLyricsSize = true;
    bool useRealSize = true;
    bool allowCompression = true;
    int nJustifyMinPerc = 25;     // the least fill in percent for justification

    ScorePropsMetrics() = default;
    ScorePropsMetrics(const ScorePropsMetrics& other) = default;
    ScorePropsMetrics(ScorePropsMetrics&& other) = default;
    ScorePropsMetrics& operator=(const ScorePropsMetrics& other) = default;
    ScorePropsMetrics& operator=(ScorePropsMetrics&& other) = default;
};

// Beam flattening.
class ZOREDUV_EXPORT ScorePropsScoreBeams
{
public:
    int flattenFrom = 0;
    int flattenTo = 0;
    int flattenFromMax = 0;
    int flattenToMax = 0;

    ScorePropsScoreBeams() = default;
    ScorePropsScoreBeams(const ScorePropsScoreBeams& other) = default;
    ScorePropsScoreBeams(ScorePropsScoreBeams&& other) = default;
    ScorePropsScoreBeams& operator=(const ScorePropsScoreBeams& other) = default;
    ScorePropsScoreBeams& operator=(ScorePropsScoreBeams&& other) = default;
};

// Compatibility switches of scores made by older versions.
class ZOREDUV_EXPORT ScorePropsScoreLegacy
{
public:
    bool legacyOctaveSign = false;
    bool legacyNoteSpacing = false;
    bool lyricsExtenderNoWrap = false;
    bool noCollisionManagement = false;
    bool noStemShortening = false;

    ScorePropsScoreLegacy() = default;
    ScorePropsScoreLegacy(const ScorePropsScoreLegacy& other) = default;
    ScorePropsScoreLegacy(ScorePropsScoreLegacy&& other) = default;
    ScorePropsScoreLegacy& operator=(const ScorePropsScoreLegacy& other) = default;
    ScorePropsScoreLegacy& operator=(ScorePropsScoreLegacy&& other) = default;

    // Whether any of the four compatibility switches is set (the octave sign does not count).
    bool isCompMode() const;
    // Sets the four compatibility switches; the octave sign stays.
    void setCompMode(bool on);
};

// The whole-score settings.
class ZOREDUV_EXPORT ScorePropsScore
{
public:
    ScorePropsScoreGeneral general;
    ScorePropsScoreBarNum barNum;
    ScorePropsMetrics metrics;
    ScorePropsScoreBeams beams;
    ScorePropsScoreSlurTie slurTie;
    ScorePropsScoreLegacy legacy;

    ScorePropsScore();
    ScorePropsScore(const ScorePropsScore& other);
    ScorePropsScore(ScorePropsScore&& other);
    ScorePropsScore& operator=(const ScorePropsScore& other);
    ScorePropsScore& operator=(ScorePropsScore&& other);
    ~ScorePropsScore();
};
