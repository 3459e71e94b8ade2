/*
 * Moves values between Qt and Python dictionaries through the library's Python interface. The
 * readers answer a default and the writers do nothing when the interface or a real dictionary is
 * missing. pySettingsGroupToDict builds on pyDictSetVariant to copy a settings group, with its
 * subgroups, into nested dictionaries.
 */
#include "base/PyDict.h"

#include "base/LibraryContext.h"

#include <QSettings>
#include <QStringList>

#include <limits>

namespace {

RororizideraInterface* pyDictBridge()
{
    // Fetched anew on each call, since there may be no library context yet or no longer.
    LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->rororizidera() : nullptr;
}

// The item under key, or null when there is no interface, no dictionary or no such key.
PyObject* pyDictItem(RororizideraInterface* py, PyObject* dict, const char* key)
{
    if (!py || !dict || !key || !py->pyDictCheck(dict))
        return nullptr;
    return py->pyDictGetItemString(dict, key);
}

} // namespace

int pyDictGetInt(PyObject* dict, const char* key, int def)
{
    RororizideraInterface* py = pyDictBridge();
    PyObject* item = pyDictItem(py, dict, key);
    // A non-null item implies a non-null py, so py needs no test of its own.
    if (!item || !py->pyIntCheck(item))
        return def;
    const qint64 value = py->pyIntAsLong(item);
    // A value that does not fit an int gives the default instead of wrapping: 2147483648 would
    // otherwise become negative.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return def;
    return int(value);
}

std::string pyDictGetString(PyObject* dict, const char* key)
{
    RororizideraInterface* py = pyDictBridge();
    PyObject* item = pyDictItem(py, dict, key);
    if (!item || !py->pyStringCheck(item))
        return std::string();
    const char* text = py->pyStringAsString(item);
    if (!text)
        return std::string();
    const qint64 size = py->pyStringSize(item);
    // The explicit size keeps zero bytes inside the text; without a positive size the text is read
    // up to its first zero byte.
    return size > 0 ? std::string(text, size_t(size)) : std::string(text);
}

void pyDictSetVariant(PyObject* dict, const char* key, const QVariant& value)
{
    RororizideraInterface* py = pyDictBridge();
    if (!py || !dict || !key || !py->pyDictCheck(dict))
        return;
    PyObject* object = nullptr;
    // Compared as int because several of the cases, such as Long and Short, exist only in
    // QMetaType and not in QVariant's own type enumeration.
    switch (int(value.type())) {
    case QMetaType::Bool:
        object = py->pyIntFromLong(value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        object = py->pyIntFromLong(value.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // The interface takes signed 64-bit numbers, so larger values saturate at 2^63 - 1 instead
        // of turning negative.
        object = py->pyIntFromLong(u > qulonglong(std::numeric_limits<qint64>::max())
                                       ? std::numeric_limits<qint64>::max() : qint64(u));
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        object = py->pyFloatFromDouble(value.toDouble());
        break;
    case QMetaType::QString: {
        // The named byte array keeps the buffer alive during the call; a pointer into a temporary
        // would dangle.
        const QByteArray utf8 = value.toString().toUtf8();
        object = py->pyStringFromStringAndSize(utf8.constData(), utf8.size());
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        object = py->pyBytesFromStringAndSize(bytes.constData(), bytes.size());
        break;
    }
    default:
        // Other types, such as lists, dates and invalid values, are skipped and the dictionary
        // stays as it was.
        return;
    }
    if (object)
        py->pyDictSetItemString(dict, key, object);   // takes the object's reference
}

void pySettingsGroupToDict(QSettings& settings, PyObject* parent, const QString& group)
{
    RororizideraInterface* py = pyDictBridge();
    if (!py || !parent || !py->pyDictCheck(parent))
        return;
    // Relative to the group already open, so the recursion reaches "a/b" by opening "a" and then
    // "b". The tests above return before this point, so each beginGroup meets its endGroup.
    settings.beginGroup(group);
    PyObject* dict = py->pyDictNew();
    if (dict) {
        const QStringList keys = settings.childKeys();
        for (const QString& key : keys)
            pyDictSetVariant(dict, key.toUtf8().constData(), settings.value(key));
        const QStringList groups = settings.childGroups();
        for (const QString& child : groups)
            pySettingsGroupToDict(settings, dict, child);
        // Attached only after it is filled. The parent takes over the reference, so dict must not
        // be released here.
        py->pyDictSetItemString(parent, group.toUtf8().constData(), dict);   // takes the dictionary
    }
    // Runs even when no dictionary could be created; otherwise the caller would go on reading in
    // the wrong group.
    settings.endGroup();
}
