#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

// Loads the program's Qt plug-ins by file name from the plug-in folder and
// keeps each loaded plug-in for the rest of the run. Created by the kernel
// with the address of its guarded pointer, in which it registers itself.
class PluginManager : public QObject
{
    Q_OBJECT
public:
    // pluginsDir empty: the application's plug-in folder.
    explicit PluginManager(QPointer<PluginManager>* owner, const QString& pluginsDir = QString());
    // Forgets the plug-ins; they stay loaded until the process ends.
    ~PluginManager() override;

    // The root object of the plug-in file <plug-in folder>/<name><library
    // suffix>, or null when it cannot be loaded (the loader's message is
    // logged). A loaded plug-in is kept; a failed load is tried again on the
    // next call. A name with a folder part ('/' or '\\') gives null: only
    // files directly in the plug-in folder are loaded.
    QObject* plugin(const QString& name);

    QString pluginsDir() const { return m_pluginsDir; }
    // Full path of the plug-in file of that name.
    QString pluginPath(const QString& name) const;
    // The platform's suffix of shared libraries (".dll", ".dylib", ".so").
    static QString librarySuffix();

private:
    QString m_pluginsDir;
    QHash<QString, QObject*> m_plugins;
};
