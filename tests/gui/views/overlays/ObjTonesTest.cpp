// The tone boxes on the real tone carpet of a transcription view: hit test
// (borders against boxes, stripes, narrow tones), the press table, status
// text, cursors, the tones inside a rectangle and the hover's lit tone.

#include "OverlayTestScene.h"

#include "notes/NoteLib.h"
#include "tools/GuiTools.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace objtonestest {

using overlaytest::OverlayScene;

// The best hit of the tone boxes at a point, as the manager picks it (the
// smallest distance, ties to the later one).
bool bestHit(ObjTones* obj, QPoint p, ObjHoverInfo& best)
{
    const QVector<ObjHoverInfo> hits = obj->hitTest(p);
    if (hits.isEmpty())
        return false;
    best = hits.first();
    for (const ObjHoverInfo& h : hits) {
        if (h.distance <= best.distance)
            best = h;
    }
    return true;
}

ObjTonesHD hd(const ObjHoverInfo& h)
{
    return ObjTonesHD::fromVariant(h.data);
}

} // namespace objtonestest

using objtonestest::OverlayScene;

TEST(ObjTones, HoverDataIsARegisteredValue)
{
    ObjTones::registerMetaType();
    EXPECT_EQ(QMetaType::type("ObjTonesHD"), qMetaTypeId<ObjTonesHD>());
    ObjTonesHD a;
    a.kind = 2;
    a.voice = 1;
    a.tone = 3;
    EXPECT_EQ(ObjTonesHD::fromVariant(a.toVariant()), a);
    EXPECT_EQ(a.toVariant(), a.toVariant());
    ObjTonesHD b = a;
    b.value = 1;
    EXPECT_NE(a.toVariant(), b.toVariant());
    const ObjTonesHD def = ObjTonesHD::fromVariant(QVariant(42));
    EXPECT_EQ(def, ObjTonesHD());
    EXPECT_EQ(def.voice, -1);
    EXPECT_EQ(def.tone, -1);
    const ObjHoverInfo ins = ObjTones::insertedToneHover(1, 2, -1);
    EXPECT_EQ(ins.distance, 100);
    EXPECT_EQ(objtonestest::hd(ins).kind, 3);
    EXPECT_EQ(objtonestest::hd(ins).value, -1);
}

TEST(ObjTones, BordersWinNearTheEdgesBoxesInside)
{
    OverlayScene s;
    // Tone 67 of voice 0 (1/2 to 1): a wide box.
    const QRect r = s.rect(0, 2);
    ASSERT_GT(r.width(), 40);
    const int y = r.center().y();
    struct Case {
        const char* what;
        int x;
        int kind;
        int distance; // 0: at least 201
    };
    const Case cases[] = {
        { "3 pixels inside the left edge: the left border", r.left() + 3, 1, 97 },
        { "on the left edge", r.left(), 1, 100 },
        { "3 pixels left of the box: the left border", r.left() - 3, 1, 103 },
        { "6 pixels inside: the box", r.left() + 6, 0, 0 },
        { "in the middle: the box", r.center().x(), 0, 0 },
        { "3 pixels inside the right end: the right border", r.left() + r.width() - 3, 2, 97 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjHoverInfo best;
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(c.x, y), best));
        const ObjTonesHD h = objtonestest::hd(best);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.voice, 0);
        EXPECT_EQ(h.tone, 2);
        if (c.distance)
            EXPECT_EQ(best.distance, c.distance);
        else
            EXPECT_GE(best.distance, 201);
    }
    // Above and below the row nothing of this tone.
    ObjHoverInfo best;
    if (objtonestest::bestHit(s.tones(), QPoint(r.center().x(), r.top() - 1), best)) {
        EXPECT_FALSE(objtonestest::hd(best).voice == 0 && objtonestest::hd(best).tone == 2);
    }
    // Without editing (display mode 0) only the box is offered.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    s.select({ RecogSelTone(0, 2) });
    const QVector<ObjHoverInfo> hits = s.tones()->hitTest(QPoint(r.left() + 3, y));
    for (const ObjHoverInfo& h : hits)
        EXPECT_EQ(objtonestest::hd(h).kind, 0);
}

TEST(ObjTones, SelectedBordersOnlyWhenAllSelectedShareThem)
{
    OverlayScene s;
    const QRect r = s.rect(0, 2); // 67 from 1/2 to 1
    const QPoint nearLeft(r.left() + 3, r.center().y());
    const QPoint nearRight(r.left() + r.width() - 3, r.center().y());
    struct Case {
        const char* what;
        QVector<RecogSelTone> sel;
        int leftKind, rightKind;
    };
    const Case cases[] = {
        { "unselected: both borders", {}, 1, 2 },
        { "selected alone: both borders", { RecogSelTone(0, 2) }, 1, 2 },
        // 72@1-2 begins where 67 ends: neither begins nor ends together.
        { "with a tone of other begin and end: only the box", { RecogSelTone(0, 2), RecogSelTone(0, 3) }, 0, 0 },
        // 48@0-1 ends with 67 but begins earlier.
        { "with a tone of the same end: right border only", { RecogSelTone(0, 2), RecogSelTone(2, 0) }, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.select(c.sel);
        ObjHoverInfo best;
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), nearLeft, best));
        EXPECT_EQ(objtonestest::hd(best).kind, c.leftKind);
        ASSERT_TRUE(objtonestest::bestHit(s.tones(), nearRight, best));
        EXPECT_EQ(objtonestest::hd(best).kind, c.rightKind);
    }
}

