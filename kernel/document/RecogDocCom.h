#pragma once

#include <QObject>
#include <QString>

class RecogAudioSource;

// A question about a project's audio file and the user's answer.
struct RecogDocComQueryAudioFile
{
    QString title;             // HTML
    QString text;              // HTML
    QString buttonText;        // the button that chooses another file
    bool acceptAllowed = false; // the dialog also offers to use the found file anyway
    // "CANCEL" when the user gives up, "FORCE" to use the found file despite
    // its differences, any other value to ask for a file dialog next.
    QString answer = QStringLiteral("CANCEL");
};

// The channel through which a transcription document asks the user
// interface for decisions while it loads. Each signal carries a reference
// that the receiver, connected directly on the same thread, fills in before
// the emit returns. Created once by the kernel, without parent; the kernel
// deletes it after the managers.
class RecogDocCom : public QObject
{
    Q_OBJECT
public:
    RecogDocCom();
    ~RecogDocCom() override;

signals:
    // The new-project dialog for an audio file just read: the receiver edits
    // range, instrument set and method and clears the valid flag when the
    // user cancels. Without dialogs the record stays as it came.
    void si_createFromAudioFile(RecogAudioSource& info);
    // A question about the project's audio file; the receiver writes the answer.
    void si_queryAudioFile(RecogDocComQueryAudioFile& query);
    // A file dialog for audio files starting at the given path; the receiver
    // writes the chosen path, or an empty one when the user cancels.
    void si_selectAudioFile(QString& sFileName);
};
