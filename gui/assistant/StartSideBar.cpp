/*
 * Builds a column of link rows above a scrollable news area, entirely in the constructor. A
 * label's HTML anchor points either to a page under the configured web base or to a help link, and
 * a click goes through openLink, which refuses other schemes. The row and label arrays are filled
 * side by side, so one index names a row and its label. Showing the widget starts a delayed read
 * on the news label, whose address was set at construction.
 */
#include "assistant/StartSideBar.h"

#include "app/App.h"
#include "assistant/PaintStyledBackground.h"
#include "assistant/WebLinks.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "news/NewsFeed.h"
#include "shell/Gui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The two-argument arg() fills both markers in one pass, so a percent sign with a digit inside the
// target is not mistaken for a marker. Neither value is HTML-escaped: the text may carry markup,
// as the newsletter's bold words do, and the target must not contain an apostrophe, which would
// end the href.
QString sideBarLinkText(const QString& target, const QString& text)
{
    return QStringLiteral("<a href='%1' style='text-decoration: none; color: white;'>%2</a>").arg(target, text);
}
} // namespace

StartSideBar::StartSideBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StartSideBar"));
    resize(168, 366);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* infos = new QWidget(this);
    infos->setObjectName(QStringLiteral("wiAreaInfos"));
    infos->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* infoLayout = new QVBoxLayout(infos);
    infoLayout->setSpacing(0);
    const int m = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    infoLayout->setContentsMargins(m, m, 0, m);
    auto* lbInfos = new QLabel(tr("Informationen"), infos);
    lbInfos->setObjectName(QStringLiteral("lbInfos"));
    // A dynamic property that a style sheet can select on, so both headings can share one look
    // without naming their labels.
    lbInfos->setProperty("title", true);
    infoLayout->addWidget(lbInfos);

    // Without an App, or with an empty language, the page names use German: the newsletter path
    // becomes /newsletter_de.cfm.
    const QString lang = App::instance() && !App::instance()->language().isEmpty() ? App::instance()->language()
                                                                                     : QStringLiteral("de");
    struct Row {
        const char* row;
        const char* icon;
        const char* label;
        QString text;
        QString target;
    };
    // The position in this table is the index used by infoRow and infoLabel and by the visibility
    // checks below, so reordering entries changes what those refer to. Row 5 is built separately,
    // as it has no icon and wraps its text.
    const Row rows[5] = {
        {"wiInfo0", "startInfoMyOnd", "lbInfoMyOnd", tr("Mein Zovadav"),
         webPageUrl(QStringLiteral("/my_zovadav_%1.cfm").arg(lang))},
        {"wiInfo1", "startInfoHelp", "lbInfoHelp", tr("Hilfe"), QStringLiteral("help:///_help_contents_")},
        {"wiInfo2", "startInfoHelpPdf", "lbInfoHelpPdf", tr("Handbuch (PDF)"), QStringLiteral("help:///_help_pdf_")},
        {"wiInfo3", "startInfoVideos", "lbInfoVideos", tr("Videos"),
         webPageUrl(QStringLiteral("/zovadav_ondivo_pro_videos_%1.cfm").arg(lang))},
        {"wiInfo4", "startInfoPrg", "lbInfoPrg", tr("%1 Webseite").arg(QStringLiteral("Ondivo pro")),
         webPageUrl(QStringLiteral("/zovadav_ondivo_pro_%1.cfm").arg(lang))},
    };
    // Stays null when there is no Gui; the rows are then still built, with an empty icon area of
    // at least 16 by 16 pixels keeping its place.
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    for (int i = 0; i < 5; ++i) {
        auto* w = new QWidget(infos);
        w->setObjectName(QLatin1String(rows[i].row));
        auto* rowLayout = new QHBoxLayout(w);
        auto* icon = new VezEdaviv::IconLabel(w);
        icon->setMinimumSize(16, 16);
        if (icons) {
            icon->setIconSize(icons->toolBarIconSize());
            icon->setIcon(icons->icon(QLatin1String(rows[i].icon)));
        }
        auto* label = new QLabel(w);
        label->setObjectName(QLatin1String(rows[i].label));
        label->setTextFormat(Qt::RichText);
        label->setText(sideBarLinkText(rows[i].target, rows[i].text));
        rowLayout->addWidget(icon);
        rowLayout->addWidget(label);
        rowLayout->addStretch(1);
        infoLayout->addWidget(w);
        m_rows[i] = w;
        m_labels[i] = label;
        // QLabel emits linkActivated only while it does not open external links itself, which is
        // its default. Turning that option on would bypass the scheme check in openLink.
        connect(label, &QLabel::linkActivated, this, [](const QString& link) { openLink(QUrl(link)); });
    }
    auto* newsletterRow = new QWidget(infos);
    newsletterRow->setObjectName(QStringLiteral("wiInfo5"));
    auto* newsletterLayout = new QHBoxLayout(newsletterRow);
    auto* newsletter = new QLabel(newsletterRow);
    newsletter->setObjectName(QStringLiteral("lbInfoNewsletter"));
    newsletter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    newsletter->setWordWrap(true);
    const QString newsletterText = tr("Erhalten Sie monatlich <b>inside Zovadav</b> mit wertvollen Anwendungstipps "
                                      "und Know-How rund um unsere Programme!");
    // The text format is left at Qt's automatic detection, which recognises the leading anchor tag
    // as rich text.
    newsletter->setText(sideBarLinkText(webPageUrl(QStringLiteral("/newsletter_%1.cfm").arg(lang)), newsletterText));
    connect(newsletter, &QLabel::linkActivated, this, [](const QString& link) { openLink(QUrl(link)); });
    newsletterLayout->addWidget(newsletter);
    infoLayout->addWidget(newsletterRow);
    m_rows[5] = newsletterRow;
    m_labels[5] = newsletter;
    auto* lbNews = new QLabel(tr("Neuigkeiten"), infos);
    lbNews->setObjectName(QStringLiteral("lbNews"));
    lbNews->setProperty("title", true);
    infoLayout->addWidget(lbNews);
    layout->addWidget(infos);

    // A translation without such a page renders its text as "no".
    m_rows[0]->setVisible(tr("Mein Zovadav") != QLatin1String("no"));
    m_rows[3]->setVisible(tr("Videos") != QLatin1String("no"));
    // Compares the bare translation, because the label's own text is already wrapped in the anchor
    // and would never equal "no".
    m_rows[5]->setVisible(newsletterText != QLatin1String("no"));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea_2"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setVerticalStretch(1);
    scroll->setSizePolicy(policy);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the news widget follow the width of the viewport; otherwise it would keep its own size
    // and not adapt when the column is resized.
    scroll->setWidgetResizable(true);
    auto* news = new QWidget;
    news->setObjectName(QStringLiteral("wiAreaNews"));
    auto* newsLayout = new QVBoxLayout(news);
    m_newsFeed = new VezEdaviv::NewsFeedLabel(news);
    m_newsFeed->setObjectName(QStringLiteral("lbNewsFeed"));
    newsLayout->addWidget(m_newsFeed);
    // Read once, so a changed setting reaches only a side bar built afterwards.
    m_newsFeed->setUrl(QSettings().value(QStringLiteral("gui/startSideBar/newsFeedUrl")).toString());
    newsLayout->addStretch(1);
    // The news widget was created without a parent; the scroll area takes ownership here. Its
    // layout has to be in place before this call, or Qt may not show the content.
    scroll->setWidget(news);
    layout->addWidget(scroll, 1);
}

StartSideBar::~StartSideBar() = default;

void StartSideBar::paintEvent(QPaintEvent* event)
{
    paintStyledBackground(this, event);
}

// Hiding the widget does not cancel a pending read, and two showings within a second lead to two
// reads. The label is the timer's context object, so the call is dropped if the label is destroyed
// first.
void StartSideBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(1000, m_newsFeed, &VezEdaviv::NewsFeedLabel::readNews);
}
