// What the live score preview paints over the score (voice bands, the tone
// and play cursors, lit notes, the fade), recorded on a paint device, never
// compared as pixels.

#include "ScorePreviewFixture.h"
#include "overlays/OverlayPaintRecorder.h"

#include "document/VoiceTable.h"
#include "edit/RecogSel.h"

#include <QPainter>

#include <cmath>

using overlaypaint::PaintItem;
using overlaypaint::PaintRecorder;
using scorepreviewtest::PreviewFixture;

namespace {

const QColor ScorePreviewOverlayTest_band(QStringLiteral("#24fff200"));

// Voice 0: a half note, then quarters; voice 1 (second staff) starts a
// quarter later with its own chord; bar 2 of voice 0 holds a three-note
// chord and a tone tied over the next bar line.
QString ScorePreviewOverlayTest_piece()
{
    return QStringLiteral("staves treble bass\n"
                          "voice 0: 72@0-1/2 74@1/2-3/4 76@3/4-1 60@1-5/4 64@1-5/4 67@1-5/4 69@5/4-3/2 71@3/2-9/4 "
                          "72@9/4-3\n"
                          "voice 1: 48@0-1/4 43@1/4-1 48@1-2 43@2-3\n");
}

class OverlayFixture : public PreviewFixture
{
protected:
    void openPiece()
    {
        open(ScorePreviewOverlayTest_piece());
        // The introduction's end: every layer and the cursor shown.
        RecogViewAnimSettings anim = view->animSettings();
        anim.revealAll();
        view->setAnimSettings(anim);
        for (int page = 0; page < scoreDoc()->numPages(); ++page)
            drawPage(page);
    }

    QVector<PaintItem> paint()
    {
        PaintRecorder device(widget->size());
        QPainter painter(&device);
        widget->paintOverlays(&painter);
        painter.end();
        return device.items();
    }

    QVector<PaintItem> filled(const QColor& color)
    {
        QVector<PaintItem> out;
        for (const PaintItem& it : paint()) {
            if (it.filledWith(color))
                out.append(it);
        }
        return out;
    }

    QRectF viewportRect(const QRectF& sceneRect) const
    {
        return scoreView()->viewportTransform().mapRect(sceneRect);
    }

    TPos posOf(CFraction t, int stave, int voice) const
    {
        TPos p;
        RecogDoc::rhythmTToScorePos(p, scoreDoc(), t, stave, voice);
        return p;
    }
};

bool ScorePreviewOverlayTest_near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.left() - b.left()) < 0.6 && std::abs(a.right() - b.right()) < 0.6
        && std::abs(a.top() - b.top()) < 0.6 && std::abs(a.bottom() - b.bottom()) < 0.6;
}

} // namespace

TEST_F(OverlayFixture, VoiceBandsFollowTheShownAndPlayedVoices)
{
    openPiece();
    view->setDisplayMode(RecogView::DisplayRecog);
    RecogSel sel = view->selection();
    sel.anchorVoice = 1;
    view->setSelection(sel, false);

    // Mode 0 in both selections: no band.
    RecogViewSettings settings = view->viewSettings();
    settings.showTones = true;
    settings.voiceSel = VoiceSel(0, QVector<bool>());
    view->setViewSettings(settings);
    SoundSettings sound = view->soundSettings();
    sound.playVoices = VoiceSel(0, QVector<bool>());
    view->setSoundSettings(sound);
    EXPECT_TRUE(filled(ScorePreviewOverlayTest_band).isEmpty());

    // Mode 1 (the current voice) for playing: one band behind the anchor voice's staff.
    sound.playVoices = VoiceSel(1, QVector<bool>());
    view->setSoundSettings(sound);
    const QVector<PaintItem> bands = filled(ScorePreviewOverlayTest_band);
    ASSERT_EQ(bands.size(), 1);
    double top = 0.0;
    double bottom = 0.0;
    doc->voiceTable().staffYRange(1, top, bottom, false);
    EXPECT_NEAR(bands.first().rect.top(), std::floor(view->scoreToY(top + 10.0) + 0.5), 0.01);
    EXPECT_NEAR(bands.first().rect.bottom(), std::floor(view->scoreToY(bottom + 10.0) + 0.5), 0.01);
    EXPECT_NEAR(bands.first().rect.width(), widget->width(), 0.01);

    // Outside the recognition modes nothing is marked.
    view->setDisplayMode(RecogView::DisplayBeats);
    EXPECT_TRUE(filled(ScorePreviewOverlayTest_band).isEmpty());
}

