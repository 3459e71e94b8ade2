// The Python runtime's headers come first: Qt's keyword macros must not
// reach them.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Rororizidera.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The function table of one module as the plug-in keeps it: the runtime's
// records point at our trampoline; each function's capsule carries the
// library's function.
struct RororizideraModuleTable
{
    std::string moduleName;
    // The records in defs point into these strings and into docs, so neither vector may change
    // once defs is filled.
    std::vector<std::string> names;
    std::vector<std::string> docs;
    // Shares its index with names, docs, flags and defs.
    std::vector<RororizideraMethod::Function> functions;
    std::vector<int> flags;
    // Python function objects keep the address of their entry, so this vector must not be resized
    // after use.
    std::vector<PyMethodDef> defs;
};

namespace {

// A capsule keeps this pointer rather than a copy, so the text must live as long as the process.
const char* const functionCapsuleName = "zoreduv.function";

// Calls the library's function. One that answers with an object while an
// error is still set (its default after an argument error) leaves no error
// behind; one that answers null keeps the error (or the runtime raises
// SystemError when it set none).
PyObject* trampoline(PyObject* self, PyObject* args)
{
    // self is the capsule that pyInitModule bound to the function, not a module. A mismatch leaves
    // a Python error set.
    void* pointer = PyCapsule_GetPointer(self, functionCapsuleName);
    if (!pointer)
        return nullptr;
    auto function = reinterpret_cast<RororizideraMethod::Function>(pointer);
    // The library's function gets null for self. For a function registered without arguments args
    // is null as well, which pyArgParseTuple accepts.
    PyObject* result = function(nullptr, args);
    if (result && PyErr_Occurred())
        PyErr_Clear();
    return result;
}

// The runtime's C extension modules expect its symbols in the global scope,
// while the plug-in loader opens the plug-in (and so the runtime) locally.
void promoteRuntimeSymbols()
{
    static bool done = false;
    if (done)
        return;
    // Set before the attempt, so a failed one isn't repeated.
    done = true;
    Dl_info info;
    // RTLD_NOLOAD reopens the library that is already loaded, only to widen its visibility; no
    // second runtime can come in. The handle is kept open on purpose of lasting effect, so there
    // is no dlclose.
    if (dladdr(reinterpret_cast<void*>(&Py_IsInitialized), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD);
}

QByteArray wideToUtf8(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text).toUtf8() : QByteArray();
}

// Compares the name and, in order, each function, method name and flag. Doc texts are left out, so
// a table that differs only there counts as the same.
bool sameTable(const RororizideraModuleTable& table, const char* name, const RororizideraMethod* methods)
{
    if (table.moduleName != name)
        return false;
    size_t i = 0;
    for (; methods[i].name; ++i) {
        // The bound is tested first because it guards the three lookups after it.
        if (i >= table.functions.size() || table.functions[i] != methods[i].function
            || table.names[i] != methods[i].name || table.flags[i] != methods[i].flags)
            return false;
    }
    // Rejects a list that matches but ends early: two methods against a stored three.
    return i == table.functions.size();
}

// Answers a new reference. Malformed UTF-8 turns into replacement characters instead of raising,
// and null text gives an empty str whatever the size.
PyObject* utf8ToStr(const char* text, Py_ssize_t size)
{
    return PyUnicode_DecodeUTF8(text ? text : "", text ? size : 0, "replace");
}

} // namespace

Rororizidera::Rororizidera(QObject* parent)
    : QObject(parent)
{
}

Rororizidera::~Rororizidera() = default;

QString Rororizidera::pythonVersion()
{
    const QString full = QString::fromUtf8(Py_GetVersion());
    // The runtime's text starts with the version number, followed by a space and build details.
    const QString number = full.section(QLatin1Char(' '), 0, 0);
    return QStringLiteral("%1 (%2bit)").arg(number).arg(int(sizeof(void*) * 8));
}

