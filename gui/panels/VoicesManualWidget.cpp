/*
 * Builds a panel with four hint rows above a help button and keeps it hidden unless updateGui is
 * given a view. The constructor lets setupUi create the widgets, and setupUi ends by calling
 * retranslateUi, which writes the texts. Later calls to updateGui only store the view and its
 * document and switch visibility. The help button goes through the shell's help manager and does
 * nothing when there is none.
 */
#include "panels/VoicesManualWidget.h"

#include "document/RecogDoc.h"
#include "frame/HelpManager.h"
#include "frame/HelpTopic.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

VoicesManualWidget::VoicesManualWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    // Must run first: the icon and the connection below use m_form.buHelp, which is null until
    // setupUi has created it.
    setupUi();
    setTitle(tr("Hinweise"));
    setExpanded(false);
    Gui* gui = Gui::instance();
    // Without a shell or an icon manager the button just shows its text.
    if (gui && gui->iconManager())
        m_form.buHelp->setIcon(gui->iconManager()->icon(QStringLiteral("helpField")));
    connect(m_form.buHelp, &QToolButton::clicked, this, &VoicesManualWidget::on_buHelp);
    hide();
}

VoicesManualWidget::~VoicesManualWidget() = default;

void VoicesManualWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VoicesManualWidget"));
    resize(211, 297);
    Form& f = m_form;
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Created without a parent; addLayout below hands it to the vertical layout.
    f.gridLayout = new QGridLayout();
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Lists per row the Form members that receive the dash and the text; names must keep the same
    // order. The last row runs the other way round: label_8 is the dash and label_7 the text.
    QLabel** rows[][2] = { { &f.label, &f.label_2 }, { &f.label_3, &f.label_4 },
                           { &f.label_5, &f.label_6 }, { &f.label_8, &f.label_7 } };
    const char* names[][2] = { { "label", "label_2" }, { "label_3", "label_4" },
                               { "label_5", "label_6" }, { "label_8", "label_7" } };
    for (int r = 0; r < 4; ++r) {
        QLabel* dash = new QLabel(this);
        dash->setObjectName(QLatin1String(names[r][0]));
        // Top alignment keeps the dash beside the first line when its hint wraps.
        dash->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        f.gridLayout->addWidget(dash, r, 0);
        QLabel* text = new QLabel(this);
        text->setObjectName(QLatin1String(names[r][1]));
        text->setWordWrap(true);
        f.gridLayout->addWidget(text, r, 1);
        *rows[r][0] = dash;
        *rows[r][1] = text;
    }
    // The text column takes the spare width, so the dash column stays narrow.
    f.gridLayout->setColumnStretch(1, 1);
    f.verticalLayout->addLayout(f.gridLayout);
    f.buHelp = new QToolButton(this);
    f.buHelp->setObjectName(QStringLiteral("buHelp"));
    f.buHelp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f.verticalLayout->addWidget(f.buHelp);
    // Comes last because it dereferences the labels and the button.
    retranslateUi();
}

void VoicesManualWidget::retranslateUi()
{
    Form& f = m_form;
    setWindowTitle(tr("Form"));
    for (QLabel* dash : { f.label, f.label_3, f.label_5, f.label_8 })
        dash->setText(tr("-"));
    f.label_2->setText(tr("Legen Sie hier im linken Bereich fest, wie alle Stimmen <b>notiert</b> und beim "
                          "<b>Vorspiel</b> klingen sollen."));
    f.label_4->setText(tr("Auf welche Weise die Stimmen <b>erkannt</b> werden sollen (Klangfarbe im Original, "
                          "Tonhöhenbereich, Anzahl Akkordtöne usw.), bestimmen Sie dagegen auf dem Bearbeiten-Tab "
                          "<b>Erkennung</b> (rechts)."));
    f.label_6->setText(tr("Wenn Sie neue Stimmen hinzufügen, passen Sie auch ihre Erkennungseinstellungen (rechts) "
                          "und ihren Tonhöhenbereich an."));
    f.label_7->setText(tr("Tipp: Um ein <b>eigenes Ensemble</b> festzulegen, wählen Sie zunächst im oberen Bereich "
                          "eine Vorlage, die am besten passt, und ändern / löschen Sie dann nötige Stimmen."));
    f.buHelp->setText(tr("Hilfe"));
}

// The change mask is ignored because the hints do not depend on the view's content.
void VoicesManualWidget::updateGui(RecogView* view, int)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_doc = view->recogDoc();
    m_view = view;
    show();
}

void VoicesManualWidget::on_buHelp()
{
    Gui* gui = Gui::instance();
    if (HelpManager* help = gui ? gui->helpManager() : nullptr)
        help->openTarget(QLatin1String(helpTopic("guiEdit")));
}
