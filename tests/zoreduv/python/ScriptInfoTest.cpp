// Script descriptions (information file, XML block, text header, file name)
// and the help-file lookup, and showing a help file through the library.
#include "PythonTestSupport.h"

#include "python/DlgPyHelp.h"
#include "python/ZoreduvScriptInfo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Writes the bytes unchanged, so a test decides the encoding of the file itself. The file is
// closed when the function returns, which puts the content on disk before the library reads it. A
// failed assertion here leaves only this helper; the calling test goes on.
void scriptInfoWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

// Each test gets its own temporary folder and its own library object, so files written by one test
// cannot turn up in the look-ups of another.
class ScriptInfoTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    struct Found {
        QString title;
        QString description;
        bool icon = false;
    };
    // Starts from empty strings and a null icon, so whatever the result holds was filled in by the
    // library. The icon is reduced to whether there is one.
    Found describe(const QString& script)
    {
        Found found;
        QIcon icon;
        m_python.lib().getScriptDescription(script, found.title, found.description, icon);
        found.icon = !icon.isNull();
        return found;
    }

    QTemporaryDir m_dir;
    pytest::PythonLibrary m_python;
};

// An information file beside the script, with the same base name, wins over the header inside the
// script. Each paragraph of its description ends in CR LF, the last one too.
TEST_F(ScriptInfoTest, InformationFileChoosesTheLanguage)
{
    struct Case {
        const char* name;
        QByteArray info;
        QString title;
        QString description;
    };
    // The first case holds the single byte E4 and its XML declaration names no encoding; it must
    // still be read as "ä", although that byte alone is not valid UTF-8.
    const Case cases[] = {
        // "de-DE" is not there: the second pass finds "de".
        { "Lang",
          "<?xml version=\"1.0\"?><info><lang id=\"en\"><title>English</title></lang>"
          "<lang id=\"de\"><title>Deutsch \xe4</title><descr><p>Eins</p><p>Zwei</p></descr></lang></info>",
          QStringLiteral("Deutsch ä"), QStringLiteral("Eins\r\nZwei\r\n") },
        // No match at all: the first element.
        { "First", "<info><lang id=\"fr\"><title>Premier</title></lang><lang id=\"it\"><title>Secondo</title></lang></info>",
          QStringLiteral("Premier"), QString() },
        // No title: it stays empty, the file name is not used.
        { "NoTitle", "<info><lang id=\"de-DE\"><descr><p>Nur Text</p></descr></lang></info>", QString(),
          QStringLiteral("Nur Text\r\n") },
    };
    for (const Case& c : cases) {
        const QString script = path(QString::fromLatin1(c.name) + ".py");
        // The script has a usable header of its own. If the information file were passed over,
        // "Header title" would appear; in the "NoTitle" case it also shows that an empty title is
        // not filled from the header.
        scriptInfoWrite(script, ">>>Header title\nnot used<<<\n");
        scriptInfoWrite(path(QString::fromLatin1(c.name) + ".info"), c.info);
        const Found found = describe(script);
        EXPECT_EQ(found.title, c.title) << c.name;
        EXPECT_EQ(found.description, c.description) << c.name;
    }
}

// Without an information file the description comes from the script text: an XML block, then a
// header between ">>>" and "<<<", and failing both the file name without its ending.
TEST_F(ScriptInfoTest, BlockHeaderAndFileName)
{
    struct Case {
        const char* name;
        QByteArray text;
        QString title;
        QString description;
    };
    // In "Header" the first line after ">>>" is the title. In the rest, the bar at a line end goes
    // while its line break stays, a tab becomes a space and the "#" marks are kept. "OneLine" has
    // no line break inside the marks, so it does not count as a header and the file name is used.
    const Case cases[] = {
        { "Block",
          "# -*- coding: utf-8 -*-\n\"\"\"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<info><lang id=\"de-DE\">"
          "<title>Im Skript \xc3\xa4</title><descr><p>Absatz</p></descr></lang></info>\"\"\"\n",
          QStringLiteral("Im Skript ä"), QStringLiteral("Absatz\r\n") },
        { "Header", "# >>>Mein Titel\n# erste Zeile |\n# zweite\tZeile<<<\nprint(1)\n", QStringLiteral("Mein Titel"),
          QStringLiteral("# erste Zeile \n# zweite Zeile") },
        { "Phrases", ">>>Titel\nfirst phrase |\nsecond phrase<<<", QStringLiteral("Titel"),
          QStringLiteral("first phrase \nsecond phrase") },
        { "Plain", "print('no header')\n", QStringLiteral("Plain"), QString() },
        { "OneLine", ">>>only a title<<<\n", QStringLiteral("OneLine"), QString() },
    };
    for (const Case& c : cases) {
        const QString script = path(QString::fromLatin1(c.name) + ".py");
        scriptInfoWrite(script, c.text);
        const Found found = describe(script);
        EXPECT_EQ(found.title, c.title) << c.name;
        EXPECT_EQ(found.description, c.description) << c.name;
    }

    // A path written with backslashes has no "/": the whole path is the title.
    const QString current = QDir::currentPath();
    // The path below is relative, so the temporary folder has to be the current one. Where a
    // backslash is an ordinary character, the file written is a single one named
    // "scripts\Tool.py".
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    scriptInfoWrite(QStringLiteral("scripts\\Tool.py"), "pass\n");
    QString title, description;
    QIcon icon;
    m_python.lib().getScriptDescription(QStringLiteral("scripts\\Tool.py"), title, description, icon);
    // The current folder belongs to the whole process. It is put back before the checks, and no
    // assertion in between can leave the test early.
    QDir::setCurrent(current);
    EXPECT_EQ(title, QStringLiteral("scripts\\Tool"));
    EXPECT_TRUE(icon.isNull());
}

