/*
 * Pairs a ScoreStyleData value with a name, both held by value in public fields, so nothing here
 * keeps the name in step with the data's own FontName.
 */
#pragma once

#include "base/ScoreStyleData.h"
#include "zoreduv_global.h"

#include <QString>

// A music-font style with its name.
class ZOREDUV_EXPORT ScoreStyleNamed
{
public:
    QString name;
    ScoreStyleData data;

    ScoreStyleNamed();
    ScoreStyleNamed(const QString &name, const ScoreStyleData &data);
    ScoreStyleNamed(const ScoreStyleNamed &other);
    ScoreStyleNamed(ScoreStyleNamed &&other) noexcept;
    ScoreStyleNamed &operator=(const ScoreStyleNamed &other);
    ScoreStyleNamed &operator=(ScoreStyleNamed &&other) noexcept;
    ~ScoreStyleNamed();
};
