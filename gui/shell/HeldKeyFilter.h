#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class QKeyEvent;
class QWidget;

// Keeps the repeats of a key that was already held down when a dialog or a
// menu came up out of it. Installed on the application, it looks after every
// modal window and every popup menu: such a window takes the repeated
// presses of a held key only after it saw the key's first press itself. A
// key held while the window opened (the Escape that closed the dialog before
// it, a letter typed in the main window, a key that a tool pressed and never
// let go) no longer closes each new dialog or menu as it comes, nor picks
// menu entries by their letters; the next press that is not a repeat is
// taken as always. Other windows take every key as it comes.
//
// A press is a repeat when the window system says so, or when it came from
// the window system with the very time stamp of the release of the same key
// just before it: the X server sends a held key's repeats as such pairs,
// and the toolkit marks a pair as a repeat only when both halves are read
// together.
class HeldKeyFilter : public QObject
{
public:
    explicit HeldKeyFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether the filter looks after the keys of that top-level window.
    static bool guardsWindow(const QWidget* window);

private:
    bool isRepeat(const QKeyEvent* key) const;

    // What a looked-after window saw since it came up: the keys it saw
    // pressed and not yet released, and the time of the last release of
    // each key it had seen pressed (the first half of a repeat's pair).
    struct WindowKeys
    {
        QSet<int> held;
        QHash<int, ulong> releasedAt;
    };
    QHash<const QWidget*, WindowKeys> m_windows;
    // The time of each key's last release from the window system, in any
    // window.
    QHash<int, ulong> m_releasedAt;
};
