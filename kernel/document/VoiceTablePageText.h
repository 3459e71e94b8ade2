#pragma once

#include <QString>

class ZoreduvDoc;

// The page text of a template file that carries its voice data: a simple
// text object anchored to the page at x 5000, y 1000. The page objects
// themselves are there (TPos::DrawObjs gives their ZoreduvDrawObj handles),
// but the score library has no simple text object yet, nor the insertion of
// a new drawing object (ZoreduvDoc::insertNewDrawObj): until it has, no file
// yields voice data and writing it fails with a message.

// The text after the marker of the first page text object that starts with
// the marker (case-sensitive); a null string when there is none.
QString findTemplateVoicesText(ZoreduvDoc& doc, const QString& marker);
// Inserts a page text object holding text; false with error on failure.
bool insertTemplateVoicesText(ZoreduvDoc& doc, const QString& text, QString& error);
