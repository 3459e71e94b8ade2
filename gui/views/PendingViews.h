#pragma once

class QWidget;
class RecogView;

// Parts of the transcription view that wait for work not built yet.

// The score preview and the signature strip beside it need the kernel's
// score library: a view without it (a view on its own in a test) keeps
// empty frames in their places, with the object names the view lays out
// and shows by mode.
QWidget* createPendingPane(const char* objectName, QWidget* parent);

// The score axis still spans a stand-in height: that of an empty page
// (297 mm), not yet the voice layout's height that the preview's pages have
// (ScoreWidget::layoutHeightMm). The zoom controls expect every bar to reach
// the zooms typed into them, which the score bar could not below the zoom
// that fits the shorter layout into its client.
double scoreLayoutHeightMm(const RecogView* view);
