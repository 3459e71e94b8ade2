#pragma once

#include "plugins/RororizideraInterface.h"

// The module functions on the active score's XML tree and embedded files.
// An element handle points at a copy of the element's tree handle that the
// module keeps until the end of the run (forgetScriptXmlNodes), stamped with
// the tree generation: once an element has been deleted from any tree or a
// new tree has been made, older handles count as no element.
namespace zovadavxml {

PyObject* rootNode(PyObject* self, PyObject* args);
PyObject* getName(PyObject* self, PyObject* args);
PyObject* getAttributes(PyObject* self, PyObject* args);
PyObject* getParentNode(PyObject* self, PyObject* args);
PyObject* getChildNodeI(PyObject* self, PyObject* args);
PyObject* getChildNode(PyObject* self, PyObject* args);
PyObject* getText(PyObject* self, PyObject* args);
PyObject* getChildNodeCount(PyObject* self, PyObject* args);
PyObject* selectedNode(PyObject* self, PyObject* args);
PyObject* readInternalFile(PyObject* self, PyObject* args);

// Drops the elements handed out during a run (called when the run's
// interpreter has ended).
void forgetScriptXmlNodes();

} // namespace zovadavxml
