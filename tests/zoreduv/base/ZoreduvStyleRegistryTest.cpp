/*
 * Checks which styles the registry lists, how a style name or index is turned into style data, and
 * how an old settings file is merged into the list. The fixture builds a new registry over a
 * temporary folder and names the old file there, but leaves loading to the test, because a file
 * has to be written before initStyles or loadStyleList runs. The helpers above it write such a
 * file and supply one style value that the tests compare against. The last two tests do without
 * the fixture: one drives the style data's own reading and writing, the other goes through the
 * Zoreduv object.
 */
#include "base/MusicFontRegistry.h"
#include "api/Zoreduv.h"
#include "base/SMuFLCodeTable.h"
#include "base/ScoreStyleContainer.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Collects the debug lines written while it lives.
class StyleRegistryLogCapture
{
public:
    // Qt's message handler is a plain function pointer without a context argument, so the lines
    // sit in a static list. Clearing it here keeps lines of an earlier capture out, but it also
    // means that two captures alive at once would share and clear the same list.
    StyleRegistryLogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&handler); }
    ~StyleRegistryLogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines() { return s_lines; }

private:
    // The previous handler is not called from here, so messages are only stored while the capture
    // lives.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines.append(text); }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList StyleRegistryLogCapture::s_lines;

// Sets a string, a flag, a plain number and entries in three arrays, so a loss in any of these
// kinds of field can show up in a comparison. The head width of 600 also differs from the 280 to
// 529 of the built-in styles, so it cannot be mistaken for one of them.
ScoreStyleData styleRegistryTestStyle()
{
    ScoreStyleData style;
    style.FontName = QStringLiteral("Bravura");
    style.SMuFL = true;
    style.HeadWidth[0] = 600;
    style.LineWidth[2] = 40;
    style.Bracket[17] = 99;
    style.LegerLineJutOut = 12;
    return style;
}

// An old settings file with a "Styles" group.
void writeOldSettingsFile(const QString& path, const QStringList& names, bool withCount = true)
{
    // The names go under the keys 1 to n, not 0 to n-1. For { "Mein Stil", "Leer" } the group
    // holds N=2, 1=Mein Stil and 2=Leer. With withCount false only N is left out; the numbered
    // keys are still written.
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Styles"));
    if (withCount)
        settings.setValue(QStringLiteral("N"), names.size());
    for (int i = 0; i < names.size(); ++i)
        settings.setValue(QString::number(i + 1), names.at(i));
    // QSettings keys are relative to the open group, so it has to be closed before the styles are
    // written, or their groups would land inside "Styles".
    settings.endGroup();
    // Both style groups are written whatever the names list says. A test can thus list a name that
    // has no values, such as "Leer". "Kirchenlied" gets a font that differs from the built-in
    // style of that name, so a test can tell which of the two was used.
    ScoreStyleData mine = styleRegistryTestStyle();
    mine.serialize(settings, QStringLiteral("Mein Stil"), true);
    ScoreStyleData church;
    church.FontName = QStringLiteral("Something else");
    church.serialize(settings, QStringLiteral("Kirchenlied"), true);
    settings.sync();
}

} // namespace

// Each test gets its own registry and folder, so nothing one test loads or writes reaches the
// next.
class ZoreduvStyleRegistryTest : public ::testing::Test
{
protected:
    // Only the path is set here; the file does not exist until a test writes it. If the folder
    // cannot be created, the failed ASSERT ends SetUp and the test body is skipped.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_fonts.reset(new MusicFontRegistry);
        m_registry.reset(new ZoreduvStyleRegistry(m_fonts.get()));
        m_registry->setOldSettingsFile(m_dir.filePath(QStringLiteral("zovadav.dat")));
    }

    // Members are destroyed in reverse order. The registry holds a raw pointer to the fonts, so it
    // has to be declared after them and go first.
    QTemporaryDir m_dir;
    std::unique_ptr<MusicFontRegistry> m_fonts;
    std::unique_ptr<ZoreduvStyleRegistry> m_registry;
};

