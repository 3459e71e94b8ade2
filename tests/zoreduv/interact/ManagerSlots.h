/*
 * Lets tests run single snapping steps of the manager by slot name, each call finishing before it
 * returns and failing the test if no slot matches.
 */
#pragma once

// Calls of the graphic-object manager's protected slots through the
// meta-object system, as the trackers' signals make them.
#include "SnapTestSupport.h"

#include "interact/DrawObjManager.h"

#include <QMetaObject>

inline DrawObjManager* managerOf(const SnapView& v)
{
    return v.impl()->drawObjManager();
}

// dx and dy are passed by reference and hold the slot's result on return, which works because a
// direct connection runs it at once. The type names in Q_ARG must match the slot's signature.
inline void findSnap(DrawObjManager* m, DrawObj* obj, TrackerItem* ti, int handle, int& dx, int& dy)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(m, "findSnap", Qt::DirectConnection, Q_ARG(DrawObj*, obj),
                                          Q_ARG(TrackerItem*, ti), Q_ARG(int, handle), Q_ARG(int&, dx),
                                          Q_ARG(int&, dy)));
}

inline void updateCrossSnapMode(DrawObjManager* m, int handle)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(m, "updateCrossSnapMode", Qt::DirectConnection, Q_ARG(int, handle)));
}

inline void updateCrossSnapItems(DrawObjManager* m, int handle, TrackerItem* ti, DrawObj* obj)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(m, "updateCrossSnapItems", Qt::DirectConnection, Q_ARG(int, handle),
                                          Q_ARG(TrackerItem*, ti), Q_ARG(DrawObj*, obj)));
}
