/*
 * Answers page, annotation and link queries about PDF files through poppler-qt5, keyed by integer
 * handles. open() stores a loaded document in m_documents under a new handle; the other queries
 * look the handle up through document(), and an unknown handle gives zero, false or no output
 * instead of an error. Callers count pages from 1 and measure y upwards from the bottom of the
 * page as a fraction, so page numbers and y values are converted on the way in and out. Pages,
 * annotations and links fetched from poppler are owned here and freed before each method returns.
 */
#include "ZirorevazPlugin.h"

#include <poppler-qt5.h>
#include <poppler-annotation.h>
#include <poppler-link.h>
#include <poppler-version.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Points (1/72 inch) in hundredths of a millimetre.
constexpr double kUnitsPerPoint = 2540.0 / 72.0;

QString annotationKind(const Poppler::Annotation& annotation)
{
    switch (annotation.subType()) {
    case Poppler::Annotation::AText: return QStringLiteral("Text");
    case Poppler::Annotation::ALine: return QStringLiteral("Line");
    case Poppler::Annotation::AGeom: return QStringLiteral("Geom");
    case Poppler::Annotation::AHighlight: return QStringLiteral("Highlight");
    case Poppler::Annotation::AStamp: return QStringLiteral("Stamp");
    case Poppler::Annotation::AInk: return QStringLiteral("Ink");
    case Poppler::Annotation::ALink: return QStringLiteral("Link");
    case Poppler::Annotation::ACaret: return QStringLiteral("Caret");
    case Poppler::Annotation::AFileAttachment: return QStringLiteral("FileAttachment");
    case Poppler::Annotation::ASound: return QStringLiteral("Sound");
    case Poppler::Annotation::AMovie: return QStringLiteral("Movie");
    case Poppler::Annotation::AScreen: return QStringLiteral("Screen");
    case Poppler::Annotation::AWidget: return QStringLiteral("Widget");
    case Poppler::Annotation::ARichMedia: return QStringLiteral("RichMedia");
    // Subtypes without a name of their own still give a non-empty string, so kinds and texts stay
    // the same length.
    default: return QStringLiteral("Annotation");
    }
}

// The target text of a link, as the score view reads it.
QString linkTarget(const Poppler::Link& link, QString& kind)
{
    if (link.linkType() == Poppler::Link::Goto) {
        const auto& go = static_cast<const Poppler::LinkGoto&>(link);
        const Poppler::LinkDestination destination = go.destination();
        // The offset is a fraction of the page height, clamped to 0..1 before rounding: 0.256
        // gives 26, and 1.3 gives 100. A destination that sets no top counts as the page's top.
        const int percent = destination.isChangeTop() ? int(std::lround(qBound(0.0, destination.top(), 1.0) * 100.0))
                                                       : 0;
        kind = QStringLiteral("goto");
        // Page 3 at 25 percent gives "#3:25"; for an external link the file name comes directly
        // before the "#".
        return (go.isExternal() ? go.fileName() : QString())
               + QStringLiteral("#%1:%2").arg(destination.pageNumber()).arg(percent);
    }
    if (link.linkType() == Poppler::Link::Browse) {
        kind = QStringLiteral("uri");
        return static_cast<const Poppler::LinkBrowse&>(link).url();
    }
    // Other link types keep an empty target but still get an entry, so links() can count them like
    // the rest.
    kind = QStringLiteral("other");
    return QString();
}

} // namespace

ZirorevazPlugin::ZirorevazPlugin() = default;

ZirorevazPlugin::~ZirorevazPlugin()
{
    qDeleteAll(m_documents);
}

QString ZirorevazPlugin::version() const
{
    return QStringLiteral("zirorevaz (poppler %1)").arg(Poppler::Version::string());
}

void ZirorevazPlugin::setLanguage(const QString& language)
{
    m_language = language;
}

Poppler::Document* ZirorevazPlugin::document(quint64 handle) const
{
    return m_documents.value(handle, nullptr);
}

