/*
 * Implements handles onto pugixml trees: a handle pairs a shared pointer to the document with a
 * raw pointer to one element. The methods wrap the raw pointer in a pugi::xml_node for the length
 * of a call, and the handles they return share the same document, so a tree lives as long as a
 * handle holds it. On an empty handle the methods do nothing or answer an empty value. Positions
 * and counts of children refer to elements, with texts skipped. Creating, copying and parsing a
 * tree and deleting a node call raiseXmlTreeGeneration first. Deleting empties only the handle it
 * is called on, so other handles to that element or to anything below it must not be used
 * afterwards.
 */
#include "fileformat/XmlNode.h"
#include "fileformat/XmlTreeGeneration.h"

#include <QFile>

#include <pugixml.hpp>

#include <cstring>

namespace {

// pugi::xml_node is a plain non-owning pointer, so wrapping costs nothing and a null pointer gives
// a null node.
inline pugi::xml_node wrap(pugi::xml_node_struct *n)
{
    return pugi::xml_node(n);
}

// pugixml's setters need a real string, so a null from the caller becomes "".
inline const char *safe(const char *s)
{
    return s ? s : "";
}

bool sameNameNoCase(const char *a, const char *b)
{
    return qstricmp(a, b) == 0;
}

// The index-th element child of node, or a null node.
pugi::xml_node elementChild(pugi::xml_node node, int index)
{
    // A negative index gives the null node, which addChild and attachChild take as "append at the
    // end".
    if (index < 0)
        return pugi::xml_node();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // The index drops only at elements: among text, a, text, b the index 1 finds b.
        if (index-- == 0)
            return c;
    }
    return pugi::xml_node();
}

pugi::xml_attribute attributeAt(pugi::xml_node node, int index)
{
    if (index < 0)
        return pugi::xml_attribute();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (index-- == 0)
            return a;
    }
    return pugi::xml_attribute();
}

bool isTextNode(pugi::xml_node n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

// Line and column (both 1-based) of a byte offset in a text.
void positionOfOffset(const QByteArray &text, qint64 offset, int *line, int *column)
{
    // The clamp keeps the loop below within the text.
    if (offset < 0)
        offset = 0;
    if (offset > text.size())
        offset = text.size();
    int l = 1;
    qint64 lineStart = 0;
    const char *data = text.constData();
    for (qint64 i = 0; i < offset; ++i) {
        if (data[i] == '\n') {
            ++l;
            lineStart = i + 1;
        }
    }
    *line = l;
    *column = int(offset - lineStart) + 1;
}

// The current formats are UTF-8 and the legacy ones 8-bit code pages that the
// readers convert themselves, so the bytes are kept as they are. Only texts
// with a UTF-16 or UTF-32 byte-order mark are converted (to UTF-8).
pugi::xml_encoding encodingOf(const QByteArray &text)
{
    // As plain char the bytes could be negative and would then never equal 0xFE or 0xFF.
    const unsigned char *d = reinterpret_cast<const unsigned char *>(text.constData());
    const int n = text.size();
    // The length is tested before the bytes are read. The big-endian UTF-32 mark starts with two
    // zeros and is recognised only here, as the two-byte test below would miss it.
    if (n >= 4 && ((d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF)
                   || (d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0)))
        return pugi::encoding_auto;
    if (n >= 2 && ((d[0] == 0xFE && d[1] == 0xFF) || (d[0] == 0xFF && d[1] == 0xFE)))
        return pugi::encoding_auto;
    // Naming UTF-8 explicitly keeps pugixml from choosing an encoding itself and converting 8-bit
    // text.
    return pugi::encoding_utf8;
}

// An element name for a message: at most 40 bytes of it, as Latin-1 so that
// any bytes give a valid text.
QString nameForMessage(const char *name)
{
    const QByteArray bytes(name ? name : "");
    QString text = QString::fromLatin1(bytes.left(40));
    if (bytes.size() > 40)
        text += QStringLiteral("...");
    return text;
}

// The first element below top that lies deeper than maxDepth levels (top is
// level 1), found without recursion; a null node when there is none.
pugi::xml_node firstTooDeep(pugi::xml_node top, int maxDepth)
{
    // depth is the level of n: it rises on each step down, falls on each step up and stays the
    // same between siblings. Recursion would let the nesting of the input decide how much stack is
    // used.
    int depth = 1;
    pugi::xml_node n = top;
    while (n) {
        pugi::xml_node down = n.first_child();
        while (down && down.type() != pugi::node_element)
            down = down.next_sibling();
        if (down) {
            // With maxDepth 2 a child of top raises depth to 2 and passes; its own child raises it
            // to 3 and is returned.
            if (++depth > maxDepth)
                return down;
            n = down;
            continue;
        }
        // Next element sibling of n or of its nearest ancestor below top.
        while (n && n != top) {
            pugi::xml_node next = n.next_sibling();
            while (next && next.type() != pugi::node_element)
                next = next.next_sibling();
            if (next) {
                n = next;
                // Leaves only the inner loop; the outer one goes on with the sibling, which lies
                // at the same level as the node it follows.
                break;
            }
            n = n.parent();
            --depth;
        }
        // Climbing back to top means that everything below it has been visited. A top without
        // element children also ends here.
        if (n == top)
            break;
    }
    return pugi::xml_node();
}

// Collects what pugixml prints. write can be called several times for one print, so each piece is
// appended; the target array belongs to the caller and must outlive the writer.
class ByteArrayWriter : public pugi::xml_writer
{
public:
    explicit ByteArrayWriter(QByteArray *out) : m_out(out) {}
    void write(const void *data, size_t size) override
    {
        m_out->append(static_cast<const char *>(data), int(size));
    }

private:
    QByteArray *m_out;
};

unsigned int formatFlags(bool formatted)
{
    return formatted ? unsigned(pugi::format_indent) : unsigned(pugi::format_raw);
}

} // namespace

