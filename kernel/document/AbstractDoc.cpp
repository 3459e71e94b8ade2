/*
 * Keeps the name, example and modified state that documents share and announces changes to it. The
 * setters emit only when a value really changes, after storing it, so a slot already reads the new
 * state.
 */
#include "document/AbstractDoc.h"

#include "app/Kernel.h"
#include "document/DocManager.h"

#include <QFileInfo>

// Shared by all documents. It is a counter and not a flag because a slot may call emitChanged
// again, and the inner call must not end the outer one's state.
int AbstractDoc::s_changeDepth = 0;

AbstractDoc::AbstractDoc()
    : m_filePath(tr("Unbenannt"))
{
}

AbstractDoc::~AbstractDoc() = default;

QString AbstractDoc::contentFilePath() const
{
    return QString();
}

void AbstractDoc::setFilePath(const QString& path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    emit si_nameChanged();
}

void AbstractDoc::setHasFilePath(bool hasPath)
{
    if (hasPath == m_hasFilePath)
        return;
    m_hasFilePath = hasPath;
    emit si_nameChanged();
}

void AbstractDoc::setExample(bool example)
{
    if (example == m_example)
        return;
    m_example = example;
    emit si_exampleChanged(example);
}

void AbstractDoc::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit si_modifiedChanged(modified);
}

void AbstractDoc::emitChanged(int nFlags)
{
    ++s_changeDepth;
    emit si_changed(nFlags);
    --s_changeDepth;
}

QString AbstractDoc::displayName() const
{
    // Without a file path m_filePath is shown as it stands, be it the initial placeholder or a
    // name set by the document manager.
    if (!m_hasFilePath)
        return m_filePath;
    const Kernel* kernel = Kernel::instance();
    if (const DocManager* manager = kernel ? kernel->docManager() : nullptr)
        return manager->docTitle(m_filePath, true);
    return QFileInfo(m_filePath).fileName();
}
