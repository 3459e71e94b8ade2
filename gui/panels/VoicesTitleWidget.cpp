/*
 * Shows one fixed, translated heading, set at construction and again by updateGui.
 */
#include "panels/VoicesTitleWidget.h"

VoicesTitleWidget::VoicesTitleWidget(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("voicesTitleWidget"));
    setText(tr("Stimmen einrichten"));
}

void VoicesTitleWidget::updateGui(QObject*)
{
    setText(tr("Stimmen einrichten"));
}
