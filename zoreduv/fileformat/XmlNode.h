#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlParseResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace pugi {
class xml_document;
struct xml_node_struct;
}

// A handle to one element of an XML tree, the DOM of the score library's XML
// readers and writers.
//
// Handles share the ownership of their tree: copying a handle never copies the
// tree, and the tree lives as long as any handle into it. A default-constructed
// handle is empty; every query on an empty handle answers an empty or neutral
// value and every change on it does nothing.
//
// Names, attribute values and texts are 8-bit strings. Texts are kept as the
// bytes they were parsed from or given as (UTF-8 for the current formats; the
// legacy formats carry 8-bit code-page bytes that the readers convert
// themselves). The const char* results stay valid until the attribute, text
// or element changes or the tree is released.
//
// Element positions (child indices, insertion positions) count element
// children only; texts do not count.
//
// Deleting an element (deleteNode) releases it and its content at once: any
// other handle to it or to an element below it is left dangling and must not
// be used any more.
class ZOREDUV_EXPORT XmlNode
{
public:
    XmlNode();
    XmlNode(const XmlNode &other);
    XmlNode(XmlNode &&other) noexcept;
    XmlNode &operator=(const XmlNode &other);
    XmlNode &operator=(XmlNode &&other) noexcept;
    ~XmlNode();

    // ---- creation and parsing -------------------------------------------
    // How deep elements may nest in a parsed text (the top element is level
    // 1). Real scores stay below 20 levels; the bound keeps every recursive
    // walk of a tree (deleting, copying, writing) far from the stack's end.
    static constexpr int MaxDepth = 256;

    // A new tree whose top element has the given name.
    static XmlNode createTopNode(const char *name);
    // A new tree holding a copy of this element with its whole content as its
    // top element; empty for an empty node.
    XmlNode copyToNewTree() const;
    // Parses an XML text. With a root name the top-level element of that name
    // is answered (an error when there is none); without one, the first
    // top-level element. On failure the node is empty and result (if given)
    // tells the line, the column and the reason. A text whose elements nest
    // deeper than MaxDepth is refused; the reason names the element that
    // passes the bound and the top-level section it lies in.
    static XmlNode parseString(const QByteArray &text, const char *rootName = nullptr,
                               XmlParseResult *result = nullptr);
    // As parseString, for the content of a file; an unreadable file is an
    // error without a position.
    static XmlNode parseFile(const QString &path, const char *rootName = nullptr,
                             XmlParseResult *result = nullptr);

    // ---- identity ---------------------------------------------------------
    bool isEmpty() const;
    bool operator==(const XmlNode &other) const;   // the same element (or both empty)
    bool operator!=(const XmlNode &other) const { return !(*this == other); }
    // True when both handles lie in the same tree.
    bool isSameTree(const XmlNode &other) const;

    // ---- element name and tree structure ---------------------------------
    const char *name() const;                 // "" for an empty node
    void setName(const char *name);
    XmlNode parent() const;                   // empty for a top element
    // Index of this element among its parent's child elements; -1 for a top element.
    int indexInParent() const;

    int childCount() const;                   // number of child elements
    int childCount(const char *name) const;   // number of child elements of that name
    // The number of child elements and the first text (null when none), in one pass over the content.
    int childCountAndFirstText(const char **firstText) const;
    XmlNode child(int index) const;           // empty when out of range
    XmlNode child(const char *name, int index = 0) const;
    // The next child element of that name from a running index: searches from
    // the *runningIndex-th child of that name and advances *runningIndex past
    // the one found. A null runningIndex searches from 0.
    XmlNode nextChild(const char *name, int *runningIndex) const;

    // Walking the children in document order without indices: the first
    // child element (of that name when a name is given) and the next sibling
    // element (of that name). Index access counts from the first child on
    // every call, so long lists are better walked this way.
    XmlNode firstChild(const char *name = nullptr) const;
    XmlNode nextSibling(const char *name = nullptr) const;
    // The same from the other end: the last child element (of that name) and
    // the previous sibling element (of that name), without counting.
    XmlNode lastChild(const char *name = nullptr) const;
    XmlNode previousSibling(const char *name = nullptr) const;

    // Adds a new child element in front of the child element with the given
    // index; -1 or an index not below childCount() appends.
    XmlNode addChild(const char *name, int position = -1);
    // Adds a new child element right in front of sibling, a child element of
    // this one (appends when it is not).
    XmlNode insertChildBefore(const char *name, const XmlNode &sibling);
    // Attaches an existing element (with its content) as a child, like
    // addChild. An element of the same tree is moved from its old place (it
    // must not be this element or one of its ancestors; then nothing happens
    // and the empty node is answered). An element of another tree is copied,
    // and the copy is answered.
    XmlNode attachChild(const XmlNode &element, int position = -1);
    // A new element without parent in the tree of this node, ready to be
    // attached to an element of the same tree.
    XmlNode createElementInTree(const char *name) const;
    // Removes this element with its content from the tree; the handle becomes
    // empty.
    void deleteNode();

    // ---- attributes --------------------------------------------------------
    int attributeCount() const;
    const char *attributeName(int index) const;    // null when out of range
    const char *attributeValue(int index) const;   // null when out of range
    // The names and values of the first attributes in order, in one pass (attributeName and
    // attributeValue count from the first attribute on every call): fills up to capacity entries
    // of each array and answers the number of attributes, which may be more.
    int attributeTexts(const char **names, const char **values, int capacity) const;
    // Value of the attribute of that name (case-sensitive), or null when it is
    // missing. With a running index the search starts at the attribute with
    // that index and *runningIndex is set past the attribute found.
    const char *getAttribute(const char *name, int *runningIndex = nullptr) const;
    bool hasAttribute(const char *name) const;
    // Appends an attribute, even when one of that name exists.
    void addAttribute(const char *name, const char *value);
    // Replaces the value of the attribute of that name or appends it. With
    // ignoreCase the name is matched without regard to letter case (the
    // existing attribute keeps its spelling).
    void updateAttribute(const char *name, const char *value, bool ignoreCase = false);
    void setAttributeValue(int index, const char *value);   // nothing when out of range
    void setAttributeName(int index, const char *name);     // nothing when out of range
    // Removes the attribute of that name (case-sensitive); false when missing.
    bool deleteAttribute(const char *name);
    void deleteAttribute(int index);                        // nothing when out of range

    // ---- texts -------------------------------------------------------------
    int textCount() const;
    const char *text(int index = 0) const;   // null when there is no such text
    void addText(const char *text);   // an empty text adds nothing
    // Replaces the first text, or adds one when the element has none.
    void setText(const char *text);

    // ---- output ------------------------------------------------------------
    // The element with its content as XML text (UTF-8 bytes as held),
    // indented with tabs when formatted, on one line otherwise.
    QByteArray toByteArray(bool formatted = true) const;
    // Writes an XML declaration naming the given encoding and the element as
    // toByteArray does. False when the file cannot be written.
    bool writeToFile(const QString &path, bool formatted = true,
                     const char *encoding = "UTF-8") const;

private:
    XmlNode(const std::shared_ptr<pugi::xml_document> &doc, pugi::xml_node_struct *node);

    std::shared_ptr<pugi::xml_document> m_doc;
    pugi::xml_node_struct *m_node = nullptr;
};
