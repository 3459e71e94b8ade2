#pragma once

#include "zoreduv_global.h"

// A score's page setup as it is exchanged with the library's users. Lengths
// in 1/100 mm; the paper size in portrait orientation.
class ZOREDUV_EXPORT ScorePropsPageSetup
{
public:
    static constexpr int _MIN_SIZE_VALUE = 1;
    static constexpr int _MAX_SIZE_VALUE = 99999;
    static constexpr int _MIN_MARGIN_VALUE = 0;
    static constexpr int _MAX_MARGIN_VALUE = 99999;
    static constexpr int _MIN_FIRST_PAGE = 0;
    static constexpr int _MAX_FIRST_PAGE = 999;
    static constexpr int NMARGINS = 8;

    int firstPage = 0;         // number of the first page
    int landscape = -1;        // 1 landscape, 0 portrait, -1 not yet filled
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    // left, top, right, bottom of the first and odd pages, then of the even pages
    int margins[NMARGINS] = {0, 0, 0, 0, 0, 0, 0, 0};
};
