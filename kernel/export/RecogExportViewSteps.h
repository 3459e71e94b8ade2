#pragma once

#include <QString>

class QPdfWriter;
class ZoreduvDoc;
class ZoreduvView;

// What the export of a built score needs of the score view: showing the
// export document, laying out all its pages before the document is saved,
// and printing it as PDF (ZoreduvView::setDoc, forcePageDraw and savePDF).

// Shows doc in view (nothing for a null view).
void recogExportShowInView(ZoreduvView* view, ZoreduvDoc* doc);
// Draws every page 0 .. numPages - 1 of doc in view, so that the page layout
// is complete before the document is saved.
void recogExportDrawAllPages(ZoreduvView* view, ZoreduvDoc* doc);
// Prints doc through view into writer; false with error set on failure.
bool recogExportSavePdf(ZoreduvView* view, ZoreduvDoc* doc, QPdfWriter& writer, QString& error);
// Lays doc out in a view of its own and lets the distance between two staves
// grow wherever what stands outside the upper one (notes, chord symbols,
// texts) reaches into the one below, also from system to system.
void recogExportMakeRoomBetweenStaves(ZoreduvDoc* doc);
