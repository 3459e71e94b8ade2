// Rich-text fields: the placeholder for missing or unreadable content, the
// element, legacy and dictionary forms, the embedded files they keep, the
// cache of parsed RTF, and a document that loads nothing from outside the
// score.
#include "DrawObjFixture.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvPluginLoader.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "drawobj/props/OfflineTextDocument.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "plugins/RororizideraInterface.h"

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
#include <functional>
#include <memory>

namespace textobjtest {

// Writes the object under a throwaway parent and returns the first child as bytes. The archive is
// null, so a caller whose object stores files must have set the current XML score first.
QByteArray elementOf(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

// The document's text with "*" around bold characters.
QString markedText(const QTextDocument& doc)
{
    // Blocks are joined with "|", and each fragment is judged by its own weight. kRtf gives "Da
    // *capo* al fine|zwei". Two neighbouring bold fragments that differ in some other property
    // would each get their own stars.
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

// One bold word in the middle and a second paragraph, so that lost formatting and lost paragraph
// breaks both show in markedText. The blank after a control word belongs to that word and is not
// text.
const QByteArray kRtf = "{\\rtf1 Da {\\b capo} al fine\\par zwei}";

// How many formats of the document paint with a picture (a loaded background image).
int pictureBrushes(const QTextDocument& doc)
{
    // This counts entries in the document's format table, not places where a picture is painted,
    // so callers compare the result only with 0.
    int n = 0;
    for (const QTextFormat& format : doc.allFormats())
        n += format.background().style() == Qt::TexturePattern ? 1 : 0;
    return n;
}

// Whether every character of the document has the property.
bool everyCharacter(const QTextDocument& doc, const std::function<bool(const QTextCharFormat&)>& has)
{
    // A document without fragments passes, since nothing contradicts the predicate; callers
    // therefore check the text as well.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!has(it.fragment().charFormat()))
                return false;
    return true;
}

} // namespace textobjtest

using TextObjTest = DrawObjTest;

// Each case sets textFormat and rtfData directly instead of calling SetRtf, so BuildDocument has
// to be called by hand. The nesting case opens 1 + 300 groups and closes 301: its braces balance,
// and depth is the only reason left for refusing it.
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
        // The placeholder must also bring the default text font, not just the word.
        EXPECT_EQ(field.Document()->defaultFont().family(), ZoreduvDrawObj::defaultTextFont().family());
        // The unreadable bytes themselves are kept: writing loses nothing.
        if (!c.data.isEmpty()) {
            EXPECT_EQ(field.RtfData(), c.data);
        }
    }
    // A field nobody has filled counts as HTML and already carries the placeholder's name as its
    // description.
    CTextObj fresh;
    EXPECT_EQ(fresh.description(), QStringLiteral("Textfeld"));
    EXPECT_EQ(fresh.extraDescription(), QStringLiteral("(HTML)"));
    std::unique_ptr<DrawObj> made(CreateDrawObj(QStringLiteral("richText")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objType(), DrawObj::TypeRichText);
}

// Writes a field, reads the element into an empty one and compares text, geometry and a second
// writing. The file contents do not travel in the element: they pass through the embedded files of
// the current XML score, which must therefore be set before the first write.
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
        // The write mode is shared state read while writing, so it is set before elementOf is
        // called. Mode 3 writes neither fileHtml nor textFormat, which is why an HTML field comes
        // back as "rtf" in the last case.
        setXmlWriteMode(c.writeMode);
        auto* field = attach<CTextObj>(note(0, 0));
        field->pos = QPoint(32, -64);
        field->width = 320;
        if (c.html) {
            // The HTML is derived from the same RTF, so one expected text serves all three cases.
            std::unique_ptr<CTextObj> rtfForm(new CTextObj(nullptr, 320));
            rtfForm->SetRtf(textobjtest::kRtf);
            field->SetHtml(rtfForm->HtmlData());
        } else {
            field->SetRtf(textobjtest::kRtf);
        }
        const QByteArray element = textobjtest::elementOf(*field);
        // Positions and widths are written in units of 32: 32 becomes 1, -64 becomes -2 and 320
        // becomes 10.
        EXPECT_TRUE(element.contains("x=\"1\" y=\"-2\" width=\"10\"")) << element.constData();
        // Comparing with the condition checks both directions: the attributes are there in mode 6
        // and absent in mode 3.
        EXPECT_EQ(element.contains("fileHtml"), c.writeMode >= 4) << element.constData();
        EXPECT_EQ(element.contains("textFormat"), c.writeMode >= 4) << element.constData();

