#pragma once

#include "base/ScriptRunContext.h"
#include "zoreduv_global.h"

#include <QString>
#include <QStringList>

class ZoreduvView;

// The interpreter life cycle and the script runner. Every run starts a fresh
// Python interpreter through the bridge, registers the module "zovadav",
// sends sys.stderr into the error file, runs the support file and then the
// script, and ends the interpreter. GUI thread only; not re-entrant.

// The code page in which 8-bit texts pass between scripts and the library:
// 1252 until the first run, the script's coding while a run starts, 65001
// (UTF-8) while any script runs and afterwards.
ZOREDUV_EXPORT int scriptCodePage();

// Starts and prepares an interpreter; true when the support file ran. Fails
// at once, changing nothing, while an interpreter exists.
ZOREDUV_EXPORT bool startInterpreter();

// Runs one script (path ending in ".py", any case) on the document of `view`
// (may be null). `args` is one text split at double quotes and blanks
// (splitScriptArguments). True when the script was handed to the
// interpreter, also when it then raised: its traceback is in the error file.
ZOREDUV_EXPORT bool runScriptFile(const QString& path, ZoreduvView* view, const QString& args);
// The same with the arguments as a list, each item passed whole.
ZOREDUV_EXPORT bool runScriptFile(const QString& path, ZoreduvView* view, const QStringList& args);

// True while a script runs (a second run is refused meanwhile).
ZOREDUV_EXPORT bool isScriptRunning();

// The error file: personal data folder + "/config/python.err".
ZOREDUV_EXPORT QString scriptErrorFilePath();
// True and the error file's whole content (UTF-8) when it is not empty; the
// file is deleted after reading. False and `text` unchanged otherwise.
ZOREDUV_EXPORT bool takeScriptErrors(QString& text);
// appendScriptError and currentScriptFolder: base/ScriptRunContext.h.

// The size of a file, 0 when it does not exist.
ZOREDUV_EXPORT qint64 fileSize(const QString& path);

// The Windows code page of a script from its coding line within its first
// n bytes (0 without any line feed there).
ZOREDUV_EXPORT int detectCodingLine(const char* bytes, int n);
// The interpreter's codec name for a code page ("ascii" for unknown ones).
ZOREDUV_EXPORT const char* pythonCodecForCodePage(int codePage);

// An argument text as the script sees it: split at every double quote,
// quoted pieces whole, unquoted pieces split at blanks, empty pieces dropped.
ZOREDUV_EXPORT QStringList splitScriptArguments(const QString& args);
