#pragma once

#include "plugins/RororizideraInterface.h"

// The module functions on documents and the active score view: opening a
// score file as a new document, asking the host to close the active one, and
// the view's selection and moving the view to a page or system. Without an active view they answer with their
// defaults and change nothing.
namespace zovadavview {

PyObject* openScore(PyObject* self, PyObject* args);
PyObject* closeActiveScore(PyObject* self, PyObject* args);

PyObject* curSelection(PyObject* self, PyObject* args);
PyObject* setSelection(PyObject* self, PyObject* args);
PyObject* displayGoto(PyObject* self, PyObject* args);

} // namespace zovadavview
