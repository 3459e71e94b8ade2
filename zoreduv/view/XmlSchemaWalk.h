#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Answers what the score format's XML schema allows at a row of the score's
// XML tree. The walk knows only the parts of the schema language the score's
// schema is written in: "xsd:schema", "xsd:element", "xsd:complexType",
// "xsd:sequence", "xsd:choice", "xsd:group", "xsd:attribute",
// "xsd:simpleContent" and "xsd:extension". Every search goes through the
// schema in document order, depth first, and stops at the first hit.
class ZOREDUV_EXPORT XmlSchemaWalk
{
public:
    // An attribute a type declares: its name and its default ("newValue" when it has none).
    using Attribute = QPair<QString, QString>;

    explicit XmlSchemaWalk(const XmlNode& schemaRoot = XmlNode()) : m_root(schemaRoot) {}

    const XmlNode& root() const { return m_root; }

    // The "xsd:element" that declares a row named name below a row named parentName ("score" for the
    // top row); empty when there is none.
    XmlNode declaration(const QString& name, const QString& parentName) const;
    // The declaration a node belongs to: an "xsd:element", the "xsd:schema", or empty.
    XmlNode enclosingDeclaration(const XmlNode& node, const QString& parentName) const;
    // The complex type of a declaration (empty when none) and, through valueType, its value type
    // (empty when none).
    XmlNode complexType(const XmlNode& declaration, QString* valueType = nullptr) const;
    // The element names a complex type may hold, in schema order.
    QStringList contentNames(const XmlNode& type) const;
    // How often the content of a complex type may repeat: 0 without limit.
    int contentMultiplicity(const XmlNode& type) const;
    // The attributes of a complex type or of an extension, in schema order.
    QVector<Attribute> attributes(const XmlNode& type) const;

    // The multiplicity text of the schema: missing 1, "unbounded" 0, else its value (0 counts as 1).
    static int multiplicityOf(const char* maxOccurs);

private:
    XmlNode findDeclaration(const XmlNode& node, const QByteArray& name, const QString& parentName) const;
    XmlNode findGroupRef(const XmlNode& node, const QByteArray& groupName) const;
    XmlNode findTypedElement(const XmlNode& node, const QByteArray& typeName, const QByteArray& elementName) const;

    XmlNode m_root;
};
