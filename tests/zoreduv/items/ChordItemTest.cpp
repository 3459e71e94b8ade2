// The chord item: head glyphs, accidentals, dots, ledger lines, stems and
// flags, grace slash, tremolo strokes, articulations, ties and colours,
// checked through the items' children.
#include "ItemTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "items/ChordItem.h"
#include "items/MusicGlyphs.h"
#include "items/TieSlurItem.h"
#include "layout/CScoreLayout.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/props/ScorePropsChords.h"
#include "view/GraphicsCharsItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsPolygonItem>
#include <QImage>
#include <QPixmap>
#include <QGraphicsRectItem>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace chorditemtest {

NChord* chordAt(const ItemFixture& f, int index, int voice = 0)
{
    return dynamic_cast<NChord*>(f.object(index, 0, voice));
}

QList<GraphicsCharsItem*> glyphsWithText(const QGraphicsItem* item, const QString& text)
{
    QList<GraphicsCharsItem*> result;
    for (GraphicsCharsItem* g : glyphChildren(item)) {
        if (g->text() == text)
            result.append(g);
    }
    return result;
}

QVector<double> ledgerLineYs(const QGraphicsItem* item)
{
    QVector<double> ys;
    for (QGraphicsItem* child : item->childItems()) {
        if (dynamic_cast<NotelineItem*>(child))
            ys.append(child->pos().y());
    }
    std::sort(ys.begin(), ys.end());
    return ys;
}

// The position of a chord's head on its stave, as the item places it.
int headPosition(const NChord* chord, int head)
{
    return chord->heads[head].Pitch() + chord->key.DiatonicPitch() - chord->clef.InputPitch();
}

} // namespace chorditemtest

TEST(ChordItemTest, HeadGlyphsByShapeAndDuration)
{
    struct Case
    {
        const char* music;
        int shape;
        bool modernBreve;
        int code;   // 0: no head
    };
    const Case cases[] = {
        {"c4", 0, true, 0xE5},  {"c2", 0, true, 0xE4},  {"c1", 0, true, 0xE3},   {"c0", 0, true, 0xE1},
        {"c0", 0, false, 0x55}, {"c0", 6, true, 0},     {"c4", 1, true, 0xF1},   {"c2", 1, true, 0xF0},
        {"c4", 4, true, 0xEF},  {"c1", 5, true, 0xF4},  {"c4", 6, true, 0},      {"c2", 13, true, 0xD8},
        {"c4", 11, true, 0x54}, {"c2", 14, true, 0xE5}, {"c1", 17, true, 0xF5},  {"c4", 9, true, 0xEE},
    };
    for (const Case& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 %1 |").arg(QLatin1String(c.music))});
        NChord* chord = chorditemtest::chordAt(f, 2);
        ASSERT_NE(chord, nullptr) << c.music;
        chord->heads[0].SetShape(c.shape);
        f.score->layout.modernBreve = c.modernBreve;
        f.build();
        const QString heads = glyphTexts(f.item(2));
        const QString expected = c.code == 0 ? QString() : mappedGlyph(c.code);
        EXPECT_EQ(heads, expected) << c.music << " shape " << c.shape;
    }
    // A slash head is drawn one position lower than the head.
    ItemFixture f({QStringLiteral("treble 4/4 e4 |")});
    chorditemtest::chordAt(f, 2)->heads[0].SetShape(13);
    f.build();
    const int U = f.lineDist();
    const int p = chorditemtest::headPosition(chorditemtest::chordAt(f, 2), 0);
    ASSERT_EQ(glyphChildren(f.item(2)).size(), 1);
    EXPECT_DOUBLE_EQ(glyphChildren(f.item(2)).first()->pos().y(), -(p - 1) * U / 2.0);
}

TEST(ChordItemTest, AccidentalsPlainParenthesisedAndWithoutHead)
{
    ItemFixture f({QStringLiteral("treble 4/4 fis4 ges4 |")});
    NChord* sharp = chorditemtest::chordAt(f, 2);
    NChord* flat = chorditemtest::chordAt(f, 3);
    ASSERT_EQ(sharp->heads[0].AccidentalKind(), 1);
    ASSERT_EQ(flat->heads[0].AccidentalKind(), -1);
    f.build();
    EXPECT_EQ(chorditemtest::glyphsWithText(f.item(2), mappedGlyph('S')).size(), 1);
    EXPECT_EQ(chorditemtest::glyphsWithText(f.item(3), mappedGlyph('Q')).size(), 1);
    // The accidental stands left of the head by the layout's distance.
    const int U = f.lineDist();
    const GraphicsCharsItem* acc = chorditemtest::glyphsWithText(f.item(2), mappedGlyph('S')).first();
    const double accidentalX = acc->pos().x();
    EXPECT_DOUBLE_EQ(accidentalX, -std::round(sharp->heads[0].AccidentalX() * U / 32.0));

    // Parenthesised: both parentheses in Arial; a hidden chord hides all three.
    sharp->heads[0].SetAlterDisplay(1);
    sharp->heads[0].SetAlterParenth(true);
    ASSERT_TRUE(sharp->heads[0].AlterParenth());
    sharp->SetInvisible(true);
    f.build(false);
    const QList<GraphicsCharsItem*> open = chorditemtest::glyphsWithText(f.item(2), QStringLiteral("("));
    const QList<GraphicsCharsItem*> close = chorditemtest::glyphsWithText(f.item(2), QStringLiteral(")"));
    ASSERT_EQ(open.size(), 1);
    ASSERT_EQ(close.size(), 1);
    EXPECT_EQ(open.first()->font().family(), QStringLiteral("Arial"));
    // (the items of the first build are gone: the accidental's place was kept)
    EXPECT_LT(open.first()->pos().x(), accidentalX);
    for (GraphicsCharsItem* g : glyphChildren(f.item(2)))
        EXPECT_FALSE(g->isVisible()) << g->text().toStdString();

    // A head of shape "none" draws neither head nor accidental, unless legacy spacing is on.
    flat->heads[0].SetShape(6);
    f.build();
    EXPECT_TRUE(glyphTexts(f.item(3)).isEmpty());
    f.score->layout.legacyNoteSpacing = true;
    f.build();
    EXPECT_EQ(glyphTexts(f.item(3)), mappedGlyph('Q'));
}

