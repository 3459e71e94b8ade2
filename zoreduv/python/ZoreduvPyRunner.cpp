/*
 * Runs one Python script at a time in an interpreter that is started for this run and finalized
 * after it. runScriptFile announces a change on the view's score, lets startInterpreter register
 * the modules and run the start-up and support texts, then decodes the script by its coding line
 * and executes it as UTF-8. Afterwards the announced change or a pending undo command is closed.
 * The static variables carry the error file, script path, code page and running flag between these
 * steps. Errors from Python and from the runner gather in one file, which takeScriptErrors reads
 * and removes.
 */
#include "python/ZoreduvPyRunner.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ZoreduvWidgetTools.h"
#include "plugins/RororizideraInterface.h"
#include "python/ZoreduvPyModule.h"
#include "python/ZoreduvPyXmlFunctions.h"
#include "scoredoc/ConfigFilePath.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTextCodec>

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace {

// Holds the page found by detectCodingLine just until the source is decoded; then it becomes 65001
// and stays so after the run. 1252 applies before the first run.
int s_runnerCodePage = 1252;
// True while the script executes and the interpreter is finalized, but not during start-up. For
// that phase runScriptFile also asks the bridge whether an interpreter is initialized.
bool s_runnerRunning = false;
// Empty until the first interpreter start or the first appended message. It is kept after a run,
// so that takeScriptErrors opens the same file that was written.
QString s_runnerErrorFile;
QString s_runnerScriptFile;   // the running script, as the start-up text hands it to Python

// The start-up text. Everything that depends on the installation reaches
// Python as values of the runner's own module, never spliced into source:
// the search path (extension folder, the personal "scripts" folder, the
// program's own extension folder where a personal one takes the first place,
// then the runtime's own path), the error file that collects sys.stderr and
// the script's path (_scriptFile). The program's extension folder stays on
// the path so that a user's own copy of a script still imports the modules
// shipped beside the program's copy.
const char* const runnerStartupText =
    "import sys\n"
    "import _zovadav_run\n"
    "_zovadav_start = _zovadav_run.values()\n"
    "_zovadav_first = [_zovadav_start['extDir'], _zovadav_start['scriptsDir']]\n"
    "_zovadav_first += [p for p in [_zovadav_start['programExtDir']] if p not in _zovadav_first]\n"
    "sys.path = _zovadav_first + [p for p in sys.path if p not in [''] + _zovadav_first]\n"
    "del _zovadav_first\n"
    "class _StdErrCatcher:\n"
    "    def __init__(self, path):\n"
    "        self._path = path\n"
    "    def write(self, s):\n"
    "        with open(self._path, 'a', encoding='utf-8') as f:\n"
    "            f.write(s)\n"
    "        return len(s)\n"
    "    def flush(self):\n"
    "        pass\n"
    "sys.stderr = _StdErrCatcher(_zovadav_start['errorFile'])\n"
    "_scriptFile = _zovadav_start['scriptFile']\n"
    "del _zovadav_start\n"
    "import zovadav\n";

RororizideraInterface* runnerBridge()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->rororizidera() : nullptr;
}

QString runnerSpecialDir(int dir)
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->specialDir(dir) : QString();
}

QString runnerMiscText(const char* text)
{
    return QCoreApplication::translate("Zoreduv_misc", text);
}