PyObject* Rororizidera::pyFalse()
{
    // Borrowed: no reference is added, so a caller that needs its own must take it.
    return Py_False;
}

PyObject* Rororizidera::pyTrue()
{
    return Py_True;
}

void Rororizidera::pyInitialize()
{
    if (Py_IsInitialized())
        return;
    // Comes before the start, since importing site may already load extension modules that need
    // the symbols.
    promoteRuntimeSymbols();

    PyConfig config;
    // The isolated configuration ignores PYTHON* environment variables and the user's site folder;
    // the fields below adjust the rest.
    PyConfig_InitIsolatedConfig(&config);
    config.write_bytecode = 0;
    // Signals such as Ctrl+C stay with the host program.
    config.install_signal_handlers = 0;
    // The stored arguments go to sys.argv as they are, and none is taken as an interpreter option.
    config.parse_argv = 0;
    config.site_import = 1;
    config.buffered_stdio = 0;
    PyStatus status = PyStatus_Ok();
    if (!m_home.isEmpty()) {
        const std::wstring home = QString::fromUtf8(m_home).toStdWString();
        status = PyConfig_SetString(&config, &config.home, home.c_str());
    }
    // Each step runs only if the one before succeeded, so status keeps the first failure for the
    // message at the end.
    if (!PyStatus_Exception(status)) {
        std::vector<std::wstring> args;
        for (const QByteArray& arg : m_argv)
            args.push_back(QString::fromUtf8(arg).toStdWString());
        // With no arguments sys.argv becomes [''], the same result pySysSetArgv gives on a running
        // interpreter.
        if (args.empty())
            args.emplace_back();
        // Pointers are taken only after args is complete, because growing the vector could move
        // the strings.
        std::vector<wchar_t*> pointers;
        for (std::wstring& arg : args)
            pointers.push_back(&arg[0]);
        status = PyConfig_SetArgv(&config, Py_ssize_t(pointers.size()), pointers.data());
    }
    if (!PyStatus_Exception(status))
        status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    // A failed start leaves no interpreter: pyIsInitialized tells the caller.
    if (PyStatus_Exception(status) && status.err_msg)
        qWarning("Rororizidera: the Python interpreter could not start: %s", status.err_msg);
}

int Rororizidera::pyIsInitialized()
{
    return Py_IsInitialized();
}

void Rororizidera::pySysSetArgv(int argc, const char* const* argv)
{
    m_argv.clear();
    for (int i = 0; i < argc && argv; ++i)
        m_argv.append(QByteArray(argv[i] ? argv[i] : ""));
    if (!Py_IsInitialized())
        return;
    PyObject* list = PyList_New(0);
    if (!list)
        return;
    for (const QByteArray& arg : m_argv) {
        PyObject* item = utf8ToStr(arg.constData(), arg.size());
        if (item) {
            PyList_Append(list, item);
            // The list took its own reference, so ours is given back.
            Py_DECREF(item);
        }
    }
    if (m_argv.isEmpty()) {
        PyObject* empty = utf8ToStr("", 0);
        PyList_Append(list, empty);
        Py_XDECREF(empty);
    }
    PySys_SetObject("argv", list);
    Py_DECREF(list);
}

PyObject* Rororizidera::pyImportAddModule(const char* name)
{
    // Borrowed reference. An unknown name gets a new empty module; nothing is imported from disk.
    return PyImport_AddModule(name);
}