TEST(ChordItemTest, DotsSitInSpacesByVoiceDirection)
{
    // d is on a line: its dot moves up, or down for a voice with stems down.
    struct Case
    {
        int voiceStemDir;
        int shift;   // positions relative to the head
    };
    const Case cases[] = {{0, 1}, {1, 1}, {-1, -1}};
    for (const Case& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 d2. e4 |")});
        f.voice()->stemDir = qint8(c.voiceStemDir);
        f.build();
        const int U = f.lineDist();
        const int p = chorditemtest::headPosition(chorditemtest::chordAt(f, 2), 0);
        ASSERT_EQ(p % 2, 0) << "the test note stands on a line";
        const QList<GraphicsCharsItem*> dots = chorditemtest::glyphsWithText(f.item(2), mappedGlyph(0x2E));
        ASSERT_EQ(dots.size(), 1) << c.voiceStemDir;
        EXPECT_DOUBLE_EQ(dots.first()->pos().y(), -(p + c.shift) * U / 2.0) << c.voiceStemDir;
    }
    // A note in a space keeps its dot there; two dots stand U/2 apart.
    ItemFixture f({QStringLiteral("treble 4/4 e2.. r8 |")});
    f.build();
    const int U = f.lineDist();
    const QList<GraphicsCharsItem*> dots = chorditemtest::glyphsWithText(f.item(2), mappedGlyph(0x2E));
    ASSERT_EQ(dots.size(), 2);
    const int p = chorditemtest::headPosition(chorditemtest::chordAt(f, 2), 0);
    EXPECT_DOUBLE_EQ(dots.at(0)->pos().y(), -p * U / 2.0);
    EXPECT_DOUBLE_EQ(dots.at(1)->pos().x() - dots.at(0)->pos().x(), U / 2);
    // Invisible dots draw nothing.
    chorditemtest::chordAt(f, 2)->SetDotsInvisible(true);
    f.build();
    EXPECT_TRUE(chorditemtest::glyphsWithText(f.item(2), mappedGlyph(0x2E)).isEmpty());
}

TEST(ChordItemTest, LedgerLinesOutsideTheStave)
{
    ItemFixture f({QStringLiteral("treble 4/4 f4 a c' e' |")});
    f.build();
    const int U = f.lineDist();
    for (int i = 2; i <= 5; ++i) {
        const int p = chorditemtest::headPosition(chorditemtest::chordAt(f, i), 0);
        QVector<double> expected;
        for (int k = 3; 2 * k <= p; ++k)
            expected.append(-k * U);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(chorditemtest::ledgerLineYs(f.item(i)), expected) << "position " << p;
    }
    // A line reaches the overhang out on both sides of the head.
    const QList<QGraphicsItem*> children = f.item(5)->childItems();
    const auto it = std::find_if(children.begin(), children.end(),
                                 [](QGraphicsItem* c) { return dynamic_cast<NotelineItem*>(c) != nullptr; });
    ASSERT_NE(it, children.end());
    const double overhang = double(U) * f.score->layout.style.LegerLineJutOut / 32;
    EXPECT_DOUBLE_EQ((*it)->pos().x(), -overhang);
    EXPECT_DOUBLE_EQ(static_cast<NotelineItem*>(*it)->length(), chorditemtest::chordAt(f, 5)->HeadWidth() + 2 * overhang);
}

