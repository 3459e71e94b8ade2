#pragma once

#include "plugins/RororizideraInterface.h"
#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>

// The embedded module "zovadav": its function table (in registration order,
// ended by an entry with a null name) and the conventions its functions
// share. Every function runs only inside a script run, on the GUI thread.
//
// Conventions: arguments are parsed with pyArgParseTuple; a call whose
// arguments do not fit, or whose handle is null or no handle, returns the
// function's default result and changes nothing (the bridge then clears the
// parser's error, so the script sees the default and no error). Texts pass
// as UTF-8.
ZOREDUV_EXPORT const RororizideraMethod* zovadavMethodTable();

// The bridge of the running library, null without one.
ZOREDUV_EXPORT RororizideraInterface* pyBridge();

// A text from a script and back (UTF-8, as every text of the bridge).
ZOREDUV_EXPORT QString fromScriptText(const char* text);
ZOREDUV_EXPORT QByteArray toScriptText(const QString& text);
