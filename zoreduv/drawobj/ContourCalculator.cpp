/*
 * Computes the four Bezier points of a slur from per-note arrays that the caller fills before
 * calling CalculateSlur(). That method settles the side first, because the ends, the arch and the
 * clearances all depend on it, then refines the ends, shapes and tilts the arch, and finally
 * pushes the control points away from inner notes. SideDemand() helps to choose the side when stem
 * directions are mixed. BezierYAtX() and contourWeightsAtX() find the curve's height at a given x
 * by the same halving, the second in a form that can be reused while heights change.
 */
#include "drawobj/ContourCalculator.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// a * b / c rounded, halves away from zero.
int contourMulDiv(int a, int b, int c)
{
    // Going through double keeps a * b from overflowing an int. 10 * 5 / 4 is 12.5 and gives 13;
    // -12.5 gives -13.
    const double v = double(a) * b / c;
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// Inner notes whose curve heights are sampled once while the curve is pushed outward; a
// slur over more notes evaluates the curve afresh in every round.
constexpr int kContourSampledNotes = 64;

// The weights w of the curve's four heights in the height BezierYAtX finds at x, for the
// curve whose x coordinates are px: the same halvings, carried out on the weights. The
// halvings are exact, so sum w[j] * y[j] is the height BezierYAtX computes for heights y.
void contourWeightsAtX(const double px[4], int x, double w[4])
{
    double ax = px[0], bx = px[1], cx = px[2], dx = px[3];
    // Each point starts as its own unit weight: a is wholly the first height, d wholly the last.
    // Every halving averages the weights just as it averages the x coordinates.
    double a[4] = {1, 0, 0, 0}, b[4] = {0, 1, 0, 0}, c[4] = {0, 0, 1, 0}, d[4] = {0, 0, 0, 1};
    for (;;) {
        if (x < ax) {
            std::copy(a, a + 4, w);
            return;
        }
        if (x > dx) {
            std::copy(d, d + 4, w);
            return;
        }
        if (std::fabs(dx - ax) < 4) {
            for (int j = 0; j < 4; ++j)
                w[j] = (a[j] + d[j]) * 0.5;
            return;
        }
        const double abx = (ax + bx) / 2, bcx = (bx + cx) / 2, cdx = (cx + dx) / 2;
        const double abcx = (abx + bcx) / 2, bcdx = (bcx + cdx) / 2;
        const double sx = (abcx + bcdx) / 2;
        double ab[4], bc[4], cd[4], abc[4], bcd[4], sw[4];
        for (int j = 0; j < 4; ++j) {
            ab[j] = (a[j] + b[j]) / 2;
            bc[j] = (b[j] + c[j]) / 2;
            cd[j] = (c[j] + d[j]) / 2;
            abc[j] = (ab[j] + bc[j]) / 2;
            bcd[j] = (bc[j] + cd[j]) / 2;
            sw[j] = (abc[j] + bcd[j]) / 2;
        }
        // The truncation of sx must stay the same as in BezierYAtX(), or the two could descend
        // into different halves and the weights would describe another spot on the curve.
        if (x < int(sx)) {
            bx = abx;
            cx = abcx;
            dx = sx;
            std::copy(ab, ab + 4, b);
            std::copy(abc, abc + 4, c);
            std::copy(sw, sw + 4, d);
        } else {
            ax = sx;
            bx = bcdx;
            cx = cdx;
            std::copy(sw, sw + 4, a);
            std::copy(bcd, bcd + 4, b);
            std::copy(cd, cd + 4, c);
        }
    }
}

} // namespace

// A count of zero or less still gives one entry, so X[0] and Last() are valid indexes.
ContourCalculator::ContourCalculator(int count)
    : X(qMax(1, count)), TOP(qMax(1, count)), BOT(qMax(1, count)), INNER(qMax(1, count)), HW(qMax(1, count)),
      UP(qMax(1, count)), BEAM(qMax(1, count)), STEM(qMax(1, count))
{
    const int n = X.size();
    for (int i = 0; i < n; ++i) {
        X[i] = TOP[i] = BOT[i] = INNER[i] = HW[i] = 0;
        UP[i] = true;
        BEAM[i] = false;
        STEM[i] = false;
    }
}

void ContourCalculator::EndPoints(bool upper, QPoint& first, QPoint& last) const
{
    const int l = Last();
    first = QPoint(X[0], upper ? TOP[0] : BOT[0]);
    last = QPoint(X[l], upper ? TOP[l] : BOT[l]);
}

