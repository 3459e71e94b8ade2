#pragma once

#include "plugins/XpdfInterface.h"

#include <QMap>
#include <QObject>

#include <memory>

namespace Poppler {
class Document;
}

// Our PDF plug-in: the score library's PDF interface over the poppler-qt5
// reader. PDF files are outside input: whatever poppler cannot parse is
// refused (open answers 0), a damaged page has no size and renders nothing,
// and annotation kinds and texts are passed on as plain strings. Link targets
// go out as "#page:percent" (page from 1, percent of the page height from its
// top), prefixed by the file name for links into other files; links that
// lead elsewhere (web addresses) go out as their address.
class ZirorevazPlugin : public QObject, public XpdfInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZoreduvXpdfInterface_iid)
    Q_INTERFACES(XpdfInterface)

public:
    ZirorevazPlugin();
    ~ZirorevazPlugin() override;

    QString version() const override;
    void setLanguage(const QString& language) override;
    quint64 open(const QString& path) override;
    void close(quint64 handle) override;
    int pageCount(quint64 handle) override;
    void pageSize(quint64 handle, int page, double* width, double* height) override;
    void render(quint64 handle, QPainter* painter, int page, double hDpi, double vDpi, int x, int y, int width,
                int height, bool flag) override;
    bool annotationAt(quint64 handle, int page, double x, double y, QStringList* kinds, QStringList* texts) override;
    int links(quint64 handle, int page, QList<QPointF>* positions, QStringList* kinds, QStringList* targets) override;

private:
    Poppler::Document* document(quint64 handle) const;

    QMap<quint64, Poppler::Document*> m_documents;   // owned
    quint64 m_nextHandle = 1;
    QString m_language;
};
