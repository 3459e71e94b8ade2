/*
 * Keeps the note-input settings behind setters that compare, store and only then emit, so a slot
 * that reads the state finds the new value, and setting the same value again stays silent. Several
 * settings share the general keyboard-state signal, while others have a signal carrying the new
 * value. Duration and dot state work together: the duration limits which dot kinds are accepted,
 * and the dot state shifts the duration reported for higher levels. The black-key spelling also
 * lives outside the object, as a bit mask pushed to Clef.
 */
#include "scoreedit/ZoreduvInputState.h"

#include "base/Clef.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QCoreApplication>

#include <algorithm>

// Rows are chosen by the note scale and read by position, so each needs eleven letters. In the
// first row Q, W, R and T are the keys of dot kinds 3, 5, 4 and 6.
const char* const ZoreduvInputState::ms_noteScaleKeys[noteScaleCount] = {
    "CDEFGAHQWRT", "CDEFGABQWRT", "DRMFSLTAQZE", "QWERTZUASDF", "QWERTYUASDF", "AZERTYUQSDF"
};

ZoreduvInputState::ZoreduvInputState(ZoreduvQObjSite* site)
    : m_site(site)
    , m_keyboardMessage(QCoreApplication::translate("KeyboardManager", "Taste N,X,J,V,I,O,P gedrückt halten..."))
    , m_fillers(Zoreduv::FillerConditions(15))
    , m_allowedModifiers { Qt::KeyboardModifiers(Qt::NoModifier) }
{
    // Brings the clef's mask in line with the initial spelling, since setClavAlteration pushes
    // only on a change.
    pushBlackKeyMask(m_clavAlteration);
}

ZoreduvInputState::~ZoreduvInputState() = default;

void ZoreduvInputState::emitKeyboardStateChanged()
{
    if (m_site)
        emit m_site->si_keyboardStateChanged();
}

// Level 1 reacts to dot states 1, 2 and 9, higher levels to 3, 5 and 8. With step 2 and state 5,
// level 1 gives 2 and level 2 gives 4.
int ZoreduvInputState::curDuration(int level) const
{
    if (level <= 0)
        return m_curDuration;
    int shift = 0;
    if (level == 1) {
        switch (m_dotState) {
        case 1: shift = 1; break;
        case 2: shift = 2; break;
        case 9: shift = 3; break;
        default: break;
        }
    } else {
        switch (m_dotState) {
        case 3: shift = 1; break;
        case 5: shift = 2; break;
        case 8: shift = 3; break;
        default: break;
        }
    }
    // Caps the result, since a duration may be set while a dot state is active: step 6 shifted by
    // 3 gives 7, not 9.
    return std::min(m_curDuration + shift, 7);
}

void ZoreduvInputState::setCurDuration(int step)
{
    if (step == m_curDuration)
        return;
    m_curDuration = step;
    emitKeyboardStateChanged();
}

// Each limit is 7 minus the kind's shift or dot count, so a shifted step still fits: 6 + 1, 5 + 2
// and 4 + 3 all give 7.
int ZoreduvInputState::largestStepOfDotKind(int kind)
{
    switch (kind) {
    case 1: case 3: case 4: return 6;
    case 2: case 5: case 6: return 5;
    case 7: case 8: case 9: return 4;
    default: return 8;   // kind 0 is always allowed
    }
}

// States 1, 2 and 9 only shift the duration and so have no dots.
int ZoreduvInputState::dotsOfState(int state)
{
    static const int dots[10] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 0};
    return state >= 0 && state < 10 ? dots[state] : 0;
}

// From state 3 at step 4, the next state is 1, where curDuration(1) gives 5; after one more note
// the state is 0.
int ZoreduvInputState::dotStateAfterNote(int state)
{
    switch (state) {
    case 3: return 1;
    case 5: return 2;
    case 8: return 9;
    default: return 0;
    }
}

void ZoreduvInputState::setDotState(int kind)
{
    if (kind == m_dotState)
        return;
    // The double modulo also brings negative values into 0 to 9: -1 becomes 9 and 13 becomes 3. A
    // refusal by applyDotState is not reported here.
    applyDotState(((kind % 10) + 10) % 10);
}