PyObject* Rororizidera::pyInitModule(const char* name, const RororizideraMethod* methods)
{
    if (!name || !methods)
        return nullptr;
    RororizideraModuleTable* table = nullptr;
    // Reusing a known table keeps m_tables from growing when the same module is registered again,
    // for example after an interpreter restart.
    for (const auto& known : m_tables) {
        if (sameTable(*known, name, methods)) {
            table = known.get();
            break;
        }
    }
    if (!table) {
        auto made = std::make_unique<RororizideraModuleTable>();
        made->moduleName = name;
        for (size_t i = 0; methods[i].name; ++i) {
            made->names.emplace_back(methods[i].name);
            made->docs.emplace_back(methods[i].doc ? methods[i].doc : "");
            made->functions.push_back(methods[i].function);
            made->flags.push_back(methods[i].flags);
        }
        // Names and docs are complete by now. Short strings hold their characters inside the
        // string object, so growing the vectors after c_str() would leave the records pointing at
        // old memory.
        made->defs.resize(made->names.size());
        for (size_t i = 0; i < made->names.size(); ++i) {
            PyMethodDef& def = made->defs[i];
            def.ml_name = made->names[i].c_str();
            def.ml_meth = trampoline;
            // Only the no-arguments flag is looked at; everything else is called with a tuple.
            def.ml_flags = (made->flags[i] & RororizideraNoArgs) ? METH_NOARGS : METH_VARARGS;
            def.ml_doc = made->docs[i].c_str();
        }
        table = made.get();
        // Moving the owner leaves the table itself in place, so the raw pointer stays good.
        m_tables.push_back(std::move(made));
    }

    PyObject* moduleName = PyUnicode_FromString(name);
    if (!moduleName)
        return nullptr;
    PyObject* module = PyModule_NewObject(moduleName);
    if (!module) {
        Py_DECREF(moduleName);
        return nullptr;
    }
    for (size_t i = 0; i < table->defs.size(); ++i) {
        // The capsule becomes the function's self, which is how one trampoline serves every
        // method.
        PyObject* self = PyCapsule_New(reinterpret_cast<void*>(table->functions[i]), functionCapsuleName, nullptr);
        PyObject* function = self ? PyCFunction_NewEx(&table->defs[i], self, moduleName) : nullptr;
        Py_XDECREF(self);
        // PyModule_AddObject takes over the reference only on success, so the failure path must
        // release function itself.
        if (!function || PyModule_AddObject(module, table->defs[i].ml_name, function) < 0) {
            Py_XDECREF(function);
            Py_DECREF(module);
            Py_DECREF(moduleName);
            return nullptr;
        }
    }
    Py_DECREF(moduleName);
    PyObject* modules = PyImport_GetModuleDict();
    const int stored = PyDict_SetItemString(modules, name, module);
    // sys.modules holds its own reference now, so the module outlives this release.
    Py_DECREF(module);
    if (stored < 0)
        return nullptr;
    return PyDict_GetItemString(modules, name);
}

const char* Rororizidera::pyGetPath()
{
    // The member keeps the converted bytes alive: the pointer is good until the next call of this
    // method. The three getters below work the same way, each with its own member.
    m_path = wideToUtf8(Py_GetPath());
    return m_path.constData();
}

const char* Rororizidera::pyGetPrefix()
{
    m_prefix = wideToUtf8(Py_GetPrefix());
    return m_prefix.constData();
}

const char* Rororizidera::pyGetExecPrefix()
{
    m_execPrefix = wideToUtf8(Py_GetExecPrefix());
    return m_execPrefix.constData();
}

const char* Rororizidera::pyGetPythonHome()
{
    // Asks the runtime, not m_home, so a folder just set doesn't show here through the member.
    m_pythonHome = wideToUtf8(Py_GetPythonHome());
    return m_pythonHome.constData();
}

void Rororizidera::pySetPythonHome(const char* home)
{
    // Read by the next pyInitialize; a running interpreter is not touched. Null clears the
    // setting.
    m_home = QByteArray(home ? home : "");
}

