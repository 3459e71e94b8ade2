// Rich-text fields: the placeholder for missing or unreadable content, the
// element, legacy and dictionary forms, the embedded files they keep, the
// cache of parsed RTF, and a document that loads nothing from outside the
// score.
#include "DrawObjFixture.h"

#include "core/DrawObjProps.h"
#include "core/StreamArchive.h"
#include "core/Zoreduv.h"
#include "core/ZoreduvPluginLoader.h"
#include "drawobj/CTextObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "fileformat/XmlNode.h"
#include "python/RororizideraInterface.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <cmath>
#include <memory>

namespace textobjtest {

QByteArray elementOf(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

// The document's text with "*" around bold characters.
QString markedText(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin())
            out += QLatin1Char('|');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool bold = f.charFormat().fontWeight() > QFont::Normal;
            out += bold ? QLatin1Char('*') + f.text() + QLatin1Char('*') : f.text();
        }
    }
    return out;
}

const QByteArray kRtf = "{\\rtf1 Da {\\b capo} al fine\\par zwei}";

} // namespace textobjtest

using TextObjTest = DrawObjTest;

TEST_F(TextObjTest, MissingOrUnreadableContentShowsThePlaceholder)
{
    const struct {
        const char* name;
        const char* format;
        QByteArray data;
    } cases[] = {
        {"new field", "html", QByteArray()},
        {"not RTF", "rtf", "plain words"},
        {"nesting beyond the bound", "rtf", "{\\rtf1 " + QByteArray(300, '{') + QByteArray(301, '}')},
        {"unclosed RTF", "rtf", "{\\rtf1 {\\b cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextObj field(nullptr, 320);
        field.textFormat = QString::fromLatin1(c.format);
        field.rtfData = c.data;
        field.BuildDocument();
        ASSERT_NE(field.Document(), nullptr);
        EXPECT_EQ(field.Document()->toPlainText(), QStringLiteral("Textfeld"));
        EXPECT_EQ(field.Document()->defaultFont().family(), ZoreduvDrawObj::defaultTextFont().family());
        // The unreadable bytes themselves are kept: writing loses nothing.
        if (!c.data.isEmpty()) {
            EXPECT_EQ(field.RtfData(), c.data);
        }
    }
    CTextObj fresh;
    EXPECT_EQ(fresh.description(), QStringLiteral("Textfeld"));
    EXPECT_EQ(fresh.extraDescription(), QStringLiteral("(HTML)"));
    std::unique_ptr<DrawObj> made(CreateDrawObj(QStringLiteral("richText")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objType(), DrawObj::TypeRichText);
}

TEST_F(TextObjTest, ElementsRoundTripThroughTheEmbeddedFiles)
{
    makeScore({"treble c4 d4"});
    setCurrentXmlScore(score.get());
    const struct {
        const char* name;
        int writeMode;
        bool html;
        const char* expectedFormat; // read back
    } cases[] = {
        {"RTF source, newest form", 6, false, "rtf"},
        {"HTML source, newest form", 6, true, "html"},
        {"HTML source, write mode 3 keeps only the RTF", 3, true, "rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setXmlWriteMode(c.writeMode);
        auto* field = attach<CTextObj>(note(0, 0));
        field->pos = QPoint(32, -64);
        field->width = 320;
        if (c.html) {
            std::unique_ptr<CTextObj> rtfForm(new CTextObj(nullptr, 320));
            rtfForm->SetRtf(textobjtest::kRtf);
            field->SetHtml(rtfForm->HtmlData());
        } else {
            field->SetRtf(textobjtest::kRtf);
        }
        const QByteArray element = textobjtest::elementOf(*field);
        EXPECT_TRUE(element.contains("x=\"1\" y=\"-2\" width=\"10\"")) << element.constData();
        EXPECT_EQ(element.contains("fileHtml"), c.writeMode >= 4) << element.constData();
        EXPECT_EQ(element.contains("textFormat"), c.writeMode >= 4) << element.constData();

        CTextObj back(nullptr, 0);
        ASSERT_EQ(back.ReadZRDX(XmlNode::parseString(element.constData()), nullptr), 0);
        EXPECT_EQ(back.textFormat, QString::fromLatin1(c.expectedFormat));
        ASSERT_NE(back.Document(), nullptr);
        EXPECT_EQ(textobjtest::markedText(*back.Document()), QStringLiteral("Da *capo* al fine|zwei"));
        EXPECT_EQ(back.width, 320);
        EXPECT_EQ(back.pos, QPoint(32, -64));
        EXPECT_EQ(back.DefaultPlacementHint(), 6) << "a jump instruction";
        EXPECT_EQ(textobjtest::elementOf(back), element);
    }
}

TEST_F(TextObjTest, ReadingPicksTheFormOfTextFormat)
{
    makeScore({"treble c4"});
    setCurrentXmlScore(score.get());
    const struct {
        const char* element;
        const char* text;
    } cases[] = {
        {"<richText file=\"obj____1.rtf\" fileHtml=\"obj____1.html\" x=\"0\" y=\"0\" width=\"8\"/>", "aus RTF"},
        {"<richText file=\"obj____1.rtf\" fileHtml=\"obj____1.html\" textFormat=\"HTML\" x=\"0\" y=\"0\" width=\"8\"/>",
            "aus HTML"},
        {"<richText file=\"missing.rtf\" x=\"0\" y=\"0\" width=\"8\"/>", "Textfeld"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Reading completes the entry with the derived form: each case starts afresh.
        EmbeddedFile entry;
        entry.name = QStringLiteral("obj____1.rtf");
        entry.htmlName = QStringLiteral("obj____1.html");
        entry.data = "{\\rtf1 aus RTF}";
        entry.htmlData = "<p>aus HTML</p>";
        score->embeddedFiles = {entry};
        score->nextEmbeddedNumber = 0;
        CTextObj field(nullptr, 0);
        EXPECT_EQ(field.ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        ASSERT_NE(field.Document(), nullptr);
        EXPECT_EQ(field.Document()->toPlainText(), QString::fromLatin1(c.text));
    }
}

TEST_F(TextObjTest, LegacyRecordKeepsRtfAndHeightRatio)
{
    const struct {
        int width;
        int storedHeight;
        int expectedHeight;
    } cases[] = {
        {320, 100, 100},
        {0, 77, 0}, // a box of width 0 stores the largest ratio and reads back as height 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CTextObj field(nullptr, c.width);
        field.pos = QPoint(-5, 40);
        field.SetRtf(textobjtest::kRtf);
        field.storedHeight = c.storedHeight;
        QByteArray stream;
        {
            QBuffer buffer(&stream);
            buffer.open(QIODevice::WriteOnly);
            StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
            field.Serialize(ar);
        }
        CTextObj back;
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(ar);
        EXPECT_FALSE(ar.isDamaged());
        EXPECT_EQ(back.textFormat, QStringLiteral("rtf"));
        EXPECT_EQ(back.rtfData, textobjtest::kRtf);
        EXPECT_EQ(back.pos, field.pos);
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.storedHeight, c.expectedHeight);

        // A record whose RTF length runs past the stream is damaged, not read.
        QByteArray cut = stream.left(stream.size() - 5);
        CTextObj broken;
        QBuffer cutBuffer(&cut);
        cutBuffer.open(QIODevice::ReadOnly);
        StreamArchive cutAr(&cutBuffer, StreamArchive::MODE_LOAD);
        broken.Serialize(cutAr);
        EXPECT_TRUE(cutAr.isDamaged());
        EXPECT_TRUE(broken.rtfData.isEmpty());
    }
}

TEST_F(TextObjTest, IdenticalRtfIsParsedOnceAndClonesKeepTheContent)
{
    CTextObj::ClearRtfCache();
    const QByteArray rtf = "{\\rtf1 einmal {\\b gelesen}}";
    CTextObj first(nullptr, 320);
    first.SetRtf(rtf);
    EXPECT_FALSE(first.LastBuildFromCache());
    CTextObj second(nullptr, 320);
    second.SetRtf(rtf);
    EXPECT_TRUE(second.LastBuildFromCache());
    EXPECT_EQ(textobjtest::markedText(*second.Document()), QStringLiteral("einmal *gelesen*"));

    second.pos = QPoint(3, 4);
    second.tag = 7;
    std::unique_ptr<DrawObj> copy(second.Clone());
    auto* text = dynamic_cast<CTextObj*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->pos, second.pos);
    EXPECT_EQ(text->tag, 7);
    EXPECT_EQ(text->width, 320);
    EXPECT_EQ(text->embeddedFileIndex, -1);
    EXPECT_EQ(textobjtest::markedText(*text->Document()), QStringLiteral("einmal *gelesen*"));
    CTextObj::ClearRtfCache();
}

TEST_F(TextObjTest, HtmlLoadsImagesOnlyFromTheScoresEmbeddedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString localFile = dir.filePath(QStringLiteral("outside.png"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(localFile));
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QUrl fileUrl = QUrl::fromLocalFile(localFile);
    const QString html = QStringLiteral("<p>Bild <img src=\"%1\"/> und <img src=\"%2\"/> und <img src=\"obj____1.png\"/></p>")
                             .arg(fileUrl.toString(), localFile);

    // A plain document would read the local file: the case is real.
    QTextDocument plain;
    plain.setHtml(html);
    plain.size();
    ASSERT_TRUE(plain.resource(QTextDocument::ImageResource, fileUrl).isValid());

    makeScore({"treble c4"});
    EmbeddedFile picture;
    picture.name = QStringLiteral("obj____1.png");
    picture.data = pngBytes;
    score->embeddedFiles.append(picture);
    auto* field = attach<CTextObj>(note(0, 0));
    field->width = 640;
    field->SetHtml(html.toUtf8());
    ASSERT_NE(field->Document(), nullptr);
    const QTextDocument& doc = *field->Document();
    EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, fileUrl).isValid());
    EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, QUrl(localFile)).isValid());
    EXPECT_TRUE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("obj____1.png"))).isValid())
        << "the score's own embedded picture is found";
}

