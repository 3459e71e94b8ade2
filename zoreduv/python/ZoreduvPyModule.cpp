/*
 * Implements the functions a Python script calls in the embedded module, together with the table
 * that publishes them next to score, view and XML functions from other namespaces. Each function
 * here unpacks its argument tuple through the bridge where it takes arguments, does its work with
 * Qt or the host instance, and answers with an object from the bridge. Dialog functions take a
 * description dictionary, and the file dialog also writes its answer back into it. Apart from the
 * constant table nothing is kept between calls: the bridge, the host instance and the parent
 * widget are looked up anew each time, so each lookup has to be tested for null.
 */
#include "python/ZoreduvPyModule.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/DiatonicNote.h"
#include "base/Interval.h"
#include "base/PyDict.h"
#include "python/DlgPyUser.h"
#include "python/ZoreduvPyRunner.h"
#include "python/ZoreduvPyScoreModel.h"
#include "python/ZoreduvPyViewFunctions.h"
#include "python/ZoreduvPyXmlFunctions.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>

#include <string>
#include <vector>

// Null stands for two cases, no host instance and an instance without a bridge; callers treat both
// alike.
RororizideraInterface* pyBridge()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->rororizidera() : nullptr;
}

// Python 3 texts always cross the bridge as UTF-8 (the script code page is
// UTF-8 during every run as well), so texts are converted as UTF-8 also when
// a dialog or a dictionary form is used outside a run.
QString fromScriptText(const char* text)
{
    // A null pointer becomes a null QString, so a parser output that was never filled can be
    // passed in without a test.
    return text ? QString::fromUtf8(text) : QString();
}

// The byte count can exceed the character count: "ü" is one QChar but two bytes. Callers therefore
// pass the size of the returned array, not that of the text.
QByteArray toScriptText(const QString& text)
{
    return text.toUtf8();
}

namespace {

// Without a bridge no Python object can be built, so the result is null instead of a number.
PyObject* moduleInt(qint64 value)
{
    RororizideraInterface* py = pyBridge();
    return py ? py->pyIntFromLong(value) : nullptr;
}

PyObject* moduleText(const QByteArray& bytes)
{
    RororizideraInterface* py = pyBridge();
    // The size goes along with the pointer, so the length of the Python text does not depend on a
    // terminating zero.
    return py ? py->pyStringFromStringAndSize(bytes.constData(), bytes.size()) : nullptr;
}

// Parent for boxes and dialogs, null without a host instance or an active view. The callers differ
// here: modalDialog gives up without a view, while display falls back to the active window.
QWidget* moduleViewWidget()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->activeView() : nullptr;
}

// The wait cursor of the run is lifted while a box or dialog is open.
class ModuleCursorLift
{
public:
    // Qt keeps override cursors on a stack. Whether one was popped is remembered, so that the
    // destructor pushes exactly as many as were taken off.
    ModuleCursorLift()
    {
        m_lifted = QGuiApplication::overrideCursor() != nullptr;
        if (m_lifted)
            QGuiApplication::restoreOverrideCursor();
    }
    ~ModuleCursorLift()
    {
        // Puts an entry back on the cursor stack, so the restoring call of RunnerWaitCursor at the
        // end of the run finds its own entry again.
        if (m_lifted)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }

private:
    bool m_lifted = false;
};

// ---- 1 _modalDialog (description)
PyObject* modalDialog(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* description = nullptr;
    // The "O" format accepts any object, hence the separate dictionary test further down.
    if (!py || !py->pyArgParseTuple(args, "O", &description))
        return moduleInt(0);
    QWidget* parent = moduleViewWidget();
    if (!parent || !py->pyDictCheck(description))
        return moduleInt(0);
    int accepted = 0;
    {
        // Declared before the dialog because locals are destroyed in reverse order: the dialog is
        // gone before the wait cursor returns. The block ends both before the result is built.
        ModuleCursorLift lift;
        DlgPyUser dialog(parent, description);
        accepted = dialog.exec() == QDialog::Accepted ? 1 : 0;
    }
    return moduleInt(accepted);
}

