/*
 * Resizes a byte list, rejecting a negative size before the cast could make it huge.
 */
#include "music/ResizeVector.h"

#include <QString>

#include "tools/Err.h"

void resizeVector(std::vector<std::uint8_t>& v, int n, std::uint8_t fill)
{
    if (n < 0)
        ERR(QStringLiteral("resizeVector - Invalid size"));
    v.resize(static_cast<std::size_t>(n), fill);
}