TEST(ChordItemTest, CrossStaffHeadsGetLedgerLinesAndDotsOnTheirStave)
{
    // Ledger lines above a treble stave start at line index 3 (position 6).
    auto linesAbove = [](int p, double yOff, int U, QVector<double>& ys) {
        for (int k = 3; 2 * k <= p; ++k)
            ys.append(-k * U + yOff);
    };
    struct Case
    {
        const char* note;   // a chord of the upper stave
        int chordStaff;     // the chord's own cross-staff value
        int head1Staff;     // the second head's value (0: the chord's)
    };
    const Case cases[] = {
        {"e'4", 1, 0},        // the whole chord on the stave below
        {"<c' e'>4", 0, 1},   // the upper head on the stave below
        {"<c' e'>4", 0, 0},   // both on the own stave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ItemFixture f({QStringLiteral("treble 4/4 %1 r2. | ; treble 4/4 r1 |").arg(QLatin1String(c.note))});
        f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        NChord* chord = chorditemtest::chordAt(f, 2);
        ASSERT_NE(chord, nullptr);
        chord->SetNotationStaff(c.chordStaff);
        if (c.head1Staff != 0)
            chord->heads[1].SetNotationStaff(c.head1Staff);
        chord->RecalcMetrics();
        int line = 0, below = 0;
        ASSERT_TRUE(chord->GetNotationStave(line, below, 1));
        ASSERT_GE(below, 8 * f.lineDist()) << "the stave below lies lower";
        f.build();
        const int U = f.lineDist();
        QVector<double> expected;
        for (int i = 0; i < chord->NHeads(); ++i) {
            const bool onBelow = c.chordStaff == 1 || (i == 1 && c.head1Staff == 1);
            const int p = chorditemtest::headPosition(chord, i);
            if (i + 1 < chord->NHeads() && (c.chordStaff == 1 || c.head1Staff == 0))
                continue;   // the highest head of a stave decides its lines
            linesAbove(p, onBelow ? below : 0, U, expected);
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(chorditemtest::ledgerLineYs(f.item(2)), expected);
    }

    // Dots: d is on a line and e in the space above. On one stave the two
    // heads share the spaces around their cluster (below and above d); with
    // e on the stave below, d's dot moves up into its space and e's stays in
    // its own.
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split);
        ItemFixture f({QStringLiteral("treble 4/4 <d e>2. r4 | ; treble 4/4 r1 |")});
        f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        NChord* chord = chorditemtest::chordAt(f, 2);
        ASSERT_NE(chord, nullptr);
        if (split)
            chord->heads[1].SetNotationStaff(1);
        chord->RecalcMetrics();
        int line = 0, below = 0;
        ASSERT_TRUE(chord->GetNotationStave(line, below, 1));
        f.build();
        const int U = f.lineDist();
        const int p = chorditemtest::headPosition(chord, 0);
        ASSERT_EQ(p % 2, 0) << "the lower head stands on a line";
        ASSERT_EQ(chorditemtest::headPosition(chord, 1), p + 1);
        QVector<double> dotYs;
        for (GraphicsCharsItem* dot : chorditemtest::glyphsWithText(f.item(2), mappedGlyph(0x2E)))
            dotYs.append(dot->pos().y());
        std::sort(dotYs.begin(), dotYs.end());
        QVector<double> expected = split ? QVector<double>{-(p + 1) * U / 2.0, -(p + 1) * U / 2.0 + below}
                                         : QVector<double>{-(p + 1) * U / 2.0, -(p - 1) * U / 2.0};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dotYs, expected);
    }
}

TEST(ChordItemTest, StemsAndFlags)
{
    ItemFixture f({QStringLiteral("treble 4/4 c16 r8. c8 d c4 r4 |")});
    f.build();
    NChord* sixteenth = chorditemtest::chordAt(f, 2);
    ASSERT_EQ(sixteenth->beamLayout1, 0) << "a single sixteenth is not beamed";
    // One glyph for the head and one for the flag: two flags, stem down or up.
    const int flag = sixteenth->stemUp ? 0xE7 : 0xEB;
    EXPECT_EQ(chorditemtest::glyphsWithText(f.item(2), mappedGlyph(flag)).size(), 1);
    EXPECT_EQ(childCount<QGraphicsRectItem>(f.item(2)), 1);
    // Beamed eighths have stems and no flags.
    NChord* beamed = chorditemtest::chordAt(f, 4);
    ASSERT_NE(beamed->beamLayout1, 0);
    EXPECT_EQ(childCount<QGraphicsRectItem>(f.item(4)), 1);
    EXPECT_EQ(glyphChildren(f.item(4)).size(), 1);
    // The stem lies at the attach point, on the left of it for an up stem.
    const QRectF stem = static_cast<QGraphicsRectItem*>(f.item(6)->childItems().last())->rect();
    const QPoint attach = chorditemtest::chordAt(f, 6)->StemAttachPoint(chorditemtest::chordAt(f, 6)->stemUp);
    EXPECT_DOUBLE_EQ(chorditemtest::chordAt(f, 6)->stemUp ? stem.right() : stem.left(), attach.x());
    // A chord without stem has none.
    chorditemtest::chordAt(f, 6)->SetStemDir(3);
    f.build();
    EXPECT_EQ(childCount<QGraphicsRectItem>(f.item(6)), 0);
}

TEST(ChordItemTest, GraceSlashAndTremoloStrokes)
{
    ItemFixture f({QStringLiteral("treble 4/4 c8 r8 c4 r2 |")});
    NChord* grace = chorditemtest::chordAt(f, 2);
    grace->SetSmall(true);
    grace->SetNoDuration(true);
    grace->SetTremoloBars(1);
    chorditemtest::chordAt(f, 4)->SetTremoloBars(3);
    f.build();
    EXPECT_EQ(childCount<QGraphicsPolygonItem>(f.item(2)), 1) << "the slash only";
    const QList<QGraphicsItem*> children = f.item(4)->childItems();
    QVector<double> tops;
    for (QGraphicsItem* c : children) {
        if (auto* p = dynamic_cast<QGraphicsPolygonItem*>(c))
            tops.append(p->polygon().boundingRect().top());
    }
    ASSERT_EQ(tops.size(), 3);
    const int U = f.lineDist();
    EXPECT_DOUBLE_EQ(tops.at(1) - tops.at(0), 2 * (U / 3));
    EXPECT_DOUBLE_EQ(tops.at(2) - tops.at(1), 2 * (U / 3));
    // A single stroke on a five-line stave is snapped to the stave's lines.
    chorditemtest::chordAt(f, 4)->SetTremoloBars(1);
    f.build();
    const QPolygonF stroke = [&] {
        for (QGraphicsItem* c : f.item(4)->childItems()) {
            if (auto* p = dynamic_cast<QGraphicsPolygonItem*>(c))
                return p->polygon();
        }
        return QPolygonF();
    }();
    ASSERT_EQ(stroke.size(), 4);
    // The stroke's slanted edge runs through y at its centre, snapped so that y + U/8 lies on the stave's grid.
    const double y = (stroke.at(0).y() + stroke.at(1).y()) / 2;
    const double lines = (y + U / 8) / U;
    EXPECT_NEAR(lines, std::round(lines), 1e-9);
}

