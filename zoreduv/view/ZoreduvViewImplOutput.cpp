// Printing and export of the shown score: the output state that hides
// everything that only serves editing, print, PDF, SVG and raster images,
// and the export rectangle.
#include "view/ZoreduvViewImpl.h"

#include "base/LibraryContext.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "pdf/PDFdocument.h"
#include "scoredoc/Score.h"
#include "view/ExportRectangle.h"
#include "view/PageItem.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QSvgGenerator>

#include <cmath>

namespace {

// Renders the scene to a printer, a PDF writer, an SVG generator or a raster image. Each output
// first checks its input, then saves and changes the view through enterOutputState, draws the
// pages it needs with prepareOutputPage, renders a source rectangle, and restores the view through
// leaveOutputState. Once the state has been entered, every way out must pass through
// leaveOutputState, or the view stays without its selection and colour mode. Scene lengths are
// hundredths of a millimetre, and failures of the outputs that are reported leave their text in
// m_lastError.
enum OutputKind { OUTPUT_PRINT = 0, OUTPUT_PDF = 1, OUTPUT_SVG = 2, OUTPUT_IMAGE = 3 };

// The score holds its paper size in hundredths of a millimetre, so a width of 21000 becomes 210
// mm. FuzzyMatch lets Qt settle on a standard size when the measurements are only slightly off.
QPageSize viewOutputPageSize(const Score* score)
{
    const QSizeF mm(score->paperWidth / 100.0, score->paperHeight / 100.0);
    return QPageSize(mm, QPageSize::Millimeter, QString::fromStdString(score->paperName), QPageSize::FuzzyMatch);
}

// The paper of a shown PDF document: the size of its first page, with the
// name of its standard paper size.
QPageSize viewPdfOutputPageSize(const PDFdocument* pdf)
{
    // The PDF document's size is in hundredths of a millimetre too, but here only an exact match
    // counts as a standard size.
    return QPageSize(QSizeF(pdf->paperSize()) / 100.0, QPageSize::Millimeter, pdf->paperName(),
                     QPageSize::ExactMatch);
}

} // namespace

// Snapshot of the view that lives on the stack of one output call. enterOutputState fills it and
// leaveOutputState only reads it, so both must be given the same object.
struct ZoreduvViewImpl::OutputState
{
    int kind = 0;
    TSelection selection;
    bool colorMode = false;
    bool printFrame = false;
    bool pageFrame = false;
    bool gotoItems = false;
    // The page mode decides whether the scroll positions are used: they are put back only if the
    // output had to leave mode 0.
    int pageMode = 0;
    int scrollX = 0;
    int scrollY = 0;
    QColor groundColor;
    bool hover = false;
    // Filled in only for print and PDF with a library context present; leaveOutputState tests the
    // same kind before using it.
    bool staffLineFading = true;
    bool wasRunning = false;
    // Read before the cursor is hidden, so that a cursor that was off stays off after the output.
    bool cursorShown = false;
};

// ---- the output state

void ZoreduvViewImpl::enterOutputState(OutputState& st, int kind, bool exportRect)
{
    st.kind = kind;
    // The previous value is kept instead of assuming false, so an output started inside another
    // one does not end the outer one's running state.
    st.wasRunning = m_outputRunning;
    m_outputRunning = true;
    // Selection and cursor state must be read before the calls below clear them.
    st.selection = m_pScore ? m_pKeyboardManager->selection() : TSelection();
    st.cursorShown = m_pKeyboardManager->isCursorShown();
    m_pKeyboardManager->showCursor(false);
    m_pKeyboardManager->setSelection(TSelection());
    st.colorMode = m_colorMode;
    st.printFrame = m_printFrameVisible;
    st.pageFrame = m_pageFrameVisible;
    st.gotoItems = m_gotoItemsVisible;
    st.pageMode = m_pageMode;
    st.scrollX = m_pView->horizontalScrollBar()->value();
    st.scrollY = m_pView->verticalScrollBar()->value();
    // Whole pages need a page layout, so mode 0 is left for them. An SVG or image of the export
    // rectangle stays in mode 0, because the rectangle was placed in that layout and would cover
    // something else in another.
    if (m_pageMode == 0 && (kind == OUTPUT_PRINT || kind == OUTPUT_PDF || !exportRect))
        setPageMode(1);
    st.groundColor = m_groundColor;
    // The ground gets alpha 0 so that it does not appear in the output. The true colour was saved
    // just before, since setGroundColor overwrites the member.
    QColor ground = kind == OUTPUT_IMAGE ? QColor(0, 0, 0, 0) : m_groundColor;
    ground.setAlpha(0);
    setGroundColor(ground);
    // Going through the setter also adapts the scene items and sends si_colorModeChanged when
    // colour mode was on; leaveOutputState does the same in reverse.
    setColorMode(false);
    setPrintFrameVisible(false);
    setPageFrameVisible(false);
    setGotoItemsVisible(false);
    st.hover = isHoverFeedbackOn();
    if (st.hover)
        setInteractionFlags(0x1, 0);
    LibraryContext* library = LibraryContext::instance();
    // Staff line fading belongs to the library context and not to this view, so it is switched off
    // only for print and PDF and has to be put back afterwards.
    if (library && (kind == OUTPUT_PRINT || kind == OUTPUT_PDF)) {
        st.staffLineFading = library->staffLineFading();
        library->setStaffLineFading(false);
    }
    m_pMouseInputManager->updateInput(1, TSelection());
    // Single-page display hides the other pages; an output needs every page it draws.
    for (PageItem* item : qAsConst(m_pPageItem)) {
        if (item)
            item->setVisible(true);
    }
}

