#include "document/DocManager.h"

#include "app/App.h"
#include "document/AbstractDoc.h"

#include <QSettings>

const char* const DocManager::settingsGroup = "kernel/docManager";

DocManager::DocManager(QPointer<DocManager>* owner)
    : QObject(nullptr)
{
    if (owner)
        *owner = this;
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &DocManager::writeSettings);
}

DocManager::~DocManager()
{
    const QList<AbstractDoc*> docs = m_docs;
    m_docs.clear();
    m_currDoc = nullptr;
    qDeleteAll(docs);
}

void DocManager::setCurrDoc(AbstractDoc* pDoc)
{
    if (pDoc == m_currDoc)
        return;
    m_currDoc = pDoc;
    emit si_currDocChanged(pDoc);
}

void DocManager::setConfig(const DocManagConfig& config)
{
    m_config = config;
    emit si_configChanged(m_config);
}

void DocManager::addDoc(AbstractDoc* pDoc)
{
    if (!pDoc || m_docs.contains(pDoc))
        return;
    m_docs.append(pDoc);
    emit si_docCreated(pDoc);
    setCurrDoc(pDoc);
}

void DocManager::closeDoc(AbstractDoc* pDoc)
{
    AbstractDoc* next = nullptr;
    if (m_docs.size() >= 2) {
        const int index = m_docs.indexOf(pDoc);
        next = m_docs.at(index < 0 ? 0 : (index + 1) % m_docs.size());
    }
    setCurrDoc(next);
    delete pDoc;
    m_docs.removeAll(pDoc);
    emit si_docClosed(pDoc);
}

void DocManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(settings, QStringLiteral("config"), false);
    settings.endGroup();
}

void DocManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(settings, QStringLiteral("config"), true);
    settings.endGroup();
}