TEST(ChordItemTest, ArticulationGlyphsBySide)
{
    // A stem-up note (low) and a stem-down note (high) of a voice with automatic stems.
    struct Case
    {
        int code;
        int belowGlyph;   // glyphs of a stem-up chord (articulation below the notes)
        int aboveGlyph;   // glyphs of a stem-down chord
    };
    const Case cases[] = {{4, 0xCE, 0xC9}, {5, 0xCA, 0xCA}, {7, 0xCC, 0xCC}, {8, 0xCF, 0xCD}};
    for (const Case& c : cases) {
        ItemFixture f({QStringLiteral("treble 4/4 g,4 f'4 r2 |")});
        ASSERT_TRUE(chorditemtest::chordAt(f, 2)->stemUp);
        ASSERT_FALSE(chorditemtest::chordAt(f, 3)->stemUp);
        chorditemtest::chordAt(f, 2)->SetArticulation(c.code);
        chorditemtest::chordAt(f, 3)->SetArticulation(c.code);
        f.build();
        EXPECT_EQ(chorditemtest::glyphsWithText(f.item(2), mappedGlyph(c.belowGlyph)).size(), 1) << c.code;
        EXPECT_EQ(chorditemtest::glyphsWithText(f.item(3), mappedGlyph(c.aboveGlyph)).size(), 1) << c.code;
        // Below the notes the glyph lies under the lowest head, above them over the highest.
        const double lowHead = -chorditemtest::headPosition(chorditemtest::chordAt(f, 2), 0) * f.lineDist() / 2.0;
        const double highHead = -chorditemtest::headPosition(chorditemtest::chordAt(f, 3), 0) * f.lineDist() / 2.0;
        EXPECT_GT(chorditemtest::glyphsWithText(f.item(2), mappedGlyph(c.belowGlyph)).first()->pos().y(), lowHead);
        EXPECT_LT(chorditemtest::glyphsWithText(f.item(3), mappedGlyph(c.aboveGlyph)).first()->pos().y(), highHead);
    }
    // A strong accent of an automatic voice stands over the notes, upright, also for a stem-up chord.
    ItemFixture f({QStringLiteral("treble 4/4 g,4 r4 r2 |")});
    chorditemtest::chordAt(f, 2)->SetArticulation(NChord::ArtStrongAccent);
    f.build();
    const QList<GraphicsCharsItem*> upright = chorditemtest::glyphsWithText(f.item(2), mappedGlyph(0xCB));
    ASSERT_EQ(upright.size(), 1);
    EXPECT_LT(upright.first()->pos().y(), 0.0);
    EXPECT_DOUBLE_EQ(upright.first()->scale(), 1.0);
    // In a voice with stems down it stands below the notes: the glyph above turned by half a turn.
    ItemFixture down({QStringLiteral("treble 4/4 g,4 r4 r2 |")});
    down.voice()->stemDir = -1;
    chorditemtest::chordAt(down, 2)->SetArticulation(NChord::ArtStrongAccent);
    down.build();
    const QList<GraphicsCharsItem*> turned = chorditemtest::glyphsWithText(down.item(2), mappedGlyph(0xCB));
    ASSERT_EQ(turned.size(), 1);
    EXPECT_DOUBLE_EQ(turned.first()->scale(), -1.0);
}

TEST(ChordItemTest, StaccatoAndTenutoPositions)
{
    // Staccato of a stem-up chord, automatic voice: two positions below the lowest head, three when that is a line.
    ItemFixture f({QStringLiteral("treble 4/4 g,4 a, r2 |")});
    const int U = f.lineDist();
    for (int i = 2; i <= 3; ++i) {
        ASSERT_TRUE(chorditemtest::chordAt(f, i)->stemUp);
        chorditemtest::chordAt(f, i)->SetArticulation(NChord::ArtStaccatoTenuto);
    }
    f.build();
    for (int i = 2; i <= 3; ++i) {
        const int lo = chorditemtest::headPosition(chorditemtest::chordAt(f, i), 0);
        int P = lo - 2;
        if (P % 2 == 0 && P > -5 && P < 5)
            P = lo - 3;
        const QList<GraphicsCharsItem*> dot = chorditemtest::glyphsWithText(f.item(i), mappedGlyph(0x2E));
        const QList<GraphicsCharsItem*> tenuto = chorditemtest::glyphsWithText(f.item(i), mappedGlyph(0xC8));
        ASSERT_EQ(dot.size(), 1);
        ASSERT_EQ(tenuto.size(), 1);
        EXPECT_DOUBLE_EQ(dot.first()->pos().y(), -(U * P + 1) / 2) << lo;
        EXPECT_DOUBLE_EQ(tenuto.first()->pos().y(), -(U * (P - 2) + 1) / 2) << lo;
    }
}

