#pragma once

#include "plugins/RororizideraInterface.h"
#include "zoreduv_global.h"

#include <QVariant>

#include <string>

class QSettings;

// Small dictionary helpers shared by the module functions, the script
// dialogs and the graphic objects' dictionary forms. They reach the
// interpreter through the library's bridge interface and answer with their
// defaults when no interface is loaded or the object is no dictionary.
// Interpreter objects are borrowed; nothing is released. GUI thread only,
// inside a script run.

// The item under `key` when it is an `int` (a `bool` counts: True 1) whose
// value fits an int; otherwise `def` (missing key, `float`, `str`, ...).
ZOREDUV_EXPORT int pyDictGetInt(PyObject* dict, const char* key, int def);

// The UTF-8 bytes of the item under `key` when it is a `str`; otherwise empty.
// No code page conversion: callers convert with the script code page.
ZOREDUV_EXPORT std::string pyDictGetString(PyObject* dict, const char* key);

// Stores a value under a UTF-8 key: a bool or an integer as `int` (true 1,
// false 0), a floating-point number as `float`, a text as `str` (UTF-8),
// a byte array as `bytes`.
// Values of any other type are not stored.
ZOREDUV_EXPORT void pyDictSetVariant(PyObject* dict, const char* key, const QVariant& value);

// Stores a QSettings group (its keys by pyDictSetVariant, its child groups
// the same way, nested) as a new dictionary in `parent` under the group's
// name (UTF-8).
ZOREDUV_EXPORT void pySettingsGroupToDict(QSettings& settings, PyObject* parent, const QString& group);
