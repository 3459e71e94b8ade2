#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Base of every document the user works on. The document manager owns the
// open documents.
class AbstractDoc : public QObject
{
    Q_OBJECT
public:
    AbstractDoc();
    ~AbstractDoc() override;

    // The document kind (0 transcription, 1 sound).
    virtual int docKind() const = 0;
    // Reads the document from path; false with a message in error on failure.
    virtual bool load(const QString& path, QString& error) = 0;
    // Writes the document to path; false with a message in error on failure.
    virtual bool save(const QString& path, QString& error) = 0;
    // Path of the file that holds the document's content (empty by default).
    virtual QString contentFilePath() const;

    QString filePath() const { return m_filePath; }
    bool hasFilePath() const { return m_hasFilePath; }
    QString dataPath() const { return m_dataPath; }
    bool isExample() const { return m_example; }
    bool isModified() const { return m_modified; }
    QVariant guiData() const { return m_guiData; }

    void setFilePath(const QString& path);
    void setHasFilePath(bool hasPath);
    void setDataPath(const QString& path) { m_dataPath = path; }
    void setExample(bool example);
    void setModified(bool modified);
    void setGuiData(const QVariant& data) { m_guiData = data; }

    // With a file path the document manager's title of it (example titles
    // allowed), else the placeholder name.
    QString displayName() const;

    // Emits si_changed(nFlags); isChanging() holds meanwhile.
    void emitChanged(int nFlags);
    static bool isChanging() { return s_changeDepth > 0; }

signals:
    void si_nameChanged();
    void si_exampleChanged(bool bExample);
    void si_modifiedChanged(bool bModified);
    void si_changed(int nFlags);

private:
    static int s_changeDepth;

    QString m_filePath;
    bool m_hasFilePath = false;
    QString m_dataPath;
    bool m_example = false;
    bool m_modified = false;
    QVariant m_guiData;
};
