#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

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
//
// A key whose press closed the window it was pressed in may stay held for
// good: a tool that sends the release to that window sends it nowhere, and
// the X server keeps the key down. While it holds a key the server keeps
// every new press of it to itself and sends only the release that follows,
// so in a window that swallowed the repeats of such a key that release is
// the one trace of a real press. The window gets the press and then the
// release, once it is clear that the release is no repeat's first half: when
// the next key event is not the key's press with the release's time stamp,
// or after a short while without one.
class HeldKeyFilter : public QObject
{
public:
    explicit HeldKeyFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether the filter looks after the keys of that top-level window.
    static bool guardsWindow(const QWidget* window);

private:
    // What a looked-after window saw since it came up: the keys it saw
    // pressed and not yet released, the time of the last release of each
    // key it had seen pressed (the first half of a repeat's pair), and the
    // keys held from before whose repeats it swallowed.
    struct WindowKeys
    {
        QSet<int> held;
        QHash<int, ulong> releasedAt;
        QSet<int> swallowed;
    };
    // A release held back until it is clear whether it ends a hold, and the
    // widget it is for.
    struct HeldBackRelease
    {
        std::unique_ptr<QKeyEvent> release;
        QPointer<QWidget> to;
    };

    bool isRepeat(const QKeyEvent* key) const;
    // Notes a key that any window got: the time of a release from the
    // window system, the window a key was last really pressed in.
    void noteKey(const QKeyEvent* key, bool repeat, const QWidget* window);
    // Takes a key that is no repeat into the window's record; true when it
    // is the release of a swallowed hold that a closed window left behind.
    bool takeRealKey(WindowKeys& keys, const QKeyEvent* key) const;
    // Whether the window a key was last really pressed in is closed or gone.
    bool pressedInAClosedWindow(int key) const;
    // Whether the window takes a repeat: a repeat of a key it saw pressed
    // does, a repeat of a key held from before goes nowhere.
    static bool takesRepeat(WindowKeys& keys, QKeyEvent* key);
    // Holds back the release that may end a swallowed hold, to see whether
    // a press of the key with its time stamp follows.
    void holdBackRelease(QWidget* to, QKeyEvent* release);
    // Lets go of the release held back: dropped when this key event is the
    // second half of its repeat's pair, else given with the press before it.
    void settleHeldBackRelease(const QKeyEvent* next);
    // Gives the receiver of the release held back the press that the window
    // system kept to itself, and then the release.
    void givePressAndRelease();

    QHash<const QWidget*, WindowKeys> m_windows;
    // The time of each key's last release from the window system, in any
    // window.
    QHash<int, ulong> m_releasedAt;
    // The top-level window each key was last really pressed in.
    QHash<int, QPointer<const QWidget>> m_pressedIn;
    // The release held back, and how long it waits for the press of its
    // pair at most.
    HeldBackRelease m_heldBack;
    QTimer m_heldBackWait;
    // Set while the filter gives key events of its own.
    bool m_giving = false;
};
