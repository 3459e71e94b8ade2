/*
 * Moves the general preferences between memory and QSettings, and takes a few of them over from an
 * older INI file. A store writes the plain values first and then the style list in a nested group;
 * a read resets the object, reads the values in the same layout and finally fits the style index
 * to the list it found. Keys and offsets therefore have to match on both sides of serialize. The
 * import works on a copy and replaces the object only once every number has parsed. The
 * character-set list is fixed text from which the numbers are derived.
 */
#include "base/ZoreduvPropsGeneral.h"

#include <QSettings>

#include <algorithm>

// Only the two font names are set here; the numbers and flags get their defaults from the
// initialisers in the class definition. Reading settings relies on both, because it takes its
// fallbacks from a newly constructed object.
ZoreduvPropsGeneral::ZoreduvPropsGeneral()
    : font(QStringLiteral("Times New Roman")), breathSignFont(QStringLiteral("Times New Roman"))
{
}

ZoreduvPropsGeneral::ZoreduvPropsGeneral(const ZoreduvPropsGeneral &other) = default;
ZoreduvPropsGeneral::ZoreduvPropsGeneral(ZoreduvPropsGeneral &&other) noexcept = default;
ZoreduvPropsGeneral &ZoreduvPropsGeneral::operator=(const ZoreduvPropsGeneral &other) = default;
ZoreduvPropsGeneral &ZoreduvPropsGeneral::operator=(ZoreduvPropsGeneral &&other) noexcept = default;
ZoreduvPropsGeneral::~ZoreduvPropsGeneral() = default;

namespace {

// Accepts the mode both as a number and as a boolean. The words have to be tested before toInt,
// which would turn the text "true" into 0 instead of 1. So "true" gives 1, "false" gives 0 and "2"
// gives 2; text that is no number ends up as 0.
int propsGeneralBreathMarkMode(const QVariant &value)
{
    const QString text = value.toString();
    if (text == QLatin1String("false"))
        return 0;
    if (text == QLatin1String("true"))
        return 1;
    return value.toInt();
}

} // namespace

void ZoreduvPropsGeneral::serialize(QSettings &settings, const QString &group, bool store)
{
    settings.beginGroup(group);
    if (store) {
        // Stored one higher than in memory, and the read subtracts the 1 again: index 0 is written
        // as 1. Changing the offset on one side only would shift the selected style with each
        // store and read.
        settings.setValue(QStringLiteral("styleID"), styleID + 1);
        settings.setValue(QStringLiteral("backup"), backup);
        settings.setValue(QStringLiteral("autoBackup"), autoBackup);
        settings.setValue(QStringLiteral("autoBkTime"), autoBkTime);
        settings.setValue(QStringLiteral("drawObjStep"), drawObjStep);
        settings.setValue(QStringLiteral("leftRightShift"), leftRightShift);
        settings.setValue(QStringLiteral("transposeClef"), transposeClef);
        settings.setValue(QStringLiteral("transposeKey"), transposeKey);
        settings.setValue(QStringLiteral("BreathMarkMusicFont"), breathMarkMusicFont);
        settings.setValue(QStringLiteral("BreathMarkCode"), breathMarkCode);
        settings.setValue(QStringLiteral("Font"), font);
        settings.setValue(QStringLiteral("FontSize"), fontSize);
        settings.setValue(QStringLiteral("FontBold"), fontBold);
        settings.setValue(QStringLiteral("FontItalic"), fontItalic);
        settings.setValue(QStringLiteral("BreathSignFont"), breathSignFont);
        settings.setValue(QStringLiteral("BreathSignFontSize"), breathSignFontSize);
        settings.setValue(QStringLiteral("BreathSignFontBold"), breathSignFontBold);
        settings.setValue(QStringLiteral("BreathSignFontItalic"), breathSignFontItalic);
        settings.setValue(QStringLiteral("CharSet"), charSet);

        settings.beginGroup(QStringLiteral("scoreStyles"));
        // An empty key removes everything in the current group, here "scoreStyles". Without it,
        // styles deleted or renamed since the last store would leave their old entries behind. It
        // must stay after beginGroup, or it would wipe the preferences written just above.
        settings.remove(QString());
        QStringList names;
        for (int i = 0; i < styles.count(); ++i) {
            styles.data(i).serialize(settings, styles.name(i), true);
            names.append(styles.name(i));
        }
        // The names are kept as a list of their own because it records the order of the styles;
        // the read walks this list, and styleID is a position in it.
        settings.setValue(QStringLiteral("StyleList"), names);
        settings.endGroup();
        settings.endGroup();
        return;
    }

    *this = ZoreduvPropsGeneral();
    // The members were just reset, which also empties the style list, so the loop below can append
    // without doubling entries on a repeated read. This second default object supplies the
    // fallbacks.
    const ZoreduvPropsGeneral d;
    styleID = settings.value(QStringLiteral("styleID"), d.styleID + 1).toInt() - 1;
    backup = settings.value(QStringLiteral("backup"), d.backup).toBool();
    autoBackup = settings.value(QStringLiteral("autoBackup"), d.autoBackup).toBool();
    autoBkTime = settings.value(QStringLiteral("autoBkTime"), d.autoBkTime).toInt();
    drawObjStep = settings.value(QStringLiteral("drawObjStep"), d.drawObjStep).toInt();
    leftRightShift = settings.value(QStringLiteral("leftRightShift"), d.leftRightShift).toBool();
    transposeClef = settings.value(QStringLiteral("transposeClef"), d.transposeClef).toBool();
    transposeKey = settings.value(QStringLiteral("transposeKey"), d.transposeKey).toBool();
    breathMarkMusicFont = propsGeneralBreathMarkMode(
        settings.value(QStringLiteral("BreathMarkMusicFont"), d.breathMarkMusicFont));
    breathMarkCode = settings.value(QStringLiteral("BreathMarkCode"), d.breathMarkCode).toInt();
    font = settings.value(QStringLiteral("Font"), d.font).toString();
    fontSize = settings.value(QStringLiteral("FontSize"), d.fontSize).toInt();
    fontBold = settings.value(QStringLiteral("FontBold"), d.fontBold).toBool();
    fontItalic = settings.value(QStringLiteral("FontItalic"), d.fontItalic).toBool();
    breathSignFont = settings.value(QStringLiteral("BreathSignFont"), d.breathSignFont).toString();
    breathSignFontSize = settings.value(QStringLiteral("BreathSignFontSize"), d.breathSignFontSize).toInt();
    breathSignFontBold = settings.value(QStringLiteral("BreathSignFontBold"), d.breathSignFontBold).toBool();
    breathSignFontItalic = settings.value(QStringLiteral("BreathSignFontItalic"), d.breathSignFontItalic).toBool();
    charSet = settings.value(QStringLiteral("CharSet"), d.charSet).toInt();

    settings.beginGroup(QStringLiteral("scoreStyles"));
    const QStringList names = settings.value(QStringLiteral("StyleList")).toStringList();
    for (const QString &name : names) {
        ScoreStyleData data;
        data.serialize(settings, name, false);
        styles.append(ScoreStyleNamed(name, data));
    }
    settings.endGroup();
    // The index can only be checked once the styles are loaded. With seven styles a stored 9 is
    // read as 8 and lowered to 6, a stored 0 is read as -1 and raised to 0, and an empty list
    // gives 0.
    styleID = styles.count() == 0 ? 0 : std::max(0, std::min(styleID, styles.count() - 1));
    settings.endGroup();
}

