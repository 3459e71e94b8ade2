#pragma once

#include "drawobj/props/DrawObjPropsRectEllipse.h"
#include "zoreduv_global.h"

#include <QString>

#include <climits>

class DrawObjProps;

// Simple and rich texts.
class ZOREDUV_EXPORT DrawObjPropsText
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _FONTSIZE_TRISTATE = INT_MIN;
    static constexpr int _ALIGN_TRISTATE = INT_MIN;
    static constexpr int _FRAMEDIST_TRISTATE = INT_MIN;
    static constexpr int _MIN_FRAMEDIST = 0;
    static constexpr int _MAX_FRAMEDIST = 1000;

    DrawObjProps *parent = nullptr;   // the record that holds this group (not owned)
    QString text;                     // the text, or for rich text its UTF-8 HTML
    int textMixed = 0;                // 1 when merged texts differed
    QString fontFamily;
    int fontSize = INT_MIN;           // point size
    int bold = 0;                     // flags: 0, 1, -1 mixed; bold means a weight above 57
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int alignment = 1;                // 1 left, 2 right, 4 centred
    int frameDist = 16;
    DrawObjPropsRectEllipse frame;    // kind -1 when the text has no frame
    int changedAttribute = 0;         // the one attribute an editor changed: 1 text, 2 family, 4 size,
                                      // 8 bold, 16 italic, 32 underline, 64 strike-out, 512 colour

    DrawObjPropsText();
    DrawObjPropsText(const DrawObjPropsText &other);
    DrawObjPropsText(DrawObjPropsText &&other) noexcept;
    DrawObjPropsText &operator=(const DrawObjPropsText &other);
    DrawObjPropsText &operator=(DrawObjPropsText &&other) noexcept;
    ~DrawObjPropsText();

    void setParent(DrawObjProps *p) { parent = p; }

    // Folds another text group in; both groups must point at their records,
    // whose object types tell simple texts (3) from rich texts (4).
    DrawObjPropsText &operator<<(const DrawObjPropsText &other);
    // The plain text of a rich text's HTML when the record holds a rich
    // text; otherwise the stored text.
    QString htmlToText() const;

private:
    void markFontMixed();
    void mergeLayout(const DrawObjPropsText &other);
    void takeLayout(const DrawObjPropsText &other);
};
