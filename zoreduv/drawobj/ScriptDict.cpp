/*
 * Reads and writes typed items of Python dictionaries through the bridge held by the library
 * context. Readers fetch the item through scriptItem, check its type and only then touch the
 * caller's value. List writers build the whole list before storing it under the key. The bridge is
 * looked up anew in each call, so its absence is an ordinary failure rather than an error.
 */
#include "drawobj/ScriptDict.h"

#include "base/LibraryContext.h"
#include "plugins/RororizideraInterface.h"

#include <limits>

namespace {

RororizideraInterface* scriptBridge()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->rororizidera() : nullptr;
}

PyObject* scriptItem(RororizideraInterface* py, PyObject* dict, const char* key)
{
    // This gate covers the bridge, the dictionary and the key, so a reader that gets an item also
    // knows that its bridge pointer is not null.
    if (!py || !dict || !key || !py->pyDictCheck(dict))
        return nullptr;
    return py->pyDictGetItemString(dict, key);
}

} // namespace

PyObject* scriptDictNew()
{
    RororizideraInterface* py = scriptBridge();
    return py ? py->pyDictNew() : nullptr;
}

PyObject* scriptIntObject(qint64 value)
{
    RororizideraInterface* py = scriptBridge();
    return py ? py->pyIntFromLong(value) : nullptr;
}

bool scriptDictNumber(PyObject* dict, const char* key, double& value)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item)
        return false;
    // Integers are tested first and converted as integers; beyond 2^53 a double may no longer hold
    // the exact value.
    if (py->pyIntCheck(item)) {
        value = double(py->pyIntAsLong(item));
        return true;
    }
    // A string is turned away even if the number check accepts it.
    if (!py->pyNumberCheck(item) || py->pyStringCheck(item))
        return false;
    value = py->pyFloatAsDouble(item);
    return true;
}

bool scriptDictInteger(PyObject* dict, const char* key, qint64& value)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item || !py->pyIntCheck(item))
        return false;
    value = py->pyIntAsLong(item);
    return true;
}

bool scriptDictText(PyObject* dict, const char* key, QString& value)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item || !py->pyStringCheck(item))
        return false;
    const char* text = py->pyStringAsString(item);
    const qint64 size = py->pyStringSize(item);
    // A known size keeps embedded zero characters; -1 makes fromUtf8 read up to the terminating
    // zero. A null text pointer still counts as found and gives an empty string.
    value = text ? QString::fromUtf8(text, size >= 0 ? int(size) : -1) : QString();
    return true;
}

bool scriptDictBytes(PyObject* dict, const char* key, QByteArray& value)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item || !py->pyBytesCheck(item))
        return false;
    qint64 size = 0;
    const char* data = py->pyBytesAsStringAndSize(item, &size);
    // QByteArray is given an int length, so a larger size is refused before the cast could cut it,
    // with the caller's value untouched.
    if (!data || size < 0 || size > qint64(std::numeric_limits<int>::max()))
        return false;
    value = QByteArray(data, int(size));
    return true;
}

bool scriptDictNumberList(PyObject* dict, const char* key, QVector<double>& values)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item || !py->pyListCheck(item))
        return false;
    const qint64 size = py->pyListSize(item);
    // Cleared only after the type check, so a failed read keeps the caller's old list.
    values.clear();
    for (qint64 i = 0; i < size; ++i) {
        PyObject* entry = py->pyListGetItem(item, i);
        // Starting at 0 keeps entries of other types in place, so indexes still match the script's
        // list: [1, "x", 2.5] reads as 1, 0, 2.5.
        double v = 0.0;
        if (entry && py->pyIntCheck(entry))
            v = double(py->pyIntAsLong(entry));
        else if (entry && py->pyNumberCheck(entry) && !py->pyStringCheck(entry))
            v = py->pyFloatAsDouble(entry);
        values.append(v);
    }
    return true;
}

void scriptDictSetNumberList(PyObject* dict, const char* key, const QVector<double>& values)
{
    RororizideraInterface* py = scriptBridge();
    if (!py || !dict || !key || !py->pyDictCheck(dict))
        return;
    PyObject* list = py->pyListNew(values.size());
    // If the list cannot be created, an item already under the key stays as it was.
    if (!list)
        return;
    for (int i = 0; i < values.size(); ++i)
        py->pyListSetItem(list, i, py->pyFloatFromDouble(values.at(i)));
    py->pyDictSetItemString(dict, key, list);
}

QVariant scriptDictValue(PyObject* dict, const char* key)
{
    qint64 integer = 0;
    // The integer read must come first, because scriptDictNumber accepts integers too and would
    // turn 3 into the double 3.0.
    if (scriptDictInteger(dict, key, integer))
        return QVariant(integer);
    double number = 0.0;
    if (scriptDictNumber(dict, key, number))
        return QVariant(number);
    QString text;
    if (scriptDictText(dict, key, text))
        return QVariant(text);
    return QVariant();
}

PyObject* scriptDictSubDict(PyObject* dict, const char* key)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    return item && py->pyDictCheck(item) ? item : nullptr;
}

void scriptDictSetSubDict(PyObject* dict, const char* key, PyObject* value)
{
    RororizideraInterface* py = scriptBridge();
    // A null value does not remove an item already stored under the key.
    if (py && dict && value && py->pyDictCheck(dict))
        py->pyDictSetItemString(dict, key, value);
}

bool scriptDictObjectList(PyObject* dict, const char* key, QVector<PyObject*>& entries)
{
    RororizideraInterface* py = scriptBridge();
    PyObject* item = scriptItem(py, dict, key);
    if (!item || !py->pyListCheck(item))
        return false;
    const qint64 n = py->pyListSize(item);
    entries.clear();
    // The pointers still belong to the script list, so they must not be released here or used
    // after the list drops them.
    for (qint64 i = 0; i < n; ++i)
        entries.append(py->pyListGetItem(item, i));
    return true;
}

void scriptDictSetObjectList(PyObject* dict, const char* key, const QVector<PyObject*>& entries)
{
    RororizideraInterface* py = scriptBridge();
    if (!py || !dict || !py->pyDictCheck(dict))
        return;
    // Nulls are removed before the list is created, because its length is fixed from the count: a,
    // null, b needs two slots, and a skipped slot would stay unfilled.
    QVector<PyObject*> present;
    for (PyObject* e : entries)
        if (e)
            present.append(e);
    PyObject* list = py->pyListNew(present.size());
    if (!list)
        return;
    for (int i = 0; i < present.size(); ++i)
        py->pyListSetItem(list, i, present.at(i));
    py->pyDictSetItemString(dict, key, list);
}

QString scriptDictTypeName(PyObject* dict)
{
    QString name;
    RororizideraInterface* py = scriptBridge();
    if (py && dict && py->pyDictCheck(dict))
        scriptDictText(dict, "type", name);
    return name;
}