TEST(ObjTones, StripesSplitHitsAndNarrowTonesStayOnePixel)
{
    // Two voices at the same pitch overlapping: 72 of voice 0 (1 to 2) and
    // of voice 1 (3/2 to 5/2) share the row in two stripes.
    OverlayScene s;
    const QRect a = s.rect(0, 3);
    const QRect b = s.rect(1, 1);
    EXPECT_EQ(s.view->toneStripe(0, 3, false).count, 2);
    EXPECT_LT(a.top(), b.top());
    EXPECT_LE(a.top() + a.height(), b.top() + 1);
    // In the overlap, the upper half hits voice 0, the lower voice 1.
    const int x = std::max(a.left(), b.left()) + 10;
    ObjHoverInfo best;
    ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(x, a.top()), best));
    EXPECT_EQ(objtonestest::hd(best).voice, 0);
    ASSERT_TRUE(objtonestest::bestHit(s.tones(), QPoint(x, b.top() + b.height() - 1), best));
    EXPECT_EQ(objtonestest::hd(best).voice, 1);

    // A tone far shorter than a pixel is one pixel wide, and hit there.
    OverlayScene n(QStringLiteral("staves treble\nvoice 0: 60@0-1 64@1-2\n"));
    n.doc->result().tones[0][1].endSample = n.doc->result().tones[0][1].beginSample + 1;
    n.doc->result().updateIndices(-1, true, true);
    const QRect narrow = n.rect(0, 1);
    EXPECT_EQ(narrow.width(), 1);
    const QVector<ObjHoverInfo> hits = n.tones()->hitTest(QPoint(narrow.left(), narrow.center().y()));
    const bool boxHit = std::any_of(hits.begin(), hits.end(), [](const ObjHoverInfo& h) {
        return objtonestest::hd(h).kind == 0 && objtonestest::hd(h).tone == 1;
    });
    EXPECT_TRUE(boxHit);
}

TEST(ObjTones, TonesInRectTakesWhollyInsideBoxesOfShownVoices)
{
    OverlayScene s;
    const QRect a = s.rect(0, 2);
    const QRect b = s.rect(0, 3);
    const QRectF both = QRectF(a.united(b)).adjusted(-1, -1, 1, 1);
    QVector<RecogSelTone> in = ObjTones::tonesInRect(s.view.get(), both);
    EXPECT_TRUE(in.contains(RecogSelTone(0, 2)));
    EXPECT_TRUE(in.contains(RecogSelTone(0, 3)));
    EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));
    for (const RecogSelTone& t : in)
        EXPECT_TRUE(both.contains(QRectF(s.rect(t.voice, t.index))));
    // One pixel short of a box leaves it out.
    in = ObjTones::tonesInRect(s.view.get(), QRectF(a).adjusted(1, -1, 1, 1));
    EXPECT_FALSE(in.contains(RecogSelTone(0, 2)));
    EXPECT_TRUE(ObjTones::tonesInRect(s.view.get(), QRectF()).isEmpty());
    // A voice filtered out is not taken.
    RecogViewSettings v = s.view->viewSettings();
    v.voiceSel = VoiceSel(VoiceSel::Custom, { false, true, true });
    s.view->setViewSettings(v);
    in = ObjTones::tonesInRect(s.view.get(), both);
    EXPECT_FALSE(in.contains(RecogSelTone(0, 2)));
}

TEST(ObjTones, StatusTextsAndCursors)
{
    OverlayScene s;
    ObjTonesHD h;
    h.voice = 0;
    h.tone = 2; // 67
    const ObjHoverInfo box(300, h.toVariant());
    const QString ctrl = keySequenceText(Qt::ControlModifier);
    const QString shift = keySequenceText(Qt::ShiftModifier);
    const QString expected = QStringLiteral("Stimme: ") + s.doc->voiceTable().voiceName(0)
        + QStringLiteral(", Tonhöhe: ") + VezEdaviv::NoteLib::noteName(67, 2) + QStringLiteral(" (67).  ")
        + QStringLiteral("Mehrere Töne markieren mit %1- oder %2-Taste. Ziehen zum Verschieben. Mit %1-Taste "
                         "ziehen zum Kopieren.")
              .arg(ctrl, shift);
    EXPECT_EQ(s.tones()->statusText(box), expected);
    QCursor c;
    EXPECT_TRUE(s.tones()->cursor(box, c));
    EXPECT_EQ(c.shape(), Qt::PointingHandCursor);
    for (int kind : { 1, 2, 3 }) {
        h.kind = kind;
        const ObjHoverInfo border(100, h.toVariant());
        EXPECT_EQ(s.tones()->statusText(border), QStringLiteral("Ziehen, um die Tongrenzen zu verschieben."));
        EXPECT_TRUE(s.tones()->cursor(border, c));
        EXPECT_EQ(c.shape(), Qt::SizeHorCursor);
    }
    // Without editing a box has no cursor of its own.
    s.view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_FALSE(s.tones()->cursor(box, c));
}