// Adds the steepest climb seen from the first end to the steepest seen from the last. The two have
// opposite signs, so their difference is the sum of their sizes. With X 0, 100, 200, BOT 100 and
// UP at both ends, TOP 70 at the ends and 60 in the middle, the upper side gives h = -0.4 and g =
// 0.4, a demand of 0.8. The other entries must not share an end's X, as the slopes divide by that
// distance.
double ContourCalculator::SideDemand(bool below) const
{
    const int last = Last();
    const int b = UP[0] ? BOT[0] : TOP[0];
    const int d = UP[last] ? BOT[last] : TOP[last];
    double h = 0.0;
    double g = 0.0;
    for (int i = 1; i <= last; ++i) {
        const double slope = double((below ? BOT[i] : TOP[i]) - b) / double(X[i] - X[0]);
        h = below ? std::max(h, slope) : std::min(h, slope);
    }
    for (int i = 0; i < last; ++i) {
        const double slope = double(d - (below ? BOT[i] : TOP[i])) / double(X[last] - X[i]);
        g = below ? std::min(g, slope) : std::max(g, slope);
    }
    return std::fabs(h - g);
}

int BezierYAtX(const QPointF p[4], int x)
{
    QPointF a = p[0], b = p[1], c = p[2], d = p[3];
    for (;;) {
        // Left or right of the curve the height of the nearer end is returned. Inside, the curve
        // is halved until it is less than 4 units wide, and the mean height of that piece is
        // taken. This relies on the points running from left to right.
        if (x < a.x())
            return int(a.y());
        if (x > d.x())
            return int(d.y());
        if (std::fabs(d.x() - a.x()) < 4)
            return int((a.y() + d.y()) * 0.5);
        const QPointF ab = (a + b) / 2, bc = (b + c) / 2, cd = (c + d) / 2;
        const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2;
        const QPointF s = (abc + bcd) / 2;
        if (x < int(s.x())) {
            b = ab;
            c = abc;
            d = s;
        } else {
            a = s;
            b = bcd;
            c = cd;
        }
    }
}

