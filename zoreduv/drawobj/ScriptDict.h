#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

typedef struct _object PyObject;

// Typed access to the items of a script dictionary, for the dictionary forms
// of drawing objects and fonts. Everything goes through the library's Python
// bridge; without it, or for an object that is no dictionary, a read finds
// nothing and a write stores nothing. A read answers false, and leaves its
// value alone, when the item is missing or of another type.

// A new empty dictionary (null without the bridge).
ZOREDUV_EXPORT PyObject* scriptDictNew();
// The bridge's integer object of value (null without the bridge).
ZOREDUV_EXPORT PyObject* scriptIntObject(qint64 value);
// An int item (a bool counts) or a float item, as a number.
ZOREDUV_EXPORT bool scriptDictNumber(PyObject* dict, const char* key, double& value);
// An int item (a bool counts).
ZOREDUV_EXPORT bool scriptDictInteger(PyObject* dict, const char* key, qint64& value);
// A str item.
ZOREDUV_EXPORT bool scriptDictText(PyObject* dict, const char* key, QString& value);
// A bytes item.
ZOREDUV_EXPORT bool scriptDictBytes(PyObject* dict, const char* key, QByteArray& value);
// The item as a plain value: an int as a 64-bit integer, a float as a double, a str
// as a string; an invalid value for a missing item or one of any other type.
ZOREDUV_EXPORT QVariant scriptDictValue(PyObject* dict, const char* key);
