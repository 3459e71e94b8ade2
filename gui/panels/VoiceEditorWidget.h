#pragma once

#include <QStackedWidget>

class QAbstractScrollArea;

// Holds the staff-template editor inside the voices setup panel and asks for
// a size that fits it: the editor's full size while the voices dock is
// unfolded, its folded size otherwise, plus the scroll bars, never wider
// than half the available desktop width.
class VoiceEditorWidget : public QStackedWidget
{
    Q_OBJECT
public:
    explicit VoiceEditorWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    QAbstractScrollArea* editor = nullptr; // the editor; null until the panel adds it
    bool expanded = false;                 // a copy of the panel's expanded flag
};
