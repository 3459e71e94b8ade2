#pragma once

#include <QPoint>
#include <QSize>

class QAction;
class QWidget;

namespace VezEdaviv {

// A QMenuX owned by parent whose single entry is a widget action showing
// content (the action takes ownership of content).
QWidget* createWidgetMenu(QWidget* content, QWidget* parent);
// Opens the drop-down menu of the tool button that shows action in a tool
// bar, switching every enclosing tab widget to the page holding that bar.
void showActionMenu(QAction* action);

// Visible, enabled and accepting focus.
bool isFocusable(QWidget* w);
// The next (previous) widget in the focus chain after start that can take
// the focus and lies inside container (when given); none when the chain
// ends or comes back to start.
QWidget* nextFocusWidget(QWidget* start, QWidget* container);
QWidget* previousFocusWidget(QWidget* start, QWidget* container);

// The top-left corner that keeps a rectangle of that size inside the
// available area of w's screen; when it is larger, the right and bottom
// limits win.
QPoint fitPosOnScreen(QPoint pos, QSize size, QWidget* w);

} // namespace VezEdaviv
