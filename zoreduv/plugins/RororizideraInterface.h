#pragma once

#include <QString>
#include <QtGlobal>
#include <QtPlugin>

// The interpreter's object type, opaque to the library: the library never
// looks inside an interpreter object and includes no interpreter header.
// (The bridge plug-in, which does include them, sees the same type.)
typedef struct _object PyObject;

// One entry of a module's function table as the library hands it to
// pyInitModule: the bridge plug-in copies the entries, so the table only has
// to live during that call. The table ends with an entry whose name is null.
struct RororizideraMethod
{
    typedef PyObject* (*Function)(PyObject* self, PyObject* args);

    const char* name;    // UTF-8
    Function function;
    int flags;           // one of the calling conventions below
    const char* doc;     // UTF-8, may be null
};

// Calling conventions of RororizideraMethod::flags: the function receives the
// tuple of positional arguments, or no arguments at all (args is then null).
enum RororizideraCalling {
    RororizideraPositionalArgs = 0x0001,
    RororizideraNoArgs = 0x0004
};

// The score library's only way to the embedded Python 3 interpreter: the
// bridge plug-in "Rororizidera" links the Python runtime and offers one
// object implementing this interface; every operation passes to one call of
// the runtime's embedding interface. The order of the fifty operations is the
// binary contract between library and plug-in: never reorder them, never add
// a virtual destructor.
//
// Conventions of all operations:
// - Texts are NUL-terminated UTF-8 in both directions; a Python `str` is
//   made from UTF-8 (bytes that are not UTF-8 become U+FFFD) and read as UTF-8.
// - Integers are 64-bit and cross as Python `int`; a `bool` counts as `int`.
// - Object results carry the reference semantics of the wrapped call: new
//   or borrowed, as noted per operation. The library holds no references of
//   its own and has no way to release one, so every store hands its objects
//   over: the set-item operations 22, 23, 39, 43 and 48 take the references of
//   the objects they store (also when the store fails). A failure result
//   (null, -1) is passed through with the interpreter's error indicator set
//   as the runtime sets it.
// - The variadic operations 19 and 31 take the runtime's format codes ("s"
//   UTF-8 text, "i" int, "L" 64-bit int, "n" and "#" lengths as qint64,
//   "d" double, "O" object, ...).
// - Module functions (pyInitModule) that return an object while an error is
//   still set (a function that answers with its default after an argument
//   error) leave no error behind: the plug-in clears it. A function that
//   returns null lets the error stand, or raises SystemError when none is set.
class RororizideraInterface
{
public:
    // 0: the version of the Python runtime, e.g. "3.11.2 (64bit)"
    virtual QString pythonVersion() = 0;
    // 1, 2: the False and True objects (borrowed)
    virtual PyObject* pyFalse() = 0;
    virtual PyObject* pyTrue() = 0;
    // 3: starts the interpreter from a fresh configuration: the home folder of
    // pySetPythonHome (empty: the runtime's own), the argument list of an
    // earlier pySysSetArgv, no bytecode files written, the host's signal
    // handlers left alone
    virtual void pyInitialize() = 0;
    // 4: non-zero while an interpreter exists
    virtual int pyIsInitialized() = 0;
    // 5: sys.argv from UTF-8 texts (kept for the next start when no
    // interpreter runs yet)
    virtual void pySysSetArgv(int argc, const char* const* argv) = 0;
    // 6: the module of that name, created empty when missing (borrowed)
    virtual PyObject* pyImportAddModule(const char* name) = 0;
    // 7: creates the module with the functions of the table (ended by an
    // entry with a null name) and enters it in sys.modules (borrowed)
    virtual PyObject* pyInitModule(const char* name, const RororizideraMethod* methods) = 0;
    // 8 to 11: the module search path, the installation prefixes and the
    // home folder as UTF-8 texts (owned by the plug-in, valid until the next
    // call of the same operation)
    virtual const char* pyGetPath() = 0;
    virtual const char* pyGetPrefix() = 0;
    virtual const char* pyGetExecPrefix() = 0;
    virtual const char* pyGetPythonHome() = 0;
    // 12: the home folder for the next pyInitialize (copied; empty or null:
    // the runtime's own)
    virtual void pySetPythonHome(const char* home) = 0;
    // 13: compiles UTF-8 source (coding lines are ignored) and runs it in the
    // main module; 0, or -1 after an uncaught exception (traceback to
    // sys.stderr)
    virtual int pyRunSimpleString(const char* source) = 0;
    // 14: ends the interpreter
    virtual void pyFinalize() = 0;
    // 15: 0 when the runtime knows the codec, else -1 (no error left set);
    // Python 3 has no changeable default encoding, so nothing else happens
    virtual int pyUnicodeSetDefaultEncoding(const char* codec) = 0;
    // 16: a handle: a capsule named `kind` (a text that lives as long as the
    // process) that carries the pointer and a generation; a null pointer
    // gives None (new reference)
    virtual PyObject* pyCObjectFromVoidPtr(void* pointer, const char* kind, qint64 generation) = 0;
    // 17: the pointer of a capsule named `kind` and, when wanted, its
    // generation; null for None, for any other object and for a capsule of
    // another kind (no error left set)
    virtual void* pyCObjectAsVoidPtr(PyObject* object, const char* kind, qint64* generation) = 0;
    // 18: a tuple of that size (new)
    virtual PyObject* pyTupleNew(qint64 size) = 0;
    // 19: parses an argument tuple by the format; non-zero on success
    virtual int pyArgParseTuple(PyObject* args, const char* format, ...) = 0;
    // 20: 1 for a tuple or subclass, else 0
    virtual int pyTupleCheck(PyObject* object) = 0;
    // 21, 22: tuple items (borrowed; stolen)
    virtual PyObject* pyTupleGetItem(PyObject* tuple, qint64 index) = 0;
    virtual int pyTupleSetItem(PyObject* tuple, qint64 index, PyObject* item) = 0;
    // 23: the same store with type and range checked; a failed store drops
    // the item (its reference is still taken) and leaves the error set
    virtual void pyTupleSetItemRaw(PyObject* tuple, qint64 index, PyObject* item) = 0;
    // 24: 1 for an object that offers numeric conversion
    virtual int pyNumberCheck(PyObject* object) = 0;
    // 25, 26: int objects; reading saturates at the 64-bit range and gives 0
    // for an object that is no integer (no error left set in either case)
    virtual PyObject* pyIntFromLong(qint64 value) = 0;
    virtual qint64 pyIntAsLong(PyObject* object) = 0;
    // 27: the length of a sized object (-1 with the error set otherwise)
    virtual qint64 pyObjectSize(PyObject* object) = 0;
    // 28: 1 for an `int` or subclass (a `bool` counts), else 0
    virtual int pyIntCheck(PyObject* object) = 0;
    // 29, 30: integers carrying pointers
    virtual PyObject* pyLongFromVoidPtr(void* pointer) = 0;
    virtual void* pyLongAsVoidPtr(PyObject* object) = 0;
    // 31: builds a value by the format (new)
    virtual PyObject* pyBuildValue(const char* format, ...) = 0;
    // 32 to 36: `str` objects from and to UTF-8; the size is that of the
    // UTF-8 form; the text read is owned by the object
    virtual PyObject* pyStringFromString(const char* text) = 0;
    virtual PyObject* pyStringFromStringAndSize(const char* text, qint64 size) = 0;
    virtual qint64 pyStringSize(PyObject* object) = 0;
    virtual int pyStringCheck(PyObject* object) = 0;
    virtual const char* pyStringAsString(PyObject* object) = 0;
    // 37, 38: float objects
    virtual PyObject* pyFloatFromDouble(double value) = 0;
    virtual double pyFloatAsDouble(PyObject* object) = 0;
    // 39 to 43: dictionaries (set-item takes the key's and value's references;
    // get-item is borrowed and null without an error for a missing key or an
    // object that is no dictionary)
    virtual int pyDictSetItem(PyObject* dict, PyObject* key, PyObject* value) = 0;
    virtual PyObject* pyDictNew() = 0;
    virtual int pyDictCheck(PyObject* object) = 0;
    virtual PyObject* pyDictGetItemString(PyObject* dict, const char* key) = 0;
    virtual int pyDictSetItemString(PyObject* dict, const char* key, PyObject* value) = 0;
    // 44 to 48: lists (get-item borrowed, set-item steals)
    virtual PyObject* pyListNew(qint64 size) = 0;
    virtual int pyListCheck(PyObject* object) = 0;
    virtual qint64 pyListSize(PyObject* list) = 0;
    virtual PyObject* pyListGetItem(PyObject* list, qint64 index) = 0;
    virtual int pyListSetItem(PyObject* list, qint64 index, PyObject* item) = 0;
    // 49: the plug-in's stored text (empty)
    virtual QString storedText() = 0;
    // 50 to 52: byte strings (a new reference; the bytes stay the object's)
    virtual PyObject* pyBytesFromStringAndSize(const char* data, qint64 size) = 0;
    virtual int pyBytesCheck(PyObject* object) = 0;
    virtual const char* pyBytesAsStringAndSize(PyObject* object, qint64* size) = 0;

protected:
    // Never deleted through the interface: the plug-in's loader owns the object.
    ~RororizideraInterface() = default;
};

#define ZoreduvRororizideraInterface_iid "example.zovadav-software.Zoreduv.RororizideraInterface"
Q_DECLARE_INTERFACE(RororizideraInterface, ZoreduvRororizideraInterface_iid)
