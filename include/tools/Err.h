#pragma once

#include <QString>

// Fatal error reporter of the program. Every consistency check that finds an
// impossible state builds a message "Class::method - text" (free functions:
// "function - text") and ends here. Never returns: the message goes to the
// debug log as "ERR: ...", a critical message box shows it (on the GUI thread,
// whichever thread reported), and the process ends with exit code 1. The work
// is done by the helper that every fatal reporter shares
// (vezEdaviv/fatal/FatalReport.h); a second report on the GUI thread while the
// box is up ends the process at once.
[[noreturn]] void ERR(const QString& message);
