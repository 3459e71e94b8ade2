/*
 * Declares the Qt plug-in object through which the host reaches Python without calling the runtime
 * itself. Home folder and arguments are set before pyInitialize, which reads them; modules are
 * registered once the interpreter runs. Most calls pass straight to the runtime and keep its
 * reference rules, while the two dictionary setters consume what they are given. No method takes
 * the interpreter lock, so the calling thread must already hold it wherever the runtime requires
 * it.
 */
#pragma once

#include "plugins/RororizideraInterface.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

// Left incomplete here because its definition needs PyMethodDef from the Python headers.
struct RororizideraModuleTable;

// The Python bridge: one object per process that passes every operation of
// RororizideraInterface to the embedded Python 3 runtime. Besides the
// settings for the next interpreter start (home folder, argument list) it
// keeps only the function tables of the modules it created, which must
// outlive every interpreter that saw them.
class Rororizidera : public QObject, public RororizideraInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoreduvRororizideraInterface_iid)
    Q_INTERFACES(RororizideraInterface)

public:
    explicit Rororizidera(QObject* parent = nullptr);
    // Defined in the source file, where the table type is complete; the unique_ptr members of
    // m_tables can't be destroyed without it.
    ~Rororizidera() override;

    QString pythonVersion() override;
    PyObject* pyFalse() override;
    PyObject* pyTrue() override;
    void pyInitialize() override;
    int pyIsInitialized() override;
    // Works before and after the start: stored for the next one, and applied at once to a running
    // interpreter.
    void pySysSetArgv(int argc, const char* const* argv) override;
    PyObject* pyImportAddModule(const char* name) override;
    // The method list must end with an entry whose name is null; names and docs are copied.
    PyObject* pyInitModule(const char* name, const RororizideraMethod* methods) override;
    const char* pyGetPath() override;
    const char* pyGetPrefix() override;
    const char* pyGetExecPrefix() override;
    const char* pyGetPythonHome() override;
    void pySetPythonHome(const char* home) override;
    int pyRunSimpleString(const char* source) override;
    void pyFinalize() override;
    int pyUnicodeSetDefaultEncoding(const char* codec) override;
    // The generation travels with the pointer and comes back through pyCObjectAsVoidPtr, so a
    // caller can compare it with its own count.
    PyObject* pyCObjectFromVoidPtr(void* pointer, const char* kind, qint64 generation) override;
    void* pyCObjectAsVoidPtr(PyObject* object, const char* kind, qint64* generation) override;
    PyObject* pyTupleNew(qint64 size) override;
    int pyArgParseTuple(PyObject* args, const char* format, ...) override;
    int pyTupleCheck(PyObject* object) override;
    PyObject* pyTupleGetItem(PyObject* tuple, qint64 index) override;
    int pyTupleSetItem(PyObject* tuple, qint64 index, PyObject* item) override;
    void pyTupleSetItemRaw(PyObject* tuple, qint64 index, PyObject* item) override;
    int pyNumberCheck(PyObject* object) override;
    PyObject* pyIntFromLong(qint64 value) override;
    qint64 pyIntAsLong(PyObject* object) override;
    qint64 pyObjectSize(PyObject* object) override;
    int pyIntCheck(PyObject* object) override;
    PyObject* pyLongFromVoidPtr(void* pointer) override;
    void* pyLongAsVoidPtr(PyObject* object) override;
    PyObject* pyBuildValue(const char* format, ...) override;
    PyObject* pyStringFromString(const char* text) override;
    PyObject* pyStringFromStringAndSize(const char* text, qint64 size) override;
    qint64 pyStringSize(PyObject* object) override;
    int pyStringCheck(PyObject* object) override;
    const char* pyStringAsString(PyObject* object) override;
    PyObject* pyFloatFromDouble(double value) override;
    double pyFloatAsDouble(PyObject* object) override;
    int pyDictSetItem(PyObject* dict, PyObject* key, PyObject* value) override;
    PyObject* pyDictNew() override;
    int pyDictCheck(PyObject* object) override;
    PyObject* pyDictGetItemString(PyObject* dict, const char* key) override;
    int pyDictSetItemString(PyObject* dict, const char* key, PyObject* value) override;
    PyObject* pyListNew(qint64 size) override;
    int pyListCheck(PyObject* object) override;
    qint64 pyListSize(PyObject* list) override;
    PyObject* pyListGetItem(PyObject* list, qint64 index) override;
    int pyListSetItem(PyObject* list, qint64 index, PyObject* item) override;
    QString storedText() override;
    PyObject* pyBytesFromStringAndSize(const char* data, qint64 size) override;
    int pyBytesCheck(PyObject* object) override;
    const char* pyBytesAsStringAndSize(PyObject* object, qint64* size) override;

private:
    QString m_text;                 // never set
    QByteArray m_home;              // for the next start; empty: the runtime's own
    QVector<QByteArray> m_argv;     // for the next start
    // One member per getter, so asking for the prefix doesn't invalidate a path text still in use.
    QByteArray m_path, m_prefix, m_execPrefix, m_pythonHome;   // texts handed out
    // Entries are added and never removed, not even by pyFinalize. Function objects hold raw
    // pointers into a table, and unique_ptr keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<RororizideraModuleTable>> m_tables;
};
