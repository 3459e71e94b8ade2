/*
 * Learns from the installer whether an update exists, tells the user and starts the installation.
 * check() weighs the stored date against the interval and calls runUpdateCheck(), which runs the
 * installer; the exit code reaches procFinished() or, with feedback, procFinishedFeedback(). Both
 * set m_updateState, which showUpdateDialog() turns into a message. When there is no update a hint
 * text may be requested, and its replies, redirects included, end in on_downloadFinished(). The
 * feedback flag travels along this path and decides whether a failure is shown or stays silent.
 */
#include "UpdaterPlugin.h"

#include "ConfigDlg.h"
#include "HintAddress.h"
#include "InstallerTrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSettings>
#include <QTranslator>
#include <QtDebug>

const char* const UpdaterPlugin::version = "1.1.7.0";
const char* const UpdaterPlugin::settingsGroup = "ondUpdater";
const char* const UpdaterPlugin::intervalKey = "ondUpdater/interval";
const char* const UpdaterPlugin::lastCheckKey = "ondUpdater/lastCheck";
const char* const UpdaterPlugin::hintBaseKey = "ondUpdater/hintBaseUrl";
const char* const UpdaterPlugin::installerName = "setup";
const char* const UpdaterPlugin::userAgent = "ondUpdater";

namespace {

// Properties a hint reply carries through its redirects.
const char* const kReplyFeedback = "ondUpdaterFeedback";
const char* const kReplyRedirects = "ondUpdaterRedirects";
const char* const kReplyTooLarge = "ondUpdaterTooLarge";

const char* const kTranslationPath = ":/ondUpdater/transl/ondUpdater_%1.qm";

} // namespace

UpdaterPlugin::UpdaterPlugin()
    : QObject(nullptr)
    , m_language(QStringLiteral("de"))
    , m_appName(QCoreApplication::applicationName())
    , m_network(new QNetworkAccessManager(this))
    , m_installerDir(QCoreApplication::applicationDirPath())
{
    // Connected once on the manager, so the first request and the redirects sent after it end in
    // the same slot.
    connect(m_network, &QNetworkAccessManager::finished, this, &UpdaterPlugin::on_downloadFinished);
    loadTranslator();
}

UpdaterPlugin::~UpdaterPlugin()
{
    removeTranslator();
}

QString UpdaterPlugin::pluginVersion() const
{
    return QString::fromLatin1(version);
}

void UpdaterPlugin::setLanguage(const QString& code)
{
    const QString lower = code.toLower();
    if (lower == m_language)
        return;
    m_language = lower;
    loadTranslator();
}

void UpdaterPlugin::setProductId(const QString& id)
{
    // Lower case is needed for the hint address: isValidPathPart() refuses capital letters.
    m_productId = id.toLower();
}

void UpdaterPlugin::setParentWidget(QWidget* parent)
{
    m_parentWidget = parent;
}

QDate UpdaterPlugin::today() const
{
    return m_today.isValid() ? m_today : QDate::currentDate();
}

void UpdaterPlugin::removeTranslator()
{
    if (!m_translator)
        return;
    // The application object may be gone before the plug-in is destroyed; the translator still has
    // to be deleted then.
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
    m_translator = nullptr;
}

void UpdaterPlugin::loadTranslator()
{
    // The old translator goes first, so that "de" or a failed load leaves the German source texts
    // instead of the previous language.
    removeTranslator();
    QString code = m_language;
    // Only the file name changes here: m_language stays "un", and the hint address is built with
    // that.
    if (code == QLatin1String("un"))
        code = QStringLiteral("us");
    // The texts inside tr() are German already, so no translator is needed.
    if (code == QLatin1String("de"))
        return;
    QString file = QString::fromLatin1(kTranslationPath).arg(code);
    // Only a code of the path's own characters names a file; anything else
    // falls back to English.
    if (!HintAddress::isValidPathPart(code) || !QFile::exists(file))
        file = QString::fromLatin1(kTranslationPath).arg(QStringLiteral("us"));
    auto* translator = new QTranslator;
    if (!translator->load(file)) {
        qWarning().noquote() << QStringLiteral("UpdaterPlugin - cannot load the translation '%1'").arg(file);
        delete translator;
        return;
    }
    m_translator = translator;
    QCoreApplication::installTranslator(m_translator);
}

