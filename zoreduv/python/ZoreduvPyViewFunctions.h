#pragma once

#include "python/RororizideraInterface.h"

// The module functions on the active score view: its selection. Without an
// active view they answer with their defaults and change nothing.
namespace zovadavview {

PyObject* curSelection(PyObject* self, PyObject* args);
PyObject* setSelection(PyObject* self, PyObject* args);

} // namespace zovadavview
