#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QPainter;

// Interface of the outside PDF plug-in ("zirorevaz"), which opens PDF files
// and renders their pages. Files are addressed by opaque handles; pages count
// from 1; sizes are in hundredths of a millimetre. The order of the virtual
// operations is the binary contract with the plug-in: never reorder them.
class XpdfInterface
{
public:
    virtual ~XpdfInterface() {}
    virtual QString version() const = 0;
    virtual void setLanguage(const QString& language) = 0;
    // Handle of the opened file; 0 when it cannot be opened.
    virtual quint64 open(const QString& path) = 0;
    virtual void close(quint64 handle) = 0;
    virtual int pageCount(quint64 handle) = 0;
    virtual void pageSize(quint64 handle, int page, double* width, double* height) = 0;
    // Paints the part (x, y, width, height) of the page image rendered at the
    // given resolution at the painter's origin.
    virtual void render(quint64 handle, QPainter* painter, int page, double hDpi, double vDpi,
                        int x, int y, int width, int height, bool flag) = 0;
    // Whether an annotation lies at (x, y), fractions of the page size with y
    // from the bottom; fills the annotations' kinds and texts.
    virtual bool annotationAt(quint64 handle, int page, double x, double y, QStringList* kinds,
                              QStringList* texts) = 0;
    // Number of links on the page; fills their positions (fractions, y from
    // the bottom) and their targets.
    virtual int links(quint64 handle, int page, QList<QPointF>* positions, QStringList* kinds,
                      QStringList* targets) = 0;
};

#define ZoreduvXpdfInterface_iid "example.zovadav-software.Zoreduv.XpdfInterface"
Q_DECLARE_INTERFACE(XpdfInterface, ZoreduvXpdfInterface_iid)
