#pragma once

#include <QVector>

class Score;
class ZoreduvView;

// The views' side of a score's changes, declared here for the document and
// defined with the views (view/ScoreViewUpdates.cpp).

// The end of a document change tells every attached view, in list order, to
// rebuild the pages firstPage..lastPage and to adjust to the page count.
void scoreInvalidateViewPages(const QVector<ZoreduvView*>& views, int firstPage, int lastPage);
// The views' side of closing or deleting a score: every view that shows the
// score is unbound first, so that no view keeps a pointer to a deleted score.
void zoreduvDetachViews(Score* score);
