// A stand-in for the Python bridge plug-in: no interpreter, only the objects
// the dictionary forms use (int, float, str, bytes, dict and list), kept in a pool
// that lives as long as the plug-in. Everything that would run Python does
// nothing and answers with failure.
#include "plugins/RororizideraInterface.h"

#include <QObject>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One struct serves for all kinds, and "kind" tells which field counts: i for Int, d for Float, s
// for Str and Bytes, entries for Dict, items for List and Tuple. The pointers in entries and items
// do not own their objects. It must be called _object because that is the type behind the
// interface's PyObject.
struct _object
{
    enum Kind { Int, Float, Str, Dict, List, Tuple, Bytes };
    explicit _object(Kind k) : kind(k) {}
    Kind kind;
    qint64 i = 0;
    double d = 0.0;
    std::string s;
    std::vector<std::pair<std::string, _object*>> entries;   // dict items in the order stored
    std::vector<_object*> items;                              // list and tuple items
};

class ZoreduvTestRororizidera : public QObject, public RororizideraInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoreduvRororizideraInterface_iid)
    Q_INTERFACES(RororizideraInterface)

public:
    QString pythonVersion() override { return QStringLiteral("3.0 (test stand-in)"); }
    // False and true are plain Int objects with the values 0 and 1, held as members outside the
    // pool, so pyIntCheck accepts them too.
    PyObject* pyFalse() override { return &m_false; }
    PyObject* pyTrue() override { return &m_true; }
    void pyInitialize() override {}
    // Reports a running interpreter from the start, without any call to pyInitialize.
    int pyIsInitialized() override { return 1; }
    void pySysSetArgv(int, const char* const*) override {}
    PyObject* pyImportAddModule(const char*) override { return nullptr; }
    PyObject* pyInitModule(const char*, const RororizideraMethod*) override { return nullptr; }
    const char* pyGetPath() override { return ""; }
    const char* pyGetPrefix() override { return ""; }
    const char* pyGetExecPrefix() override { return ""; }
    const char* pyGetPythonHome() override { return ""; }
    void pySetPythonHome(const char*) override {}
    int pyRunSimpleString(const char*) override { return -1; }
    void pyFinalize() override {}
    int pyUnicodeSetDefaultEncoding(const char*) override { return -1; }
    PyObject* pyCObjectFromVoidPtr(void*, const char*, qint64) override { return nullptr; }
    void* pyCObjectAsVoidPtr(PyObject*, const char*, qint64*) override { return nullptr; }
    PyObject* pyTupleNew(qint64 size) override { return sized(_object::Tuple, size); }
    int pyArgParseTuple(PyObject*, const char*, ...) override { return 0; }
    int pyTupleCheck(PyObject* o) override { return is(o, _object::Tuple); }
    PyObject* pyTupleGetItem(PyObject* t, qint64 index) override { return item(t, _object::Tuple, index); }
    int pyTupleSetItem(PyObject* t, qint64 index, PyObject* v) override { return store(t, _object::Tuple, index, v); }
    void pyTupleSetItemRaw(PyObject* t, qint64 index, PyObject* v) override { store(t, _object::Tuple, index, v); }
    int pyNumberCheck(PyObject* o) override { return is(o, _object::Int) || is(o, _object::Float); }
    PyObject* pyIntFromLong(qint64 value) override
    {
        _object* o = make(_object::Int);
        o->i = value;
        return o;
    }
    // A wrong kind and a stored 0 give the same answer; a caller that has to tell them apart asks
    // pyIntCheck first.
    qint64 pyIntAsLong(PyObject* o) override { return is(o, _object::Int) ? o->i : 0; }
    // Counts entries, items or bytes, depending on the kind. Other kinds, Bytes among them, answer
    // -1.
    qint64 pyObjectSize(PyObject* o) override
    {
        if (is(o, _object::Dict))
            return qint64(o->entries.size());
        if (is(o, _object::List) || is(o, _object::Tuple))
            return qint64(o->items.size());
        if (is(o, _object::Str))
            return qint64(o->s.size());
        return -1;
    }
    int pyIntCheck(PyObject* o) override { return is(o, _object::Int); }
    // The address is kept as an ordinary Int, and pyLongAsVoidPtr turns it back. An object of
    // another kind comes back as a null pointer.
    PyObject* pyLongFromVoidPtr(void* p) override { return pyIntFromLong(qint64(reinterpret_cast<quintptr>(p))); }
    void* pyLongAsVoidPtr(PyObject* o) override { return reinterpret_cast<void*>(quintptr(pyIntAsLong(o))); }
    PyObject* pyBuildValue(const char*, ...) override { return nullptr; }
    PyObject* pyStringFromString(const char* text) override { return text ? pyStringFromStringAndSize(text, -1) : nullptr; }
    // A negative size means that the text runs to its terminating zero; otherwise exactly that
    // many bytes are copied, zeros included. Without text the string stays empty, whatever the
    // size.
    PyObject* pyStringFromStringAndSize(const char* text, qint64 size) override
    {
        _object* o = make(_object::Str);
        if (text)
            o->s = size < 0 ? std::string(text) : std::string(text, size_t(size));
        return o;
    }
    // The size is in bytes, not characters, so "ü" in UTF-8 counts as 2.
    qint64 pyStringSize(PyObject* o) override { return is(o, _object::Str) ? qint64(o->s.size()) : -1; }
    int pyStringCheck(PyObject* o) override { return is(o, _object::Str); }
    // The pointer leads into the object itself. It stays valid as long as the plug-in, since
    // nothing here changes a string once it is made.
    const char* pyStringAsString(PyObject* o) override { return is(o, _object::Str) ? o->s.c_str() : nullptr; }
    PyObject* pyFloatFromDouble(double value) override
    {
        _object* o = make(_object::Float);
        o->d = value;
        return o;
    }
    // An Int is converted, so a form may store 2 where 2.0 is expected. The failure value -1.0 is
    // also a possible number.
    double pyFloatAsDouble(PyObject* o) override
    {
        if (is(o, _object::Float))
            return o->d;
        if (is(o, _object::Int))
            return double(o->i);
        return -1.0;
    }
    // Only Str keys are accepted. The key is passed on as a C string, so it ends at its first zero
    // byte.
    int pyDictSetItem(PyObject* dict, PyObject* key, PyObject* value) override
    {
        return is(key, _object::Str) ? pyDictSetItemString(dict, key->s.c_str(), value) : -1;
    }
    PyObject* pyDictNew() override { return make(_object::Dict); }
    int pyDictCheck(PyObject* o) override { return is(o, _object::Dict); }
    // A null result means a missing key, a null key or an object that is no dict. It cannot mean a
    // stored null, because the setter refuses null values.
    PyObject* pyDictGetItemString(PyObject* dict, const char* key) override
    {
        if (!is(dict, _object::Dict) || !key)
            return nullptr;
        for (const auto& entry : dict->entries)
            if (entry.first == key)
                return entry.second;
        return nullptr;
    }
    // An existing key keeps its place and only its value changes: storing a, b and then a again
    // leaves the order a, b. The key text is copied, while the value is kept as a pointer.
    int pyDictSetItemString(PyObject* dict, const char* key, PyObject* value) override
    {
        if (!is(dict, _object::Dict) || !key || !value)
            return -1;
        for (auto& entry : dict->entries) {
            if (entry.first == key) {
                entry.second = value;
                return 0;
            }
        }
        dict->entries.emplace_back(key, value);
        return 0;
    }
    // The slots start as null pointers and must be filled with pyListSetItem; until then
    // pyListGetItem returns null for them.
    PyObject* pyListNew(qint64 size) override { return sized(_object::List, size); }
    int pyListCheck(PyObject* o) override { return is(o, _object::List); }
    qint64 pyListSize(PyObject* o) override { return is(o, _object::List) ? qint64(o->items.size()) : -1; }
    PyObject* pyListGetItem(PyObject* l, qint64 index) override { return item(l, _object::List, index); }
    int pyListSetItem(PyObject* l, qint64 index, PyObject* v) override { return store(l, _object::List, index, v); }
    QString storedText() override { return QString(); }
    // Unlike for strings, a negative size is refused, since bytes may contain zeros and have no
    // terminator to search for.
    PyObject* pyBytesFromStringAndSize(const char* data, qint64 size) override
    {
        if (size < 0)
            return nullptr;
        _object* o = make(_object::Bytes);
        if (data)
            o->s = std::string(data, size_t(size));
        return o;
    }
    int pyBytesCheck(PyObject* o) override { return is(o, _object::Bytes); }
    // The size goes out separately because the data may contain zero bytes. For another kind of
    // object, *size is left untouched.
    const char* pyBytesAsStringAndSize(PyObject* o, qint64* size) override
    {
        if (!is(o, _object::Bytes))
            return nullptr;
        if (size)
            *size = qint64(o->s.size());
        return o->s.data();
    }

