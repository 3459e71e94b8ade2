#pragma once

#include <QObject>

class EditManager;

// Follows the two Shift keys for the octave shift of note input. Installed
// on the application, it sees every key press and release: a Shift event
// that names the left or right key (the native virtual keys Shift_L and
// Shift_R) updates that key's state; a Shift event that names neither makes
// the side unknown, and the side is then read from the keyboard
// (VezEdaviv::isLeftShiftPressed). After every key event and when the
// application loses the keyboard the manager's octave shift is refreshed.
class ShiftKeyTracker : public QObject
{
    Q_OBJECT
public:
    explicit ShiftKeyTracker(EditManager* manager);
    ~ShiftKeyTracker() override;

    // Native virtual key codes of the two Shift keys (X11 keysyms).
    static constexpr quint32 nativeShiftLeft = 0xffe1;
    static constexpr quint32 nativeShiftRight = 0xffe2;

    // Whether the last Shift events named their keys.
    bool sidesKnown() const { return m_sidesKnown; }
    bool leftDown() const { return m_left; }
    bool rightDown() const { return m_right; }
    // Whether the left Shift key is held: the followed state when the sides
    // are known, else the keyboard's.
    bool isLeftShiftDown() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditManager* m_manager;
    bool m_sidesKnown = false;
    bool m_left = false;
    bool m_right = false;
};