unsigned int UpdaterPlugin::checkInterval() const
{
    // The default applies when the key is absent; a stored text that is not a number gives 0,
    // which means no checks.
    return QSettings().value(QString::fromLatin1(intervalKey), 3u).toUInt();
}

void UpdaterPlugin::storeLastCheck()
{
    QSettings().setValue(QString::fromLatin1(lastCheckKey), today());
}

void UpdaterPlugin::check()
{
    // Cleared first, so that checkStarted() speaks of this call and not of an earlier one.
    m_checkStarted = false;
    const unsigned int interval = checkInterval();
    if (interval == 0) {
        qDebug() << "UpdaterPlugin::check - never matched";
        return;
    }
    const QDate last = QSettings().value(QString::fromLatin1(lastCheckKey)).toDate();
    qDebug() << "UpdaterPlugin::check - last check" << last;
    // Without a valid stored date the check is due at once.
    if (last.isValid()) {
        const QDate now = today();
        bool due = true;
        // Last check on 1 March: code 1 is due from 2 March, code 2 from 8 March, code 3 from 1
        // April. addMonths() shortens to the month's end, so 31 January leads to 28 or 29
        // February. A code above 3 stays due on each call.
        switch (interval) {
        case 1:
            due = last < now;
            break;
        case 2:
            due = now >= last.addDays(7);
            break;
        case 3:
            due = now >= last.addMonths(1);
            break;
        default:
            break;
        }
        if (!due)
            return;
    }
    runUpdateCheck(false);
    m_checkStarted = true;
}

// Judges the file anew on each call, so startUpdate() does not rely on the result of the earlier
// check.
QString UpdaterPlugin::installerPath(bool feedback)
{
    const QString path = QDir(m_installerDir).absoluteFilePath(QString::fromLatin1(installerName));
    QString reason;
    if (InstallerTrust::isTrusted(path, &reason))
        return path;
    qDebug().noquote() << QStringLiteral("UpdaterPlugin - Setup Path not found (%1)").arg(reason);
    if (feedback)
        showMessage(QMessageBox::Critical, tr("Setup nicht gefunden"), tr("Das Setup-Programm wurde nicht gefunden."));
    return QString();
}

void UpdaterPlugin::runUpdateCheck(bool feedback)
{
    const QString path = installerPath(feedback);
    if (path.isEmpty()) {
        // No result dialog follows: with feedback, installerPath() has already told the user.
        m_updateState = 2;
        return;
    }
    auto* process = new QProcess(this);
    process->setWorkingDirectory(QFileInfo(path).absolutePath());
    // The installer's messages go to our error output; what it prints on its
    // standard output is not needed.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The flag picks the slot, as the finished() signal itself cannot carry it.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            feedback ? &UpdaterPlugin::procFinishedFeedback : &UpdaterPlugin::procFinished);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, &QObject::deleteLater);
    // finished() is not emitted after a failed start, so the connection above would not release
    // the process. A crash does emit finished() and is left to that path.
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        // No result will come: the state stays as it was.
        if (error == QProcess::FailedToStart) {
            qDebug().noquote() << QStringLiteral("UpdaterPlugin - setup not started: %1").arg(process->errorString());
            process->deleteLater();
        }
    });
    process->start(path, {QStringLiteral("--checkupdates")}, QIODevice::ReadWrite);
    // The installer sees the end of its input instead of waiting for some. After a failed start
    // the pointer is still valid here, because deleteLater() waits for the event loop.
    if (process->state() != QProcess::NotRunning)
        process->closeWriteChannel();
}

