/*
 * Shows one switch per voice from a fixed pool created in the constructor, and keeps the chosen
 * flags in m_sel. Flags set from outside go to the switches with signals blocked; a toggled switch
 * makes on_switch gather the flags anew. Both ways end in si_selChanged.
 */
#include "bars/VoiceSelWidget.h"

#include "buttons/Switch.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

VoiceSelWidget::VoiceSelWidget(QWidget* parent)
    : QWidget(parent)
    , m_names({tr("Stimme")})
    , m_colours({QColor(Qt::black)})
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < maxSwitches; ++i) {
        auto* row = new QHBoxLayout;
        auto* sw = new VezEdaviv::Switch(this);
        connect(sw, &VezEdaviv::Switch::toggled, this, &VoiceSelWidget::on_switch);
        row->addWidget(sw);
        row->addStretch(1);
        layout->addLayout(row);
        m_switches.append(sw);
    }
    updateSwitches();
    updateChecks();
}

VoiceSelWidget::~VoiceSelWidget() = default;

void VoiceSelWidget::setVoiceSel(const VoiceSel& sel)
{
    // The mode travels along; only the flags are this widget's business.
    m_sel.mode = sel.mode;
    // A change of the mode alone is stored but not signalled.
    if (sel.voices == m_sel.voices)
        return;
    m_sel.voices = sel.voices;
    updateChecks();
    emit si_selChanged(m_sel);
}

void VoiceSelWidget::setVoices(const QStringList& names, const QVector<QColor>& colours)
{
    if (names == m_names && colours == m_colours)
        return;
    // The flags stay untouched by new names, so no signal is sent; they merely apply to the new
    // rows by index.
    m_names = names;
    m_colours = colours;
    updateSwitches();
    updateChecks();
}

void VoiceSelWidget::updateSwitches()
{
    for (int i = 0; i < maxSwitches; ++i) {
        VezEdaviv::Switch* sw = m_switches.at(i);
        if (i < m_names.size()) {
            sw->setText(m_names.at(i));
            // A colour list shorter than the names falls back to black. Opaque red, for example,
            // becomes #ffff0000.
            const QString colour = m_colours.value(i, QColor(Qt::black)).name(QColor::HexArgb);
            const QString style = QStringLiteral("color: %1; qproperty-brush: %1; qproperty-brushOff: %1;").arg(colour);
            if (sw->styleSheet() != style)
                sw->setStyleSheet(style);
            sw->show();
        } else {
            sw->hide();
        }
    }
    // Apply the new style sheets before the next paint.
    QPixmap scratch(size().expandedTo(QSize(1, 1)));
    // The scratch pixmap is at least 1 by 1, as a widget without size would give a null pixmap
    // that cannot be painted on.
    render(&scratch);
}

void VoiceSelWidget::updateChecks()
{
    for (int i = 0; i < maxSwitches; ++i) {
        VezEdaviv::Switch* sw = m_switches.at(i);
        const bool blocked = sw->blockSignals(true);
        // Flags missing at the end count as off: three voices with {false, true} show off, on,
        // off.
        sw->setChecked(i < m_sel.voices.size() && m_sel.voices.at(i));
        sw->blockSignals(blocked);
    }
}

void VoiceSelWidget::on_switch()
{
    // Starts as true so that voices beyond the last switch, which the loop cannot read, count as
    // on.
    QVector<bool> flags(m_names.size(), true);
    const int n = qMin(m_names.size(), int(maxSwitches));
    for (int i = 0; i < n; ++i)
        flags[i] = m_switches.at(i)->isChecked();
    // Trimmed as VoiceSel::setVoiceFlags does: no trailing false entries.
    m_sel.setVoiceFlags(flags);
    emit si_selChanged(m_sel);
}
