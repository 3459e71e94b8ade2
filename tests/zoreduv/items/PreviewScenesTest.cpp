// The music preview scenes of the library: the staff, and what each symbol
// command draws where, as items under the staff's middle line.
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvStyleRegistry.h"
#include "items/passes/PreviewScenes.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <memory>

namespace previewscenetest {

// The command list of a preview: each command a QVariant holding its list.
QList<QVariant> commandList(std::initializer_list<QList<QVariant>> commands)
{
    QList<QVariant> list;
    for (const QList<QVariant>& command : commands)
        list << QVariant(command);
    return list;
}

// A preview scene of commands, with its middle staff line and that line's children by kind.
struct Preview
{
    Preview(std::initializer_list<QList<QVariant>> commands)
        : Preview(commandList(commands), true)
    {
    }

    Preview(const QList<QVariant>& commands, bool)
        : scene(buildPreviewScene(commands))
    {
        for (QGraphicsItem* item : scene->items()) {
            auto* line = dynamic_cast<NotelineItem*>(item);
            if (line && !line->parentItem()) {
                staff << line;
                if (qFuzzyCompare(line->pos().y(), 0.5))
                    middle = line;
            }
        }
        if (!middle)
            return;
        for (QGraphicsItem* child : middle->childItems()) {
            if (auto* glyph = dynamic_cast<GraphicsCharsItem*>(child))
                glyphs << glyph;
            else if (auto* rect = dynamic_cast<QGraphicsRectItem*>(child))
                rects << rect;
            else if (auto* ledger = dynamic_cast<NotelineItem*>(child))
                ledgers << ledger;
        }
    }

    std::unique_ptr<QGraphicsScene> scene;
    QList<NotelineItem*> staff;
    QGraphicsItem* middle = nullptr;
    QList<GraphicsCharsItem*> glyphs;
    QList<QGraphicsRectItem*> rects;
    QList<NotelineItem*> ledgers;
};

QList<QVariant> barline()
{
    return QList<QVariant>{5, 0};
}

// The x at which a barline after the commands stands: the running x they left.
double runningX(std::initializer_list<QList<QVariant>> commands)
{
    QList<QVariant> list = commandList(commands);
    list << QVariant(barline());
    Preview preview(list, true);
    if (preview.rects.isEmpty())
        return -1.0;
    return preview.rects.last()->rect().x();
}

class PreviewSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_library = new Zoreduv; }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }
    static const ScoreStyleData& style() { return ZoreduvImpl::instance()->styles().currentStyle(); }

    static Zoreduv* s_library;
};

Zoreduv* PreviewSceneTest::s_library = nullptr;

} // namespace previewscenetest

using previewscenetest::Preview;
using previewscenetest::PreviewSceneTest;

TEST_F(PreviewSceneTest, AnEmptyListIsTheStaffAlone)
{
    Preview preview({});
    ASSERT_EQ(preview.staff.size(), 5);
    ASSERT_NE(preview.middle, nullptr);
    EXPECT_TRUE(preview.middle->childItems().isEmpty());
    QList<double> ys;
    for (NotelineItem* line : preview.staff) {
        EXPECT_DOUBLE_EQ(line->pos().x(), 0.0);
        EXPECT_DOUBLE_EQ(line->length(), 130.0);
        EXPECT_DOUBLE_EQ(line->lineWidth(), 1.0);
        EXPECT_EQ(line->color(), QColor(Qt::black));
        ys << line->pos().y();
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (QList<double>{-19.5, -9.5, 0.5, 10.5, 20.5}));
    EXPECT_EQ(preview.scene->sceneRect(), QRectF(-10.0, -40.0, 150.0, 80.0));
    EXPECT_EQ(preview.scene->items().size(), 5);
}