TEST(ChordItemTest, CrossStaffArticulationsKeepTheirPlaceOnTheStaveBelow)
{
    // A chord notated on the stave below is drawn as on that stave: its
    // articulation keeps the place it has there (the middle-line rules count
    // from that stave's middle), moved down by the stave distance.
    for (const int code : {int(NChord::ArtStaccato), int(NChord::ArtTenuto), int(NChord::ArtNormalAccent)}) {
        SCOPED_TRACE(code);
        QVector<double> ys[2];
        int below = 0;
        for (const int staff : {0, 1}) {
            ItemFixture f({QStringLiteral("treble 4/4 g,4 a,4 e'4 f'4 | ; treble 4/4 r1 |")});
            f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
            for (int i = 2; i <= 5; ++i) {
                NChord* chord = chorditemtest::chordAt(f, i);
                chord->SetNotationStaff(staff);
                chord->SetArticulation(code);
                chord->RecalcMetrics();
            }
            int line = 0;
            below = 0;
            ASSERT_TRUE(chorditemtest::chordAt(f, 2)->GetNotationStave(line, below, 1));
            f.build();
            for (int i = 2; i <= 5; ++i) {
                ASSERT_EQ(chorditemtest::chordAt(f, i)->stemUp, i < 4);
                double y = 0;
                int found = 0;
                for (GraphicsCharsItem* g : glyphChildren(f.item(i))) {
                    if (g->text() == mappedGlyph(0x2E) || g->text() == mappedGlyph(0xC8)
                        || g->text() == mappedGlyph(0xCA)) {
                        y = g->pos().y();
                        ++found;
                    }
                }
                ASSERT_EQ(found, 1) << i;
                ys[staff].append(y);
            }
        }
        ASSERT_GT(below, 0);
        for (int k = 0; k < ys[0].size(); ++k)
            EXPECT_DOUBLE_EQ(ys[1].at(k), ys[0].at(k) + below) << k;
    }

    // A strong accent of a stem-up chord sits just above the stem's end as
    // drawn, on the chord's own stave or on the stave below, beamed or not;
    // the stem itself keeps its length there.
    struct StemCase
    {
        const char* music;
        int index;      // the chord with the accent
        int staff;      // its cross-staff value
    };
    const StemCase stemCases[] = {
        {"e,4 r2.", 2, 0},
        {"e,4 r2.", 2, 1},
        {"e,8 f,8 g,8 a,8 r2", 3, 0},
        {"e,8 f,8 g,8 a,8 r2", 3, 1},
        {"e,8 f,8 g,8 a,8 r2", 2, 1},
    };
    double unbeamedStemLength = -1;
    for (const StemCase& c : stemCases) {
        SCOPED_TRACE(std::string(c.music) + " index " + std::to_string(c.index) + " staff "
                     + std::to_string(c.staff));
        ItemFixture f({QStringLiteral("treble 4/4 %1 | ; treble 4/4 r1 |").arg(QLatin1String(c.music))});
        f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        const int U = f.lineDist();
        NChord* chord = chorditemtest::chordAt(f, c.index);
        ASSERT_NE(chord, nullptr);
        chord->SetNotationStaff(c.staff);
        chord->SetArticulation(NChord::ArtStrongAccent);
        for (int i = 0; i < f.voice()->NNoteObjs(); ++i) {
            if (f.voice()->GetNoteObj(i)->IsDurational())
                f.voice()->GetNoteObj(i)->RecalcMetrics();
        }
        f.voice()->LayoutBeams(false);
        const bool beamed = chord->beamLayout1 != 0;
        ASSERT_EQ(beamed, std::string(c.music).find('8') != std::string::npos);
        f.build();
        ASSERT_TRUE(chord->stemUp);
        QRectF stem;
        for (QGraphicsItem* child : f.item(c.index)->childItems()) {
            if (auto* r = dynamic_cast<QGraphicsRectItem*>(child))
                stem = r->rect();
        }
        ASSERT_FALSE(stem.isEmpty());
        int line = 0, below = 0;
        if (c.staff != 0)
            ASSERT_TRUE(chord->GetNotationStave(line, below, 1));
        const double headY = -(chorditemtest::headPosition(chord, 0) - line) * U / 2.0 + below;
        EXPECT_NEAR(stem.bottom(), headY, U / 2.0) << "the stem starts at the head";
        if (!beamed) {
            if (unbeamedStemLength < 0)
                unbeamedStemLength = stem.height();
            EXPECT_DOUBLE_EQ(stem.height(), unbeamedStemLength);
        }
        const QList<GraphicsCharsItem*> accents = chorditemtest::glyphsWithText(f.item(c.index), mappedGlyph(0xCB));
        ASSERT_EQ(accents.size(), 1);
        EXPECT_DOUBLE_EQ(accents.first()->scale(), 1.0) << "not turned";
        const double y = accents.first()->pos().y();
        EXPECT_LT(y, stem.top());
        EXPECT_GT(y, stem.top() - 2.5 * U);
    }

    // With heads on both staves, the articulation goes beyond the outermost
    // head as drawn, on that head's stave: below the lowest head on the page
    // for an up stem, above the highest for a down stem.
    struct SplitCase
    {
        const char* chord;
        int lowerHeadOnBelow;   // which head goes to the stave below
        int stemDir;
        int code;
        int glyph;
    };
    const SplitCase splitCases[] = {
        {"<g, c''>4", 0, 1, NChord::ArtStaccato, 0x2E},       {"<g, c''>4", 0, -1, NChord::ArtStaccato, 0x2E},
        {"<g, c''>4", 0, 1, NChord::ArtNormalAccent, 0xCA},   {"<g, c''>4", 0, -1, NChord::ArtNormalAccent, 0xCA},
        {"<c' e'>4", 1, 1, NChord::ArtStaccato, 0x2E},       {"<c' e'>4", 1, -1, NChord::ArtTenuto, 0xC8},
    };
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(std::string(c.chord) + " stem " + std::to_string(c.stemDir) + " code "
                     + std::to_string(c.code));
        ItemFixture f({QStringLiteral("treble 4/4 %1 r2. | ; treble 4/4 r1 |").arg(QLatin1String(c.chord))});
        f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        const int U = f.lineDist();
        NChord* chord = chorditemtest::chordAt(f, 2);
        ASSERT_NE(chord, nullptr);
        chord->heads[c.lowerHeadOnBelow].SetNotationStaff(1);
        chord->SetStemDir(c.stemDir);
        chord->SetArticulation(c.code);
        chord->RecalcMetrics();
        int line = 0, below = 0;
        ASSERT_TRUE(chord->GetNotationStave(line, below, 1));
        ASSERT_GE(below, 8 * U);
        f.build();
        ASSERT_EQ(chord->stemUp, c.stemDir > 0);
        double top = 1e9;
        double bottom = -1e9;
        for (int i = 0; i < chord->NHeads(); ++i) {
            const bool onBelow = i == c.lowerHeadOnBelow;
            const double y = -(chorditemtest::headPosition(chord, i) - (onBelow ? line : 0)) * U / 2.0
                             + (onBelow ? below : 0);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        const QList<GraphicsCharsItem*> marks = chorditemtest::glyphsWithText(f.item(2), mappedGlyph(c.glyph));
        ASSERT_EQ(marks.size(), 1);
        const double y = marks.first()->pos().y();
        if (c.stemDir > 0) {
            EXPECT_GT(y, bottom);
            EXPECT_LT(y, bottom + 3 * U);
        } else {
            EXPECT_LT(y, top);
            EXPECT_GT(y, top - 3 * U);
        }
    }
}

