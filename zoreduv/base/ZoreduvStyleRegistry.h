#pragma once

#include "base/ScoreStyleData.h"
#include "base/ZoreduvPropsGeneral.h"
#include "zoreduv_global.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

class MusicFontRegistry;

// The music-font styles of the library: seven built-in styles, the styles an
// old settings file defines, and the managed list kept in the general
// properties. One style is current; it comes with the boxes of its 256 symbol
// glyphs (at pixel size 1024), as do the reference glyph boxes the symbol
// alignment measures against.
//
// Styles keep the font name and SMuFL flag their table, file or host gave;
// how a library font family is drawn with the SMuFL font is the music-font
// registry's business (MusicFontRegistry::symbolGlyph).
class ZOREDUV_EXPORT ZoreduvStyleRegistry
{
public:
    static constexpr int fixedStyleCount = 7;
    static constexpr int legacyFixedStyleCount = 6;
    static constexpr int glyphBoxCount = 256;

    // `fonts` measures the glyph boxes; without it all boxes stay empty.
    explicit ZoreduvStyleRegistry(const MusicFontRegistry* fonts = nullptr);
    ~ZoreduvStyleRegistry();

    ZoreduvStyleRegistry(const ZoreduvStyleRegistry&) = delete;
    ZoreduvStyleRegistry& operator=(const ZoreduvStyleRegistry&) = delete;

    // Display names of the built-in styles, translated.
    static QStringList fixedStyleNames();
    // Built-in style `index` (an index above 6 gives style 0).
    static void getFixedStyle(unsigned index, ScoreStyleData* style);
    // The styles of the legacy binary score format (an index above 5 gives 0).
    static void getLegacyFixedStyle(unsigned index, ScoreStyleData* style);
    // 0 to 5: the first legacy built-in style equal to `style`; else -1.
    static int legacyFixedStyleIndex(const ScoreStyleData& style);
    // Whether `style` equals one of the seven built-in styles.
    static bool isFixedStyle(const ScoreStyleData& style);

    // The old settings file (INI format) with its "Styles" group; only read.
    QString oldSettingsFile() const { return m_oldSettingsFile; }
    void setOldSettingsFile(const QString& path) { m_oldSettingsFile = path; }

    // The general properties with the managed style list and current index.
    const ZoreduvPropsGeneral& propsGeneral() const { return m_props; }
    // Takes new general properties; an empty style list keeps the old list
    // and index, a bad index becomes 0, and the style at the index becomes
    // current when its data differ from the current style.
    void setPropsGeneral(const ZoreduvPropsGeneral& props);
    // Back to default general properties (no managed styles).
    void resetPropsGeneral();

    const ScoreStyleData& currentStyle() const { return m_current; }
    const QVector<QRect>& currentGlyphBoxes() const { return m_currentBoxes; }
    const QVector<QRect>& referenceGlyphBoxes() const { return m_referenceBoxes; }

    // Refills the managed list, makes style 0 current and measures the
    // reference glyphs when that has not happened yet.
    void initStyles();
    // The seven built-in styles, then the old settings file's own styles.
    void loadStyleList();
    // The style the old settings file defines under `name`; false when it
    // defines none (the out values are then the defaults). `boxes` may be null.
    bool getLegacyStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const;
    // A style by name: the current one for an empty name, else a managed,
    // built-in or old-file style, else built-in style 0. `boxes` may be null.
    void getStyle(const QString& name, ScoreStyleData* style, QVector<QRect>* boxes) const;
    // Makes managed style `index` current (style 0 for a bad index).
    void LoadStyle(int index);
    // getStyle with the name of managed style `index` (0 when out of range).
    void getStyleByIndex(int index, ScoreStyleData* style, QVector<QRect>* boxes) const;
    // Index of the first managed style with equal data; -1 when none.
    int indexOfStyle(const ScoreStyleData& style) const;
    // Display names of the managed styles in list order.
    QStringList styleNames() const;

    // The 256 glyph boxes of a style's music font.
    QVector<QRect> glyphBoxes(const ScoreStyleData& style) const;

private:
    struct FixedRow {
        const char* name;
        const char* fontName;
        bool smufl;
        int headWidth[4];
        int lineWidth[3];
        int xStemDown, yStemDown, xStemUp, yStemUp;   // both entries of each pair are equal
        int bracket;                                  // row of ms_brackets
    };
    struct LegacyRow {
        int lineWidth[3];
        int xStemDown, yStemDown, xStemUp, yStemUp;
        int bracket;
    };

    static void fillFixed(const FixedRow& row, ScoreStyleData* style);
    bool readOldStyleNames(QStringList* names) const;

    static const FixedRow ms_fixed[fixedStyleCount];
    static const LegacyRow ms_legacy[legacyFixedStyleCount];
    static const int ms_brackets[4][18];

    const MusicFontRegistry* m_fonts;
    QString m_oldSettingsFile;
    ZoreduvPropsGeneral m_props;
    ScoreStyleData m_current;
    QVector<QRect> m_currentBoxes;
    QVector<QRect> m_referenceBoxes;
};