// The filter text of a file dialog from a list: descriptions at even places,
// each followed by its pattern; a description that already names its
// pattern in parentheses gets none appended.
QString moduleFileFilter(RororizideraInterface* py, PyObject* list)
{
    // Example: the list "Text", "*.txt", "XML (*.xml)", "*.xml" gives "Text (*.txt);;XML
    // (*.xml);;". The first pattern is appended in parentheses, the second is dropped because its
    // description already shows it.
    QString filter;
    // A null or foreign object gives an empty filter, so askFileName can hand on the result of its
    // lookup without testing it.
    if (!list || !py->pyListCheck(list))
        return filter;
    const qint64 count = py->pyListSize(list);
    QString description;
    for (qint64 i = 0; i < count; ++i) {
        PyObject* item = py->pyListGetItem(list, i);
        const bool isText = item && py->pyStringCheck(item);
        const QString text = isText ? fromScriptText(py->pyStringAsString(item)) : QString();
        if (i % 2 == 0) {
            // Reset also for an item that is no text, so that the following pattern is not judged
            // by the description of an earlier pair.
            description = isText ? text : QString();
            if (isText)
                filter += text;
            continue;
        }
        if (!isText)
            continue;
        const int open = description.indexOf(QLatin1Char('('));
        // Searching from open + 2 demands at least one character between the parentheses. "Text
        // ()" therefore does not count as naming a pattern, and the pattern is appended after all.
        if (open >= 0 && description.indexOf(QLatin1Char(')'), open + 2) >= 0)
            filter += QStringLiteral(";;");
        else
            filter += QStringLiteral(" (") + text + QStringLiteral(");;");
    }
    return filter;
}

// ---- 2 _askFileName (description)
PyObject* askFileName(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* dict = nullptr;
    if (!py || !py->pyArgParseTuple(args, "O", &dict) || !py->pyDictCheck(dict))
        return moduleInt(0);
    // Any value other than 0 selects the save dialog, 0 the open dialog.
    const bool write = pyDictGetInt(dict, "write", 0) != 0;
    const QString defExt = fromScriptText(pyDictGetString(dict, "defExt").c_str());
    const QString fileName = fromScriptText(pyDictGetString(dict, "fileName").c_str());
    const QString title = fromScriptText(pyDictGetString(dict, "title").c_str());
    const QString path = fromScriptText(pyDictGetString(dict, "path").c_str());
    const QString filter = moduleFileFilter(py, py->pyDictGetItemString(dict, "filter"));
    // With a file name the dialog starts on that file: "C:/scores" and "a.txt" give
    // "C:/scores/a.txt". Without one the folder alone is passed and nothing is preselected.
    const QString start = fileName.isEmpty() ? path : path + QLatin1Char('/') + fileName;
    // Qt reads this text as the filter to preselect and overwrites it with the filter the user
    // ends on; that second value is not used here.
    QString selected = defExt;
    const QString chosen = write ? QFileDialog::getSaveFileName(nullptr, title, start, filter, &selected)
                                 : QFileDialog::getOpenFileName(nullptr, title, start, filter, &selected);
    // A cancelled dialog returns an empty name. The dictionary is then left as it was, so a script
    // has to test the result before it relies on "pathName".
    if (chosen.isEmpty())
        return moduleInt(0);
    const QByteArray bytes = toScriptText(chosen);
    py->pyDictSetItemString(dict, "pathName", py->pyStringFromStringAndSize(bytes.constData(), bytes.size()));
    return moduleInt(1);
}

// ---- 3 _askInterval (any object): shows nothing
PyObject* askInterval(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* object = nullptr;
    if (py && py->pyArgParseTuple(args, "O", &object))
        py->pyDictCheck(object);
    return moduleInt(0);
}

// ---- 4 _setClipboard (text, UTF-8)
PyObject* setClipboard(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    const char* text = nullptr;
    if (py && !py->pyArgParseTuple(args, "s", &text))
        text = nullptr;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text ? QString::fromUtf8(text) : QString());
    }
    return moduleInt(0);
}

// ---- 5 _getClipboard (): no result without text
PyObject* getClipboard(PyObject*, PyObject*)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard keeps ownership of this object and may replace it when its content changes, so
    // the text is copied out at once and the pointer is not kept.
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return nullptr;
    return moduleText(data->text().toUtf8());
}

