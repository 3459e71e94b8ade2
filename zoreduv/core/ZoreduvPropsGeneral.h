#pragma once

#include "zoreduv_global.h"
#include "core/ScoreStyleContainer.h"

#include <QString>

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
    bool breathMarkMusicFont = false;  // "BreathMarkMusicFont"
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
};
