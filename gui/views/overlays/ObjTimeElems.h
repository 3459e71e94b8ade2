#pragma once

#include "edit/RecogSel.h"
#include "views/ManagedObj.h"

#include <QMetaType>
#include <QPoint>
#include <QRectF>

class RecogDoc;
class RecogView;
class ScrollZoomClientWidget;

// Hover data of the time markers: 0 the play position, 1 the last play
// start.
struct ObjTimeElemsHD
{
    int marker = 0;

    bool operator==(const ObjTimeElemsHD& o) const { return marker == o.marker; }
    bool operator!=(const ObjTimeElemsHD& o) const { return !(*this == o); }
};

Q_DECLARE_METATYPE(ObjTimeElemsHD)

// The time markers of the tone carpet and of the spectrum: the play
// position (a green bar, while no editing input is active), the last play
// start (dashed), and the view's lit time line and lit rectangle. The play
// position is dragged with the left button while the sound follows it; the
// host starts the same drag on a click into empty space, so a left drag over
// the carpet also selects the tone boxes inside a rectangle while editing is
// possible (with Shift: extends the selection to the moving tone cursor).
// Escape does not cancel this drag.
class ObjTimeElems : public ManagedObj
{
    Q_OBJECT
public:
    ObjTimeElems(RecogView* view, ScrollZoomClientWidget* host);

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString toolTip(const ObjHoverInfo& hover) override;
    QString statusText(const ObjHoverInfo& hover) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    bool trackInContentCoords() override { return false; }
    bool canCancelTracking() override { return false; }
    void paint(QPainter* p, const QRect& clip) override;

    // The hover the host gives this overlay for a drag from empty space.
    static ObjHoverInfo playPositionHover();
    static int markerOf(const ObjHoverInfo& hover);

    // Repaints the wide marker area at a time (play position or last play
    // start, old and new), or the thick time-line area.
    void repaintMarker(double time);
    void repaintTimeLine(double time);

    // Geometry in host coordinates over the full client height.
    QRectF markerRect(double time, bool wide) const;
    QRectF timeLineRect(double time, bool thick) const;
    // A (time, value) rectangle in pixels, corner by corner, normalised.
    QRect toPixRect(const QRectF& r) const;

    const int markerWidth = 2;
    const int hoverMargin = 3;
    const int thinLineWidth = 1;
    const int thickLineWidth = 7;

private:
    double markerX(double time) const;
    int soundState() const;
    void setSoundState(int state);
    void updateSelection(int dx, int dy);

    RecogDoc* const m_doc;
    RecogView* const m_view;
    ScrollZoomClientWidget* const m_host;
    QPoint m_pressPos;
    double m_rectTime = 0.0;
    double m_rectValue = 0.0;
    int m_savedSoundState = 0;
    RecogSel m_pressSel;
    bool m_rectSelect = false;
};
