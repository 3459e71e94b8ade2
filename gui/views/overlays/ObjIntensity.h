#pragma once

#include "views/ManagedObj.h"

#include <QCursor>

class QWidget;
class RecogView;

// The intensity drag of the tone carpet and the spectrum: a drag with the
// right mouse button changes the brightness of the background or (with
// Ctrl, or when no background is shown) the opacity of the tone boxes.
// Covers the whole host with the weakest hit and draws nothing; after a drag
// it swallows the context menu that follows the release.
class ObjIntensity : public ManagedObj
{
    Q_OBJECT
public:
    ObjIntensity(RecogView* view, QWidget* host);

    // The background is shown, or tone boxes in a recognition display mode.
    bool dragAllowed() const;
    // The hover the host gives this overlay for a right drag that starts on
    // another overlay.
    static ObjHoverInfo dragHover();

    int kind() const { return m_kind; }
    bool dragged() const { return m_dragged; }

    QVector<ObjHoverInfo> hitTest(const QPoint& pos) override;
    int mousePress(QMouseEvent* e, QPoint& offset) override;
    void trackMove(int dx, int dy) override;
    void trackEnd(int dx, int dy) override;
    bool contextMenu(QContextMenuEvent* e) override;

private:
    RecogView* const m_view;
    QWidget* const m_host;
    int m_kind = 0;
    int m_startSlider = 0;
    QCursor m_savedCursor;
    bool m_dragged = false;
};
