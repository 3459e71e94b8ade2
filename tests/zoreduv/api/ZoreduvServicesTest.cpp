#include "base/SMuFLCodeTable.h"
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvClipboard.h"
#include "base/ZoreduvColors.h"
#include "icons/IconProvider.h"
#include "icons/MultiDirIconProvider.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets an environment variable for as long as it lives, then restores it.
class ServicesEnv
{
public:
    ServicesEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ServicesEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

QColor servicesCenter(const QIcon& icon, int size)
{
    const QImage img = icon.pixmap(QSize(size, size)).toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

void servicesPng(const QString& path, int size, const QColor& color)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path));
}

} // namespace

TEST(ZoreduvServices, MimeTypeByExtension)
{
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
    ASSERT_NE(clipboard, nullptr);

    auto* notes = new QMimeData;
    notes->setData(ZoreduvClipboard::notesFormat(), "<notes/>");
    clipboard->setMimeData(notes);
    EXPECT_TRUE(lib.clipboardHasNotes());
    EXPECT_FALSE(lib.clipboardHasSections());
    EXPECT_FALSE(ZoreduvClipboard::hasDrawObjs());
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
    svg->setData(QStringLiteral("image/svg+xml-compressed"), "x");
    svg->setData(QStringLiteral("image/svg+xml"), "x");
    clipboard->setMimeData(svg);
    EXPECT_TRUE(ZoreduvClipboard::svgFormat(&format, &suffix));
    EXPECT_EQ(format, QStringLiteral("image/svg+xml"));
    EXPECT_EQ(suffix, QStringLiteral("svg"));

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
    Zoreduv other;
    EXPECT_EQ(other.colors(), colors);
}

TEST(ZoreduvServices, SymbolMappingForwardsToTheCodeTable)
{
    for (int i : { 0x00, 0x41, 0x61, 0x7F, 0xC0, 0xFF }) {
        const QChar symbol(0xF000 + i);
        EXPECT_EQ(Zoreduv::ondToSMuFL(symbol), QChar(SMuFLCodeTable::code(i))) << i;
        const QChar smufl(SMuFLCodeTable::code(i));
        EXPECT_EQ(Zoreduv::SMuFLToOndIndex(smufl), SMuFLCodeTable::SMuFLToOndIndex(smufl)) << i;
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
        ServicesEnv env("MONOCHROME_MODE", mono ? "1" : "0");
        Zoreduv lib;
        ZoreduvImpl* impl = ZoreduvImpl::instance();
        EXPECT_EQ(impl->scriptIcons().isMonochrome(), mono);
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
        EXPECT_EQ(impl->scriptIcons().providerCount(), 1);
    }
}
