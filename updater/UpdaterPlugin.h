#pragma once

#include "ondUpdaterInterface.h"

#include <QDate>
#include <QMessageBox>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QUrl>

class QNetworkAccessManager;
class QTranslator;

// The update plug-in. It learns from the installer beside the program whether
// an update exists (the exit code of "setup --checkupdates"), asks the user,
// and starts "setup --updater" detached once the host agreed to quit. It
// downloads nothing that runs: only an optional hint text, shown as plain
// text when no update is available. Everything runs on the GUI thread.
class UpdaterPlugin : public QObject, public ondUpdaterInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ondUpdaterInterface_iid FILE "ondUpdater.json")
    Q_INTERFACES(ondUpdaterInterface)

public:
    static const char* const version;
    static const char* const settingsGroup;
    static const char* const intervalKey;
    static const char* const lastCheckKey;
    static const char* const hintBaseKey;
    static const char* const installerName;
    static const char* const userAgent;
    // Largest hint text accepted; a longer answer counts as failed.
    static const qint64 maxHintBytes = 64 * 1024;
    // Redirects followed in a row before the request counts as failed.
    static const int maxRedirects = 5;
    static const int defaultTransferTimeoutMs = 10000;

    UpdaterPlugin();
    ~UpdaterPlugin() override;

    void setLanguage(const QString& code) override;
    QString language() const override { return m_language; }
    void setProductId(const QString& id) override;
    QString productId() const override { return m_productId; }
    void setParentWidget(QWidget* parent) override;
    QString appName() const override { return m_appName; }
    void setAppName(const QString& name) override { m_appName = name; }
    QObject* qobject() override { return this; }
    int updateState() const override { return m_updateState; }
    QString pluginVersion() const override;
    bool checkStarted() const override { return m_checkStarted; }

    // The folder whose "setup" is run (default: the program's folder).
    Q_INVOKABLE void setInstallerDir(const QString& dir) { m_installerDir = dir; }
    Q_INVOKABLE QString installerDir() const { return m_installerDir; }
    // The day the interval is measured to; an invalid date gives the clock's.
    Q_INVOKABLE void setToday(const QDate& day) { m_today = day; }
    Q_INVOKABLE QDate today() const;
    // How long the hint download may go without data before it fails.
    Q_INVOKABLE void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }
    Q_INVOKABLE int transferTimeout() const { return m_transferTimeoutMs; }

    // The stored interval: 0 never, 1 daily, 2 weekly, 3 monthly (default).
    unsigned int checkInterval() const;
    // Path of a trusted installer, or empty (with feedback: a message).
    QString installerPath(bool feedback);
    void runUpdateCheck(bool feedback);
    // Requests the hint text (url empty: the address made from the settings,
    // the product id and the language); false when no request was made.
    bool requestHint(const QUrl& url, bool feedback);
    void storeLastCheck();

public slots:
    void check() override;
    void showUpdateDialog() override;
    void showConfigDialog() override;
    void startUpdate() override;

signals:
    void updateFound() override;
    void requestQuit(bool& bQuitOk) override;

private slots:
    void procFinished(int exitcode, QProcess::ExitStatus updateStatus);
    void procFinishedFeedback(int exitcode, QProcess::ExitStatus updateStatus);
    void on_downloadFinished(QNetworkReply* pReply);

private:
    void loadTranslator();
    void removeTranslator();
    QUrl defaultHintUrl() const;
    void sendHintRequest(const QUrl& url, bool feedback, int redirects);
    void hintFailed(QNetworkReply* reply);
    int showMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    QString m_language;
    QString m_productId;
    QPointer<QWidget> m_parentWidget;
    QTranslator* m_translator = nullptr;
    int m_updateState = 2;
    QString m_appName;
    bool m_checkStarted = false;
    QUrl m_hintUrl;
    QNetworkAccessManager* m_network = nullptr;
    bool m_hintFeedback = false;

    QString m_installerDir;
    QDate m_today;
    int m_transferTimeoutMs = defaultTransferTimeoutMs;
};
