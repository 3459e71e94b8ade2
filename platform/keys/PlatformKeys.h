#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

// The native key facts the score view's keyboard handling compares with the
// native codes of a key event: which scan codes are the left and the right
// Shift key, and which native virtual keys are the "+" and "-" keys of the
// main keyboard (not of the numeric pad). They tell the two Shift keys apart
// and still find "+", "-", letters and digits while AltGr (Ctrl and Alt)
// changes the text a key types.
//
// Windows reports scan codes and virtual-key codes; X11 reports key codes as
// scan codes and key symbols as virtual keys. Platforms without native codes
// (the offscreen one) report 0 for both, so that nothing matches by chance;
// they take the X11 facts.
class PlatformKeys
{
public:
    enum System { X11 = 0, Windows = 1 };

    // The facts of one windowing system.
    static PlatformKeys forSystem(System system);
    // The facts of the Qt platform plug-in by its name ("windows", "xcb", "offscreen" ...).
    static PlatformKeys forPlatformName(const QString& name);
    // The facts of the running application's platform plug-in (X11 without a running application).
    static PlatformKeys current();

    System system() const { return m_system; }
    quint32 leftShiftScanCode() const { return m_leftShift; }
    quint32 rightShiftScanCode() const { return m_rightShift; }
    quint32 plusVirtualKey() const { return m_plus; }
    quint32 minusVirtualKey() const { return m_minus; }

    // The character a native virtual key stands for: '+' and '-' for the
    // main keyboard's plus and minus keys, the upper-case letter of a letter
    // key, the digit of a digit key; a null character for any other key.
    QChar characterOfVirtualKey(quint32 virtualKey) const;
    // The native virtual key of a letter (either case) or digit; 0 for other characters.
    quint32 virtualKeyOfCharacter(QChar c) const;

private:
    PlatformKeys(System system, quint32 leftShift, quint32 rightShift, quint32 plus, quint32 minus);

    System m_system;
    quint32 m_leftShift;
    quint32 m_rightShift;
    quint32 m_plus;
    quint32 m_minus;
};
