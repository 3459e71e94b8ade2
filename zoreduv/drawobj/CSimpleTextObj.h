#pragma once

#include "drawobj/CRectEllipseObj.h"
#include "drawobj/DrawObj.h"
#include "layout/FontRef.h"
#include "layout/TLogFont.h"

#include <QRect>
#include <QString>

#include <memory>

// A one-font text, possibly of several lines, placed at a point relative to
// the anchor of its note or on the page: titles, instructions, fingerings,
// rehearsal letters, and single music-font symbols typed as text (dynamics,
// fermatas, pedal marks, segno and coda). The text may hold placeholders that
// are filled in when it is drawn (page number "#", "$(_)" instrument names,
// "$(|)" bar number) and may be framed by a rectangle, rounded rectangle,
// ellipse or circle held as an embedded rectangle/ellipse object.
//
// A text in a symbol font (code page 42) holds its characters as U+F020 to
// U+F0FF. A music-font text (face "zovadav..." or "Bravura") is drawn and
// measured through MusicFontRegistry::symbolText, never by its family alone.
class ZOREDUV_EXPORT CSimpleTextObj : public DrawObj
{
public:
    enum Align { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    static constexpr int DefaultFrameDistance = 16;
    static constexpr int SymbolCodePage = 42;

    explicit CSimpleTextObj(NoteObj* note = nullptr, const wchar_t* initialText = nullptr);
    ~CSimpleTextObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeSimpleText; }
    QString description() const override;
    QPoint GetPos1() const override { return pos; }
    void SetPos1(const QPoint& p) override { pos = p; }
    bool SnapsToPage() const override;
    void SetOwner(NoteObj* note) override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    void SetLineColor(const QColor& color) override;
    QColor GetLineColor() const override;
    void ResetScope() override;
    int AdjustToNotes(int mode, int* side) override;
    QVector<int> SupportedPlacementHints() const override;
    int DefaultPlacementHint() const override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    int SingleGlyph() const override { return MusicSymbolCode(); }

    // The cached layout, brought up to date first: 0 the ink rectangle, 1 the
    // box rectangle (scene units, relative to the reference point).
    QRect TextExtent(int which = 0) const;
    Qt::Alignment QtAlignment() const;
    bool IsSingleLine() const;
    // The text with its placeholders filled in for page p (-1 for none); the
    // stored text never changes.
    QString DisplayText(int page) const;
    // Lays the text out for page p (every line's advance and ink box).
    void Measure(int page) const;
    // Fits the frame around the box rectangle.
    void UpdateFrame();
    // The font with its height scaled to the owner's stave.
    TLogFont ScaledLogFont() const;
    // pos scaled to the stave plus the anchor point.
    QPoint ScaledRefPoint() const;
    // The frame's rectangle when framed, else the box rectangle at the reference point.
    QRect BoxRect() const;
    // Heights above the reference point of the visual middle of a music glyph
    // and of a word of text (scene units).
    int GlyphMidHeight() const;
    int TextMidHeight() const;
    bool UsesMusicFont() const;
    bool UsesSmuflFont() const;
    // The SMuFL code of the first character of a music-font text (glyphs of
    // the library's own music font without a SMuFL code keep their index);
    // -1 for any other text.
    int MusicSymbolCode() const;
    bool IsSymbolFont() const;
    // The scope a text of this meaning takes when nothing else is said.
    int DefaultScope() const;
    // Places a breath mark into the gap after its note.
    int PlaceBreathMark(int mode, int side);
    void InvalidateLayout() { layoutValid = false; }

    // Fields, in this order.
    QPoint pos;
    int align = AlignLeft;
    FontRef font;
    QString text;
    bool framed = false;
    int frameDistance = DefaultFrameDistance;
    bool circle = false;
    std::unique_ptr<CRectEllipseObj> frame;
    mutable bool layoutValid = false;
    mutable QRect inkRect;
    mutable QRect boxRect;
    mutable int lineStep = 0;

private:
    void CountLostFeatures() const;
    void ReadFrameKind(const QString& kind, int radiusValue);
    QString FrameKindName() const;
    int PlaceHorizontally();
    int KeepClearOfNeighbour();
    bool SwapGlyphForSide(int side);
};