TEST(ChordItemTest, TieStarts)
{
    ItemFixture f({QStringLiteral("treble 4/4 c4~ c4 d4 e4~")});
    f.build();
    const int U = f.lineDist();
    NChord* first = chorditemtest::chordAt(f, 2);
    NChord* second = chorditemtest::chordAt(f, 3);
    ASSERT_TRUE(first->TieFlag(true));
    ASSERT_TRUE(second->TieFlag(false));
    // One tie from the first chord to the second; none drawn back from the second.
    ASSERT_EQ(childCount<TieItem>(f.item(2)), 1);
    EXPECT_EQ(childCount<TieItem>(f.item(3)), 0);
    TieItem* tie = nullptr;
    for (QGraphicsItem* c : f.item(2)->childItems())
        tie = tie ? tie : dynamic_cast<TieItem*>(c);
    const QRectF curve = tie->curve()->boundingRect();
    const int dx = second->XPos(true, false) - first->XPos(true, false);
    const int x1 = first->Step() < 1 ? U + U / 2 : U;
    EXPECT_NEAR(curve.left(), x1 - U / 2 + 24 * U / 32, 2.0);
    EXPECT_NEAR(curve.right(), dx - (first->stemUp ? U / 8 : 0), 2.0);
    EXPECT_EQ(tie->statusInfo(), QStringLiteral("Haltebogen"));
    // The chord's hit rectangle takes in its ties.
    EXPECT_TRUE(f.item(2)->hitRect().contains(tie->mapRectToParent(tie->boundingRect())));

    // A tie from the last chord of the system ends 3U/4 before the barline after it, + U/8 + 2U/3 ...
    NChord* last = chorditemtest::chordAt(f, 5);
    ASSERT_TRUE(last->TieFlag(true));
    auto tieEnd = [&](int index) {
        for (QGraphicsItem* c : f.item(index)->childItems()) {
            if (auto* t = dynamic_cast<TieItem*>(c))
                return t->curve()->boundingRect().right();
        }
        return -1e9;
    };
    NoteObj* barline = last->NextObj();
    ASSERT_NE(barline, nullptr);
    EXPECT_NEAR(tieEnd(5),
                barline->XPos(true, false) + U / 8 + 2 * U / 3 - barline->DxLeft() - 3 * U / 4 - last->XPos(true, false),
                2.0);
    // ... and, with nothing after it, 3U/4 before the system's end + 2U/3.
    last->DeleteLinkedObj();
    f.build();
    EXPECT_NEAR(tieEnd(5), f.score->System(0)->finalWidth + 2 * U / 3 - 3 * U / 4 - last->XPos(true, false), 2.0);

    // A tie to a chord that is not tied back is 3U long when that chord follows directly.
    chorditemtest::chordAt(f, 4)->SetTies(false, true);
    f.build();
    for (QGraphicsItem* c : f.item(4)->childItems()) {
        if (auto* t = dynamic_cast<TieItem*>(c)) {
            const QRectF r = t->curve()->boundingRect();
            EXPECT_NEAR(r.right() - r.left(), 3 * U - 24 * U / 32, 2.0);
        }
    }
    // With legacy spacing that tie is not drawn.
    f.score->layout.legacyNoteSpacing = true;
    f.build();
    EXPECT_EQ(childCount<TieItem>(f.item(4)), 0);
}

