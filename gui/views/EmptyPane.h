#pragma once

class QWidget;

// The score preview and the signature strip beside it need the kernel's
// score library: a view without it (a view on its own in a test) keeps
// empty frames in their places, with the object names the view lays out
// and shows by mode.
QWidget* createEmptyPane(const char* objectName, QWidget* parent);
