/*
 * Builds the settings dialog from a table of list entries and a stack of pages, tied together by
 * the pages' object names. A selection in the list goes through on_liPages, which queues
 * activatePage; that selects the matching entry and raises the page. The constructor calls
 * activatePage directly to restore the page stored in the settings, and the destructor stores the
 * current one. One binder serves all pages and has to exist before the first page is built and
 * until the last one is gone.
 */
#include "dialogs/ConfigDlg.h"

#include "binder/GuiDataSync.h"
#include "dialogs/ConfigPages.h"
#include "frame/HelpTopic.h"
#include "shell/HelpTarget.h"
#include "tools/GuiTools.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char* const kConfigDlgCurrentTab = "currentTab";
} // namespace

ConfigDlg::ConfigDlg(AppConfig* appConfig, DocManagConfig* docConfig, SoundManagConfig* soundConfig,
                     DisplayManagConfig* displayConfig, EditManagConfig* editConfig, QWidget* parent)
    : QDialog(parent)
{
    // The settings group below is built from this name, so it must be set first; a different name
    // would lose the remembered page.
    setObjectName(QStringLiteral("ConfigDlg"));
    setWindowTitle(tr("Einstellungen"));
    resize(414, 330);

    auto* outer = new QVBoxLayout(this);
    // The layout keeps the dialog at its size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* row = new QHBoxLayout;
    m_pages = new QListWidget(this);
    m_pages->setObjectName(QStringLiteral("liPages"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("wiBase"));
    auto* placeholder = new QWidget(m_stack);
    placeholder->setObjectName(QStringLiteral("wiBasePage1"));
    m_stack->addWidget(placeholder);
    row->addWidget(m_pages);
    row->addWidget(m_stack, 1);
    outer->addLayout(row);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                     Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buBox"));
    outer->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Has no parent, so the destructor must delete it. The settings object is a child of the
    // dialog and is still alive when the destructor body writes to it.
    m_sync = new VezEdaviv::GuiDataSync;
    m_settings = new QSettings(this);
    m_settings->beginGroup(QStringLiteral("gui/dialogs/") + objectName());

    // Each heading names the page of the first entry below it, so choosing "Sound" leads to
    // "Vorspiel". The page strings must equal the object names that the page constructors set.
    // Headings have no help topic, which makes helpTarget fall back.
    const struct
    {
        const char* text;
        bool heading;
        const char* page;
        const char* help;
    } items[] = {
        {QT_TR_NOOP("Allgemein"), true, "ConfigSavePage", ""},
        {QT_TR_NOOP("Speichern"), false, "ConfigSavePage", helpTopic("configSave")},
        {QT_TR_NOOP("Experte"), false, "ConfigExpertPage", helpTopic("configExpert")},
        {QT_TR_NOOP("Noteneingabe"), true, "ConfigInputKeyboardPage", ""},
        {QT_TR_NOOP("Tastatur"), false, "ConfigInputKeyboardPage", helpTopic("configInputKeyboard")},
        {QT_TR_NOOP("Ansicht"), true, "ConfigDisplayPage", ""},
        {QT_TR_NOOP("Hinweisdialoge"), false, "ConfigDisplayPage", helpTopic("configDisplay")},
        {QT_TR_NOOP("Sound"), true, "ConfigPlaybackPage", ""},
        {QT_TR_NOOP("Vorspiel"), false, "ConfigPlaybackPage", helpTopic("configPlayback")},
        {QT_TR_NOOP("Mithören"), false, "ConfigSoundFeedbackPage", helpTopic("configSoundFeedback")},
        {QT_TR_NOOP("Mausklavier und Harmonien"), false, "ConfigSoundClavHarmPage", helpTopic("configSoundClavHarm")},
    };
    for (const auto& it : items) {
        auto* item = new QListWidgetItem(it.heading ? tr(it.text) : QStringLiteral("   ") + tr(it.text), m_pages);
        item->setData(HeadingRole, it.heading);
        item->setData(PageRole, QString::fromLatin1(it.page));
        item->setData(HelpRole, QString::fromLatin1(it.help));
        if (it.heading) {
            QFont font = item->font();
            font.setWeight(QFont::Bold);
            item->setFont(font);
        }
    }
    // The width comes from the widest entry, so this has to follow the loop that fills the list.
    // The scroll bar's width is included so that it would not cover text.
    m_pages->setFixedWidth(m_pages->verticalScrollBar()->sizeHint().width() + 2 * m_pages->frameWidth()
                           + m_pages->sizeHintForColumn(0));

    m_stack->addWidget(new ConfigSavePage(m_sync, docConfig, m_stack));
    m_stack->addWidget(new ConfigExpertPage(m_sync, appConfig, m_stack));
    m_stack->addWidget(new ConfigInputKeyboardPage(m_sync, editConfig, m_stack));
    m_stack->addWidget(new ConfigDisplayPage(m_sync, displayConfig, m_stack));
    m_stack->addWidget(new ConfigPlaybackPage(m_sync, soundConfig, m_stack));
    m_stack->addWidget(new ConfigSoundFeedbackPage(m_sync, soundConfig, m_stack));
    m_stack->addWidget(new ConfigSoundClavHarmPage(m_sync, soundConfig, m_stack));

    setContextHelpButton(this);
    connect(m_pages, &QListWidget::currentItemChanged, this, &ConfigDlg::on_liPages);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, &ConfigDlg::on_help);
    if (QPushButton* help = m_buttons->button(QDialogButtonBox::Help))
        help->setShortcut(QKeySequence::HelpContents);

    // Item 0 is a heading, but its page name selects "Speichern" as the default. The stored name
    // comes second: if it is empty or matches nothing, the default stays.
    activatePage(m_pages->item(0)->data(PageRole).toString());
    activatePage(m_settings->value(QLatin1String(kConfigDlgCurrentTab)).toString());
}

