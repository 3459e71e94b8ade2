#pragma once

namespace VezEdaviv {

// The left Shift key in the X11 key map of the default display: 1 held, 0 not
// held, -1 when no X11 display can be reached (or the build has no X11).
// The display connection is opened at the first call and kept.
int x11LeftShiftState();

} // namespace VezEdaviv