// Exit code 0 means an update was found (state 1), any other code means none (state 0). After a
// crash the state is 2 and the date is not stored, so the failed run does not count as a check.
void UpdaterPlugin::procFinished(int exitcode, QProcess::ExitStatus updateStatus)
{
    m_updateState = 2;
    if (updateStatus != QProcess::NormalExit)
        return;
    m_updateState = exitcode != 0 ? 0 : 1;
    // Stored before anything is shown: the question may end the program.
    storeLastCheck();
    // The result of requestHint() is not needed: without feedback a missing hint is not reported.
    // The question about an update is left to whoever receives updateFound().
    if (m_updateState == 0)
        requestHint(QUrl(), false);
    else
        emit updateFound();
}

// Reads the exit code as procFinished() does, but ends in a message: at once after a crash, for an
// update or when no hint was requested, otherwise when the hint reply has arrived.
void UpdaterPlugin::procFinishedFeedback(int exitcode, QProcess::ExitStatus updateStatus)
{
    m_updateState = 2;
    if (updateStatus == QProcess::NormalExit) {
        m_updateState = exitcode != 0 ? 0 : 1;
        storeLastCheck();
        // A hint request's answer decides what is shown.
        if (m_updateState == 0 && requestHint(QUrl(), true))
            return;
    }
    showUpdateDialog();
}

int UpdaterPlugin::showMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                               QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // m_parentWidget is a QPointer, so a parent destroyed meanwhile gives a box without parent
    // instead of a dangling pointer.
    QMessageBox box(icon, title, text, buttons, m_parentWidget.data());
    // The hint text comes from a server; without this the box would detect markup in it and render
    // it.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

void UpdaterPlugin::showUpdateDialog()
{
    switch (m_updateState) {
    case 0:
        showMessage(QMessageBox::Information, tr("Keine Online-Aktualisierung"),
                    tr("Für %1 ist zur Zeit keine Online-Aktualisierung verfügbar.").arg(m_appName));
        break;
    case 1:
        if (showMessage(QMessageBox::Question, tr("Online-Aktualisierung verfügbar"),
                        tr("Für %1 ist eine Online-Aktualisierung verfügbar. Möchten Sie diese jetzt installieren?\n"
                           "Das Programm muss dafür beendet werden.")
                            .arg(m_appName),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes)
            startUpdate();
        break;
    default:
        showMessage(QMessageBox::Warning, tr("Achtung"),
                    tr("Es konnte nicht ermittelt werden, ob ein Online-Aktualisierung für %1 verfügbar ist.")
                        .arg(m_appName));
        break;
    }
}

void UpdaterPlugin::showConfigDialog()
{
    ConfigDlg dialog(m_parentWidget.data());
    dialog.setInterval(int(checkInterval()));
    if (dialog.exec() == QDialog::Accepted)
        QSettings().setValue(QString::fromLatin1(intervalKey), dialog.interval());
    // "Search now" closes the dialog as rejected: the choice is not stored.
    if (dialog.searchNow())
        runUpdateCheck(true);
}

// Checks the installer before asking the host to quit, so the program is not closed for a file
// that cannot be run.
void UpdaterPlugin::startUpdate()
{
    const QString path = installerPath(false);
    if (path.isEmpty())
        return;
    bool quitOk = true;
    // The answer comes back through the reference, so the receiver must run within the emit (a
    // direct connection). With no receiver the flag stays true and the installation starts.
    emit requestQuit(quitOk);
    if (!quitOk)
        return;
    // Detached, so that the installer outlives this program.
    if (!QProcess::startDetached(path, {QStringLiteral("--updater")}, QFileInfo(path).absolutePath()))
        showMessage(QMessageBox::Critical, tr("Setup nicht gestartet"),
                    tr("Das Setup-Programm konnte nicht gestartet werden."));
}

// Returns an empty URL when the base, product id or language does not pass, which requestHint()
// then refuses.
QUrl UpdaterPlugin::defaultHintUrl() const
{
    const QString base =
        QSettings().value(QString::fromLatin1(hintBaseKey), QString::fromLatin1(HintAddress::defaultBase)).toString();
    return HintAddress::hintUrl(base, m_productId, m_language);
}

// The result tells procFinishedFeedback() who speaks to the user: on true the reply will lead to a
// message, on false the caller has to show one.
bool UpdaterPlugin::requestHint(const QUrl& url, bool feedback)
{
    if (m_productId.isEmpty())
        return false;
    const QUrl target = url.isEmpty() ? defaultHintUrl() : url;
    if (!HintAddress::isAllowed(target)) {
        qDebug().noquote() << QStringLiteral("UpdaterPlugin - hint address refused: '%1'").arg(target.toString());
        return false;
    }
    sendHintRequest(target, feedback, 0);
    return true;
}

void UpdaterPlugin::sendHintRequest(const QUrl& url, bool feedback, int redirects)
{
    m_hintUrl = url;
    m_hintFeedback = feedback;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
    // Each redirect is checked here before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // Kept on the reply and not in a member, so that overlapping requests cannot mix up their
    // flags and counts.
    reply->setProperty(kReplyFeedback, feedback);
    reply->setProperty(kReplyRedirects, redirects);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the bytes received are tested too. 65536
        // bytes still pass, 65537 do not.
        if (received > maxHintBytes || total > maxHintBytes) {
            // Set before abort(), which finishes the reply at once: on_downloadFinished() has to
            // find the mark already there.
            reply->setProperty(kReplyTooLarge, true);
            reply->abort();
        }
    });
}