TEST_F(ZoreduvStyleRegistryTest, BuiltInStylesWithoutOldFile)
{
    m_registry->initStyles();
    // With no old file on disk the list is exactly the built-in names. Their order matters, since
    // the position of a name is its style index in the other tests.
    EXPECT_EQ(m_registry->styleNames(), ZoreduvStyleRegistry::fixedStyleNames());
    EXPECT_EQ(m_registry->styleNames(),
              QStringList({ "zovadav-Standard", "dezent rundlich", "Kirchenlied", "Früherziehung",
                            "Renaissance", "zovadav-jazzy", "Bravura SMuFL" }));
    EXPECT_EQ(m_registry->propsGeneral().styleID, 0);
    EXPECT_EQ(m_registry->currentStyle().FontName, QStringLiteral("zovadav3"));
    EXPECT_FALSE(m_registry->referenceGlyphBoxes().at(65).isEmpty());

    ScoreStyleData style;
    // One row for each built-in style and one for the first index past the end, which must repeat
    // the values of row 0. The stem columns are compared with entry 1 of their arrays, the other
    // columns with entry 0.
    const struct {
        unsigned index;
        const char* font;
        int headWidth0;
        int lineWidth0;
        int xStemDown;
        int yStemUp;
        int bracket0;
    } cases[] = {
        { 0, "zovadav3", 508, 24, 0, 43, -16 },
        { 1, "zovadav alternativ 1", 508, 32, 0, 43, -16 },
        { 2, "zovadav-Kirchenlied", 507, 24, 10, 43, 0 },
        { 3, "zovadav-Früherziehung", 280, 36, 0, 0, -16 },
        { 4, "zovadav-Renaissance", 491, 24, 0, 22, -16 },
        { 5, "zovadav-jazzy", 508, 24, 0, 43, -16 },
        { 6, "Bravura", 529, 24, 0, 42, -16 },
        { 7, "zovadav3", 508, 24, 0, 43, -16 },   // out of range: style 0
    };
    for (const auto& c : cases) {
        ZoreduvStyleRegistry::getFixedStyle(c.index, &style);
        EXPECT_EQ(style.FontName, QString::fromUtf8(c.font)) << c.index;
        EXPECT_EQ(style.HeadWidth[0], c.headWidth0) << c.index;
        EXPECT_EQ(style.LineWidth[0], c.lineWidth0) << c.index;
        EXPECT_EQ(style.xStemDown[1], c.xStemDown) << c.index;
        EXPECT_EQ(style.yStemUp[1], c.yStemUp) << c.index;
        EXPECT_EQ(style.Bracket[0], c.bracket0) << c.index;
        EXPECT_EQ(style.NoteSpaces[0], 64) << c.index;
        // Styles keep the flag of their table: only the Bravura style is SMuFL.
        EXPECT_EQ(style.SMuFL, c.index == 6) << c.index;
        EXPECT_TRUE(ZoreduvStyleRegistry::isFixedStyle(style)) << c.index;
    }
    // A default-constructed style matches none of the built-in ones, so isFixedStyle cannot just
    // return true.
    EXPECT_FALSE(ZoreduvStyleRegistry::isFixedStyle(ScoreStyleData()));
}

TEST_F(ZoreduvStyleRegistryTest, LegacyBuiltInStylesFindTheirIndex)
{
    // The legacy tables are a set apart from the current ones: their first head width is 512,
    // while the current standard style has 508. Each must be found again by its values alone.
    ScoreStyleData style;
    for (unsigned i = 0; i < ZoreduvStyleRegistry::legacyFixedStyleCount; ++i) {
        ZoreduvStyleRegistry::getLegacyFixedStyle(i, &style);
        EXPECT_EQ(style.HeadWidth[0], 512);
        EXPECT_EQ(ZoreduvStyleRegistry::legacyFixedStyleIndex(style), int(i));
    }
    // An index past the legacy table falls back to style 0, so the lookup gives 0, not 9.
    ZoreduvStyleRegistry::getLegacyFixedStyle(9, &style);
    EXPECT_EQ(ZoreduvStyleRegistry::legacyFixedStyleIndex(style), 0);
    ZoreduvStyleRegistry::getFixedStyle(0, &style);
    // A current built-in style is not a legacy one, and -1 reports that no entry matches.
    EXPECT_EQ(ZoreduvStyleRegistry::legacyFixedStyleIndex(style), -1);
}

