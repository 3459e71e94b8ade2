/*
 * Resolves the plug-ins folder, loads the files there that bear one of three expected names, and
 * sorts each instance by the interface it answers to. load() fills all the state: the folder, the
 * list of load failures and one pointer for each interface, which the accessors then hand out. A
 * missing folder or plug-in is only logged, so callers must expect null interfaces.
 */
#include "api/ZoreduvPluginLoader.h"

#include "plugins/DezivudozInterface.h"
#include "plugins/RororizideraInterface.h"
#include "plugins/XpdfInterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

ZoreduvPluginLoader::ZoreduvPluginLoader() = default;

ZoreduvPluginLoader::~ZoreduvPluginLoader()
{
    delete m_xpdf;
}

QString ZoreduvPluginLoader::pluginFileName(const QString& baseName)
{
#if defined(Q_OS_WIN)
    return baseName + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return baseName + QStringLiteral(".dylib");
#else
    return baseName + QStringLiteral(".so");
#endif
}

void ZoreduvPluginLoader::load(const QString& folder, const QString& language)
{
    const QString configured = folder.isEmpty()
        ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")
        : folder;
    // canonicalFilePath() resolves links and gives an empty string for a path that does not exist,
    // so the test below catches a missing folder as well as a path that names a plain file.
    m_folder = QFileInfo(configured).canonicalFilePath();
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        m_folder.clear();
        qDebug() << "ZoreduvImpl::loadPlugin: plugins not found (no 'plugins' folder)";
        return;
    }
    const QDir dir(m_folder);
    qDebug().noquote() << "ZoreduvImpl::loadPlugin() absolutePath:" << dir.absolutePath();

    // These serve as QDir name filters, which ignore case unless QDir::CaseSensitive is given.
    const QStringList names { pluginFileName(QStringLiteral("zirorevaz")),
                              pluginFileName(QStringLiteral("Dezivudoz")),
                              pluginFileName(QStringLiteral("Rororizidera")) };
    const QStringList files = dir.entryList(names, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        qDebug().noquote() << "ZoreduvImpl::loadPlugin() filename:" << file;
        // The loader goes out of scope on each pass, but its destructor does not unload the
        // library, so the interface pointers kept below stay usable.
        QPluginLoader loader(dir.absoluteFilePath(file));
        QObject* instance = loader.instance();
        if (!instance) {
            const QString error = QStringLiteral("%1: %2").arg(file, loader.errorString());
            // A file that fails to load is recorded and skipped; the remaining files still get
            // their turn.
            m_errors.append(error);
            qWarning().noquote() << QStringLiteral("ZoreduvImpl::loadPlugin: cannot load plugin %1").arg(error);
            continue;
        }
        // The casts are tried in this order and the first match decides, so an instance offering
        // two of the interfaces counts for the earlier one only. The first instance found for an
        // interface is kept; a later one does not replace it.
        if (auto* xpdf = qobject_cast<XpdfInterface*>(instance)) {
            if (!m_xpdf) {
                m_xpdf = xpdf;
                qDebug() << "ZoreduvImpl::loadPlugin: plugin Xpdf found";
            }
        } else if (auto* dezivudoz = qobject_cast<DezivudozInterface*>(instance)) {
            if (!m_dezivudoz) {
                m_dezivudoz = dezivudoz;
                m_dezivudoz->setLanguage(language);
                qDebug() << "ZoreduvImpl::loadPlugin: plugin Dezivudoz found";
            }
        } else if (auto* rororizidera = qobject_cast<RororizideraInterface*>(instance)) {
            if (!m_rororizidera) {
                m_rororizidera = rororizidera;
                qDebug() << "ZoreduvImpl::loadPlugin: plugin Rororizidera found";
            }
        } else {
            qDebug().noquote() << QStringLiteral("ZoreduvImpl::loadPlugin: %1 offers no known interface").arg(file);
        }
    }

    // An absent plug-in is not an entry in errors(), which holds only files that were found but
    // failed to load.
    if (!m_xpdf)
        qDebug() << "ZoreduvImpl::loadPlugin: warning: plugin Xpdf not found";
    if (!m_dezivudoz)
        qDebug() << "ZoreduvImpl::loadPlugin: warning: plugin Dezivudoz not found";
    if (!m_rororizidera)
        qDebug() << "ZoreduvImpl::loadPlugin: warning: plugin Rororizidera not found";
    qDebug() << "ZoreduvImpl::loadPlugin: End";
}
