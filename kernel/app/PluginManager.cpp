#include "app/PluginManager.h"

#include "app/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>
#include <QtDebug>

PluginManager::PluginManager(QPointer<PluginManager>* owner, const QString& pluginsDir)
    : QObject(nullptr)
    , m_pluginsDir(pluginsDir)
{
    if (owner)
        *owner = this;
    if (m_pluginsDir.isEmpty()) {
        if (App* app = App::instance())
            m_pluginsDir = app->pluginsDir();
        else
            m_pluginsDir = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    }
}

PluginManager::~PluginManager() = default;

QString PluginManager::librarySuffix()
{
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral(".dylib");
#else
    return QStringLiteral(".so");
#endif
}

QString PluginManager::pluginPath(const QString& name) const
{
    // Absolute: Qt's loader searches a relative path in its library paths as
    // well, that is outside the plug-in folder.
    return QDir(m_pluginsDir).absoluteFilePath(name + librarySuffix());
}

QObject* PluginManager::plugin(const QString& name)
{
    const auto it = m_plugins.constFind(name);
    if (it != m_plugins.constEnd())
        return it.value();

    const QString path = pluginPath(name);
    // A plug-in is a file directly in the plug-in folder: a name that carries
    // a folder part would reach files elsewhere.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        qWarning().noquote() << QStringLiteral("PluginManager::plugin - invalid plug-in name '%1'").arg(name);
        return nullptr;
    }
    QPluginLoader loader(path);
    QObject* root = loader.load() ? loader.instance() : nullptr;
    if (!root) {
        qWarning().noquote() << QStringLiteral("PluginManager::plugin - cannot load '%1': %2")
                                    .arg(QDir::toNativeSeparators(path), loader.errorString());
        return nullptr;
    }
    m_plugins.insert(name, root);
    return root;
}
