#pragma once

// Text of a DOM document with a fixed attribute order: the attributes of every
// element are written sorted by name, so the same document always gives the
// same text, character for character (QDomDocument::toString does not).

#include <QString>

class QDomDocument;
class QDomNode;
class QXmlStreamWriter;

// The document's root element and everything below it. An indentation below
// 0 writes without line breaks; otherwise each level is indented by that many
// spaces. Nothing outside the root element is written (no XML declaration,
// document type, comments or processing instructions).
QString domToString(const QDomDocument& doc, int indentation);

// Writes one node: an element with its attributes sorted by name (UTF-16 code
// units, so upper case before lower case) and its whole subtree; a comment; a
// text or CDATA section as escaped character data. Other kinds of node are
// left out.
void writeDomNode(QXmlStreamWriter& writer, const QDomNode& node);