// ---- 6 _midiOut (command, three values)
PyObject* midiOut(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    int command = 0, value1 = 0, value2 = 0, value3 = 0;
    if (py && py->pyArgParseTuple(args, "iiii", &command, &value1, &value2, &value3)) {
        // The values go out as parsed, and whatever is connected to the site's signal decides what
        // they cause. The script gets 0 in any case and cannot tell from it whether the signal was
        // emitted.
        if (ZoreduvImpl* impl = ZoreduvImpl::instance())
            emit impl->site()->si_midiOutCmd(command, value1, value2, value3);
    }
    return moduleInt(0);
}

// ---- 7 _ondVersion ()
PyObject* ondVersion(PyObject*, PyObject*)
{
    RororizideraInterface* py = pyBridge();
    if (!py)
        return nullptr;
    // A tuple rather than a text, because Python compares tuples item by item: (9, 1, 12) >= (9,
    // 1) is true, and 12 ranks above 9 as a number.
    return py->pyBuildValue("(iii)", 9, 1, 12);
}

// Appends the slash that joins a folder and a file name, so a script can add the name directly:
// "C:/data" becomes "C:/data/".
PyObject* moduleFolder(int dir)
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    const QString folder = impl ? impl->specialDir(dir) : QString();
    return moduleText(toScriptText(folder + QLatin1Char('/')));
}

// ---- 8, 9, 10 the folders
PyObject* getUserDataDir(PyObject*, PyObject*)
{
    return moduleFolder(Zoreduv::SpecialDirAppData);
}

PyObject* getPersonalDataDir(PyObject*, PyObject*)
{
    return moduleFolder(Zoreduv::SpecialDirUser);
}

PyObject* getProgramDir(PyObject*, PyObject*)
{
    return moduleFolder(Zoreduv::SpecialDirScriptExtRoot);
}

// ---- 11 _getLocale ()
PyObject* getLocale(PyObject*, PyObject*)
{
    // The locale is itself a translatable text. An installed translation can replace it with its
    // own value; without one, translate returns the source text "de-DE".
    return moduleText(toScriptText(QCoreApplication::translate("Zoreduv_misc", "de-DE")));
}

// ---- 12 _display (title, text, icon, buttons, default)
PyObject* display(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    const char* title = nullptr;
    const char* text = nullptr;
    int icon = 0, buttons = 0, defaultButton = 0;
    // All five values are required by the format; a call with fewer shows no box and returns 0,
    // the same number as Cancel.
    if (!py || !py->pyArgParseTuple(args, "ssiii", &title, &text, &icon, &buttons, &defaultButton))
        return moduleInt(0);
    const QString boxTitle = fromScriptText(title);
    const QString boxText = fromScriptText(text);
    QWidget* parent = moduleViewWidget();
    if (!parent)
        parent = QApplication::activeWindow();

    // Numbers outside 1 to 4, 0 among them, show a box without an icon.
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case 1: boxIcon = QMessageBox::Question; break;
    case 2: boxIcon = QMessageBox::Information; break;
    case 3: boxIcon = QMessageBox::Warning; break;
    case 4: boxIcon = QMessageBox::Critical; break;
    default: break;
    }
    // Starting values for a button number outside 1 to 3: a single OK button, with the choice of
    // the default left to Qt.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    switch (buttons) {
    case 1:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        // The default number counts the buttons from 0, so 1 means the second one. Any other
        // number falls back to the first button.
        def = defaultButton == 1 ? QMessageBox::Cancel : QMessageBox::Ok;
        break;
    case 2:
        set = QMessageBox::Yes | QMessageBox::No;
        def = defaultButton == 1 ? QMessageBox::No : QMessageBox::Yes;
        break;
    case 3:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        // With three buttons 1 means No and 2 means Cancel. Other values, unlike in the two cases
        // above, set no explicit default, so Qt picks one.
        def = defaultButton == 1 ? QMessageBox::No : defaultButton == 2 ? QMessageBox::Cancel : QMessageBox::NoButton;
        break;
    default:
        break;
    }

    int pressed = 0;
    {
        // As in modalDialog, the lift has to outlive the box, so it is declared first.
        ModuleCursorLift lift;
        QMessageBox box(boxIcon, boxTitle, boxText, set, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        if (def != QMessageBox::NoButton)
            box.setDefaultButton(def);
        box.exec();
        pressed = box.standardButton(box.clickedButton());
    }
    // Cancel gives 0, OK 1, Yes 2 and No 3. A script that only tests for truth therefore takes No
    // for agreement and has to compare numbers. The -4 covers a box that ended without one of
    // these buttons.
    switch (pressed) {
    case QMessageBox::Ok: return moduleInt(1);
    case QMessageBox::Cancel: return moduleInt(0);
    case QMessageBox::Yes: return moduleInt(2);
    case QMessageBox::No: return moduleInt(3);
    default: return moduleInt(-4);
    }
}