XmlNode::XmlNode() = default;
// Copying a handle gives a second one to the same element, so a change through one shows through
// the other. An independent copy comes from copyToNewTree.
XmlNode::XmlNode(const XmlNode &other) = default;
XmlNode::XmlNode(XmlNode &&other) noexcept = default;
XmlNode &XmlNode::operator=(const XmlNode &other) = default;
XmlNode &XmlNode::operator=(XmlNode &&other) noexcept = default;
XmlNode::~XmlNode() = default;

// A null node drops the document too, so a failed search passed through here gives a plain empty
// handle that keeps no tree alive.
XmlNode::XmlNode(const std::shared_ptr<pugi::xml_document> &doc, pugi::xml_node_struct *node)
    : m_doc(node ? doc : nullptr), m_node(node)
{
}

// ---- creation and parsing ---------------------------------------------------

XmlNode XmlNode::createTopNode(const char *name)
{
    raiseXmlTreeGeneration();
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node top = doc->append_child(pugi::node_element);
    top.set_name(safe(name));
    return XmlNode(doc, top.internal_object());
}

XmlNode XmlNode::copyToNewTree() const
{
    raiseXmlTreeGeneration();
    if (!m_node)
        return XmlNode();
    auto doc = std::make_shared<pugi::xml_document>();
    // append_copy takes the element with its attributes and everything below it; the source tree
    // stays unchanged.
    pugi::xml_node top = doc->append_copy(wrap(m_node));
    return XmlNode(doc, top.internal_object());
}

