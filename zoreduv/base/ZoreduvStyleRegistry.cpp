/*
 * Supplies music-font styles by name or index and keeps one of them current together with its
 * glyph boxes. The built-in styles come from constant tables, further ones from an old INI file,
 * and loadStyleList puts both into the managed list inside m_props. Each lookup by name ends in
 * getStyle, which tries the managed list, the built-in table and the old file in that order and
 * falls back on built-in style 0. The old settings file has to be set before initStyles for its
 * styles to be listed. LoadStyle changes style, boxes and index together so that they stay in
 * step.
 */
#include "base/ZoreduvStyleRegistry.h"

#include "base/MusicFontRegistry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

#include <algorithm>
#include <iterator>

// Each row is copied whole into a style's Bracket array. The bracket member of the two tables
// below is an unchecked row number here, so it has to stay between 0 and 3.
const int ZoreduvStyleRegistry::ms_brackets[4][18] = {
    { -16, -16, 8, 1, -24, -16, 8, -16, 30, -32, 40, -48, 30, -32, 8, -4, -24, -4 },
    { -16, 0, 16, 1, -16, 0, -16, -24, 4, -48, 24, -48, -16, -48, -32, -24, -32, 0 },
    { 0, 12, 16, 0, -24, -16, 8, -16, 30, -32, 40, -48, 30, -32, 8, -4, -24, -4 },
    { -16, -16, 11, 1, -24, -16, 8, -12, 25, -32, 35, -32, 40, -32, 8, -4, -40, -4 },
};

// The position of a row matters: fixedStyleNames lists the names in this order and getStyle uses
// the position of a name as the row number. The first six rows also lend their font names to the
// rows of ms_legacy with the same index. QT_TRANSLATE_NOOP only marks a name for translation; the
// table keeps the source text.
const ZoreduvStyleRegistry::FixedRow ZoreduvStyleRegistry::ms_fixed[fixedStyleCount] = {
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "zovadav-Standard"), "zovadav3", false,
      { 508, 426, 307, 307 }, { 24, 21, 21 }, 0, -43, 307, 43, 0 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "dezent rundlich"), "zovadav alternativ 1", false,
      { 508, 426, 307, 307 }, { 32, 32, 24 }, 0, -43, 307, 43, 1 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "Kirchenlied"), "zovadav-Kirchenlied", false,
      { 507, 371, 315, 315 }, { 24, 24, 24 }, 10, -43, 315, 43, 2 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "Früherziehung"), "zovadav-Früherziehung", false,
      { 280, 258, 258, 258 }, { 36, 30, 24 }, 0, 0, 260, 0, 0 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "Renaissance"), "zovadav-Renaissance", false,
      { 491, 305, 305, 305 }, { 24, 24, 24 }, 0, -22, 307, 22, 0 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "zovadav-jazzy"), "zovadav-jazzy", false,
      { 508, 414, 302, 307 }, { 24, 24, 24 }, 0, -43, 307, 43, 3 },
    { QT_TRANSLATE_NOOP("ZoreduvImpl", "Bravura SMuFL"), "Bravura", true,
      { 529, 425, 295, 295 }, { 24, 21, 21 }, 0, -42, 295, 42, 0 },
};

// Carries neither font names nor head widths. Row i takes its font from row i of ms_fixed, so both
// tables must keep the same order for these six styles.
const ZoreduvStyleRegistry::LegacyRow ZoreduvStyleRegistry::ms_legacy[legacyFixedStyleCount] = {
    { { 24, 21, 21 }, 0, -43, 307, 43, 0 },
    { { 32, 32, 24 }, 0, -43, 307, 43, 1 },
    { { 24, 24, 24 }, 10, -43, 315, 43, 2 },
    { { 36, 30, 24 }, 0, 0, 260, 0, 0 },
    { { 24, 24, 24 }, 0, -22, 307, 22, 0 },
    { { 24, 24, 24 }, 0, -43, 307, 43, 3 },
};

// Both box lists start with 256 empty rectangles, so they can be indexed before a style is loaded,
// and initStyles can tell that the reference glyphs are still unmeasured.
ZoreduvStyleRegistry::ZoreduvStyleRegistry(const MusicFontRegistry* fonts)
    : m_fonts(fonts)
    , m_currentBoxes(glyphBoxCount)
    , m_referenceBoxes(glyphBoxCount)
{
}

