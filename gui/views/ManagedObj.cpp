/*
 * Gives each overlay operation defined here a neutral answer (no hit, no cursor, no text, press
 * ignored), so that a subclass overrides what it supports and ObjManager can call the operations
 * on an object without asking first.
 */
#include "views/ManagedObj.h"

ManagedObj::~ManagedObj() = default;

QVector<ObjHoverInfo> ManagedObj::hitTest(const QPoint&)
{
    return {};
}

bool ManagedObj::cursor(const ObjHoverInfo&, QCursor&)
{
    return false;
}

QString ManagedObj::toolTip(const ObjHoverInfo&)
{
    return QString();
}

QString ManagedObj::statusText(const ObjHoverInfo&)
{
    return QString();
}

int ManagedObj::mousePress(QMouseEvent*, QPoint&)
{
    return PressIgnored;
}

void ManagedObj::trackMove(int, int)
{
}

void ManagedObj::trackEnd(int, int)
{
}

bool ManagedObj::mouseDoubleClick(QMouseEvent*)
{
    return false;
}

bool ManagedObj::contextMenu(QContextMenuEvent*)
{
    return false;
}

void ManagedObj::paint(QPainter*, const QRect&)
{
}
