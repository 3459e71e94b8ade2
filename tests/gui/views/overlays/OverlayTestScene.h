#pragma once

// A transcription view for the carpet overlay tests: the document from the
// transcription text helper with its tones placed in the recording by their
// rhythm positions, shown at a size, with the tone boxes fully opaque.

#include "ViewTestDoc.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "recog/BeatTable.h"
#include "views/ObjManager.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTones.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <memory>

namespace overlaytest {

// 4/4 at 120: a bar lasts 2 s. Voice 0: a chord at 0, then single tones;
// voice 1 overlaps voice 0's 72 at the same pitch.
inline QString overlayText()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 60@0-1/4 64@0-1/4 67@1/2-1 72@1-2\n"
                          "voice 1: 62@1/8-1/2 72@3/2-5/2\n"
                          "voice 2: 48@0-1\n");
}

struct OverlayScene
{
    explicit OverlayScene(const QString& text = overlayText(), bool quantised = false, QSize size = QSize(900, 600))
    {
        doc = viewtest::makeDoc(text);
        const BeatTable& beats = doc->beatTable();
        for (QVector<RecogTone>& voice : doc->result().tones) {
            for (RecogTone& t : voice) {
                t.beginSample = doc->timeToSample(beats.rhythmTToTime(t.rhythmBegin.toDouble()));
                t.endSample = doc->timeToSample(beats.rhythmTToTime(t.rhythmEnd.toDouble()));
            }
        }
        doc->result().updateIndices(-1, true, true);
        view = viewtest::makeView(doc.get(), size);
        viewtest::settleLayout(view.get());
        view->setDisplayMode(RecogView::DisplayPost);
        view->setIntensity(RecogView::IntensTones, 1.0, false);
        RecogViewSettings s = view->viewSettings();
        s.raster = RhythmRaster(4, false);
        s.showTones = true;
        view->setViewSettings(s);
        SoundSettings sound = view->soundSettings();
        sound.quantised = quantised;
        view->setSoundSettings(sound);
        view->updateToneStripes();
        // Pitches from about 78 down to 42 in sight (rows of 10 pixels).
        view->scrollZoomWidget(RecogView::ZoomPitch)->setX1(300);
        // No modifier held from an earlier test.
        QTest::keyRelease(view.get(), Qt::Key_Control, Qt::NoModifier);
        QTest::keyRelease(view.get(), Qt::Key_Shift, Qt::NoModifier);
        QApplication::processEvents();
    }
    ~OverlayScene()
    {
        // A test that failed midway leaves no key tracking behind.
        ObjManagerInst::setKeyTracking(false);
    }
    ToneWidget* carpet() const { return view->toneWidget(); }
    ObjTones* tones() const { return view->toneWidget()->objTones(); }
    bool quantised() const { return view->soundSettings().quantised; }
    QRect rect(int voice, int tone) const { return ObjTones::toneRect(view.get(), voice, tone, quantised(), false); }
    // The middle of a tone's box.
    QPoint centre(int voice, int tone) const { return rect(voice, tone).center(); }
    void select(const QVector<RecogSelTone>& list)
    {
        RecogSel sel;
        sel.setTones(list);
        if (!list.isEmpty())
            sel.anchorVoice = list.first().voice;
        view->setSelection(sel, false);
    }
    QVector<RecogSelTone> selected() const
    {
        const RecogSel s = view->selection();
        return s.isTones() ? s.selTones : QVector<RecogSelTone>();
    }
    // Moves the mouse over the carpet (hover follows).
    void hoverAt(QPoint p)
    {
        QCursor::setPos(carpet()->mapToGlobal(p));
        QTest::mouseMove(carpet(), p);
        QApplication::processEvents();
    }
    std::unique_ptr<RecogDoc> doc;
    std::unique_ptr<RecogView> view;
};

} // namespace overlaytest
