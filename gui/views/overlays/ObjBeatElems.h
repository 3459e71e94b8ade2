#pragma once

#include "views/ManagedObj.h"

#include <QCursor>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>
#include <QRectF>

#include <vector>

#include "analysis/CInterSplineExt.h"

class QPainter;
class RecogDoc;
class RecogOpBeatTabDrag;
class RecogView;
class ScrollZoomClientWidget;

// The hover data of the beat elements: kind 0 names a beat marker by its
// index, kind 1 a beat without marker (carpet) or an insert position (beat
// strip) by its tick.
struct ObjBeatElemsHD
{
    int kind = 0;
    int index = -1;

    bool operator==(const ObjBeatElemsHD& o) const { return kind == o.kind && index == o.index; }
    bool operator!=(const ObjBeatElemsHD& o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(ObjBeatElemsHD)

// The beat structure of a transcription and its beat markers.
// Variant 0 (tone carpet, spectrum): bar and beat lines over the whole height,
// bar numbers, and in the bar-line display mode the musical accents and the
// tempo curve; dragging a bar or beat line fixes it with a marker.
// Variant 1 (beat strip): the markers as triangles; click selects (Shift a
// range, Ctrl toggles), drag moves, a click between markers inserts one, the
// context menu offers the marker commands.
// Every change is one undoable beat-table step per drag.
class ObjBeatElems : public ManagedObj
{
    Q_OBJECT
public:
    ObjBeatElems(RecogView* view, int variant, ScrollZoomClientWidget* host);
    ~ObjBeatElems() override;

    // The beat strip's height.
    static int stripHeight() { return 42; }
    // Every hit's rank: beat elements win over the intensity drag and the
    // rhythm time scale, lose to tone boxes and the play position.
    static constexpr int kHitDistance = 2147483644;

    int variant() const { return m_variant; }
    ScrollZoomClientWidget* host() const { return m_host; }
    static ObjBeatElemsHD hoverData(const ObjHoverInfo& info);
    static ObjHoverInfo hoverInfo(int kind, int index);

    // Geometry (widget coordinates): the x of a tick, the rectangle of a beat
    // line (hit margin added when hitting) and of a marker triangle.
    int xOf(int tick) const;
    QRectF lineRect(int beat, bool forHit) const;
    QRectF markerRect(int tick) const;
    // Whether a beat line is drawn in the current display settings.
    bool isBeatDrawn(int beat) const;
    // Whether the bar number box of the bar starting at a beat fits before
    // the next bar's line (text box width given).
    bool barNumberFits(int beat, double boxWidth) const;

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString toolTip(const ObjHoverInfo& hover) override;
    QString statusText(const ObjHoverInfo& hover) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    bool trackInContentCoords() override { return false; }
    bool canCancelTracking() override { return true; }
    bool mouseDoubleClick(QMouseEvent*) override { return false; }
    bool contextMenu(QContextMenuEvent* e) override;
    void paint(QPainter* p, const QRect& clip) override;

private:
    struct Range
    {
        int first = 0;
        int last = -1; // inclusive
    };
    Range visibleBeats() const;
    Range visibleMarkers() const;
    int nearestTick(double x) const;
    double tickToX(int tick) const;
    int beatAtTick(int tick) const;
    void paintStrip(QPainter* p, const QRect& clip);
    void paintCarpet(QPainter* p, const QRect& clip);
    void paintMarker(QPainter* p, int tick, int type) const;
    void paintCurve(QPainter* p, const QRect& clip, int which);
    void paintTempoCurve(QPainter* p, const QRect& clip);
    // Research layers: the chosen semitone series, each inside its pitch
    // rows (tone carpet only), and the reference notes as points.
    void paintSemitoneSeries(QPainter* p, const QRect& clip);
    void paintResearchPoints(QPainter* p, const QRect& clip);
    void selectMarkers(const QVector<int>& list);

    QCursor m_savedCursor;
    // Geometry.
    const int m_barLineWidth = 5;
    const int m_barLineMargin = 0;
    const int m_beatLineWidth = 1;
    const int m_beatLineMargin = 2;
    const double m_tempoPenWidth = 2.0;
    const double m_tempoPointRadius = 3.0;
    const double m_markerHalfWidth = 8.0;
    const double m_markerHeight = 16.0;
    const double m_markerTop = 13.0;
    const double m_markerMargin = 3.0;
    const int m_insertIconSize = 16;
    const int m_insertIconX = 4;
    const int m_insertIconY = 2;
    const int m_hintMaxPixels = 12;
    const int m_barNumberDist = 10;

    RecogDoc* const m_doc;
    RecogView* const m_view;
    const int m_variant;
    ScrollZoomClientWidget* const m_host;
    int m_draggedBeatKind = -1;
    int m_dragIndex = -1;
    int m_dragOrigin = 0;
    double m_dragX = 0.0;
    bool m_inserting = false;
    RecogOpBeatTabDrag* m_op = nullptr;
    bool m_opChanged = false;
    // Painting buffers, kept so that repaints allocate nothing once grown.
    std::vector<QPointF> m_points;
    CInterSplineExt m_spline;
    QPixmap m_dot;
};
