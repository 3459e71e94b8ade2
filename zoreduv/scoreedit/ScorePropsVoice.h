#pragma once

#include "scoreedit/props/ScorePropsVoiceLyrics.h"
#include "zoreduv_global.h"

// The format of the voices of a selection (ZoreduvDoc::getVoiceProps and
// setVoiceProps): stem direction and lyrics settings.

class ZOREDUV_EXPORT ScorePropsVoiceStem
{
public:
    int stemDir = -1;   // 0 stems up, 1 automatic, 2 stems down; -1 different

    ScorePropsVoiceStem() = default;
    ScorePropsVoiceStem(const ScorePropsVoiceStem& other) = default;
    ScorePropsVoiceStem(ScorePropsVoiceStem&& other) = default;
    ScorePropsVoiceStem& operator=(const ScorePropsVoiceStem& other) = default;
    ScorePropsVoiceStem& operator=(ScorePropsVoiceStem&& other) = default;
};

class ZOREDUV_EXPORT ScorePropsVoice
{
public:
    ScorePropsVoiceStem stem;
    ScorePropsVoiceLyrics lyrics;

    ScorePropsVoice();
    ScorePropsVoice(const ScorePropsVoice& other);
    ScorePropsVoice(ScorePropsVoice&& other);
    ScorePropsVoice& operator=(const ScorePropsVoice& other);
    ScorePropsVoice& operator=(ScorePropsVoice&& other);
    ~ScorePropsVoice();
};
