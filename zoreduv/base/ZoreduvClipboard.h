#pragma once

#include "zoreduv_global.h"

#include <QString>

// What the system clipboard holds of the library's own formats.
class ZOREDUV_EXPORT ZoreduvClipboard
{
public:
    static QString notesFormat();      // "zrd3notesXML"
    static QString sectionsFormat();   // "zrd3sectionsXML"
    static QString drawObjsFormat();   // "zrd3drawXML"

    static bool hasNotes();
    static bool hasSections();
    static bool hasDrawObjs();
    static bool hasImage();
    // Whether an SVG drawing is offered ("image/svg+xml", else
    // "image/svg+xml-compressed"); the format found and its file suffix
    // ("svg" or "svgz") go to the pointers that are not null.
    static bool svgFormat(QString* format, QString* suffix);

private:
    static bool hasFormat(const QString& format);
};
