#pragma once

#include "document/RecogHarmonies.h"
#include "music/CFraction.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class RecogDoc;
class RecogSel;

// One copied tone. Its times are relative to the earliest copied rhythm
// begin (the base): the rhythm times exactly, the audio positions as the
// rhythm times of its begin and end sample.
struct ClipboardTone
{
    bool operator==(const ClipboardTone& other) const
    {
        return pitch == other.pitch && velocity == other.velocity && alter == other.alter
               && sampleBeginRhythm == other.sampleBeginRhythm && sampleEndRhythm == other.sampleEndRhythm
               && rhythmBegin == other.rhythmBegin && rhythmEnd == other.rhythmEnd;
    }

    int pitch = 60;
    int velocity = 100;
    int alter = 1;
    double sampleBeginRhythm = 0.0;
    double sampleEndRhythm = 0.0; // at least sampleBeginRhythm + 1/48
    CFraction rhythmBegin = CFraction(0, 1);
    CFraction rhythmEnd = CFraction(0, 1);
};

// The program's clipboard for tones and harmonies of transcriptions (not the
// system's): created by the kernel at start-up, so a copy survives a change
// of document and can be pasted into any open transcription. Copied tones
// keep the staff description and the voice number within the staff they came
// from, by which a paste finds their voices in the target. A copy of one kind
// leaves the content of the other kind in place; the content kind decides
// what a paste takes. The pastes themselves are edits of the target
// document (RecogEdits).
class Clipboard : public QObject
{
    Q_OBJECT
public:
    enum ContentKind { ContentNone = 0, ContentTones = 1, ContentHarmonies = 2 };

    // Registers itself in the owner's guarded pointer.
    explicit Clipboard(QPointer<Clipboard>* owner);
    ~Clipboard() override;

    // When sel holds tones: they replace the tone part; content kind tones.
    void copyTones(const RecogDoc& doc, const RecogSel& sel);
    // When sel holds harmonies: they replace the harmonies; content kind
    // harmonies.
    void copyHarmonies(const RecogDoc& doc, const RecogSel& sel);

    int contentKind() const { return m_contentKind; }
    int voiceCount() const { return m_voiceCount; }
    const QStringList& staffNames() const { return m_staffNames; }
    const QVector<int>& voiceInStaff() const { return m_voiceInStaff; }
    const QVector<QVector<ClipboardTone>>& tones() const { return m_tones; }
    const QVector<RecogHarmony>& harmonies() const { return m_harmonies; }

signals:
    // After every copy.
    void si_changed();

private:
    int m_contentKind = ContentNone;
    int m_voiceCount = 0;
    QStringList m_staffNames;
    QVector<int> m_voiceInStaff;
    QVector<QVector<ClipboardTone>> m_tones;
    QVector<RecogHarmony> m_harmonies;
};