// Runs the source in __main__ and answers 0 on success, -1 on an error or a failing exit code. No
// Python error is left set once the script has run.
int Rororizidera::pyRunSimpleString(const char* source)
{
    if (!source)
        return -1;
    PyObject* main = PyImport_AddModule("__main__");
    if (!main)
        return -1;
    PyObject* globals = PyModule_GetDict(main);
    PyCompilerFlags flags = _PyCompilerFlags_INIT;
    // The text is taken as UTF-8 even if it carries a coding comment that says otherwise.
    flags.cf_flags = PyCF_IGNORE_COOKIE;
    // The same dictionary serves as globals and locals, so names defined by one call are there for
    // the next.
    PyObject* result = PyRun_StringFlags(source, Py_file_input, globals, globals, &flags);
    if (result) {
        Py_DECREF(result);
        return 0;
    }
    // Tested before printing because PyErr_Print would itself end the process on SystemExit.
    if (!PyErr_ExceptionMatches(PyExc_SystemExit)) {
        PyErr_Print();
        return -1;
    }
    // sys.exit() ends the script, never the program: exit code 0 or None
    // counts as success, any other code is reported on sys.stderr.
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // A fetched value need not be an exception instance yet; without this step it might have no
    // "code" attribute.
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* code = value ? PyObject_GetAttrString(value, "code") : nullptr;
    PyErr_Clear();
    int rc = 0;
    // sys.exit(0) and sys.exit() give 0; sys.exit(3) gives -1 and prints "SystemExit: 3"; a text
    // as code also gives -1.
    if (code && code != Py_None && !(PyLong_Check(code) && PyLong_AsLong(code) == 0)) {
        rc = -1;
        PyObject* text = PyObject_Str(code);
        PyObject* err = PySys_GetObject("stderr");
        if (text && err) {
            PyFile_WriteString("SystemExit: ", err);
            PyFile_WriteObject(text, err, Py_PRINT_RAW);
            PyFile_WriteString("\n", err);
        }
        Py_XDECREF(text);
        // Drops an error raised while the message was being made or written.
        PyErr_Clear();
    }
    Py_XDECREF(code);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return rc;
}

void Rororizidera::pyFinalize()
{
    if (Py_IsInitialized())
        Py_FinalizeEx();
}

int Rororizidera::pyUnicodeSetDefaultEncoding(const char* codec)
{
    // Changes no setting: it only answers 0 when the runtime knows the codec, -1 otherwise.
    return codec && PyCodec_KnownEncoding(codec) ? 0 : -1;
}

// Wraps a pointer in a capsule, with the generation number stored in the context slot. The capsule
// has no destructor, so it never frees the pointer, and it keeps kind by address, so that text
// must outlive it.
PyObject* Rororizidera::pyCObjectFromVoidPtr(void* pointer, const char* kind, qint64 generation)
{
    // A capsule can't hold null, so null becomes None.
    if (!pointer)
        Py_RETURN_NONE;
    PyObject* capsule = PyCapsule_New(pointer, kind, nullptr);
    if (capsule && PyCapsule_SetContext(capsule, reinterpret_cast<void*>(intptr_t(generation))) < 0) {
        Py_DECREF(capsule);
        return nullptr;
    }
    return capsule;
}

void* Rororizidera::pyCObjectAsVoidPtr(PyObject* object, const char* kind, qint64* generation)
{
    if (generation)
        *generation = 0;
    // The check raises nothing, so a wrong object or kind simply answers null with generation 0.
    if (!object || !kind || !PyCapsule_IsValid(object, kind))
        return nullptr;
    void* pointer = PyCapsule_GetPointer(object, kind);
    void* context = PyCapsule_GetContext(object);
    PyErr_Clear();
    if (generation)
        *generation = qint64(reinterpret_cast<intptr_t>(context));
    return pointer;
}

PyObject* Rororizidera::pyTupleNew(qint64 size)
{
    return PyTuple_New(Py_ssize_t(size));
}