// _zovadav_run.values(): the start-up values as a dictionary of texts.
PyObject* runnerStartValues(PyObject*, PyObject*)
{
    RororizideraInterface* py = runnerBridge();
    if (!py)
        return nullptr;
    PyObject* dict = py->pyDictNew();
    if (!dict)
        return nullptr;
    QString extDir = configFilePath(QStringLiteral("py-ext"));
    // Both extension folders are brought to forward slashes, because the start-up text compares
    // them as plain texts. The same folder in two spellings would enter the search path twice.
    extDir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString scriptsDir = runnerSpecialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/scripts");
    const QString programRoot = runnerSpecialDir(Zoreduv::SpecialDirScriptExtRoot);
    // Without a program root the value repeats extDir. The start-up text then drops it as a
    // duplicate, so no bare "/py-ext" gets onto the path.
    QString programExtDir = programRoot.isEmpty() ? extDir : programRoot + QStringLiteral("/py-ext");
    programExtDir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The keys have to match those the start-up text looks up; a missing one would raise a
    // KeyError there and end that text before it imports the module.
    const QPair<const char*, QString> values[] = {
        { "extDir", extDir },
        { "scriptsDir", scriptsDir },
        { "programExtDir", programExtDir },
        { "errorFile", s_runnerErrorFile },
        { "scriptFile", s_runnerScriptFile },
    };
    for (const auto& value : values) {
        const QByteArray utf8 = value.second.toUtf8();
        py->pyDictSetItemString(dict, value.first, py->pyStringFromStringAndSize(utf8.constData(), utf8.size()));
    }
    return dict;
}

const RororizideraMethod runnerStartTable[] = {
    { "values", runnerStartValues, RororizideraNoArgs, "?" },
    { nullptr, nullptr, 0, nullptr },
};

// Must stay in step with pythonCodecForCodePage: both map a page to the same ISO character set,
// here for decoding the file, there for Python's default encoding. Page 1251, for example, means
// ISO-8859-5 in both.
QTextCodec* runnerCodecForCodePage(int codePage)
{
    const char* name = "ISO-8859-1";
    switch (codePage) {
    case 65001: name = "UTF-8"; break;
    case 1250: name = "ISO-8859-2"; break;
    case 1251: name = "ISO-8859-5"; break;
    case 1253: name = "ISO-8859-7"; break;
    case 1254: name = "ISO-8859-9"; break;
    case 1255: name = "ISO-8859-8"; break;
    case 1257: name = "ISO-8859-4"; break;
    default: break;   // 1252 "latin-1"; "ascii" read leniently as Latin-1
    }
    // A Qt build may lack a codec, in which case codecForName returns null. The fallback to
    // Latin-1 lets runScriptFile use the result without a test.
    QTextCodec* codec = QTextCodec::codecForName(name);
    return codec ? codec : QTextCodec::codecForName("ISO-8859-1");
}

bool runnerRunSource(RororizideraInterface* py, const QByteArray& utf8)
{
    // The call reports 0 for success. Python prints the traceback of an uncaught error to
    // sys.stderr, which the start-up text has redirected to the error file.
    return py->pyRunSimpleString(utf8.constData()) == 0;
}

// Override cursors need a GUI application, so under a plain QCoreApplication nothing is set. The
// flag makes the destructor restore a cursor only when the constructor set one.
class RunnerWaitCursor
{
public:
    RunnerWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~RunnerWaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

// The score of the library's active view, or null.
Score* runnerActiveScore()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ZoreduvView* view = impl ? impl->activeView() : nullptr;
    return view ? ZoreduvDoc::score(view->doc()) : nullptr;
}

// A run that ends before its script ran still ends the change it announced.
void runnerEndUnusedChange(ZoreduvDoc* doc)
{
    Score* score = ZoreduvDoc::score(doc);
    // The test keeps a change from being finished twice, or without having been announced.
    if (score && score->changeOpen)
        score->finishDocChange(0, INT_MAX, 15, false);
}

} // namespace

int scriptCodePage()
{
    return s_runnerCodePage;
}

QString currentScriptFolder()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->scriptFolder() : QString();
}

bool isScriptRunning()
{
    return s_runnerRunning;
}

QString scriptErrorFilePath()
{
    return runnerSpecialDir(Zoreduv::SpecialDirUser) + QStringLiteral("/config/python.err");
}

