// Rich-text fields: text, frame, layout and their stored forms.
#include "drawobj/CTextObj.h"

#include "base/PyDict.h"
#include "drawobj/CFilePicture.h"
#include "drawobj/PictureEntries.h"
#include "drawobj/RichTextImageHandler.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/TextPlacementRules.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

#include "ZuroridiText.h"
#include "drawobj/links/TextItemLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QHash>
#include <QCoreApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <cmath>

namespace textobj {

// The document of a rich-text field. Images and style sheets it names are
// looked up only among the embedded files of the field's score; nothing is
// ever loaded from a disk or a network.
class RichTextDocument : public QTextDocument
{
public:
    // The field is not owned here. It keeps this document as its member, so the pointer stays
    // valid for the document's whole life.
    explicit RichTextDocument(const CTextObj* field)
        : m_field(field)
    {
    }

protected:
    QVariant loadResource(int, const QUrl& name) override
    {
        // A field that is still being read may have no score of its own yet; the score of the
        // running XML read stands in for it. With neither, the resource stays unresolved.
        Score* score = m_field ? m_field->OwnerScore() : nullptr;
        if (!score)
            score = currentXmlScore();
        if (!score)
            return QVariant();
        const QString wanted = name.toString();
        // The name must match exactly, and the first entry that carries it wins. The requested
        // resource type is ignored, so an image and a style sheet are found the same way.
        for (const EmbeddedFile& entry : score->embeddedFiles) {
            if (!entry.name.isEmpty() && entry.name == wanted)
                return entry.data;
        }
        return QVariant();
    }

private:
    const CTextObj* m_field;
};

// A parsed RTF document and what it measured when laid out, by text width
// (scene units): the same content at the same width on the fields' common
// paint device always takes the same space.
struct ParsedRtf
{
    struct Size
    {
        int height = 0;       // scene units, rounded
        QRect content;
    };
    std::unique_ptr<QTextDocument> document;
    QHash<int, Size> measured;
};

// Parsed RTF documents by their bytes; the cost of an entry is its length.
QCache<QByteArray, ParsedRtf>& parsedRtfCache()
{
    static QCache<QByteArray, ParsedRtf> cache(CTextObj::MaxRtfCacheBytes);
    return cache;
}

void copyContent(const QTextDocument& from, QTextDocument& to)
{
    // A fragment brings the text and its formats but not the document's default font, which has to
    // be carried over separately or unformatted text would change its look.
    to.setDefaultFont(from.defaultFont());
    QTextCursor cursor(&to);
    cursor.insertFragment(QTextDocumentFragment(&from));
}

// The one property an editor of a selection of several kinds changed.
enum ChangedProperty {
    // The values are distinct bits, yet they are compared as whole numbers: a combination such as
    // 12 matches no case in changedFormat and changes nothing.
    ChangedText = 1, ChangedFamily = 2, ChangedSize = 4, ChangedBold = 8, ChangedItalic = 16, ChangedUnderline = 32,
    ChangedStrikeOut = 64, ChangedColor = 512
};

// The character format that carries the changed property of the record;
// false when the record holds no value for it.
bool changedFormat(const DrawObjProps& props, int changed, QTextCharFormat& out)
{
    const DrawObjPropsText& g = props.text;
    switch (changed) {
    case ChangedSize:
        if (g.fontSize == DrawObjPropsText::_FONTSIZE_TRISTATE || g.fontSize <= 0)
            return false;
        out.setFontPointSize(g.fontSize);
        return true;
    case ChangedBold:
        // The switches have three states: -1 means no common value, so no format is made.
        // Otherwise 0 clears the property and a nonzero value sets it.
        if (g.bold == -1)
            return false;
        // These are QFont weights on its scale up to 99, where 50 is normal and 75 is bold.
        out.setFontWeight(g.bold ? 75 : 50);
        return true;
    case ChangedItalic:
        if (g.italic == -1)
            return false;
        out.setFontItalic(g.italic != 0);
        return true;
    case ChangedUnderline:
        if (g.underline == -1)
            return false;
        out.setUnderlineStyle(g.underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        return true;
    case ChangedStrikeOut:
        if (g.strikeOut == -1)
            return false;
        out.setFontStrikeOut(g.strikeOut != 0);
        return true;
    case ChangedColor:
        if (!props.lineColor.isValid())
            return false;
        out.setForeground(QBrush(props.lineColor));
        return true;
    default:
        // Text and font family also end here, because setProps handles those two before it asks
        // for a format.
        return false;
    }
}

// Changes the document's text into wanted. Only the stretch between the
// longest common beginning and end changes: its characters are replaced one
// by one, keeping their formats, and what is left over is removed or added
// in the format of the character before it. Every other character keeps its
// format.
void replaceText(QTextDocument& doc, const QString& wanted)
{
    // Turning "abcd" into "abXYd" gives head 2 and tail 1, so one old character faces two new
    // ones: c becomes X in the format of c, then Y is inserted at position 3. Indices into the
    // plain text serve directly as cursor positions.
    const QString current = doc.toPlainText();
    const int e = current.size();
    const int n = wanted.size();
    int head = 0;
    while (head < e && head < n && current.at(head) == wanted.at(head))
        ++head;
    // The tail may not reach back into the head. For "aa" to "aaa" the head already takes both old
    // characters, so the tail stays 0 and one character is added at the end.
    int tail = 0;
    while (tail < e - head && tail < n - head && current.at(e - 1 - tail) == wanted.at(n - 1 - tail))
        ++tail;
    const int oldCount = e - head - tail;
    const int newCount = n - head - tail;
    const int common = qMin(oldCount, newCount);
    QTextCursor cursor(&doc);
    // The edit block joins the single replacements into one change, so the layout is not brought
    // up to date after each character.
    cursor.beginEditBlock();
    for (int k = 0; k < common; ++k) {
        cursor.setPosition(head + k);
        cursor.setPosition(head + k + 1, QTextCursor::KeepAnchor);
        // With the anchor behind it, the cursor stands after the selected character, and
        // charFormat reports the character before the cursor. That is the one about to be
        // replaced, so its format has to be fetched before insertText removes it.
        const QTextCharFormat format = cursor.charFormat();
        cursor.insertText(QString(wanted.at(head + k)), format);
    }
    if (oldCount > common) {
        cursor.setPosition(head + common);
        cursor.setPosition(head + oldCount, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (newCount > common) {
        cursor.setPosition(head + common);
        cursor.insertText(wanted.mid(head + common, newCount - common));
    }
    cursor.endEditBlock();
}

} // namespace textobj

CTextObj::CTextObj(NoteObj* note, int boxWidth)
    : width(boxWidth)
    , device(10, 10, QImage::Format_ARGB32)
{
    owner = note;
    // The small image is there for its resolution, not for its pixels: 100000 dots per metre are
    // 2540 dpi, so one point of font size is about 35.3 units. It must be set before
    // BuildDocument, whose layout measures with this device.
    device.setDotsPerMeterX(100000);
    device.setDotsPerMeterY(100000);
    BuildDocument();
}

CTextObj::~CTextObj() = default;

void CTextObj::ClearRtfCache()
{
    // Drops the parsed documents together with their measured sizes. Fields keep their own copies
    // of the content; the next Measure finds no known size and lays the text out again.
    textobj::parsedRtfCache().clear();
}

QString CTextObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Textfeld");
}

QString CTextObj::extraDescription() const
{
    return QStringLiteral("(") + textFormat.toUpper() + QStringLiteral(")");
}

// Makes the RTF the source of the field. The HTML is cleared because it described the old content;
// HtmlData derives it again when asked. A stored height of -1 makes Serialize write the measured
// height instead of one read from a file.
void CTextObj::SetRtf(const QByteArray& rtf)
{
    textFormat = QStringLiteral("rtf");
    rtfData = rtf;
    htmlData.clear();
    BuildDocument();
    storedHeight = -1;
}

void CTextObj::SetHtml(const QByteArray& html)
{
    textFormat = QStringLiteral("html");
    htmlData = html;
    rtfData.clear();
    BuildDocument();
    storedHeight = -1;
}

void CTextObj::BuildDocument()
{
    // These three describe the previous document. A width still pending from it would otherwise
    // pass for the width of the new one, and ApplyWidth could skip the layout.
    lastBuildFromCache = false;
    rtfContent = false;
    pendingWidth = -1;
    // The format name picks the source, not the mere presence of bytes: a field in HTML format
    // whose RTF was derived earlier is still built from its HTML.
    const bool rtfSource = textFormat == QLatin1String("rtf") && !rtfData.isEmpty();
    const bool htmlSource = textFormat == QLatin1String("html") && !htmlData.isEmpty();
    auto doc = std::make_unique<textobj::RichTextDocument>(this);
    doc->setDocumentMargin(0);
    if (QAbstractTextDocumentLayout* layout = Zuroridi::createTextDocumentLayoutX(doc.get()))
        layout->setPaintDevice(&device);
    // Before any content: images are then looked up only through the document.
    RichTextImageHandler::installOn(doc.get());
    // No width while the content goes in: the document is laid out once, at its width.
    doc->setPageSize(QSizeF(0, 0));
    bool filled = false;
    if (rtfSource) {
        QCache<QByteArray, textobj::ParsedRtf>& cache = textobj::parsedRtfCache();
        if (const textobj::ParsedRtf* hit = cache.object(rtfData)) {
            // The cached document is copied, so later edits of this field do not reach other
            // fields with the same RTF.
            textobj::copyContent(*hit->document, *doc);
            lastBuildFromCache = true;
            filled = true;
        } else if (QTextDocument* parsed = Zuroridi::createTextDocFromRtf(rtfData)) {
            // The copy has to come before the insert: the cache owns the entry afterwards and may
            // delete it at once, along with the parsed document.
            textobj::copyContent(*parsed, *doc);
            filled = true;
            auto* entry = new textobj::ParsedRtf;
            entry->document.reset(parsed);
            // A single RTF beyond the cache's bound is not kept (the cache deletes it).
            cache.insert(rtfData, entry, rtfData.size());
        }
        // Marks the content as identical to what the cache holds under these bytes, which is the
        // condition for sharing measured sizes. It stays false for HTML and for the placeholder.
        rtfContent = filled;
    } else if (htmlSource) {
        Zuroridi::textDocSetHtml(doc.get(), QString::fromUtf8(htmlData));
        filled = true;
    }
    // Empty data and RTF that could not be parsed both end here, so the field always has a
    // document with some text in it.
    if (!filled) {
        doc->setDefaultFont(ZoreduvDrawObj::defaultTextFont());
        QTextCursor(doc.get()).insertText(QCoreApplication::translate("CTextObj", "Textfeld"));
    }
    // The member must be set before the two calls below, since both work on it. The previous
    // document lives until this point.
    document = std::move(doc);
    ApplyWidth();
    Measure();
}

const QTextDocument* CTextObj::Document() const
{
    // Outside callers may ask for layout, so a width held back by ApplyWidth is handed over first.
    GiveWidthToDocument();
    return document.get();
}

void CTextObj::GiveWidthToDocument() const
{
    if (document && pendingWidth >= 0) {
        document->setTextWidth(pendingWidth);
        pendingWidth = -1;
    }
}

qreal CTextObj::GivenWidth() const
{
    // A pending width counts as given, so ApplyWidth does not set it twice and Measure can look up
    // the size for it. The result is -1 while no width has been given. The document must exist.
    if (pendingWidth >= 0)
        return pendingWidth;
    // A document filled without a width has a null page size.
    return document->pageSize().isNull() ? -1 : document->textWidth();
}

// Looks up the size measured for the same RTF at the same width, perhaps by another field. It
// fails for content that is not straight from RTF, for an entry the cache has dropped and for a
// width not yet measured; the outputs are then left untouched.
bool CTextObj::KnownSize(int sceneWidth, int& sceneHeight, QRect& content) const
{
    if (!rtfContent)
        return false;
    const textobj::ParsedRtf* entry = textobj::parsedRtfCache().object(rtfData);
    if (!entry)
        return false;
    const auto found = entry->measured.constFind(sceneWidth);
    if (found == entry->measured.cend())
        return false;
    sceneHeight = found->height;
    content = found->content;
    return true;
}

QRect CTextObj::TextBoxRect() const
{
    // Position, width and height are kept unscaled, while this rectangle is in scene units.
    // ApplyWidth takes the layout width from it, so the text breaks at the width of the box.
    return ScaleRectSize(QRect(pos, QSize(width, height))).translated(AnchorPoint(false));
}

void CTextObj::ApplyWidth()
{
    if (!document)
        return;
    const int boxWidth = TextBoxRect().width();
    // Setting the width again would lay the document out again, so an unchanged width ends here.
    // This keeps repeated calls, as from createItem, cheap.
    if (GivenWidth() == boxWidth)
        return;
    // Content measured at this width before waits with its layout until
    // the document itself is asked for.
    int knownHeight = 0;
    QRect knownContent;
    if (KnownSize(boxWidth, knownHeight, knownContent)) {
        pendingWidth = boxWidth;
        return;
    }
    pendingWidth = -1;
    document->setTextWidth(boxWidth);
}

// Finds the height and the content rectangle for the current width, from the cache if possible,
// else from a real layout. Code that needs fresh results calls ApplyWidth first, as a width
// already given is not compared with the box here.
void CTextObj::Measure()
{
    if (!document)
        return;
    if (GivenWidth() < 0)
        ApplyWidth();
    const int sceneWidth = int(GivenWidth());
    int sceneHeight = 0;
    if (!KnownSize(sceneWidth, sceneHeight, contentRect)) {
        // The document may still lack its width if the cache entry went away after ApplyWidth had
        // put the layout off; its size would then be that of another width.
        GiveWidthToDocument();
        sceneHeight = int(std::lround(document->size().height()));
        contentRect = Zuroridi::niceBoundingRect(document.get()).toRect();
        // Saves the result for other fields with the same RTF. The entry may be missing, for
        // instance when the RTF was too large for the cache, and the size then serves this field
        // alone.
        if (rtfContent) {
            if (textobj::ParsedRtf* entry = textobj::parsedRtfCache().object(rtfData))
                entry->measured.insert(sceneWidth, {sceneHeight, contentRect});
        }
    }
    height = UnscaleValue(sceneHeight);
}

int CTextObj::HeightForWidth(int sceneWidth)
{
    if (!document)
        return 0;
    GiveWidthToDocument();
    const qreal previous = document->textWidth();
    // The trip through the unscaled value rounds the width as the field would store it, so the
    // height fits the box that results from it.
    document->setTextWidth(ScaleValue(UnscaleValue(sceneWidth)));
    const int result = int(std::lround(document->size().height()));
    // The old width is put back, so a trial measurement leaves the field's layout as it was.
    document->setTextWidth(previous);
    return result;
}

QByteArray CTextObj::HtmlData()
{
    // Derived on first request and then kept. A form already present is returned without a look at
    // the document, so code that edits the document must replace the stored data too, as setProps
    // does through SetHtml.
    if (htmlData.isEmpty() && document)
        htmlData = Zuroridi::textDocToHtml(*document, "utf-8").toUtf8();
    return htmlData;
}

QByteArray CTextObj::RtfData()
{
    // The counterpart of HtmlData. Filling rtfData here does not turn the field into an RTF field,
    // because textFormat stays as it is.
    if (rtfData.isEmpty() && document)
        rtfData = Zuroridi::exportTextDocToRtf(*document);
    return rtfData;
}

int CTextObj::DefaultScope() const
{
    // Hints 6, 9, 10 and 12 belong to the whole system and 14 to the brace. Others, such as the
    // supported hint 11, fall back to the voice.
    const int hint = EffectivePlacementHint();
    if (hint == 6 || hint == 12 || hint == 9 || hint == 10)
        return AnchorMode::ScopeSystem;
    if (hint == 14)
        return AnchorMode::ScopeBrace;
    return AnchorMode::ScopeVoice;
}

void CTextObj::ResetScope()
{
    anchorMode.scope = DefaultScope();
}

int CTextObj::AdjustToNotes(int mode, int* side)
{
    // The result is 0 when nothing moved and 1 when the field moved in either direction. Page
    // objects and fields without an owner have no notes to adjust to.
    if (mode == 0 || !owner || IsPageObject())
        return 0;
    int result = PlaceVertically(mode, side, 0) ? 1 : 0;
    if (mode != 1)
        return result;
    // BoundingRect reports the content as last measured, so layout and size are brought up to date
    // before the horizontal step.
    ApplyWidth();
    Measure();
    int move = 0;
    const int hint = EffectivePlacementHint();
    if (hint == 9) {
        int left = 0, right = 0;
        if (textPageContentSpan(this, left, right)) {
            QRect box;
            BoundingRect(box, nullptr);
            // Adding the left edge twice plus the width gives twice the centre without
            // QRect::right(), which lies one less than left plus width. A span from 0 to 1000 and
            // a box at 300 of width 100 give 500 - 350, a move of 150 scene units before
            // unscaling.
            move = UnscaleValue((left + right) / 2 - (box.left() + box.left() + box.width()) / 2);
        }
    } else if (hint == 12) {
        move = textNeighbourShift(this, 13, 32, false);
    }
    if (move != 0) {
        pos.rx() += move;
        result = qMax(result, 1);
    }
    return result;
}

QVector<int> CTextObj::SupportedPlacementHints() const
{
    return {9, 10, 11, 12, 14, 6};
}

int CTextObj::DefaultPlacementHint() const
{
    // Upper and lower case and outer spaces do not count: "D.C. al Fine" starts with "d." and
    // gives 6. The words capo, segno, coda and fine must be the whole text. Plain text needs no
    // layout, so a pending width can wait.
    const QString plain = document ? document->toPlainText().toLower().trimmed() : QString();
    if (plain.startsWith(QLatin1String("da")) || plain.startsWith(QLatin1String("d."))
        || plain == QLatin1String("capo") || plain == QLatin1String("segno") || plain == QLatin1String("coda")
        || plain == QLatin1String("fine"))
        return 6;
    return 14;
}

void CTextObj::CountScopeLoss() const
{
    // Write modes up to 2 have no place for the scope, and reading them back sets the default. A
    // scope that equals the default is therefore no loss.
    if (anchorMode.scope != DefaultScope() && xmlWriteMode() <= 2)
        addLostFeature();
}

// Reads and writes the same sequence: common part, position, width, ratio of height to width,
// length and bytes of the RTF. Text in HTML format is stored as derived RTF and comes back as an
// RTF field.
void CTextObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(pos, ar);
    qint32 w = width;
    archiveCompactInt(w, ar);
    if (ar.isStoring()) {
        // A height read from a file goes out again in place of the measured one, so loading and
        // saving does not alter the record through differences in font layout.
        const int measured = storedHeight < 0 ? height : storedHeight;
        // The ratio has 16 fractional bits: height 50 at width 200 gives 16384, and reading
        // computes (16384 * 200 + 32768) / 65536 = 50. Width 0 has no ratio and is marked by
        // 2147483647; the upper bound is one lower, so no real ratio can be taken for the mark.
        qint32 ratio = width == 0 ? 2147483647
                                  : qint32(qBound<qint64>(-2147483647LL,
                                        (qint64(measured) * 65536 + width / 2) / width, 2147483646LL));
        archiveCompactInt(ratio, ar);
        const QByteArray rtf = RtfData();
        quint32 length = quint32(rtf.size());
        archiveCompactUInt(length, ar);
        ar.writeRaw(rtf.constData(), rtf.size());
        CountScopeLoss();
        return;
    }
    width = w;
    qint32 ratio = 0;
    archiveCompactInt(ratio, ar);
    // Rounded as the writer rounds, so that a height read writes back the same ratio.
    const qint64 product = qint64(ratio) * width;
    storedHeight = ratio == 2147483647 ? 0
                                       : int(product >= 0 ? (product + 32768) / 65536 : -((32768 - product) / 65536));
    quint32 length = 0;
    archiveCompactUInt(length, ar);
    QByteArray rtf;
    // The length comes from the file: never more than the stream still holds.
    if (qint64(length) > ar.bytesLeft()) {
        // A damaged length or a short read leaves the RTF empty, and the field then shows the
        // placeholder while the archive carries the damage mark.
        ar.setDamaged();
    } else {
        rtf.resize(int(length));
        if (ar.readRaw(rtf.data(), int(length)) != int(length)) {
            ar.setDamaged();
            rtf.clear();
        }
    }
    textFormat = QStringLiteral("rtf");
    rtfData = rtf;
    htmlData.clear();
    const int kept = storedHeight;
    BuildDocument();
    storedHeight = kept;
    // The record holds no scope. This follows BuildDocument because DefaultPlacementHint looks at
    // the text of the document.
    ResetScope();
}

// Finds or creates the embedded file of this field and returns its index in the score's table, or
// -1 without a score. With a zip archive the bytes come from it into a new entry; otherwise the
// entry is looked up by name. The one form filled from an archive is the field's source; ReadZRDX
// adds the other.
int CTextObj::ReadEntry(XmlNode element, ZipIndex* archive)
{
    const bool html = textFormat == QLatin1String("html");
    const QString file = QString::fromLatin1(element.getAttribute(html ? "fileHtml" : "file"));
    Score* score = currentXmlScore();
    if (!score)
        return -1;
    const QString extension = html ? QStringLiteral("html") : QStringLiteral("rtf");
    int index = -1;
    if (archive && archive->zip) {
        QByteArray bytes;
        // A missing or refused entry leaves the data empty: the field shows its placeholder.
        PictureEntries::readZipEntry(archive, file, bytes);
        index = PictureEntries::appendEntry(score, extension, this);
        // The reference is taken after the append, since growing the table may move its entries.
        EmbeddedFile& entry = score->embeddedFiles[index];
        if (html) {
            // The name field belongs to the RTF form, so the name made for an HTML file moves over
            // to htmlName. ReadZRDX fills the freed name.
            entry.htmlName = entry.name;
            entry.name.clear();
            entry.htmlData = bytes;
        } else {
            entry.data = bytes;
        }
        ++score->nextEmbeddedNumber;
    } else {
        index = PictureEntries::takeTableEntry(score, file);
        if (index < 0) {
            // No entry has that name, so one is made from the data the field holds already; the
            // caller can then go on as with an entry found.
            index = PictureEntries::appendEntry(score, QStringLiteral("rtf"), this);
            EmbeddedFile& entry = score->embeddedFiles[index];
            entry.htmlName = embeddedObjName(index + 1, QStringLiteral("html"));
            entry.data = rtfData;
            entry.htmlData = htmlData;
            ++score->nextEmbeddedNumber;
        }
    }
    return index;
}

int CTextObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    // The file counts in units 32 times as large as the field's: x="1.5" becomes 48. The
    // conversion to int cuts off towards zero.
    pos = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x", 0.0) * 32),
                 int(XmlAttr::getRequiredAttributeFloat(element, "y", 0.0) * 32));
    width = int(XmlAttr::getRequiredAttributeFloat(element, "width", 0.0) * 32);
    textFormat = QStringLiteral("rtf");
    const char* format = element.getAttribute("textFormat");
    // A missing attribute or a value other than "html", in any case of letters, means RTF.
    if (format && QString::fromLatin1(format).toLower() == QLatin1String("html"))
        textFormat = QStringLiteral("html");
    const bool html = textFormat == QLatin1String("html");
    const int index = ReadEntry(element, archive);
    Score* score = currentXmlScore();
    if (index >= 0 && score) {
        EmbeddedFile& entry = score->embeddedFiles[index];
        // Just the source form is taken from the entry. Clearing the other makes RtfData or
        // HtmlData derive it from the new document below, so both describe the same text.
        if (html) {
            htmlData = entry.htmlData;
            rtfData.clear();
        } else {
            rtfData = entry.data;
            htmlData.clear();
        }
        entry.owner = this;
        embeddedFileIndex = index;
        BuildDocument();
        storedHeight = -1;
        if (html) {
            entry.name = embeddedObjName(index + 1, QStringLiteral("rtf"));
            entry.data = RtfData();
        } else {
            entry.htmlName = embeddedObjName(index + 1, QStringLiteral("html"));
            entry.htmlData = HtmlData();
        }
        // The entry may have got a new name while it was read, so the element is made to refer to
        // that one.
        XmlAttr::setAttribute(element, "file", entry.name.toLatin1().constData());
        if (xmlWriteMode() >= 4)
            XmlAttr::setAttribute(element, "fileHtml", entry.htmlName.toLatin1().constData());
    } else {
        BuildDocument();
        storedHeight = -1;
    }
    // Modes below 3 carry no scope, so it is set from the placement hint, after the text is known.
    if (xmlWriteMode() < 3)
        ResetScope();
    return 0;
}

