#include "python/ZoreduvPyXmlFunctions.h"

#include "api/ZoreduvImpl.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlTreeGeneration.h"
#include "python/ZoreduvPyModule.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QString>

#include <deque>

namespace zovadavxml {

namespace {

const char* const kindXmlNode = "zovadav.xmlNode";

// The elements handed out during the run; a deque keeps their addresses.
std::deque<XmlNode>& xmlFunctionsNodes()
{
    static std::deque<XmlNode> nodes;
    return nodes;
}

PyObject* xmlFunctionsInt(qint64 value)
{
    RororizideraInterface* py = pyBridge();
    return py ? py->pyIntFromLong(value) : nullptr;
}

// Bytes as the tree holds them; the bridge replaces what is not UTF-8.
PyObject* xmlFunctionsText(const char* text)
{
    RororizideraInterface* py = pyBridge();
    if (!py)
        return nullptr;
    return py->pyStringFromString(text ? text : "");
}

// A handle of the element; None for an empty one.
PyObject* xmlFunctionsHandle(const XmlNode& node)
{
    RororizideraInterface* py = pyBridge();
    if (!py)
        return nullptr;
    if (node.isEmpty())
        return py->pyCObjectFromVoidPtr(nullptr, kindXmlNode, 0);
    std::deque<XmlNode>& nodes = xmlFunctionsNodes();
    nodes.push_back(node);
    return py->pyCObjectFromVoidPtr(&nodes.back(), kindXmlNode, xmlTreeGeneration());
}

// The element of a handle; empty for None, no handle, another kind or a
// handle older than the last change of a tree's structure.
XmlNode xmlFunctionsNode(PyObject* handle)
{
    RororizideraInterface* py = pyBridge();
    if (!py || !handle)
        return XmlNode();
    qint64 generation = 0;
    auto* node = static_cast<XmlNode*>(py->pyCObjectAsVoidPtr(handle, kindXmlNode, &generation));
    return node && generation == xmlTreeGeneration() ? *node : XmlNode();
}

XmlNode xmlFunctionsArg(PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    if (!py || !py->pyArgParseTuple(args, "O", &handle))
        return XmlNode();
    return xmlFunctionsNode(handle);
}

Score* xmlFunctionsActiveScore()
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    ZoreduvView* view = impl ? impl->activeView() : nullptr;
    return view ? ZoreduvDoc::score(view->doc()) : nullptr;
}

} // namespace

void forgetScriptXmlNodes()
{
    std::deque<XmlNode>().swap(xmlFunctionsNodes());
}

// ---- 64 _rootNode (): the tree is built on first use
PyObject* rootNode(PyObject*, PyObject*)
{
    Score* score = xmlFunctionsActiveScore();
    if (!score)
        return xmlFunctionsHandle(XmlNode());
    if (score->xmlTree.isEmpty())
        score->UpdateScoreNode(6);
    return xmlFunctionsHandle(score->xmlTree);
}

// ---- 65 _getName (node)
PyObject* getName(PyObject*, PyObject* args)
{
    return xmlFunctionsText(xmlFunctionsArg(args).name());
}

// ---- 66 _getAttributes (node): the dictionary is made first, so a bad
// argument gives an empty one
PyObject* getAttributes(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* dict = py ? py->pyDictNew() : nullptr;
    if (!dict)
        return nullptr;
    const XmlNode node = xmlFunctionsArg(args);
    const int count = node.attributeCount();
    for (int i = 0; i < count; ++i) {
        const char* name = node.attributeName(i);
        if (!name)
            break;
        py->pyDictSetItemString(dict, name, xmlFunctionsText(node.attributeValue(i)));
    }
    return dict;
}

// ---- 67 _getParentNode (node): None at the root
PyObject* getParentNode(PyObject*, PyObject* args)
{
    return xmlFunctionsHandle(xmlFunctionsArg(args).parent());
}

// ---- 68 _getChildNodeI (node, i)
PyObject* getChildNodeI(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    int index = 0;
    if (!py || !py->pyArgParseTuple(args, "Oi", &handle, &index))
        return xmlFunctionsHandle(XmlNode());
    const XmlNode node = xmlFunctionsNode(handle);
    return xmlFunctionsHandle(index >= 0 ? node.child(index) : XmlNode());
}

// ---- 69 _getChildNode (node, name, i): the i-th child of that name
PyObject* getChildNode(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* handle = nullptr;
    const char* name = nullptr;
    int index = 0;
    if (!py || !py->pyArgParseTuple(args, "Osi", &handle, &name, &index))
        return xmlFunctionsHandle(XmlNode());
    const XmlNode node = xmlFunctionsNode(handle);
    return xmlFunctionsHandle(index >= 0 ? node.child(name, index) : XmlNode());
}

// ---- 70 _getText (node): the first text, "" without one
PyObject* getText(PyObject*, PyObject* args)
{
    return xmlFunctionsText(xmlFunctionsArg(args).text(0));
}

// ---- 71 _getChildNodeCount (node)
PyObject* getChildNodeCount(PyObject*, PyObject* args)
{
    return xmlFunctionsInt(xmlFunctionsArg(args).childCount());
}

// ---- 72 _selectedNode (system, staff, voice, object): the element of one
// note object; the tree is not built here
PyObject* selectedNode(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    int system = 0, stave = 0, voice = 0, object = 0;
    if (!py || !py->pyArgParseTuple(args, "iiii", &system, &stave, &voice, &object))
        return xmlFunctionsHandle(XmlNode());
    Score* score = xmlFunctionsActiveScore();
    if (!score || score->xmlTree.isEmpty() || system < 0 || stave < 0 || voice < 0 || object < 0)
        return xmlFunctionsHandle(XmlNode());
    const XmlNode node = score->xmlTree.child("systems")
                             .child("system", system)
                             .child("staves")
                             .child("staff", stave)
                             .child("voices")
                             .child("voice", voice)
                             .child("noteObjects")
                             .child(object);
    return xmlFunctionsHandle(node);
}

// ---- 73 _readInternalFile (name, ISO 8859-1): the file's bytes; no result
// (an error in the script) without a score or a file of that name
PyObject* readInternalFile(PyObject*, PyObject* args)
{
    RororizideraInterface* py = pyBridge();
    PyObject* given = nullptr;
    if (!py || !py->pyArgParseTuple(args, "O", &given))
        return nullptr;
    Score* score = xmlFunctionsActiveScore();
    if (!score || !py->pyStringCheck(given))
        return nullptr;
    // The script's text back to the 8-bit name it stands for.
    const QString name = QString::fromLatin1(fromScriptText(py->pyStringAsString(given)).toLatin1());
    for (const EmbeddedFile& file : qAsConst(score->embeddedFiles)) {
        const QByteArray* data = file.name == name ? &file.data
                                 : (!file.htmlName.isEmpty() && file.htmlName == name) ? &file.htmlData
                                                                                        : nullptr;
        if (data)
            return py->pyBytesFromStringAndSize(data->constData(), data->size());
    }
    return nullptr;
}

} // namespace zovadavxml
