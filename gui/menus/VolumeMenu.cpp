/*
 * Shows three volumes of the bound view's sound settings, each as a slider and a spin box from 0
 * to 200 percent. setView reads the settings into the controls with their signals blocked; a
 * change by the user runs the other way, through a slot and change(), back into the view. Slider
 * and spin box of a row feed the same slot but are not linked to each other, so the partner takes
 * the new value at the next setView. Without a bound view the popup is disabled and the slots do
 * nothing.
 */
#include "menus/VolumeMenu.h"

#include "basics/Rounding.h"
#include "slider/VolumeSlider.h"
#include "views/RecogView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

VolumeMenu::VolumeMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    for (VezEdaviv::VolumeSlider* s : { m_slWave, m_slMidi, m_slMetronome }) {
        s->setRange(0, 200);
        s->setFixedWidth(150);
    }
    for (QSpinBox* s : { m_spWave, m_spMidi, m_spMetronome })
        s->setRange(0, 200);
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_slWave, &QSlider::valueChanged, this, &VolumeMenu::on_waveChanged);
    connect(m_spWave, spinChanged, this, &VolumeMenu::on_waveChanged);
    connect(m_slMidi, &QSlider::valueChanged, this, &VolumeMenu::on_midiChanged);
    connect(m_spMidi, spinChanged, this, &VolumeMenu::on_midiChanged);
    connect(m_slMetronome, &QSlider::valueChanged, this, &VolumeMenu::on_metronomeChanged);
    connect(m_spMetronome, spinChanged, this, &VolumeMenu::on_metronomeChanged);
    // Leaves the popup disabled until a transcription view is bound.
    setView(nullptr);
}

VolumeMenu::~VolumeMenu() = default;

int VolumeMenu::rootPercent(double factor)
{
    // Negative factors count as 0, since their root would be NaN. A factor of 0.25 gives 50, and
    // 4.0 gives 200, the top of the controls' range.
    return roundToInt(std::sqrt(std::max(0.0, factor)) * 100.0);
}

double VolumeMenu::rootFactor(int percent)
{
    // Inverse of rootPercent up to rounding: 50 gives 0.25, 200 gives 4.0.
    const double a = percent / 100.0;
    return a * a;
}

// The widget pointers come in by reference so that the row fills the caller's members. m_group
// must already have its QGridLayout, because the cast below is unchecked; it also becomes the
// parent that owns the new widgets.
void VolumeMenu::addRow(int row, QLabel*& label, const char* labelName, VezEdaviv::VolumeSlider*& slider,
                        const char* sliderName, QSpinBox*& spin, const char* spinName)
{
    auto* grid = static_cast<QGridLayout*>(m_group->layout());
    label = new QLabel(m_group);
    label->setObjectName(QLatin1String(labelName));
    slider = new VezEdaviv::VolumeSlider(m_group);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setOrientation(Qt::Horizontal);
    spin = new QSpinBox(m_group);
    spin->setObjectName(QLatin1String(spinName));
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(spin, row, 2);
}

void VolumeMenu::setupUi()
{
    setObjectName(QStringLiteral("VolumeMenu"));
    resize(237, 123);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(m_group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    layout->addWidget(m_group);
    addRow(0, m_label, "label", m_slWave, "slWave", m_spWave, "spWave");
    addRow(1, m_lbMidi, "lbMidi", m_slMidi, "slMidi", m_spMidi, "spMidi");
    addRow(2, m_lbMetronome, "lbMetronome", m_slMetronome, "slMetronome", m_spMetronome, "spMetronome");
    setTabOrder(m_slWave, m_spWave);
    setTabOrder(m_spWave, m_slMidi);
    setTabOrder(m_slMidi, m_spMidi);
    retranslateUi();
}

void VolumeMenu::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("VolumeMenu", "Form"));
    m_group->setTitle(QCoreApplication::translate("VolumeMenu", "Lautstärke"));
    m_label->setText(QCoreApplication::translate("VolumeMenu", "Original:"));
    m_lbMidi->setText(QCoreApplication::translate("VolumeMenu", "Erkennung:"));
    m_lbMetronome->setText(QCoreApplication::translate("VolumeMenu", "Metronom:"));
    for (QSpinBox* s : { m_spWave, m_spMidi, m_spMetronome })
        s->setSuffix(QCoreApplication::translate("VolumeMenu", "%"));
}

void VolumeMenu::setView(QObject* view)
{
    m_object = view;
    m_recogView = qobject_cast<RecogView*>(view);
    m_soundView = qobject_cast<SoundView*>(view);
    // Taken for null and for an object of another class alike; values and row visibility stay as
    // they were.
    if (!m_recogView) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const SoundSettings s = m_recogView->soundSettings();
    const auto show = [](QSlider* slider, QSpinBox* spin, int percent) {
        // Without the blockers setValue would run the slots and write the rounded percent back: a
        // factor of 0.5 shows as 71, which would return as 0.5041.
        const QSignalBlocker b1(slider);
        const QSignalBlocker b2(spin);
        slider->setValue(percent);
        spin->setValue(percent);
    };
    show(m_slWave, m_spWave, rootPercent(s.waveVolume));
    show(m_slMidi, m_spMidi, roundToInt(s.midiVolume * 100.0));
    show(m_slMetronome, m_spMetronome, rootPercent(s.metronomeVolume));
    const bool midi = m_recogView->isRecogDisplayMode();
    const bool metronome = m_recogView->displayMode() == RecogView::DisplayBeats;
    for (QWidget* w : { static_cast<QWidget*>(m_lbMidi), static_cast<QWidget*>(m_slMidi),
                        static_cast<QWidget*>(m_spMidi) })
        w->setVisible(midi);
    for (QWidget* w : { static_cast<QWidget*>(m_lbMetronome), static_cast<QWidget*>(m_slMetronome),
                        static_cast<QWidget*>(m_spMetronome) })
        w->setVisible(metronome);
}

// Reads the whole settings, lets fn alter its one field and writes everything back, so the other
// settings keep their current values. The QPointer turns null when the view is destroyed, which
// makes a late signal harmless.
template <typename Change>
void VolumeMenu::change(Change fn)
{
    if (!m_recogView)
        return;
    SoundSettings s = m_recogView->soundSettings();
    fn(s);
    m_recogView->setSoundSettings(s);
}

void VolumeMenu::on_waveChanged(int nValue)
{
    change([nValue](SoundSettings& s) { s.waveVolume = rootFactor(nValue); });
}

void VolumeMenu::on_midiChanged(int nValue)
{
    // Linear, unlike the other two: 50 percent means a factor of 0.5 here, but 0.25 through
    // rootFactor.
    change([nValue](SoundSettings& s) { s.midiVolume = nValue / 100.0; });
}

void VolumeMenu::on_metronomeChanged(int nValue)
{
    change([nValue](SoundSettings& s) { s.metronomeVolume = rootFactor(nValue); });
}