// Expects two comma-separated lists, which QSettings splits into string lists, and one single
// value. BreathMark must have at least four entries though only the first two are used; Font holds
// name, size, bold and italic. The styles, the backup options and the breath-sign font stay as
// they are.
bool ZoreduvPropsGeneral::importZovadavDat(const QString &path)
{
    QSettings old(path, QSettings::IniFormat);
    old.beginGroup(QStringLiteral("Defaults"));
    const QStringList breath = old.value(QStringLiteral("BreathMark")).toStringList();
    const QStringList fontList = old.value(QStringLiteral("Font")).toStringList();
    const QVariant charSetValue = old.value(QStringLiteral("CharSet"));
    old.endGroup();
    if (breath.size() < 4 || fontList.size() < 4 || !charSetValue.isValid())
        return false;

    // Parsing goes into a copy, with one flag per number, so that a bad last field cannot leave
    // this object half changed.
    ZoreduvPropsGeneral copy = *this;
    bool ok[6] = {false, false, false, false, false, false};
    // Any number other than 0 counts as 1 here, so an import yields mode 0 or 1 but not 2.
    copy.breathMarkMusicFont = breath.at(0).trimmed().toInt(&ok[0]) != 0 ? 1 : 0;
    copy.breathMarkCode = breath.at(1).trimmed().toInt(&ok[1]);
    copy.font = fontList.at(0);
    copy.fontSize = fontList.at(1).trimmed().toInt(&ok[2]);
    copy.fontBold = fontList.at(2).trimmed().toInt(&ok[3]) != 0;
    copy.fontItalic = fontList.at(3).trimmed().toInt(&ok[4]) != 0;
    copy.charSet = charSetValue.toString().trimmed().toInt(&ok[5]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return false;
    *this = copy;
    return true;
}

QStringList ZoreduvPropsGeneral::charsetStrings()
{
    return QStringList {
        QStringLiteral("ANSI_CHARSET 0"), QStringLiteral("DEFAULT_CHARSET 1"), QStringLiteral("SYMBOL_CHARSET 2"),
        QStringLiteral("SHIFTJIS_CHARSET 128"), QStringLiteral("HANGEUL_CHARSET 129"), QStringLiteral("GB2312_CHARSET 134"),
        QStringLiteral("CHINESEBIG5_CHARSET 136"), QStringLiteral("OEM_CHARSET 255"), QStringLiteral("JOHAB_CHARSET 130"),
        QStringLiteral("HEBREW_CHARSET 177"), QStringLiteral("ARABIC_CHARSET 178"), QStringLiteral("GREEK_CHARSET 161"),
        QStringLiteral("TURKISH_CHARSET 162"), QStringLiteral("VIETNAMESE_CHARSET 163"), QStringLiteral("THAI_CHARSET 222"),
        QStringLiteral("EASTEUROPE_CHARSET 238"), QStringLiteral("RUSSIAN_CHARSET 204"), QStringLiteral("MAC_CHARSET 77"),
        QStringLiteral("BALTIC_CHARSET 186")
    };
}

// Takes the second space-separated part of each entry, so "SHIFTJIS_CHARSET 128" gives 128. Both
// lists have the same order, and a position in one can be used in the other. An entry must keep
// exactly one space between name and number; two would give an empty part and thus 0.
QVector<int> ZoreduvPropsGeneral::charsets()
{
    QVector<int> numbers;
    for (const QString &text : charsetStrings())
        numbers.append(text.section(QLatin1Char(' '), 1, 1).toInt());
    return numbers;
}