bool CTextObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    XmlNode e = drawObj.addChild("richText");
    const bool withHtml = xmlWriteMode() >= 4;
    QString rtfName;
    QString htmlName;
    // With an archive both forms go straight into it and the table is left alone. Without one they
    // are put into the score's table under the entry's names, the HTML too, even in modes below 4
    // where the element does not mention it.
    if (archive) {
        const QByteArray rtf = RtfData();
        rtfName = archive->AddEntry(QStringLiteral("rtf"), rtf.constData(), rtf.size(), false);
        if (withHtml) {
            const QByteArray html = HtmlData();
            htmlName = archive->AddEntry(QStringLiteral("html"), html.constData(), html.size(), true);
        }
    } else {
        Score* score = OwnerScore();
        if (!score)
            score = currentXmlScore();
        if (score) {
            QVector<EmbeddedFile>& table = score->embeddedFiles;
            // An index that does not point into this table counts as no entry, and a new one is
            // appended. The reference below is taken after that, since the append may move the
            // entries.
            if (embeddedFileIndex < 0 || embeddedFileIndex >= table.size()) {
                embeddedFileIndex = PictureEntries::appendEntry(score, QStringLiteral("rtf"), this);
                table[embeddedFileIndex].htmlName = embeddedObjName(embeddedFileIndex + 1, QStringLiteral("html"));
            }
            EmbeddedFile& entry = table[embeddedFileIndex];
            entry.owner = this;
            entry.data = RtfData();
            entry.htmlData = HtmlData();
            rtfName = entry.name;
            htmlName = entry.htmlName;
        }
    }
    e.addAttribute("file", rtfName.toLatin1().constData());
    if (withHtml) {
        e.addAttribute("fileHtml", htmlName.toLatin1().constData());
        e.addAttribute("textFormat", textFormat.toLatin1().constData());
    }
    // Divides by 32 again, the reverse of ReadZRDX: 48 is written as 1.5.
    XmlAttr::addAttributeScaled(e, "x", pos.x(), 32);
    XmlAttr::addAttributeScaled(e, "y", pos.y(), 32);
    XmlAttr::addAttributeScaled(e, "width", width, 32);
    CountScopeLoss();
    return true;
}

