/*
 * Builds the long-lived services of the program and takes them down again, closing the open
 * documents first. Folders and language come from the application object when there is one. The
 * managers are held through guarded pointers, so their accessors turn null once the object is
 * gone. Requests for progress displays leave as signals, and a connected slot hands back the
 * result through the reference parameter.
 */
#include "app/Kernel.h"

#include "api/Zoreduv.h"
#include "app/App.h"
#include "app/PluginManager.h"
#include "app/ScoreLibraryDocHost.h"
#include "backgrwork/CBackgrWorkGroup.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDocCom.h"
#include "edit/Clipboard.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "sound/SoundManager.h"

#include <QThread>

Kernel* Kernel::s_instance = nullptr;

Kernel::Kernel()
    : QObject(nullptr)
{
    // Set before the services are built, so code run by their constructors already finds
    // instance(); the accessors give null for whatever is not built yet.
    s_instance = this;
    App* app = App::instance();

    // Without an application object (tools, tests) the library keeps its
    // own defaults for the folders.
    TFModelLocation location;
    if (app) {
        const QPair<QString, QString> dirs = app->modelDirs();
        location.m_sDecryptDir = dirs.first;
        location.m_sSourceDir = dirs.second;
    }
    m_onsetRecog.reset(new TFW_Onsets(location));

    if (app) {
        m_zoreduv.reset(new Zoreduv(app->language(), app->pluginsDir()));
        m_zoreduv->setEncodingSoftware(app->encodingSoftware());
        m_zoreduv->setSpecialDir(Zoreduv::SpecialDirPythonHome, app->pythonHomeDir());
        m_zoreduv->setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, app->pythonScriptsDir());
    } else {
        m_zoreduv.reset(new Zoreduv(QStringLiteral("de"), QString()));
    }
    m_scoreLibraryDocHost.reset(new ScoreLibraryDocHost(*m_zoreduv));

    m_recogDocCom = new RecogDocCom;

    // The results of new are not kept here: each object gets the address of its guarded pointer to
    // register itself in, as PluginManager's constructor does.
    new Clipboard(&m_clipboard);
    new PluginManager(&m_pluginManager);
    new DocManager(&m_docManager);
    new SoundManager(&m_soundManager);
}

Kernel::~Kernel()
{
    // Close the documents while every manager they may use still exists.
    if (m_docManager) {
        // A list of its own, so that closing documents cannot disturb the iteration.
        const QList<AbstractDoc*> docs = m_docManager->docs();
        for (AbstractDoc* doc : docs) {
            // Closing runs other code, so the guarded pointer is asked again before each call.
            if (m_docManager)
                m_docManager->closeDoc(doc);
        }
    }

    // The managers go in the reverse order of their creation; deleting through a guarded pointer
    // that is already null does nothing.
    delete m_soundManager.data();
    delete m_docManager.data();
    delete m_pluginManager.data();
    delete m_clipboard.data();

    delete m_recogDocCom;
    m_recogDocCom = nullptr;
    m_scoreLibraryDocHost.reset();
    m_zoreduv.reset();
    m_onsetRecog.reset();

    s_instance = nullptr;
}

TFW_Onsets* Kernel::onsetRecog() const
{
    return m_onsetRecog.get();
}

Zoreduv* Kernel::zoreduv() const
{
    return m_zoreduv.get();
}

Clipboard* Kernel::clipboard() const
{
    return m_clipboard.data();
}

PluginManager* Kernel::pluginManager() const
{
    return m_pluginManager.data();
}

DocManager* Kernel::docManager() const
{
    return m_docManager.data();
}

SoundManager* Kernel::soundManager() const
{
    return m_soundManager.data();
}

CBackgrWorkProt* Kernel::createBackgrWorkProt(const QString& text)
{
    CBackgrWorkProt* pWorkProt = nullptr;
    // A blocking queued call to the caller's own thread would deadlock, so the signal is emitted
    // directly there. From another thread the lambda may capture locals by reference, because the
    // caller waits until it has run.
    if (QThread::currentThread() == thread()) {
        emit si_createBackgrWorkProt(text, pWorkProt);
    } else {
        QMetaObject::invokeMethod(
            this, [this, &text, &pWorkProt]() { emit si_createBackgrWorkProt(text, pWorkProt); },
            Qt::BlockingQueuedConnection);
    }
    return pWorkProt;
}

CBackgrWorkGroup* Kernel::createBackgrWorkGroup(const QString& text)
{
    CBackgrWorkGroup* pWorkGroup = nullptr;
    if (QThread::currentThread() == thread()) {
        emit si_createBackgrWorkGroup(text, pWorkGroup);
    } else {
        // The wait ensures that pWorkGroup has its final value before it is returned; it stays
        // null when no slot sets it.
        QMetaObject::invokeMethod(
            this, [this, &text, &pWorkGroup]() { emit si_createBackgrWorkGroup(text, pWorkGroup); },
            Qt::BlockingQueuedConnection);
    }
    return pWorkGroup;
}
