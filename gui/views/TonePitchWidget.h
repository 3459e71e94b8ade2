#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"

class ObjManager;
class ObjTonePitches;
class RecogDoc;
class RecogView;

// The pitch strip beside the carpet: the pitch grid under a veil with each
// voice's pitch range and its handles (ObjTonePitches) on the view's pitch
// axis. Its width follows the number of voices.
class TonePitchWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    TonePitchWidget(RecogView* view, ScrollZoomWidget* pitchScrollZoom, QWidget* parent = nullptr);
    ~TonePitchWidget() override;

    QSize sizeHint() const override;
    ObjManager* objManager() const { return m_objManager; }
    ObjTonePitches* objTonePitches() const { return m_objTonePitches; }

protected slots:
    void on_docChanged(int nFlags);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The carpet beside sets the shared axis' pixels; the strip only follows it.
    void resizeEvent(QResizeEvent* e) override;

private:
    RecogDoc* const m_doc;
    RecogView* const m_view;
    ObjManager* m_objManager = nullptr;
    ObjTonePitches* m_objTonePitches = nullptr;
    int m_lastWidth = -1;
};
