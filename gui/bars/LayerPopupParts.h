#pragma once

#include "settings/RecogViewSettings.h"

#include <QString>

#include <functional>

class HelpField;
class QBoxLayout;
class QFrame;
class QGroupBox;
class QVBoxLayout;
class QWidget;
class RecogView;

namespace VezEdaviv {
class IconLabel;
class QSliderX;
class Switch;
}

// Parts shared by the layer popups of the transcription view (background,
// beat elements, tone boxes, voice filter, harmonies).
namespace layerpopup {

// The checkable group box "grpMain" that holds a popup's content, alone in
// a new vertical layout of the popup; *content receives the box's own
// vertical layout.
QGroupBox* addMainGroup(QWidget* popup, QVBoxLayout** content);

// An intensity row: icon, slider (0 .. 200, a click sets the value) and,
// with a help name, a help field; added to the layout in that order.
struct IntensityRow
{
    VezEdaviv::IconLabel* icon = nullptr;
    VezEdaviv::QSliderX* slider = nullptr;
    HelpField* help = nullptr;
};
IntensityRow addIntensityRow(QWidget* parent, QBoxLayout* layout, const char* helpName);

VezEdaviv::Switch* newSwitch(QWidget* parent, const char* name);
QFrame* newSeparator(QWidget* parent, const char* name);
HelpField* newHelpField(QWidget* parent, const char* name);

// The view's settings with one change, handed back to the view (which
// applies them, announces them and binds its popups again).
void changeSettings(RecogView* view, const std::function<void(RecogViewSettings&)>& change);

// The native text of the Control key, for help texts ("%1-Taste").
QString controlKeyText();

} // namespace layerpopup
