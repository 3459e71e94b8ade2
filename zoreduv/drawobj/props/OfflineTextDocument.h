#pragma once

#include "zoreduv_global.h"

#include <QTextDocument>

// A text document that loads nothing: images, background images and style
// sheets its HTML names stay unresolved instead of being read from a disk.
// Records use it to take the plain text out of a field's HTML, which may
// come from any score.
class ZOREDUV_EXPORT OfflineTextDocument : public QTextDocument
{
public:
    explicit OfflineTextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