// Undoes enterOutputState from the snapshot. The page mode goes back late, after the colours and
// frames, and the selection and cursor come last.
void ZoreduvViewImpl::leaveOutputState(const OutputState& st)
{
    LibraryContext* library = LibraryContext::instance();
    if (library && (st.kind == OUTPUT_PRINT || st.kind == OUTPUT_PDF))
        library->setStaffLineFading(st.staffLineFading);
    if (st.hover)
        setInteractionFlags(0x1, 0x1);
    setColorMode(st.colorMode);
    setPrintFrameVisible(st.printFrame);
    setPageFrameVisible(st.pageFrame);
    setGotoItemsVisible(st.gotoItems);
    setGroundColor(st.groundColor);
    updateSceneRect(false);   // the page items' visibility of the page mode
    // True only if the output itself switched away from mode 0. The scroll values belong to the
    // layout of that mode, so they are set after the switch back.
    if (st.pageMode == 0 && m_pageMode != 0) {
        setPageMode(0);
        m_pView->horizontalScrollBar()->setValue(st.scrollX);
        m_pView->verticalScrollBar()->setValue(st.scrollY);
    }
    // The cursor can be shown again only once the output is over.
    m_outputRunning = st.wasRunning;
    m_pKeyboardManager->setSelection(st.selection);
    m_pKeyboardManager->showCursor(st.cursorShown);
    m_pKeyboardManager->refreshSelectionItems();
}

// Takes a page index counted from 0. Hover feedback is cleared first so that it is not drawn into
// the output, and then the page is drawn so that its items exist when the scene is rendered.
void ZoreduvViewImpl::prepareOutputPage(int page)
{
    if (PageItem* item = pageItem(page))
        item->clearHover();
    drawPage(page);
}

// ---- source rectangles

QRectF ZoreduvViewImpl::printSourceRect(int page, const QPageLayout& layout, QRectF& target) const
{
    // Gives the part of the scene that goes onto one sheet, and may shrink the caller's target.
    // Callers therefore pass a fresh copy of the target for each page; otherwise the reductions
    // would add up.
    if (!hasDoc())
        return QRectF();
    QRectF source = docPageRect(page);
    // Margins come in millimetres and are scaled to the scene's hundredths. They are cut off the
    // page because the target covers only the printable area.
    const QMarginsF m = layout.margins(QPageLayout::Millimeter) * 100.0;
    source.adjust(m.left(), m.top(), -m.right(), -m.bottom());
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const double pw = paint.width() * 100.0;
    const double ph = paint.height() * 100.0;
    // Differences of up to 100 units, which is 1 mm, count as rounding and leave both rectangles
    // alone. The size tests guard the divisions below.
    if ((std::abs(pw - source.width()) > 100.0 || std::abs(ph - source.height()) > 100.0) && source.width() > 0
        && source.height() > 0) {
        // Keeps the music at its true size instead of fitting it to the sheet. A source of 19000
        // by 27700 on a printable 12800 by 19000 gives s = 0.674, and the source is cut to its top
        // left 12800 by 18661. On 27700 by 40000, s is 1.444 and the target shrinks by that factor
        // instead.
        const double s = qMin(pw / source.width(), ph / source.height());
        if (s < 1.0)
            source.setSize(source.size() * s);
        else if (s > 1.0)
            target.setSize(target.size() / s);
    }
    // Up to here the rectangle is relative to the page; the page origin moves it into scene
    // coordinates.
    return source.translated(pageOrigin(page));
}

