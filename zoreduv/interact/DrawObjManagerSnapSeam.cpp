// Waiting for the snapping and guide lines of graphic objects and for the
// anchor drags: until they exist a drag never snaps, shows no guide lines,
// names no snapping keys in the status line, and anchor drags are refused.
#include "interact/DrawObjManager.h"

#include <QPainter>

void DrawObjManager::delCrossSnapItems() {}

void DrawObjManager::initSnapElems() {}

void DrawObjManager::updateCrossSnapMode(int) {}

void DrawObjManager::findSnap(DrawObj*, TrackerItem*, int, int& dx, int& dy)
{
    dx = 0;
    dy = 0;
}

void DrawObjManager::updateCrossSnapItems(int, TrackerItem*, DrawObj*) {}

void DrawObjManager::calcSnapLineXArea(QRectF, QRectF, bool, QList<double>&, QList<double>&) {}

void DrawObjManager::calcSnapLineYArea(QRectF, QRectF, bool, QList<double>&, QList<double>&) {}

bool DrawObjManager::snapElemHasLines(DrawObj*, TrackerItem*, int)
{
    return false;
}

void DrawObjManager::showCrossSnapItems() {}

void DrawObjManager::paintCrossSnapItems(QPainter*) {}

void DrawObjManager::on_trackAnchorStart(int, bool& bCancel)
{
    bCancel = true;
}

void DrawObjManager::on_trackAnchorMove(int, NoteObj*&, bool) {}

void DrawObjManager::on_trackAnchorEnd(int) {}

void DrawObjManager::performContinuedQuestion() {}
