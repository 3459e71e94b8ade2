#pragma once

#include "drawobj/DrawObj.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QTextDocument;

// A formatted text box: a text document laid out to a fixed width at a point
// relative to the anchor. Its content is kept as RTF and as HTML; textFormat
// names the source, the other form is derived when asked for. In a score file
// both forms are embedded files of the container. Its document never loads
// anything from outside the score: resource requests are answered only from
// the score's embedded files.
class ZOREDUV_EXPORT CTextObj : public DrawObj
{
public:
    // The largest total of RTF bytes whose parsed documents are kept for reuse.
    static constexpr int MaxRtfCacheBytes = 25000000;

    explicit CTextObj(NoteObj* note = nullptr, int width = 0);
    ~CTextObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeRichText; }
    QString description() const override;
    QString extraDescription() const override;
    QPoint GetPos1() const override { return pos; }
    void SetPos1(const QPoint& p) override { pos = p; }
    bool SnapsToPage() const override { return true; }
    bool IsMemFileObj() const override { return true; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    void ResetScope() override;
    // Mode 0 does nothing; otherwise the common vertical placement, and in
    // mode 1 a system title is centred on its page's content and a tempo
    // marking keeps clear of a rehearsal mark before it.
    int AdjustToNotes(int mode, int* side) override;
    QVector<int> SupportedPlacementHints() const override;
    int DefaultPlacementHint() const override;
    void AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    // The content in either form, derived from the document when empty.
    QByteArray HtmlData();
    QByteArray RtfData();
    // Builds the document from the source form ("Textfeld" when there is none
    // or the RTF cannot be read), applies the width and measures it.
    void BuildDocument();
    void ApplyWidth();
    void Measure();
    // The text box in scene units, moved to the anchor.
    QRect TextBoxRect() const;
    // The height in scene units the document takes at sceneWidth (put on the
    // drawing grid first); the document's own text width stays as it was.
    int HeightForWidth(int sceneWidth);
    int DefaultScope() const;
    // The source form and its data; the other form is cleared.
    void SetRtf(const QByteArray& rtf);
    void SetHtml(const QByteArray& html);

    // The laid-out content (given its width first when that was put off).
    const QTextDocument* Document() const;
    int Height() const { return height; }
    QRect ContentRect() const { return contentRect; }
    // True when the RTF source was read from the cache of parsed documents.
    bool LastBuildFromCache() const { return lastBuildFromCache; }
    // Empties the process-wide cache of parsed RTF documents.
    static void ClearRtfCache();

    QPoint pos;
    QString textFormat = QStringLiteral("html");
    QByteArray rtfData;
    QByteArray htmlData;
    int width = 0;
    int storedHeight = -1;

private:
    void CountScopeLoss() const;
    int ReadEntry(XmlNode element, ZipIndex* archive);
    // The size the parsed RTF took at that width, when it was measured before.
    bool KnownSize(int sceneWidth, int& sceneHeight, QRect& content) const;
    void GiveWidthToDocument() const;
    // The text width the document has or waits for; -1 before any.
    qreal GivenWidth() const;

    QImage device;
    std::unique_ptr<QTextDocument> document;
    int height = 0;
    QRect contentRect;
    bool lastBuildFromCache = false;
    // The document holds exactly the parsed rtfData, so sizes measured for
    // it before apply.
    bool rtfContent = false;
    // A width the document has not been given yet: its size at that width
    // is known, so it is laid out only when it is asked for (-1: none).
    mutable int pendingWidth = -1;
};
