#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"
#include "views/RecogView.h"

class ObjHarmonies;
class ObjManager;
class ObjRhythmTScale;
class RecogDoc;
class ScrollZoomWidget;

// The harmony lane: a strip under the tone carpet on the view's time axis
// with the document's harmonies as chord boxes (ObjHarmonies) and the
// rhythm time-scale marks of the lane (ObjRhythmTScale, variant 1), both
// routed through its overlay manager. A click on empty space moves the tone
// cursor to the snapped position there; a harmony insert in progress takes
// the mouse; a context menu no overlay takes opens the view's harmony menu.
class HarmonyWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    HarmonyWidget(RecogView* view, ScrollZoomWidget* timeScrollZoom);
    ~HarmonyWidget() override;

    QSize sizeHint() const override;

    ObjManager* objManager() const { return m_objManager; }
    ObjHarmonies* harmonies() const { return m_harmonies; }
    ObjRhythmTScale* rhythmTScale() const { return m_rhythmTScale; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private slots:
    void on_docChanged(int nFlags);
    void on_displayModeChanged(RecogView::DisplayMode mode);
    void on_viewSettingsChanged(const RecogViewSettings& settings);
    void on_animSettingsChanged(const RecogViewAnimSettings& settings);
    void on_lightingHarmoniesChanged(const QVector<int>& nHarmonies, const QColor& col);
    void on_rhythmTScaleStateChanged(const RhythmTScaleState& state);
    void on_selectionChanged(const RecogSel& sel);
    void on_toneCursorBlinkVisibleChanged();
    void on_toneCursorTrackVisibleChanged();
    void on_soundStateChanged();

private:
    void clearHover();

    RecogDoc* const m_doc;
    RecogView* const m_view;
    ObjManager* m_objManager = nullptr;
    ObjHarmonies* m_harmonies = nullptr;
    ObjRhythmTScale* m_rhythmTScale = nullptr;
};
