#pragma once

#include "edit/VoiceSel.h"

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace VezEdaviv {
class Switch;
}

// A column of on/off switches, one per voice in the voice's colour, that
// edits the voice flags of a VoiceSel (its mode is left alone). At most 30
// voices get a switch; voices beyond stay selected.
class VoiceSelWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxSwitches = 30;

    explicit VoiceSelWidget(QWidget* parent = nullptr);
    ~VoiceSelWidget() override;

    VoiceSel voiceSel() const { return m_sel; }
    // Emits si_selChanged only when the flags change.
    void setVoiceSel(const VoiceSel& sel);
    void setVoices(const QStringList& names, const QVector<QColor>& colours);

    VezEdaviv::Switch* voiceSwitch(int index) const { return m_switches.value(index); }

signals:
    void si_selChanged(const VoiceSel& sel);

protected slots:
    void on_switch();

private:
    void updateSwitches();
    void updateChecks();

    QStringList m_names;
    QVector<QColor> m_colours;
    VoiceSel m_sel;
    QVector<VezEdaviv::Switch*> m_switches;
};
