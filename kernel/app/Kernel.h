#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CBackgrWorkGroup;
class CBackgrWorkProt;
class Clipboard;
class DocManager;
class PluginManager;
class RecogDocCom;
class ScoreLibraryDocHost;
class SoundManager;
class TFW_Onsets;
class Zoreduv;

// The non-GUI core of the program: owns the onset recogniser, the score
// library object, the document communicator and the managers the analysis,
// the documents and the sound need, and lets document code ask the GUI for
// progress displays. Exactly one exists, built after the application object
// and before the GUI object, destroyed after the GUI object.
class Kernel : public QObject
{
    Q_OBJECT
public:
    Kernel();
    ~Kernel() override;

    static Kernel* instance() { return s_instance; }

    TFW_Onsets* onsetRecog() const;
    Zoreduv* zoreduv() const;
    // The managers; null once their object has been deleted.
    Clipboard* clipboard() const;
    PluginManager* pluginManager() const;
    DocManager* docManager() const;
    SoundManager* soundManager() const;
    RecogDocCom* recogDocCom() const { return m_recogDocCom; }

    // Asks the GUI for a progress protocol with the given text; the caller
    // owns the result. Null when no GUI is connected. May be called from a
    // worker thread: the request then runs on the kernel's thread while the
    // caller waits, so the protocol is always created on the GUI thread; the
    // GUI thread must then be serving events, not waiting for that worker.
    CBackgrWorkProt* createBackgrWorkProt(const QString& text);
    // The same for a group of background steps.
    CBackgrWorkGroup* createBackgrWorkGroup(const QString& text);

signals:
    void si_createBackgrWorkProt(const QString& sText, CBackgrWorkProt*& pWorkProt);
    void si_createBackgrWorkGroup(const QString& sText, CBackgrWorkGroup*& pWorkGroup);

private:
    static Kernel* s_instance;

    std::unique_ptr<TFW_Onsets> m_onsetRecog;
    std::unique_ptr<Zoreduv> m_zoreduv;
    // Answers the library's document signals; deleted before the library.
    std::unique_ptr<ScoreLibraryDocHost> m_scoreLibraryDocHost;
    QPointer<Clipboard> m_clipboard;
    QPointer<PluginManager> m_pluginManager;
    QPointer<DocManager> m_docManager;
    QPointer<SoundManager> m_soundManager;
    RecogDocCom* m_recogDocCom = nullptr;
};