quint64 ZirorevazPlugin::open(const QString& path)
{
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(path));
    // A document that still needs a password is refused as well, and the unique_ptr frees it.
    // Handles start at 1, so 0 is free to mean failure.
    if (!doc || doc->isLocked())
        return 0;
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    // Numbers are not reused after close(), so a stale handle finds nothing instead of another
    // document.
    const quint64 handle = m_nextHandle++;
    m_documents.insert(handle, doc.release());
    return handle;
}

void ZirorevazPlugin::close(quint64 handle)
{
    // take() gives null for an unknown handle and deleting null does nothing, so closing twice is
    // harmless.
    delete m_documents.take(handle);
}

int ZirorevazPlugin::pageCount(quint64 handle)
{
    Poppler::Document* doc = document(handle);
    return doc ? qMax(0, doc->numPages()) : 0;
}

void ZirorevazPlugin::pageSize(quint64 handle, int page, double* width, double* height)
{
    double w = 0.0;
    double h = 0.0;
    Poppler::Document* doc = document(handle);
    if (doc && page >= 1 && page <= doc->numPages()) {
        // Poppler counts pages from 0, and the caller must delete the page it hands out.
        std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
        if (p) {
            const QSizeF size = p->pageSizeF();
            if (size.width() > 0.0 && size.height() > 0.0) {
                // One inch is 72 points: 72 * 2540 / 72 = 2540 hundredths of a millimetre.
                w = size.width() * kUnitsPerPoint;
                h = size.height() * kUnitsPerPoint;
            }
        }
    }
    // Both outputs are optional, and they receive 0 when the page has no usable size.
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void ZirorevazPlugin::render(quint64 handle, QPainter* painter, int page, double hDpi, double vDpi, int x, int y,
                             int width, int height, bool)
{
    Poppler::Document* doc = document(handle);
    // Written as !(x > 0) so that a NaN resolution is refused too.
    if (!painter || !doc || page < 1 || page > doc->numPages() || width < 1 || height < 1 || !(hDpi > 0.0)
        || !(vDpi > 0.0))
        return;
    std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
    if (!p)
        return;
    const QImage image = p->renderToImage(hDpi, vDpi, x, y, width, height);
    if (!image.isNull())
        painter->drawImage(QPointF(0, 0), image);
}

bool ZirorevazPlugin::annotationAt(quint64 handle, int page, double x, double y, QStringList* kinds,
                                   QStringList* texts)
{
    Poppler::Document* doc = document(handle);
    if (!doc || page < 1 || page > doc->numPages())
        return false;
    std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
    if (!p)
        return false;
    // Poppler's areas are fractions with y from the top.
    const QPointF at(x, 1.0 - y);
    bool found = false;
    const QList<Poppler::Annotation*> annotations = p->annotations();
    for (Poppler::Annotation* annotation : annotations) {
        if (annotation->boundary().normalized().contains(at)) {
            if (kinds)
                kinds->append(annotationKind(*annotation));
            if (texts)
                texts->append(annotation->contents());
            found = true;
        }
    }
    // The list owns its annotations, so this must come after the last use of them.
    qDeleteAll(annotations);
    return found;
}

int ZirorevazPlugin::links(quint64 handle, int page, QList<QPointF>* positions, QStringList* kinds,
                           QStringList* targets)
{
    Poppler::Document* doc = document(handle);
    if (!doc || page < 1 || page > doc->numPages())
        return 0;
    std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
    if (!p)
        return 0;
    int n = 0;
    const QList<Poppler::Link*> found = p->links();
    for (Poppler::Link* link : found) {
        QString kind;
        const QString target = linkTarget(*link, kind);
        const QPointF centre = link->linkArea().normalized().center();
        // The three lists are filled in the same order, so index i describes the same link in
        // each; y is turned back to run from the bottom.
        if (positions)
            positions->append(QPointF(centre.x(), 1.0 - centre.y()));
        if (kinds)
            kinds->append(kind);
        if (targets)
            targets->append(target);
        ++n;
    }
    qDeleteAll(found);
    return n;
}
