#pragma once

class QWidget;

// Until the voices dock exists, its setup panel "Stimmen" (the staff and
// voice setup editor) is shown alone in a plain dock at the left of the main
// window: visible while a transcription is current in the main program and
// "Stimmen einrichten" (Ctrl+J) is on. The voices dock takes the panel into
// its rubrics in place of this one.
void showPendingVoicesPanel(QWidget* mainWindow, bool visible);
// The dock, once made (object name "voicesSetupWindow").
QWidget* pendingVoicesWindow(QWidget* mainWindow);
