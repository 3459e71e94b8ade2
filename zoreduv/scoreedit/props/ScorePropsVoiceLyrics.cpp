/*
 * Supplies the lyric record's copy and move operations and the display names of its placement
 * codes. The names are translated anew at each call, so a list fetched earlier does not follow a
 * later change of language.
 */
#include "scoreedit/props/ScorePropsVoiceLyrics.h"

#include <QCoreApplication>

ScorePropsVoiceLyrics::ScorePropsVoiceLyrics() = default;
ScorePropsVoiceLyrics::ScorePropsVoiceLyrics(const ScorePropsVoiceLyrics& other) = default;
ScorePropsVoiceLyrics::ScorePropsVoiceLyrics(ScorePropsVoiceLyrics&& other) noexcept = default;
ScorePropsVoiceLyrics& ScorePropsVoiceLyrics::operator=(const ScorePropsVoiceLyrics& other) = default;
ScorePropsVoiceLyrics& ScorePropsVoiceLyrics::operator=(ScorePropsVoiceLyrics&& other) noexcept = default;
ScorePropsVoiceLyrics::~ScorePropsVoiceLyrics() = default;

QStringList ScorePropsVoiceLyrics::placements()
{
    // The order gives the codes their meaning: placement 1 is "Manuell", while -1, no common
    // value, has no entry here.
    return QStringList {
        QCoreApplication::translate("ScorePropsVoiceLyrics", "Auto"),
        QCoreApplication::translate("ScorePropsVoiceLyrics", "Manuell")
    };
}

QStringList ScorePropsVoiceLyrics::yPlacements()
{
    return QStringList {
        QCoreApplication::translate("ScorePropsVoiceLyrics", "Auto"),
        QCoreApplication::translate("ScorePropsVoiceLyrics", "Über Zeile"),
        QCoreApplication::translate("ScorePropsVoiceLyrics", "Unter Zeile")
    };
}
