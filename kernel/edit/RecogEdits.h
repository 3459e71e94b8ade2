#pragma once

#include <QObject>

class RecogDoc;

// The named edit operations on one transcription: each builds one undoable
// operation from a selection and runs it as one step through the document's
// undo stack. Its class name is the translation context of their step texts.
class RecogEdits : public QObject
{
    Q_OBJECT
public:
    explicit RecogEdits(RecogDoc* doc);
    ~RecogEdits() override;

    RecogDoc* doc() const { return m_doc; }

private:
    RecogDoc* m_doc;
};
