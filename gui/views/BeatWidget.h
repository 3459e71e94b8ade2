#pragma once

#include "edit/RecogSel.h"
#include "scrollzoom/ScrollZoomClientWidget.h"

class ObjBeatElems;
class ObjManager;
class RecogDoc;
class RecogView;

// The beat strip above the carpet: the beat markers on the view's time axis.
// Its one overlay (the beat elements in their strip variant) selects, moves
// and inserts markers; a left click the overlay does not take clears the
// view's selection.
class BeatWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    BeatWidget(RecogView* view, ScrollZoomWidget* timeScrollZoom, QWidget* parent = nullptr);
    ~BeatWidget() override;

    QSize sizeHint() const override;
    ObjManager* objManager() const { return m_objManager; }
    ObjBeatElems* objBeatElems() const { return m_objBeatElems; }
    // How often the strip was painted (for checks that a change leaves it alone).
    int paintCount() const { return m_paints; }

    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

protected slots:
    void on_docChanged(int nFlags);
    void on_selectionChanged(const RecogSel& sel);
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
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
    ObjBeatElems* m_objBeatElems = nullptr;
    int m_paints = 0;
};
