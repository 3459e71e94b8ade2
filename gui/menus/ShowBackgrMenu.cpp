/*
 * Controls how a view draws its background layer: visibility, intensity, grey or coloured, legend,
 * raw tones and onsets. setView reads the view's settings, display mode and recognition method,
 * then fills, hides or disables the controls with their signals blocked. User changes take the
 * opposite way: the slider calls setIntensity on the view, and the other handlers pass
 * layerpopup::changeSettings a small lambda that sets one field.
 */
#include "menus/ShowBackgrMenu.h"

#include "bars/HelpField.h"
#include "bars/LayerPopupParts.h"
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

ShowBackgrMenu::ShowBackgrMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    connect(m_grpMain, &QGroupBox::toggled, this, &ShowBackgrMenu::on_grpMain);
    connect(m_slIntens, &QSlider::valueChanged, this, &ShowBackgrMenu::on_slIntens);
    // The two radio buttons use clicked, so a choice runs one handler; toggled would also fire for
    // the button being unchecked.
    connect(m_rbGray, &QRadioButton::clicked, this, &ShowBackgrMenu::on_rbGray);
    connect(m_rbColors, &QRadioButton::clicked, this, &ShowBackgrMenu::on_rbColors);
    connect(m_chkColLegend, &QAbstractButton::toggled, this, &ShowBackgrMenu::on_chkColLegend);
    connect(m_chkRawTones, &QAbstractButton::toggled, this, &ShowBackgrMenu::on_chkRawTones);
    connect(m_chkOnsets, &QAbstractButton::toggled, this, &ShowBackgrMenu::on_chkOnsets);
    setEnabled(false);
}

ShowBackgrMenu::~ShowBackgrMenu() = default;

void ShowBackgrMenu::setupUi()
{
    setObjectName(QStringLiteral("ShowBackgrMenu"));
    resize(262, 193);
    QVBoxLayout* main = nullptr;
    m_grpMain = layerpopup::addMainGroup(this, &main);
    const layerpopup::IntensityRow row = layerpopup::addIntensityRow(m_grpMain, main, "hfIntens");
    m_slIntens = row.slider;
    m_hfIntens = row.help;

    // Gathers the controls that apply to the tone carpet only, so setView can hide them with one
    // call in spectrum mode.
    m_wiCarpet = new QWidget(m_grpMain);
    m_wiCarpet->setObjectName(QStringLiteral("wiCarpet"));
    auto* carpet = new QVBoxLayout(m_wiCarpet);
    carpet->setContentsMargins(0, 0, 0, 0);
    carpet->addWidget(layerpopup::newSeparator(m_wiCarpet, "line"));
    m_rbGray = new QRadioButton(m_wiCarpet);
    m_rbGray->setObjectName(QStringLiteral("rbGray"));
    carpet->addWidget(m_rbGray);
    auto* colours = new QHBoxLayout;
    m_rbColors = new QRadioButton(m_wiCarpet);
    m_rbColors->setObjectName(QStringLiteral("rbColors"));
    colours->addWidget(m_rbColors);
    colours->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_chkColLegend = layerpopup::newSwitch(m_wiCarpet, "chkColLegend");
    colours->addWidget(m_chkColLegend);
    colours->addStretch(1);
    carpet->addLayout(colours);
    m_chkRawTones = layerpopup::newSwitch(m_wiCarpet, "chkRawTones");
    carpet->addWidget(m_chkRawTones);
    carpet->addWidget(layerpopup::newSeparator(m_wiCarpet, "line_2"));
    main->addWidget(m_wiCarpet);
    // A child of the group box and not of m_wiCarpet, so it stays available in spectrum mode.
    m_chkOnsets = layerpopup::newSwitch(m_grpMain, "chkOnsets");
    main->addWidget(m_chkOnsets);
    setTabOrder(m_grpMain, m_slIntens);
    retranslateUi();
}

