#pragma once

#include "zoreduv_global.h"

#include <QVector>

#include <climits>

// Rectangles and ellipses (also the frame around a text).
class ZOREDUV_EXPORT DrawObjPropsRectEllipse
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _MIN_RADIUS = 1;
    static constexpr int _MAX_RADIUS = 1000;
    static constexpr int _MIN_WIDTH = -9999;
    static constexpr int _MAX_WIDTH = 9999;
    static constexpr int _MIN_HEIGHT = -9999;
    static constexpr int _MAX_HEIGHT = 9999;

    int kind = 0;          // 0 rectangle, 1 ellipse, 2 circle, 3 rounded rectangle; -1 no frame (texts)
    QVector<int> kinds;    // the distinct kinds met while merging
    int radius = 32;       // corner radius
    int width = 0;
    int height = 0;
    int sizeEditable = 0;  // flag: width and height apply

    DrawObjPropsRectEllipse();
    DrawObjPropsRectEllipse(const DrawObjPropsRectEllipse &other);
    DrawObjPropsRectEllipse(DrawObjPropsRectEllipse &&other) noexcept;
    DrawObjPropsRectEllipse &operator=(const DrawObjPropsRectEllipse &other);
    DrawObjPropsRectEllipse &operator=(DrawObjPropsRectEllipse &&other) noexcept;
    ~DrawObjPropsRectEllipse();

    DrawObjPropsRectEllipse &operator<<(const DrawObjPropsRectEllipse &other);
};