// Works in three steps: parse the text, refuse too deep nesting, then pick the root element. A
// failure in any step returns an empty handle, and the half-used document is freed with the local
// pointer.
XmlNode XmlNode::parseString(const QByteArray &text, const char *rootName, XmlParseResult *result)
{
    raiseXmlTreeGeneration();
    XmlParseResult local;
    XmlParseResult &res = result ? *result : local;
    // Clears what an earlier call left. The successful return sets nothing further, so the default
    // values also describe success.
    res = XmlParseResult();

    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer works on its own copy, so text stays intact for the position search.
    // parse_default leaves out comments, processing instructions and texts made of white space
    // alone.
    const pugi::xml_parse_result parsed =
        doc->load_buffer(text.constData(), size_t(text.size()), pugi::parse_default, encodingOf(text));
    if (!parsed) {
        res.ok = false;
        res.errorText = QString::fromLatin1(parsed.description());
        // An absent element has no place in the text, so line and column are 0 here, whereas real
        // positions start at 1.
        if (parsed.status == pugi::status_no_document_element) {
            res.line = 0;
            res.column = 0;
        } else {
            positionOfOffset(text, qint64(parsed.offset), &res.line, &res.column);
        }
        return XmlNode();
    }

    // Too deep a nesting is refused before anyone walks the tree.
    for (pugi::xml_node c = doc->first_child(); c; c = c.next_sibling()) {
        // pugixml accepts several elements at the top of a document, so each of them is checked.
        if (c.type() != pugi::node_element)
            continue;
        const pugi::xml_node deep = firstTooDeep(c, MaxDepth);
        if (!deep)
            continue;
        // Climbs from the offending element to its ancestor directly below c, so that the message
        // names the section it lies in. The loop ends because deep lies below c.
        pugi::xml_node section = deep;
        while (section.parent() != c)
            section = section.parent();
        res.ok = false;
        res.errorText = QStringLiteral("element <%1> in <%2> nested deeper than %3 levels")
                            .arg(nameForMessage(deep.name()), nameForMessage(section.name()))
                            .arg(MaxDepth);
        const ptrdiff_t offset = deep.offset_debug();
        // offset_debug answers a negative number when it knows no offset.
        if (offset >= 0) {
            positionOfOffset(text, qint64(offset), &res.line, &res.column);
        } else {
            res.line = 0;
            res.column = 0;
        }
        return XmlNode();
    }

    for (pugi::xml_node c = doc->first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        // Only elements at the top of the document are candidates, compared exactly; a null
        // rootName takes the first. The returned handle shares doc and so keeps the tree alive.
        if (!rootName || std::strcmp(c.name(), rootName) == 0)
            return XmlNode(doc, c.internal_object());
    }
    res.ok = false;
    res.errorText = rootName ? QStringLiteral("Root element <%1> not found").arg(QString::fromUtf8(rootName))
                             : QStringLiteral("No document element found");
    return XmlNode();
}

XmlNode XmlNode::parseFile(const QString &path, const char *rootName, XmlParseResult *result)
{
    // parseString raises the generation again, but this call also covers the path where the file
    // cannot be opened.
    raiseXmlTreeGeneration();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (result) {
            *result = XmlParseResult();
            result->ok = false;
            result->errorText = QStringLiteral("Cannot open file %1: %2").arg(path, file.errorString());
        }
        return XmlNode();
    }
    return parseString(file.readAll(), rootName, result);
}

// ---- identity ---------------------------------------------------------------

bool XmlNode::isEmpty() const
{
    return m_node == nullptr;
}

bool XmlNode::operator==(const XmlNode &other) const
{
    // Compares identity, not content: two elements that look alike differ, and two empty handles
    // are equal.
    return m_node == other.m_node;
}

bool XmlNode::isSameTree(const XmlNode &other) const
{
    // The first test makes two empty handles count as different trees.
    return m_doc && m_doc == other.m_doc;
}

// ---- element name and tree structure ---------------------------------------

const char *XmlNode::name() const
{
    // The pointer leads into the tree and holds only while the element lives and keeps its name.
    return m_node ? wrap(m_node).name() : "";
}

void XmlNode::setName(const char *name)
{
    if (m_node)
        wrap(m_node).set_name(safe(name));
}

XmlNode XmlNode::parent() const
{
    if (!m_node)
        return XmlNode();
    pugi::xml_node p = wrap(m_node).parent();
    // Above a top element lies the document node, which is not an element and is never handed out.
    if (!p || p.type() != pugi::node_element)
        return XmlNode();
    return XmlNode(m_doc, p.internal_object());
}

int XmlNode::indexInParent() const
{
    if (!m_node)
        return -1;
    pugi::xml_node self = wrap(m_node);
    pugi::xml_node p = self.parent();
    if (!p || p.type() != pugi::node_element)
        return -1;
    // Counts the elements before this one, so the parent's child(index) leads back here; for text,
    // a, b the element b has index 1.
    int index = 0;
    for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
        if (c == self)
            return index;
        if (c.type() == pugi::node_element)
            ++index;
    }
    return -1;
}

int XmlNode::childCount() const
{
    if (!m_node)
        return 0;
    int n = 0;
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            ++n;
    return n;
}

// Gathers in one pass what childCount and text(0) would find in two. The output is set to null
// when there is no text or the handle is empty.
int XmlNode::childCountAndFirstText(const char **firstText) const
{
    const char *text = nullptr;
    int n = 0;
    if (m_node) {
        for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                ++n;
            else if (!text && isTextNode(c))
                text = c.value();
        }
    }
    if (firstText)
        *firstText = text;
    return n;
}