TEST_F(TextObjTest, NarrowerBoxesAreTallerAndTheWidthStays)
{
    CTextObj field(nullptr, 3200);
    field.SetHtml("<p>Ein Satz aus vielen Worten, der in einem schmalen Feld umbrechen muss.</p>");
    const qreal width = field.Document()->textWidth();
    const int wide = field.HeightForWidth(int(width));
    const int narrow = field.HeightForWidth(int(width) / 8);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(field.Document()->textWidth(), width) << "the document's own width is restored";
    EXPECT_EQ(wide, int(std::lround(field.Document()->size().height())));
}

TEST_F(TextObjTest, EditedHtmlBecomesTheSource)
{
    CTextObj field(nullptr, 320);
    field.SetRtf(textobjtest::kRtf);
    DrawObjProps props;
    field.getProps(props);
    EXPECT_TRUE(props.text.text.contains(QStringLiteral("capo")));
    props.objTypes = {DrawObj::TypeRichText};
    props.text.text = QStringLiteral("<p>Andante</p>");
    field.setProps(props);
    EXPECT_EQ(field.textFormat, QStringLiteral("html"));
    EXPECT_TRUE(field.rtfData.isEmpty()) << "the derived form is cleared";
    EXPECT_EQ(field.Document()->toPlainText(), QStringLiteral("Andante"));
    EXPECT_EQ(field.DefaultPlacementHint(), 14);
    EXPECT_TRUE(field.RtfData().contains("Andante"));
}

class TextObjScriptDictTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const QString standIn = QStringLiteral(ONDIVO_BIN_DIR "/testplugins/zoreduv_test_rororizidera.so");
        ASSERT_TRUE(QFile::exists(standIn)) << "build the zoreduv_test_plugins target first";
        const QString file = dir.filePath(ZoreduvPluginLoader::pluginFileName(QStringLiteral("Rororizidera")));
        ASSERT_TRUE(QFile::copy(standIn, file));
        lib.reset(new Zoreduv(QStringLiteral("de"), dir.path()));
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        ASSERT_NE(py, nullptr);
    }
    void TearDown() override
    {
        lib.reset();
        XmlStateTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> lib;
    RororizideraInterface* py = nullptr;
};

TEST_F(TextObjScriptDictTest, DictionaryKeepsBothFormsAndTheSource)
{
    for (const bool html : {false, true}) {
        SCOPED_TRACE(html ? "HTML source" : "RTF source");
        CTextObj source(nullptr, 320);
        source.pos = QPoint(64, 32);
        CTextObj rtfForm(nullptr, 320);
        rtfForm.SetRtf(textobjtest::kRtf);
        if (html)
            source.SetHtml(rtfForm.HtmlData());
        else
            source.SetRtf(textobjtest::kRtf);
        PyObject* dict = source.WritePyDict();
        ASSERT_NE(dict, nullptr);
        CTextObj back;
        EXPECT_TRUE(back.ReadPyDict(dict));
        EXPECT_EQ(back.textFormat, source.textFormat);
        EXPECT_EQ(back.pos, source.pos);
        EXPECT_EQ(back.width, 320);
        EXPECT_EQ(textobjtest::markedText(*back.Document()), QStringLiteral("Da *capo* al fine|zwei"));
        if (!html) {
            EXPECT_EQ(back.rtfData, textobjtest::kRtf);
        }
    }
}
