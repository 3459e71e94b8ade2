#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

class ScoreFontData;

// A text font of a score with its colour and the number of places that use
// it. The colour and the count are shared between copies until one of them
// changes. A font is valid when its colour is; an invalid value stands for
// "no common font" when several objects are edited at once.
class ZOREDUV_EXPORT ScoreFont
{
public:
    ScoreFont();
    ScoreFont(const QFont& font, const QColor& color, int count);
    ScoreFont(const ScoreFont& other);
    ~ScoreFont();
    ScoreFont& operator=(const ScoreFont& other);

    QFont font;

    QColor color() const;
    void setColor(const QColor& color);
    int count() const;
    void setCount(int count);
    bool isValid() const;

    // Equal font and colour; the count does not take part.
    bool operator==(const ScoreFont& other) const;
    bool operator!=(const ScoreFont& other) const { return !(*this == other); }
    // Orders by description.
    bool operator<(const ScoreFont& other) const;

    // "Family, 12 pt, fett, kursiv"; empty for an invalid font.
    QString description() const;
    // A square of the colour; a null icon for an invalid font or black.
    QIcon icon() const;

    // The colour of a packed 0x00BBGGRR value, alpha 255.
    static QColor colorFromRef(int colorRef);

    // The fonts of a font table as a list: entries equal to an earlier one
    // are not repeated, their count is added to that one's instead.
    static QList<ScoreFont> fontCache(const QList<ScoreFont>& tableEntries);
    // The fonts of the library's font table (empty without a library instance).
    static QList<ScoreFont> fontCache();

private:
    QSharedDataPointer<ScoreFontData> d;
};