int XmlNode::childCount(const char *name) const
{
    if (!m_node || !name)
        return 0;
    int n = 0;
    for (pugi::xml_node c = wrap(m_node).child(name); c; c = c.next_sibling(name))
        ++n;
    return n;
}

XmlNode XmlNode::child(int index) const
{
    if (!m_node)
        return XmlNode();
    pugi::xml_node c = elementChild(wrap(m_node), index);
    // When nothing was found c is null, and the constructor turns that into an empty handle.
    return XmlNode(m_doc, c.internal_object());
}

XmlNode XmlNode::child(const char *name, int index) const
{
    if (!m_node || !name || index < 0)
        return XmlNode();
    for (pugi::xml_node c = wrap(m_node).child(name); c; c = c.next_sibling(name)) {
        if (index-- == 0)
            return XmlNode(m_doc, c.internal_object());
    }
    return XmlNode();
}

// The running index counts the children with this name. With three of them, calls starting at 0
// move it to 1, 2 and 3; the fourth finds nothing and leaves it at 3. Each call counts again from
// the first child, so removing or inserting such children in between shifts the sequence.
XmlNode XmlNode::nextChild(const char *name, int *runningIndex) const
{
    const int start = runningIndex ? *runningIndex : 0;
    XmlNode found = child(name, start);
    if (!found.isEmpty() && runningIndex)
        *runningIndex = start + 1;
    return found;
}