TEST_F(ZoreduvStyleRegistryTest, GetStyleByEveryRoute)
{
    // The file has to exist before initStyles, which is what brings "Mein Stil" into the managed
    // list for the third route below.
    writeOldSettingsFile(m_registry->oldSettingsFile(), { "Mein Stil" });
    m_registry->initStyles();

    ScoreStyleData style;
    QVector<QRect> boxes;
    // Created after initStyles, so the log holds only what the getStyle calls write.
    StyleRegistryLogCapture log;

    m_registry->getStyle(QStringLiteral("Bravura SMuFL"), &style, &boxes);
    EXPECT_EQ(style.FontName, QStringLiteral("Bravura"));
    EXPECT_TRUE(style.SMuFL);
    // ASSERT stops the test here, because at(65) below needs a vector of the full size.
    ASSERT_EQ(boxes.size(), 256);
    EXPECT_EQ(boxes, m_fonts->glyphBoxes(QStringLiteral("Bravura"), true));
    EXPECT_FALSE(boxes.at(65).isEmpty());

    // An unknown name is no error: it gives built-in style 0, and the log line names the route
    // taken and the font chosen.
    m_registry->getStyle(QStringLiteral("no such style"), &style, &boxes);
    ScoreStyleData standard;
    ZoreduvStyleRegistry::getFixedStyle(0, &standard);
    EXPECT_EQ(style, standard);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("getStyle default: zovadav3")));
    // The library's own font is drawn through the SMuFL font: its symbols are not blank.
    EXPECT_FALSE(boxes.at(65).isEmpty());

    m_registry->getStyle(QStringLiteral("Mein Stil"), &style, &boxes);
    EXPECT_EQ(style, styleRegistryTestStyle());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("getStyle managed: Bravura")));

    // An empty name stands for the current style, and the boxes returned are the current ones too.
    m_registry->getStyle(QString(), &style, &boxes);
    EXPECT_EQ(style, m_registry->currentStyle());
    EXPECT_EQ(boxes, m_registry->currentGlyphBoxes());
}

TEST_F(ZoreduvStyleRegistryTest, OldSettingsFileAddsItsOwnStylesOnce)
{
    // The three names cover three cases: a style with its own values, a name that a built-in style
    // already has, and a name without any values.
    writeOldSettingsFile(m_registry->oldSettingsFile(), { "Mein Stil", "Kirchenlied", "Leer" });
    m_registry->loadStyleList();

    QStringList expected = ZoreduvStyleRegistry::fixedStyleNames();
    // The seven built-in styles keep the indexes 0 to 6. "Mein Stil" follows at 7 and "Leer" at 8,
    // since "Kirchenlied" is already in the list and takes no new place.
    expected << QStringLiteral("Mein Stil") << QStringLiteral("Leer");
    EXPECT_EQ(m_registry->styleNames(), expected);

    const ScoreStyleContainer& styles = m_registry->propsGeneral().styles;
    EXPECT_EQ(styles.data(7), styleRegistryTestStyle());
    EXPECT_EQ(styles.data(8), ScoreStyleData()) << "a name without values gets the defaults";
    ScoreStyleData church;
    ZoreduvStyleRegistry::getFixedStyle(2, &church);
    EXPECT_EQ(styles.data(2), church) << "the built-in style wins over the file's";

    ScoreStyleData legacy;
    EXPECT_TRUE(m_registry->getLegacyStyle(QStringLiteral("Mein Stil"), &legacy, nullptr));
    EXPECT_FALSE(m_registry->getLegacyStyle(QStringLiteral("Unbekannt"), &legacy, nullptr));
    // The failed lookup resets its output: legacy held the values of "Mein Stil" from the call
    // before and must now equal the defaults.
    EXPECT_EQ(legacy, ScoreStyleData());
}

TEST_F(ZoreduvStyleRegistryTest, OldSettingsFileWithoutCountAddsNothing)
{
    // The key 1 and the values of "Mein Stil" are in the file, yet without N neither the style
    // list nor the legacy lookup finds the name.
    writeOldSettingsFile(m_registry->oldSettingsFile(), { "Mein Stil" }, false);
    m_registry->loadStyleList();
    EXPECT_EQ(m_registry->styleNames(), ZoreduvStyleRegistry::fixedStyleNames());
    ScoreStyleData style;
    EXPECT_FALSE(m_registry->getLegacyStyle(QStringLiteral("Mein Stil"), &style, nullptr));
}

