/*
 * Brings the help to the user by three routes: the viewer process for contents, index and topics,
 * the desktop's PDF program for the manual, and links with the scheme "help" that lead back into
 * this class. Links and sound help requests meet in openTarget, which either triggers a menu
 * action or checks the topic name and passes an address to the viewer. File names and addresses
 * are built from the language and folder that configure stores, so it has to run before help is
 * opened. The constructor registers two process-wide link handlers, and the destructor takes them
 * back.
 */
#include "frame/HelpManager.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "frame/HelpTopic.h"
#include "help/QtAssistant.h"
#include "singleapp/StoreNames.h"
#include "help/TipLabelX.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QUrl>

const char* const HelpManager::contentsTarget = "_help_contents_";
const char* const HelpManager::pdfTarget = "_help_pdf_";
const char* const HelpManager::viewerName = "assistant";

namespace {
const char* const kHelpFileBase = "ondivopro";
const char* const kHelpNamespacePrefix = "example.zovadav-software";
constexpr int kHelpProductMajor = 5;
} // namespace

HelpManager::HelpManager(QPointer<HelpManager>* owner)
    : m_assistant(std::make_unique<VezEdaviv::QtAssistant>())
{
    if (owner)
        *owner = this;

    App* app = App::instance();
    const QString programDir = app ? app->qtAssistantDir() : QCoreApplication::applicationDirPath();
    const QString helpDir = app ? app->helpDir() : QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    // Without an App the help falls back to German and to a "help" folder beside the executable.
    configure(app ? app->language() : QStringLiteral("de"), helpDir, defaultViewerDir(programDir));

    m_assistant->setExecutableName(QString::fromLatin1(viewerName));
    m_assistant->setStartHint(tr("Hinweis für Entwickler unter macOS: Die Anwendung Qt Assistant muss von Hand "
                                 "in den bin-Ordner von Qt kopiert werden."));
    // With major number 5 the folder ends in "zovadav ondivo pro 5/doc", so another major number
    // gets a cache of its own.
    m_assistant->setCacheSubDir(QStringLiteral("zovadav-software/zovadav ondivo pro %1/doc").arg(kHelpProductMajor));
    // The viewer's store; a store of an earlier version under the name with
    // the literal backslash moves once to the folder-separated name.
    const QString helpOrganization = QStringLiteral("zovadav-software");
    // The doubled backslash is one character in the string, giving "zovadav ondivo\5-pro". The
    // move has to come before the viewer is told its settings location below.
    const QString helpStoreKey = QStringLiteral("zovadav ondivo\\%1-pro").arg(kHelpProductMajor);
    VezEdaviv::moveLiteralNamedSettings(helpOrganization, helpStoreKey);
    m_assistant->setSettingsLocation(helpOrganization + QLatin1Char('|')
                                     + VezEdaviv::storeApplicationName(helpStoreKey));

    // Qt calls the slot by this text at run time. Renaming on_helpUrl, or making it no slot, would
    // still compile but leave help links dead.
    QDesktopServices::setUrlHandler(QStringLiteral("help"), this, "on_helpUrl");
    // The handler is stored outside this object, so it holds a guarded pointer that turns null
    // when the manager is destroyed.
    QPointer<HelpManager> self(this);
    VezEdaviv::TipLabelX::setHelpLinkHandler([self](const QUrl& url) {
        if (self)
            self->on_helpUrl(url);
    });

    auto* contents = new QAction(tr("I&nhalt"), this);
    contents->setShortcuts(QKeySequence::keyBindings(QKeySequence::HelpContents));
    contents->setStatusTip(tr("Inhaltsverzeichnis der Hilfe anzeigen"));
    connect(contents, &QAction::triggered, this, &HelpManager::on_helpContents);
    auto* index = new QAction(tr("&Stichwortsuche"), this);
    index->setStatusTip(tr("Stichwortsuche (Index) der Hilfe anzeigen"));
    connect(index, &QAction::triggered, this, &HelpManager::on_helpIndex);
    auto* pdf = new QAction(tr("&PDF-Handbuch"), this);
    pdf->setStatusTip(tr("Das Handbuch als PDF-Dokument anzeigen"));
    connect(pdf, &QAction::triggered, this, &HelpManager::on_helpPdf);
    m_actions[ActContents] = contents;
    m_actions[ActIndex] = index;
    m_actions[ActPdf] = pdf;
    for (int i = ActContents; i <= ActPdf; ++i) {
        m_actions[i]->setObjectName(QStringLiteral("helpAction%1").arg(i));
        addShortcutsToToolTip(m_actions[i]);
    }

    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        connect(sound, &SoundManager::si_help, this, &HelpManager::on_soundHelp);
}

HelpManager::~HelpManager()
{
    // Qt keeps the receiver's address for the scheme, so the entry must go before the object does.
    QDesktopServices::unsetUrlHandler(QStringLiteral("help"));
    VezEdaviv::TipLabelX::setHelpLinkHandler(nullptr);
}