QRectF ZoreduvViewImpl::exportSourceRect(int page) const
{
    // The export rectangle is already in scene coordinates, so no page origin is added. It is
    // normalized because its width or height may be negative.
    if (page == ZoreduvView::EXPORT_RECT)
        return m_pExportRect ? m_pExportRect->rect().normalized() : QRectF();
    return QRectF(docPageRect(page)).translated(pageOrigin(page));
}

// Returns true when the export must not go ahead, with the reason in m_lastError. Callers ask
// before enterOutputState, so a refusal leaves the view untouched.
bool ZoreduvViewImpl::refuseExport(int page)
{
    // SVG and raster images are made of scores only.
    if (m_pPdf) {
        m_lastError = tr("Für PDF nicht unterstützt");
        return true;
    }
    if (!m_pScore) {
        m_lastError = tr("Interner Fehler: Kein Dokument geladen");
        return true;
    }
    if (page == ZoreduvView::EXPORT_RECT) {
        if (!m_pExportRect || m_pExportRect->rect().normalized().isEmpty()) {
            m_lastError = tr("Kein Rechteck für Export definiert");
            return true;
        }
        return false;
    }
    if (page < 0 || page >= pageCount()) {
        // Pages are counted from 0 inside and from 1 in the message: index 4 in a score of four
        // pages is reported as page 5.
        m_lastError = tr("Interner Fehler: Seite %1 existiert nicht").arg(page + 1);
        return true;
    }
    return false;
}

// Draws the pages that the coming render will touch. For the export rectangle these are the pages
// from its top left to its bottom right corner, in whichever order the two page indexes come.
void ZoreduvViewImpl::drawExportPages(int page)
{
    if (page != ZoreduvView::EXPORT_RECT) {
        prepareOutputPage(page);
        return;
    }
    const QRectF r = m_pExportRect->rect().normalized();
    const int first = pageAtScenePos(r.topLeft());
    const int last = pageAtScenePos(r.bottomRight());
    for (int p = qMin(first, last); p <= qMax(first, last); ++p)
        prepareOutputPage(p);
}

// ---- outputs

bool ZoreduvViewImpl::print(QPrinter* printer, const ZoreduvView::CustomPrintInfo* info)
{
    if (!printer)
        return false;
    // Only a printer that writes PDF takes over the paper of the document; a real device keeps the
    // paper chosen for it. The layout is read afterwards because it depends on that size.
    if (m_pScore && printer->outputFormat() == QPrinter::PdfFormat)
        printer->setPageSize(viewOutputPageSize(m_pScore));
    else if (m_pPdf && printer->outputFormat() == QPrinter::PdfFormat && m_pPdf->paperSize().isValid())
        printer->setPageSize(viewPdfOutputPageSize(m_pPdf));
    const QPageLayout layout = printer->pageLayout();
    QPainter painter;
    // The painter is started before the output state is entered, so a cancelled print job has
    // nothing to restore.
    if (!painter.begin(printer)) {
        m_lastError = tr("Druckvorgang abgebrochen");
        return false;
    }
    const QRectF target(0, 0, printer->width(), printer->height());
    const int n = pageCount();
    // From here on pages are numbered from 1 as in the print dialog; calls that need an index get
    // number - 1.
    int first = 1;
    int last = qMax(1, n);
    // QPrinter gives 0 for a range that is not set, so a missing start prints the whole document
    // and a missing end runs to the last page.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage();
        last = printer->toPage() > 0 ? printer->toPage() : last;
    } else if (printer->printRange() == QPrinter::CurrentPage) {
        first = last = qMax(0, m_currentPage) + 1;
    }
    // Only pages that exist are printed.
    first = qMax(1, first);
    // A range of 3 to 9 in a document of five pages becomes 3 to 5. A range of 7 to 9 leaves last
    // below first, and the loop does not run.
    last = qMin(qMax(1, n), last);
    // Filter for the custom print info: mode 0 or no info takes every page, mode 1 the odd numbers
    // and mode 2 the even ones.
    auto printed = [info](int number) {
        return !info || info->mode == 0 || (info->mode == 1 && number % 2 == 1) || (info->mode == 2 && number % 2 == 0);
    };
    const bool reverse = info && info->reverse;
    OutputState st;
    enterOutputState(st, OUTPUT_PRINT, false);
    for (int k = 0; k <= last - first; ++k) {
        const int number = reverse ? last - k : first + k;
        QRectF t = target;
        QRectF source;
        if (hasDoc()) {
            prepareOutputPage(number - 1);
            source = printSourceRect(number - 1, layout, t);
        }
        if (!printed(number))
            continue;
        if (hasDoc())
            m_pScene->render(&painter, t, source, Qt::KeepAspectRatio);
        // Looks ahead for a later page that passes the filter, so that no blank sheet follows the
        // last one. With pages 1 to 4 and odd numbers only, page 1 finds page 3, while page 3
        // finds nothing and asks for no new page.
        bool more = false;
        for (int j = k + 1; j <= last - first && !more; ++j)
            more = printed(reverse ? last - j : first + j);
        if (more)
            printer->newPage();
    }
    leaveOutputState(st);
    painter.end();
    return true;
}

