/*
 * Converts between Qt widget states and plain integers, and answers small questions about keys,
 * scroll bars, ancestry and scene coordinates. What checkBoxValue returns can be given back to
 * setCheckBoxValue, and invertCheckValue lets the partial value -1 through unchanged. Modifier
 * names, style properties and colours are handed on to shared helpers.
 */
#include "utility/GuiToolFunctions.h"

#include "widgets/WidgetToolsShared.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include "utility/X11KeyState.h"

namespace VezEdaviv {

int checkBoxValue(QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return -1;
    }
}

void setCheckBoxValue(QCheckBox* box, int value, bool clearTristate)
{
    if (value < 0) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else if (value <= 1) {
        // Without clearTristate a box that was tristate stays so, and the user can still click it
        // into the partial state.
        if (clearTristate)
            box->setTristate(false);
        box->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
    } else {
        box->setCheckState(Qt::PartiallyChecked);
    }
}

int invertCheckValue(int value, bool invert)
{
    if (!invert)
        return value;
    if (value == 0)
        return 1;
    if (value == 1)
        return 0;
    return value;
}

void setCheckedButton(QButtonGroup* group, int id)
{
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the loop and then put back as it was. QButtonGroup::checkedId() also returns -1 for no
    // checked button, so its result can be passed in here.
    if (id == -1) {
        const bool exclusive = group->exclusive();
        group->setExclusive(false);
        const QList<QAbstractButton*> buttons = group->buttons();
        for (QAbstractButton* b : buttons)
            b->setChecked(false);
        group->setExclusive(exclusive);
        return;
    }
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

QString modifierKeyName(int modifiers)
{
    // Compares the whole value: Ctrl+Alt+Shift takes the general path.
    if (modifiers == int(Qt::ControlModifier | Qt::AltModifier))
        return QStringLiteral("AltGr");
    return modifierKeySequenceText(modifiers);
}

bool isLeftShiftPressed()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const int state = x11LeftShiftState();
        // A negative state is no answer, and Qt's query decides instead.
        if (state >= 0)
            return state == 1;
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void setStyleProperty(QWidget* w, const char* name, const QVariant& value)
{
    setDynamicStyleProperty(w, name, value, false);
}

void setBackgroundColor(QWidget* w, const QColor& color)
{
    setColorStyleSheet(w, "background", color);
}

int verticalScrollBarWidth(QAbstractScrollArea* area)
{
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return 0;
    QScrollBar* bar = area->verticalScrollBar();
    if (bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0)
        return 0;
    // The size hint is used because it holds before the bar is shown or laid out.
    return bar->sizeHint().width();
}

bool containsWidget(QWidget* container, QWidget* w)
{
    if (!container)
        return false;
    // Starts at w itself, so a widget contains itself and a null w gives false. The walk also
    // passes from a dialog to its parent window.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (p == container)
            return true;
    }
    return false;
}

QRectF mapSceneRectToView(QGraphicsView* view, const QRectF& rect)
{
    // Under a rotated view this is the bounding rectangle of the turned one.
    return view->viewportTransform().mapRect(rect);
}

} // namespace VezEdaviv
