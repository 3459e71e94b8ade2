/*
 * Answers a PDF reader's questions from plain vectors that the test fills in, so no real document
 * is needed. Each query scans its list afresh, which lets a test change pages, annotations or
 * links between calls. Rendering and closing draw and free nothing; they append to logs that keep
 * growing as long as the object lives. Handles are not told apart, so all open documents show the
 * same content.
 */
#pragma once

#include "plugins/XpdfInterface.h"

#include <QRectF>
#include <QSizeF>
#include <QVector>

// A PDF plug-in for the tests: its pages, annotations and links are set by
// the test, and it records what it was asked to render.
class PdfTestPlugin : public XpdfInterface
{
public:
    struct Render
    {
        int page;
        double hDpi;
        double vDpi;
        QRect rect;
    };
    struct Annotation
    {
        int page;
        QRectF area;   // fractions, y from the bottom
        QString kind;
        QString text;
    };
    struct Link
    {
        int page;
        QPointF position;
        QString target;
    };

    QString version() const override { return QStringLiteral("test"); }
    void setLanguage(const QString&) override {}
    // An empty path fails with handle 0; any other path gives 7, so two open documents share one
    // handle.
    quint64 open(const QString& path) override { return path.isEmpty() ? 0 : 7; }
    void close(quint64 handle) override { closed.append(handle); }
    int pageCount(quint64) override { return sizes.size(); }
    void pageSize(quint64, int page, double* width, double* height) override
    {
        // Pages count from 1. A page outside the list gives a default QSizeF, whose width and
        // height are both -1.
        const QSizeF size = sizes.value(page - 1);
        *width = size.width();
        *height = size.height();
    }
    void render(quint64, QPainter*, int page, double hDpi, double vDpi, int x, int y, int width, int height,
                bool) override
    {
        renders.append(Render{page, hDpi, vDpi, QRect(x, y, width, height)});
    }
    bool annotationAt(quint64, int page, double x, double y, QStringList* kinds, QStringList* texts) override
    {
        bool found = false;
        // Overlapping annotations are all reported, in list order.
        for (const Annotation& a : annotations) {
            if (a.page == page && a.area.contains(QPointF(x, y))) {
                kinds->append(a.kind);
                texts->append(a.text);
                found = true;
            }
        }
        return found;
    }
    int links(quint64, int page, QList<QPointF>* positions, QStringList* kinds, QStringList* targets) override
    {
        int n = 0;
        for (const Link& l : linkList) {
            if (l.page != page)
                continue;
            // The three lists grow together, so equal indexes belong to one link.
            positions->append(l.position);
            kinds->append(QStringLiteral("goto"));
            targets->append(l.target);
            ++n;
        }
        return n;
    }

    QVector<QSizeF> sizes;
    QVector<Annotation> annotations;
    QVector<Link> linkList;
    QVector<Render> renders;
    QVector<quint64> closed;
};