TEST(ChordItemTest, ColoursPerVoiceAndMode)
{
    ItemFixture f({QStringLiteral("treble 4/4 c''4 d''4 e8t f g r2 | & c4 r4 r2 |")});
    NChord* invisible = chorditemtest::chordAt(f, 3);
    invisible->SetInvisible(true);
    f.build(true, 0);
    const QColor grey = libraryColor(3);
    const QColor black(0, 0, 0);
    // Current voice: own colour; ledger lines in the stave's colour.
    EXPECT_EQ(glyphChildren(f.item(2)).first()->color(), black);
    for (QGraphicsItem* c : f.item(2)->childItems()) {
        if (auto* line = dynamic_cast<NotelineItem*>(c)) {
            EXPECT_EQ(line->color(), black);
        }
    }
    // Invisible chord of the current voice: colour 7; irregular tuplet: colour 6.
    EXPECT_EQ(glyphChildren(f.item(3)).first()->color(), libraryColor(7));
    EXPECT_TRUE(glyphChildren(f.item(3)).first()->isVisible());
    EXPECT_EQ(glyphChildren(f.item(4)).first()->color(), libraryColor(6));
    // The other voice: grey glyphs and stems.
    NoteObjItem* other = f.item(2, 0, 1);
    EXPECT_EQ(glyphChildren(other).first()->color(), grey);

    // Switching the current voice greys voice 0 (ledger lines too) and hides its invisible chord.
    auto* row1 = static_cast<VozOvudoItem*>(f.voice(0, 1)->voiceItems.value(f.impl()));
    row1->setActive(true);
    EXPECT_FALSE(f.item(2)->isHighlighted());
    EXPECT_EQ(glyphChildren(f.item(2)).first()->color(), grey);
    for (QGraphicsItem* c : f.item(2)->childItems()) {
        if (auto* line = dynamic_cast<NotelineItem*>(c)) {
            EXPECT_EQ(line->color(), grey);
        }
    }
    EXPECT_FALSE(glyphChildren(f.item(3)).first()->isVisible());
    EXPECT_EQ(glyphChildren(other).first()->color(), black);

    // Colour mode off: every object in its own colour, the invisible chord hidden.
    f.view.view->setColorMode(false);
    EXPECT_EQ(glyphChildren(f.item(2)).first()->color(), black);
    EXPECT_EQ(glyphChildren(other).first()->color(), black);
    EXPECT_FALSE(glyphChildren(f.item(3)).first()->isVisible());
    EXPECT_EQ(glyphChildren(f.item(4)).first()->color(), black);
}

TEST(ChordItemTest, StatusTextsAndHeadSelection)
{
    ItemFixture f({QStringLiteral("treble 4/4 <c e g>4 d4 r2 |")});
    f.impl()->setInteractionFlags(0xFFF, 0x400 | 0x10 | 0x1);
    f.build();
    auto* chord = f.itemAs<ChordItem>(2);
    EXPECT_EQ(chord->statusInfo(), QStringLiteral("Note mit 3 Köpfen; Köpfe verschieben durch Ziehen mit der Maus; "
                                                  "einzelnen Kopf markieren mit Linksklick"));
    EXPECT_EQ(f.item(3)->statusInfo(), QStringLiteral("Note mit 1 Kopf; verschieben durch Ziehen des Kopfes mit der Maus"));
    f.impl()->setInteractionFlags(0xFFF, 0x1);
    f.build();
    chord = f.itemAs<ChordItem>(2);
    EXPECT_EQ(chord->statusInfo(), QStringLiteral("Note mit 3 Köpfen"));

    // Selected heads live until the item loses its selection.
    chord->setSelected(true);
    chord->setSelectedHeads(0x5);
    EXPECT_EQ(chord->selectedHeads(), 0x5);
    chord->setSelected(false);
    EXPECT_EQ(chord->selectedHeads(), -1);
    // A head's rectangle, grown by U/2, stays inside the item.
    const QRectF head = chord->headRect(1, true);
    EXPECT_TRUE(chord->boundingRect().contains(head));
    EXPECT_TRUE(head.contains(chord->chord()->HeadRect(1)));
}

TEST(ChordItemTest, DotsBesideAPartnerChord)
{
    // The lower voice's dotted eighth beside the upper voice's flagged one on the same line.
    ItemFixture f({QStringLiteral("treble 4/4 f8. r16 r2. | & f8. r16 r2. |")});
    f.voice(0, 0)->stemDir = 1;
    f.voice(0, 1)->stemDir = -1;
    f.score->Synchronize(0);
    NChord* upper = chorditemtest::chordAt(f, 2, 0);
    NChord* lower = nullptr;
    for (int i = 0; i < f.voice(0, 1)->NNoteObjs() && !lower; ++i)
        lower = dynamic_cast<NChord*>(f.object(i, 0, 1));
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    upper->autoXShift = 0;
    lower->autoXShift = 0;
    upper->partner = nullptr;
    lower->partner = nullptr;
    f.build();
    const double aloneX =
        chorditemtest::glyphsWithText(lower->items.value(f.impl()), mappedGlyph(0x2E)).value(0, nullptr)->pos().x();
    // Link the two as the layout links unison partners, without a horizontal shift.
    upper->partner = lower;
    lower->partner = upper;
    upper->autoXShift = 0;
    lower->autoXShift = 0;
    ASSERT_TRUE(upper->stemUp);
    ASSERT_FALSE(lower->stemUp);
    f.build();
    const int U = f.lineDist();
    const int p = chorditemtest::headPosition(lower, 0);
    ASSERT_EQ(p % 2, 0);
    const QList<GraphicsCharsItem*> upperDot = chorditemtest::glyphsWithText(upper->items.value(f.impl()), mappedGlyph(0x2E));
    const QList<GraphicsCharsItem*> lowerDot = chorditemtest::glyphsWithText(lower->items.value(f.impl()), mappedGlyph(0x2E));
    ASSERT_EQ(upperDot.size(), 1);
    ASSERT_EQ(lowerDot.size(), 1);
    // The stem-down chord's dot moves up one position from below the line, and right past the partner's flag.
    EXPECT_DOUBLE_EQ(lowerDot.first()->pos().y(), -p * U / 2.0);
    EXPECT_DOUBLE_EQ(lowerDot.first()->pos().x() - aloneX, 3 * U / 4 - U / 4);
}