TEST_F(ZoreduvStyleRegistryTest, DamagedStyleCountOfOldFileIsBoundedByItsKeys)
{
    // A damaged file announces far more styles than it holds.
    writeOldSettingsFile(m_registry->oldSettingsFile(), { "Mein Stil", "Leer" });
    {
        // Reopens the file and replaces only N. The inner block ends this object before the
        // registry looks at the file.
        QSettings settings(m_registry->oldSettingsFile(), QSettings::IniFormat);
        // This is the largest 32-bit int. The two real names have to come out all the same,
        // without a list that grows towards that count.
        settings.setValue(QStringLiteral("Styles/N"), 2147483647);
        settings.sync();
    }
    m_registry->initStyles();

    QStringList expected = ZoreduvStyleRegistry::fixedStyleNames();
    expected << QStringLiteral("Mein Stil") << QStringLiteral("Leer");
    // The missing keys add no empty entries to the style list, although the legacy lookup below
    // does find the empty name.
    EXPECT_EQ(m_registry->styleNames(), expected);

    ScoreStyleData style;
    EXPECT_TRUE(m_registry->getLegacyStyle(QStringLiteral("Mein Stil"), &style, nullptr));
    EXPECT_EQ(style, styleRegistryTestStyle());
    EXPECT_TRUE(m_registry->getLegacyStyle(QStringLiteral("Leer"), &style, nullptr));
    EXPECT_FALSE(m_registry->getLegacyStyle(QStringLiteral("Unbekannt"), &style, nullptr));
    // The keys up to N that the file lacks read as empty names.
    EXPECT_TRUE(m_registry->getLegacyStyle(QString(), &style, nullptr));
}

TEST_F(ZoreduvStyleRegistryTest, OldFileNamesAreTheKeysOneToN)
{
    writeOldSettingsFile(m_registry->oldSettingsFile(), { "Mein Stil", "Leer" });
    {
        QSettings settings(m_registry->oldSettingsFile(), QSettings::IniFormat);
        // Lowers the count while key 2 stays in the file, so the test shows that N and not the
        // stored keys sets the end.
        settings.setValue(QStringLiteral("Styles/N"), 1);
        settings.sync();
    }
    ScoreStyleData style;
    EXPECT_TRUE(m_registry->getLegacyStyle(QStringLiteral("Mein Stil"), &style, nullptr));
    // "Leer" lies under key 2, beyond the count.
    EXPECT_FALSE(m_registry->getLegacyStyle(QStringLiteral("Leer"), &style, nullptr));
    // Every key up to N is present: no empty name.
    EXPECT_FALSE(m_registry->getLegacyStyle(QString(), &style, nullptr));
}

TEST_F(ZoreduvStyleRegistryTest, SetPropsGeneral)
{
    m_registry->initStyles();

    // An empty list keeps the managed list and index.
    ZoreduvPropsGeneral props;
    // Index 5 would be valid in the managed list of seven. That it stays 0 shows the index is
    // ignored along with the empty list, not corrected as out of range; the backup flag is still
    // taken over.
    props.styleID = 5;
    props.backup = true;
    m_registry->setPropsGeneral(props);
    EXPECT_EQ(m_registry->styleNames().size(), 7);
    EXPECT_EQ(m_registry->propsGeneral().styleID, 0);
    EXPECT_TRUE(m_registry->propsGeneral().backup);

    // A new list whose current entry differs from the current style loads it.
    props = m_registry->propsGeneral();
    // The list has seven entries, 0 to 6, so the appended one gets index 7.
    props.styles.append(ScoreStyleNamed(QStringLiteral("Eigener"), styleRegistryTestStyle()));
    props.styleID = 7;
    m_registry->setPropsGeneral(props);
    EXPECT_EQ(m_registry->currentStyle(), styleRegistryTestStyle());
    EXPECT_EQ(m_registry->indexOfStyle(styleRegistryTestStyle()), 7);

    // A bad index becomes 0.
    props.styleID = 42;
    // props still carries the list of eight, so only the index is bad, and the current style has
    // to change back from the own one to style 0.
    m_registry->setPropsGeneral(props);
    EXPECT_EQ(m_registry->propsGeneral().styleID, 0);
    EXPECT_EQ(m_registry->currentStyle().FontName, QStringLiteral("zovadav3"));

    ScoreStyleData style;
    // An index past the list gives the standard style. The lookup of 7 still works while the
    // current index is 0, and null is accepted for the boxes.
    m_registry->getStyleByIndex(99, &style, nullptr);
    EXPECT_EQ(style.FontName, QStringLiteral("zovadav3"));
    m_registry->getStyleByIndex(7, &style, nullptr);
    EXPECT_EQ(style, styleRegistryTestStyle());
}

TEST_F(ZoreduvStyleRegistryTest, BuiltInStylesCannotBeRemoved)
{
    m_registry->initStyles();
    ScoreStyleContainer styles = m_registry->propsGeneral().styles;
    styles.append(ScoreStyleNamed(QStringLiteral("Eigener"), styleRegistryTestStyle()));
    EXPECT_TRUE(styles.isFixed(0));
    EXPECT_FALSE(styles.isFixed(7));
    // These three calls must change nothing: 0 is a built-in style, and -1 and 8 lie outside the
    // valid range 0 to 7. Only the own entry at 7 can go.
    styles.removeAt(0);
    styles.removeAt(-1);
    styles.removeAt(8);
    EXPECT_EQ(styles.count(), 8);
    styles.removeAt(7);
    EXPECT_EQ(styles.count(), 7);
}