private:
    // The null test comes first, so the methods that check through here answer a null or wrong
    // object with their failure value instead of reading from it.
    static bool is(const PyObject* o, _object::Kind kind) { return o && o->kind == kind; }
    // The pool is the sole owner and there is no reference counting. One object can therefore sit
    // in several lists or dicts and is still released only once, together with the plug-in.
    _object* make(_object::Kind kind)
    {
        m_pool.emplace_back(new _object(kind));
        return m_pool.back().get();
    }
    // A negative size is treated as 0 and gives an empty object, not a failure.
    _object* sized(_object::Kind kind, qint64 size)
    {
        _object* o = make(kind);
        o->items.assign(size_t(qMax<qint64>(0, size)), nullptr);
        return o;
    }
    static _object* item(PyObject* o, _object::Kind kind, qint64 index)
    {
        if (!is(o, kind) || index < 0 || index >= qint64(o->items.size()))
            return nullptr;
        return o->items[size_t(index)];
    }
    // Replaces a slot but never grows the object: with size 2 the indexes 0 and 1 work, and 2
    // gives -1. The replaced object stays in the pool.
    static int store(PyObject* o, _object::Kind kind, qint64 index, PyObject* value)
    {
        if (!is(o, kind) || index < 0 || index >= qint64(o->items.size()))
            return -1;
        o->items[size_t(index)] = value;
        return 0;
    }

    std::deque<std::unique_ptr<_object>> m_pool;
    _object m_false{_object::Int};
    // The constructor sets only the kind, so the value 1 comes from a static function, which can
    // run before the plug-in object is complete.
    _object m_true = trueObject();
    static _object trueObject()
    {
        _object o(_object::Int);
        o.i = 1;
        return o;
    }
};

#include "zoreduv_test_rororizidera.moc"
