#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QPageSize>
#include <QString>

// The page formats of the print service.
class ZOREDUV_EXPORT ScoreTavoprint
{
public:
    // The six formats in millimetres (exact match), named in the context
    // "ScoreTavoprint"; a new list on each call.
    static QList<QPageSize> paperSizes();
    static QString tr(const char *sourceText, const char *disambiguation = nullptr, int n = -1);
};
