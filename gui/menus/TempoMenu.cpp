/*
 * Lets the user set the playback tempo of a view as a factor, by slider, spin box or reset button.
 * All three slots end in setTempo, which writes the factor into the view's sound settings and does
 * not touch the other controls. These follow only when setView is called again and reads the
 * factor back, with signals off so that the round trip ends there.
 */
#include "menus/TempoMenu.h"

#include "basics/Rounding.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace {

QIcon tempoMenuIcon(const char* name)
{
    // Yields an empty icon when there is no Gui or no icon manager, so the popup can be built
    // without them.
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}

} // namespace

TempoMenu::TempoMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    m_slTempo->setFixedWidth(500);
    m_slTempo->setClickMode(1);
    m_slTempo->setRange(0, 1000);
    // On a logarithmic scale 1.0 lies halfway between 1/8 and 8, so halving and doubling the tempo
    // take equally long moves from the centre.
    m_slTempo->setLogRange(0.125, 8.0);
    // Marks at 1/8 .. 1/2 and 1 .. 8; the one at 1 stands out.
    QVector<QSliderXTick> ticks;
    // Counts the divisor down, which gives 1/8, 1/7 and so on to 1/2 and 1. The next loop starts
    // at 2, so the mark at 1 is not set twice.
    for (int d = 8; d >= 1; --d) {
        QSliderXTick t;
        t.nValue = m_slTempo->logValueToPos(1.0 / d);
        t.bFullLength = false;
        if (d == 1) {
            t.nWidth = 2;
            t.color = QColor(0, 0, 0, 255);
        }
        ticks.append(t);
    }
    for (int n = 2; n <= 8; ++n) {
        QSliderXTick t;
        t.nValue = m_slTempo->logValueToPos(n);
        t.bFullLength = false;
        ticks.append(t);
    }
    m_slTempo->setTicks(ticks);
    // In percent, so 800 matches the slider's upper end of 8.0. The lower end reaches 1 %, well
    // below the slider's 12.5 %.
    m_spTempo->setRange(1, 800);
    m_buTempoReset->setIcon(tempoMenuIcon("reset"));
    connect(m_slTempo, &QSlider::valueChanged, this, &TempoMenu::on_slTempo);
    connect(m_spTempo, QOverload<int>::of(&QSpinBox::valueChanged), this, &TempoMenu::on_spTempo);
    connect(m_buTempoReset, &QToolButton::clicked, this, &TempoMenu::on_buTempoReset);
    setView(nullptr);
}

TempoMenu::~TempoMenu() = default;

void TempoMenu::setupUi()
{
    setObjectName(QStringLiteral("TempoMenu"));
    resize(248, 42);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    m_slTempo = new VezEdaviv::QSliderX(this);
    m_slTempo->setObjectName(QStringLiteral("slTempo"));
    m_slTempo->setOrientation(Qt::Horizontal);
    m_slTempo->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(m_slTempo);
    m_spTempo = new QSpinBox(this);
    m_spTempo->setObjectName(QStringLiteral("spTempo"));
    layout->addWidget(m_spTempo);
    m_buTempoReset = new QToolButton(this);
    m_buTempoReset->setObjectName(QStringLiteral("buTempoReset"));
    layout->addWidget(m_buTempoReset);
    retranslateUi();
}

void TempoMenu::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("TempoMenu", "Form"));
    m_label->setText(QCoreApplication::translate("TempoMenu", "<b>Tempo:</b>"));
    m_spTempo->setSuffix(QCoreApplication::translate("TempoMenu", "%"));
    m_buTempoReset->setToolTip(QCoreApplication::translate("TempoMenu", "Tempo auf 100% zurück"));
    m_buTempoReset->setText(QCoreApplication::translate("TempoMenu", "reset"));
}

void TempoMenu::setView(QObject* view)
{
    m_object = view;
    // The cast gives null for an object of another class, so the popup is then disabled just as
    // for a null view.
    m_recogView = qobject_cast<RecogView*>(view);
    m_soundView = qobject_cast<SoundView*>(view);
    if (!m_recogView) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const double f = m_recogView->soundSettings().tempo;
    {
        // Slider and spin box are coarser than the stored factor. With signals on, a factor of
        // 0.333 would show as 33 % and be written back as 0.33.
        const QSignalBlocker b1(m_slTempo);
        const QSignalBlocker b2(m_spTempo);
        m_slTempo->setValue(m_slTempo->logValueToPos(f));
        m_spTempo->setValue(roundToInt(f * 100.0));
    }
    // The exact comparison works because 100 % arrives as exactly 1.0 on each path here: the
    // slider snaps to it, the spin box divides 100 by 100.0 and the reset writes it.
    m_buTempoReset->setEnabled(f != 1.0);
}

void TempoMenu::setTempo(double factor)
{
    if (!m_recogView)
        return;
    // Works on a copy of all sound settings, so the others keep their values when the tempo is
    // written.
    SoundSettings s = m_recogView->soundSettings();
    s.tempo = factor;
    m_recogView->setSoundSettings(s);
}

// The slider keeps the unrounded factor, except that it snaps to exactly
// 1.0 where it reads 100 %.
void TempoMenu::on_slTempo(int nValue)
{
    // For example, 1.004 gives 100.4, rounds to 100 and becomes 1.0, while 1.006 rounds to 101 and
    // stays 1.006.
    const double f = m_slTempo->posToLogValue(nValue);
    setTempo(roundToInt(f * 100.0) == 100 ? 1.0 : f);
}

void TempoMenu::on_spTempo(int nValue)
{
    setTempo(nValue / 100.0);
}

void TempoMenu::on_buTempoReset()
{
    setTempo(1.0);
}
