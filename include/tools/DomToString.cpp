/*
 * Serialises a DOM tree through a stream writer, walking it depth first by recursion. The caller
 * of the node function owns the writer, and output is appended at the writer's current position,
 * so calls must follow document order.
 */
#include "tools/DomToString.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomNamedNodeMap>
#include <QMap>
#include <QXmlStreamWriter>

QString domToString(const QDomDocument& doc, int indentation)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setCodec("UTF-8");
    if (indentation < 0) {
        writer.setAutoFormatting(false);
    } else {
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(indentation);
    }
    // A document without a root yields a null node, which matches no branch below, so the result
    // is an empty string.
    writeDomNode(writer, doc.documentElement());
    // With automatic formatting the writer puts a line break before the first
    // element; the text begins with the root's start tag.
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    return QString::fromUtf8(bytes);
}

void writeDomNode(QXmlStreamWriter& writer, const QDomNode& node)
{
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        writer.writeStartElement(element.tagName());
        const QDomNamedNodeMap attributes = element.attributes();
        if (!attributes.isEmpty()) {
            // The map does the sorting: attributes b and a are inserted in whatever order the DOM
            // holds them and come out as a, b.
            QMap<QString, QString> sorted;
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomAttr attr = attributes.item(i).toAttr();
                sorted.insert(attr.name(), attr.value());
            }
            for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
                writer.writeAttribute(it.key(), it.value());
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeDomNode(writer, child);
        writer.writeEndElement();
    } else if (node.isComment()) {
        writer.writeComment(node.nodeValue());
    } else if (node.isText() || node.isCDATASection()) {
        // CDATA loses its wrapper here: its content a<b is written as a&lt;b, which parses back to
        // the same text.
        writer.writeCharacters(node.nodeValue());
    }
}
