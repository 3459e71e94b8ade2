/*
 * Exercises what the library offers around the score itself: file types, clipboard, colours,
 * symbol codes, script icons. Tests that need library state create a local Zoreduv, and some reach
 * behind it through ZoreduvImpl::instance(). State is shared between facades, so an object left
 * alive by one test would spoil the defaults the next one expects. Environment variables are set
 * before the library is created and restored after it is gone. Documents and pictures are built by
 * small helpers, so a test can compare text, undo steps or a pixel.
 */
#include "base/SMuFLCodeTable.h"
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvClipboard.h"
#include "base/ZoreduvColors.h"
#include "icons/IconProvider.h"
#include "icons/MultiDirIconProvider.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets an environment variable for as long as it lives, then restores it.
class ServicesEnv
{
public:
    // The old value is read in the initialiser list, so it is saved before the body overwrites the
    // variable.
    ServicesEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // Only m_had can tell a variable that was unset from one that was set but empty, because
    // qgetenv gives an empty array for both.
    ~ServicesEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A document of runs (text, font family), one paragraph per "\n" inside a run.
void servicesRuns(QTextDocument& document, const QList<QPair<QString, QString>>& runs)
{
    QTextCursor cursor(&document);
    for (const auto& run : runs) {
        QTextCharFormat format;
        format.setFont(QFont(run.second));
        // Empty parts are kept, so a run that begins with "\n" starts a new paragraph at once.
        const QStringList paragraphs = run.first.split(QLatin1Char('\n'));
        for (int i = 0; i < paragraphs.size(); ++i) {
            // The first part continues the current paragraph. "A\nC" therefore gives one
            // insertBlock, between A and C, and the new block also carries the font of the run.
            if (i > 0)
                cursor.insertBlock(QTextBlockFormat(), format);
            cursor.insertText(paragraphs.at(i), format);
        }
    }
    // Building the text leaves undo steps of its own. With them cleared, the only step a test can
    // find is the one made by the code it checks.
    document.clearUndoRedoStacks();
}

// One pixel is enough because the test pictures have a single flat colour. The middle is taken
// from the real image size, which may differ from the size asked for.
QColor servicesCenter(const QIcon& icon, int size)
{
    const QImage img = icon.pixmap(QSize(size, size)).toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test, and it needs a function that
// returns void.
void servicesPng(const QString& path, int size, const QColor& color)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path));
}

} // namespace