// ---- 19 _readQSettings (location, UTF-8)
PyObject* readQSettings(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    const char* location = nullptr;
    if (!py || !py->pyArgParseTuple(args, "s", &location))
        return nullptr;   // the argument error stands
    // NativeFormat makes the meaning of the location depend on the platform: on Windows it is a
    // registry path, on most other systems a settings file.
    QSettings settings(QString::fromUtf8(location), QSettings::NativeFormat);
    PyObject* dict = py->pyDictNew();
    if (!dict)
        return nullptr;
    // childKeys and childGroups list just the level below the current group. The values found here
    // go straight into the dictionary, while each group is handed to pySettingsGroupToDict along
    // with the same settings object.
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        pyDictSetVariant(dict, key.toUtf8().constData(), settings.value(key));
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups)
        pySettingsGroupToDict(settings, dict, group);
    return dict;
}

// An int item of a tuple; 0 when it is missing or no int.
int moduleTupleInt(RororizideraInterface* py, PyObject* tuple, qint64 index)
{
    // The length is tested before the item is fetched, because reading past the end of a tuple is
    // an error in Python. A tuple (3,) thus gives 3 for index 0 and 0 for index 1.
    if (index >= py->pyObjectSize(tuple))
        return 0;
    PyObject* item = py->pyTupleGetItem(tuple, index);
    return item && py->pyIntCheck(item) ? int(py->pyIntAsLong(item)) : 0;
}

// ---- 20 _intervals (list of (step, alteration))
PyObject* intervals(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* list = nullptr;
    if (!py || !py->pyArgParseTuple(args, "O", &list) || !py->pyListCheck(list))
        return moduleInt(0);
    const qint64 count = py->pyListSize(list);
    // One note alone forms no interval. The script then receives the number 0, not an empty tuple,
    // and has to allow for both kinds of result.
    if (count < 2)
        return moduleInt(0);
    // Filled with one note per list item. An item that is no tuple becomes (0, 0) instead of being
    // skipped, which keeps the index of a note equal to its index in the list.
    std::vector<DiatonicNote> notes;
    for (qint64 i = 0; i < count; ++i) {
        PyObject* item = py->pyListGetItem(list, i);
        if (item && py->pyTupleCheck(item))
            notes.emplace_back(moduleTupleInt(py, item, 0), moduleTupleInt(py, item, 1));
        else
            notes.emplace_back(0, 0);
    }
    // One slot per note after the first: four notes give a tuple of three pairs. The loop below
    // fills each slot once.
    PyObject* result = py->pyTupleNew(count - 1);
    if (!result)
        return nullptr;
    for (qint64 k = 1; k < count; ++k) {
        // The first note is the fixed start of every interval; neighbouring notes are not
        // compared. For notes a, b, c the result describes a to b and a to c.
        const Interval interval(notes[0], notes[size_t(k)]);
        // Interval k goes to slot k - 1, since there is no entry for the first note itself. The
        // subtraction shifts the range for scripts: a Modification() of 2 arrives as 0, one of 1
        // as -1.
        py->pyTupleSetItemRaw(result, k - 1,
                              py->pyBuildValue("(ii)", interval.Step(), interval.Modification() - 2));
    }
    return result;
}

