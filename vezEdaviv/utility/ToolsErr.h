#pragma once

#include <QString>

namespace VezEdaviv {

// The toolkit's fatal error message for broken invariants ("Class::method -
// text"): a critical box titled "Schwerer Fehler" (context
// "VezEdaviv::Tools_ERR"), nothing logged, then the process ends with exit
// code 1. Goes through the shared fatal-report helper like the program's and
// the score library's reporters. Never returns.
[[noreturn]] void Tools_ERR(const QString& message);

} // namespace VezEdaviv
