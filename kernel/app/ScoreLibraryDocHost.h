#pragma once

#include <QObject>
#include <QString>

class Zoreduv;
class ZoreduvDoc;

// The program's side of the score library's two document signals. A script
// run by the library may open a score file as a new library document
// (si_docCreated) or ask that the document of its view be closed
// (si_docCloseRequest). The program has no window that shows score documents,
// so a document a script opened cannot be shown: it is closed again rather
// than left open unseen; a document a script asks to close is closed. Both
// happen after the script's call has returned (never inside the library's
// own call), and only for documents the library still holds.
//
// Lives shorter than the library it serves: the kernel deletes it first.
class ScoreLibraryDocHost : public QObject
{
    Q_OBJECT
public:
    explicit ScoreLibraryDocHost(Zoreduv& library, QObject* parent = nullptr);

private slots:
    void on_docCreated(ZoreduvDoc* pScoreDoc, QString sFilename);
    void on_docCloseRequest(ZoreduvDoc* pScoreDoc);

private:
    // Closes the document once control is back in the event loop, if the
    // library still holds it then.
    void closeLater(ZoreduvDoc* doc);

    Zoreduv& m_library;
};
