// Stand-in of the score view's part of the export until the view exists:
// no page pass (the library's own layout of the saved file is used) and no
// PDF output.
#include "export/RecogExportViewSeams.h"

#include <QCoreApplication>

void recogExportShowInView(ZoreduvView* /*view*/, ZoreduvDoc* /*doc*/)
{
}

void recogExportDrawAllPages(ZoreduvView* /*view*/, ZoreduvDoc* /*doc*/)
{
}

bool recogExportSavePdf(ZoreduvView* /*view*/, ZoreduvDoc* /*doc*/, QPdfWriter& /*writer*/, QString& error)
{
    error = QCoreApplication::translate("RecogExport",
                                        "Fehler: Der PDF-Export ist nicht verfügbar, weil die Partituransicht fehlt.");
    return false;
}
