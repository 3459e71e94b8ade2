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
// texts) reaches into the one below, also from system to system. Then the
// chord symbols keep half a line distance from the notes of other staves
// (low notes on ledger lines above them, high ones below), and the page
// texts such as the title from the first system under them: the distance on
// the symbol's side, or above that system, grows until they do.
void recogExportMakeRoomBetweenStaves(ZoreduvDoc* doc);
