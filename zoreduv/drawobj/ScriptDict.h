#pragma once

#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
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
// A list item of numbers (ints or floats); an entry of another type reads as 0.
ZOREDUV_EXPORT bool scriptDictNumberList(PyObject* dict, const char* key, QVector<double>& values);
// Stores a list of floats.
ZOREDUV_EXPORT void scriptDictSetNumberList(PyObject* dict, const char* key, const QVector<double>& values);
// The item as a plain value: an int as a 64-bit integer, a float as a double, a str
// as a string; an invalid value for a missing item or one of any other type.
ZOREDUV_EXPORT QVariant scriptDictValue(PyObject* dict, const char* key);
// A dict item (borrowed; null when missing or of another type).
ZOREDUV_EXPORT PyObject* scriptDictSubDict(PyObject* dict, const char* key);
// Stores a dictionary under key (nothing for a null value).
ZOREDUV_EXPORT void scriptDictSetSubDict(PyObject* dict, const char* key, PyObject* value);
// The entries of a list item (borrowed); false when missing or no list.
ZOREDUV_EXPORT bool scriptDictObjectList(PyObject* dict, const char* key, QVector<PyObject*>& entries);
// Stores a list of objects (the list takes them over; null entries are left out).
ZOREDUV_EXPORT void scriptDictSetObjectList(PyObject* dict, const char* key, const QVector<PyObject*>& entries);
// The str under "type" of a dictionary; empty when it has none.
ZOREDUV_EXPORT QString scriptDictTypeName(PyObject* dict);