bool ZoreduvViewImpl::savePDF(QPdfWriter* writer)
{
    if (!writer)
        return false;
    if (m_pScore)
        writer->setPageSize(viewOutputPageSize(m_pScore));
    else if (m_pPdf && m_pPdf->paperSize().isValid())
        writer->setPageSize(viewPdfOutputPageSize(m_pPdf));
    const QPageLayout layout = writer->pageLayout();
    QPainter painter;
    // As in print, a failed start returns before the view is changed.
    if (!painter.begin(writer)) {
        m_lastError = tr("Fehler beim PDF-Export. Stellen Sie sicher, dass auf die Zieldatei zugegriffen werden "
                         "kann; sie darf nicht im PDF-Reader geöffnet sein.");
        return false;
    }
    const QRectF target(0, 0, writer->width(), writer->height());
    // At least one page is written, so without a document the result is a single empty page.
    const int last = qMax(1, pageCount());
    OutputState st;
    enterOutputState(st, OUTPUT_PDF, false);
    for (int p = 0; p < last; ++p) {
        if (hasDoc()) {
            prepareOutputPage(p);
            // A copy for this page only, since printSourceRect may reduce it.
            QRectF t = target;
            const QRectF source = printSourceRect(p, layout, t);
            m_pScene->render(&painter, t, source, Qt::KeepAspectRatio);
        }
        if (p + 1 < last)
            writer->newPage();
    }
    leaveOutputState(st);
    painter.end();
    return true;
}

bool ZoreduvViewImpl::saveSVG(QSvgGenerator* generator, int page)
{
    if (!generator || refuseExport(page))
        return false;
    OutputState st;
    enterOutputState(st, OUTPUT_SVG, page == ZoreduvView::EXPORT_RECT);
    if (page != ZoreduvView::EXPORT_RECT)
        prepareOutputPage(page);
    // Taken after the output state is entered, because a change of page mode can move the page
    // origins.
    const QRectF source = exportSourceRect(page);
    generator->setViewBox(source);
    // At 2540 dots per inch one SVG unit is 0.01 mm, the unit of the scene. A page 21000 units
    // wide thus comes out 210 mm wide. Size, view box and resolution must be set before the
    // painter starts, as QSvgGenerator does not take them while it is being painted on.
    generator->setResolution(2540);
    generator->setSize(QSize(int(std::lround(source.width())), int(std::lround(source.height()))));
    drawExportPages(page);
    QPainter painter;
    bool ok = painter.begin(generator);
    if (ok) {
        // Source and target are the same rectangle, so scene coordinates go unscaled into the view
        // box set above.
        m_pScene->render(&painter, source, source, Qt::KeepAspectRatio);
        painter.end();
    } else {
        m_lastError = tr("Vorgang abgebrochen");
    }
    leaveOutputState(st);
    return ok;
}

