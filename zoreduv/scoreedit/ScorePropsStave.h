#pragma once

#include "scoreedit/props/ScorePropsStaveGeneral.h"
#include "zoreduv_global.h"

#include <QColor>

// The format of the staves of a selection (ZoreduvDoc::getStaveProps and
// setStaveProps): extra distances and the line colour (invalid: different).
class ZOREDUV_EXPORT ScorePropsStave
{
public:
    ScorePropsStaveGeneral general;
    QColor color;

    ScorePropsStave() = default;
    ScorePropsStave(const ScorePropsStave& other) = default;
    ScorePropsStave(ScorePropsStave&& other) = default;
    ScorePropsStave& operator=(const ScorePropsStave& other) = default;
    ScorePropsStave& operator=(ScorePropsStave&& other) = default;
};
