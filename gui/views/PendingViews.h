#pragma once

class AbstractDoc;
class QWidget;
class AbstractView;

// The transcription view is not built yet: a transcription document is shown
// in a plain, empty view until it exists.
AbstractView* createTranscriptionView(AbstractDoc* doc);

class ObjManager;

// The overlay managers are not built yet: cancelling the drag of one only
// ends the process-wide tracking state.
void cancelOverlayTracking(ObjManager* manager);

// Whether the view shows a transcription (until the transcription view
// exists: any view of a transcription document).
bool isTranscriptionView(QWidget* view);
