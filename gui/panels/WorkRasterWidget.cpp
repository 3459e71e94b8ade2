/*
 * Lets the user pick the work raster and see whether quantised or unquantised tones are in use.
 * Data flows both ways: updateGui copies the view's settings into the controls, and the slots
 * on_raster and on_triplet copy the view's settings, change one field and set them again. The same
 * class serves two forms, and m_forSelection decides under which condition a form is visible. The
 * stored view is null until updateGui receives one, and the slots then do nothing.
 */
#include "panels/WorkRasterWidget.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "managers/IconManager.h"
#include "music/MusicIcons.h"
#include "menus/QuantModeMenu.h"
#include "popup/WidgetMenu.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

WorkRasterWidget::WorkRasterWidget(bool bForSelection, QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_forSelection(bForSelection)
{
    setupUi();
    setTitle(tr("Töne bearbeiten & eingeben"));
    setExpanded(true);
    setTitleToolTip(tr("Einstellungen zum Bearbeiten der Tongrenzen"));

    m_quantMenu = new QuantModeMenu();
    m_quantPopup = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_quantMenu, this));

    {
        // The first entry added to an empty combo box becomes current and would emit a signal.
        // Each entry carries its denominator as item data, so "1/8" carries 8, which on_raster
        // reads back.
        const QSignalBlocker block(m_form.cbRaster);
        for (int n : { 1, 2, 4, 8, 16, 32 })
            m_form.cbRaster->addItem(musicNoteIcon(n), tr("1/%1").arg(n), n);
    }
    connect(m_form.cbRaster, qOverload<int>(&QComboBox::currentIndexChanged), this, &WorkRasterWidget::on_raster);
    connect(m_form.chkTriplet, &QAbstractButton::toggled, this, &WorkRasterWidget::on_triplet);

    m_form.buQuantMode->setMenu(m_quantPopup);
    m_form.buQuantMode->setPopupMode(QToolButton::MenuButtonPopup);
    // In MenuButtonPopup mode only the arrow opens the menu; this makes a click on the button
    // itself open it too.
    connect(m_form.buQuantMode, &QToolButton::clicked, m_form.buQuantMode, &QToolButton::showMenu);

    m_form.hfWorkRaster->setHelpText(
        tr("<p>Das <b>Arbeitsraster</b> bestimmt, an welchen zeitlichen Stellen die (quantisierten) Tongrenzen "
           "einrasten, wenn Sie sie nachbearbeiten.</p><p>An diesen Stellen können Sie auch den Toncursor per "
           "Mausklick versetzen oder neue Töne eingeben.</p><p>Das Raster wird automatisch um die vorhandenen "
           "Tongrenzen verfeinert.</p><p>Das Raster wird bei Mausbewegungen im Tonteppich-Fenster eingeblendet "
           "(unterer Fensterrand), auf Wunsch zusätzlich triolisch (oberer Fensterrand).</p><p><a "
           "href='help:///workRaster'>Details</a></p>"));
    m_form.hfQuantMode->setHelpText(tr("<p>Für normale Anwendungsfälle sollte 'Quantisiert' gewählt sein.</p><p><a "
                                       "href='help:///quantUnquant'>Details</a></p>"));
    // Needed besides the next call, because updateGui returns before its own hide() when a
    // selection form gets no view.
    hide();
    updateGui(nullptr, -1);
}

WorkRasterWidget::~WorkRasterWidget() = default;

void WorkRasterWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WorkRasterWidget"));
    resize(208, 99);
    Form& f = m_form;
    // Passing the panel as parent installs this layout on it; the grid is adopted by addLayout
    // further down.
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.gridLayout = new QGridLayout();
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.label = new QLabel(this);
    f.label->setObjectName(QStringLiteral("label"));
    f.gridLayout->addWidget(f.label, 0, 0);
    f.cbRaster = new QComboBox(this);
    f.cbRaster->setObjectName(QStringLiteral("cbRaster"));
    f.gridLayout->addWidget(f.cbRaster, 0, 1);
    f.gridLayout->addItem(new QSpacerItem(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    f.hfWorkRaster = new HelpField(this);
    f.hfWorkRaster->setObjectName(QStringLiteral("hfWorkRaster"));
    f.hfWorkRaster->setMinimumSize(16, 16);
    f.gridLayout->addWidget(f.hfWorkRaster, 0, 3);
    f.chkTriplet = new VezEdaviv::Switch(this);
    f.chkTriplet->setObjectName(QStringLiteral("chkTriplet"));
    f.gridLayout->addWidget(f.chkTriplet, 1, 1);
    // A fixed gap of 5 pixels in its own grid row separates the raster controls from the mode row.
    f.gridLayout->addItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    f.label_2 = new QLabel(this);
    f.label_2->setObjectName(QStringLiteral("label_2"));
    f.gridLayout->addWidget(f.label_2, 3, 0);
    f.buQuantMode = new QToolButton(this);
    f.buQuantMode->setObjectName(QStringLiteral("buQuantMode"));
    f.buQuantMode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    f.buQuantMode->setSizePolicy(policy);
    f.gridLayout->addWidget(f.buQuantMode, 3, 1);
    f.hfQuantMode = new HelpField(this);
    f.hfQuantMode->setObjectName(QStringLiteral("hfQuantMode"));
    f.hfQuantMode->setMinimumSize(16, 16);
    f.gridLayout->addWidget(f.hfQuantMode, 3, 3);
    f.verticalLayout->addLayout(f.gridLayout);
    retranslateUi();
}

void WorkRasterWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_form.label->setText(tr("Arbeitsraster:"));
    m_form.chkTriplet->setText(tr("auch triolisch"));
    m_form.label_2->setText(tr("Modus:"));
    // A placeholder until updateGui writes the name of the current mode.
    m_form.buQuantMode->setText(tr("..."));
}

void WorkRasterWidget::updateGui(RecogView* view, int)
{
    // Stored before the early returns, so the slots work on the current view even when the form is
    // left as it was.
    m_doc = view ? view->recogDoc() : nullptr;
    m_view = view;
    // The selection form keeps its state while nothing is selected.
    if (m_forSelection && (!view || view->selection().isEmpty()))
        return;
    if (!view) {
        hide();
        return;
    }
    // The selection form needs selected tones, whereas the other form needs the display mode
    // DisplayPost.
    if (m_forSelection ? !view->selection().isTones() : view->displayMode() != RecogView::DisplayPost) {
        hide();
        return;
    }
    show();
    const RhythmRaster raster = view->viewSettings().raster;
    // A setter that signalled here would run on_raster or on_triplet and write the settings back
    // to the view they were just read from.
    selectComboDataSilent(m_form.cbRaster, raster.denominator);
    setCheckedSilent(m_form.chkTriplet, raster.triplet);

    // The mode is read from the sound settings, not from the view settings that hold the raster.
    // No slot in this class changes it; the popup's menu gets the view for that at the end.
    const bool quantised = view->soundSettings().quantised;
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    m_form.buQuantMode->setText(quantised ? tr("Quantisiert") : tr("Unquantisiert"));
    const QString iconName =
        quantised ? QStringLiteral("soundMidiQuant-black") : QStringLiteral("soundMidiNotQuant-black");
    // Without an icon manager an empty icon replaces the previous one, so no icon of the other
    // mode remains.
    m_form.buQuantMode->setIcon(icons ? icons->icon(iconName) : QIcon());
    m_quantMenu->setView(view);
}

void WorkRasterWidget::on_raster()
{
    // No setting is changed without a view or while the object manager reports tracking.
    if (!m_view || ObjManagerInst::isTracking())
        return;
    const QVariant data = getComboData(m_form.cbRaster, QVariant());
    // toInt() on an invalid QVariant gives 0, so this return keeps a denominator of 0 out of the
    // settings.
    if (!data.isValid())
        return;
    RecogViewSettings settings = m_view->viewSettings();
    settings.raster.denominator = data.toInt();
    m_view->setViewSettings(settings);
}

void WorkRasterWidget::on_triplet(bool bOn)
{
    if (!m_view || ObjManagerInst::isTracking())
        return;
    // Working on a copy of the full settings leaves the denominator and the remaining view
    // settings as they are.
    RecogViewSettings settings = m_view->viewSettings();
    settings.raster.triplet = bOn;
    m_view->setViewSettings(settings);
}
