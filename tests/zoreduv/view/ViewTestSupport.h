#pragma once

#include "api/Zoreduv.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QRectF>
#include <QStringList>

#include <memory>

class QGraphicsItem;
class Score;
class ZoreduvView;
class ZoreduvViewImpl;

// A score for the view tests: one system per page (as many pages as texts),
// A4 paper (21000 x 29700) and margins left/top/right/bottom (2000, 1500,
// 2500, 1000) on even page indexes and (2500, 1500, 2000, 1000) on odd ones.
std::unique_ptr<Score> viewTestScore(const QStringList& systemTexts);
// The same with n one-bar systems in treble clef.
std::unique_ptr<Score> viewTestScore(int pages);

// A view of its own with its scroll bars switched off, so that the viewport
// has the widget's size; the library instance lives as long as the fixture.
struct ViewTestFixture
{
    ViewTestFixture();
    ~ViewTestFixture();
    ZoreduvViewImpl* impl() const;

    Zoreduv library;
    std::unique_ptr<ZoreduvView> view;
};

// The painted extent of an item's visible children in the scene.
QRectF visibleChildrenInk(const QGraphicsItem* item);
