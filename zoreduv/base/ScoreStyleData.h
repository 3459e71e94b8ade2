#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QVariantList>

class QSettings;

// The geometry a music font needs (lengths in layout units). The members are
// named after the settings keys under which a style is stored.
class ZOREDUV_EXPORT ScoreStyleData
{
public:
    QString FontName;
    bool SMuFL = false;
    int NoteSpaces[3];
    int HeadWidth[4];
    int LineWidth[3];
    int LegerLineJutOut = 10;
    int xStemDown[2];
    int yStemDown[2];
    int xStemUp[2];
    int yStemUp[2];
    int Bracket[18];   // bracket shape: dx, dy, width, hasEnds, then seven points of the top hook

    ScoreStyleData();
    ScoreStyleData(const ScoreStyleData &other);
    ScoreStyleData(ScoreStyleData &&other) noexcept;
    ScoreStyleData &operator=(const ScoreStyleData &other);
    ScoreStyleData &operator=(ScoreStyleData &&other) noexcept;
    ~ScoreStyleData();

    // Every member equal; font names compared case-sensitively.
    bool operator==(const ScoreStyleData &other) const;
    bool operator!=(const ScoreStyleData &other) const { return !(*this == other); }

    // Writes the style into the settings group `group` (below the current
    // group), or reads it from there. Reading starts from the defaults and
    // tolerates missing keys and short lists.
    void serialize(QSettings &settings, const QString &group, bool store);

private:
    static void readIntList(const QSettings &settings, const QString &key, int *fields, int count);
    static QVariantList intList(const int *fields, int count);
};
