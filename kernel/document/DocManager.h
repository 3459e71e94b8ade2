#pragma once

#include "document/DocManagConfig.h"
#include "document/research/ResearchConfig.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class AbstractDoc;

// One of the example projects that come with the program.
struct ExampleProject
{
    QString path;        // full path of the project file
    QString title;       // translated title
    QString md5;         // expected MD5 of the example's audio file, lowercase hexadecimal
    QString description; // translated HTML description
};

// Owns the open documents, tracks the current one and keeps the document
// settings. Created once by the kernel with the address of its guarded
// pointer, in which it registers itself.
class DocManager : public QObject
{
    Q_OBJECT
public:
    explicit DocManager(QPointer<DocManager>* owner);
    // Deletes the documents that are still open.
    ~DocManager() override;

    // Creates a new document of a kind (createDoc by default); the tests
    // install a kind of their own.
    using DocFactory = std::function<AbstractDoc*(int kind)>;
    void setDocFactory(const DocFactory& factory) { m_docFactory = factory; }

    // The open documents in opening order (a copy).
    QList<AbstractDoc*> docs() const { return m_docs; }
    AbstractDoc* currDoc() const { return m_currDoc; }
    void setCurrDoc(AbstractDoc* pDoc);

    DocManagConfig config() const { return m_config; }
    void setConfig(const DocManagConfig& config);

    QVector<ExampleProject> examples() const { return m_examples; }
    // Text of the last failed open or save; "CANCEL" when the user cancelled.
    QString lastError() const { return m_lastError; }

    // Index of the first example whose project path equals path exactly, or -1.
    int exampleIndex(const QString& path) const;
    // The example's title (with exampleTitle, for an example path), else the
    // file name of the path.
    QString docTitle(const QString& path, bool exampleTitle) const;
    // The open document with that file path, skipping exclude; with
    // skipAudio an audio path never matches (every opening of an audio file
    // creates a new project).
    AbstractDoc* findDoc(const QString& path, AbstractDoc* exclude, bool skipAudio) const;

    // Opens the file as a new current document; null with a message in
    // lastError on failure (nothing is added, the current document stays).
    AbstractDoc* openDoc(const QString& path);
    // Opens the research item of a research name (below the research root of
    // researchConfig) as a new current transcription whose file path is the
    // name, without the has-file-path flag. Null on failure with the message
    // in lastError ("CANCEL" when the user cancelled); nothing is added then.
    AbstractDoc* openResearchDoc(const QString& name);

    // The research settings (root, Synth set); taken from the application at
    // construction, set by tests.
    const ResearchConfig& researchConfig() const { return m_research; }
    void setResearchConfig(const ResearchConfig& config) { m_research = config; }
    // Saves the document under path. With bakFiles an existing file is first
    // copied (never renamed) to the path with the suffix ".bak". False with a
    // message in lastError on failure; the document's path and modified flag
    // then stay.
    bool saveDoc(AbstractDoc* pDoc, const QString& path);

    // Takes over a document that has just been opened: appends it, announces
    // it with si_docCreated and makes it current.
    void addDoc(AbstractDoc* pDoc);
    // Closes a document: the next open one (cyclically) or none becomes
    // current, the document is deleted and removed, then si_docClosed is
    // emitted with the (now dangling) pointer.
    void closeDoc(AbstractDoc* pDoc);

    static const char* const settingsGroup;

public slots:
    void readSettings();
    void writeSettings();

signals:
    void si_docCreated(AbstractDoc* pDoc);
    void si_docClosed(AbstractDoc* pDoc);
    void si_currDocChanged(AbstractDoc* pDoc);
    void si_configChanged(DocManagConfig config);

private:
    void buildExamples();
    // A new document of the kind that has read the file; null with a message
    // in lastError when there is no such kind or the load failed.
    AbstractDoc* createAndLoad(int kind, const QString& path);

    QVector<ExampleProject> m_examples;
    QList<AbstractDoc*> m_docs;
    AbstractDoc* m_currDoc = nullptr;
    DocManagConfig m_config;
    QString m_lastError;
    DocFactory m_docFactory;
    ResearchConfig m_research;
};