TEST(ChordItemTest, SymbolPixmapsOfHeadsAndArticulations)
{
    ItemFixture f({QStringLiteral("treble 4/4 c1")});   // a library instance with its fonts
    const QPixmap heads = ScorePropsChordsHeads::headPixmap(0, 32);
    EXPECT_EQ(heads.size(), QSize(64, 32));
    const QPixmap accent = ScorePropsChordsNotes::articulPixmap(NChord::ArtNormalAccent, 32);
    EXPECT_EQ(accent.size(), QSize(32, 32));
    // Both head variants and the accent leave ink; shape "none" leaves none.
    const auto inkIn = [](const QImage& image, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        return n;
    };
    const QImage headImage = heads.toImage();
    EXPECT_GT(inkIn(headImage, QRect(0, 0, 32, 32)), 0);
    EXPECT_GT(inkIn(headImage, QRect(32, 0, 32, 32)), 0);
    EXPECT_GT(inkIn(accent.toImage(), QRect(0, 0, 32, 32)), 0);
    EXPECT_EQ(inkIn(ScorePropsChordsHeads::headPixmap(6, 32).toImage(), QRect(0, 0, 64, 32)), 0);
}

TEST(ChordItemTest, TremoloStrokesStayOnTheStemAcrossStaves)
{
    // Whatever stave a chord or its heads are notated on, beamed or not,
    // its tremolo strokes cross the stem as drawn.
    struct Case
    {
        const char* music;
        int index;          // the chord with the strokes
        int staff;          // its cross-staff value
        int upperHeadStaff; // the cross-staff value of its second head (0: none)
        int stemDir;
    };
    const Case cases[] = {
        {"e,4 r2.", 2, 0, 0, 1},           {"e,4 r2.", 2, 1, 0, 1},
        {"e''4 r2.", 2, 0, 0, -1},         {"e''4 r2.", 2, 1, 0, -1},
        {"e,8 f,8 g,8 a,8 r2", 3, 0, 0, 1}, {"e,8 f,8 g,8 a,8 r2", 3, 1, 0, 1},
        {"e,8 f,8 g,8 a,8 r2", 2, 1, 0, 1}, {"e''8 f''8 g''8 a''8 r2", 3, 1, 0, -1},
        {"<c' e'>4 r2.", 2, 0, 1, 1},      {"<c' e'>4 r2.", 2, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.music) + " index " + std::to_string(c.index) + " staff "
                     + std::to_string(c.staff) + " head " + std::to_string(c.upperHeadStaff) + " stem "
                     + std::to_string(c.stemDir));
        ItemFixture f({QStringLiteral("treble 4/4 %1 | ; treble 4/4 r1 |").arg(QLatin1String(c.music))});
        f.score->layout.SetBracket(0, 1, 2);   // one brace: the staves share chords
        NChord* chord = chorditemtest::chordAt(f, c.index);
        ASSERT_NE(chord, nullptr);
        chord->SetNotationStaff(c.staff);
        if (c.upperHeadStaff != 0)
            chord->heads[1].SetNotationStaff(c.upperHeadStaff);
        chord->SetStemDir(c.stemDir);
        chord->SetTremoloBars(2);
        for (int i = 0; i < f.voice()->NNoteObjs(); ++i) {
            if (f.voice()->GetNoteObj(i)->IsDurational())
                f.voice()->GetNoteObj(i)->RecalcMetrics();
        }
        f.voice()->LayoutBeams(false);
        ASSERT_EQ(chord->beamLayout1 != 0, std::string(c.music).find('8') != std::string::npos);
        f.build();
        ASSERT_EQ(chord->stemUp, c.stemDir > 0);
        QRectF stem;
        QVector<double> strokes;
        for (QGraphicsItem* child : f.item(c.index)->childItems()) {
            if (auto* r = dynamic_cast<QGraphicsRectItem*>(child))
                stem = r->rect();
            else if (auto* p = dynamic_cast<QGraphicsPolygonItem*>(child))
                strokes.append(p->polygon().boundingRect().center().y());
        }
        ASSERT_FALSE(stem.isEmpty());
        ASSERT_EQ(strokes.size(), 2);
        for (const double y : strokes) {
            EXPECT_GT(y, stem.top()) << "stem " << stem.top() << " .. " << stem.bottom();
            EXPECT_LT(y, stem.bottom()) << "stem " << stem.top() << " .. " << stem.bottom();
        }
    }
}
