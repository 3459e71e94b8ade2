#pragma once

#include <QLabel>

// The heading "Stimmen einrichten" at the top of the voices dock.
class VoicesTitleWidget : public QLabel
{
    Q_OBJECT
public:
    explicit VoicesTitleWidget(QWidget* parent = nullptr);

    // Sets the heading again (the view is not used).
    void updateGui(QObject* view);
};