ZoreduvStyleRegistry::~ZoreduvStyleRegistry() = default;

QStringList ZoreduvStyleRegistry::fixedStyleNames()
{
    QStringList names;
    for (const FixedRow& row : ms_fixed)
        names.append(QCoreApplication::translate("ZoreduvImpl", row.name));
    return names;
}

// Resets the target before filling it, so fields the table lacks get their defaults rather than
// values of an earlier style; loadStyleList and isFixedStyle reuse one object for several rows. A
// row holds one value for each stem pair, which goes into both entries.
void ZoreduvStyleRegistry::fillFixed(const FixedRow& row, ScoreStyleData* style)
{
    *style = ScoreStyleData();
    style->FontName = QString::fromUtf8(row.fontName);
    style->SMuFL = row.smufl;
    std::copy(std::begin(row.headWidth), std::end(row.headWidth), style->HeadWidth);
    std::copy(std::begin(row.lineWidth), std::end(row.lineWidth), style->LineWidth);
    style->xStemDown[0] = style->xStemDown[1] = row.xStemDown;
    style->yStemDown[0] = style->yStemDown[1] = row.yStemDown;
    style->xStemUp[0] = style->xStemUp[1] = row.xStemUp;
    style->yStemUp[0] = style->yStemUp[1] = row.yStemUp;
    std::copy(std::begin(ms_brackets[row.bracket]), std::end(ms_brackets[row.bracket]), style->Bracket);
}

void ZoreduvStyleRegistry::getFixedStyle(unsigned index, ScoreStyleData* style)
{
    // The index is unsigned, so a negative number converted by a caller arrives as a huge one and
    // is caught by this single test as well.
    if (index >= unsigned(fixedStyleCount))
        index = 0;
    fillFixed(ms_fixed[index], style);
    qDebug().noquote() << QStringLiteral("getFixedStyle sStyle->_fontname %1").arg(style->FontName);
}

void ZoreduvStyleRegistry::getLegacyFixedStyle(unsigned index, ScoreStyleData* style)
{
    if (index >= unsigned(legacyFixedStyleCount))
        index = 0;
    const LegacyRow& row = ms_legacy[index];
    *style = ScoreStyleData();   // note spaces, head widths and leger-line jut are the defaults
    style->FontName = QString::fromUtf8(ms_fixed[index].fontName);
    std::copy(std::begin(row.lineWidth), std::end(row.lineWidth), style->LineWidth);
    style->xStemDown[0] = style->xStemDown[1] = row.xStemDown;
    style->yStemDown[0] = style->yStemDown[1] = row.yStemDown;
    style->xStemUp[0] = style->xStemUp[1] = row.xStemUp;
    style->yStemUp[0] = style->yStemUp[1] = row.yStemUp;
    std::copy(std::begin(ms_brackets[row.bracket]), std::end(ms_brackets[row.bracket]), style->Bracket);
    qDebug().noquote() << QStringLiteral("getFixedStyle sStyle->_fontname %1").arg(style->FontName);
}

// Builds each legacy style in full and compares all the data, so a style whose font or measures
// were edited no longer matches. The ascending loop makes the lowest index win.
int ZoreduvStyleRegistry::legacyFixedStyleIndex(const ScoreStyleData& style)
{
    ScoreStyleData legacy;
    for (int i = 0; i < legacyFixedStyleCount; ++i) {
        getLegacyFixedStyle(unsigned(i), &legacy);
        if (legacy == style)
            return i;
    }
    return -1;
}

bool ZoreduvStyleRegistry::isFixedStyle(const ScoreStyleData& style)
{
    ScoreStyleData fixed;
    for (const FixedRow& row : ms_fixed) {
        fillFixed(row, &fixed);
        if (fixed == style)
            return true;
    }
    return false;
}

