/*
 * Sets up the application object of a single-instance Qt program and keeps its settings, language,
 * folders and the files waiting to be opened. The constructor does the whole setup in a fixed
 * order, as later steps use the names, module folder, settings and language found by earlier ones.
 * Files arrive from the command line, from a further instance's message or from a system open
 * event; all pass through addFileToOpen into one queue, which takeFileToOpen empties from the
 * front. A further instance can instead send its file to the first one. Most folder methods choose
 * between a development tree and an installed layout.
 */
#include "app/App.h"


#include "music/MusicLabelGlyphs.h"
#include "singleapp/StoreNames.h"

#include "tools/Tools.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include <clocale>

App* App::s_instance = nullptr;

const char* const App::organizationNameText = "zovadav-software";
const char* const App::productFolderName = "zovadav ondivo";
const char* const App::productDisplayName = "zovadav ondivo pro";
const char* const App::productShortName = "Ondivo pro";
const char* const App::editionKey = "studio";

namespace {

const char* const kAppOrganizationDomain = "zovadav-software.example";
const char* const kAppSettingsGroup = "app";
const char* const kAppConfigGroup = "config";
const char* const kAppLastStartedVersionKey = "lastStartedVersion";

} // namespace

// The key contains a literal backslash between folder name and edition. The constructor passes the
// same key to the two move calls, which look for data stored under that spelling.
QString App::applicationKeyText()
{
    return QString::fromLatin1(productFolderName) + QLatin1Char('\\') + QString::fromLatin1(editionKey)
        + QStringLiteral("-pro");
}

QString App::applicationNameText()
{
    return VezEdaviv::storeApplicationName(applicationKeyText());
}

App::App(int& argc, char** argv)
    : VezEdaviv::SingleApplication(argc, argv, false)
{
    s_instance = this;

    // C-library number formatting and parsing always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    m_fileToOpen.clear();
    m_filesToOpen.clear();

    // The names must be set before any QSettings object without arguments is created and before
    // the AppData folder is asked for, because Qt derives both locations from them.
    setOrganizationName(QString::fromLatin1(organizationNameText));
    setOrganizationDomain(QString::fromLatin1(kAppOrganizationDomain));
    setApplicationName(applicationNameText());
    // Settings and personal data of versions that kept the backslash in
    // their file and folder names move to the folder-separated names once.
    VezEdaviv::moveLiteralNamedSettings(QString::fromLatin1(organizationNameText), applicationKeyText());
    // Both moves come before readMySettings, so that settings carried over are already found by
    // this start.
    VezEdaviv::moveLiteralNamedDataFolder(QString::fromLatin1(organizationNameText), applicationKeyText());

    // Chord symbols draw their music glyphs with the score library's font.
    installMusicLabelGlyphs();

    // Also fills m_developmentTree, on which the folder methods branch. The config files and
    // translations below are located through this folder, so it has to be known first.
    m_moduleDir = moduleDir(true, &m_developmentTree);

    init(true, PerUser | NotifyFirst, waitForFirstMs);
    connect(this, &SingleApplication::receivedMessage, this, &App::on_receivedMessage);

    readMySettings();
    connect(this, &App::si_writeSettings, this, &App::writeMySettings);

    const QString configDir = m_moduleDir + QStringLiteral("/config");
    {
        QSettings distrib(configDir + QStringLiteral("/distrib.ini"), QSettings::IniFormat);
        // German is used when the file or the entry is missing. The language must be read before
        // installTranslators, which picks its files by it.
        m_language = distrib.value(QStringLiteral("language"), QStringLiteral("de")).toString();
    }
    m_research = ResearchConfig::read(configDir + QStringLiteral("/forschung.ini"));

    installTranslators();
    QNetworkProxyFactory::setUseSystemConfiguration(m_config.systemProxyInEffect);

    // Called only to create the folders; the paths are not needed here. This has to follow
    // installTranslators, because the name of the templates folder is a translated text.
    documentsDir();
    templatesDir();
    tempDir();

    const QString file = fileArgument(arguments());
    if (!file.isEmpty())
        addFileToOpen(file);
    if (m_research.enabled)
        m_forschungDocToOpen = forschungDocArgument(arguments());
}

App::~App()
{
    s_instance = nullptr;
}

QString App::baseLanguage(const QString& language)
{
    if (language == QLatin1String("gb") || language == QLatin1String("us") || language == QLatin1String("un"))
        return QStringLiteral("en");
    return language;
}

QString App::helpLanguage(const QString& language)
{
    if (language == QLatin1String("un"))
        return QStringLiteral("us");
    return language;
}

