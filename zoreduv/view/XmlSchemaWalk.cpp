/*
 * Reads an XML schema as a plain node tree and answers lookups on it without changing it. A caller
 * first gets the declaration for a row and its parent's name, then passes it to complexType, and
 * hands the resulting type to contentNames, contentMultiplicity and attributes. Since one element
 * name can be declared in several places, declaration tests each candidate through
 * enclosingDeclaration, which follows named groups and named types back to the element that uses
 * them. A failed lookup gives an empty node.
 */
#include "view/XmlSchemaWalk.h"

#include <cstring>

namespace {

bool schemaWalkIs(const XmlNode& node, const char* name)
{
    return !node.isEmpty() && std::strcmp(node.name(), name) == 0;
}

// A missing attribute matches no value, not even an empty one.
bool schemaWalkAttrIs(const XmlNode& node, const char* attribute, const QByteArray& value)
{
    const char* text = node.getAttribute(attribute);
    return text && value == text;
}

QString schemaWalkAttr(const XmlNode& node, const char* attribute)
{
    const char* text = node.getAttribute(attribute);
    return text ? QString::fromUtf8(text) : QString();
}

// The nearest "xsd:element" above a node; empty when there is none.
XmlNode schemaWalkElementAbove(const XmlNode& node)
{
    for (XmlNode up = node.parent(); !up.isEmpty(); up = up.parent()) {
        if (schemaWalkIs(up, "xsd:element"))
            return up;
    }
    return XmlNode();
}

} // namespace

int XmlSchemaWalk::multiplicityOf(const char* maxOccurs)
{
    if (!maxOccurs)
        return 1;
    if (std::strcmp(maxOccurs, "unbounded") == 0)
        return 0;
    // Text that is not a number also converts to 0 and so counts as 1; "4" gives 4.
    const int value = QByteArray(maxOccurs).trimmed().toInt();
    return value == 0 ? 1 : value;
}

// Tests each child before searching below it, and returns the element around the reference, not
// the reference itself.
XmlNode XmlSchemaWalk::findGroupRef(const XmlNode& node, const QByteArray& groupName) const
{
    for (XmlNode child = node.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (schemaWalkIs(child, "xsd:group") && schemaWalkAttrIs(child, "ref", groupName)) {
            // A reference with no element above it gives nothing: the search goes on.
            const XmlNode element = schemaWalkElementAbove(child);
            if (!element.isEmpty())
                return element;
        }
        const XmlNode found = findGroupRef(child, groupName);
        if (!found.isEmpty())
            return found;
    }
    return XmlNode();
}

XmlNode XmlSchemaWalk::findTypedElement(const XmlNode& node, const QByteArray& typeName,
                                        const QByteArray& elementName) const
{
    for (XmlNode child = node.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (schemaWalkIs(child, "xsd:element") && schemaWalkAttrIs(child, "type", typeName)) {
            if (schemaWalkAttrIs(child, "name", elementName))
                return child;
            continue;   // of that type under another name: passed over
        }
        const XmlNode found = findTypedElement(child, typeName, elementName);
        if (!found.isEmpty())
            return found;
    }
    return XmlNode();
}

// Climbs from the node until an element or the schema is reached. A named group or named type has
// no using element above it, so the search jumps to where it is used: for a group, the first
// element holding a reference to it; for a type, the element of that type called parentName, since
// several elements can share one type. An unnamed type is just climbed through.
XmlNode XmlSchemaWalk::enclosingDeclaration(const XmlNode& node, const QString& parentName) const
{
    const XmlNode parent = node.parent();
    if (parent.isEmpty() || schemaWalkIs(parent, "xsd:element") || schemaWalkIs(parent, "xsd:schema"))
        return parent;
    if (schemaWalkIs(parent, "xsd:group") && parent.hasAttribute("name"))
        return findGroupRef(m_root, QByteArray(parent.getAttribute("name")));
    if (schemaWalkIs(parent, "xsd:complexType") && parent.hasAttribute("name"))
        return findTypedElement(m_root, QByteArray(parent.getAttribute("name")), parentName.toUtf8());
    return enclosingDeclaration(parent, parentName);
}

XmlNode XmlSchemaWalk::findDeclaration(const XmlNode& node, const QByteArray& name, const QString& parentName) const
{
    for (XmlNode child = node.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (schemaWalkIs(child, "xsd:element") && schemaWalkAttrIs(child, "name", name)) {
            const XmlNode enclosing = enclosingDeclaration(child, parentName);
            // A declaration directly under the schema fits whatever the parent is called; a nested
            // one fits only if its enclosing element has the parent's name.
            const bool fits = (!enclosing.isEmpty() && enclosing == m_root)
                || (schemaWalkIs(enclosing, "xsd:element") && schemaWalkAttrIs(enclosing, "name", parentName.toUtf8()));
            if (fits)
                return child;
            continue;
        }
        const XmlNode found = findDeclaration(child, name, parentName);
        if (!found.isEmpty())
            return found;
    }
    return XmlNode();
}