// True means the kind is in effect, even if it was already set and no signal went out.
bool ZoreduvInputState::applyDotState(int kind)
{
    if (kind < 0 || kind > 9)
        return false;
    if (kind != 0 && m_curDuration > largestStepOfDotKind(kind))
        return false;
    if (kind != m_dotState) {
        m_dotState = kind;
        emitKeyboardStateChanged();
    }
    return true;
}

void ZoreduvInputState::setCurAlteration(int alteration)
{
    if (alteration == m_curAlteration)
        return;
    m_curAlteration = alteration;
    emitKeyboardStateChanged();
}

void ZoreduvInputState::setOctaveShift(int shift)
{
    if (shift == m_octaveShift)
        return;
    m_octaveShift = shift;
    emitKeyboardStateChanged();
}

void ZoreduvInputState::setKeyboardShift(int shift)
{
    if (shift == m_keyboardShift)
        return;
    m_keyboardShift = shift;
    if (m_site)
        emit m_site->si_keyboardShiftChanged(shift);
}

void ZoreduvInputState::setKeyboardMessage(const QString& message)
{
    if (message == m_keyboardMessage)
        return;
    m_keyboardMessage = message;
    if (m_site)
        emit m_site->si_keyboardMessageChanged(message);
}

void ZoreduvInputState::setChordMode(bool on)
{
    if (on == m_chordMode)
        return;
    m_chordMode = on;
    if (m_site)
        emit m_site->si_chordModeChanged(on);
}

void ZoreduvInputState::setMouseMode(bool on)
{
    if (on == m_mouseMode)
        return;
    m_mouseMode = on;
    if (m_site)
        emit m_site->si_mouseModeChanged(on);
}

void ZoreduvInputState::setTinkleMode(bool on)
{
    if (on == m_tinkleMode)
        return;
    m_tinkleMode = on;
    if (m_site)
        emit m_site->si_tinkleModeChanged(on);
}

void ZoreduvInputState::setDurationScale(bool on)
{
    if (on == m_durationScale)
        return;
    m_durationScale = on;
    emitKeyboardStateChanged();
}

QString ZoreduvInputState::durationScaleKeys() const
{
    // The default step 2 is key 3 in the first layout and key 4 in the second.
    return m_durationScale ? QStringLiteral("912345678") : QStringLiteral("512486397");
}

void ZoreduvInputState::setNoteScale(int scale)
{
    // Ignoring values out of range keeps m_noteScale a valid row index.
    if (scale < 0 || scale >= noteScaleCount || scale == m_noteScale)
        return;
    m_noteScale = scale;
    emitKeyboardStateChanged();
}

QString ZoreduvInputState::noteScaleKeys() const
{
    return noteScaleKeys(m_noteScale);
}

QString ZoreduvInputState::noteScaleKeys(int scale)
{
    if (scale < 0 || scale >= noteScaleCount)
        return QString();
    return QString::fromLatin1(ms_noteScaleKeys[scale]);
}

void ZoreduvInputState::setFillersActive(Zoreduv::FillerConditions fillers)
{
    // Masking before the comparison keeps undefined bits from causing a signal: 0x2F becomes 0x0F,
    // which equals the initial 15.
    const Zoreduv::FillerConditions kept(int(fillers) & 0x1F);
    if (kept == m_fillers)
        return;
    m_fillers = kept;
    emitKeyboardStateChanged();
}

// Stores without comparing and sends no signal.
void ZoreduvInputState::setAllowedNoteModifiers(const QList<Qt::KeyboardModifiers>& modifiers)
{
    m_allowedModifiers = modifiers;
}

void ZoreduvInputState::setClavAlteration(const ClavAlteration& alteration)
{
    if (alteration == m_clavAlteration)
        return;
    m_clavAlteration = alteration;
    // Pushed before the signal, so slots already find the clef's mask updated.
    pushBlackKeyMask(alteration);
    if (m_site)
        emit m_site->si_clavAlterationChanged(alteration);
}

// Bit i stands for black key i: sharps on keys 0 and 2 give mask 5.
void ZoreduvInputState::pushBlackKeyMask(const ClavAlteration& alteration)
{
    unsigned char mask = 0;
    for (int i = 0; i < ClavAlteration::NKEYS; ++i) {
        if (alteration.sharp[i])
            mask |= static_cast<unsigned char>(1u << i);
    }
    Clef::setBlackKeySharpMask(mask);
}
