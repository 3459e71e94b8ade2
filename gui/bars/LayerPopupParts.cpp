/*
 * Builds named widgets for popups and offers one helper that edits a view's settings. The widgets
 * are parented to the widget passed in, so Qt's object tree deletes them and the returned pointers
 * do not own anything.
 */
#include "bars/LayerPopupParts.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>

namespace layerpopup {

// The popup must not have a layout yet, because Qt refuses to install a second one. content is
// written unconditionally and must not be null.
QGroupBox* addMainGroup(QWidget* popup, QVBoxLayout** content)
{
    auto* outer = new QVBoxLayout(popup);
    auto* group = new QGroupBox(popup);
    group->setObjectName(QStringLiteral("grpMain"));
    group->setCheckable(true);
    outer->addWidget(group);
    *content = new QVBoxLayout(group);
    return group;
}

IntensityRow addIntensityRow(QWidget* parent, QBoxLayout* layout, const char* helpName)
{
    IntensityRow row;
    // Has no parent until addLayout below hands it to the caller's layout.
    auto* box = new QHBoxLayout;
    row.icon = new VezEdaviv::IconLabel(parent);
    row.icon->setObjectName(QStringLiteral("icIntens"));
    row.icon->setMinimumSize(16, 16);
    Gui* gui = Gui::instance();
    if (gui && gui->iconManager())
        row.icon->setIcon(gui->iconManager()->icon(QStringLiteral("intensity-black")));
    row.slider = new VezEdaviv::QSliderX(parent);
    row.slider->setObjectName(QStringLiteral("slIntens"));
    row.slider->setOrientation(Qt::Horizontal);
    row.slider->setRange(0, RecogView::intensitySliderMax());
    row.slider->setMinimumWidth(200);
    row.slider->setClickMode(1);
    box->addWidget(row.icon);
    box->addWidget(row.slider);
    // Without a name the help member stays null, so callers must test it before use.
    if (helpName) {
        row.help = newHelpField(parent, helpName);
        box->addWidget(row.help);
    }
    layout->addLayout(box);
    return row;
}

VezEdaviv::Switch* newSwitch(QWidget* parent, const char* name)
{
    auto* s = new VezEdaviv::Switch(parent);
    s->setObjectName(QLatin1String(name));
    return s;
}

QFrame* newSeparator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

HelpField* newHelpField(QWidget* parent, const char* name)
{
    auto* help = new HelpField(parent);
    help->setObjectName(QLatin1String(name));
    help->setMinimumSize(16, 16);
    return help;
}

void changeSettings(RecogView* view, const std::function<void(RecogViewSettings&)>& change)
{
    if (!view)
        return;
    // The change works on a copy, so the view receives one complete update however many fields are
    // altered. With a null view, the change function is not called at all.
    RecogViewSettings s = view->viewSettings();
    change(s);
    view->setViewSettings(s);
}

QString controlKeyText()
{
    return keySequenceText(Qt::ControlModifier);
}

} // namespace layerpopup
