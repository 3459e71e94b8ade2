#pragma once

#include "base/ScoreStyleContainer.h"
#include "zoreduv_global.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QSettings;

// The library-wide preferences. The comments name the settings keys under
// which each member is stored.
class ZOREDUV_EXPORT ZoreduvPropsGeneral
{
public:
    static constexpr int _MIN_AUTO_BK_TIME = 1;
    static constexpr int _MAX_AUTO_BK_TIME = 60;
    static constexpr int _MIN_DRAW_OBJ_STEP = 1;
    static constexpr int _MAX_DRAW_OBJ_STEP = 64;

    ScoreStyleContainer styles;        // "scoreStyles" / "StyleList"
    int styleID = 0;                   // "styleID" (stored as the value + 1)
    bool backup = false;               // "backup"
    bool autoBackup = false;           // "autoBackup"
    int autoBkTime = 1;                // "autoBkTime"
    int drawObjStep = 16;              // "drawObjStep"
    bool leftRightShift = true;        // "leftRightShift"
    bool transposeClef = false;        // "transposeClef"
    bool transposeKey = false;         // "transposeKey"
    int breathMarkMusicFont = 0;       // "BreathMarkMusicFont": 0 no font, 1 music font, 2 breath-sign font
    int breathMarkCode = 44;           // "BreathMarkCode" (the comma)
    QString font;                      // "Font"
    int fontSize = 12;                 // "FontSize"
    bool fontBold = false;             // "FontBold"
    bool fontItalic = false;           // "FontItalic"
    QString breathSignFont;            // "BreathSignFont"
    int breathSignFontSize = 12;       // "BreathSignFontSize"
    bool breathSignFontBold = false;   // "BreathSignFontBold"
    bool breathSignFontItalic = false; // "BreathSignFontItalic"
    int charSet = 0;                   // "CharSet"

    ZoreduvPropsGeneral();
    ZoreduvPropsGeneral(const ZoreduvPropsGeneral &other);
    ZoreduvPropsGeneral(ZoreduvPropsGeneral &&other) noexcept;
    ZoreduvPropsGeneral &operator=(const ZoreduvPropsGeneral &other);
    ZoreduvPropsGeneral &operator=(ZoreduvPropsGeneral &&other) noexcept;
    ~ZoreduvPropsGeneral();

    // Writes every field into the settings group `group`, or reads them from
    // there (starting from the defaults; missing keys give defaults).
    void serialize(QSettings &settings, const QString &group, bool store);
    // Takes the breath-mark settings, the text font and the character set
    // from the "Defaults" group of an old settings file (INI); false, and
    // nothing changed, when the file lacks a value or holds a malformed one.
    bool importZovadavDat(const QString &path);

    // The 19 character sets as "NAME number", and their numbers in that order.
    static QStringList charsetStrings();
    static QVector<int> charsets();
};
