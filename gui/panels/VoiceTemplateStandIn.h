#pragma once

#include <QPointer>
#include <QWidget>

class RecogView;

// The ensemble template chooser is not built yet. Until it is, this empty
// stand-in takes its place in the template panel with the chooser's calls:
// it shows nothing and only remembers how often and from which view it was
// refreshed. When the chooser exists, the template panel embeds it instead
// and this file goes.
class VoiceTemplateStandIn : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTemplateStandIn(QWidget* parent = nullptr) : QWidget(parent) {}

    void setWizardMode(bool on) { m_wizardMode = on; }
    bool isWizardMode() const { return m_wizardMode; }
    void updateGui(RecogView* view)
    {
        m_view = view;
        ++m_refreshCount;
    }
    int refreshCount() const { return m_refreshCount; }
    RecogView* lastView() const { return m_view; }

private:
    bool m_wizardMode = true;
    int m_refreshCount = 0;
    QPointer<RecogView> m_view;
};
