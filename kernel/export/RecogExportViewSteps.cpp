// The score view's part of the export: the export document is shown in the
// view, every page is drawn before the document is saved, and the PDF is
// printed through the view.
#include "export/RecogExportViewSteps.h"

#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPdfWriter>

void recogExportShowInView(ZoreduvView* view, ZoreduvDoc* doc)
{
    if (view && doc)
        view->setDoc(doc);
}

void recogExportDrawAllPages(ZoreduvView* view, ZoreduvDoc* doc)
{
    if (!view || !doc)
        return;
    for (int page = 0; page < doc->numPages(); ++page)
        view->forcePageDraw(page);
}

void recogExportMakeRoomBetweenStaves(ZoreduvDoc* doc)
{
    // The view is a widget: a host without a widget application keeps the
    // distances of the template.
    if (!doc || doc->numPages() == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    ZoreduvView view;
    view.setPageMode(1);
    view.setDoc(doc);
    // A collision that cannot be resolved keeps its distance; the rest of
    // the score is still worked through page by page.
    for (int page = 0; page < doc->numPages(); ++page)
        doc->resolveStaveCollisions(page, &view);
    view.setDoc(nullptr);
}

bool recogExportSavePdf(ZoreduvView* view, ZoreduvDoc* doc, QPdfWriter& writer, QString& error)
{
    if (!view || !doc) {
        error = QCoreApplication::translate("RecogExport",
                                            "Fehler: Der PDF-Export ist nicht verfügbar, weil die Partituransicht fehlt.");
        return false;
    }
    view->setDoc(doc);
    if (!view->savePDF(&writer)) {
        error = view->lastError();
        return false;
    }
    return true;
}