void ZoreduvStyleRegistry::setPropsGeneral(const ZoreduvPropsGeneral& props)
{
    // The previous properties are needed after the assignment, in case the new ones bring no
    // styles. That replacement has to come before the index check, which must use the final list:
    // with seven kept styles, an old index of 3 survives.
    const ZoreduvPropsGeneral old = m_props;
    m_props = props;
    if (m_props.styles.count() == 0) {
        m_props.styles = old.styles;
        m_props.styleID = old.styleID;
    }
    if (m_props.styleID < 0 || m_props.styleID >= m_props.styles.count())
        m_props.styleID = 0;
    // Loading only on a difference saves measuring the glyph boxes again when just other
    // preferences have changed.
    if (m_props.styles.count() > 0 && m_props.styles.data(m_props.styleID) != m_current)
        LoadStyle(m_props.styleID);
}

// Leaves the current style and its glyph boxes alone; only the properties, with the managed list
// and the index, are reset.
void ZoreduvStyleRegistry::resetPropsGeneral()
{
    m_props = ZoreduvPropsGeneral();
}

void ZoreduvStyleRegistry::initStyles()
{
    loadStyleList();
    m_props.styleID = 0;
    LoadStyle(0);
    // The box of glyph 65 serves as the sign that the reference glyphs were measured. As long as
    // it is empty, a later call tries again; without a font registry the boxes stay empty.
    if (m_referenceBoxes.value(65).isEmpty() && m_fonts)
        m_referenceBoxes = m_fonts->referenceGlyphBoxes();
}

// Returns whether "N" is a valid number, so a file with N = 0 gives true and no names. With N = 5
// and the keys 1, 2 and 4, the result is the names 1 and 2, an empty name for 3, name 4, and one
// more empty name for the missing rest.
bool ZoreduvStyleRegistry::readOldStyleNames(QStringList* names) const
{
    names->clear();
    if (m_oldSettingsFile.isEmpty())
        return false;
    QSettings settings(m_oldSettingsFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Styles"));
    bool ok = false;
    const int n = settings.value(QStringLiteral("N")).toInt(&ok);
    if (ok && n > 0) {
        // The count comes from the file: visit only the numbered keys the
        // group really holds. Keys up to N that are missing read as empty
        // names, which one empty entry stands for.
        int highest = 0;
        for (const QString& key : settings.childKeys()) {
            bool numeric = false;
            const int k = key.toInt(&numeric);
            // Comparing with the canonical spelling rejects keys such as "01", which parse as a
            // number but are not the key the loop below reads.
            if (numeric && k >= 1 && k <= n && key == QString::number(k))
                highest = std::max(highest, k);
        }
        for (int i = 1; i <= highest; ++i)
            names->append(settings.value(QStringLiteral("%1").arg(i)).toString());
        if (highest < n)
            names->append(QString());
    }
    settings.endGroup();
    return ok;
}

void ZoreduvStyleRegistry::loadStyleList()
{
    ScoreStyleContainer& styles = m_props.styles;
    styles.clear();
    const QStringList fixedNames = fixedStyleNames();
    ScoreStyleData style;
    for (int i = 0; i < fixedStyleCount; ++i) {
        fillFixed(ms_fixed[i], &style);
        styles.append(ScoreStyleNamed(fixedNames.at(i), style));
    }

    if (m_oldSettingsFile.isEmpty())
        return;
    QSettings settings(m_oldSettingsFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Styles"));
    if (settings.contains(QStringLiteral("N"))) {
        // The numbered keys in their numeric order ("10" after "9").
        QStringList keys = settings.childKeys();
        // "N" is the count, not a style, and would otherwise be taken for a style name.
        keys.removeAll(QStringLiteral("N"));
        std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
            bool okA = false, okB = false;
            const int na = a.toInt(&okA), nb = b.toInt(&okB);
            if (okA && okB)
                return na < nb;
            // Numeric keys come before all others; two non-numeric keys compare as equal and keep
            // their order through the stable sort.
            return okA && !okB;
        });
        for (const QString& key : qAsConst(keys)) {
            const QString name = settings.value(key).toString();
            // A built-in name in the old file is skipped, since the built-in style already stands
            // in the list under that name.
            if (fixedNames.contains(name))
                continue;
            // The name may lie beyond the count: with N = 3, a style named only under key 7 is not
            // among the names getLegacyStyle accepts. It is still listed, with default data.
            if (!getLegacyStyle(name, &style, nullptr))
                style = ScoreStyleData();
            styles.append(ScoreStyleNamed(name, style));
        }
    }
    settings.endGroup();
}

