// The selection marker: its texts, cursor and hover by the view's flags, its
// voice circle, the wide grab band along its outline, and the owner's slot
// that it clears when it dies.
#include "ViewTestSupport.h"

#include "items/SelAdjustItem.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QCursor>

#include <gtest/gtest.h>

namespace seladjustitemtest {

struct MarkerFixture : ViewTestFixture
{
    MarkerFixture()
    {
        score = viewTestScore(1);
        view->setDoc(score->zoreduvDoc);
    }
    ~MarkerFixture() { view->setDoc(nullptr); }
    QGraphicsItem* page() const { return impl()->pageItem(0); }

    std::unique_ptr<Score> score;
};

TEST(SelAdjustItemTest, FlagsDecideCursorHoverAndTexts)
{
    MarkerFixture f;
    const QString base = QStringLiteral("Selektionsmarker");
    const QString altHint = QStringLiteral(". Taste ALT beim Ziehen drücken, um ALLE Stimmen/Zeilen zu markieren");
    const QString voiceHint = QStringLiteral(". Die Zahl im Kreis zeigt die Stimme des Markers an.");
    const struct {
        int flags;
        int voice;
        bool grabbing;     // own cursor and hover
        QString status;
        bool toolTip;
    } cases[] = {
        {0x1 | 0x2 | 0x4 | 0x10, -1, true, base + altHint, true},
        {0x1 | 0x4 | 0x10, 2, true, base + altHint + voiceHint, false},
        {0x1 | 0x2 | 0x4, -1, false, base, false},   // without fine selection
        {0x1 | 0x2 | 0x4, 0, false, base + voiceHint, false},
        {0x2 | 0x4 | 0x10, -1, false, base, false},  // without hover feedback
    };
    for (const auto& c : cases) {
        f.view->setInteractionFlags(c.flags);
        SelAdjustItem marker(1, 0, c.voice, QPointF(3000, 4000), nullptr, f.page());
        EXPECT_EQ(marker.acceptHoverEvents(), c.grabbing) << c.flags;
        EXPECT_EQ(marker.hasCursor(), c.grabbing) << c.flags;
        EXPECT_EQ(marker.statusInfo(), c.status) << c.flags;
        EXPECT_EQ(marker.toolTip().isEmpty(), !c.toolTip) << c.flags;
        if (c.toolTip)
            EXPECT_TRUE(marker.toolTip().contains(QStringLiteral("<b>Alt</b>"))) << marker.toolTip().toStdString();
        QPointF centre;
        double radius = 0.0;
        EXPECT_EQ(marker.voiceCircle(centre, radius), c.voice >= 0) << c.flags;
        EXPECT_TRUE(marker.flags() & QGraphicsItem::ItemIsMovable);
        EXPECT_TRUE(marker.flags() & QGraphicsItem::ItemClipsToShape);
    }
}

TEST(SelAdjustItemTest, OutlineCircleAndGrabBand)
{
    MarkerFixture f;
    f.view->setSelAdjustPen(QPen(Qt::white, 0.0));
    const QPointF tip(3000, 4000);
    const struct {
        int downwards;
        double flagY;      // a point inside the flag
        double circleSide; // the circle's shift from the middle: -1 up, +1 down
    } cases[] = {
        {0, 4000 - 600, -1.0},
        {1, 4000 + 600, 1.0},
    };
    for (const auto& c : cases) {
        SelAdjustItem marker(0, c.downwards, 1, tip, nullptr, f.page());
        EXPECT_TRUE(marker.outline().contains(QPointF(3000, c.flagY)));
        EXPECT_FALSE(marker.outline().contains(QPointF(3000, 2 * 4000 - c.flagY)));
        QPointF centre;
        double radius = 0.0;
        ASSERT_TRUE(marker.voiceCircle(centre, radius));
        EXPECT_NEAR(radius, marker.boundingRect().width() / 4.0, 1e-9);
        EXPECT_NEAR(centre.y() - marker.boundingRect().center().y(), c.circleSide * 0.1 * marker.boundingRect().height(),
                    1e-9);
        // A thin pen still gives a band of 20 units on each side of the outline.
        const QPainterPath hit = marker.shape();
        EXPECT_TRUE(hit.contains(QPointF(3000 + 400 + 15, c.flagY)));
        EXPECT_FALSE(hit.contains(QPointF(3000 + 400 + 25, c.flagY)));
        EXPECT_TRUE(hit.contains(QPointF(3000, 4000 - (c.downwards == 0 ? -10 : 10))));   // beyond the tip
        EXPECT_TRUE(marker.boundingRect().contains(hit.boundingRect()));
    }
}

TEST(SelAdjustItemTest, DyingClearsTheOwnersSlot)
{
    MarkerFixture f;
    SelAdjustItem* slot = nullptr;
    slot = new SelAdjustItem(0, 0, -1, QPointF(100, 100), &slot, f.page());
    ASSERT_NE(slot, nullptr);
    delete slot;
    EXPECT_EQ(slot, nullptr);
    // A marker made without a view keeps the default pen and brush.
    SelAdjustItem loose(0, 0, -1, QPointF(0, 0), nullptr, nullptr);
    EXPECT_FALSE(loose.acceptHoverEvents());
    EXPECT_EQ(loose.statusInfo(), QStringLiteral("Selektionsmarker"));
}

} // namespace seladjustitemtest
