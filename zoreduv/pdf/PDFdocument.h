#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class ItemBuildContext;
class XpdfInterface;
class ZoreduvPdfDoc;
class ZoreduvView;

// An open PDF file: the plug-in's handle, the views that show it and the
// exported document that stands for it. Pages count from 0 here and from 1
// at the plug-in; sizes are in hundredths of a millimetre.
class ZOREDUV_EXPORT PDFdocument
{
public:
    // Creates the exported document; the handle belongs to the plug-in.
    PDFdocument(quint64 handle, XpdfInterface* plugin);
    // Unbinds the views that still show the document, closes the file and
    // frees the exported document.
    ~PDFdocument();
    PDFdocument(const PDFdocument&) = delete;
    PDFdocument& operator=(const PDFdocument&) = delete;

    ZoreduvPdfDoc* doc() const { return m_doc; }
    quint64 handle() const { return m_handle; }
    XpdfInterface* plugin() const { return m_plugin; }

    int numPages() const;
    // The page's size with fractions cut off; empty for a page the plug-in cannot measure.
    QSize pageSize(int page) const;
    int pageHeight(int page) const { return pageSize(page).height(); }
    QRectF pageRect(int page, bool full) const;
    QSize paperSize() const { return pageSize(0); }
    // The name of the standard paper size of the first page; empty when none fits.
    QString paperName() const { return m_paperName; }

    const QVector<ZoreduvView*>& views() const { return m_views; }
    void addView(ZoreduvView* view);
    void removeView(ZoreduvView* view);

    // Has the context's page item create the page's PDF item.
    void drawPage(int page, ItemBuildContext& context);
    bool annotationAt(int page, double x, double y, QStringList* kinds, QStringList* texts) const;
    int links(int page, QList<QPointF>* positions, QStringList* kinds, QStringList* targets) const;

    // The name of a standard paper size of exactly w x h (whole hundredths of
    // a millimetre, portrait only); empty when none fits.
    static QString paperNameOf(int width, int height);

private:
    ZoreduvPdfDoc* m_doc;          // owned
    QVector<ZoreduvView*> m_views; // not owned
    quint64 m_handle;
    QString m_paperName;
    XpdfInterface* m_plugin;       // not owned
};
