/*
 * Tests the numbers of a layout element against a fixed table of limits and stops at the first one
 * outside. For each table row, check gathers the elements the path reaches, then reads the listed
 * attributes as decimals or integers by the row's flag. The table order therefore decides which of
 * several bad values gets logged.
 */
#include "layout/LayoutValueBounds.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstring>

namespace LayoutValueBounds {

namespace {

// A row has one number type and one pair of limits, so an element such as pages takes several
// rows. Names are split at single blanks, and a doubled blank would produce an empty name. Both
// ranges and check take the row count from the array itself.
const Range kRanges[] = {
    {"pages", "left top right bottom", true, -1200, 1200},
    {"pages", "paperSizeX paperSizeY", true, 0, 1200},
    {"distances/staffLines", "small normal smallSingle normalSingle pageObj", true, 0.1, 20},
    {"distances/systems", "top between topSingle betweenSingle", false, -1000, 1000},
    {"staves/staffLayout/distances", "top bottom group", false, -1000, 1000},
    {"style/noteSpaces", "firstNote leftBarline rightBarline", true, -100, 100},
    {"style/widths", "head0 head1 head2 head4 stem noteLine barline legerLineJut", true, -100, 100},
    {"style/stemTouch", "xDown2 xDown4 yDown2 yDown4 xUp2 xUp4 yUp2 yUp4", true, -100, 100},
    {"style/bracketShape", "dx dy width x1 y1 x2 y2 x3 y3 x4 y4 x5 y5 x6 y6 x7 y7", true, -100, 100},
    {"spacing", "abs", false, -1000, 1000},
    {"spacing", "justifyMinPerc", false, 0, 100},
    {"beamFlattening", "from to fromMax toMax", false, 0, 1000},
};

// Every element reached from node along the path.
void layoutBoundsCollect(XmlNode node, const QList<QByteArray>& parts, int at, QList<XmlNode>& out)
{
    if (at == parts.size()) {
        out.append(node);
        return;
    }
    // Follows each sibling of the same name, not just the first: one staves element with three
    // staffLayout children, each holding one distances, yields three nodes.
    for (XmlNode c = node.firstChild(parts.at(at).constData()); !c.isEmpty(); c = c.nextSibling(parts.at(at).constData()))
        layoutBoundsCollect(c, parts, at + 1, out);
}

// A value for the message: at most 40 bytes, printable.
QByteArray layoutBoundsShown(const char* value)
{
    QByteArray shown = QByteArray(value).left(40);
    for (char& ch : shown) {
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7F)
            ch = '?';
    }
    // Measures the uncut value, so 40 bytes appear whole and 41 become 40 plus the dots.
    if (std::strlen(value) > 40)
        shown += "...";
    return shown;
}

} // namespace

const Range* ranges(int* count)
{
    if (count)
        *count = int(sizeof kRanges / sizeof kRanges[0]);
    return kRanges;
}

int check(XmlNode layout)
{
    for (const Range& r : kRanges) {
        QList<XmlNode> elements;
        layoutBoundsCollect(layout, QByteArray(r.path).split('/'), 0, elements);
        const QList<QByteArray> names = QByteArray(r.attributes).split(' ');
        for (const XmlNode& e : qAsConst(elements)) {
            for (const QByteArray& name : names) {
                // Absence must be tested before conversion: the default 0 would fail a row such as
                // staffLines, whose lower limit is 0.1.
                const char* text = e.getAttribute(name.constData());
                if (!text)
                    continue;
                const double value = r.isFloat ? XmlAttr::getAttributeFloat(e, name.constData(), 0.0)
                                               : double(XmlAttr::getAttributeInt(e, name.constData(), 0));
                // Both limits are allowed values: for the pages margins 1200 passes and 1200.5 is
                // refused.
                if (value >= r.low && value <= r.high)
                    continue;   // a NaN fails both comparisons and is refused as well
                xmlLog("Error: element <%s>: attribute \"%s\" value \"%s\" outside %g .. %g\n", e.name(),
                       name.constData(), layoutBoundsShown(text).constData(), r.low, r.high);
                return 1;
            }
        }
    }
    return 0;
}

} // namespace LayoutValueBounds
