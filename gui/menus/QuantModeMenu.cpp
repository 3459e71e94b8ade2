/*
 * Shows and changes two settings of the bound view: whether it works on quantised or unquantised
 * tones, and whether edits are synchronised between them. setView reads both from the view with
 * signals blocked. The radio buttons go through setQuantised and the switch through on_chkSync,
 * each copying a settings struct, changing one field and setting it back. The view holds the
 * state, so the menu shows a change made elsewhere only after another setView call.
 */
#include "menus/QuantModeMenu.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Yields an empty icon when there is no Gui or no icon manager, so the menu can also be built
// without them.
QIcon quantModeMenuIcon(const QString& name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(name) : QIcon();
}
} // namespace

QuantModeMenu::QuantModeMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    setupUi();
    m_form.rbUnquant->setIcon(quantModeMenuIcon(QStringLiteral("soundMidiNotQuant-black")));
    m_form.rbQuant->setIcon(quantModeMenuIcon(QStringLiteral("soundMidiQuant-black")));
    // A click signal comes from the user and not from setChecked; toggled would also fire for the
    // button that loses its check, so one choice would write twice.
    connect(m_form.rbUnquant, &QAbstractButton::clicked, this, &QuantModeMenu::on_rbUnquant);
    connect(m_form.rbQuant, &QAbstractButton::clicked, this, &QuantModeMenu::on_rbQuant);
    connect(m_form.chkSync, &QAbstractButton::toggled, this, &QuantModeMenu::on_chkSync);
    setEnabled(false);
}

QuantModeMenu::~QuantModeMenu() = default;

void QuantModeMenu::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QuantModeMenu"));
    resize(218, 139);
    Form& f = m_form;
    f.verticalLayout_3 = new QVBoxLayout(this);
    f.verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.groupBox = new QGroupBox(this);
    f.groupBox->setObjectName(QStringLiteral("groupBox"));
    f.layoutQuant = new QVBoxLayout(f.groupBox);
    f.layoutQuant->setObjectName(QStringLiteral("layoutQuant"));
    f.rbUnquant = new QRadioButton(f.groupBox);
    f.rbUnquant->setObjectName(QStringLiteral("rbUnquant"));
    f.layoutQuant->addWidget(f.rbUnquant);
    f.rbQuant = new QRadioButton(f.groupBox);
    f.rbQuant->setObjectName(QStringLiteral("rbQuant"));
    f.layoutQuant->addWidget(f.rbQuant);
    f.horizontalLayout->addWidget(f.groupBox);
    f.verticalLayout = new QVBoxLayout();
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.hfMode = new HelpField(this);
    f.hfMode->setObjectName(QStringLiteral("hfMode"));
    f.hfMode->setMinimumSize(16, 16);
    f.verticalLayout->addWidget(f.hfMode);
    // The expanding spacer keeps the help field at the top, beside the group box.
    f.verticalLayout->addItem(new QSpacerItem(13, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.horizontalLayout->addLayout(f.verticalLayout);
    // Item 0 is the group box; it takes the spare width, and the help column keeps its own.
    f.horizontalLayout->setStretch(0, 1);
    f.verticalLayout_3->addLayout(f.horizontalLayout);
    f.horizontalLayout_2 = new QHBoxLayout();
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.chkSync = new VezEdaviv::Switch(this);
    f.chkSync->setObjectName(QStringLiteral("chkSync"));
    f.horizontalLayout_2->addWidget(f.chkSync);
    f.horizontalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.hfSync = new HelpField(this);
    f.hfSync->setObjectName(QStringLiteral("hfSync"));
    f.hfSync->setMinimumSize(16, 16);
    f.horizontalLayout_2->addWidget(f.hfSync);
    f.verticalLayout_3->addLayout(f.horizontalLayout_2);
    setTabOrder(f.rbUnquant, f.rbQuant);
    setTabOrder(f.rbQuant, f.chkSync);
    // Must come after the widgets are created, because retranslateUi writes to them.
    retranslateUi();
}

void QuantModeMenu::retranslateUi()
{
    Form& f = m_form;
    setWindowTitle(tr("Form"));
    f.groupBox->setTitle(tr("Bearbeite die Töne:"));
    f.rbUnquant->setText(tr("&Unquantisiert"));
    f.rbQuant->setText(tr("&Quantisiert"));
    f.chkSync->setText(tr("Beides &synchronisieren"));
    f.hfMode->setHelpText(
        tr("<p>Im Prinzip können Sie die unquantisierten und die quantisierten Töne (Tonkästchen) <b>unabhängig</b> "
           "voneinander bearbeiten; beide werden separat gespeichert.</p><p>Die unquantisierten Töne wirken z.B. auf "
           "Wunsch beim <b>MIDI-Export</b> (Klang), die quantisierten Töne sehen Sie im <b>Notenbild</b>.</p><p>Für "
           "normale Anwendungsfälle (Nachbearbeitung Noten) sollten Sie 'Quantisiert' wählen.</p><p><a "
           "href='help:///quantUnquant'>Details</a></p>"));
    f.hfSync->setHelpText(
        tr("<p>Für normale Anwendungsfälle sollte dieser Schalter <b>aktiv</b> sein. Dann werden bei Bearbeitung der "
           "quantisierten Tonkästchen die unqantisierten <b>automatisch angeglichen</b> - und umgekehrt.</p><p>Für "
           "Spezialfälle (z.B. Realisierung eines klanglichen Arpeggios in den unquantisierten Tönen, das nicht im "
           "Notenbild dargestellt werden soll) können Sie den Synhronisierungs-Schalter gezielt deaktivieren und sind "
           "dann in der Lage, beide Kästchen-Arten völlig unabhängig voneinander zu formen.</p><p><a "
           "href='help:///quantUnquant'>Details</a></p>"));
}

void QuantModeMenu::setView(RecogView* view)
{
    // The pointer is stored before the null test, so passing null unbinds the menu and the
    // handlers then return early.
    m_view = view;
    if (!view) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const bool quantised = view->soundSettings().quantised;
    {
        const QSignalBlocker b0(m_form.rbUnquant);
        const QSignalBlocker b1(m_form.rbQuant);
        // The radio buttons share a parent and so exclude each other: going from unquantised to
        // quantised, setChecked(false) on the checked rbUnquant has no effect, and checking
        // rbQuant then clears it.
        m_form.rbUnquant->setChecked(!quantised);
        m_form.rbQuant->setChecked(quantised);
    }
    // Lasts to the end of the function; without it setChecked could run on_chkSync and write the
    // value back to the view.
    const QSignalBlocker b2(m_form.chkSync);
    m_form.chkSync->setChecked(view->toneEditSettings().syncQuant);
}

void QuantModeMenu::setQuantised(bool quantised)
{
    // Nothing is written while ObjManagerInst reports tracking, nor once the view is gone, since
    // the QPointer is then null.
    if (!m_view || ObjManagerInst::isTracking())
        return;
    // Works on a copy of the whole struct so that the other sound settings, such as the
    // play-voices filter, go back unchanged.
    SoundSettings settings = m_view->soundSettings();
    settings.quantised = quantised;
    m_view->setSoundSettings(settings);
}

void QuantModeMenu::on_rbUnquant()
{
    setQuantised(false);
}

void QuantModeMenu::on_rbQuant()
{
    setQuantised(true);
}

void QuantModeMenu::on_chkSync(bool bOn)
{
    if (!m_view || ObjManagerInst::isTracking())
        return;
    ToneEditSettings settings = m_view->toneEditSettings();
    settings.syncQuant = bOn;
    m_view->setToneEditSettings(settings);
}