        // Starts with width 0, so the 320 checked below can only come from the element.
        CTextObj back(nullptr, 0);
        ASSERT_EQ(back.ReadZRDX(XmlNode::parseString(element.constData()), nullptr), 0);
        EXPECT_EQ(back.textFormat, QString::fromLatin1(c.expectedFormat));
        ASSERT_NE(back.Document(), nullptr);
        EXPECT_EQ(textobjtest::markedText(*back.Document()), QStringLiteral("Da *capo* al fine|zwei"));
        EXPECT_EQ(back.width, 320);
        EXPECT_EQ(back.pos, QPoint(32, -64));
        // The hint follows from the wording: "Da capo al fine" gives 6, while the plain "Andante"
        // in EditedHtmlBecomesTheSource gives 14.
        EXPECT_EQ(back.DefaultPlacementHint(), 6) << "a jump instruction";
        // Writing what was read must give the same bytes, including the names of the embedded
        // files.
        EXPECT_EQ(textobjtest::elementOf(back), element);
    }
}

// Without textFormat the RTF file wins even when an HTML file is named beside it. A file name that
// matches no entry is not a read error: the result is still 0 and the field shows the placeholder.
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
        // The two forms hold different words on purpose, so the text shown tells which of them was
        // read.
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

// The legacy record holds the height as a ratio to the width, so 100 at width 320 has to survive
// the conversion there and back. With width 0 there is nothing to multiply the ratio by, and 77 is
// lost.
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
            // The block ends the storing archive and its buffer before the bytes are read back
            // below.
            QBuffer buffer(&stream);
            buffer.open(QIODevice::WriteOnly);
            StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
            field.Serialize(ar);
        }
        // Default-constructed, so every value compared below comes from the record.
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
        // The archive reports the damage and the field stays empty; a partly read RTF would be
        // taken for the real content.
        EXPECT_TRUE(cutAr.isDamaged());
        EXPECT_TRUE(broken.rtfData.isEmpty());
    }
}

TEST_F(TextObjTest, IdenticalRtfIsParsedOnceAndClonesKeepTheContent)
{
    // The cache is shared by all fields. Without clearing it, an earlier parse of the same bytes
    // could make the first field a cache hit.
    CTextObj::ClearRtfCache();
    const QByteArray rtf = "{\\rtf1 einmal {\\b gelesen}}";
    CTextObj first(nullptr, 320);
    first.SetRtf(rtf);
    EXPECT_FALSE(first.LastBuildFromCache());
    CTextObj second(nullptr, 320);
    second.SetRtf(rtf);
    EXPECT_TRUE(second.LastBuildFromCache());
    // The size measured for the first stands for the second at the same width
    // and is the size its own layout gives.
    EXPECT_EQ(second.Height(), first.Height());
    EXPECT_EQ(second.ContentRect(), first.ContentRect());
    EXPECT_EQ(second.Document()->size(), first.Document()->size());
    EXPECT_EQ(textobjtest::markedText(*second.Document()), QStringLiteral("einmal *gelesen*"));
    // Other widths are measured anew.
    CTextObj wide(nullptr, 32000);
    wide.SetRtf(rtf);
    CTextObj narrow(nullptr, 40);
    narrow.SetRtf(rtf);
    // The parsed content is found whatever the box width is; only the measured size depends on the
    // width.
    EXPECT_TRUE(wide.LastBuildFromCache());
    EXPECT_TRUE(narrow.LastBuildFromCache());
    EXPECT_GT(narrow.Height(), wide.Height()) << "the words wrap in the narrow box";
    // Height() is in unscaled units while the document measures in scaled ones, so the document's
    // height is rounded and converted back before comparing.
    for (CTextObj* field : {&wide, &narrow})
        EXPECT_EQ(field->Height(), field->UnscaleValue(int(std::lround(field->Document()->size().height()))));

    // Set after the content was built, so the clone must copy the current members and not only the
    // cached document.
    second.pos = QPoint(3, 4);
    second.tag = 7;
    std::unique_ptr<DrawObj> copy(second.Clone());
    auto* text = dynamic_cast<CTextObj*>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->pos, second.pos);
    EXPECT_EQ(text->tag, 7);
    EXPECT_EQ(text->width, 320);
    // The copy is not tied to an embedded file entry of the field it was made from.
    EXPECT_EQ(text->embeddedFileIndex, -1);
    EXPECT_EQ(textobjtest::markedText(*text->Document()), QStringLiteral("einmal *gelesen*"));
    // Leaves no parsed entries behind for tests that run later in the same process.
    CTextObj::ClearRtfCache();
}