TEST_F(PreviewSceneTest, NotesWithTheirStems)
{
    const ScoreStyleData& s = style();
    const struct {
        int value;
        int line;
        int stem;
        bool hasStem;
        QRectF stemRect;
        const char* what;
    } cases[] = {
        {2, 0, 1, true, QRectF(40 + std::trunc(s.xStemUp[1] * 10 / 256.0) - 1, -35, 1, 35), "quarter, stem up"},
        {2, 0, -1, true, QRectF(40 + std::trunc(s.xStemDown[1] * 10 / 256.0), 0, 1, 35), "quarter, stem down"},
        {2, 1, 1, true, QRectF(40 + std::trunc(s.xStemUp[1] * 10 / 256.0) - 1, -35, 1, 30), "odd line: 3 spaces"},
        {1, 2, 1, true, QRectF(40 + std::trunc(s.xStemUp[0] * 10 / 256.0) - 1, -45, 1, 35), "half note, open head"},
        {1, -2, -1, true, QRectF(40 + std::trunc(s.xStemDown[0] * 10 / 256.0), 10, 1, 35), "half note, stem down"},
        {0, 0, 1, false, QRectF(), "whole note: no stem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Preview preview({QList<QVariant>{1, c.value, c.line, c.stem, 0}});
        ASSERT_EQ(preview.glyphs.size(), 1);
        EXPECT_EQ(preview.glyphs.first()->pos(), QPointF(40.0, -c.line * 5.0));
        EXPECT_EQ(preview.glyphs.first()->color(), QColor(Qt::black));
        ASSERT_EQ(preview.rects.size(), c.hasStem ? 1 : 0);
        if (c.hasStem)
            EXPECT_EQ(preview.rects.first()->rect(), c.stemRect);
        EXPECT_TRUE(preview.ledgers.isEmpty());
    }
    // The heads: whole, half and filled glyphs differ.
    Preview whole({QList<QVariant>{1, 0, 0, 1, 0}});
    Preview half({QList<QVariant>{1, 1, 0, 1, 0}});
    Preview quarter({QList<QVariant>{1, 2, 0, 1, 0}});
    Preview eighth({QList<QVariant>{1, 3, 0, 1, 0}});
    EXPECT_NE(whole.glyphs.first()->text(), half.glyphs.first()->text());
    EXPECT_NE(half.glyphs.first()->text(), quarter.glyphs.first()->text());
    EXPECT_EQ(quarter.glyphs.first()->text(), eighth.glyphs.first()->text());
    // The next symbol follows at the head's width plus a staff space.
    const double width = quarter.glyphs.first()->boundingRect().width();
    EXPECT_GT(width, 0.0);
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{1, 2, 0, 1, 0}}), 40.0 + width + 10.0);
}

TEST_F(PreviewSceneTest, LedgerLines)
{
    const struct {
        int line;
        QList<double> ys;
    } cases[] = {
        {8, {-40.0, -30.0}}, {7, {-30.0}}, {6, {-30.0}}, {5, {}},
        {-5, {}},            {-6, {30.0}}, {-7, {30.0}}, {-9, {40.0, 30.0}},
    };
    const int headWidth = style().HeadWidth[3];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Preview preview({QList<QVariant>{1, 2, c.line, 1, 0}});
        QList<double> ys;
        for (NotelineItem* ledger : preview.ledgers) {
            ys << ledger->pos().y();
            EXPECT_DOUBLE_EQ(ledger->pos().x(), 35.0);
            EXPECT_DOUBLE_EQ(ledger->length(), 10.0 + headWidth * 10 / 256.0);
            EXPECT_DOUBLE_EQ(ledger->lineWidth(), 1.5);
        }
        EXPECT_EQ(ys, c.ys);
    }
}

TEST_F(PreviewSceneTest, KeySignatures)
{
    // Fifths 8 is no key: nothing drawn, the next symbol at x 40.
    Preview none({QList<QVariant>{3, 8}});
    EXPECT_TRUE(none.glyphs.isEmpty());
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{3, 8}}), 40.0);
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{3, 0}}), 40.0);

    // Three flats, a staff space apart: B flat on the middle line, E flat a
    // fourth higher, A flat below the middle line.
    Preview flats({QList<QVariant>{3, -3}});
    ASSERT_EQ(flats.glyphs.size(), 3);
    EXPECT_EQ(flats.glyphs.at(0)->pos(), QPointF(40.0, 0.0));
    EXPECT_EQ(flats.glyphs.at(1)->pos(), QPointF(50.0, -15.0));
    EXPECT_EQ(flats.glyphs.at(2)->pos(), QPointF(60.0, 5.0));
    const double flatWidth = std::trunc(flats.glyphs.at(2)->boundingRect().width());
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{3, -3}}), 70.0 + flatWidth);

    // Two sharps: F sharp on the top line, C sharp in the third space.
    Preview sharps({QList<QVariant>{3, 2, false}});
    ASSERT_EQ(sharps.glyphs.size(), 2);
    EXPECT_EQ(sharps.glyphs.at(0)->pos(), QPointF(40.0, -20.0));
    EXPECT_EQ(sharps.glyphs.at(1)->pos(), QPointF(50.0, -5.0));
    // Naturals in place of the sharps, on the same places.
    Preview naturals({QList<QVariant>{3, 2, true}});
    ASSERT_EQ(naturals.glyphs.size(), 2);
    EXPECT_EQ(naturals.glyphs.at(1)->pos(), QPointF(50.0, -5.0));
    EXPECT_NE(naturals.glyphs.at(0)->text(), sharps.glyphs.at(0)->text());
    EXPECT_NE(sharps.glyphs.at(0)->text(), flats.glyphs.at(0)->text());
}

