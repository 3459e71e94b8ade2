#pragma once

#include "zoreduv_global.h"

#include <QSharedPointer>
#include <QString>

class HarmonyData;

// A harmony symbol's text and data as the harmony operations exchange them.
// The data is shared: copies of a record share it, and the last one to let
// go frees it. A setter gives every harmony its own clone.
class ZOREDUV_EXPORT ScorePropsHarmony
{
public:
    QString text;                       // empty when the selected harmonies differ
    QSharedPointer<HarmonyData> data;   // the first harmony's data; null by default

    ScorePropsHarmony();
    ScorePropsHarmony(const ScorePropsHarmony& other);
    ScorePropsHarmony(ScorePropsHarmony&& other);
    ScorePropsHarmony& operator=(const ScorePropsHarmony& other);
    ScorePropsHarmony& operator=(ScorePropsHarmony&& other);
    ~ScorePropsHarmony();
};
