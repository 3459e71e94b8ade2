#pragma once

#include <QString>

class ZoreduvDoc;

// The page text of a template file that carries its voice data: a simple
// text object on the page-object layer at x 5000, y 1000 (scene units),
// shown on the first page, that starts with the voice-data marker.

// The text after the marker of the first page text object that starts with
// the marker (case-sensitive); a null string when there is none.
QString findTemplateVoicesText(ZoreduvDoc& doc, const QString& marker);
// Inserts a page text object holding text; false with error on failure.
bool insertTemplateVoicesText(ZoreduvDoc& doc, const QString& text, QString& error);