TEST(ZoreduvServices, MimeTypeByExtension)
{
    // The upper-case entries show that the case of the extension does not matter. Plain and
    // compressed MusicXML have different types, while .xml and .musicxml share one.
    const struct {
        const char* file;
        const char* type;
    } cases[] = {
        { "a.zrdx", "application/zrdx" },
        { "a.OND", "application/x-ondivo" },
        { "a.mid", "audio/midi" },
        { "a.midi", "audio/midi" },
        { "a.musicxml", "application/vnd.recordare.musicxml+xml" },
        { "a.xml", "application/vnd.recordare.musicxml+xml" },
        { "score.MXL", "application/vnd.recordare.musicxml" },
        { "a.pdf", "application/pdf" },
        { "a.txt", "" },
        { "zrdx", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zoreduv::mimeTypeForFile(QString::fromLatin1(c.file)), QString::fromLatin1(c.type)) << c.file;
}

TEST(ZoreduvServices, ClipboardFormatsOfTheLibrary)
{
    Zoreduv lib;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Later lines dereference the pointer, so the test has to stop here when there is no
    // clipboard.
    ASSERT_NE(clipboard, nullptr);

    auto* notes = new QMimeData;
    notes->setData(ZoreduvClipboard::notesFormat(), "<notes/>");
    // The clipboard takes ownership of the data, so nothing is deleted here and each stage
    // allocates a new object.
    clipboard->setMimeData(notes);
    EXPECT_TRUE(lib.clipboardHasNotes());
    EXPECT_FALSE(lib.clipboardHasSections());
    EXPECT_FALSE(ZoreduvClipboard::hasDrawObjs());
    // A known start value shows that svgFormat leaves its output alone when it finds no SVG. The
    // suffix pointer may be null in that case.
    QString format = QStringLiteral("unchanged");
    EXPECT_FALSE(ZoreduvClipboard::svgFormat(&format, nullptr));
    EXPECT_EQ(format, QStringLiteral("unchanged"));

    auto* svg = new QMimeData;
    svg->setData(QStringLiteral("image/svg+xml-compressed"), "x");
    svg->setData(ZoreduvClipboard::sectionsFormat(), "<sections/>");
    clipboard->setMimeData(svg);
    EXPECT_FALSE(lib.clipboardHasNotes());
    EXPECT_TRUE(lib.clipboardHasSections());
    QString suffix;
    EXPECT_TRUE(ZoreduvClipboard::svgFormat(&format, &suffix));
    EXPECT_EQ(format, QStringLiteral("image/svg+xml-compressed"));
    EXPECT_EQ(suffix, QStringLiteral("svgz"));

    svg = new QMimeData;
    // Both SVG types are offered, with the compressed one added first. The plain one must still
    // win, so the order of insertion does not decide.
    svg->setData(QStringLiteral("image/svg+xml-compressed"), "x");
    svg->setData(QStringLiteral("image/svg+xml"), "x");
    clipboard->setMimeData(svg);
    EXPECT_TRUE(ZoreduvClipboard::svgFormat(&format, &suffix));
    EXPECT_EQ(format, QStringLiteral("image/svg+xml"));
    EXPECT_EQ(suffix, QStringLiteral("svg"));

    // The clipboard belongs to the whole process, so it is emptied for the tests that follow.
    clipboard->clear();
    EXPECT_FALSE(lib.clipboardHasSections());
}

TEST(ZoreduvServices, ColourTable)
{
    Zoreduv lib;
    EXPECT_EQ(lib.colors(), ZoreduvColors());
    ZoreduvColors colors;
    colors[4] = QColor(1, 2, 3);
    lib.setColors(colors);
    EXPECT_EQ(lib.colors()[4], QColor(1, 2, 3));
    // The first facade is still alive, so this one joins the existing library and sees the changed
    // table instead of the defaults.
    Zoreduv other;
    EXPECT_EQ(other.colors(), colors);
}

TEST(ZoreduvServices, SymbolMappingForwardsToTheCodeTable)
{
    // Symbols lie at 0xF000 plus the index: index 0x41 is tested as 0xF041.
    for (int i : { 0x00, 0x41, 0x61, 0x7F, 0xC0, 0xFF }) {
        const QChar symbol(0xF000 + i);
        EXPECT_EQ(Zoreduv::ondToSMuFL(symbol), QChar(SMuFLCodeTable::code(i))) << i;
        const QChar smufl(SMuFLCodeTable::code(i));
        // The result is compared with the table's own reverse lookup and not with i, so no
        // one-to-one mapping is demanded.
        EXPECT_EQ(Zoreduv::SMuFLToOndIndex(smufl), SMuFLCodeTable::SMuFLToOndIndex(smufl)) << i;
    }
}

TEST(ZoreduvServices, ConverterVersionText)
{
    // Just the form of the text is checked, so a change of the converter's version does not break
    // the test.
    EXPECT_FALSE(Zoreduv::zuroridiVersion().isEmpty());
    EXPECT_TRUE(Zoreduv::zuroridiVersion().contains(QLatin1Char('.')));
}

TEST(ZoreduvServices, SymbolFlagsOfAMusicFontParagraph)
{
    Zoreduv lib;
    QTextDocument document;
    servicesRuns(document, {{QStringLiteral("A"), QStringLiteral("zovadav3")}});
    // The spy is attached after the text is built, so it counts only steps made by the correction.
    QSignalSpy steps(&document, &QTextDocument::undoCommandAdded);
    EXPECT_TRUE(lib.correctSymbolFlags(&document));
    EXPECT_EQ(document.toPlainText(), QString(QChar(0xF041)));
    // One step of the document, which gives the letter back.
    EXPECT_EQ(steps.count(), 1);
    // Nothing left to correct: no change, no further step.
    EXPECT_FALSE(lib.correctSymbolFlags(&document));
    EXPECT_EQ(steps.count(), 1);
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("A"));
    EXPECT_FALSE(document.isUndoAvailable());
}

TEST(ZoreduvServices, SymbolFlagsOfAnEmptyDocument)
{
    Zoreduv lib;
    QTextDocument document;
    QSignalSpy steps(&document, &QTextDocument::undoCommandAdded);
    // A replacement of text by the same text would still emit contentsChange, so this spy also
    // catches needless edits.
    QSignalSpy contents(&document, &QTextDocument::contentsChange);
    EXPECT_FALSE(lib.correctSymbolFlags(&document));
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(contents.count(), 0);
    EXPECT_EQ(document.availableUndoSteps(), 0);
    EXPECT_FALSE(lib.correctSymbolFlags(nullptr));
}