int Rororizidera::pyArgParseTuple(PyObject* args, const char* format, ...)
{
    PyObject* empty = nullptr;
    // Null stands for "no arguments", as the trampoline passes for such functions; an empty tuple
    // lets the format still be checked.
    if (!args)
        args = empty = PyTuple_New(0);
    va_list list;
    va_start(list, format);
    const int ok = args ? PyArg_VaParse(args, format, list) : 0;
    va_end(list);
    Py_XDECREF(empty);
    return ok;
}

int Rororizidera::pyTupleCheck(PyObject* object)
{
    return object && PyTuple_Check(object) ? 1 : 0;
}

PyObject* Rororizidera::pyTupleGetItem(PyObject* tuple, qint64 index)
{
    // Borrowed reference; an index out of range answers null with IndexError set.
    return PyTuple_GetItem(tuple, Py_ssize_t(index));
}

int Rororizidera::pyTupleSetItem(PyObject* tuple, qint64 index, PyObject* item)
{
    // Takes over the caller's reference to item, even when it fails.
    return PyTuple_SetItem(tuple, Py_ssize_t(index), item);
}

void Rororizidera::pyTupleSetItemRaw(PyObject* tuple, qint64 index, PyObject* item)
{
    // The same checked call as pyTupleSetItem, with the result dropped; the reference to item is
    // consumed here too.
    PyTuple_SetItem(tuple, Py_ssize_t(index), item);
}

int Rororizidera::pyNumberCheck(PyObject* object)
{
    return object && PyNumber_Check(object) ? 1 : 0;
}

PyObject* Rororizidera::pyIntFromLong(qint64 value)
{
    return PyLong_FromLongLong(value);
}

// Never leaves an error: a non-int gives 0, and a value out of range is clamped, so 2**63 gives
// 9223372036854775807. A bool is an int to Python, so True gives 1.
qint64 Rororizidera::pyIntAsLong(PyObject* object)
{
    if (!object || !PyLong_Check(object))
        return 0;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow > 0)
        return std::numeric_limits<qint64>::max();
    if (overflow < 0)
        return std::numeric_limits<qint64>::min();
    // -1 is both a valid value and the error mark; only a set error tells them apart.
    if (value == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return 0;
    }
    return value;
}

qint64 Rororizidera::pyObjectSize(PyObject* object)
{
    if (!object) {
        PyErr_SetString(PyExc_TypeError, "object has no length");
        return -1;
    }
    return PyObject_Size(object);
}

int Rororizidera::pyIntCheck(PyObject* object)
{
    return object && PyLong_Check(object) ? 1 : 0;
}

PyObject* Rororizidera::pyLongFromVoidPtr(void* pointer)
{
    return PyLong_FromVoidPtr(pointer);
}

void* Rororizidera::pyLongAsVoidPtr(PyObject* object)
{
    return PyLong_AsVoidPtr(object);
}

PyObject* Rororizidera::pyBuildValue(const char* format, ...)
{
    va_list list;
    va_start(list, format);
    PyObject* value = Py_VaBuildValue(format, list);
    va_end(list);
    return value;
}

PyObject* Rororizidera::pyStringFromString(const char* text)
{
    // Stops at the first zero byte; pyStringFromStringAndSize keeps zeros within the size.
    return utf8ToStr(text, text ? Py_ssize_t(std::strlen(text)) : 0);
}

PyObject* Rororizidera::pyStringFromStringAndSize(const char* text, qint64 size)
{
    if (size < 0) {
        PyErr_SetString(PyExc_SystemError, "negative size");
        return nullptr;
    }
    return utf8ToStr(text, Py_ssize_t(size));
}

// Counts UTF-8 bytes, not characters: "é" has size 2. This matches the text pyStringAsString hands
// out.
qint64 Rororizidera::pyStringSize(PyObject* object)
{
    Py_ssize_t size = -1;
    if (!object || !PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "str expected");
        return -1;
    }
    if (!PyUnicode_AsUTF8AndSize(object, &size))
        return -1;
    return size;
}

int Rororizidera::pyStringCheck(PyObject* object)
{
    return object && PyUnicode_Check(object) ? 1 : 0;
}

