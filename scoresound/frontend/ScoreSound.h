#pragma once

#include "base/ScoreSoundSound.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <climits>

class QLibrary;
class QWidget;

namespace ScoreSoundAbi {
struct SoundDescriptorBlock;
struct SoundDescriptorExt;
}

namespace VezEdaviv {

// One note to start: a voice handle from createVoice, the MIDI key, the
// velocity and a detuning in thousandths of a semitone (0 when not detuned).
struct NoteRequest
{
    int voice = -1;
    int pitch = 60;
    int velocity = 100;
    int fine = 0;
};

// The program's front end to the score-sound library "zezerer": finds and
// loads the library, binds its numbered entry points into a table and turns
// instrument sounds into library voices, starts and stops notes, reports the
// names of sounds and devices, opens the library's choosers and dialogs and
// relays its help requests.
//
// Every operation first checks that the library is loaded and otherwise does
// nothing or returns the stated failure value. Voice handles and note ids are
// non-negative 16-bit values; -1 stands for none.
//
// Threads: all operations run on the GUI thread, except playNotes and
// stopNotes, which the note player's thread calls too (the library accepts
// both at once; this object takes no lock).
class ScoreSound : public QObject
{
    Q_OBJECT
public:
    explicit ScoreSound(const QString& language);
    ~ScoreSound() override;

    // Loads and initialises the library from the first folder that holds a
    // loadable one; true when it is (or already was) loaded.
    bool init(const QStringList& folders, bool useReloadThread);
    // True when loaded; otherwise lastError() says why.
    bool checkLoaded();
    bool isLoaded() const { return m_loaded; }
    QString lastError() const { return m_lastError; }

    // A new voice for the sound, or -1 with lastError() set. deviceOut (may
    // be null) receives the device the library chose.
    int createVoice(ScoreSoundSound& sound, QString* deviceOut);
    void deleteVoice(int handle);
    // INT_MIN keeps the value.
    void setVoiceVolPan(int handle, int volume, int pan);
    void soundNames(const ScoreSoundSound& sound, QString& name, QString& description);
    // One note id per request, -1 where no note started. shift in
    // thousandths of a semitone, INT_MIN for none.
    QList<int> playNotes(const QList<NoteRequest>& notes, int shift);
    void stopNotes(const QList<int>& ids);
    QStringList deviceNames();
    void setDefaultDevice(const QString& name);
    void unloadSoundfonts();
    bool installDefaultSoundfont(QWidget* parent, bool extra);
    bool soundfontDialog(QWidget* parent, bool open, const QString& textA, const QString& textB, bool extra);
    bool selectDevice(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b);
    bool selectSound(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b);
    void playSoundTest(const ScoreSoundSound& sound, bool single);
    void setIcons(const QVector<int>& ids, const QVector<QIcon>& icons);
    // The library's staff-template editor, or null.
    QWidget* createTemplateEditor(QWidget* parent);

    // The library's code for a language (1 German, 3 Finnish, ...; 10 for
    // any other).
    static int languageCode(const QString& language);

    // Libraries loaded from the library's folder, by their own names, before
    // the library itself; empty for the program (the library links what it
    // needs). Process-wide.
    static void setPreloadList(const QStringList& names);
    static QStringList preloadList();

    // A descriptor from a sound and back.
    static void toDescriptor(const ScoreSoundSound& sound, ScoreSoundAbi::SoundDescriptorBlock& block);
    static ScoreSoundSound fromDescriptor(const ScoreSoundAbi::SoundDescriptorBlock& block);

signals:
    void si_help(const QString& target);

private:
    // Loads the library at path (without suffix): 0, or -1 on failure.
    int loadLibrary(const QString& path, int language);
    void preloadDependencies(const QString& path);
    void unloadLibrary();
    // Whether slot i holds an entry of the library rather than the stub.
    bool has(int i) const;
    template <typename F>
    F entry(int i) const
    {
        return reinterpret_cast<F>(m_slots[i]);
    }

    QString m_language;
    bool m_loaded = false;
    bool m_useReloadThread = false;
    QString m_lastError;
    QString m_loadError;
    QVector<void (*)()> m_slots;
    QLibrary* m_library = nullptr;
};

} // namespace VezEdaviv