// The HTML names one picture file outside the score twice, as a file URL and as a bare path, and
// one picture by its embedded name. Only the last may be found.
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
    // The two-argument form of arg() replaces both markers in one pass, so a percent sign in the
    // temporary path cannot be taken for a marker.
    const QString html = QStringLiteral("<p>Bild <img src=\"%1\"/> und <img src=\"%2\"/> und <img src=\"obj____1.png\"/></p>")
                             .arg(fileUrl.toString(), localFile);

    // A plain document would read the local file: the case is real.
    QTextDocument plain;
    plain.setHtml(html);
    // Asking for the size forces the layout, during which images are requested. The assertion
    // after it stops the test if even a plain document cannot read the file, because the refusals
    // below would then prove nothing.
    plain.size();
    ASSERT_TRUE(plain.resource(QTextDocument::ImageResource, fileUrl).isValid());

    makeScore({"treble c4"});
    EmbeddedFile picture;
    picture.name = QStringLiteral("obj____1.png");
    picture.data = pngBytes;
    // Has to be in the score before SetHtml, so that it is there when the document asks for its
    // pictures.
    score->embeddedFiles.append(picture);
    auto* field = attach<CTextObj>(note(0, 0));
    field->width = 640;
    field->SetHtml(html.toUtf8());
    ASSERT_NE(field->Document(), nullptr);
    const QTextDocument& doc = *field->Document();
    // resource() tries to load whatever is not cached yet, so these checks cover later requests as
    // well as those made while the HTML was set.
    EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, fileUrl).isValid());
    EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, QUrl(localFile)).isValid());
    EXPECT_TRUE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("obj____1.png"))).isValid())
        << "the score's own embedded picture is found";
}

