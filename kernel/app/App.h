#pragma once

#include "app/AppConfig.h"
#include "document/research/ResearchConfig.h"
#include "singleapp/SingleApplication.h"

#include <QPair>
#include <QString>
#include <QStringList>

// The process's application object: single-instance start, the process-wide
// facts (language, research flag, file to open, settings record, folders)
// and the translators.
class App : public VezEdaviv::SingleApplication
{
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    static App* instance() { return s_instance; }

    QString language() const { return m_language; }
    QString baseLanguage() const { return baseLanguage(m_language); }
    QString helpLanguage() const { return helpLanguage(m_language); }
    static QString baseLanguage(const QString& language);
    static QString helpLanguage(const QString& language);

    bool isForschung() const { return m_research.enabled; }
    // The research settings of config/forschung.ini (root and Synth set).
    ResearchConfig researchConfig() const { return m_research; }
    // The file named last (start argument, file-open event or a later
    // start's message); empty when there is none.
    QString fileToOpen() const { return m_fileToOpen; }
    // The files waiting to be opened, in the order they reached this
    // instance: the start's own file first, then each file a later start
    // handed over or the system asked to open. The GUI takes them one at a
    // time when it can open a file (no modal dialog up).
    QStringList filesToOpen() const { return m_filesToOpen; }
    bool hasFileToOpen() const { return !m_filesToOpen.isEmpty(); }
    // The oldest waiting file, removed from the queue; empty when none waits.
    QString takeFileToOpen();
    // The research item named by the start argument "-forschungsDok=<name>";
    // empty unless research mode is on. The name is only a research name:
    // the document manager resolves it under the research root and refuses
    // anything that would lead outside it, as for a typed name.
    QString forschungDocToOpen() const { return m_forschungDocToOpen; }
    static QString forschungDocArgument(const QStringList& arguments);
    int lastStartedVersion() const { return m_lastStartedVersion; }
    AppConfig config() const { return m_config; }
    void setConfig(const AppConfig& config);

    // True when this start was handed over to the running first instance
    // ("ACTIVATE" message sent); the caller then ends with exit code 0.
    bool handOverToFirstInstance();
    static QByteArray activateMessage(const QString& fileToOpen);

    QString documentsDir() const;
    QString templatesDir() const;
    QString tempDir() const;
    QString examplesDir() const;
    QString helpDir() const;
    QString pluginsDir() const;
    QPair<QString, QString> modelDirs() const;
    QString pythonHomeDir() const;
    QString pythonScriptsDir() const;
    QString qtAssistantDir() const;
    QString moduleDirectory() const { return m_moduleDir; }
    bool isDevelopmentTree() const { return m_developmentTree; }
    // The translation files asked for at start ("folder/name"), in order.
    QStringList translatorFiles() const { return m_translatorFiles; }

    QString productTitle() const;
    QString encodingSoftware() const;
    static QString variant();
    static QString versionString();

    // The first argument that names an existing file with a suffix other
    // than "exe" ("-" options are skipped), as an absolute path: a relative
    // name is taken from the current folder. Empty when there is none.
    static QString fileArgument(const QStringList& arguments);

    static const char* const organizationNameText;
    static const char* const productFolderName;
    static const char* const productDisplayName;
    // The short display name ("Ondivo pro"), e.g. in the title of a score
    // handed to the notation program.
    static const char* const productShortName;
    static const char* const editionKey;
    // The application name "<product folder>\\<edition>-pro": the backslash
    // separates the program's key from the version's.
    static QString applicationKeyText();
    // The application name the process runs under, which names the settings
    // store and the personal data folder: the key with the backslash turned
    // into a folder separator where file names are made from it (Linux).
    static QString applicationNameText();
    static constexpr int startedVersion = 5;

signals:
    void si_fileOpen(const QString& sFileName);
    void si_configChanged(AppConfig config);
    void si_writeSettings();

public slots:
    void readMySettings();
    void writeMySettings();
    void on_receivedMessage(quint32 nInstanceId, QByteArray message);

protected:
    bool event(QEvent* e) override;

private:
    void addFileToOpen(const QString& file);
    void installTranslators();
    void addTranslator(const QString& fileName, const QString& directory);

    static App* s_instance;

    QString m_language = QStringLiteral("de");
    ResearchConfig m_research;
    QString m_fileToOpen;
    QStringList m_filesToOpen;
    QString m_forschungDocToOpen;
    AppConfig m_config;
    int m_lastStartedVersion = 0;
    QString m_moduleDir;
    bool m_developmentTree = false;
    QStringList m_translatorFiles;
};
