#include "PlatformKeys.h"

#include <QGuiApplication>

namespace {

// Windows: the scan codes of the two Shift keys and the virtual-key codes of
// the main keyboard's "+" and "-" keys; letter and digit keys have their
// upper-case character as virtual-key code.
const quint32 kWinLeftShift = 42;
const quint32 kWinRightShift = 54;
const quint32 kWinPlus = 187;
const quint32 kWinMinus = 189;

// X11: the key codes of the two Shift keys (evdev: 8 + the kernel's code) and
// the key symbols "plus" and "minus"; letter symbols come in both cases, digit
// symbols are their characters.
const quint32 kX11LeftShift = 50;
const quint32 kX11RightShift = 62;
const quint32 kX11Plus = 0x2b;
const quint32 kX11Minus = 0x2d;

} // namespace

PlatformKeys::PlatformKeys(System system, quint32 leftShift, quint32 rightShift, quint32 plus, quint32 minus)
    : m_system(system), m_leftShift(leftShift), m_rightShift(rightShift), m_plus(plus), m_minus(minus)
{
}

PlatformKeys PlatformKeys::forSystem(System system)
{
    if (system == Windows)
        return PlatformKeys(Windows, kWinLeftShift, kWinRightShift, kWinPlus, kWinMinus);
    return PlatformKeys(X11, kX11LeftShift, kX11RightShift, kX11Plus, kX11Minus);
}

PlatformKeys PlatformKeys::forPlatformName(const QString& name)
{
    return forSystem(name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0 ? Windows : X11);
}

PlatformKeys PlatformKeys::current()
{
    if (!qGuiApp)
        return forSystem(X11);
    return forPlatformName(QGuiApplication::platformName());
}

QChar PlatformKeys::characterOfVirtualKey(quint32 virtualKey) const
{
    if (virtualKey == 0)
        return QChar();
    if (virtualKey == m_plus)
        return QLatin1Char('+');
    if (virtualKey == m_minus)
        return QLatin1Char('-');
    if (virtualKey >= '0' && virtualKey <= '9')
        return QChar(char(virtualKey));
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return QChar(char(virtualKey));
    if (m_system == X11 && virtualKey >= 'a' && virtualKey <= 'z')
        return QChar(char(virtualKey - 'a' + 'A'));
    return QChar();
}

quint32 PlatformKeys::virtualKeyOfCharacter(QChar c) const
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u;
    if (u >= 'A' && u <= 'Z')
        return u;
    if (u >= 'a' && u <= 'z')
        return m_system == X11 ? u : quint32(u - 'a' + 'A');
    return 0;
}