QAction* HelpManager::action(int index) const
{
    return index >= ActContents && index <= ActPdf ? m_actions[index] : nullptr;
}

void HelpManager::configure(const QString& languageIn, const QString& helpDir, const QString& viewerDir)
{
    // The language becomes part of the help file names: only a plain code
    // may, so the files stay inside the help folder.
    QString language = languageIn;
    // Accepts 1 to 8 ASCII letters. For example "en" passes, while "en_US" fails at the underscore
    // and an empty code fails at once; both then count as "de".
    bool plain = !language.isEmpty() && language.size() <= 8;
    for (const QChar c : language)
        plain = plain && ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')));
    if (!plain)
        language = QStringLiteral("de");
    // Two codes come from the same language: helpLanguage chooses the help files, baseLanguage is
    // what the viewer is told. This field and m_helpDir must be set before collectionFile() is
    // called below, because it reads both.
    m_helpLanguage = App::helpLanguage(language);
    m_helpDir = helpDir;
    m_assistant->setViewerDir(viewerDir);
    m_assistant->setLanguage(App::baseLanguage(language));
    m_assistant->setCollectionFile(collectionFile());
}

QString HelpManager::collectionFile() const
{
    // With the folder "/opt/help" and the help language "de" this gives
    // "/opt/help/ondivopro-de.qhc"; pdfFile differs just in the ending.
    return m_helpDir + QLatin1Char('/') + QLatin1String(kHelpFileBase) + QLatin1Char('-') + m_helpLanguage
        + QStringLiteral(".qhc");
}

QString HelpManager::pdfFile() const
{
    return m_helpDir + QLatin1Char('/') + QLatin1String(kHelpFileBase) + QLatin1Char('-') + m_helpLanguage
        + QStringLiteral(".pdf");
}

QString HelpManager::helpAddress() const
{
    const QString page = QStringLiteral("ondivoKit-%1-%2").arg(App::variant(), m_helpLanguage);
    // The page name is used twice, as the end of the namespace and as the file name. A help
    // collection built with other names would not be found under this address.
    return QStringLiteral("qthelp://%1.%2/doc/%2.html").arg(QLatin1String(kHelpNamespacePrefix), page);
}

bool HelpManager::isValidTopic(const QString& topic)
{
    // The loop below would let an empty name through, since it finds no bad character in it.
    if (topic.isEmpty())
        return false;
    for (const QChar c : topic) {
        const ushort u = c.unicode();
        // Plain ASCII comparison on purpose: QChar's letter test would also accept characters such
        // as "ü".
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

QString HelpManager::defaultViewerDir(const QString& programDir)
{
    const QFileInfo beside(QDir(programDir).filePath(QString::fromLatin1(viewerName)));
    // An empty program folder would make the path relative and test for a viewer in the current
    // working directory, hence the extra condition.
    if (!programDir.isEmpty() && beside.isFile() && beside.isExecutable())
        return programDir;
    return QLibraryInfo::location(QLibraryInfo::BinariesPath);
}

void HelpManager::openTarget(const QString& sTarget)
{
    // Both special names consist of letters and underscores and would pass isValidTopic, so they
    // have to be compared first. Triggering the action runs its slot together with the tracking
    // check there.
    if (sTarget == QLatin1String(contentsTarget)) {
        m_actions[ActContents]->trigger();
        return;
    }
    if (sTarget == QLatin1String(pdfTarget)) {
        m_actions[ActPdf]->trigger();
        return;
    }
    // Only plain names reach the viewer: a decoded line break or blank would
    // add commands of its own.
    if (!isValidTopic(sTarget))
        return;
    // The topic is the anchor within the single help page, so "voiceEditor" opens that page at
    // "#voiceEditor".
    m_assistant->showPage(helpAddress() + QLatin1Char('#') + sTarget);
}

void HelpManager::on_helpUrl(const QUrl& url)
{
    openTarget(url.fileName(QUrl::FullyDecoded));
}

void HelpManager::on_helpContents()
{
    if (ObjManagerInst::isTracking())
        return;
    m_assistant->showContents();
}

void HelpManager::on_helpIndex()
{
    if (ObjManagerInst::isTracking())
        return;
    m_assistant->showIndex();
}

void HelpManager::on_helpPdf()
{
    if (ObjManagerInst::isTracking())
        return;
    const QString file = pdfFile();
    // Checked beforehand so that a missing manual leads to a message with its path.
    if (!QFileInfo(file).isFile()) {
        showCritical(nullptr, tr("Aufruf der Hilfe"),
                     tr("Die Hilfe-Datei '%1' wurde nicht gefunden.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void HelpManager::on_soundHelp(const QString& sText)
{
    Q_UNUSED(sText)
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    // The signal's text is ignored; the topic depends on whether the soundfont dialog is active
    // now. Without a sound manager this is false and the voice editor's topic is opened.
    const bool soundfont = sound && sound->isSoundfontDialogActive();
    openTarget(QLatin1String(soundfont ? helpTopic("configPlayback") : helpTopic("voiceEditor")));
}

