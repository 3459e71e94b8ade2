/*
 * Builds the popup for the tone boxes and ties each control to one setting of the bound view.
 * setView loads the controls with signals off, and from then on each slot writes its own value
 * straight to the view, with no undo step. The intensity takes a path of its own: it is no field
 * of the settings written here but goes through setIntensity, converted from the slider's
 * position.
 */
#include "menus/ShowTonesMenu.h"

#include "bars/HelpField.h"
#include "bars/LayerPopupParts.h"
#include "buttons/Switch.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

ShowTonesMenu::ShowTonesMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    // The connects below need the widgets that this call creates.
    setupUi();
    connect(m_grpMain, &QGroupBox::toggled, this, &ShowTonesMenu::on_grpMain);
    connect(m_slIntens, &QSlider::valueChanged, this, &ShowTonesMenu::on_slIntens);
    connect(m_chkOnlyMouseMove, &QAbstractButton::toggled, this, &ShowTonesMenu::on_chkOnlyMouseMove);
    connect(m_chkBlobs, &QAbstractButton::toggled, this, &ShowTonesMenu::on_chkBlobs);
    setEnabled(false);
}

ShowTonesMenu::~ShowTonesMenu() = default;

void ShowTonesMenu::setupUi()
{
    setObjectName(QStringLiteral("ShowTonesMenu"));
    resize(229, 134);
    QVBoxLayout* main = nullptr;
    m_grpMain = layerpopup::addMainGroup(this, &main);
    // The row hands back both its slider and its help field; the help text is set later, in
    // retranslateUi.
    const layerpopup::IntensityRow row = layerpopup::addIntensityRow(m_grpMain, main, "hfIntens");
    m_slIntens = row.slider;
    m_hfIntens = row.help;
    main->addWidget(layerpopup::newSeparator(m_grpMain, "line"));
    m_chkOnlyMouseMove = layerpopup::newSwitch(m_grpMain, "chkOnlyMouseMove");
    m_chkBlobs = layerpopup::newSwitch(m_grpMain, "chkBlobs");
    main->addWidget(m_chkOnlyMouseMove);
    main->addWidget(m_chkBlobs);
    setTabOrder(m_grpMain, m_slIntens);
    retranslateUi();
}

void ShowTonesMenu::retranslateUi()
{
    m_grpMain->setTitle(tr("Tonkästchen"));
    m_hfIntens->setHelpText(tr("<p>Sie können diese Intensität auch regeln, indem Sie die <b>%1-Taste</b> drücken "
                               "und mit der <b>rechten Maustaste</b> ziehen.</p>")
                                .arg(layerpopup::controlKeyText(), 0, QLatin1Char(' ')));
    m_chkOnlyMouseMove->setText(tr("Nur bei Mausbewegung anzeigen"));
    m_chkBlobs->setText(tr("Zeige \"Blobs\" beim Vorspielen"));
}

void ShowTonesMenu::setView(RecogView* view)
{
    m_view = view;
    if (!view || !view->isRecogDisplayMode()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const RecogViewSettings s = view->viewSettings();
    // Loading must not run the slots. The slider matters most: its position is a converted
    // intensity, and writing that back could replace the stored value with a rounded one.
    const QSignalBlocker b0(m_grpMain);
    const QSignalBlocker b1(m_slIntens);
    const QSignalBlocker b2(m_chkOnlyMouseMove);
    const QSignalBlocker b3(m_chkBlobs);
    m_grpMain->setChecked(s.showTones);
    // The inverse of the conversion in on_slIntens; both must use the same intensityKind, or the
    // slider would show another layer's intensity.
    m_slIntens->setValue(RecogView::intensityToSlider(intensityKind, view->intensity(intensityKind)));
    m_chkOnlyMouseMove->setChecked(s.onlyOnMouseMove);
    m_chkBlobs->setChecked(s.blobs);
}

void ShowTonesMenu::on_grpMain(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.showTones = bOn; });
    // Restores full opacity, so that the change can be seen even if the mouse fade had dimmed the
    // display. The view may be gone by now, hence the check.
    if (m_view)
        m_view->setMouseFadeOpacity(1.0);
}

void ShowTonesMenu::on_slIntens(int nPos)
{
    if (!m_view)
        return;
    m_view->setIntensity(intensityKind, RecogView::sliderToIntensity(intensityKind, nPos), true);
    m_view->setMouseFadeOpacity(1.0);
}

void ShowTonesMenu::on_chkOnlyMouseMove(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.onlyOnMouseMove = bOn; });
}

void ShowTonesMenu::on_chkBlobs(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.blobs = bOn; });
}
