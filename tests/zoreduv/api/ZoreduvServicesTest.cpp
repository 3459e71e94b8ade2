#include "base/SMuFLCodeTable.h"
#include "api/Zoreduv.h"
#include "base/ZoreduvClipboard.h"
#include "base/ZoreduvColors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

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