void CTextObj::AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element)
{
    embeddedFileIndex = index;
    entry.name = embeddedObjName(index + 1, QStringLiteral("rtf"));
    entry.htmlName = embeddedObjName(index + 1, QStringLiteral("html"));
    entry.owner = this;
    XmlNode rich = element.child("richText");
    if (rich.isEmpty())
        return;
    XmlAttr::setAttribute(rich, "file", entry.name.toLatin1().constData());
    // An HTML reference is renamed where it exists but not added, so an element written in a mode
    // below 4 keeps its form.
    if (rich.getAttribute("fileHtml"))
        XmlAttr::setAttribute(rich, "fileHtml", entry.htmlName.toLatin1().constData());
}

bool CTextObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    pos = QPoint(DictGetScaled(dict, "x", 32, 0), DictGetScaled(dict, "y", 32, 0));
    width = DictGetScaled(dict, "width", 32, 0);
    // Sources are tried in a fixed order: "file" as RTF, then "fileHtml", then data given inline.
    // With both file keys present the HTML file is ignored. A file that cannot be read leaves the
    // data empty, and the placeholder appears.
    textFormat = QStringLiteral("html");
    rtfData.clear();
    htmlData.clear();
    QString file;
    QByteArray bytes;
    if (scriptDictText(dict, "file", file)) {
        textFormat = QStringLiteral("rtf");
        if (readScriptPictureFile(file, bytes))
            rtfData = bytes;
    } else if (scriptDictText(dict, "fileHtml", file)) {
        if (readScriptPictureFile(file, bytes))
            htmlData = bytes;
    } else {
        textFormat = QStringLiteral("rtf");
        QString given;
        if (scriptDictText(dict, "textFormat", given) && given.toLower() == QLatin1String("html"))
            textFormat = QStringLiteral("html");
        const bool html = textFormat == QLatin1String("html");
        QString text;
        // Inline data may be bytes or text. Text becomes Latin-1 for RTF, one byte for each
        // character, and UTF-8 for HTML, matching what WritePyDict puts out.
        if (scriptDictBytes(dict, html ? "dataHtml" : "data", bytes))
            (html ? htmlData : rtfData) = bytes;
        else if (scriptDictText(dict, html ? "dataHtml" : "data", text))
            (html ? htmlData : rtfData) = html ? text.toUtf8() : text.toLatin1();
    }
    BuildDocument();
    storedHeight = -1;
    return true;
}