// Background pictures take another way into a document than img elements: they end up as texture
// brushes in the formats. The test therefore counts such brushes instead of asking for resources,
// and it needs no layout, since the brushes exist once setHtml returns.
TEST_F(TextObjTest, HtmlBackgroundPicturesComeOnlyFromTheScoresEmbeddedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString localFile = dir.filePath(QStringLiteral("hinten.png"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(localFile));
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString fileUrl = QUrl::fromLocalFile(localFile).toString();
    // %1 names the picture.
    const char* const forms[] = {
        "<table background=\"%1\"><tr><td>Zelle</td></tr></table>",
        "<table><tr><td background=\"%1\">Zelle</td><th background=\"%1\">Kopf</th></tr></table>",
        "<table style=\"background-image: url(%1)\"><tr><td>Zelle</td></tr></table>",
        "<table><tr><td style=\"background-image: url('%1')\">Zelle</td></tr></table>",
        "<table><tr><td style=\"background: url(%1)\">Zelle</td></tr></table>",
        "<body background=\"%1\"><p>Text</p></body>",
        "<p style=\"background-image: url(%1)\">Absatz <span style=\"background-image: url(%1)\">Lauf</span></p>",
    };
    makeScore({"treble c4"});
    EmbeddedFile picture;
    picture.name = QStringLiteral("obj____1.png");
    picture.data = pngBytes;
    score->embeddedFiles.append(picture);
    auto* field = attach<CTextObj>(note(0, 0));
    field->width = 640;
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        // Both spellings of the same file are tried with every form, as a path without a scheme
        // could slip past a check on file URLs.
        for (const QString& outside : {localFile, fileUrl}) {
            SCOPED_TRACE(outside.toStdString());
            // arg() replaces every %1, so the forms with two places name the same picture in both.
            const QString html = QString::fromLatin1(form).arg(outside);
            // A plain document reads the picture from the disk: the case is real.
            QTextDocument plain;
            plain.setHtml(html);
            // Proves for this very form and spelling that Qt would load the picture; otherwise the
            // zeros below could come from markup Qt ignores.
            ASSERT_GT(textobjtest::pictureBrushes(plain), 0);

            field->SetHtml(html.toUtf8());
            EXPECT_EQ(textobjtest::pictureBrushes(*field->Document()), 0);
            // The document class on its own, with no field or score behind it, must refuse too.
            OfflineTextDocument offline;
            offline.setHtml(html);
            EXPECT_EQ(textobjtest::pictureBrushes(offline), 0);
            // The plain text of the record's HTML reads nothing either.
            DrawObjProps props;
            props.objTypes = {DrawObj::TypeRichText};
            props.text.setParent(&props);
            props.text.text = html;
            // The plain text must equal that of the ordinary document: refusing the picture may
            // not cost any words.
            EXPECT_EQ(props.text.htmlToText(), plain.toPlainText());
        }
        // The score's own picture is found by its entry name.
        field->SetHtml(QString::fromLatin1(form).arg(picture.name).toUtf8());
        // Shows that the zeros above come from refusing outside files and not from dropping
        // background pictures altogether.
        EXPECT_GT(textobjtest::pictureBrushes(*field->Document()), 0);
    }
}

