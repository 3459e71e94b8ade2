#pragma once

#include "zoreduv_global.h"

#include <QString>

// What objects reached from a running script need of the script runner: the
// script's folder and its error file. Defined with the runner
// (python/ZoreduvPyRunner.cpp).

// The running (or last) script's folder with its trailing "/".
ZOREDUV_EXPORT QString currentScriptFolder();
// Appends a message (UTF-8) to the error file; nothing when it cannot be opened.
ZOREDUV_EXPORT void appendScriptError(const QString& message);
