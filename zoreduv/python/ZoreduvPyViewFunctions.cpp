#include "python/ZoreduvPyViewFunctions.h"

#include "api/ZoreduvImpl.h"
#include "model/System.h"
#include "python/ZoreduvPyModule.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QDir>
#include <QSignalBlocker>

namespace zovadavview {

namespace {

ZoreduvView* viewFunctionsActiveView()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->activeView() : nullptr;
}

PyObject* viewFunctionsInt(qint64 value)
{
    RororizideraInterface* py = pyBridge();
    return py ? py->pyIntFromLong(value) : nullptr;
}

// An int item of a tuple; 0 when it is missing or no int.
int viewFunctionsTupleInt(RororizideraInterface* py, PyObject* tuple, qint64 index)
{
    if (!tuple || !py->pyTupleCheck(tuple) || index >= py->pyObjectSize(tuple))
        return 0;
    PyObject* item = py->pyTupleGetItem(tuple, index);
    return item && py->pyIntCheck(item) ? int(py->pyIntAsLong(item)) : 0;
}

// A position from a 4-tuple (system, stave, voice, object); the other
// numbers keep the values of a null position.
void viewFunctionsReadPos(RororizideraInterface* py, PyObject* tuple, TPos& pos)
{
    pos.system = viewFunctionsTupleInt(py, tuple, 0);
    pos.stave = viewFunctionsTupleInt(py, tuple, 1);
    pos.voice = viewFunctionsTupleInt(py, tuple, 2);
    pos.object = viewFunctionsTupleInt(py, tuple, 3);
}

PyObject* viewFunctionsPosTuple(RororizideraInterface* py, const TPos& pos)
{
    return py->pyBuildValue("(iiii)", pos.system, pos.stave, pos.voice, pos.object);
}

} // namespace

// ---- 13 _openScore (path): 1 when the new document has a score; the host
// learns of the document through the library's signal and shows it
PyObject* openScore(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    const char* path = nullptr;
    if (!py || !impl || !py->pyArgParseTuple(args, "s", &path))
        return viewFunctionsInt(0);
    const QString cleaned = QDir::cleanPath(fromScriptText(path));
    ZoreduvDoc* doc = impl->openDoc(cleaned, QString());
    if (!doc)
        return viewFunctionsInt(0);
    emit impl->site()->si_docCreated(doc, cleaned);
    return viewFunctionsInt(ZoreduvDoc::score(doc) ? 1 : 0);
}

// ---- 14 _closeActiveScore (): asks the host to close the active view's
// document; without an active view nothing is asked
PyObject* closeActiveScore(PyObject*, PyObject*)
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ZoreduvView* view = viewFunctionsActiveView();
    if (impl && view && view->doc())
        emit impl->site()->si_docCloseRequest(view->doc());
    return viewFunctionsInt(1);
}

// ---- 16 _curSelection (): ((start), (end)); int 0 without an active view
PyObject* curSelection(PyObject*, PyObject*)
{
    RororizideraInterface* py = pyBridge();
    ZoreduvView* view = viewFunctionsActiveView();
    if (!py || !view)
        return viewFunctionsInt(0);
    const TSelection sel = view->selection();
    PyObject* result = py->pyTupleNew(2);
    if (!result)
        return nullptr;
    py->pyTupleSetItemRaw(result, 0, viewFunctionsPosTuple(py, sel.anchor));
    py->pyTupleSetItemRaw(result, 1, viewFunctionsPosTuple(py, sel.cursor));
    return result;
}

// ---- 17 _setSelection (((start), (end))): a selection that does not fit the
// document is corrected, never refused
PyObject* setSelection(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    ZoreduvView* view = viewFunctionsActiveView();
    PyObject* given = nullptr;
    if (!py || !view || !py->pyArgParseTuple(args, "O", &given))
        return viewFunctionsInt(0);
    ZoreduvDoc* doc = view->doc();
    TSelection sel;
    if (py->pyTupleCheck(given)) {
        const qint64 count = py->pyObjectSize(given);
        viewFunctionsReadPos(py, count > 0 ? py->pyTupleGetItem(given, 0) : nullptr, sel.anchor);
        viewFunctionsReadPos(py, count > 1 ? py->pyTupleGetItem(given, 1) : nullptr, sel.cursor);
    }
    if (!sel.IsPosValid(doc))
        sel.ResetToStart(doc);
    if (!sel.IsPosValid(doc))
        sel.SetNull();
    if (!sel.IsPosValid(doc)) {
        Score* score = ZoreduvDoc::score(doc);
        const System* system = score && sel.anchor.system >= 0 && sel.anchor.system < score->NSystems()
                                   ? score->System(sel.anchor.system)
                                   : nullptr;
        if (system)
            sel.anchor.stave = system->StaveNotSuppressedNext(sel.anchor.stave);
    }
    view->setSelection(sel, true, false);
    return viewFunctionsInt(0);
}

// ---- 18 _displayGoto (number, page flag): with the flag the view brings
// page number (from 0) into sight and the cursor goes to the page's start;
// without it the cursor goes to the start of system number and is made
// visible. The view's selection signal stays silent; the view still follows
// the cursor with its current page
PyObject* displayGoto(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    ZoreduvView* view = viewFunctionsActiveView();
    int number = 0;
    int pageFlag = 0;
    if (!py || !view || !py->pyArgParseTuple(args, "ii", &number, &pageFlag))
        return viewFunctionsInt(0);
    ZoreduvViewImpl* impl = ZoreduvView::impl(view);
    ZoreduvDoc* doc = view->doc();
    if (!impl || !ZoreduvDoc::score(doc))
        return viewFunctionsInt(0);
    TSelection sel;
    if (pageFlag != 0) {
        impl->showPage(number);
        sel.SetPageStart(doc, number);
    } else {
        sel.cursor.system = number;
        sel.Reset();
    }
    {
        const QSignalBlocker quiet(view);
        impl->setSelection(sel, pageFlag == 0, false);
    }
    impl->adaptCurrPage();
    return viewFunctionsInt(0);
}

} // namespace zovadavview