void ContourCalculator::CalculateSlur(QPoint out[4], int* side) const
{
    const int n = Count();
    const int last = Last();
    // A slur with no width is treated as 96 units wide, three stave spaces, so the arch and the
    // minimum width have something to work with.
    int W = X[last] - X[0];
    if (W == 0)
        W = 96;

    // Side.
    bool below = false;
    if (side && *side != 0) {
        below = *side < 1;
    } else {
        // All UP puts the slur below; if both outer notes are not UP it goes above, whatever the
        // inner ones are. Otherwise mixed directions take the side with the smaller demand, and a
        // tie goes above. A voice side overrides all of this: 1 is below, other nonzero values are
        // above.
        below = UP[0];
        bool mixed = false;
        for (int j = 1; j < n; ++j)
            mixed = mixed || UP[j] != UP[0];
        if (!UP[0] && !UP[last])
            below = false;
        else if (mixed)
            below = SideDemand(false) > SideDemand(true);
        if (voiceSide != 0)
            below = voiceSide == 1;
    }
    // flip also turns a side the caller asked for. The side written back is the turned one, so
    // passing it in again with flip still set yields the opposite side.
    if (flip)
        below = !below;
    if (side)
        *side = below ? -1 : 1;
    const bool above = !below;

    // Ends.
    int x0 = startOpen ? startX : contourMulDiv(HW[0], 2, 3);
    int y0 = UP[0] ? BOT[0] : TOP[0];
    int x3 = endOpen ? endX : contourMulDiv(HW[last], 2, 5);
    int y3 = UP[last] ? BOT[last] : TOP[last];
    if (voiceSide != 0) {
        y0 = below ? BOT[0] : TOP[0];
        y3 = below ? BOT[last] : TOP[last];
    }
    if (STEM[0] && above && UP[0] && !startOpen)
        x0 = contourMulDiv(HW[0], 5, 4);
    if (STEM[last] && below && !UP[last] && !endOpen)
        x3 = -contourMulDiv(HW[last], 2, 5);
    // On the stem side, an end whose STEM is set starts from INNER. With a voice side this is
    // skipped and the ends stay at TOP or BOT.
    if (voiceSide == 0) {
        if (STEM[0] && below != UP[0])
            y0 = INNER[0];
        if (STEM[last] && below != UP[last])
            y3 = INNER[last];
    }
    // y0 and y3 move from here on. The slope tests below measure the opposite end by these fixed
    // heights, so that moving one end does not set the other one chasing it.
    const int e = y0;
    const int f = y3;

    // Beamed ends.
    const bool startBeamed = (BEAM[0] && (n == 1 || BEAM[1])) || (startOpen && TOP[0] != BOT[0]);
    if (startBeamed) {
        if (UP[0] && above) {
            if (!startOpen)
                x0 = contourMulDiv(HW[0], 6, 5);
            // Starts 16 units inside TOP because the arch step later moves the end 32 outward: TOP
            // 40 gives 56 here and 24 in the end, half a stave space beyond the beam.
            y0 = TOP[0] + 16;
        } else if (!UP[0] && below) {
            if (!startOpen)
                x0 = contourMulDiv(HW[0], 1, 5);
            y0 = BOT[0] - 16;
        }
    }
    const bool endBeamed = (BEAM[last] && (last == 0 || BEAM[last - 1])) || (endOpen && TOP[last] != BOT[last]);
    if (endBeamed) {
        if (UP[last] && above) {
            if (!endOpen)
                x3 = contourMulDiv(HW[last], 4, 5);
            y3 = TOP[last] + 16;
        } else if (!UP[last] && below) {
            if (!endOpen)
                x3 = -contourMulDiv(HW[last], 1, 5);
            y3 = BOT[last] - 16;
        }
    }

    // Inner notes raise or lower the ends while they climb too steeply.
    if (n >= 3) {
        for (;;) {
            double g = 0.0;
            for (int i = 1; i <= last; ++i) {
                // A note this close to the start would make the divisor zero or negative. The
                // slope is set to exactly the limit, which does not move the end.
                if (X[0] + x0 >= X[i] + 24) {
                    g = below ? 0.5 : -0.5;
                    break;
                }
                const int u = i == last ? f : (below ? BOT[i] : TOP[i]);
                const double slope = double(u - y0) / double(X[i] - X[0] - x0 + 24);
                g = below ? std::max(g, slope) : std::min(g, slope);
            }
            double h = 0.0;
            for (int i = 0; i < last; ++i) {
                if (X[i] + 24 >= X[last] + x3) {
                    h = below ? -0.5 : 0.5;
                    break;
                }
                const int t = i == 0 ? e : (below ? BOT[i] : TOP[i]);
                const double slope = double(y3 - t) / double(X[last] + x3 - X[i] - 24);
                h = below ? std::min(h, slope) : std::max(h, slope);
            }
            // An end moves outward by 8 per round until no slope from it exceeds one half. Above,
            // with y0 100, a TOP of 20 and a divisor of 104, the slope starts at -0.77; after four
            // rounds y0 is 68, the slope is -0.46 and the loop stops.
            if (below) {
                if (g > 0.5)
                    y0 += 8;
                if (h < -0.5)
                    y3 += 8;
                if (g <= 0.5 && h >= -0.5)
                    break;
            } else {
                if (g < -0.5)
                    y0 -= 8;
                if (h > 0.5)
                    y3 -= 8;
                if (g >= -0.5 && h <= 0.5)
                    break;
            }
        }
    }

    // Two notes of different stem directions with the slur above.
    if (n == 2 && UP[0] != UP[1] && above) {
        if (UP[0] && STEM[0] && TOP[1] < BOT[0]
            && double(TOP[1] - y0) / double(X[1] - x0 - X[0] + 24) < -0.5) {
            // Lifts the lower end to within 16 of the other, or until it reaches its own TOP. With
            // y3 50, y0 100 and TOP[0] 40, y0 stops at 60.
            while (y3 < y0 - 16 && TOP[0] < y0)
                y0 -= 8;
        } else if (UP[1] && STEM[1] && TOP[0] < BOT[1]
                   && double(y3 - TOP[0]) / double(X[1] + x3 - X[0] - 24) > 0.5) {
            while (y0 < y3 - 16 && TOP[1] - 8 < y3)
                y3 -= 8;
        }
    }

    // Arch.
    const int out1 = below ? 1 : -1;
    y0 += 32 * out1;
    y3 += 32 * out1;
    const int l = W / 4;
    // The arch height grows with the width and has no jump: width 40 gives 16, width 100 gives 25,
    // and from 192 on it stays at 48.
    const int m = W >= 192 ? 48 : std::max(l, 16);
    int y1 = y0 + m * out1;
    int y2 = y3 + m * out1;
    // An open end moves half the arch height towards its control point, so the curve runs flatter
    // there. y1 and y2 are already set and do not move along.
    const int o = m / 2;
    if (startOpen)
        y0 += o * out1;
    if (endOpen)
        y3 += o * out1;
    // Widens a short slur evenly on both sides until it spans at least 32 units.
    while (x3 + W - x0 < 32) {
        --x0;
        ++x3;
    }
    int x1 = x0 + (W <= 128 ? l : 32);
    int x2 = x3 - (W <= 128 ? l : 32);

    // Tilt along the line between the ends.
    {
        const int D = W + x3 - x0;
        const int dy = y3 - y0;
        const int E = std::max(32, int(std::hypot(double(D), double(dy)) + 0.5));
        // Turns the control offsets by the slope of the line between the ends. With D 240 and dy
        // 100, E is 260 and an offset of (32, -48) becomes (48, -25). F must be taken before y1 is
        // overwritten, and level ends leave the offsets unchanged if D is at least 32.
        const int F = ((x1 - x0) * D - (y1 - y0) * dy) / E;
        y1 = y0 + ((y1 - y0) * D + F * dy) / E;
        x1 = x0 + F;
        const int G = ((x2 - x3) * D - (y2 - y3) * dy) / E;
        y2 = y3 + ((y2 - y3) * D + G * dy) / E;
        x2 = x3 + G;
    }

    const auto curveY = [&](int x) {
        const QPointF p[4] = {QPointF(X[0] + x0, y0), QPointF(X[0] + x1, y1), QPointF(X[last] + x2, y2),
                              QPointF(X[last] + x3, y3)};
        return BezierYAtX(p, x);
    };
    // How far note i, with its margin, reaches past the curve; positive means a collision. Below,
    // an UP note with BOT 100 needs the curve at 148, so a curve at 130 gives 18.
    const auto clearance = [&](int i) {
        if (below)
            return BOT[i] + (UP[i] ? 48 : 32) - curveY(X[i] + (UP[i] ? 0 : HW[i]));
        return curveY(X[i] + (UP[i] ? HW[i] : 0)) + (UP[i] ? 32 : 48) - TOP[i];
    };

    // Open ends clear their note.
    if (startOpen) {
        const int d = clearance(0);
        if (d > 0) {
            // End and control point move by the same amount, which keeps the curve's direction at
            // that end.
            y0 += d * out1;
            y1 += d * out1;
        }
    }
    if (endOpen) {
        const int d = clearance(last);
        if (d > 0) {
            y3 += d * out1;
            y2 += d * out1;
        }
    }

    // Towards the heads.
    if (mayMoveTowardsHead && UP[0] == UP[last] && !startBeamed && !endBeamed) {
        if (below && !UP[0]) {
            if (y0 >= BOT[0]) {
                const int s = int((BOT[0] - INNER[0]) * 0.5);
                y0 -= s;
                y1 -= s;
            }
            if (y3 >= BOT[last]) {
                const int s = int((BOT[last] - INNER[last]) * 0.5);
                y3 -= s;
                y2 -= s;
            }
        } else if (above && UP[0]) {
            if (y0 <= TOP[0]) {
                const int s = int((INNER[0] - TOP[0]) * 0.5);
                y0 += s;
                y1 += s;
            }
            if (y3 <= TOP[last]) {
                const int s = int((INNER[last] - TOP[last]) * 0.5);
                y3 += s;
                y2 += s;
            }
        }
    }

    // Inner notes push the control points outward. Only the heights of the control points
    // change from round to round, so the curve is sampled once at each inner note.
    if (last >= 2) {
        const bool sampled = last - 1 <= kContourSampledNotes;
        double weights[kContourSampledNotes][4];
        int reach[kContourSampledNotes];   // what the curve must clear at each inner note
        if (sampled) {
            const double px[4] = {double(X[0] + x0), double(X[0] + x1), double(X[last] + x2), double(X[last] + x3)};
            for (int i = 1; i < last; ++i) {
                const int at = below ? X[i] + (UP[i] ? 0 : HW[i]) : X[i] + (UP[i] ? HW[i] : 0);
                // The weights hold for all rounds because the push changes y1 and y2 but no x.
                // Slot i - 1 belongs to inner note i.
                contourWeightsAtX(px, at, weights[i - 1]);
                reach[i - 1] = below ? BOT[i] + (UP[i] ? 48 : 32) : (UP[i] ? 32 : 48) - TOP[i];
            }
        }
        const auto innerClearance = [&](int i) {
            if (!sampled)
                return clearance(i);
            const double* w = weights[i - 1];
            const int y = int(w[0] * y0 + w[1] * y1 + w[2] * y2 + w[3] * y3);
            return below ? reach[i - 1] - y : y + reach[i - 1];
        };
        int prev = 0;
        for (int round = 0; round < 100000; ++round) {
            int worst = 0;
            int k = -1;
            for (int i = 1; i < last; ++i) {
                const int d = innerClearance(i);
                if (k < 0 || d > worst) {
                    worst = d;
                    k = i;
                }
            }
            if (worst <= 0)
                break;
            // A round that left the worst overlap unchanged ends the search, since a further one
            // might go on without gain.
            if (worst == prev) {
                qDebug() << "ContourCalculator::CalculateSlur(): Die letzte Änderung hat nichts mehr gebracht";
                break;
            }
            prev = worst;
            // The control point nearer the worst note takes the larger share of 8 units: a note a
            // quarter of the way along moves y1 by 6 and y2 by 2. Shares are truncated, so a share
            // below one unit moves nothing.
            const double t = double(X[k] - X[0]) / W;
            y1 += int(8 * (1 - t)) * out1;
            y2 += int(8 * t) * out1;
        }
    }

    out[0] = QPoint(x0, y0);
    out[1] = QPoint(x1, y1);
    out[2] = QPoint(x2, y2);
    out[3] = QPoint(x3, y3);
}
