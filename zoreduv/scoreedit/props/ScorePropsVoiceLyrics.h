#pragma once

#include "layout/ScoreFont.h"
#include "zoreduv_global.h"

#include <QList>
#include <QStringList>

#include <climits>

// The lyric settings of one voice, or the settings common to several
// selected voices: a field without a common value holds -1 (placement,
// yPlacement, centerY) or the _NO_ value (y0, dy), a verse font without one
// is an invalid ScoreFont; applying the record leaves those fields alone.
class ZOREDUV_EXPORT ScorePropsVoiceLyrics
{
public:
    static constexpr int _MIN_Y0 = -50;
    static constexpr int _MAX_Y0 = 100;
    static constexpr int _NO_Y0 = INT_MIN;
    static constexpr int _MIN_DY = -50;
    static constexpr int _MAX_DY = 50;
    static constexpr int _NO_DY = INT_MIN;

    QList<ScoreFont> verseFonts;   // the lyric font of each verse
    int placement = -1;            // index into placements()
    int yPlacement = -1;           // index into yPlacements()
    int centerY = -1;              // centre the lyric lines vertically: 1 yes, 0 no
    int y0 = 0;                    // distance of the first lyric line
    int dy = 0;                    // distance between lyric lines

    ScorePropsVoiceLyrics();
    ScorePropsVoiceLyrics(const ScorePropsVoiceLyrics& other);
    ScorePropsVoiceLyrics(ScorePropsVoiceLyrics&& other) noexcept;
    ScorePropsVoiceLyrics& operator=(const ScorePropsVoiceLyrics& other);
    ScorePropsVoiceLyrics& operator=(ScorePropsVoiceLyrics&& other) noexcept;
    ~ScorePropsVoiceLyrics();

    // Display names of the placement codes ("Auto", "Manuell") and of the
    // vertical placement codes ("Auto", "Über Zeile", "Unter Zeile").
    static QStringList placements();
    static QStringList yPlacements();
};