const char* Rororizidera::pyStringAsString(PyObject* object)
{
    if (!object || !PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "str expected");
        return nullptr;
    }
    // The text is cached inside the str object: it lives as long as the object and must not be
    // freed.
    return PyUnicode_AsUTF8(object);
}

PyObject* Rororizidera::pyFloatFromDouble(double value)
{
    return PyFloat_FromDouble(value);
}

double Rororizidera::pyFloatAsDouble(PyObject* object)
{
    // A failure answers -1.0 with an error set, so that value needs a check of the error state.
    return PyFloat_AsDouble(object);
}

// Consumes the references to key and value on every path, unlike PyDict_SetItem, which leaves them
// with the caller.
int Rororizidera::pyDictSetItem(PyObject* dict, PyObject* key, PyObject* value)
{
    int rc = -1;
    if (dict && key && value)
        rc = PyDict_SetItem(dict, key, value);
    else
        PyErr_SetString(PyExc_SystemError, "null argument to pyDictSetItem");
    Py_XDECREF(key);
    Py_XDECREF(value);
    return rc;
}

PyObject* Rororizidera::pyDictNew()
{
    return PyDict_New();
}

int Rororizidera::pyDictCheck(PyObject* object)
{
    return object && PyDict_Check(object) ? 1 : 0;
}

PyObject* Rororizidera::pyDictGetItemString(PyObject* dict, const char* key)
{
    if (!dict || !key || !PyDict_Check(dict))
        return nullptr;
    // Borrowed reference; a missing key gives null without an error.
    return PyDict_GetItemString(dict, key);
}

int Rororizidera::pyDictSetItemString(PyObject* dict, const char* key, PyObject* value)
{
    int rc = -1;
    if (dict && key && value)
        rc = PyDict_SetItemString(dict, key, value);
    else
        PyErr_SetString(PyExc_SystemError, "null argument to pyDictSetItemString");
    // Only value is consumed, as the key is plain text. A caller that still needs value must hold
    // another reference.
    Py_XDECREF(value);
    return rc;
}

PyObject* Rororizidera::pyListNew(qint64 size)
{
    // The slots start out null, so each must be filled with pyListSetItem before the list reaches
    // Python code.
    return PyList_New(Py_ssize_t(size));
}

int Rororizidera::pyListCheck(PyObject* object)
{
    return object && PyList_Check(object) ? 1 : 0;
}

qint64 Rororizidera::pyListSize(PyObject* list)
{
    return PyList_Size(list);
}

PyObject* Rororizidera::pyListGetItem(PyObject* list, qint64 index)
{
    return PyList_GetItem(list, Py_ssize_t(index));
}

int Rororizidera::pyListSetItem(PyObject* list, qint64 index, PyObject* item)
{
    // Takes over the reference to item and releases the one the slot held before.
    return PyList_SetItem(list, Py_ssize_t(index), item);
}

QString Rororizidera::storedText()
{
    return m_text;
}

PyObject* Rororizidera::pyBytesFromStringAndSize(const char* data, qint64 size)
{
    if (size < 0) {
        PyErr_SetString(PyExc_SystemError, "negative size");
        return nullptr;
    }
    return PyBytes_FromStringAndSize(data, Py_ssize_t(size));
}

int Rororizidera::pyBytesCheck(PyObject* object)
{
    return object && PyBytes_Check(object) ? 1 : 0;
}

// Hands out the object's own buffer, valid while the object lives. The bytes may contain zeros, so
// the size is what marks the end; on a wrong type it isn't written.
const char* Rororizidera::pyBytesAsStringAndSize(PyObject* object, qint64* size)
{
    if (!object || !PyBytes_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "bytes expected");
        return nullptr;
    }
    if (size)
        *size = qint64(PyBytes_Size(object));
    return PyBytes_AsString(object);
}
