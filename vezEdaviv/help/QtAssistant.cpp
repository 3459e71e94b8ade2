/*
 * Runs an external help viewer as a child process and steers it by writing text lines to its
 * standard input. The show methods first go through ensureRunning, which checks the configured
 * paths, handles an outdated cache and starts the process if needed; sendCommand then writes the
 * line. The setters only store values, so a new folder, collection or language takes effect at the
 * next start and not in a viewer that already runs. Calls block their thread while the process
 * starts or ends and while a message box is open.
 */
#include "help/QtAssistant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace VezEdaviv {

namespace {
const char* const kQtAssistantContext = "VezEdaviv::QtAssistant";
constexpr int kQtAssistantStartMs = 30000;
constexpr int kQtAssistantEndMs = 2000;

QString qtAssistantTr(const char* text)
{
    return QCoreApplication::translate(kQtAssistantContext, text);
}
} // namespace

QtAssistant::QtAssistant()
    : m_executableName(QStringLiteral("assistant"))
    , m_settingsKey(QStringLiteral("lastQtAssistantDir"))
    , m_process(new QProcess)
{
}

// Asks the viewer to close and kills it only if it still runs after 2000 ms, so destruction can
// block for about four seconds at worst.
QtAssistant::~QtAssistant()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kQtAssistantEndMs)) {
            m_process->kill();
            m_process->waitForFinished(kQtAssistantEndMs);
        }
    }
    delete m_process;
}

QString QtAssistant::programPath() const
{
    return QDir(m_viewerDir).filePath(m_executableName);
}

// A process that is still starting does not count as running.
bool QtAssistant::isRunning() const
{
    return m_process->state() == QProcess::Running;
}

qint64 QtAssistant::processId() const
{
    return m_process->processId();
}

bool QtAssistant::showContents()
{
    if (!ensureRunning(false))
        return false;
    sendCommand(QStringLiteral("show contents"));
    return true;
}

bool QtAssistant::showIndex()
{
    if (!ensureRunning(false))
        return false;
    sendCommand(QStringLiteral("show index"));
    return true;
}

// Passes true so that a viewer started for this request opens on a blank page instead of its own
// start page before setSource arrives. The result tells that the viewer runs; no reply to the
// command is read.
bool QtAssistant::showPage(const QString& url)
{
    if (!ensureRunning(true))
        return false;
    sendCommand(QStringLiteral("setSource ") + url);
    return true;
}

void QtAssistant::showError(const QString& text) const
{
    QMessageBox box(QMessageBox::Critical, qtAssistantTr("Aufruf der Hilfe"), text, QMessageBox::Ok);
    box.exec();
}

bool QtAssistant::ensureRunning(bool blankPage)
{
    // A running viewer is kept as it is, so blankPage matters only for a fresh start.
    if (m_process->state() == QProcess::Running)
        return true;
    if (m_viewerDir.isEmpty()) {
        showError(qtAssistantTr("Fehler: Verzeichnis wurde nicht gesetzt."));
        return false;
    }
    if (m_collectionFile.isEmpty()) {
        showError(qtAssistantTr("Fehler: Collection-Datei wurde nicht gesetzt."));
        return false;
    }
    // A viewer without its collection could show nothing: say which file is
    // missing instead of starting it.
    if (!QFileInfo(m_collectionFile).isFile()) {
        showError(qtAssistantTr("Die Hilfe-Datei '%1' wurde nicht gefunden.")
                      .arg(QDir::toNativeSeparators(m_collectionFile)));
        return false;
    }

    // Has to come before the start: at this point the viewer of this object does not run and
    // cannot be using the folder that may be deleted.
    clearCacheOnDirChange();

    // The viewer inherits the program's environment; only LANG and QT_OPENGL are replaced, each
    // just when a value is configured.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_language.isEmpty())
        env.insert(QStringLiteral("LANG"), m_language);
    const QString openGl = QSettings().value(QStringLiteral("qtAssistant_opengl")).toString();
    if (!openGl.isEmpty())
        env.insert(QStringLiteral("QT_OPENGL"), openGl);

    QStringList args{QStringLiteral("-collectionFile"), m_collectionFile, QStringLiteral("-enableRemoteControl")};
    if (blankPage)
        args << QStringLiteral("-showUrl") << QStringLiteral("about:blank");

    const QString program = programPath();
    m_process->setProcessEnvironment(env);
    m_process->start(program, args, QIODevice::ReadWrite);
    // Blocks for up to 30000 ms and is false for a failed start as well as for a timeout.
    if (!m_process->waitForStarted(kQtAssistantStartMs)) {
        QString text = qtAssistantTr("Fehler beim Starten von Qt Assistant ('%1').").arg(QDir::toNativeSeparators(program));
        if (!m_startHint.isEmpty())
            text += QStringLiteral("\n\n") + m_startHint;
        showError(text);
        return false;
    }
    return true;
}

void QtAssistant::sendCommand(const QString& text)
{
    if (m_process->state() != QProcess::Running)
        return;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return;
    // The line feed ends the command; without it the viewer would go on waiting for the rest of
    // the line.
    m_process->write(text.toLocal8Bit() + '\n');
}

// Checks strictly because the result is deleted with all its contents. With "/data" as the data
// folder, "a//b/" gives "/data/a/b", since empty parts are skipped, while "../b", "a/./b" and an
// absolute path give an empty string.
QString QtAssistant::cacheDirBelow(const QString& genericDataDir, const QString& subDir)
{
    if (genericDataDir.isEmpty() || subDir.isEmpty() || QDir::isAbsolutePath(subDir))
        return QString();
    const QStringList parts = subDir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')))
            return QString();
    }
    const QString base = QDir::cleanPath(genericDataDir);
    const QString sub = parts.join(QLatin1Char('/'));
    const QString dir = QDir::cleanPath(base + QLatin1Char('/') + sub);
    // Only a folder strictly below the data folder that still ends in the
    // configured sub-folder.
    if (!dir.startsWith(base + QLatin1Char('/')) || !dir.endsWith(QLatin1Char('/') + sub))
        return QString();
    return dir;
}

void QtAssistant::clearCacheOnDirChange()
{
    // Without a cache sub-folder the viewer folder is not remembered either.
    if (m_cacheSubDir.isEmpty() || m_settingsKey.isEmpty())
        return;
    const QStringList parts = m_settingsLocation.split(QLatin1Char('|'));
    std::unique_ptr<QSettings> settings;
    if (parts.size() == 2)
        settings = std::make_unique<QSettings>(parts.at(0), parts.at(1));
    else
        settings = std::make_unique<QSettings>();
    const QString last = settings->value(m_settingsKey).toString();
    // On the first run nothing is stored, so a viewer folder that is set counts as changed.
    if (last != m_viewerDir) {
        const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString dir = cacheDirBelow(generic, m_cacheSubDir);
        // An empty or missing folder and a symbolic link are left alone.
        const QFileInfo info(dir);
        if (!dir.isEmpty() && info.isDir() && !info.isSymLink())
            QDir(dir).removeRecursively();
    }
    settings->setValue(m_settingsKey, m_viewerDir);
}

} // namespace VezEdaviv
