#pragma once

#include <QPointer>

class QWidget;
class RecogDoc;
class RecogView;

// The binding of a transcription settings panel to the view it reflects:
// remembers the view and its document (both cleared without a view) and
// shows the panel only while that view shows the transcription and has a
// document, hiding it otherwise. Whether the panel is shown, that is whether
// its content is to be filled now.
bool bindRecogPanel(QWidget* panel, RecogView* view, QPointer<RecogView>& boundView, QPointer<RecogDoc>& boundDoc);
