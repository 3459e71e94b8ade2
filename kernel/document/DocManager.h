#pragma once

#include "document/DocManagConfig.h"

#include <QList>
#include <QObject>
#include <QPointer>

class AbstractDoc;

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

    // The open documents in opening order (a copy).
    QList<AbstractDoc*> docs() const { return m_docs; }
    AbstractDoc* currDoc() const { return m_currDoc; }
    void setCurrDoc(AbstractDoc* pDoc);

    DocManagConfig config() const { return m_config; }
    void setConfig(const DocManagConfig& config);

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
    QList<AbstractDoc*> m_docs;
    AbstractDoc* m_currDoc = nullptr;
    DocManagConfig m_config;
};