void UpdaterPlugin::hintFailed(QNetworkReply* reply)
{
    if (reply->property(kReplyFeedback).toBool())
        showUpdateDialog();
}

void UpdaterPlugin::on_downloadFinished(QNetworkReply* pReply)
{
    // Deferred, so the reply stays readable in this function, and placed first to cover each
    // return below.
    pReply->deleteLater();
    if (pReply->error() != QNetworkReply::NoError || pReply->property(kReplyTooLarge).toBool()) {
        qDebug().noquote() << QStringLiteral("UpdaterPlugin - hint not loaded from '%1': %2")
                                  .arg(pReply->url().toString(), pReply->errorString());
        hintFailed(pReply);
        return;
    }

    const QUrl redirect = pReply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isEmpty()) {
        const QUrl from = pReply->url();
        // A relative target such as "../de.txt" is completed from the address just requested
        // before it is judged.
        const QUrl target = from.resolved(redirect);
        const int redirects = pReply->property(kReplyRedirects).toInt();
        // The count starts at 0 and passes up to 4, so five redirects are followed and a sixth is
        // refused, as is one that leads to its own address.
        if (target != from && redirects < maxRedirects && HintAddress::isAllowedRedirect(from, target)) {
            sendHintRequest(target, pReply->property(kReplyFeedback).toBool(), redirects + 1);
            return;
        }
        // A redirect answer is never taken for the hint itself.
        qDebug().noquote() << QStringLiteral("UpdaterPlugin - redirect refused: '%1' -> '%2'")
                                  .arg(from.toString(), target.toString());
        hintFailed(pReply);
        return;
    }

    // 0 stands for a reply without an HTTP status and is let through; a 3xx answer that named no
    // target fails here.
    const int status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = pReply->readAll();
    const QString text = QString::fromUtf8(body);
    if ((status != 0 && (status < 200 || status > 299)) || body.size() > maxHintBytes || text.trimmed().isEmpty()) {
        hintFailed(pReply);
        return;
    }
    // The server's text replaces the standard message for "no update", and it appears after a
    // silent check as well.
    showMessage(QMessageBox::Information, tr("Keine Online-Aktualisierung"), text);
}
