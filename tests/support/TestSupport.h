#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace testsupport {

// Runs the event loop until pred() holds or timeoutMs have passed; returns
// pred() (see Wait.h for the forms that fail a test and say what they saw).
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 20000);

// Closes every modal dialog that appears during the next timeoutMs (used by
// tests that drive code which shows a modal box).
void autoCloseModalDialogs(int intervalMs = 20);

// Writes every modal message box that appears to stderr as
// "BOX[title|icon|text|objectName]" (line breaks of the text as blanks), so
// that a death test can match it, and closes it.
void reportAndCloseMessageBoxes(int intervalMs = 20);

// Answers the next modal widget that appears (a message box, a file dialog,
// a dialog of ours) with fn, from a timer.
void answerNextModal(std::function<void(QWidget*)> fn);

// Chooses file in a file dialog drawn with Qt's own widgets, as typing its
// name does. QFileDialog::selectFile leaves the name box alone while that
// box has the keyboard focus, and the box takes the focus when the dialog
// is activated: an answer that came after the activation left the box
// empty, and accepting then kept the dialog up for ever. Taking the focus
// off the box first makes the choice the same whatever the timing.
void chooseFile(QFileDialog& dialog, const QString& file);

} // namespace testsupport