TEST_F(PreviewSceneTest, TimeSignatures)
{
    // A zero denominator (or numerator) draws nothing and moves on three staff spaces.
    for (const QList<QVariant>& command : {QList<QVariant>{4, 3, 0, false}, QList<QVariant>{4, 0, 4, false}}) {
        Preview preview({command});
        EXPECT_TRUE(preview.glyphs.isEmpty());
        EXPECT_DOUBLE_EQ(previewscenetest::runningX({command}), 70.0);
    }
    // Numbers: the numerator above the middle line, the denominator below.
    Preview numbers({QList<QVariant>{4, 3, 4, false}});
    ASSERT_EQ(numbers.glyphs.size(), 2);
    EXPECT_LT(numbers.glyphs.at(0)->pos().y(), 0.0);
    EXPECT_GT(numbers.glyphs.at(1)->pos().y(), 0.0);
    EXPECT_DOUBLE_EQ(numbers.glyphs.at(0)->pos().y(), -numbers.glyphs.at(1)->pos().y());
    // A two-digit numerator over a one-digit denominator: the denominator centred under it.
    Preview wide({QList<QVariant>{4, 12, 8, false}});
    ASSERT_EQ(wide.glyphs.size(), 2);
    EXPECT_DOUBLE_EQ(wide.glyphs.at(0)->pos().x(), 40.0);
    EXPECT_GT(wide.glyphs.at(1)->pos().x(), 40.0);
    EXPECT_EQ(wide.glyphs.at(0)->text().size(), 2);
    // The symbol: one glyph on the middle line, common time and alla breve differ.
    Preview common({QList<QVariant>{4, 4, 4, true}});
    Preview cut({QList<QVariant>{4, 2, 2, true}});
    ASSERT_EQ(common.glyphs.size(), 1);
    ASSERT_EQ(cut.glyphs.size(), 1);
    EXPECT_EQ(common.glyphs.first()->pos(), QPointF(40.0, 0.0));
    EXPECT_NE(common.glyphs.first()->text(), cut.glyphs.first()->text());
}