TEST_F(ScriptInfoTest, IconBesideTheScript)
{
    const QString script = path(QStringLiteral("Drawn.py"));
    scriptInfoWrite(script, "pass\n");
    EXPECT_FALSE(describe(script).icon);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    ASSERT_TRUE(pixmap.save(path(QStringLiteral("Drawn.png"))));
    // The same script is asked about a second time, after the image was saved. An answer
    // remembered from the first call would fail here.
    EXPECT_TRUE(describe(script).icon);

    // The name in any case, and its size variants.
    const QString sized = path(QStringLiteral("Sized.py"));
    scriptInfoWrite(sized, "pass\n");
    // Two plain colours tell the files apart: the colour of the result shows which image supplied
    // it.
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(QColor(0, 255, 0));
    ASSERT_TRUE(small.save(path(QStringLiteral("sized_16.png"))));
    QImage large(32, 32, QImage::Format_ARGB32);
    large.fill(QColor(0, 0, 255));
    ASSERT_TRUE(large.save(path(QStringLiteral("SIZED_32.png"))));
    QString title, description;
    QIcon icon;
    m_python.lib().getScriptDescription(sized, title, description, icon);
    ASSERT_FALSE(icon.isNull());
    // Takes the middle from the size of the returned image, because an icon may hand out a pixmap
    // with other pixel dimensions than those requested.
    auto center = [&icon](int size) {
        const QImage img = icon.pixmap(QSize(size, size)).toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };
    EXPECT_EQ(center(16), QColor(0, 255, 0));
    EXPECT_EQ(center(32), QColor(0, 0, 255));
}

// The language in the name counts before the file type: "-de-DE", then "-de", then "-en", then no
// suffix. So "A-en.pdf" beats "A.html". The type decides only between equal names, as in the last
// case, where HTML beats CHM.
TEST_F(ScriptInfoTest, HelpFileLookupOrder)
{
    const QString script = path(QStringLiteral("A.py"));
    scriptInfoWrite(script, "pass\n");
    struct Case {
        QStringList present;
        QString expected;
    };
    const Case cases[] = {
        { {}, QString() },
        { { "A.chm" }, "A.chm" },
        { { "A.html", "A-en.pdf" }, "A-en.pdf" },
        { { "A-en.html", "A-de.chm" }, "A-de.chm" },
        { { "A-de.html", "A-de-DE.pdf" }, "A-de-DE.pdf" },
        { { "A-de-DE.chm", "A-de-DE.html" }, "A-de-DE.html" },
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that help files of an earlier case cannot win. The script
        // itself is not created there: the look-up needs only its path.
        QTemporaryDir dir;
        const QString inDir = dir.filePath(QStringLiteral("A.py"));
        for (const QString& name : c.present)
            scriptInfoWrite(dir.filePath(name), "x");
        const QString found = m_python.lib().getScriptHelpFile(inDir);
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : dir.filePath(c.expected)) << c.present.join(',').toStdString();
    }
}

TEST_F(ScriptInfoTest, ShowScriptHelpFile)
{
    const QString html = path(QStringLiteral("Help.html"));
    scriptInfoWrite(html, "<html><body>Hilfe</body></html>");
    QUrl source;
    // The handler is set up before the call that opens the dialog. It reads the address while the
    // dialog is still there and then accepts it, so that the call can return.
    pytest::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<DlgPyHelp*>(modal);
        ASSERT_NE(dialog, nullptr);
        source = dialog->browser()->source();
        dialog->accept();
    });
    EXPECT_TRUE(m_python.lib().showScriptHelpFile(html));
    EXPECT_EQ(source, QUrl::fromLocalFile(html));

    const QString missing = path(QStringLiteral("Missing.html"));
    EXPECT_FALSE(m_python.lib().showScriptHelpFile(missing));
    EXPECT_EQ(m_python.lib().lastError(), QStringLiteral("Hilfedatei '%1' nicht gefunden").arg(missing));

    // This file exists, yet its ending is refused with the same message as a missing file.
    const QString text = path(QStringLiteral("Help.txt"));
    scriptInfoWrite(text, "Hilfe");
    EXPECT_FALSE(m_python.lib().showScriptHelpFile(text));
    EXPECT_EQ(m_python.lib().lastError(), QStringLiteral("Hilfedatei '%1' nicht gefunden").arg(text));
}
