#pragma once

#include <QString>

class QProcess;

namespace VezEdaviv {

// Starts the help viewer (a Qt Assistant) on a help collection and drives it
// through its remote-control commands, one line each on its standard input.
// The process is started on the first request and kept; the object ends it.
class QtAssistant
{
public:
    QtAssistant();
    ~QtAssistant();
    QtAssistant(const QtAssistant&) = delete;
    QtAssistant& operator=(const QtAssistant&) = delete;

    void setViewerDir(const QString& dir) { m_viewerDir = dir; }
    QString viewerDir() const { return m_viewerDir; }
    void setExecutableName(const QString& name) { m_executableName = name; }
    QString executableName() const { return m_executableName; }
    // Put into the viewer's environment as LANG (nothing when empty).
    void setLanguage(const QString& language) { m_language = language; }
    QString language() const { return m_language; }
    void setCollectionFile(const QString& file) { m_collectionFile = file; }
    QString collectionFile() const { return m_collectionFile; }
    // Appended to the start-failure message.
    void setStartHint(const QString& hint) { m_startHint = hint; }
    QString startHint() const { return m_startHint; }
    // The viewer's cache folder, relative to the generic data folder.
    void setCacheSubDir(const QString& dir) { m_cacheSubDir = dir; }
    QString cacheSubDir() const { return m_cacheSubDir; }
    QString settingsKey() const { return m_settingsKey; }
    // "organisation|application" of the store that keeps the last viewer
    // folder; empty (or malformed): the program's own store.
    void setSettingsLocation(const QString& location) { m_settingsLocation = location; }
    QString settingsLocation() const { return m_settingsLocation; }

    // The path of the viewer program (viewer folder joined with the name).
    QString programPath() const;
    bool isRunning() const;
    // The viewer's process id, 0 while it does not run.
    qint64 processId() const;

    // False when the viewer could not be started (a message was shown).
    bool showContents();
    bool showIndex();
    bool showPage(const QString& url);

    bool ensureRunning(bool blankPage);
    // Sends one command line; dropped when the viewer does not run or the
    // text holds a line break (it would smuggle in further commands).
    void sendCommand(const QString& text);
    // Removes the viewer's cache when the viewer runs from another folder
    // than last time, then remembers the folder.
    void clearCacheOnDirChange();

    // The cache folder clearCacheOnDirChange would remove below genericDataDir,
    // or empty when the sub-folder does not stay inside it.
    static QString cacheDirBelow(const QString& genericDataDir, const QString& subDir);

private:
    void showError(const QString& text) const;

    QString m_viewerDir;
    QString m_executableName;
    QString m_language;
    QString m_collectionFile;
    QString m_startHint;
    QString m_cacheSubDir;
    QString m_settingsKey;
    QString m_settingsLocation;
    QProcess* m_process = nullptr;
};

} // namespace VezEdaviv
