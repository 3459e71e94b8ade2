/*
 * Controls how a view draws its beat elements: on or off as a whole, intensity, bar numbers, bar
 * lines and beat lines, plus a setting that keeps beats editable. setView fills the controls from
 * the bound view. Each handler writes one value back, the slider through setIntensity and the
 * switches through a lambda given to layerpopup::changeSettings.
 */
#include "menus/ShowBeatMenu.h"

#include "bars/LayerPopupParts.h"
#include "buttons/Switch.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

ShowBeatMenu::ShowBeatMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    connect(m_grpMain, &QGroupBox::toggled, this, &ShowBeatMenu::on_grpMain);
    connect(m_slIntens, &QSlider::valueChanged, this, &ShowBeatMenu::on_slIntens);
    connect(m_chkBarNumbers, &QAbstractButton::toggled, this, &ShowBeatMenu::on_chkBarNumbers);
    connect(m_chkBarLines, &QAbstractButton::toggled, this, &ShowBeatMenu::on_chkBarLines);
    connect(m_chkBeatLines, &QAbstractButton::toggled, this, &ShowBeatMenu::on_chkBeatLines);
    connect(m_chkAlways, &QAbstractButton::toggled, this, &ShowBeatMenu::on_chkAlways);
    setEnabled(false);
}

ShowBeatMenu::~ShowBeatMenu() = default;

void ShowBeatMenu::setupUi()
{
    setObjectName(QStringLiteral("ShowBeatMenu"));
    resize(150, 193);
    QVBoxLayout* main = nullptr;
    // addMainGroup returns the group box and sets main to the layout that takes the rows below.
    m_grpMain = layerpopup::addMainGroup(this, &main);
    // No name is passed for a help field, and only the slider of the returned row is kept.
    m_slIntens = layerpopup::addIntensityRow(m_grpMain, main, nullptr).slider;
    main->addWidget(layerpopup::newSeparator(m_grpMain, "line"));
    m_chkBarNumbers = layerpopup::newSwitch(m_grpMain, "chkBarNumbers");
    m_chkBarLines = layerpopup::newSwitch(m_grpMain, "chkBarLines");
    m_chkBeatLines = layerpopup::newSwitch(m_grpMain, "chkBeatLines");
    main->addWidget(m_chkBarNumbers);
    main->addWidget(m_chkBarLines);
    main->addWidget(m_chkBeatLines);
    main->addWidget(layerpopup::newSeparator(m_grpMain, "line_2"));
    m_chkAlways = layerpopup::newSwitch(m_grpMain, "chkAlways");
    main->addWidget(m_chkAlways);
    // setTabOrder links two widgets at a time, so each call starts from the widget the last one
    // ended on, and the chain follows the visual order.
    setTabOrder(m_grpMain, m_slIntens);
    setTabOrder(m_slIntens, m_chkBarNumbers);
    setTabOrder(m_chkBarNumbers, m_chkBarLines);
    setTabOrder(m_chkBarLines, m_chkBeatLines);
    setTabOrder(m_chkBeatLines, m_chkAlways);
    retranslateUi();
}

void ShowBeatMenu::retranslateUi()
{
    m_grpMain->setTitle(tr("Taktelemente"));
    m_chkBarNumbers->setText(tr("Taktnummern"));
    m_chkBarLines->setText(tr("Taktstriche"));
    m_chkBeatLines->setText(tr("Schläge"));
    m_chkAlways->setText(tr("Immer editierbar"));
}

void ShowBeatMenu::setView(RecogView* view)
{
    m_view = view;
    if (!view) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const RecogViewSettings s = view->viewSettings();
    // Each control gets a blocker because setChecked and setValue emit on a change: showing a view
    // with bar lines off after one with them on would otherwise call on_chkBarLines(false) and
    // write to the new view, as m_view is already set.
    const QSignalBlocker b0(m_grpMain);
    const QSignalBlocker b1(m_slIntens);
    const QSignalBlocker b2(m_chkBarNumbers);
    const QSignalBlocker b3(m_chkBarLines);
    const QSignalBlocker b4(m_chkBeatLines);
    const QSignalBlocker b5(m_chkAlways);
    m_grpMain->setChecked(s.showBeat);
    m_slIntens->setValue(RecogView::intensityToSlider(intensityKind, view->intensity(intensityKind)));
    m_chkBarNumbers->setChecked(s.barNumbers);
    m_chkBarLines->setChecked(s.barLines);
    m_chkBeatLines->setChecked(s.beatLines);
    m_chkAlways->setChecked(s.beatsAlwaysEditable);
}

void ShowBeatMenu::on_grpMain(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.showBeat = bOn; });
}

void ShowBeatMenu::on_slIntens(int nPos)
{
    // The slider position is turned back into an intensity, the reverse of the conversion in
    // setView.
    if (m_view)
        m_view->setIntensity(intensityKind, RecogView::sliderToIntensity(intensityKind, nPos), true);
}

void ShowBeatMenu::on_chkBarNumbers(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.barNumbers = bOn; });
}

void ShowBeatMenu::on_chkBarLines(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.barLines = bOn; });
}

void ShowBeatMenu::on_chkBeatLines(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.beatLines = bOn; });
}

void ShowBeatMenu::on_chkAlways(bool bOn)
{
    // The lambda touches one field and leaves the rest of the settings as changeSettings supplies
    // them.
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.beatsAlwaysEditable = bOn; });
}