TEST_F(PreviewSceneTest, ClefsAndBarlines)
{
    // The treble clef on its line, with an octave mark below for octave 2.
    Preview treble({QList<QVariant>{2, 0, 3, 1}});
    ASSERT_EQ(treble.glyphs.size(), 1);
    EXPECT_EQ(treble.glyphs.first()->pos(), QPointF(40.0, 10.0));
    Preview trebleDown({QList<QVariant>{2, 0, 3, 2}});
    ASSERT_EQ(trebleDown.glyphs.size(), 2);
    EXPECT_DOUBLE_EQ(trebleDown.glyphs.at(1)->pos().x(), 45.0);
    EXPECT_DOUBLE_EQ(trebleDown.glyphs.at(1)->pos().y(), 10.0 + 114 * 35.0 / 128.0);
    // The bass clef's mark above stands a third of a space right of the clef.
    Preview bassUp({QList<QVariant>{2, 2, 1, 0}});
    ASSERT_EQ(bassUp.glyphs.size(), 2);
    EXPECT_EQ(bassUp.glyphs.at(0)->pos(), QPointF(40.0, -10.0));
    EXPECT_DOUBLE_EQ(bassUp.glyphs.at(1)->pos().x(), 40.0 + 10.0 / 3.0);
    EXPECT_DOUBLE_EQ(bassUp.glyphs.at(1)->pos().y(), -10.0 - 80 * 35.0 / 128.0);
    // Form 4 and above draw nothing and leave x.
    EXPECT_TRUE(Preview({QList<QVariant>{2, 4, 3, 1}}).glyphs.isEmpty());
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{2, 4, 3, 1}}), 40.0);

    // A single barline: the staff's height in the colour, a staff space on.
    Preview bar({previewscenetest::barline(), previewscenetest::barline()});
    ASSERT_EQ(bar.rects.size(), 2);
    EXPECT_EQ(bar.rects.at(0)->rect(), QRectF(40.0, -20.0, 1.0, 40.0));
    EXPECT_EQ(bar.rects.at(0)->brush().color(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(bar.rects.at(1)->rect().x(), 50.0);
    // Other barline types and kind 0 draw nothing.
    EXPECT_DOUBLE_EQ(previewscenetest::runningX({QList<QVariant>{5, 1}, QList<QVariant>{0, 1, 2, 3}}), 40.0);
    EXPECT_TRUE(Preview({QList<QVariant>{5, 3}, QList<QVariant>{0, 1, 2, 3}, QList<QVariant>{9, 9}})
                    .middle->childItems()
                    .isEmpty());
}

TEST_F(PreviewSceneTest, ShortCommandsDrawNothing)
{
    // A command shorter than its kind needs leaves the running x alone.
    const QList<QVariant> cases[] = {
        {1, 2, 0, 1}, {2, 0, 3}, {3}, {4, 3, 4}, {5}, {},
    };
    for (const QList<QVariant>& command : cases) {
        SCOPED_TRACE(command.size());
        Preview preview({command});
        EXPECT_TRUE(preview.middle->childItems().isEmpty());
        EXPECT_DOUBLE_EQ(previewscenetest::runningX({command}), 40.0);
    }
}

TEST_F(PreviewSceneTest, AttachedTexts)
{
    // A text beside the note: dx and dy in 1/32 staff space, always black.
    Preview text({QList<QVariant>{1, 2, 0, 1, 8, 16, -32, false, QStringLiteral("p")}});
    GraphicsCharsItem* attached = nullptr;
    for (GraphicsCharsItem* glyph : text.glyphs) {
        if (glyph->text() == QStringLiteral("p"))
            attached = glyph;
    }
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->pos(), QPointF(45.0, -10.0));
    EXPECT_EQ(attached->color(), QColor(Qt::black));
    EXPECT_EQ(attached->font().pixelSize(), 40);

    // Face, size, weight and slant of their own.
    Preview styled({QList<QVariant>{1, 2, 0, 1, 9, 0, 0, false, QStringLiteral("ff"), QStringLiteral("DejaVu Sans"),
                                    16, true, true}});
    ASSERT_EQ(styled.glyphs.size(), 2);
    const QFont font = styled.glyphs.at(1)->font();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    // size 16 at a staff space of 10: 1000 thousandths of a point, 35 scene units.
    EXPECT_EQ(font.pixelSize(), 35);

    // A music-font text is drawn as symbols, not as the letters given.
    Preview symbol({QList<QVariant>{1, 2, 0, 1, 8, 0, 0, true, QStringLiteral("S")}});
    ASSERT_EQ(symbol.glyphs.size(), 2);
    EXPECT_NE(symbol.glyphs.at(1)->text(), QStringLiteral("S"));
    EXPECT_EQ(symbol.glyphs.at(1)->text().size(), 1);

    // No attachment: marker up to 7, an empty text, or too few elements.
    EXPECT_EQ(Preview({QList<QVariant>{1, 2, 0, 1, 7, 16, -32, false, QStringLiteral("p")}}).glyphs.size(), 1);
    EXPECT_EQ(Preview({QList<QVariant>{1, 2, 0, 1, 8, 16, -32, false, QString()}}).glyphs.size(), 1);
    QList<QVariant> shortAttachment{5, 1, 0};
    addPreviewAttachment(text.middle, 40.0, 10.0, QFont(), shortAttachment);
    EXPECT_EQ(text.middle->childItems().size(), text.glyphs.size() + text.rects.size());
}

TEST_F(PreviewSceneTest, FacadeHandsOutTheScenes)
{
    std::unique_ptr<QGraphicsScene> preview(
        s_library->getPreviewScene(previewscenetest::commandList({QList<QVariant>{5, 0}})));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->sceneRect(), QRectF(-10.0, -40.0, 150.0, 80.0));
    EXPECT_EQ(preview->items().size(), 6);
}
