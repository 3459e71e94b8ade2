#pragma once

#include "music/CFraction.h"
#include "views/ManagedObj.h"

#include <QMetaType>
#include <QRect>
#include <QSet>

#include <memory>

class HarmonyTracking;
class QWidget;
class RecogDoc;
class RecogHarmonies;
class RecogView;

// The hover data of the harmony lane: which part of which harmony is under
// the mouse. part 0 the box, 1 its begin border, 2 its end border, 3 the end
// of a harmony just inserted. A default or foreign value reads {0, -1}.
struct ObjHarmoniesHD
{
    int part = 0;
    int index = -1;

    bool operator==(const ObjHarmoniesHD& o) const { return part == o.part && index == o.index; }
    bool operator!=(const ObjHarmoniesHD& o) const { return !(*this == o); }

    static ObjHarmoniesHD fromVariant(const QVariant& v);
    QVariant toVariant() const;
};

Q_DECLARE_METATYPE(ObjHarmoniesHD)

// The document's harmonies as a row of chord boxes on the harmony lane. A
// click selects (Ctrl toggles, Shift extends, the right button selects the
// harmony alone unless it is selected), dragging a box moves the selection
// (Ctrl: copies), dragging a border moves a begin or an end; the drag is a
// HarmonyTracking. Hovering a harmony lights it and shows its bars on the
// rhythm time scale of the tone carpet. Also paints the selection, the lit
// harmonies and the tone cursor line.
class ObjHarmonies : public ManagedObj
{
    Q_OBJECT
public:
    ObjHarmonies(RecogView* view, QWidget* host);
    ~ObjHarmonies() override;

    void hoverChanged() override;
    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    bool cursor(const ObjHoverInfo& hover, QCursor& cursor) override;
    QString statusText(const ObjHoverInfo& hover) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    bool trackInContentCoords() override { return true; }
    bool canCancelTracking() override { return true; }
    bool mouseDoubleClick(QMouseEvent* e) override;
    bool contextMenu(QContextMenuEvent* e) override;
    void paint(QPainter* p, const QRect& clip) override;

    // The box of a harmony in host coordinates: the full lane height, or
    // the drawn box inset by insetX and insetY.
    QRect harmonyRect(int index, bool full) const;
    // The hover with which the lane drags the end of a harmony just inserted.
    ObjHoverInfo insertedHarmonyHover(int index) const;
    // The harmonies that the track's time index lists for the range (empty
    // when from lies after to).
    static QSet<int> harmoniesInRange(const RecogHarmonies& harmonies, CFraction from, CFraction to);
    // The harmonies listed for a pixel range of the host.
    QSet<int> harmoniesInPixels(int left, int right) const;

    int laneHeight() const { return m_laneHeight; }
    // The running drag (null while none runs).
    HarmonyTracking* tracking() const { return m_tracking.get(); }

private:
    const int m_laneHeight = 26;
    const int m_insetX = 1;
    const int m_insetY = 2;
    const int m_penWidth = 1;
    const int m_cornerRadius = 3;
    const int m_grabWidth = 5;
    const int m_cursorPenWidth = 3;
    const int m_cursorInset = 1;
    RecogDoc* const m_doc;
    RecogView* const m_view;
    QWidget* const m_host;
    std::unique_ptr<HarmonyTracking> m_tracking;
};