PyObject* CTextObj::WritePyDict() const
{
    // Deriving the other form fills a cache of the content, not the content.
    auto* self = const_cast<CTextObj*>(this);
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("richText"));
    WriteBasicDict(dict);
    DictSetScaled(dict, "x", pos.x(), 32);
    DictSetScaled(dict, "y", pos.y(), 32);
    DictSetScaled(dict, "width", width, 32);
    DictSetString(dict, "textFormat", textFormat);
    // Latin-1 maps each byte to one character and back, so the RTF bytes pass through the string
    // unchanged.
    DictSetString(dict, "data", QString::fromLatin1(self->RtfData()));
    DictSetString(dict, "dataHtml", QString::fromUtf8(self->HtmlData()));
    return dict;
}

DrawObj* CTextObj::Clone() const
{
    // The constructor builds a placeholder document first; the real content appears with
    // BuildDocument, after format and data have been copied. The index of the embedded file is not
    // taken over, since an entry names a single owner.
    auto* copy = new CTextObj(owner, width);
    copy->anchorMode = anchorMode;
    copy->flags = flags;
    copy->variantIndex = variantIndex;
    copy->tag = tag;
    copy->pos = pos;
    copy->textFormat = textFormat;
    copy->rtfData = rtfData;
    copy->htmlData = htmlData;
    copy->width = width;
    copy->BuildDocument();
    // Taken over so that the copy stores the same height as its original.
    copy->storedHeight = storedHeight;
    return copy;
}

void CTextObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    // The scaled width can differ from the last layout, so both are checked before the item is
    // made; with an unchanged width there is no new layout.
    ApplyWidth();
    Measure();
    textObjCreateItem(this, context, offset);
}

TrackerItem* CTextObj::CreateTracker()
{
    return textObjCreateTracker(this);
}

bool CTextObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return textObjApplyTracker(this, tracker, view);
}

void CTextObj::BoundingRect(QRect& out, QObject*) const
{
    // The rectangle encloses the measured text rather than the whole box, and it is as current as
    // the last Measure.
    out = contentRect.translated(TextBoxRect().topLeft());
}

void CTextObj::MoveBy(const QPoint& d)
{
    // The offset is in scene units, so it is added to the scaled position and the sum is converted
    // back.
    pos = UnscaleFromStave(ScaleToStave(pos) + d);
}

void CTextObj::RestoreGeometry(const DrawObj& start)
{
    const auto* s = dynamic_cast<const CTextObj*>(&start);
    if (!s)
        return;
    pos = s->pos;
    // A plain move needs no new layout. After a change of width the text breaks differently, so
    // the height and content rectangle have to be found again.
    if (width != s->width) {
        width = s->width;
        storedHeight = s->storedHeight;
        ApplyWidth();
        Measure();
    }
}

void CTextObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.text.text = QString::fromUtf8(const_cast<CTextObj*>(this)->HtmlData());
}

void CTextObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    // A selection of rich texts only takes the edited HTML as its new source.
    bool onlyRichText = !props.objTypes.isEmpty();
    for (int type : props.objTypes)
        onlyRichText = onlyRichText && type == TypeRichText;
    if (onlyRichText) {
        if (props.text.textMixed == 0 && !props.text.text.isEmpty()) {
            const QByteArray edited = props.text.text.toUtf8();
            // Compared with the HTML already shown, so a dialog closed without edits does not turn
            // an RTF field into an HTML one.
            if (edited != HtmlData())
                SetHtml(edited);
        }
        return;
    }
    // A selection of several kinds names the one property its editor changed.
    const int changed = props.text.changedAttribute;
    if (changed == 0 || !document)
        return;
    // The edits below work on the document directly, so it must have its width first, and its
    // content no longer matches the cached RTF. Left set, the flag would let sizes of the edited
    // text be mixed with those of the original.
    GiveWidthToDocument();
    rtfContent = false;   // the content is edited from here on
    if (changed == textobj::ChangedText) {
        if (props.text.textMixed != 0)
            return;
        DrawObjPropsText wanted = props.text;
        wanted.setParent(const_cast<DrawObjProps*>(&props));
        textobj::replaceText(*document, wanted.htmlToText());
    } else if (changed == textobj::ChangedFamily) {
        if (props.text.fontFamily.isEmpty())
            return;
        Zuroridi::setFontFamily(document.get(), props.text.fontFamily);
    } else {
        QTextCharFormat format;
        if (!textobj::changedFormat(props, changed, format))
            return;
        QTextCursor all(document.get());
        all.select(QTextCursor::Document);
        // Merging touches just the property set in the format, so mixed fonts and colours within
        // the text survive a change of, say, bold.
        all.mergeCharFormat(format);
    }
    // The edited document is turned into bytes first and then replaced by one built from them. The
    // field is in HTML format from here on, and its old RTF is dropped and derived again when
    // needed.
    SetHtml(document->toHtml().toUtf8());
}