// The left name is what scripts see, the flag tells whether the function receives an argument
// tuple. The entry of nulls must stay last: it marks the end, so a row placed behind it would not
// be registered.
const RororizideraMethod moduleMethodTable[] = {
    { "_modalDialog", modalDialog, RororizideraPositionalArgs, "?" },
    { "_askFileName", askFileName, RororizideraPositionalArgs, "?" },
    { "_askInterval", askInterval, RororizideraPositionalArgs, "?" },
    { "_setClipboard", setClipboard, RororizideraPositionalArgs, "?" },
    { "_getClipboard", getClipboard, RororizideraPositionalArgs, "?" },
    { "_midiOut", midiOut, RororizideraPositionalArgs, "?" },
    { "_ondVersion", ondVersion, RororizideraPositionalArgs, "?" },
    { "_getUserDataDir", getUserDataDir, RororizideraPositionalArgs, "?" },
    { "_getPersonalDataDir", getPersonalDataDir, RororizideraPositionalArgs, "?" },
    { "_getProgramDir", getProgramDir, RororizideraPositionalArgs, "?" },
    { "_getLocale", getLocale, RororizideraPositionalArgs, "?" },
    { "_display", display, RororizideraPositionalArgs, "?" },
    { "_openScore", zovadavview::openScore, RororizideraPositionalArgs, "?" },
    { "_closeActiveScore", zovadavview::closeActiveScore, RororizideraNoArgs, "?" },
    { "_activeScore", zovadavscore::activeScore, RororizideraNoArgs, "?" },
    { "_curSelection", zovadavview::curSelection, RororizideraNoArgs, "?" },
    { "_setSelection", zovadavview::setSelection, RororizideraPositionalArgs, "?" },
    { "_displayGoto", zovadavview::displayGoto, RororizideraPositionalArgs, "?" },
    { "_readQSettings", readQSettings, RororizideraPositionalArgs, "?" },
    { "_intervals", intervals, RororizideraPositionalArgs, "?" },
    { "_Score_write", zovadavscore::scoreWrite, RororizideraPositionalArgs, "?" },
    { "_Score_read", zovadavscore::scoreRead, RororizideraPositionalArgs, "?" },
    { "_Score_replaceUndoable", zovadavscore::scoreReplaceUndoable, RororizideraPositionalArgs, "?" },
    { "_Score_nSystems", zovadavscore::scoreNSystems, RororizideraPositionalArgs, "?" },
    { "_Score_nPages", zovadavscore::scoreNPages, RororizideraPositionalArgs, "?" },
    { "_Score_title", zovadavscore::scoreTitle, RororizideraPositionalArgs, "?" },
    { "_Score_voiceList", zovadavscore::scoreVoiceList, RororizideraPositionalArgs, "?" },
    { "_Score_system", zovadavscore::scoreSystem, RororizideraPositionalArgs, "?" },
    { "_Score_deleteTaggedGraphics", zovadavscore::scoreDeleteTaggedGraphics, RororizideraPositionalArgs, "?" },
    { "_Score_registerUndo", zovadavscore::scoreRegisterUndo, RororizideraPositionalArgs, "?" },
    { "_Score_exportGraphics", zovadavscore::scoreExportGraphics, RororizideraPositionalArgs, "?" },
    { "_Score_isUsingAutoPlacement", zovadavscore::scoreIsUsingAutoPlacement, RororizideraPositionalArgs, "?" },
    { "_System_nStaves", zovadavscore::systemNStaves, RororizideraPositionalArgs, "?" },
    { "_System_staff", zovadavscore::systemStaff, RororizideraPositionalArgs, "?" },
    { "_System_staffIndexFromDescr", zovadavscore::systemStaffIndexFromDescr, RororizideraPositionalArgs, "?" },
    { "_System_getAttributes", zovadavscore::systemGetAttributes, RororizideraPositionalArgs, "?" },
    { "_System_setAttributes", zovadavscore::systemSetAttributes, RororizideraPositionalArgs, "?" },
    { "_System_getBarCount", zovadavscore::systemGetBarCount, RororizideraPositionalArgs, "?" },
    { "_System_setBarCount", zovadavscore::systemSetBarCount, RororizideraPositionalArgs, "?" },
    { "_Staff_nVoices", zovadavscore::staffNVoices, RororizideraPositionalArgs, "?" },
    { "_Staff_voice", zovadavscore::staffVoice, RororizideraPositionalArgs, "?" },
    { "_Staff_defMeter", zovadavscore::staffDefMeter, RororizideraPositionalArgs, "?" },
    { "_Staff_setColor", zovadavscore::staffSetColor, RororizideraPositionalArgs, "?" },
    { "_Staff_transpose", zovadavscore::staffTranspose, RororizideraPositionalArgs, "?" },
    { "_Voice_nNoteObjs", zovadavscore::voiceNNoteObjs, RororizideraPositionalArgs, "?" },
    { "_Voice_noteObj", zovadavscore::voiceNoteObj, RororizideraPositionalArgs, "?" },
    { "_NoteObj_nHeads", zovadavscore::noteObjNHeads, RororizideraPositionalArgs, "?" },
    { "_NoteObj_head", zovadavscore::noteObjHead, RororizideraPositionalArgs, "?" },
    { "_NoteObj_chromaticPitch", zovadavscore::noteObjChromaticPitch, RororizideraPositionalArgs, "?" },
    { "_NoteObj_diatonicPitch", zovadavscore::noteObjDiatonicPitch, RororizideraPositionalArgs, "?" },
    { "_NoteObj_curKey", zovadavscore::noteObjCurKey, RororizideraPositionalArgs, "?" },
    { "_NoteObj_posX", zovadavscore::noteObjPosX, RororizideraPositionalArgs, "?" },
    { "_NoteObj_implBarline", zovadavscore::noteObjImplBarline, RororizideraPositionalArgs, "?" },
    { "_NoteObj_setColor", zovadavscore::noteObjSetColor, RororizideraPositionalArgs, "?" },
    { "_NoteObj_nDrawObjs", zovadavscore::noteObjNDrawObjs, RororizideraPositionalArgs, "?" },
    { "_NoteObj_drawObj", zovadavscore::noteObjDrawObj, RororizideraPositionalArgs, "?" },
    { "_NoteObj_addDrawObj", zovadavscore::noteObjAddDrawObj, RororizideraPositionalArgs, "?" },
    { "_NoteObj_deleteDrawObj", zovadavscore::noteObjDeleteDrawObj, RororizideraPositionalArgs, "?" },
    { "_NoteObj_replaceDrawObj", zovadavscore::noteObjReplaceDrawObj, RororizideraPositionalArgs, "?" },
    { "_NoteObj_textSize", zovadavscore::noteObjTextSize, RororizideraPositionalArgs, "?" },
    { "_NoteObj_type", zovadavscore::noteObjType, RororizideraPositionalArgs, "?" },
    { "_NoteObj_duration", zovadavscore::noteObjDuration, RororizideraPositionalArgs, "?" },
    { "_NoteObj_time", zovadavscore::noteObjTime, RororizideraPositionalArgs, "?" },
    { "_rootNode", zovadavxml::rootNode, RororizideraPositionalArgs, "?" },
    { "_getName", zovadavxml::getName, RororizideraPositionalArgs, "?" },
    { "_getAttributes", zovadavxml::getAttributes, RororizideraPositionalArgs, "?" },
    { "_getParentNode", zovadavxml::getParentNode, RororizideraPositionalArgs, "?" },
    { "_getChildNodeI", zovadavxml::getChildNodeI, RororizideraPositionalArgs, "?" },
    { "_getChildNode", zovadavxml::getChildNode, RororizideraPositionalArgs, "?" },
    { "_getText", zovadavxml::getText, RororizideraPositionalArgs, "?" },
    { "_getChildNodeCount", zovadavxml::getChildNodeCount, RororizideraPositionalArgs, "?" },
    { "_selectedNode", zovadavxml::selectedNode, RororizideraPositionalArgs, "?" },
    { "_readInternalFile", zovadavxml::readInternalFile, RororizideraPositionalArgs, "?" },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

// The table has static storage, so the pointer remains valid through every interpreter start;
// startInterpreter registers the same table anew for each run.
const RororizideraMethod* zovadavMethodTable()
{
    return moduleMethodTable;
}
