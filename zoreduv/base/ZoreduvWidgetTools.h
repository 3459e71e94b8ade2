#pragma once

#include "zoreduv_global.h"

#include <QColor>
#include <QMessageBox>
#include <QPoint>
#include <QStringList>

class QCheckBox;
class QGraphicsView;
class QWidget;

// Widget helpers of the shared namespace that only the score library uses.
namespace VezEdaviv {

// Shows a modal message box and returns the standard button that closed it.
// With an empty title the text becomes the window title and the informative
// text the message. Save and Discard buttons carry the library's own texts.
// When a check box and `checked` are given, `checked` receives its state.
ZOREDUV_EXPORT int msgBoxHelper(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text, const QString& informativeText,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QCheckBox* checkBox = nullptr, bool* checked = nullptr);

// Scrolls the view kinetically to `target` within `ms` milliseconds. The
// item under the viewport's top-left corner is kept from moving meanwhile.
ZOREDUV_EXPORT void scrollViewTo(QGraphicsView* view, const QPoint& target, int ms);

// The opaque colour that `foreground` painted with its alpha over `background` gives.
ZOREDUV_EXPORT QColor overlayColor(const QColor& background, const QColor& foreground);

// Makes the strings unique in list order: a string equal to an earlier one
// (as already changed) becomes string + separator + n + suffix with the
// first free n from `start`; with `alwaysNumber` every string gets a number.
ZOREDUV_EXPORT void makeUniqueStrings(QStringList& strings, const QString& separator,
                                      const QString& suffix, int start, bool alwaysNumber);

} // namespace VezEdaviv
