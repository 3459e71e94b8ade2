#pragma once

#include "api/Zoreduv.h"
#include "base/ClavAlteration.h"
#include "zoreduv_global.h"

#include <QList>
#include <QString>
#include <QStringList>

class ZoreduvQObjSite;

// The library-wide note-input state: the duration to insert, the dot kind,
// accidental and shifts, the input modes, the key letters the keyboard
// handler maps, the filler conditions and the on-screen keyboard's black-key
// spelling. Setters store and announce a value on the signal site only when
// it changes; without a site nothing is announced.
class ZOREDUV_EXPORT ZoreduvInputState
{
public:
    explicit ZoreduvInputState(ZoreduvQObjSite* site = nullptr);
    ~ZoreduvInputState();

    ZoreduvInputState(const ZoreduvInputState&) = delete;
    ZoreduvInputState& operator=(const ZoreduvInputState&) = delete;

    // Level <= 0: the current duration step. Level 1 or more: the step the
    // dot kind shifts it to at that level, at most 7.
    int curDuration(int level = 0) const;
    void setCurDuration(int step);

    int dotState() const { return m_dotState; }
    // Applies the value modulo 10 (see applyDotState); nothing when equal.
    void setDotState(int kind);
    // Stores kind 0 to 9 unless the current duration is too short for it;
    // false when refused.
    bool applyDotState(int kind);
    // The largest duration step at which dot kind 1 to 9 may be chosen.
    static int largestStepOfDotKind(int kind);
    // The number of dots a new note or rest gets in dot state 0 to 9 (0 for others).
    static int dotsOfState(int state);
    // The dot state after a note or rest was entered: one-shot dots end (3 becomes 1, 5
    // becomes 2), 8 becomes 9, every other state 0.
    static int dotStateAfterNote(int state);

    int curAlteration() const { return m_curAlteration; }
    void setCurAlteration(int alteration);

    // Head shape of new note heads; the library never changes it.
    int curHeadShape() const { return m_curHeadShape; }

    int octaveShift() const { return m_octaveShift; }
    void setOctaveShift(int shift);

    int keyboardShift() const { return m_keyboardShift; }
    void setKeyboardShift(int shift);

    QString keyboardMessage() const { return m_keyboardMessage; }
    void setKeyboardMessage(const QString& message);

    bool chordMode() const { return m_chordMode; }
    void setChordMode(bool on);
    bool mouseMode() const { return m_mouseMode; }
    void setMouseMode(bool on);
    bool tinkleMode() const { return m_tinkleMode; }
    void setTinkleMode(bool on);

    bool durationScale() const { return m_durationScale; }
    void setDurationScale(bool on);
    // The keys of the duration steps: the character at position p stands for step p - 1.
    QString durationScaleKeys() const;

    int noteScale() const { return m_noteScale; }
    // 0 to 5; other values are ignored.
    void setNoteScale(int scale);
    // The eleven keys of the note scale: the note names C to B, then the
    // keys of the dot kinds 3, 5, 4 and 6.
    QString noteScaleKeys() const;
    static QString noteScaleKeys(int scale);
    static constexpr int noteScaleCount = 6;

    Zoreduv::FillerConditions fillersActive() const { return m_fillers; }
    // Keeps the five defined bits.
    void setFillersActive(Zoreduv::FillerConditions fillers);

    QList<Qt::KeyboardModifiers> allowedNoteModifiers() const { return m_allowedModifiers; }
    void setAllowedNoteModifiers(const QList<Qt::KeyboardModifiers>& modifiers);

    // The black-key spelling of note input; the clef's pitch spelling follows it.
    ClavAlteration clavAlteration() const { return m_clavAlteration; }
    void setClavAlteration(const ClavAlteration& alteration);

private:
    void emitKeyboardStateChanged();
    static void pushBlackKeyMask(const ClavAlteration& alteration);

    static const char* const ms_noteScaleKeys[noteScaleCount];

    ZoreduvQObjSite* m_site;   // not owned
    int m_curDuration = 2;
    int m_dotState = 0;
    int m_curAlteration = 0;
    int m_curHeadShape = 0;
    int m_octaveShift = 0;
    int m_keyboardShift = 0;
    QString m_keyboardMessage;
    bool m_chordMode = false;
    bool m_mouseMode = false;
    bool m_tinkleMode = false;
    bool m_durationScale = false;
    int m_noteScale = 0;
    Zoreduv::FillerConditions m_fillers;
    QList<Qt::KeyboardModifiers> m_allowedModifiers;
    ClavAlteration m_clavAlteration;
};
