// Kept out of unity batches: the X11 headers define macros (None, Bool,
// Status, KeyPress) that would clash with the code glued after them.
#include "utility/X11KeyState.h"

#ifdef ONDIVO_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace VezEdaviv {

int x11LeftShiftState()
{
#ifdef ONDIVO_HAVE_X11
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    char keys[32];
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0)
        return -1;
    return (keys[code / 8] & (1 << (code % 8))) != 0 ? 1 : 0;
#else
    return -1;
#endif
}

} // namespace VezEdaviv
