// The rolling page animator: the frames at the ends of a turn, a backward
// turn as the forward one played in reverse, the fold's slant, the progress
// under a point, and the refusal of pictures that do not match.
#include "TestSupport.h"

#include "view/RollPageAnimator.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include <gtest/gtest.h>

namespace rollanimatortest {

QPixmap rollSolidPicture(int w, int h, const QColor& color)
{
    QPixmap p(w, h);
    p.fill(color);
    return p;
}

// A picture whose every pixel differs from its neighbours: a wrong source
// rectangle or an exchanged picture shows at once.
QPixmap rollPatternPicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed * 50) % 256, (y * 5 + seed * 90) % 256, (x * y + seed) % 256));
    }
    return QPixmap::fromImage(image);
}

QImage rollFrame(RollPageAnimator& animator, double progress)
{
    QImage image(animator.width(), animator.height(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    animator.paint(painter, QPointF(0, 0), progress);
    painter.end();
    return image;
}

} // namespace rollanimatortest

using namespace rollanimatortest;

TEST(RollPageAnimator, TheEndsOfATurnShowOnlyTheOldOrOnlyTheNewPicture)
{
    struct Case {
        const char* name;
        int dx;
        int dy;
        bool roll;
        int w;
        int h;
    };
    const Case cases[] = {
        {"horizontal forward, portrait", 1, 0, true, 120, 170},
        {"horizontal forward, landscape", 1, 0, true, 200, 120},
        {"vertical forward", 0, 1, true, 120, 170},
        {"horizontal backward", -1, 0, true, 120, 170},
        {"vertical backward", 0, -1, true, 120, 170},
        {"system stepping fold line", 1, 0, false, 150, 120},
    };
    const QColor oldColor(200, 30, 30);
    const QColor newColor(30, 30, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RollPageAnimator a(rollSolidPicture(c.w, c.h, oldColor), rollSolidPicture(c.w, c.h, newColor), c.dx, c.dy, c.roll,
                           false);
        const QImage start = rollFrame(a, 0.0);
        const QImage end = rollFrame(a, 1.0);
        // Where the fold has not moved yet (the start of a forward turn, the
        // end of a backward one) it lies with its shadow and band, under a
        // pixel wide, at the leading edge (left, or top for vertical turns);
        // the other end shows its picture exactly.
        const bool backward = c.dx < 0 || c.dy < 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool edge = c.dx != 0 ? x == 0 : y == 0;
                // The plain fold line of system stepping is drawn at the fold
                // even when it reaches the far edge.
                const bool farEdge = !c.roll && (c.dx != 0 ? x == c.w - 1 : y == c.h - 1);
                if (!edge || backward) {
                    ASSERT_EQ(oldColor.rgb(), start.pixel(x, y)) << x << "," << y;
                }
                if ((!edge || !backward) && !farEdge) {
                    ASSERT_EQ(newColor.rgb(), end.pixel(x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(RollPageAnimator, ABackwardTurnIsTheForwardTurnPlayedInReverse)
{
    const QPixmap a = rollPatternPicture(110, 150, 1);
    const QPixmap b = rollPatternPicture(110, 150, 2);
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        RollPageAnimator backward(a, b, horizontal ? -1 : 0, horizontal ? 0 : -1, true, false);
        RollPageAnimator forward(b, a, horizontal ? 1 : 0, horizontal ? 0 : 1, true, false);
        for (double p : {0.0, 0.2, 0.5, 0.8, 1.0}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(rollFrame(forward, 1.0 - p), rollFrame(backward, p));
            EXPECT_NEAR(forward.visualProgress(1.0 - p), 1.0 - backward.visualProgress(p), 1e-12);
        }
        // Half way the frame really mixes both pictures.
        const QImage half = rollFrame(forward, 0.5);
        EXPECT_NE(half, rollFrame(forward, 0.0));
        EXPECT_NE(half, rollFrame(forward, 1.0));
    }
}

TEST(RollPageAnimator, SlantAndFoldGeometry)
{
    struct Case {
        const char* name;
        int w;
        int h;
        int dx;
        int dy;
        bool focus;
        double slant;
    };
    const Case cases[] = {
        {"portrait horizontal", 100, 140, 1, 0, false, 1.4},
        {"landscape horizontal", 140, 100, 1, 0, false, 1.1},
        {"square horizontal", 100, 100, 1, 0, false, 1.1},
        {"landscape vertical", 140, 100, 0, 1, false, 1.4},
        {"focus mode", 100, 140, 1, 0, true, 1.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RollPageAnimator a(rollSolidPicture(c.w, c.h, Qt::white), rollSolidPicture(c.w, c.h, Qt::black), c.dx, c.dy, true,
                           c.focus);
        EXPECT_DOUBLE_EQ(c.slant, a.slant());
    }
    // Portrait, horizontal, half way: b = 0.25, e = 0.75 x 1.4 = 1.05; the far
    // end would lie left of the picture and moves onto the left edge.
    RollPageAnimator a(rollSolidPicture(100, 140, Qt::white), rollSolidPicture(100, 140, Qt::black), 1, 0, true, false);
    const QLineF half = a.foldLine(0.5);
    EXPECT_EQ(QPointF(25, 0), half.p1());
    // P2 = (100 - 105, 140) = (-5, 140) -> (0, 25 / 30 x 140) = (0, 117).
    EXPECT_EQ(QPointF(0, 117), half.p2());
    const QLineF late = a.foldLine(0.9);
    // b = 0.81, e = 0.19 x 1.4 = 0.266: from (81, 0) to (73, 140).
    EXPECT_EQ(QPointF(81, 0), late.p1());
    EXPECT_EQ(QPointF(73, 140), late.p2());
}

TEST(RollPageAnimator, ProgressAtAPointBringsTheFoldThere)
{
    const QSize size(200, 260);
    RollPageAnimator a(rollSolidPicture(size.width(), size.height(), Qt::white),
                       rollSolidPicture(size.width(), size.height(), Qt::black), 1, 0, false, false);
    // The fold at the picture's middle height moves right as the progress grows.
    double last = -1.0;
    for (int x : {20, 60, 100, 140, 180}) {
        SCOPED_TRACE(x);
        const double p = a.progressAt(QPointF(x, size.height() / 2));
        EXPECT_GT(p, last);
        last = p;
        // The fold line at that progress passes the point within a pixel and a half.
        const QLineF fold = a.foldLine(p);
        const double t = (size.height() / 2 - fold.p1().y()) / (fold.p2().y() - fold.p1().y());
        const double foldX = fold.p1().x() + t * (fold.p2().x() - fold.p1().x());
        EXPECT_NEAR(double(x), foldX, 1.5);
    }
    // Beyond the picture's far edge the turn is complete.
    // (The first of the steps that all put the fold on the far edge.)
    EXPECT_NEAR(1.0, a.progressAt(QPointF(size.width() + 50, size.height() / 2)), 0.001);
}

TEST(RollPageAnimatorDeathTest, PicturesThatDoNotMatchAreFatal)
{
    struct Case {
        const char* name;
        QSize oldSize;
        QSize newSize;
        double newRatio;
        const char* message;
    };
    const Case cases[] = {
        {"different size", QSize(100, 100), QSize(100, 101), 1.0,
         "AbstractPageAnimator::AbstractPageAnimator - Pixmap size is different"},
        {"empty", QSize(0, 0), QSize(0, 0), 1.0, "AbstractPageAnimator::AbstractPageAnimator - Pixmap size is 0"},
        {"different pixel ratio", QSize(100, 100), QSize(100, 100), 2.0,
         "AbstractPageAnimator::AbstractPageAnimator - Pixmap device pixel ratio is different"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                testsupport::autoCloseModalDialogs();
                QPixmap oldPicture(c.oldSize);
                QPixmap newPicture(c.newSize);
                newPicture.setDevicePixelRatio(c.newRatio);
                RollPageAnimator a(oldPicture, newPicture, 1, 0, true, false);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}