// The outputs are reset first, so they hold defaults and empty boxes when the name is not found. A
// name counts only if the "Styles" group lists it.
bool ZoreduvStyleRegistry::getLegacyStyle(const QString& name, ScoreStyleData* style,
                                          QVector<QRect>* boxes) const
{
    *style = ScoreStyleData();
    if (boxes)
        *boxes = QVector<QRect>(glyphBoxCount);

    QStringList names;
    if (!readOldStyleNames(&names) || !names.contains(name))
        return false;

    // A new settings object starts at the root of the file, so the name is not looked up inside
    // the "Styles" group.
    QSettings settings(m_oldSettingsFile, QSettings::IniFormat);
    style->serialize(settings, name, false);
    if (boxes)
        *boxes = glyphBoxes(*style);
    return true;
}

void ZoreduvStyleRegistry::getStyle(const QString& name, ScoreStyleData* style,
                                    QVector<QRect>* boxes) const
{
    qDebug().noquote() << QStringLiteral("getStyle %1").arg(name);
    QString way;
    const int managed = name.isEmpty() ? -1 : m_props.styles.indexOfName(name);
    const int fixed = name.isEmpty() ? -1 : fixedStyleNames().indexOf(name);
    if (name.isEmpty()) {
        way = QStringLiteral("no change");
        // The caller may pass the current style or its boxes as the target; there is nothing to
        // copy then.
        if (style != &m_current)
            *style = m_current;
        if (boxes && boxes != &m_currentBoxes)
            *boxes = m_currentBoxes;
        qDebug().noquote() << QStringLiteral("getStyle %1: %2").arg(way, style->FontName);
        return;
    }
    // The managed list goes first, so an edited style in it takes precedence over a built-in style
    // of the same name.
    if (managed >= 0) {
        way = QStringLiteral("managed");
        *style = m_props.styles.data(managed);
        } else if (fixed >= 0) {
        way = QStringLiteral("fixed");
        getFixedStyle(unsigned(fixed), style);
    } else if (getLegacyStyle(name, style, nullptr)) {
        way = QStringLiteral("legacy");
    } else {
        way = QStringLiteral("default");
        getFixedStyle(0, style);
    }
    if (boxes)
        *boxes = glyphBoxes(*style);
    qDebug().noquote() << QStringLiteral("getStyle %1: %2").arg(way, style->FontName);
}

// With an empty list, built-in style 0 becomes current and the index is 0, so there is a usable
// style in any case. Otherwise a bad index is replaced by 0 before the name is read.
void ZoreduvStyleRegistry::LoadStyle(int index)
{
    qDebug().noquote() << QStringLiteral("LoadStyle %1").arg(index);
    const int count = m_props.styles.count();
    if (count == 0) {
        getFixedStyle(0, &m_current);
        m_currentBoxes = glyphBoxes(m_current);
        m_props.styleID = 0;
        return;
    }
    const int valid = (index < 0 || index >= count) ? 0 : index;
    // Read the name into a copy: getStyle writes the current style itself.
    const QString name = m_props.styles.name(valid);
    ScoreStyleData style;
    QVector<QRect> boxes;
    getStyle(name, &style, &boxes);
    m_current = style;
    m_currentBoxes = boxes;
    m_props.styleID = valid;
}

void ZoreduvStyleRegistry::getStyleByIndex(int index, ScoreStyleData* style, QVector<QRect>* boxes) const
{
    const int count = m_props.styles.count();
    if (count == 0) {
        getStyle(fixedStyleNames().value(0), style, boxes);
        return;
    }
    getStyle(m_props.styles.name((index < 0 || index >= count) ? 0 : index), style, boxes);
}

int ZoreduvStyleRegistry::indexOfStyle(const ScoreStyleData& style) const
{
    return m_props.styles.indexOfData(style);
}

QStringList ZoreduvStyleRegistry::styleNames() const
{
    QStringList names;
    for (int i = 0; i < m_props.styles.count(); ++i)
        names.append(m_props.styles.name(i));
    return names;
}

// Without a registry the result still has 256 entries, all empty, so callers can index it by glyph
// in both cases.
QVector<QRect> ZoreduvStyleRegistry::glyphBoxes(const ScoreStyleData& style) const
{
    if (!m_fonts)
        return QVector<QRect>(glyphBoxCount);
    return m_fonts->glyphBoxes(style.FontName, style.SMuFL);
}