ConfigDlg::~ConfigDlg()
{
    // Runs however the dialog was closed, so the page is remembered after Cancel too. It must be
    // read before the stack is deleted.
    if (QWidget* current = m_stack->currentWidget())
        m_settings->setValue(QLatin1String(kConfigDlgCurrentTab), current->objectName());
    // The pages' bindings go before the binder.
    delete m_stack;
    m_stack = nullptr;
    delete m_sync;
}

void ConfigDlg::activatePage(const QString& pageName)
{
    if (pageName.isEmpty())
        return;
    for (int i = 0; i < m_pages->count(); ++i) {
        QListWidgetItem* item = m_pages->item(i);
        if (!item->data(HeadingRole).toBool() && item->data(PageRole).toString() == pageName) {
            // Without the block, selecting the entry would call on_liPages and queue this slot
            // once more. The previous blocking state is restored, not simply switched off.
            const bool blocked = m_pages->blockSignals(true);
            m_pages->setCurrentItem(item);
            m_pages->blockSignals(blocked);
            break;
        }
    }
    if (auto* page = m_stack->findChild<QWidget*>(pageName))
        m_stack->setCurrentWidget(page);
}

void ConfigDlg::on_liPages(QListWidgetItem* current)
{
    if (!current)
        return;
    const QString page = current->data(PageRole).toString();
    // Queued because activatePage may change the current item again, from a heading to its page,
    // and that should wait until the list has finished the present change. The call goes by name,
    // so activatePage must stay a slot taking one QString.
    if (!page.isEmpty())
        QMetaObject::invokeMethod(this, "activatePage", Qt::QueuedConnection, Q_ARG(QString, page));
}

QString ConfigDlg::helpTarget() const
{
    QListWidgetItem* item = m_pages->currentItem();
    const QString target = item ? item->data(HelpRole).toString() : QString();
    return target.isEmpty() ? QString::fromLatin1(helpTopic("config")) : target;
}

void ConfigDlg::on_help()
{
    openHelpTarget(helpTarget());
}
