#pragma once

#include "utility/SettingsColor.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QVariant>

class QAbstractScrollArea;
class QButtonGroup;
class QCheckBox;
class QGraphicsView;
class QSettings;
class QWidget;

// Free GUI functions of the toolkit that panels, views, the toolkit's widgets
// and the score library's items share. Stateless; GUI thread only.
namespace VezEdaviv {

// 0 unchecked, 1 checked, -1 partially checked.
int checkBoxValue(QCheckBox* box);
// value < 0: tristate and partially checked; 0 / 1: (two-state first when
// clearTristate) unchecked / checked; >= 2: partially checked.
void setCheckBoxValue(QCheckBox* box, int value, bool clearTristate);
// With invert, 0 and 1 swap; other values stay.
int invertCheckValue(int value, bool invert);
// id -1 unchecks every button (also in an exclusive group); else checks the
// button with that id when it exists.
void setCheckedButton(QButtonGroup* group, int id);

// The name of a modifier for status texts: "AltGr" for exactly Ctrl+Alt,
// else the native text of modifiers + A before its first "+" (or last "A").
QString modifierKeyName(int modifiers);
// Whether the left Shift key is held at this moment, read from the X11 key
// map of the display when the program runs on X11, else from Qt's physical
// modifier state (which cannot tell the left from the right Shift key).
bool isLeftShiftPressed();

// Sets the dynamic property and re-polishes the widget, only on a change.
void setStyleProperty(QWidget* w, const char* name, const QVariant& value);
// Style sheet "background: #AARRGGBB;".
void setBackgroundColor(QWidget* w, const QColor& color);
// The room the vertical scroll bar takes beside the content (0 when it is
// always off or laid over the content).
int verticalScrollBarWidth(QAbstractScrollArea* area);

// True when container is given and is w or one of its ancestors.
bool containsWidget(QWidget* container, QWidget* w);
// rect from scene to viewport coordinates.
QRectF mapSceneRectToView(QGraphicsView* view, const QRectF& rect);

} // namespace VezEdaviv
