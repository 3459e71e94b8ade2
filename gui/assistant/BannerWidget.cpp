/*
 * Builds a header strip with three groups in one row: program icon and name, a centred note with a
 * button and a help field, and a logo. The constructor does nearly all the work and copes with a
 * missing Gui, display manager or icon manager by leaving out the action or the icons. The
 * clickable labels carry their link in the tooltip: the constructor writes the web address there,
 * and the event filter opens whatever address the pressed label's tooltip holds. The middle group
 * starts hidden and then follows setDocOpen().
 */
#include "assistant/BannerWidget.h"

#include "assistant/PaintStyledBackground.h"
#include "assistant/WebLinks.h"
#include "bars/HelpField.h"
#include "help/IconLabel.h"
#include "managers/DisplayManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "buttons/ActionToolButton.h"
#include "tools/GuiTools.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/App.h"

namespace {
// Falls back to "de" both without an App and when the App has an empty language, so the page
// addresses built from the result have a language part in either case.
QString bannerLanguageCode()
{
    App* app = App::instance();
    return app && !app->language().isEmpty() ? app->language() : QStringLiteral("de");
}
} // namespace

BannerWidget::BannerWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BannerWidget"));
    resize(423, 127);
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(6);
    row->setContentsMargins(10, 10, 10, 10);
    m_icPrg = new VezEdaviv::IconLabel(this);
    m_icPrg->setObjectName(QStringLiteral("icPrg"));
    m_icPrg->setMinimumSize(16, 16);
    m_lbPrg = new QLabel(this);
    m_lbPrg->setObjectName(QStringLiteral("lbPrg"));
    row->addWidget(m_icPrg);
    row->addWidget(m_lbPrg);
    row->addStretch(1);

    m_wiWizard = new QWidget(this);
    m_wiWizard->setObjectName(QStringLiteral("wiWizard"));
    auto* column = new QVBoxLayout(m_wiWizard);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    m_lbWizard = new QLabel(tr("Sie sehen die eingeschränkte Assistentenansicht."), m_wiWizard);
    m_lbWizard->setObjectName(QStringLiteral("lbWizard"));
    m_lbWizard->setAlignment(Qt::AlignCenter);
    column->addWidget(m_lbWizard);
    column->addSpacing(5);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    Gui* gui = Gui::instance();
    DisplayManager* display = gui ? gui->displayManager() : nullptr;
    auto* wizardButton = new VezEdaviv::ActionToolButton(m_wiWizard);
    wizardButton->setObjectName(QStringLiteral("buWizard"));
    wizardButton->setIgnoreFlags(3);
    if (display)
        wizardButton->setAction(display->action(DisplayManager::ActWizardMode));
    // Set after the action is attached, so the caption given here is the last one written. Without
    // a display manager the button still appears with this text, but has no action.
    wizardButton->setText(tr("Zum Hauptprogramm"));
    wizardButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_buWizard = wizardButton;
    m_buWizard->setProperty("mainButton", true);
    buttons->addWidget(m_buWizard);
    m_hfWizard = new HelpField(m_wiWizard);
    m_hfWizard->setObjectName(QStringLiteral("hfWizard"));
    m_hfWizard->setMinimumSize(16, 16);
    buttons->addWidget(m_hfWizard);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addWidget(m_wiWizard);
    row->addStretch(1);

    m_icLogo = new VezEdaviv::IconLabel(this);
    m_icLogo->setObjectName(QStringLiteral("icLogoOnd"));
    m_icLogo->setMinimumSize(16, 16);
    row->addWidget(m_icLogo);

    IconManager* icons = gui ? gui->iconManager() : nullptr;
    const QString lang = bannerLanguageCode();
    const QString prgPage = webPageUrl(QStringLiteral("/zovadav_ondivo_pro_%1.cfm").arg(lang));
    const QString homePage = webPageUrl(QStringLiteral("/home_%1.cfm").arg(lang));

    m_icPrg->setIconSize(QSize(48, 48));
    if (icons)
        m_icPrg->setIcon(icons->programIcon());
    m_lbPrg->setText(tr("Zovadav Ondivo pro"));
    // The casts give both pointers one common type, which the braced list needs. The tooltip is
    // more than a hint here: eventFilter() reads it back as the link, so another tooltip text
    // would break the press.
    for (QWidget* w : {static_cast<QWidget*>(m_icPrg), static_cast<QWidget*>(m_lbPrg)}) {
        w->setToolTip(prgPage);
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }
    const QIcon logo = icons ? icons->icon(QStringLiteral("logoZovadavSoftware-white")) : QIcon();
    m_icLogo->setIcon(logo);
    m_icLogo->setIconSize(iconFitSize(logo, QSize(1000, 40)));
    m_icLogo->setToolTip(homePage);
    m_icLogo->setCursor(Qt::PointingHandCursor);
    m_icLogo->installEventFilter(this);

    if (icons)
        m_hfWizard->setHelpIcon(icons->icon(QStringLiteral("helpField-white")));
    m_hfWizard->setHelpText(
        tr("<p>Die Assistentenansicht ist sehr <b>einfach</b> zu bedienen, bietet aber nur die <b>grundlegenden</b> "
           "Funktionen.</p><p>Um <b>weitergehende Features</b> zu nutzen (Tonteppich, Nachbearbeitung, beliebige "
           "Stimmen ...), müssen Sie zum <b>Hauptprogramm</b> wechseln.</p><p>Sie können <b>zu jeder Zeit</b> "
           "beliebig zwischen beiden Ansichten hin- und herwechseln.</p><p><a "
           "href='help:///wizardAndMainPrg2'>Details</a></p>"));

    m_icPrg->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_icLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The height is fixed while the middle group still counts in the layout; a layout skips hidden
    // widgets, so hiding it first could give a lower strip. This way the banner keeps one height
    // when setDocOpen() shows or hides the group.
    setFixedHeight(sizeHint().height());
    m_wiWizard->hide();
}

BannerWidget::~BannerWidget() = default;

void BannerWidget::setDocOpen(bool open)
{
    // m_docOpen starts as false, which matches the hide() at the end of the constructor, so a
    // first call with false rightly changes nothing.
    if (open == m_docOpen)
        return;
    m_docOpen = open;
    m_wiWizard->setVisible(open);
}

bool BannerWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the press itself, with whichever mouse button. The comparison with the three
    // labels also makes the cast below valid, and returning true keeps the press from reaching the
    // label.
    if (event->type() == QEvent::MouseButtonPress
        && (watched == m_icPrg || watched == m_lbPrg || watched == m_icLogo)) {
        openLink(QUrl(static_cast<QWidget*>(watched)->toolTip()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BannerWidget::paintEvent(QPaintEvent* event)
{
    // Qt does not draw a style sheet background for a plain QWidget subclass by itself, so the
    // paint event has to do it.
    paintStyledBackground(this, event);
}
