/*
 * Links three sliders with the intensities of the bound view in both directions. setView() copies
 * the view's state into the rows; on_slider() sends a moved slider's value back. The position of a
 * slider in m_sliders is its intensity kind, which ties the two together. Until a RecogView is
 * bound the popup stays disabled.
 */
#include "menus/IntensityMenu.h"

#include "bars/HelpField.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Gives a null icon while there is no Gui or icon manager, so the popup can be built without them.
QIcon intensityMenuIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}

} // namespace

IntensityMenu::IntensityMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    for (VezEdaviv::QSliderX* s : qAsConst(m_sliders)) {
        s->setRange(0, RecogView::intensitySliderMax());
        s->setFixedWidth(200);
        s->setClickMode(1);
        // Connected after setRange(), so setting the range cannot reach on_slider().
        connect(s, &QSlider::valueChanged, this, &IntensityMenu::on_slider);
    }
    m_icBackgr->setIcon(intensityMenuIcon("specCarpet"));
    m_icBeat->setIcon(intensityMenuIcon("beat"));
    m_icTones->setIcon(intensityMenuIcon("tones"));
    m_hfBackgr->setHelpText(tr("<p>Sie können diese Intensität auch regeln, indem Sie mit gedrückter <b>rechter "
                               "Maustaste</b> im Tonteppich-Fenster ziehen.</p>"));
    m_hfTones->setHelpText(tr("<p>Sie können diese Intensität auch regeln, indem Sie die <b>%1-Taste</b> drücken "
                              "und mit der <b>rechten Maustaste</b> im Tonteppich-Fenster ziehen.</p>")
                               .arg(keySequenceText(Qt::ControlModifier), 0, QLatin1Char(' ')));
    setView(nullptr);
}

IntensityMenu::~IntensityMenu() = default;

void IntensityMenu::setupUi()
{
    setObjectName(QStringLiteral("IntensityMenu"));
    resize(241, 129);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Creates one row and returns its widgets through the reference parameters. The help name is
    // read only when hf is given; without hf column 3 stays empty, as in the beat row.
    const auto makeRow = [group, grid](int row, const char* icon, const char* label, const char* slider,
                                       const char* help, VezEdaviv::IconLabel*& ic, QLabel*& lb,
                                       VezEdaviv::QSliderX*& sl, HelpField** hf) {
        ic = new VezEdaviv::IconLabel(group);
        ic->setObjectName(QLatin1String(icon));
        ic->setMinimumSize(16, 16);
        lb = new QLabel(group);
        lb->setObjectName(QLatin1String(label));
        sl = new VezEdaviv::QSliderX(group);
        sl->setObjectName(QLatin1String(slider));
        sl->setOrientation(Qt::Horizontal);
        grid->addWidget(ic, row, 0);
        grid->addWidget(lb, row, 1);
        grid->addWidget(sl, row, 2);
        if (hf) {
            *hf = new HelpField(group);
            (*hf)->setObjectName(QLatin1String(help));
            (*hf)->setMinimumSize(16, 16);
            grid->addWidget(*hf, row, 3);
        }
    };
    VezEdaviv::QSliderX* backgr = nullptr;
    VezEdaviv::QSliderX* tones = nullptr;
    VezEdaviv::QSliderX* beat = nullptr;
    makeRow(0, "icBackgr", "lbBackgr", "slBackgr", "hfBackgr", m_icBackgr, m_lbBackgr, backgr, &m_hfBackgr);
    makeRow(1, "icTones", "lbTones", "slTones", "hfTones", m_icTones, m_lbTones, tones, &m_hfTones);
    makeRow(2, "icBeat", "lbBeat", "slBeat", nullptr, m_icBeat, m_lbBeat, beat, nullptr);
    // Indexed by intensity kind: background, beat elements, tone boxes.
    m_sliders = { backgr, beat, tones };
    // Follows the rows on screen, which differ from the order in m_sliders: tones sit above beat
    // but have the last index.
    setTabOrder(backgr, tones);
    setTabOrder(tones, beat);
    retranslateUi();
}

void IntensityMenu::retranslateUi()
{
    findChild<QGroupBox*>(QStringLiteral("groupBox"))->setTitle(tr("Intensität"));
    // A placeholder: setView() puts in the name that fits the display mode, so it has to be called
    // again after a later retranslation.
    m_lbBackgr->setText(tr("<Backgr>:"));
    m_lbTones->setText(tr("Tonkästchen:"));
    m_lbBeat->setText(tr("Taktelemente:"));
}

void IntensityMenu::setView(QObject* view)
{
    // Null and objects of another class both end up as null and disable the popup.
    m_view = qobject_cast<RecogView*>(view);
    if (!m_view) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    m_lbBackgr->setText(m_view->displayMode() == RecogView::DisplayAudioSpec ? tr("Spektrum:") : tr("Tonteppich:"));
    const bool tonesRow = m_view->isRecogDisplayMode();
    // The whole row goes, help field included, outside the modes for which isRecogDisplayMode()
    // holds.
    for (QWidget* w : { static_cast<QWidget*>(m_icTones), static_cast<QWidget*>(m_lbTones),
                        static_cast<QWidget*>(m_sliders[RecogView::IntensTones]), static_cast<QWidget*>(m_hfTones) })
        w->setVisible(tonesRow);
    const RecogViewSettings s = m_view->viewSettings();
    // A part the view does not show has its label and slider disabled, but the slider still gets
    // its value below.
    m_lbBackgr->setEnabled(s.showBackgr);
    m_sliders[RecogView::IntensBackgr]->setEnabled(s.showBackgr);
    m_lbBeat->setEnabled(s.showBeat);
    m_sliders[RecogView::IntensBeat]->setEnabled(s.showBeat);
    m_lbTones->setEnabled(s.showTones);
    m_sliders[RecogView::IntensTones]->setEnabled(s.showTones);
    for (int k = 0; k < RecogView::IntensityKindCount; ++k) {
        // Without the block setValue() could run on_slider() and write the value, converted twice,
        // back into the view that is just being read.
        const QSignalBlocker block(m_sliders[k]);
        m_sliders[k]->setValue(RecogView::intensityToSlider(k, m_view->intensity(k)));
    }
}

void IntensityMenu::on_slider(int nValue)
{
    // In a direct call sender() is null, which gives kind -1 and returns; the slot works only
    // through a slider's signal.
    const int kind = m_sliders.indexOf(qobject_cast<VezEdaviv::QSliderX*>(sender()));
    if (kind < 0 || !m_view)
        return;
    m_view->setIntensity(kind, RecogView::sliderToIntensity(kind, nValue), true);
    if (kind == RecogView::IntensTones)
        m_view->setMouseFadeOpacity(1.0);
}