TEST(ZoreduvServices, SymbolFlagsFollowTheFontOfEachRun)
{
    // A SMuFL font known by its metadata file in the common files folder.
    QTemporaryDir common;
    // The font is found by its place and name: the metadata holds just an empty JSON object.
    ASSERT_TRUE(QDir(common.path()).mkpath(QStringLiteral("SMuFL/Fonts/Testmusik")));
    QFile metadata(common.filePath(QStringLiteral("SMuFL/Fonts/Testmusik/Testmusik.json")));
    ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
    metadata.write("{}");
    metadata.close();
    // Declared before the library, so the library starts with the test folder in place and is
    // destroyed before the variable is restored.
    ServicesEnv env("COMMONPROGRAMFILES", QFile::encodeName(common.path()));
    Zoreduv lib;
    ASSERT_TRUE(ZoreduvImpl::instance()->isSMuFLFont(QStringLiteral("Testmusik")));

    const QString music = QStringLiteral("zovadav3");
    const QString text = QStringLiteral("Schrift ohne Symbole");
    const QString smufl = QStringLiteral("Testmusik");
    const int clefIndex = SMuFLCodeTable::SMuFLToOndIndex(QChar(0xE050));
    // Guards the first case below: an index under 32 would fall among the control characters,
    // which keep their code.
    ASSERT_GE(clefIndex, 32);
    const QChar sym(0xF041);
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> runs;
        QString expected;
        bool changed;
    };
    const Case cases[] = {
        {"a SMuFL code point in a music font becomes its symbol", {{QString(QChar(0xE050)), music}},
         QString(QChar(0xF000 + clefIndex)), true},
        {"control characters keep their code", {{QStringLiteral("\t"), music}}, QStringLiteral("\t"), false},
        {"a symbol in a text font becomes the plain character", {{QString(sym), text}}, QStringLiteral("A"), true},
        {"a symbol in a SMuFL font becomes its SMuFL code point", {{QString(sym), smufl}},
         QString(SMuFLCodeTable::ondToSMuFL(sym)), true},
        {"plain text in a text font stays", {{QStringLiteral("Abc"), text}}, QStringLiteral("Abc"), false},
        {"each run by its own font, across paragraphs",
         {{QStringLiteral("B"), text}, {QStringLiteral("A\nC"), music}, {QString(sym), text}},
         QStringLiteral("B") + QChar(0xF041) + QChar(QChar::ParagraphSeparator) + QChar(0xF043) + QStringLiteral("A"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument document;
        servicesRuns(document, c.runs);
        const QString original = document.toPlainText();
        QSignalSpy steps(&document, &QTextDocument::undoCommandAdded);
        EXPECT_EQ(lib.correctSymbolFlags(&document), c.changed);
        QString expected = c.expected;
        // toPlainText() returns paragraph separators as newlines, so the expected text is
        // converted the same way.
        expected.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
        EXPECT_EQ(document.toPlainText(), expected);
        // The whole correction is one step: one undo gives back the text.
        EXPECT_EQ(steps.count(), c.changed ? 1 : 0);
        if (c.changed) {
            document.undo();
            EXPECT_EQ(document.toPlainText(), original);
            EXPECT_FALSE(document.isUndoAvailable());
        }
    }
}

// Script icons come through the library's icons of several folders, and the
// monochrome mode of the environment greys them.
TEST(ZoreduvServices, ScriptIconsFollowTheMonochromeMode)
{
    QTemporaryDir folder;
    servicesPng(folder.filePath(QStringLiteral("Tool.png")), 16, QColor(255, 0, 0));
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        // Variable and library live for one round, so the second round builds a new library under
        // the other mode.
        ServicesEnv env("MONOCHROME_MODE", mono ? "1" : "0");
        Zoreduv lib;
        ZoreduvImpl* impl = ZoreduvImpl::instance();
        EXPECT_EQ(impl->scriptIcons().isMonochrome(), mono);
        // 87 equals Qt's qGray of pure red: 255 * 11 / 32 in whole numbers.
        const QColor expected = mono ? QColor(87, 87, 87) : QColor(255, 0, 0);
        EXPECT_EQ(servicesCenter(impl->scriptIcon(folder.path(), QStringLiteral("Tool")), 16), expected);
        // The script's own description goes the same way.
        const QString script = folder.filePath(QStringLiteral("Tool.py"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("pass\n");
        file.close();
        QString title, description;
        QIcon icon;
        lib.getScriptDescription(script, title, description, icon);
        EXPECT_EQ(servicesCenter(icon, 16), expected);
        // Two lookups in the same folder must share one provider.
        EXPECT_EQ(impl->scriptIcons().providerCount(), 1);
    }
}