bool ZoreduvViewImpl::saveImage(const QString& fileName, int page, int dpi, int quality)
{
    if (refuseExport(page))
        return false;
    OutputState st;
    enterOutputState(st, OUTPUT_IMAGE, page == ZoreduvView::EXPORT_RECT);
    // Read only after entering the output state, for the same reason as in saveSVG.
    const QRectF source = exportSourceRect(page);
    // Sizes are worked out in doubles and checked before an image is asked
    // for: a very high resolution would overflow int or ask for more memory
    // than any picture of a page should take (at most 32767 pixels a side
    // and 1 GiB); such an export is refused like any other failed one.
    const double width = std::round(source.width() * dpi / 2540.0);
    // Hundredths of a millimetre times dpi over 2540 gives pixels: a page of 21000 by 29700 at 300
    // dpi becomes 2480 by 3508.
    const double height = std::round(source.height() * dpi / 2540.0);
    const double maxSide = 32767.0;
    const double maxBytes = double(1 << 30);
    QImage image;
    // The factor 4 is the bytes per pixel of Format_RGB32. If a test fails the image stays null,
    // and the common failure branch below handles it.
    if (dpi > 0 && width > 0 && height > 0 && width <= maxSide && height <= maxSide
        && width * height * 4.0 <= maxBytes)
        image = QImage(QSize(int(width), int(height)), QImage::Format_RGB32);
    bool ok = !image.isNull();
    if (ok) {
        // Converts dots per inch to dots per metre in whole numbers, so 300 dpi gives 11811.
        // Programs that read the file can then work out the real size.
        const int dpm = dpi * 10000 / 254;
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        QColor paper = m_paperColor;
        if (!paper.isValid() && LibraryContext::instance())
            paper = LibraryContext::instance()->colors()[0];
        // A new QImage has undefined contents, and the ground was made transparent, so the paper
        // colour has to be laid down before anything is rendered.
        image.fill(paper);
        drawExportPages(page);
    }
    QPainter painter;
    // The painter is started only on a valid image. Both kinds of failure meet in one branch,
    // which restores the view before returning.
    ok = ok && painter.begin(&image);
    if (!ok) {
        m_lastError = tr("Vorgang abgebrochen");
        leaveOutputState(st);
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_pScene->render(&painter, QRectF(image.rect()), source, Qt::KeepAspectRatio);
    painter.end();
    // The picture is complete in memory, so the view is restored before the file is written, and
    // errors from here on need no further cleanup of the view.
    leaveOutputState(st);

    // Written beside the target and put in its place only when complete.
    QSaveFile file(fileName);
    bool written = file.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(fileName).suffix().toLatin1();
    if (written) {
        // This branch uses a QImageWriter to be able to set the compression; the quality argument
        // has no effect here.
        if (fileName.endsWith(QLatin1String("tif"))) {
            QImageWriter writer(&file, format);
            writer.setCompression(1);
            written = writer.write(image);
        } else {
            written = image.save(&file, format.isEmpty() ? nullptr : format.constData(), quality);
        }
    }
    // The commit is tried only after a complete write. On any failure an existing target file
    // keeps its old contents.
    written = written && file.commit();
    if (!written) {
        file.cancelWriting();
        m_lastError = tr("Allgemeiner Fehler bei Rastergrafik-Export");
        return false;
    }
    return true;
}

// ---- the export rectangle

void ZoreduvViewImpl::createExportRectangle()
{
    // The rectangle starts hidden and inactive. Adding it to the scene hands its ownership to the
    // scene, and the high Z value puts it above items with lower ones.
    m_pExportRect = new ExportRectangle(m_pView);
    m_pExportRect->setZValue(1000000);
    m_pExportRect->hide();
    m_pScene->addItem(m_pExportRect);
    m_exportRectActive = false;
}

void ZoreduvViewImpl::setExportRectangleBegin()
{
    m_exportRectActive = true;
    // Maps the visible area back into scene coordinates, so the rectangle starts where the user is
    // looking whatever the zoom and scroll position. The intersection keeps it within the scene.
    const QRectF inScene = m_pView->viewportTransform().inverted().mapRect(QRectF(m_pView->rect()));
    QRectF r = inScene.intersected(m_pScene->sceneRect());
    // Leaves a tenth free on each side: a visible area of 1000 by 800 at the origin gives a
    // rectangle at 100, 80 with a size of 800 by 640.
    r = QRectF(r.x() + 0.1 * r.width(), r.y() + 0.1 * r.height(), 0.8 * r.width(), 0.8 * r.height());
    m_pExportRect->applyRect(r);
    m_pExportRect->show();
    if (m_pView->isVisible())
        emit m_pView->si_exportRectangleSizeChanged(m_pExportRect->rect().normalized().size());
}

// Only hides the rectangle. Its geometry stays, and since refuseExport looks at the geometry and
// not at m_exportRectActive, it can still be exported afterwards.
void ZoreduvViewImpl::setExportRectangleEnd()
{
    m_exportRectActive = false;
    m_pExportRect->hide();
}
