/*
 * Answers questions about an open PDF by passing the stored handle to the plug-in, with page
 * numbers raised by one. Without a plug-in, page counts and links come out as 0, sizes as empty
 * and annotation lookups as false. Views register themselves in a list without duplicates;
 * destruction first unbinds them, then closes the handle, then deletes the exported document.
 */
#include "pdf/PDFdocument.h"

#include "pdf/ZoreduvPdfDoc.h"
#include "plugins/XpdfInterface.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"

#include <QPageSize>

#include <cmath>

PDFdocument::PDFdocument(quint64 handle, XpdfInterface* plugin)
    : m_doc(nullptr), m_handle(handle), m_plugin(plugin)
{
    m_doc = new ZoreduvPdfDoc(this);
    double w = 0.0;
    double h = 0.0;
    if (m_plugin)
        m_plugin->pageSize(m_handle, 1, &w, &h);
    // Without a plug-in both sides stay 0, which matches no listed size, so the name stays empty.
    m_paperName = paperNameOf(int(w), int(h));
}

PDFdocument::~PDFdocument()
{
    // Views still showing the document let go of it; the file is closed.
    const QVector<ZoreduvView*> views = m_views;
    // The loop runs over a copy, so a removeView call made during setDoc cannot upset it; m_doc
    // still exists here.
    for (ZoreduvView* view : views)
        view->setDoc(nullptr);
    if (m_plugin && m_handle)
        m_plugin->close(m_handle);
    delete m_doc;
}

QString PDFdocument::paperNameOf(int width, int height)
{
    static const QPageSize::PageSizeId sizes[] = {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::B4,
                                                  QPageSize::B5, QPageSize::Letter, QPageSize::Legal,
                                                  QPageSize::Tabloid};
    QString name;
    for (QPageSize::PageSizeId id : sizes) {
        const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
        // Rounded to whole millimetres but compared exactly: A4 gives 21000 x 29700, so a page
        // 20999 wide gets no name.
        const int w = int(std::lround(mm.width())) * 100;
        const int h = int(std::lround(mm.height())) * 100;
        if (w == width && h == height)
            name = QPageSize::name(id);
    }
    return name;
}

int PDFdocument::numPages() const
{
    return m_plugin ? qMax(0, m_plugin->pageCount(m_handle)) : 0;
}

QSize PDFdocument::pageSize(int page) const
{
    double w = 0.0;
    double h = 0.0;
    if (m_plugin && page >= 0)
        m_plugin->pageSize(m_handle, page + 1, &w, &h);
    // The negated comparisons also catch NaN; infinity is refused too, since neither converts to a
    // valid int.
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return QSize();
    return QSize(int(w), int(h));
}

QRectF PDFdocument::pageRect(int page, bool) const
{
    const QSize size = pageSize(page);
    return QRectF(0, 0, size.width(), size.height());
}

void PDFdocument::addView(ZoreduvView* view)
{
    if (view && !m_views.contains(view))
        m_views.append(view);
}

void PDFdocument::removeView(ZoreduvView* view)
{
    m_views.removeAll(view);
}

void PDFdocument::drawPage(int page, ItemBuildContext& context)
{
    if (context.pageItem)
        context.pageItem->createPdfPageItem(page);
}

bool PDFdocument::annotationAt(int page, double x, double y, QStringList* kinds, QStringList* texts) const
{
    return m_plugin && m_plugin->annotationAt(m_handle, page + 1, x, y, kinds, texts);
}

int PDFdocument::links(int page, QList<QPointF>* positions, QStringList* kinds, QStringList* targets) const
{
    return m_plugin ? m_plugin->links(m_handle, page + 1, positions, kinds, targets) : 0;
}
