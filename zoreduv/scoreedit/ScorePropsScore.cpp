/*
 * Defines the special members of two settings records and the compatibility logic of the legacy
 * record. Copies and moves go member by member, so no value is checked or limited on the way.
 */
#include "scoreedit/ScorePropsScore.h"

ScorePropsScoreBarNum::ScorePropsScoreBarNum() = default;
ScorePropsScoreBarNum::ScorePropsScoreBarNum(const ScorePropsScoreBarNum& other) = default;
ScorePropsScoreBarNum::ScorePropsScoreBarNum(ScorePropsScoreBarNum&& other) = default;
ScorePropsScoreBarNum& ScorePropsScoreBarNum::operator=(const ScorePropsScoreBarNum& other) = default;
ScorePropsScoreBarNum& ScorePropsScoreBarNum::operator=(ScorePropsScoreBarNum&& other) = default;
ScorePropsScoreBarNum::~ScorePropsScoreBarNum() = default;

bool ScorePropsScoreLegacy::isCompMode() const
{
    // One switch is enough: noStemShortening alone gives true, legacyOctaveSign alone gives false.
    return legacyNoteSpacing || lyricsExtenderNoWrap || noCollisionManagement || noStemShortening;
}

void ScorePropsScoreLegacy::setCompMode(bool on)
{
    // All four take the same value, so a mixed state is lost: with one switch set, passing the
    // result of isCompMode back in turns on the other three.
    legacyNoteSpacing = on;
    lyricsExtenderNoWrap = on;
    noCollisionManagement = on;
    noStemShortening = on;
}

// A new object takes the initializers of its six records, such as 75 for nRel and 16 for nAbs.
ScorePropsScore::ScorePropsScore() = default;
ScorePropsScore::ScorePropsScore(const ScorePropsScore& other) = default;
ScorePropsScore::ScorePropsScore(ScorePropsScore&& other) = default;
ScorePropsScore& ScorePropsScore::operator=(const ScorePropsScore& other) = default;
ScorePropsScore& ScorePropsScore::operator=(ScorePropsScore&& other) = default;
ScorePropsScore::~ScorePropsScore() = default;
