#pragma once

#include <QString>

// Fatal error reporter of the program. Every consistency check that finds an
// impossible state builds a message "Class::method - text" (free functions:
// "function - text") and ends here. Never returns: the message goes to the
// debug log as "ERR: ...", a critical message box shows it (on the GUI thread,
// whichever thread reported), and the process ends with exit code 1.
[[noreturn]] void ERR(const QString& message);
