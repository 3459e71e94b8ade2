#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVector>

class QProcessEnvironment;
class ScoreStyleContainer;
class ScoreStyleData;

// Places a symbol of another music font where the library's reference glyph
// would sit: each glyph index has an alignment rule, and the offset moves the
// style font's glyph box onto the reference box by that rule. Boxes are the
// 256 glyph boxes at pixel size 1024 (see MusicFontRegistry); offsets are in
// the same units and callers scale them to their font size.
class ZOREDUV_EXPORT SymbolAlignment
{
public:
    enum Rule {
        CentreOnCentre = 0,       // centre on centre (also 4 to 6)
        BottomLeftCorner = 1,     // bottom-left corner on bottom-left corner
        BottomCentre = 2,         // bottom centre on bottom centre
        BottomRightCorner = 3,    // bottom-right corner on bottom-right corner
        LeftEdge = 7,             // left edge on left edge, no vertical shift
        HorizontalCentre = 8,     // horizontal centre on horizontal centre, no vertical shift
        RightEdge = 9             // right edge on right edge, no vertical shift
    };

    // The alignment rule of glyph index 0 to 255 (CentreOnCentre outside).
    static int rule(int glyph);

    // The offset that moves box `style` onto box `reference` by `rule`.
    static QPoint offset(const QRect& reference, const QRect& style, int rule);

    // The offset of glyph 0 to 255 of a style whose glyph boxes are
    // `styleBoxes`, against the reference boxes. (0, 0) for a style that is
    // not a SMuFL style, and (with a warning) for a glyph outside 0 to 255 or
    // box tables shorter than 256 entries.
    static QPoint symbolOffset(const ScoreStyleData& style, const QVector<QRect>& styleBoxes,
                               const QVector<QRect>& referenceBoxes, int glyph);

    // Whether the named font is a SMuFL font. The first of the managed styles,
    // then of the documents' styles, whose font name equals `name` (case
    // ignored) decides by its SMuFL flag; else the font counts as SMuFL when
    // its metadata file is installed in a SMuFL metadata folder of `env`.
    static bool isSMuFLFont(const QString& name, const ScoreStyleContainer& managedStyles,
                            const QList<ScoreStyleData>& documentStyles,
                            const QProcessEnvironment& env);

    // The SMuFL metadata folders ("<root>/SMuFL/Fonts") named by `env`:
    // COMMONPROGRAMFILES first, then the user's and the system's data folders.
    static QStringList metadataFolders(const QProcessEnvironment& env);

private:
    static const quint8 ms_rules[256];
};
