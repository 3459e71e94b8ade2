#pragma once

#include "zoreduv_global.h"

#include <QObject>

// Base of the documents the library hands out: score documents and PDF documents.
class ZOREDUV_EXPORT ZoreduvAbstractDoc : public QObject
{
    Q_OBJECT

public:
    ~ZoreduvAbstractDoc() override;

    virtual int numPages() const = 0;

signals:
    // Emitted before the document is closed.
    void si_destroying();

protected:
    ZoreduvAbstractDoc();
};