// A missing file counts as 0 bytes, like an empty one, so a test for more than 0 covers existence
// and content together.
qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void appendScriptError(const QString& message)
{
    // Lets a message be written before any interpreter was started, and remembers the path for
    // later readers.
    if (s_runnerErrorFile.isEmpty())
        s_runnerErrorFile = scriptErrorFilePath();
    QDir().mkpath(QFileInfo(s_runnerErrorFile).absolutePath());
    // Opened in append mode and closed again on return. The Python side does the same for each
    // write, so messages of both follow one another in one file.
    QFile file(s_runnerErrorFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(message.toUtf8());
}

bool takeScriptErrors(QString& text)
{
    const QString path = s_runnerErrorFile.isEmpty() ? scriptErrorFilePath() : s_runnerErrorFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // An empty file counts as no errors; the caller's text is then left unchanged.
    if (bytes.isEmpty())
        return false;
    text = QString::fromUtf8(bytes);
    // Removal makes each batch of errors show up once. The file is closed before this, because
    // Windows does not delete a file that is still open.
    QFile::remove(path);
    return true;
}

// Returns the code page named by a coding marker in the first two lines, 1252 when no known marker
// stands there, and 0 when there are no bytes or no line end. 0 later selects "ascii" as Python's
// default and Latin-1 for decoding.
int detectCodingLine(const char* bytes, int n)
{
    if (!bytes || n <= 0)
        return 0;
    const QByteArray all = QByteArray::fromRawData(bytes, n);
    // The last byte is left out of the search, so a line end in that place does not count: for
    // "x\n" only "x" is searched and the result is 0. Neither array copies the bytes.
    const QByteArray searched = QByteArray::fromRawData(bytes, n - 1);

    const int firstLf = searched.indexOf('\n');
    if (firstLf < 0)
        return 0;
    const int secondLf = searched.indexOf('\n', firstLf + 1);
    // With a single line end found, all of the searched text counts as the first two lines.
    const int twoLinesEnd = secondLf >= 0 ? secondLf : searched.size();

    // Position of whichever spelling comes first, or -1 when neither occurs.
    auto firstOf = [](const QByteArray& text, const char* a, const char* b) {
        const int i = text.indexOf(a);
        const int j = text.indexOf(b);
        if (i < 0)
            return j;
        if (j < 0)
            return i;
        return std::min(i, j);
    };
    const int utf8Marker = firstOf(searched, "# -*- coding: UTF-8 -*-", "# -*- coding: utf-8 -*-");
    const int isoMarker = firstOf(searched, "# -*- coding: ISO-", "# -*- coding: iso-");

    // UTF-8 wins only if its marker begins within the first two lines and no ISO marker precedes
    // it.
    if (utf8Marker >= 0 && utf8Marker < twoLinesEnd && (isoMarker < 0 || isoMarker > utf8Marker))
        return 65001;
    if (isoMarker < 0 || isoMarker >= twoLinesEnd || all.contains("# -*- coding: iso-8859-1")
        || all.contains("# -*- coding: ISO-8859-1"))
        return 1252;

    // Example: "# -*- coding: iso-8859-5 -*-" in the second line passes the tests above and gives
    // 1251. An ISO name that is not listed ends at 1252.
    static const struct {
        const char* name;
        int codePage;
    } isoPages[] = {
        { "8859-2", 1250 }, { "8859-4", 1257 }, { "8859-5", 1251 },
        { "8859-7", 1253 }, { "8859-8-i", 1255 }, { "8859-9", 1254 },
    };
    for (const auto& page : isoPages) {
        if (all.contains(QByteArray("# -*- coding: iso-") + page.name)
            || all.contains(QByteArray("# -*- coding: ISO-") + page.name))
            return page.codePage;
    }
    return 1252;
}

const char* pythonCodecForCodePage(int codePage)
{
    switch (codePage) {
    case 65001: return "utf-8";
    case 1250: return "iso-8859-2";
    case 1251: return "iso-8859-5";
    case 1252: return "latin-1";
    case 1253: return "iso-8859-7";
    case 1254: return "iso-8859-9";
    case 1255: return "iso-8859-8";
    case 1257: return "iso-8859-4";
    default: return "ascii";
    }
}

// Quotes group words: the text -a "my file" b splits at the quotes into three pieces and gives the
// arguments -a, my file and b. After a quote without a partner, the rest counts as quoted.
QStringList splitScriptArguments(const QString& args)
{
    QStringList result;
    const QStringList pieces = args.split(QLatin1Char('"'));
    bool quoted = false;
    bool first = true;
    for (const QString& piece : pieces) {
        // split() keeps an empty first piece when the text starts with a
        // quote, so the pieces alternate unquoted, quoted, ... from the start.
        if (!first)
            quoted = !quoted;
        first = false;
        // Skipped only after the quoted state was switched, otherwise the alternation would slip.
        // An empty pair of quotes therefore yields no argument.
        if (piece.isEmpty())
            continue;
        if (quoted)
            result.append(piece);
        else
            result.append(piece.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    return result;
}

// False does not mean that no interpreter exists: when just the support file is missing, Python is
// already initialized, and runScriptFile has to finalize it.
bool startInterpreter()
{
    RororizideraInterface* py = runnerBridge();
    if (py && py->pyIsInitialized())
        return false;

    // Prepared before the first check that can fail, so its message has a place to go. Removing
    // the old file leaves only errors of this run, and the folder must exist because opening a
    // file in Python does not create it.
    s_runnerErrorFile = scriptErrorFilePath();
    QDir().mkpath(QFileInfo(s_runnerErrorFile).absolutePath());
    QFile::remove(s_runnerErrorFile);

    if (!py) {
        appendScriptError(QStringLiteral("Python installation not found\n"));
        return false;
    }
    const QString home = runnerSpecialDir(Zoreduv::SpecialDirPythonHome);
    qDebug().noquote() << "vor SetPythonHome" << home;
    // Tested before initialization, because CPython may end the whole process when it cannot find
    // its standard library. An empty home passes, leaving the search to the runtime.
    if (!home.isEmpty() && !QFileInfo(home).isDir()) {
        appendScriptError(QStringLiteral("Python installation not found at %1\n").arg(home));
        return false;
    }
    py->pySetPythonHome(home.toUtf8().constData());
    qDebug() << "vor Py_Initialize()";
    const char* const noArgument[] = { "" };
    py->pySysSetArgv(1, noArgument);
    py->pyInitialize();
    if (!py->pyIsInitialized()) {
        appendScriptError(QStringLiteral("The Python interpreter could not be started\n"));
        return false;
    }
    qDebug() << "vor PyImport_AddModule (zovadav)";
    // Both modules have to be registered before the start-up text runs, since that text imports
    // them.
    py->pyImportAddModule("zovadav");
    py->pyInitModule("zovadav", zovadavMethodTable());
    py->pyInitModule("_zovadav_run", runnerStartTable);

    // A failure here is only logged; the start goes on with the support file.
    if (!runnerRunSource(py, QByteArray(runnerStartupText)))
        qDebug() << "The Python start-up text failed (see the error file)";

    const QString support = configFilePath(QStringLiteral("py-ext/support.py"));
    QFile file(support);
    // Success means that the support text was found and handed to Python. An error raised inside
    // it lands in the error file and does not change the result.
    if (fileSize(support) > 0 && file.open(QIODevice::ReadOnly)) {
        runnerRunSource(py, file.readAll());
        return true;
    }
    appendScriptError(QStringLiteral("Could not find Python support file %1\n").arg(support));
    return false;
}

bool runScriptFile(const QString& path, ZoreduvView* view, const QString& args)
{
    return runScriptFile(path, view, splitScriptArguments(args));
}

bool runScriptFile(const QString& path, ZoreduvView* view, const QStringList& args)
{
    // Upper case endings such as ".PY" are accepted. Anything else is refused before the score or
    // the interpreter is touched.
    if (!path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive))
        return false;
    RororizideraInterface* py = runnerBridge();
    if (s_runnerRunning || (py && py->pyIsInitialized()))
        return false;   // a script that starts another run

    // The document of the run's view announces the change; a guarded pointer,
    // since a script dialog may let the host close it meanwhile.
    QPointer<ZoreduvDoc> preparedDoc;
    // From here on each way out has to end the announced change: the early exits through
    // runnerEndUnusedChange, a completed run through the block at the end.
    if (Score* score = view ? ZoreduvDoc::score(view->doc()) : nullptr) {
        score->prepareDocChange(true, false);
        preparedDoc = view->doc();
    }

    // Set before the start, because runnerStartValues reads it while the start-up text runs.
    s_runnerScriptFile = path;
    if (!startInterpreter()) {
        if (py && py->pyIsInitialized())
            py->pyFinalize();
        runnerEndUnusedChange(preparedDoc.data());
        return false;
    }

    std::vector<QByteArray> argv;
    argv.push_back(path.toUtf8());
    for (const QString& arg : args)
        argv.push_back(arg.toUtf8());
    // These pointers refer to the bytes held in argv, which therefore has to stay alive until the
    // call below has returned. The script path comes first, as sys.argv expects.
    std::vector<const char*> pointers;
    for (const QByteArray& arg : argv)
        pointers.push_back(arg.constData());
    py->pySysSetArgv(int(pointers.size()), pointers.data());

    if (ZoreduvImpl* impl = ZoreduvImpl::instance()) {
        // The slash stays part of the folder: "C:/s/a.py" gives "C:/s/", and a path without a
        // slash gives an empty folder.
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        impl->setScriptFolder(slash >= 0 ? path.left(slash + 1) : QString());
    }

    // Stays empty for a file that cannot be opened as well as for an empty one; both end in the
    // message further down.
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();

    // The marker is looked for in at most the first 4096 bytes.
    s_runnerCodePage = detectCodingLine(bytes.constData(), std::min(bytes.size(), 4096));
    const char* codec = pythonCodecForCodePage(s_runnerCodePage);
    py->pyUnicodeSetDefaultEncoding(codec);
    const QString source = runnerCodecForCodePage(s_runnerCodePage)->toUnicode(bytes);
    // The source is now a QString and reaches Python as UTF-8, so from this point scriptCodePage
    // answers 65001, whatever the file was stored in.
    s_runnerCodePage = 65001;

    if (bytes.isEmpty()) {
        ZoreduvImpl* impl = ZoreduvImpl::instance();
        ZoreduvView* active = impl ? impl->activeView() : nullptr;
        if (active) {
            const QString text = QFileInfo::exists(path) ? runnerMiscText("Ungültiges Dateiformat!")
                                                         : runnerMiscText("Datei nicht gefunden!");
            VezEdaviv::msgBoxHelper(active, QMessageBox::Critical, runnerMiscText("Fehler bei Skriptausführung"),
                                    text + QLatin1Char(' ') + path, QString(), QMessageBox::Ok, QMessageBox::Ok);
        }
        py->pyFinalize();
        runnerEndUnusedChange(preparedDoc.data());
        return false;
    }

    // Trailing white space is cut byte by byte, so "x = 1\n\n " ends as "x = 1". The cast is
    // needed because isspace is undefined for negative values, and bytes of non-ASCII letters can
    // be negative as char.
    QByteArray utf8 = source.toUtf8();
    int end = utf8.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(utf8.at(end - 1))))
        --end;
    utf8.truncate(end);

    {
        RunnerWaitCursor cursor;
        s_runnerRunning = true;
        // The result is not used: a script that ends with an error still counts as run, and its
        // traceback is found in the error file.
        runnerRunSource(py, utf8);
        // Finalizing can still execute Python code, for instance destructors, so the running flag
        // stays set meanwhile. The XML nodes are forgotten only afterwards, once the script's
        // objects are gone.
        py->pyFinalize();
        zovadavxml::forgetScriptXmlNodes();
        s_runnerRunning = false;

        // The active view's score is closed; without an active view showing a
        // score the run's own score is, so its announced change never stays open.
        Score* score = runnerActiveScore();
        if (!score)
            score = ZoreduvDoc::score(preparedDoc.data());
        if (score) {
            // A pending command takes the place of the plain finish. Its name is copied and both
            // fields are cleared before CloseUndoCmd, so the score no longer holds a pending
            // command while it is being closed.
            if (score->pendingScoreCommand) {
                const QString name = score->pendingScoreCommandName;
                score->pendingScoreCommand = nullptr;
                score->pendingScoreCommandName.clear();
                score->CloseUndoCmd(name, 0, INT_MAX, 15);
            } else {
                score->finishDocChange(0, INT_MAX, 15, false);
            }
        }
    }
    return true;
}