TEST(ScoreStyleDataSerialize, RoundTripAndTolerantReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("styles.ini")), QSettings::IniFormat);

    ScoreStyleData written = styleRegistryTestStyle();
    // The last argument picks the direction: true writes the style to the named group, false reads
    // it.
    written.serialize(settings, QStringLiteral("a"), true);
    ScoreStyleData defaults;
    defaults.serialize(settings, QStringLiteral("b"), true);
    settings.sync();

    ScoreStyleData read;
    read.serialize(settings, QStringLiteral("a"), false);
    EXPECT_EQ(read, written);
    // read still holds the values of "a", so this also checks that every compared field is
    // overwritten by the second read.
    read.serialize(settings, QStringLiteral("b"), false);
    EXPECT_EQ(read, defaults);

    // A group without keys gives the defaults and leaves the group where it was.
    settings.beginGroup(QStringLiteral("outer"));
    // Filled with non-default values first, so that a field left untouched by the read would show.
    read = written;
    read.serialize(settings, QStringLiteral("empty"), false);
    EXPECT_EQ(read, ScoreStyleData());
    EXPECT_EQ(settings.group(), QStringLiteral("outer"));
    settings.endGroup();

    // Only the word "true" counts, in either case. A plain QVariant conversion would take "1" and
    // also "no" as true, so the flag cannot be read with toBool on the stored string.
    const struct {
        const char* smufl;
        bool expected;
    } flags[] = { { "TRUE", true }, { "true", true }, { "1", false }, { "no", false } };
    for (const auto& f : flags) {
        settings.setValue(QStringLiteral("c/SMuFL"), QString::fromLatin1(f.smufl));
        read.serialize(settings, QStringLiteral("c"), false);
        EXPECT_EQ(read.SMuFL, f.expected) << f.smufl;
    }

    // Lists of the wrong length are read as far as they go. HeadWidth has two values, so entries 2
    // and 3 keep their default 307; LineWidth has one, so entry 1 keeps 21. From Bracket's values
    // 0 to 19, entry 17 must be 17.
    settings.setValue(QStringLiteral("d/HeadWidth"), QVariantList { 1, 2 });
    QVariantList bracket;
    for (int i = 0; i < 20; ++i)
        bracket << i;
    settings.setValue(QStringLiteral("d/Bracket"), bracket);
    settings.setValue(QStringLiteral("d/LineWidth"), QVariantList { 5 });
    settings.sync();
    QSettings reread(dir.filePath(QStringLiteral("styles.ini")), QSettings::IniFormat);
    read.serialize(reread, QStringLiteral("d"), false);
    EXPECT_EQ(read.HeadWidth[0], 1);
    EXPECT_EQ(read.HeadWidth[1], 2);
    EXPECT_EQ(read.HeadWidth[2], 307);
    EXPECT_EQ(read.HeadWidth[3], 307);
    EXPECT_EQ(read.Bracket[17], 17);
    EXPECT_EQ(read.LineWidth[0], 5);
    EXPECT_EQ(read.LineWidth[1], 21);
}

TEST(ZoreduvStyles, FacadeReadsTheOldSettingsFileOfTheConfigurationFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeOldSettingsFile(dir.filePath(QStringLiteral("zovadav.dat")), { "Mein Stil" });

    Zoreduv lib;
    // The built-in names are there before initStyles is called.
    EXPECT_EQ(lib.styleNames().size(), 7);
    // The folder has to be set before initStyles, which looks there for the old file. Only the
    // folder is passed; the file name is the library's own.
    lib.setSpecialDir(Zoreduv::SpecialDirConfigData, dir.path());
    lib.initStyles();
    EXPECT_EQ(lib.styleNames().last(), QStringLiteral("Mein Stil"));

    // Starts from the current settings so that the style list goes back together with the index;
    // with an empty list the index would be ignored.
    ZoreduvPropsGeneral props = lib.propsGeneral();
    props.styleID = 7;
    lib.setPropsGeneral(props);
    EXPECT_EQ(lib.propsGeneral().styleID, 7);
    EXPECT_EQ(lib.propsGeneral().styles.data(7), styleRegistryTestStyle());
}