// Applies one change from a record to a rich-text field, as when several objects are edited
// together. Bits in changedAttribute name the change: 1 is the text, 2 the family, 4 the size, 8
// bold, 16 italic, 32 underline, 64 strike-out and 512 the colour. Whatever is not named must stay
// as it was in the field.
TEST_F(TextObjTest, MixedSelectionsChangeTheTextOrOnePropertyOfEveryCharacter)
{
    using Format = QTextCharFormat;
    // New words take the format found where the texts part. "Da XYZ" shares "Da " with the old
    // text and the next old character is the bold "c", so XYZ turns bold; "gran " goes in between
    // plain words and stays plain. The formatting cases pass an empty text, which must not clear
    // the field because bit 1 is not set.
    const struct {
        const char* name;
        int changed;
        int textMixed;
        const char* text;       // the record's text
        const char* marked;     // the field's text afterwards, bold in "*"
        std::function<bool(const Format&)> everywhere;
        std::function<void(DrawObjProps&)> record;
    } cases[] = {
        {"a letter of the bold word", 1, 0, "Da kapo al fine\nzwei", "Da *kapo* al fine|zwei", nullptr, nullptr},
        {"words inserted", 1, 0, "Da capo al gran fine\nzwei", "Da *capo* al gran fine|zwei", nullptr, nullptr},
        {"a word removed", 1, 0, "Da al fine\nzwei", "Da al fine|zwei", nullptr, nullptr},
        {"most of it replaced", 1, 0, "Da XYZ", "Da *XYZ*", nullptr, nullptr},
        {"more lines", 1, 0, "Da capo al fine\nzwei\ndrei", "Da *capo* al fine|zwei|drei", nullptr, nullptr},
        {"the text of several: nothing to change", 1, 1, "", "Da *capo* al fine|zwei", nullptr, nullptr},
        {"bold", 8, 0, "Da capo al fine\nzwei", "*Da capo al fine*|*zwei*", nullptr,
            [](DrawObjProps& p) { p.text.bold = 1; }},
        {"not bold", 8, 1, "", "Da capo al fine|zwei", nullptr, [](DrawObjProps& p) { p.text.bold = 0; }},
        {"italic", 16, 1, "", "Da *capo* al fine|zwei", [](const Format& f) { return f.fontItalic(); },
            [](DrawObjProps& p) { p.text.italic = 1; }},
        {"underline", 32, 1, "", "Da *capo* al fine|zwei",
            [](const Format& f) { return f.underlineStyle() == QTextCharFormat::SingleUnderline; },
            [](DrawObjProps& p) { p.text.underline = 1; }},
        {"strike-out", 64, 1, "", "Da *capo* al fine|zwei", [](const Format& f) { return f.fontStrikeOut(); },
            [](DrawObjProps& p) { p.text.strikeOut = 1; }},
        {"size", 4, 1, "", "Da *capo* al fine|zwei", [](const Format& f) { return f.fontPointSize() == 20; },
            [](DrawObjProps& p) { p.text.fontSize = 20; }},
        {"family", 2, 1, "", "Da *capo* al fine|zwei",
            [](const Format& f) { return f.fontFamily() == QLatin1String("Serifenlos"); },
            [](DrawObjProps& p) { p.text.fontFamily = QStringLiteral("Serifenlos"); }},
        {"colour", 512, 1, "", "Da *capo* al fine|zwei",
            [](const Format& f) { return f.foreground().color() == QColor(10, 120, 30); },
            [](DrawObjProps& p) { p.lineColor = QColor(10, 120, 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextObj field(nullptr, 320);
        field.SetRtf(textobjtest::kRtf);
        DrawObjProps props;
        // Fills the record from the field first, so that only what is set below differs from the
        // field's own state.
        field.getProps(props);
        // Two types in the record make it a mixed selection, although only the rich text is tested
        // in this loop.
        props.objTypes = {DrawObj::TypeSimpleText, DrawObj::TypeRichText};
        props.text.changedAttribute = c.changed;
        props.text.textMixed = c.textMixed;
        // The record holds the edited text as HTML, a paragraph a line.
        QString html;
        // The record's HTML carries no bold: "Da capo al fine\nzwei" becomes two bare paragraphs.
        // Bold in the result must therefore come from the field's own formats. An empty text gives
        // no paragraph at all.
        for (const QString& line : QString::fromUtf8(c.text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            html += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
        props.text.text = html;
        if (c.record)
            c.record(props);
        field.setProps(props);
        EXPECT_EQ(textobjtest::markedText(*field.Document()), QString::fromUtf8(c.marked));
        if (c.everywhere) {
            EXPECT_TRUE(textobjtest::everyCharacter(*field.Document(), c.everywhere));
        }
        // Only the case with the text of several objects gets here. It changes nothing, so the
        // field must keep its RTF bytes instead of turning into HTML, and the checks for an edited
        // field are skipped.
        if (c.changed == 1 && c.textMixed != 0) {
            EXPECT_EQ(field.textFormat, QStringLiteral("rtf")) << "an unchanged field keeps its source";
            EXPECT_EQ(field.rtfData, textobjtest::kRtf);
            continue;
        }
        EXPECT_EQ(field.textFormat, QStringLiteral("html")) << "the edited document is the new source";
        EXPECT_TRUE(field.rtfData.isEmpty());
        // Reading the field's own HTML back shows that the change is in the source to be stored
        // and not just in the live document.
        CTextObj reread(nullptr, 320);
        reread.SetHtml(field.HtmlData());
        EXPECT_EQ(textobjtest::markedText(*reread.Document()), QString::fromUtf8(c.marked));
    }

    // A simple text of the same selection takes the plain text of the record.
    CSimpleTextObj simple(nullptr, L"alt");
    DrawObjProps props;
    simple.getProps(props);
    props.objTypes = {DrawObj::TypeSimpleText, DrawObj::TypeRichText};
    // The bold tag must vanish along with the paragraph, since a simple text has no formats within
    // its words.
    props.text.text = QStringLiteral("<p>Andante <b>mosso</b></p>");
    simple.setProps(props);
    EXPECT_EQ(simple.text, QStringLiteral("Andante mosso"));
}

// The first half centres a rich and a simple title with placement hint 9 on the page content. The
// second half puts a tempo marking beside a rehearsal mark on the same chord and checks the gap
// between them.
TEST_F(TextObjTest, TitlesCentreOnTheirPageAndTempoMarkingsKeepClearOfRehearsalMarks)
{
    makeScore({"treble c4 d4 e4"});
    score->paperWidth = 21000;
    score->paperHeight = 29700;
    const QRect content = score->PageContentRect(0, true);
    const int middle = content.left() + content.width() / 2;
    NoteObj* chord = note(0, 1);
    ASSERT_TRUE(chord->IsChord());

    auto* title = attach<CTextObj>(chord);
    title->width = 640;
    title->SetHtml("<p align=\"center\">Sonate</p>");
    // The mode is copied, changed and handed back through SetAnchorMode; the same variable is
    // reused for the tempo marking further down.
    AnchorMode mode = title->anchorMode;
    mode.placementHint = 9;
    title->SetAnchorMode(mode);
    auto* simpleTitle = new CSimpleTextObj(chord, L"Sonatine");
    simpleTitle->align = CSimpleTextObj::AlignCenter;
    simpleTitle->anchorMode.placementHint = 9;
    chord->InsertDrawObj(simpleTitle);
    for (DrawObj* t : {static_cast<DrawObj*>(title), static_cast<DrawObj*>(simpleTitle)}) {
        SCOPED_TRACE(t->description().toStdString());
        // side is passed by address and may be changed by the call, so it is set again before each
        // one.
        int side = 1;
        EXPECT_EQ(t->AdjustToNotes(0, &side), 0) << "fitting to the notes leaves texts alone";
        side = 1;
        EXPECT_GE(t->AdjustToNotes(1, &side), 1);
        QRect box;
        t->BoundingRect(box, nullptr);
        // Allows one scaled unit for rounding the position and one more because halving an integer
        // width drops the remainder.
        EXPECT_LE(std::abs(box.left() + box.width() / 2 - middle), t->ScaleValue(1) + 1)
            << "centred on the page's content";
        const QPoint placed = t->GetPos1();
        side = 1;
        t->AdjustToNotes(1, &side);
        // The second call starts from the centred position; an offset added to it instead of
        // computed afresh would make the title drift.
        EXPECT_EQ(t->GetPos1().x(), placed.x()) << "placing again keeps it centred";
    }
    // Removes both titles, so the second half has only the mark and the tempo marking on the
    // chord. The title pointers must not be used after this.
    chord->DeleteDrawObjs();

    // A rehearsal mark and a tempo marking above the same note.
    auto* mark = new CSimpleTextObj(chord, L"A");
    mark->anchorMode.placement = AnchorMode::PlacementAuto;
    chord->InsertDrawObj(mark);
    int side = 1;
    mark->AdjustToNotes(1, &side);
    // Automatic placement must take the single letter for a rehearsal mark, with hint 13; the gap
    // checks below depend on it.
    ASSERT_EQ(mark->EffectivePlacementHint(), 13);
    auto* tempo = attach<CTextObj>(chord);
    tempo->width = 960;
    tempo->SetHtml("<p>Allegro</p>");
    mode = tempo->anchorMode;
    mode.placementHint = 12;
    tempo->SetAnchorMode(mode);
    side = 1;
    EXPECT_GE(tempo->AdjustToNotes(1, &side), 1);
    QRect markBox, tempoBox;
    mark->BoundingRect(markBox, nullptr);
    tempo->BoundingRect(tempoBox, nullptr);
    // The tempo marking has to start 32 units, scaled, to the right of the mark's right edge. The
    // two checks after the boxes are taken allow one unit either way, so it neither overlaps nor
    // moves further than needed.
    const int gap = tempo->ScaleValue(32);
    EXPECT_GE(tempoBox.left(), markBox.left() + markBox.width() + gap - tempo->ScaleValue(1));
    EXPECT_LE(tempoBox.left(), markBox.left() + markBox.width() + gap + tempo->ScaleValue(1));
    // Below the notes the mark is no neighbour.
    side = -1;
    tempo->AdjustToNotes(1, &side);
    tempo->BoundingRect(tempoBox, nullptr);
    // On the other side of the notes the left edge falls short of the lower bound used above: the
    // marking is no longer pushed aside.
    EXPECT_LT(tempoBox.left(), markBox.left() + markBox.width() + gap - tempo->ScaleValue(1));
}

TEST_F(TextObjTest, NarrowerBoxesAreTallerAndTheWidthStays)
{
    CTextObj field(nullptr, 3200);
    field.SetHtml("<p>Ein Satz aus vielen Worten, der in einem schmalen Feld umbrechen muss.</p>");
    // HeightForWidth takes widths in the document's own measure, so the test starts from the text
    // width and not from the 3200 of the box.
    const qreal width = field.Document()->textWidth();
    const int wide = field.HeightForWidth(int(width));
    const int narrow = field.HeightForWidth(int(width) / 8);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(field.Document()->textWidth(), width) << "the document's own width is restored";
    // Checked after the narrow measurement, so it also shows that the layout is back at the full
    // width.
    EXPECT_EQ(wide, int(std::lround(field.Document()->size().height())));
}

// With a single type in the record, the edited HTML replaces the content as a whole, and a field
// that came from RTF becomes an HTML field.
TEST_F(TextObjTest, EditedHtmlBecomesTheSource)
{
    CTextObj field(nullptr, 320);
    field.SetRtf(textobjtest::kRtf);
    DrawObjProps props;
    field.getProps(props);
    // The record offers the text as HTML even while the field's source is still RTF.
    EXPECT_TRUE(props.text.text.contains(QStringLiteral("capo")));
    props.objTypes = {DrawObj::TypeRichText};
    props.text.text = QStringLiteral("<p>Andante</p>");
    field.setProps(props);
    EXPECT_EQ(field.textFormat, QStringLiteral("html"));
    EXPECT_TRUE(field.rtfData.isEmpty()) << "the derived form is cleared";
    EXPECT_EQ(field.Document()->toPlainText(), QStringLiteral("Andante"));
    EXPECT_EQ(field.DefaultPlacementHint(), 14);
    // RtfData() derives the RTF from the document when asked, although the rtfData member is
    // empty.
    EXPECT_TRUE(field.RtfData().contains("Andante"));
}

// Sets up the library with a test plugin, so that fields can be written to and read from script
// dictionaries. The plugin is copied into a temporary directory under the file name the loader
// looks for, and the library is pointed at that directory.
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
        // A second loader on the same file yields the instance the library shares. The plugin
        // system owns it, so py is never deleted here.
        py = qobject_cast<RororizideraInterface*>(QPluginLoader(file).instance());
        ASSERT_NE(py, nullptr);
    }
    void TearDown() override
    {
        // The library goes first, while the base state and the directory with the plugin file
        // still exist.
        lib.reset();
        XmlStateTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<Zoreduv> lib;
    RororizideraInterface* py = nullptr;
};

// Runs once per source form and expects the dictionary to tell which form was the source, so that
// textFormat comes back unchanged together with the position, width and text.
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
        // The RTF bytes must match exactly only where they were the source; from an HTML source
        // they are merely derived.
        if (!html) {
            EXPECT_EQ(back.rtfData, textobjtest::kRtf);
        }
    }
}
