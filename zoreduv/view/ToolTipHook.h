#pragma once

#include "zoreduv_global.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// Every tool tip the library's views and items show goes through here. The
// last text, its global position and a running count stay readable, so a
// caller (a host that mirrors the tips, or a test) can see what was shown
// even where the platform shows no tip window.
namespace ToolTipHook {

// Shows the text as QToolTip::showText does; an empty text hides the tip.
ZOREDUV_EXPORT void showText(const QPoint& globalPos, const QString& text, QWidget* widget = nullptr,
                             const QRect& rect = QRect(), int msecShowTime = -1);
ZOREDUV_EXPORT void hideText();

// The text of the last showText (empty after hideText or an empty text).
ZOREDUV_EXPORT QString lastText();
ZOREDUV_EXPORT QPoint lastPos();
// How often showText was called with a text since the program started.
ZOREDUV_EXPORT int shownCount();

} // namespace ToolTipHook
