#pragma once

#include <QMessageBox>
#include <QString>
#include <QVariant>

class QCheckBox;
class QColor;
class QWidget;

// Widget code that the program's tools, the score library's tools and the
// toolkit share. Each deliverable keeps its own public functions (with their
// own names and translation contexts) and calls these.
namespace VezEdaviv {

// Runs a modal message box and returns the standard button that closed it.
// With an empty title the text becomes the window title and the informative
// text the message. Save and Discard buttons get saveText and discardText
// (the caller translates them in its own context). A given check box is
// taken over by the box; when `checked` is given it receives its state. The
// parent may go away while the box is open.
int runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  const QString& informativeText, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton, QCheckBox* checkBox, bool* checked,
                  const QString& saveText, const QString& discardText);

// The native text of modifier keys: the native text of the key sequence
// modifiers + A, cut before its first "+", else before its last "A" (the
// whole text when it has neither).
QString modifierKeySequenceText(int modifiers);

// Unpolishes and polishes the widget with its style (with recursive, every
// child widget too, depth first).
void repolishWidget(QWidget* widget, bool recursive);

// Sets the dynamic property and repolishes when it differs from value; false
// when it was unchanged.
bool setDynamicStyleProperty(QWidget* widget, const char* name, const QVariant& value, bool recursive);

// Sets the widget's style sheet to "<attribute>: #AARRGGBB;".
void setColorStyleSheet(QWidget* widget, const char* attribute, const QColor& color);

} // namespace VezEdaviv
