#pragma once

class QWidget;
class RecogView;

// Parts of the transcription view that wait for work not built yet.

// The score preview is not built yet: its places in the view hold empty
// frames with the object names the view lays out and shows by mode.
QWidget* createPendingPane(const char* objectName, QWidget* parent);

// The score preview is not built yet: its layout height in millimetres, which
// sizes the score bar, is that of an empty page.
double scoreLayoutHeightMm(const RecogView* view);

