#pragma once

class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// The main window's places of the edit manager's actions and widgets; each
// does nothing without an edit manager.

// "&Bearbeiten": undo, redo, the edit history; delete, cut, copy, paste;
// select all.
void addEditMenu(QMenuBar* menuBar);
// Undo with the edit-history drop-down, and redo.
void addEditToolBarActions(QToolBar* toolBar);
// The permanent widgets: recognition progress, the beat-marker hint, the
// score-difference hint and the unquantised-tones hint.
void addEditStatusWidgets(QStatusBar* statusBar);
// The actions whose keys work in every mode, also where no menu shows them.
void addEditWindowActions(QWidget* window);
