#pragma once

class QWidget;

// Parts of the transcription view that wait for work not built yet.

// The spectrum, the scales, the pitch and beat strips and the signature
// strip beside the score preview are not built yet: their places in the view
// hold empty frames with the object names the view lays out and shows by
// mode. (The score preview's place holds one too while the view has no
// score library, as a view on its own in a test.)
QWidget* createPendingPane(const char* objectName, QWidget* parent);

