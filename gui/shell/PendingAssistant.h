#pragma once

class QWidget;

// The assistant view is not built yet: its place on the assistant page holds
// a short welcome with the button that opens a recording or a project.
QWidget* createAssistantPlaceholder(QWidget* parent);