TEST_F(OverlayFixture, ToneCursorIsABoxAtAChordStartAndADottedBarInside)
{
    openPiece();
    view->setDisplayMode(RecogView::DisplayRecog);
    ASSERT_TRUE(view->isEditInputActive(false, false));
    const QColor voiceColor = doc->voiceTable().voiceColors().value(0);

    // At the half note's start: a filled box in the voice colour, the cursor rectangle.
    RecogSel sel = view->selection();
    sel.clear();
    sel.anchorVoice = 0;
    sel.position = CFraction(0, 1);
    view->setSelection(sel, false);
    view->setToneCursorTrackVisible(true);
    ASSERT_TRUE(view->isToneCursorBlinkVisible());
    TSelection at;
    at.cursor = posOf(CFraction(0, 1), 0, 0);
    at.Reset();
    const QRectF box = viewportRect(QRectF(scoreView()->cursorRect(at)));
    const QVector<PaintItem> boxes = filled(voiceColor);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(ScorePreviewOverlayTest_near(boxes.first().rect, box));

    // In the middle of the half note (1/4): the next chord start of any
    // voice is voice 1's at 1/4, so the bar stands right there; at 1/8 half way.
    struct Case {
        CFraction t;
        double fraction; // of the way from the half note to the next chord start at 1/4
    };
    TSelection next;
    next.cursor = posOf(CFraction(1, 4), 0, 0);
    next.Reset();
    const QRectF r2 = viewportRect(QRectF(scoreView()->cursorRect(next)));
    for (const Case& c : { Case{ CFraction(1, 8), 0.5 }, Case{ CFraction(3, 16), 0.75 } }) {
        sel.position = c.t;
        view->setSelection(sel, false);
        QVector<PaintItem> lines;
        for (const PaintItem& it : paint()) {
            if (it.kind == PaintItem::Line && it.strokedWith(voiceColor))
                lines.append(it);
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().pen.style(), Qt::DotLine);
        const double expected = box.center().x() + c.fraction * (r2.center().x() - box.center().x());
        EXPECT_NEAR(lines.first().line.x1(), expected, 1.0);
        EXPECT_NEAR(lines.first().line.x1(), lines.first().line.x2(), 1e-9);
    }
}

TEST_F(OverlayFixture, LitTonesFillTheirChordOrHeadsAndBothChordsOfATie)
{
    openPiece();
    const QColor lit(QStringLiteral("#20000000"));
    // Voice 0's tones: 0 (72) 1 (74) 2 (76) 3..5 the chord at 1, 6 (69), 7 (71, tied over the bar line), 8 (72).
    const TPos chord = posOf(CFraction(1, 1), 0, 0);
    struct Case {
        const char* name;
        QVector<RecogSelTone> tones;
        QVector<QRectF> expected;
    };
    const QRectF whole = viewportRect(scoreView()->noteObjItemRect(chord, -1));
    ASSERT_TRUE(whole.isValid());
    const int headOf64 = doc->voiceChords().voiceChords.at(0).at(3).noteIndexOfTone(4);
    ASSERT_GE(headOf64, 0);
    const QRectF head = viewportRect(scoreView()->noteObjItemRect(chord, headOf64));
    const QRectF tieFirst = viewportRect(scoreView()->noteObjItemRect(posOf(CFraction(3, 2), 0, 0), -1));
    const QRectF tieSecond = viewportRect(scoreView()->noteObjItemRect(posOf(CFraction(2, 1), 0, 0), -1));
    const QRectF otherVoice = viewportRect(scoreView()->noteObjItemRect(posOf(CFraction(1, 1), 1, 0), -1));
    const Case cases[] = {
        { "three lit notes", { { 0, 3 }, { 0, 4 }, { 0, 5 } }, { whole } },
        { "one lit note", { { 0, 4 } }, { head } },
        { "a tied tone", { { 0, 7 } }, { tieFirst, tieSecond } },
        { "two voices with one begin", { { 0, 4 }, { 1, 2 } }, { head, otherVoice } },
        { "an invalid tone", { { 0, 99 } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setLightingTones(c.tones, lit);
        const QVector<PaintItem> fills = filled(lit);
        ASSERT_EQ(fills.size(), c.expected.size());
        for (int i = 0; i < fills.size(); ++i) {
            EXPECT_TRUE(c.expected.at(i).isValid());
            EXPECT_TRUE(ScorePreviewOverlayTest_near(fills.at(i).rect, c.expected.at(i)))
                << i << ": " << fills.at(i).rect.x() << "," << fills.at(i).rect.width();
        }
    }
}

TEST_F(OverlayFixture, AnimationOpacityFadesTheScoreWithWhite)
{
    openPiece();
    RecogViewAnimSettings anim = view->animSettings();
    anim.tonesShown = 0.25;
    view->setAnimSettings(anim);
    QVector<PaintItem> fades;
    for (const PaintItem& it : filled(QColor(QStringLiteral("#ffffff")))) {
        if (it.rect == QRectF(widget->rect()))
            fades.append(it);
    }
    ASSERT_EQ(fades.size(), 1);
    EXPECT_NEAR(fades.first().opacity, 0.75, 1e-9);
    anim.tonesShown = 1.0;
    view->setAnimSettings(anim);
    for (const PaintItem& it : filled(QColor(QStringLiteral("#ffffff"))))
        EXPECT_NE(it.rect, QRectF(widget->rect()));
}