// Takes over only the two settings named here; the other fields of the argument are ignored.
// Listeners therefore get m_config, not the argument. The proxy choice made in the constructor is
// not applied again.
void App::setConfig(const AppConfig& config)
{
    m_config.allowSeveralInstances = config.allowSeveralInstances;
    m_config.useSystemProxy = config.useSystemProxy;
    writeMySettings();
    emit si_configChanged(m_config);
}

// The message is the word ACTIVATE, followed by a carriage return and the path if there is a file.
// on_receivedMessage splits at the same character, so both must change together.
QByteArray App::activateMessage(const QString& fileToOpen)
{
    QString message = QStringLiteral("ACTIVATE");
    if (!fileToOpen.isEmpty())
        message += QChar(13) + fileToOpen;
    return message.toUtf8();
}

// A further instance runs on its own only if several instances are allowed and it was given no
// file. With a file it hands over even then, and true tells the caller that the message was sent.
bool App::handOverToFirstInstance()
{
    if (!isFurtherInstance())
        return false;
    if (m_config.allowSeveralInstances && m_fileToOpen.isEmpty())
        return false;
    sendToFirstInstance(activateMessage(m_fileToOpen), waitForFirstMs);
    return true;
}

// --- folders ---------------------------------------------------------------

QString App::documentsDir() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + QString::fromLatin1(productFolderName);
    QDir().mkpath(dir);
    return dir;
}

QString App::templatesDir() const
{
    const QString dir = documentsDir() + QLatin1Char('/') + tr("Vorlagen");
    QDir().mkpath(dir);
    return dir;
}

// Qt's AppData location contains the organisation and application names, so this must not be
// called before the constructor has set them.
QString App::tempDir() const
{
    const QString appData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QDir().mkpath(appData);
    const QString dir = appData + QStringLiteral("/Temp");
    QDir().mkpath(dir);
    return dir;
}

QString App::examplesDir() const
{
    QString dir = m_moduleDir + QStringLiteral("/examples");
    if (m_developmentTree)
        dir += QLatin1Char('/') + variant();
    return dir;
}

QString App::helpDir() const
{
    if (m_developmentTree)
        return m_moduleDir + QStringLiteral("/doc/manual/out_") + variant() + QStringLiteral("_win");
    return m_moduleDir + QStringLiteral("/help");
}

QString App::pluginsDir() const
{
    // The build puts the plug-ins beside the program in both cases.
    return m_moduleDir + QStringLiteral("/plugins");
}

// A development tree has one model folder and leaves the second entry empty. An installed program
// gets the writable temp folder first and the shipped models second.
QPair<QString, QString> App::modelDirs() const
{
    if (m_developmentTree)
        return qMakePair(m_moduleDir + QStringLiteral("/../../Include/Wave/TensorFlow/models"), QString());
    return qMakePair(tempDir(), m_moduleDir + QStringLiteral("/models"));
}

QString App::pythonHomeDir() const
{
    // Empty unless a Python home ships beside the program: the score library
    // then uses the Python runtime's own home.
    const QString shipped = m_moduleDir + (m_developmentTree ? QStringLiteral("/python") : QStringLiteral("/python3"));
    return QFileInfo(shipped).isDir() ? shipped : QString();
}

QString App::pythonScriptsDir() const
{
    if (m_developmentTree)
        return m_moduleDir + QStringLiteral("/python/scripts");
    return m_moduleDir;
}

QString App::qtAssistantDir() const
{
    return m_moduleDir;
}

// --- texts -----------------------------------------------------------------

QString App::productTitle() const
{
    return QString::fromLatin1(productDisplayName) + QLatin1Char(' ') + tr("Studio");
}

// The last number is padded to two digits, so the title is followed by "5.0 - 01".
QString App::encodingSoftware() const
{
    return productTitle() + QLatin1Char(' ')
        + QStringLiteral("%1.%2 - %3").arg(5).arg(0).arg(1, 2, 10, QLatin1Char('0'));
}

QString App::variant()
{
    return QStringLiteral("full");
}

QString App::versionString()
{
    return QStringLiteral("%1.%2.%3.%4").arg(5).arg(0).arg(1).arg(0);
}

// Returns the first argument that names an existing file, or an empty string. The first argument
// is normally the program itself, which the test for an empty or exe suffix passes over; a file
// without a suffix is therefore never taken. Arguments with a leading minus count as options.
QString App::fileArgument(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QString path = QDir::fromNativeSeparators(argument);
        const QFileInfo info(path);
        const QString suffix = info.suffix().toLower();
        if (suffix.isEmpty() || suffix == QLatin1String("exe"))
            continue;
        // The name is made absolute against this process's folder before it
        // is opened, kept in the recent files or handed over: the running
        // instance that may take it works in a folder of its own.
        if (info.isFile())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString();
}

