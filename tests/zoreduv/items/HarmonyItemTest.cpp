// The scene item of a harmony symbol: placed at its object, framed by the
// symbol's bounds with a margin, coloured by the selection state and the
// object's flags, and drawing the symbol only once it has been told to.
#include "ItemTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "harmony/HarmonyData.h"
#include "harmony/HarmonyInterpretation.h"
#include "items/HarmonyItem.h"
#include "items/MusicGlyphs.h"
#include "model/HarmonyObj.h"
#include "model/VozOvudo.h"
#include "musictext/MusicMultiString.h"
#include "scoredoc/Score.h"
#include "view/ZoreduvViewImpl.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

namespace harmonyitemtest {

// A voice with a harmony symbol as its object 3; interpreted gives it a
// chord-name interpretation (an empty record draws nothing).
struct HarmonyFixture : ItemFixture
{
    // The text yields clef, time signature and two notes, so index 3 puts the harmony between the
    // notes.
    explicit HarmonyFixture(bool interpreted) : ItemFixture({QStringLiteral("treble 4/4 c2 d2")})
    {
        harmony = new HarmonyObj(2, 0);
        harmony->voice = voice();
        voice()->objects.insert(3, harmony);
        // Without this step the record stays empty and the symbol's bounds are empty as well.
        if (interpreted) {
            harmony->Source()->base = 4;
            harmony->Source()->setInterpretation(VezEdaviv::createInterpretation(VezEdaviv::HarmonyJazz), false);
        }
        // Runs after the interpretation is set, so that the symbol is worked out from the finished
        // record.
        harmony->RecalcMetrics();
        harmony->x = 1234;
    }
    // The object keeps its items in a map keyed by view. value() returns null for a view without
    // an entry and the cast passes that on, so tests check the result before using it.
    HarmonyItem* item() const { return dynamic_cast<HarmonyItem*>(harmony->items.value(impl())); }

    HarmonyObj* harmony = nullptr;
};

} // namespace harmonyitemtest

using namespace harmonyitemtest;

TEST(HarmonyItem, StandsAtItsObjectFramedByItsSymbolWithAMargin)
{
    // Each round builds a fresh fixture, so nothing carries over from the empty record to the
    // interpreted one.
    for (const bool interpreted : {false, true}) {
        SCOPED_TRACE(interpreted ? "interpreted" : "empty record");
        HarmonyFixture f(interpreted);
        f.build();
        HarmonyItem* item = f.item();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->harmony(), f.harmony);
        EXPECT_EQ(item->pos(), QPointF(1234, 0));
        EXPECT_EQ(item->statusInfo(), QStringLiteral("Harmonie"));
        // A symbol object is expected even for the empty record; only its bounds are empty.
        ASSERT_NE(f.harmony->Symbol(), nullptr);
        const QRectF symbol = f.harmony->Symbol()->bounds();
        EXPECT_EQ(item->boundingRect(), symbol.adjusted(-20, -20, 20, 20));
        if (interpreted) {
            EXPECT_GT(symbol.width(), 0.0);
            EXPECT_TRUE(item->isSymbolVisible());
            EXPECT_GT(paintedPixels(item, 200), 0) << "an interpreted harmony draws its symbol";
        } else {
            EXPECT_TRUE(symbol.isEmpty());
            // Empty bounds of 0 x 0 plus 20 on each side leave a frame of 40 x 40.
            EXPECT_EQ(item->boundingRect().size(), QSizeF(40, 40));
            EXPECT_EQ(paintedPixels(item, 200), 0) << "an empty symbol draws nothing";
        }
    }
}

// Unselected, both colours are the object's own and invisibility hides both. Selected, the
// background becomes library colour 3, while the foreground stays the object's own unless the
// harmony is invisible (7) or in a tuplet (6). An invisible harmony that is selected shows its
// foreground but not its background.
TEST(HarmonyItem, ColoursFollowSelectionInvisibilityAndTuplets)
{
    HarmonyFixture f(true);
    f.harmony->color = 0x0000FF;   // red in 0x00BBGGRR
    f.build();
    HarmonyItem* item = f.item();
    ASSERT_NE(item, nullptr);
    const QColor own(255, 0, 0);

    const struct {
        const char* name;
        bool selected;
        bool invisible;
        bool tuplet;
        QColor fg;
        QColor bg;
        bool fgVisible;
        bool bgVisible;
    } cases[] = {
        {"plain", false, false, false, own, own, true, true},
        {"plain invisible", false, true, false, own, own, false, false},
        {"selected", true, false, false, own, libraryColor(3), true, true},
        {"selected invisible", true, true, false, libraryColor(7), libraryColor(3), true, false},
        {"selected in a tuplet", true, false, true, libraryColor(6), libraryColor(3), true, true},
    };
    for (const auto& c : cases) {
        // Both properties are set in every round, so a case never inherits them from the one
        // before.
        f.harmony->SetInvisible(c.invisible);
        f.harmony->SetTuplet(c.tuplet ? Tuplet(3) : Tuplet());
        ASSERT_EQ(f.harmony->IsIrregular(), c.tuplet) << c.name;
        QColor fg;
        QColor bg;
        // The flags start as the opposite of what is expected, so the checks fail if objColors
        // leaves them unwritten. The colours start invalid for the same effect.
        bool fgVisible = !c.fgVisible;
        bool bgVisible = !c.bgVisible;
        // Selection is passed as an argument, so nothing has to be selected in the view.
        item->objColors(c.selected, fg, bg, fgVisible, bgVisible);
        EXPECT_EQ(fg, c.fg) << c.name;
        EXPECT_EQ(bg, c.bg) << c.name;
        EXPECT_EQ(fgVisible, c.fgVisible) << c.name;
        EXPECT_EQ(bgVisible, c.bgVisible) << c.name;
    }
}

TEST(HarmonyItem, DrawsTheSymbolOnlyWhenToldVisible)
{
    // An invisible harmony outside colour mode starts hidden.
    HarmonyFixture f(true);
    // Set before build(), because the item's initial visibility is what is checked first.
    f.harmony->SetInvisible(true);
    f.build(false);
    HarmonyItem* item = f.item();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isSymbolVisible());
    EXPECT_EQ(paintedPixels(item, 200), 0);

    // The colour is stored even though the symbol stays hidden.
    item->setChildColor(QColor(0, 0, 200), false);
    EXPECT_EQ(paintedPixels(item, 200), 0);
    EXPECT_EQ(item->symbolColor(), QColor(0, 0, 200));

    // Same colour as before, so the pixels that now appear come from the visibility flag alone.
    item->setChildColor(QColor(0, 0, 200), true);
    EXPECT_TRUE(item->isSymbolVisible());
    EXPECT_GT(paintedPixels(item, 200), 0);

    // The harmony object's item map holds the item until the item goes.
    delete item;
    // Only the map is consulted from here on, as item now dangles.
    EXPECT_FALSE(f.harmony->items.contains(f.impl()));
}