XmlNode XmlSchemaWalk::declaration(const QString& name, const QString& parentName) const
{
    if (m_root.isEmpty() || name.isEmpty())
        return XmlNode();
    return findDeclaration(m_root, name.toUtf8(), parentName);
}

// A type attribute is followed to the named type at the top of the schema. For type="xsd:string"
// with no complex type of that name, the result is empty but valueType still says "xsd:string". If
// the named type has simple content, the base of its extension replaces the type's name in
// valueType. Without a type attribute the nested complex type is returned and valueType stays
// empty.
XmlNode XmlSchemaWalk::complexType(const XmlNode& declaration, QString* valueType) const
{
    if (valueType)
        valueType->clear();
    if (declaration.isEmpty())
        return XmlNode();
    if (const char* type = declaration.getAttribute("type")) {
        if (valueType)
            *valueType = QString::fromUtf8(type);
        const QByteArray typeName(type);
        for (XmlNode top = m_root.firstChild("xsd:complexType"); !top.isEmpty();
             top = top.nextSibling("xsd:complexType")) {
            if (!schemaWalkAttrIs(top, "name", typeName))
                continue;
            const XmlNode extension = top.child("xsd:simpleContent").child("xsd:extension");
            if (!extension.isEmpty() && valueType)
                *valueType = schemaWalkAttr(extension, "base");
            return top;
        }
        return XmlNode();
    }
    return declaration.firstChild("xsd:complexType");
}

QStringList XmlSchemaWalk::contentNames(const XmlNode& type) const
{
    QStringList names;
    const XmlNode sequence = type.child("xsd:sequence");
    const XmlNode choice = sequence.child("xsd:choice");
    // A choice inside the sequence takes precedence; the sequence's own children count only when
    // there is no choice.
    const XmlNode content = choice.isEmpty() ? sequence : choice;
    for (XmlNode child = content.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (schemaWalkIs(child, "xsd:element")) {
            names << schemaWalkAttr(child, "name");
        } else if (schemaWalkIs(child, "xsd:group") && child.hasAttribute("ref")) {
            // A group reference is replaced on the spot by the members of the group's choice:
            // element a followed by a reference to a group of b and c gives a, b, c.
            const QByteArray ref(child.getAttribute("ref"));
            for (XmlNode group = m_root.firstChild("xsd:group"); !group.isEmpty();
                 group = group.nextSibling("xsd:group")) {
                if (!schemaWalkAttrIs(group, "name", ref))
                    continue;
                const XmlNode members = group.child("xsd:choice");
                for (XmlNode member = members.firstChild(); !member.isEmpty(); member = member.nextSibling())
                    names << schemaWalkAttr(member, "name");
            }
        }
    }
    return names;
}

// The limit of a choice covers its whole content. Without one, a sequence with a single element
// takes that element's limit, so "unbounded" there gives 0, while a sequence of two elements gives
// 1.
int XmlSchemaWalk::contentMultiplicity(const XmlNode& type) const
{
    const XmlNode sequence = type.child("xsd:sequence");
    const XmlNode choice = sequence.child("xsd:choice");
    if (!choice.isEmpty())
        return multiplicityOf(choice.getAttribute("maxOccurs"));
    if (sequence.childCount() == 1) {
        const XmlNode only = sequence.firstChild();
        return multiplicityOf(schemaWalkIs(only, "xsd:element") ? only.getAttribute("maxOccurs") : nullptr);
    }
    return 1;
}

QVector<XmlSchemaWalk::Attribute> XmlSchemaWalk::attributes(const XmlNode& type) const
{
    QVector<Attribute> result;
    for (XmlNode attribute = type.firstChild("xsd:attribute"); !attribute.isEmpty();
         attribute = attribute.nextSibling("xsd:attribute")) {
        QString value = schemaWalkAttr(attribute, "default");
        // An empty default is treated like a missing one.
        if (value.isEmpty())
            value = QStringLiteral("newValue");
        result.append(Attribute(schemaWalkAttr(attribute, "name"), value));
    }
    // Types with simple content declare their attributes inside the extension, so that is searched
    // when the type has none directly.
    if (result.isEmpty()) {
        const XmlNode extension = type.child("xsd:simpleContent").child("xsd:extension");
        if (!extension.isEmpty())
            return attributes(extension);
    }
    return result;
}
