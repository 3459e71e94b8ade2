#pragma once

// The score view of the mouse input benchmarks: the page items benchmarks'
// score in an offscreen view of 1200 x 900 pixels, one scene unit per pixel,
// with the page of its first systems built and mouse mode on.

#include "BenchScores.h"

#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>

#include <memory>

namespace mouseinputbench {

constexpr int kSystems = 50;

struct Setup
{
    Setup() : score(benchscore::pageItemsScore(kSystems))
    {
        view.reset(new ZoreduvView);
        view->resize(1200, 900);
        view->setPageMode(1);
        view->setInteractionFlags(0xFF | 0x200 | 0x800);
        view->setDoc(score->zoreduvDoc);
        view->setMaxZoom(1000.0);
        const double scale = view->transform().m11();
        if (scale > 0)
            view->setZoom(view->zoom() / scale);
        view->forcePageDraw(0);
        library.setMouseMode(true);
        QCoreApplication::processEvents();
    }
    ~Setup()
    {
        library.setMouseMode(false);
        view.reset();
        score.reset();
    }
    ZoreduvViewImpl* impl() const { return ZoreduvView::impl(view.get()); }

    // The viewport point of a scene point.
    QPoint viewportPoint(const QPointF& scenePoint) const { return view->mapFromScene(scenePoint); }
    // The pointer moves (no button held) to a viewport point.
    void moveTo(const QPoint& point)
    {
        QWidget* viewport = view->viewport();
        QMouseEvent event(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    Zoreduv library;
    std::unique_ptr<Score> score;
    std::unique_ptr<ZoreduvView> view;
};

} // namespace mouseinputbench