XmlNode XmlNode::firstChild(const char *name) const
{
    if (!m_node)
        return XmlNode();
    // Unlike child(name, index), a null name is allowed here and accepts the first element of any
    // name.
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (!name || std::strcmp(c.name(), name) == 0))
            return XmlNode(m_doc, c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::nextSibling(const char *name) const
{
    if (!m_node)
        return XmlNode();
    // Elements from createElementInTree stand beside the top one in the document; the parent test
    // keeps them from showing up as its siblings.
    pugi::xml_node self = wrap(m_node);
    if (!self.parent() || self.parent().type() != pugi::node_element)
        return XmlNode();   // top elements have no siblings
    for (pugi::xml_node c = self.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && (!name || std::strcmp(c.name(), name) == 0))
            return XmlNode(m_doc, c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::lastChild(const char *name) const
{
    if (!m_node)
        return XmlNode();
    // Walks backwards from the end, so the first match is the last child with that name.
    for (pugi::xml_node c = wrap(m_node).last_child(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element && (!name || std::strcmp(c.name(), name) == 0))
            return XmlNode(m_doc, c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::previousSibling(const char *name) const
{
    if (!m_node)
        return XmlNode();
    // The same parent test as in nextSibling, so both directions agree at the top of the tree.
    pugi::xml_node self = wrap(m_node);
    if (!self.parent() || self.parent().type() != pugi::node_element)
        return XmlNode();   // top elements have no siblings
    for (pugi::xml_node c = self.previous_sibling(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element && (!name || std::strcmp(c.name(), name) == 0))
            return XmlNode(m_doc, c.internal_object());
    return XmlNode();
}

XmlNode XmlNode::insertChildBefore(const char *name, const XmlNode &sibling)
{
    // A sibling that is empty or not a direct child of this element gives no place to insert at,
    // so addChild takes over with its default position. It also answers the case of an empty
    // handle.
    if (!m_node || sibling.m_node == nullptr || wrap(sibling.m_node).parent() != wrap(m_node))
        return addChild(name);
    pugi::xml_node added = wrap(m_node).insert_child_before(pugi::node_element, wrap(sibling.m_node));
    added.set_name(safe(name));
    return XmlNode(m_doc, added.internal_object());
}

XmlNode XmlNode::addChild(const char *name, int position)
{
    if (!m_node)
        return XmlNode();
    pugi::xml_node self = wrap(m_node);
    // With children a and b, position 1 inserts between them, while 2, any larger and any negative
    // position append. The new element goes directly before the found one, so a text in front of
    // that stays in front of both.
    pugi::xml_node before = elementChild(self, position);
    pugi::xml_node added = before ? self.insert_child_before(pugi::node_element, before)
                                  : self.append_child(pugi::node_element);
    added.set_name(safe(name));
    return XmlNode(m_doc, added.internal_object());
}

// Within one tree the element is moved; from another tree a deep copy is added and the original
// stays where it was. The returned handle is the one for the element in this tree.
XmlNode XmlNode::attachChild(const XmlNode &element, int position)
{
    if (!m_node || !element.m_node)
        return XmlNode();
    pugi::xml_node self = wrap(m_node);
    pugi::xml_node src = wrap(element.m_node);
    if (src.type() != pugi::node_element)
        return XmlNode();

    if (isSameTree(element)) {
        // Moving an element into itself or below itself would cut it loose.
        for (pugi::xml_node a = self; a; a = a.parent())
            if (a == src)
                return XmlNode();
        // Without this test an element could be asked to move before itself, which pugixml refuses
        // with a null node, and the caller would get an empty handle.
        if (src.parent() == self && elementChild(self, position) == src)
            return element;   // already there
        // The position is counted while src still stands in its old place: with a, b, c, moving a
        // to position 2 puts it before c, giving b, a, c.
        pugi::xml_node before = elementChild(self, position);
        // A move relinks the same node, so other handles to it and to its descendants stay usable.
        pugi::xml_node moved = before ? self.insert_move_before(src, before) : self.append_move(src);
        return XmlNode(m_doc, moved.internal_object());
    }

    pugi::xml_node before = elementChild(self, position);
    pugi::xml_node copied = before ? self.insert_copy_before(src, before) : self.append_copy(src);
    return XmlNode(m_doc, copied.internal_object());
}

// Places the new element directly under the document, where parent() answers empty and printing
// the top element does not include it. Since it already belongs to the tree, attachChild later
// moves it instead of copying it.
XmlNode XmlNode::createElementInTree(const char *name) const
{
    if (!m_doc)
        return XmlNode();
    pugi::xml_node top = m_doc->append_child(pugi::node_element);
    top.set_name(safe(name));
    return XmlNode(m_doc, top.internal_object());
}

void XmlNode::deleteNode()
{
    raiseXmlTreeGeneration();
    if (!m_node)
        return;
    pugi::xml_node self = wrap(m_node);
    pugi::xml_node p = self.parent();
    // For a top element p is the document node, so top elements can be removed too. Everything
    // below the element goes with it.
    if (p)
        p.remove_child(self);
    m_node = nullptr;
    // This comes last, because it may free the whole tree if no other handle holds the document.
    m_doc.reset();
}

// ---- attributes ---------------------------------------------------------------

int XmlNode::attributeCount() const
{
    if (!m_node)
        return 0;
    int n = 0;
    for (pugi::xml_attribute a = wrap(m_node).first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

const char *XmlNode::attributeName(int index) const
{
    if (!m_node)
        return nullptr;
    pugi::xml_attribute a = attributeAt(wrap(m_node), index);
    // pugixml would answer "" for a missing attribute; the null tells it apart from an empty one.
    return a ? a.name() : nullptr;
}

int XmlNode::attributeTexts(const char **names, const char **values, int capacity) const
{
    if (!m_node)
        return 0;
    int n = 0;
    for (pugi::xml_attribute a = wrap(m_node).first_attribute(); a; a = a.next_attribute(), ++n) {
        // The count runs on past capacity: with 6 attributes and capacity 4, four pairs are stored
        // and 6 is returned, so the caller can see that some are lacking.
        if (n < capacity) {
            names[n] = a.name();
            values[n] = a.value();
        }
    }
    return n;
}

const char *XmlNode::attributeValue(int index) const
{
    if (!m_node)
        return nullptr;
    pugi::xml_attribute a = attributeAt(wrap(m_node), index);
    return a ? a.value() : nullptr;
}

// The running index is a position among all attributes, unlike the one of nextChild. Looking for x
// in x, y, x moves it from 0 to 1 and then to 3; a failed search leaves it unchanged.
const char *XmlNode::getAttribute(const char *name, int *runningIndex) const
{
    if (!m_node || !name)
        return nullptr;
    int index = 0;
    const int start = runningIndex ? *runningIndex : 0;
    for (pugi::xml_attribute a = wrap(m_node).first_attribute(); a; a = a.next_attribute(), ++index) {
        if (index < start)
            continue;
        if (std::strcmp(a.name(), name) == 0) {
            if (runningIndex)
                *runningIndex = index + 1;
            return a.value();
        }
    }
    return nullptr;
}

bool XmlNode::hasAttribute(const char *name) const
{
    return getAttribute(name) != nullptr;
}

void XmlNode::addAttribute(const char *name, const char *value)
{
    if (!m_node)
        return;
    // Appends without a search, which allows several attributes of one name; updateAttribute is
    // the one that replaces.
    wrap(m_node).append_attribute(safe(name)).set_value(safe(value));
}

void XmlNode::updateAttribute(const char *name, const char *value, bool ignoreCase)
{
    if (!m_node || !name)
        return;
    pugi::xml_node self = wrap(m_node);
    for (pugi::xml_attribute a = self.first_attribute(); a; a = a.next_attribute()) {
        // Only the first match is changed. When case is ignored, the attribute keeps the spelling
        // it has: updating "width" on an element with "Width" changes the value alone.
        const bool match = ignoreCase ? sameNameNoCase(a.name(), name) : std::strcmp(a.name(), name) == 0;
        if (match) {
            a.set_value(safe(value));
            return;
        }
    }
    self.append_attribute(name).set_value(safe(value));
}

void XmlNode::setAttributeValue(int index, const char *value)
{
    if (!m_node)
        return;
    pugi::xml_attribute a = attributeAt(wrap(m_node), index);
    if (a)
        a.set_value(safe(value));
}

void XmlNode::setAttributeName(int index, const char *name)
{
    if (!m_node)
        return;
    pugi::xml_attribute a = attributeAt(wrap(m_node), index);
    if (a)
        a.set_name(safe(name));
}

bool XmlNode::deleteAttribute(const char *name)
{
    if (!m_node || !name)
        return false;
    // Removes the first attribute with exactly this name and answers whether there was one.
    return wrap(m_node).remove_attribute(name);
}

void XmlNode::deleteAttribute(int index)
{
    if (!m_node)
        return;
    pugi::xml_node self = wrap(m_node);
    pugi::xml_attribute a = attributeAt(self, index);
    if (a)
        self.remove_attribute(a);
}

// ---- texts ------------------------------------------------------------------------

int XmlNode::textCount() const
{
    if (!m_node)
        return 0;
    int n = 0;
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling())
        if (isTextNode(c))
            ++n;
    return n;
}

const char *XmlNode::text(int index) const
{
    if (!m_node || index < 0)
        return nullptr;
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling()) {
        if (!isTextNode(c))
            continue;
        // Plain and CDATA texts share one count, and an element between two texts separates them:
        // a<b/>c has "a" at 0 and "c" at 1.
        if (index-- == 0)
            return c.value();
    }
    return nullptr;
}

void XmlNode::addText(const char *text)
{
    // An empty text adds nothing: the element then writes as it reads back.
    if (!m_node || !text || !*text)
        return;
    wrap(m_node).append_child(pugi::node_pcdata).set_value(safe(text));
}

void XmlNode::setText(const char *text)
{
    if (!m_node)
        return;
    for (pugi::xml_node c = wrap(m_node).first_child(); c; c = c.next_sibling()) {
        // Only the first text is replaced; later ones and the child elements stay. An empty text
        // empties the existing node, but creates none when the element has no text.
        if (isTextNode(c)) {
            c.set_value(safe(text));
            return;
        }
    }
    addText(text);
}

// ---- output -----------------------------------------------------------------------

QByteArray XmlNode::toByteArray(bool formatted) const
{
    QByteArray out;
    if (!m_node)
        return out;
    ByteArrayWriter writer(&out);
    // Internally the bytes count as UTF-8, so asking for UTF-8 writes them unconverted, including
    // the 8-bit texts that parsing left as they were.
    wrap(m_node).print(writer, "\t", formatFlags(formatted), pugi::encoding_utf8);
    return out;
}

bool XmlNode::writeToFile(const QString &path, bool formatted, const char *encoding) const
{
    if (!m_node)
        return false;
    // Printing a single element produces no XML declaration, so it is put in front by hand. The
    // encoding is only named there; the bytes are not converted to it.
    QByteArray out("<?xml version=\"1.0\" encoding=\"");
    out += safe(encoding);
    out += "\"?>";
    if (formatted)
        out += '\n';
    out += toByteArray(formatted);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // QFile buffers its output, so a full disk may show only at the flush; both results are needed
    // before the file counts as written.
    return file.write(out) == out.size() && file.flush();
}
