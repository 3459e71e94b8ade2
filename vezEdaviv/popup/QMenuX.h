#pragma once

#include <QMenu>

namespace VezEdaviv {

// The menu that hosts a popup widget: fits itself onto the screen when shown,
// clicks the default push buttons on Return and lets Tab move through the
// popup's controls.
class QMenuX : public QMenu
{
    Q_OBJECT
public:
    explicit QMenuX(QWidget* parent = nullptr);

public slots:
    // Shrink-wraps the menu and moves it fully into the available screen area.
    void adaptGeometry();
    // Only the first show fits the menu (for owners that place it themselves).
    void suppressAdaptGeomOnEachVis();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool m_bAdaptOnEachShow = true;
    bool m_bAdaptOnNextShow = true;
};

} // namespace VezEdaviv
