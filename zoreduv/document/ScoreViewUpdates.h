#pragma once

#include <QVector>

class ZoreduvView;

// The end of a document change tells every attached view, in list order, to
// rebuild the pages firstPage..lastPage and to adjust to the page count.
void scoreInvalidateViewPages(const QVector<ZoreduvView*>& views, int firstPage, int lastPage);