// The first match wins and the text is only trimmed, not checked for being a file:
// "-forschungsDok= a.b " gives "a.b". fileArgument skips this argument because of its leading
// minus.
QString App::forschungDocArgument(const QStringList& arguments)
{
    const QString prefix = QStringLiteral("-forschungsDok=");
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size()).trimmed();
    }
    return QString();
}

// --- settings and messages ---------------------------------------------------

void App::readMySettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kAppSettingsGroup));
    m_config.serialize(settings, QString::fromLatin1(kAppConfigGroup), false);
    m_lastStartedVersion = settings.value(QString::fromLatin1(kAppLastStartedVersionKey), 0).toInt();
    settings.endGroup();
}

// Group and key names must match those in readMySettings. The version written is that of the
// running program, while m_lastStartedVersion keeps what was read at the start (0 if nothing was
// stored).
void App::writeMySettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kAppSettingsGroup));
    m_config.serialize(settings, QString::fromLatin1(kAppConfigGroup), true);
    settings.setValue(QString::fromLatin1(kAppLastStartedVersionKey), startedVersion);
    settings.endGroup();
}

void App::on_receivedMessage(quint32 nInstanceId, QByteArray message)
{
    Q_UNUSED(nInstanceId)
    const QStringList parts = QString::fromUtf8(message).split(QChar(13));
    // Other messages are ignored. In an accepted one only the first part after the carriage return
    // is used as the file.
    if (parts.isEmpty() || parts.first() != QLatin1String("ACTIVATE"))
        return;
    const QString file = parts.size() > 1 ? parts.at(1) : QString();
    // A bare activation only brings the window to the front; a file joins
    // the queue behind the ones that wait already, so that a file arriving
    // before the GUI can open it is not lost.
    if (file.isEmpty())
        m_fileToOpen.clear();
    else
        addFileToOpen(file);
    // Sent after the file has joined the queue, so that a connected slot can already fetch it with
    // takeFileToOpen. An empty name stands for a bare activation.
    emit si_fileOpen(file);
}

// m_fileToOpen holds only the latest file, which handOverToFirstInstance sends on; m_filesToOpen
// keeps all waiting files in order of arrival, with duplicates.
void App::addFileToOpen(const QString& file)
{
    m_fileToOpen = file;
    m_filesToOpen.append(file);
}

// Oldest file first. The emptiness test is required because takeFirst must not be called on an
// empty list. m_fileToOpen is left as it is.
QString App::takeFileToOpen()
{
    return m_filesToOpen.isEmpty() ? QString() : m_filesToOpen.takeFirst();
}

// macOS delivers a file opened from the desktop as this event rather than as an argument. It is
// treated like a received message and then still passed to the base class.
bool App::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(e)->file();
        if (file.isEmpty())
            m_fileToOpen.clear();
        else
            addFileToOpen(file);
        emit si_fileOpen(file);
    }
    return SingleApplication::event(e);
}

// --- translators -----------------------------------------------------------

void App::addTranslator(const QString& fileName, const QString& directory)
{
    auto* translator = new QTranslator(this);
    translator->load(fileName, directory);
    QCoreApplication::installTranslator(translator);
    m_translatorFiles.append(directory + QLatin1Char('/') + fileName);
}

// The program's own texts are German and Qt's are English, so each group is skipped for its source
// language. For "us" or "un" the Qt files are left out, the two files chosen by help use "us" and
// the include file uses "en"; for "de" only the Qt files are loaded.
void App::installTranslators()
{
    const QString translations = m_moduleDir + QStringLiteral("/translations");
    const QString base = baseLanguage();
    const QString help = helpLanguage();
    if (base != QLatin1String("en")) {
        for (const char* module : {"qtbase", "qtmultimedia", "qtscript"})
            addTranslator(QString::fromLatin1(module) + QLatin1Char('_') + m_language, translations);
    }
    if (help != QLatin1String("de"))
        addTranslator(QStringLiteral("ondivoKit_") + help, translations);
    if (base != QLatin1String("de"))
        addTranslator(QStringLiteral("include_") + base, QStringLiteral(":/include/transl"));
    if (help != QLatin1String("de"))
        addTranslator(QStringLiteral("vezEdaviv_") + help, QStringLiteral(":/vezEdaviv/transl"));
}
