/*
 * Defines the shared lookup tables, with the gray ramp computed at compile time by a constexpr
 * function.
 */
#include "tools/GlobalTables.h"

namespace {

constexpr std::array<QRgb, 256> globalTablesMakeGrayRampDown()
{
    std::array<QRgb, 256> ramp {};
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned level = 255u - i;
        // Equal red, green and blue make gray: i = 1 gives level 254, hence 0xfffefefe.
        ramp[i] = (0xffu << 24) | (level << 16) | (level << 8) | level;
    }
    return ramp;
}

} // namespace

// Constant-initialised: the table exists before any code of the process runs.
constexpr std::array<QRgb, 256> grayRampDown = globalTablesMakeGrayRampDown();

const QList<QPageSize::PageSizeId> pageSizeIds = {
    QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::B4,
    QPageSize::B5, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid,
};
