#pragma once

class QWidget;

// Parts of the transcription view that wait for work not built yet.

// The score preview and the signature strip beside it need the kernel's
// score library: a view without it (a view on its own in a test) keeps
// empty frames in their places, with the object names the view lays out
// and shows by mode.
QWidget* createPendingPane(const char* objectName, QWidget* parent);