void ShowBackgrMenu::retranslateUi()
{
    // Stands only until setView sets a title that fits the display mode.
    m_grpMain->setTitle(tr("<Backgr>"));
    m_hfIntens->setHelpText(tr("<p>Sie können diese Intensität auch regeln, indem Sie mit gedrückter <b>rechter "
                               "Maustaste</b> ziehen.</p>"));
    m_rbGray->setText(tr("&Graustufen"));
    m_rbColors->setText(tr("&Bunt nach Klangfarbe"));
    m_chkColLegend->setText(tr("&Legende"));
    m_chkRawTones->setText(tr("Zeige &Rohtöne"));
    m_chkOnsets->setText(tr("Zeige &Tonanfänge"));
}

void ShowBackgrMenu::setView(RecogView* view)
{
    m_view = view;
    if (!view) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const RecogViewSettings s = view->viewSettings();
    const bool spectrum = view->displayMode() == RecogView::DisplayAudioSpec;
    // Methods numbered 4 and up count as neural; a view without a document does not, which leaves
    // the grey, colour and raw tone controls disabled.
    const bool neural = view->recogDoc() && view->recogDoc()->recogMethod() >= 4;
    // The blockers last until the function returns. Without them setChecked and setValue below
    // would run the toggled and valueChanged handlers and write the shown values back to the view.
    const QSignalBlocker b0(m_grpMain);
    const QSignalBlocker b1(m_slIntens);
    const QSignalBlocker b2(m_rbGray);
    const QSignalBlocker b3(m_rbColors);
    const QSignalBlocker b4(m_chkColLegend);
    const QSignalBlocker b5(m_chkRawTones);
    const QSignalBlocker b6(m_chkOnsets);
    m_grpMain->setTitle(spectrum ? tr("Spektrum") : tr("Tonteppich"));
    m_grpMain->setChecked(s.showBackgr);
    // The view's intensity and the slider position are separate scales, so the value is converted
    // here and back again in on_slIntens.
    m_slIntens->setValue(RecogView::intensityToSlider(intensityKind, view->intensity(intensityKind)));
    m_wiCarpet->setVisible(!spectrum);
    m_rbGray->setChecked(!s.backgrColors);
    m_rbColors->setChecked(s.backgrColors);
    m_rbGray->setEnabled(neural);
    m_rbColors->setEnabled(neural);
    m_chkColLegend->setChecked(s.colorLegend);
    // The legend explains the colouring, so its switch depends on backgrColors and not on the
    // method. Disabling a switch leaves its check mark alone, so it still shows the stored
    // setting.
    m_chkColLegend->setEnabled(s.backgrColors);
    m_chkRawTones->setChecked(s.rawTones);
    m_chkRawTones->setEnabled(neural);
    m_chkOnsets->setChecked(s.onsets);
}

void ShowBackgrMenu::on_grpMain(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.showBackgr = bOn; });
}

void ShowBackgrMenu::on_slIntens(int nPos)
{
    // Intensity is read and set through its own calls on the view and not through
    // RecogViewSettings, so this handler does not use changeSettings.
    if (m_view)
        m_view->setIntensity(intensityKind, RecogView::sliderToIntensity(intensityKind, nPos), true);
}

void ShowBackgrMenu::on_rbGray()
{
    layerpopup::changeSettings(m_view, [](RecogViewSettings& s) { s.backgrColors = false; });
}

void ShowBackgrMenu::on_rbColors()
{
    layerpopup::changeSettings(m_view, [](RecogViewSettings& s) { s.backgrColors = true; });
}

void ShowBackgrMenu::on_chkColLegend(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.colorLegend = bOn; });
}

void ShowBackgrMenu::on_chkRawTones(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.rawTones = bOn; });
}

void ShowBackgrMenu::on_chkOnsets(bool bOn)
{
    layerpopup::changeSettings(m_view, [bOn](RecogViewSettings& s) { s.onsets = bOn; });
}
