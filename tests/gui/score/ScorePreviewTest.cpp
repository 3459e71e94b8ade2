// The live score preview: its document of one system per bar, page widths
// on the view's time axis, lazily filled pages and the reactions to edits.

#include "../../zoreduv/model/ScoreText.h"
#include "ScorePreviewFixture.h"

#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "export/VoiceChordModel.h"
#include "model/Stave.h"
#include "model/System.h"
#include "recog/BeatTable.h"
#include "scoredoc/Score.h"
#include "spinner/WaitingSpinnerWidget.h"

#include <QMap>
#include <QSignalSpy>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

using scorepreviewtest::PreviewFixture;

namespace {

// 4/4 at 120, a bar lasts 2 s; nine bars of music on two staves.
QString ScorePreviewTest_piece(const QString& upbeat = QString())
{
    QString text = QStringLiteral("staves treble bass\n");
    if (!upbeat.isEmpty())
        text += QStringLiteral("upbeat %1\n").arg(upbeat);
    text += QStringLiteral("voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1 74@1-2 76@2-3 77@3-4 79@4-5 81@5-6 83@6-7 84@7-8\n"
                           "voice 1: 48@0-1 43@1-2 48@2-4 43@4-8\n");
    return text;
}

// Pixel width on the tone view of the stretch [from, to) in rhythm time.
double ScorePreviewTest_barPixels(const RecogView& view, const RecogDoc& doc, CFraction from, CFraction to)
{
    const BeatTable& beats = doc.beatTable();
    return view.timeToPix(beats.rhythmTToTime(to.toDouble()), false)
        - view.timeToPix(beats.rhythmTToTime(from.toDouble()), false);
}

// The first voice's last tone once more from whole note 12 to 13, past the
// piece's end: the piece grows by bars.
void ScorePreviewTest_appendToneAtTwelve(RecogDoc& d)
{
    RecogTone t = d.result().tones[0].last();
    t.rhythmBegin = CFraction(12, 1);
    t.rhythmEnd = CFraction(13, 1);
    t.quantBegin = t.rhythmBegin;
    t.quantEnd = t.rhythmEnd;
    d.result().tones[0].append(t);
    d.recalcVoiceChords();
}

// The system's duration in ticks (1536 a whole note).
int ScorePreviewTest_systemTicks(const ZoreduvDoc* score, int system)
{
    return score->systemAbsTime0(system + 1) - score->systemAbsTime0(system);
}

} // namespace

TEST_F(PreviewFixture, OneSystemPerBarAndPageWidthsSpanTheirBarsAtEveryTimeZoom)
{
    open(ScorePreviewTest_piece());
    // The end of the notation is 8 wholes: systems 0 (before the first beat), 1 .. 8.
    EXPECT_EQ(doc->voiceChords().scoreEnd, CFraction(8, 1));
    ASSERT_EQ(scoreDoc()->numSystems(), 9);
    EXPECT_EQ(scoreDoc()->numPages(), 9);
    ScrollZoomWidget* timeBar = view->scrollZoomWidget(RecogView::ZoomTime);
    const double base = timeBar->zoomF();
    QVector<int> previous;
    for (const double factor : { 1.0, 2.0, 4.0 }) {
        SCOPED_TRACE(factor);
        view->setZoom(RecogView::ZoomTime, base * factor);
        QApplication::processEvents();
        const double zy = view->scrollZoomWidget(RecogView::ZoomScore)->zoomF();
        EXPECT_DOUBLE_EQ(scoreView()->zoom(), zy);
        const QVector<int> widths = widget->pageWidths();
        ASSERT_EQ(widths.size(), 9);
        for (int page = 2; page < widths.size(); ++page) {
            const CFraction from(page - 2, 4);
            const double expected = ScorePreviewTest_barPixels(*view, *doc, from * CFraction(4, 1),
                                                               from * CFraction(4, 1) + CFraction(1, 1));
            EXPECT_NEAR(widths.at(page) * zy * 0.03779527559055119, expected, 1.0) << "page " << page;
            // The score view shows the page as wide as its bar.
            EXPECT_NEAR(scoreView()->pagePixRect(page).width(), expected, 2.0) << "page " << page;
            if (!previous.isEmpty())
                EXPECT_NEAR(widths.at(page), 2 * previous.at(page), 2) << "page " << page;
        }
        previous = widths;
    }
}

TEST_F(PreviewFixture, ScoreAxisZoomChangesTheScoreZoomAndKeepsThePagesOnTheirBars)
{
    open(ScorePreviewTest_piece());
    ScrollZoomWidget* scoreBar = view->scrollZoomWidget(RecogView::ZoomScore);
    const QVector<int> before = widget->pageWidths();
    const double zy0 = scoreBar->zoomF();
    view->setZoom(RecogView::ZoomScore, zy0 * 1.5);
    QApplication::processEvents();
    const double zy = scoreBar->zoomF();
    ASSERT_NE(zy, zy0);
    EXPECT_DOUBLE_EQ(scoreView()->zoom(), zy);
    const QVector<int> after = widget->pageWidths();
    ASSERT_EQ(after.size(), before.size());
    for (int page = 2; page < after.size(); ++page) {
        const double expected = ScorePreviewTest_barPixels(*view, *doc, CFraction(page - 2, 1), CFraction(page - 1, 1));
        EXPECT_NEAR(after.at(page) * zy * 0.03779527559055119, expected, 1.0) << "page " << page;
        EXPECT_NEAR(after.at(page) * zy, before.at(page) * zy0, 2.0 * zy) << "page " << page;
    }
}

TEST_F(PreviewFixture, PageWidthsNeverFallBelowOne)
{
    // A transcription of duration 0 puts every bar at the same place.
    open(ScorePreviewTest_piece(), QSize(1400, 800), 2000, 0.0);
    const QVector<int> widths = widget->pageWidths();
    ASSERT_EQ(widths.size(), scoreDoc()->numSystems());
    for (int page = 2; page < widths.size(); ++page)
        EXPECT_EQ(widths.at(page), 1) << "page " << page;
}

TEST_F(PreviewFixture, PickupBarAndLazyPageFilling)
{
    struct Case {
        const char* upbeat;
        int firstSystemTicks;
        QString firstShape;
    };
    // Without upbeat page 1 is a whole bar ending without an explicit bar
    // line; with a quarter upbeat in 4/4 it lasts three quarters and ends
    // with one.
    for (const Case& c : { Case{ "", 1536, QStringLiteral("nnn") }, Case{ "1/4", 1152, QStringLiteral("nnn|") } }) {
        SCOPED_TRACE(c.upbeat);
        open(c.upbeat[0] ? QStringLiteral("upbeat %1\n").arg(QLatin1String(c.upbeat))
                               + QStringLiteral("voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-3/4 74@3/4-7/4\n")
                         : QStringLiteral("voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1 74@1-2\n"));
        EXPECT_EQ(ScorePreviewTest_systemTicks(scoreDoc(), 1), c.firstSystemTicks);
        EXPECT_EQ(ScorePreviewTest_systemTicks(scoreDoc(), 2), 1536);
        drawPage(0);
        drawPage(1);
        drawPage(2);
        Score* score = ZoreduvDoc::score(scoreDoc());
        ASSERT_NE(score, nullptr);
        const auto shapeOf = [score](int system) {
            // Implicit barlines ("'") are the library's layout, not the fill.
            return scoretext::shape(*score->System(system)->GetStave(0)->GetVoice(0)).remove(QLatin1Char('\''));
        };
        // Page 0 (before the first beat) stays empty.
        EXPECT_EQ(scoreDoc()->numNoteObjs(TPos(0, 0, 0, 0, 0, 0, 0)), 0) << shapeOf(0).toStdString();
        EXPECT_EQ(shapeOf(1), c.firstShape);
        EXPECT_EQ(pitchesAt(1, 0), QVector<int>{ 67 });
        EXPECT_EQ(pitchesAt(2, 0), QVector<int>{ 74 });
        view.reset();
    }
}

TEST_F(PreviewFixture, ToneEditsRefillPagesAndStructureChangesRebuild)
{
    open(ScorePreviewTest_piece());
    drawPage(1);
    ASSERT_EQ(pitchesAt(1, 0), QVector<int>{ 67 });

    // A tone edit that keeps the end refills the pages without a rebuild.
    const int rebuilds = widget->rebuildCount();
    doc->result().tones[0][0].pitch = 69;
    doc->recalcVoiceChords();
    emit doc->si_changed(RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords);
    EXPECT_EQ(widget->rebuildCount(), rebuilds);
    drawPage(1);
    EXPECT_EQ(pitchesAt(1, 0), QVector<int>{ 69 });

    // Only the pages whose music an edit changes are built and filled again;
    // a tied tone changes every page of its run.
    struct Edit {
        const char* name;
        int voice;
        int index;
        int pitch;
        QVector<int> pages;
    };
    const Edit edits[] = {
        { "nothing", 0, 4, 76, {} },
        { "one bar", 0, 4, 77, { 3 } },
        { "tied over four bars", 1, 3, 45, { 5, 6, 7, 8 } },
        { "back", 0, 4, 76, { 3 } },
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        for (int page = 1; page < scoreDoc()->numPages(); ++page)
            drawPage(page);
        QSignalSpy drawing(scoreView(), &ZoreduvView::si_pageDrawing);
        doc->result().tones[e.voice][e.index].pitch = e.pitch;
        doc->recalcVoiceChords();
        emit doc->si_changed(RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords);
        for (int page = 1; page < scoreDoc()->numPages(); ++page)
            drawPage(page);
        // Each once (a page's fill may set off the paint of the next).
        QVector<int> drawn;
        for (const QList<QVariant>& args : drawing)
            drawn.append(args.at(0).toInt());
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, e.pages);
        for (int page : e.pages)
            EXPECT_EQ(pitchesAt(page, 0, e.voice == 0 ? 0 : 1), QVector<int>{ e.pitch }) << page;
    }
    EXPECT_EQ(widget->rebuildCount(), rebuilds);

    struct Case {
        const char* name;
        std::function<void(RecogDoc&)> change;
        int flags;
        bool rebuild;
    };
    const Case cases[] = {
        { "same layout", [](RecogDoc&) {}, RecogDoc::ChangedVoiceSettings, false },
        { "same key", [](RecogDoc&) {}, RecogDoc::ChangedTones, false },
        { "key", [](RecogDoc& d) { d.result().key = CMusicKey(2, false); }, RecogDoc::ChangedTones, true },
        { "metre",
          [](RecogDoc& d) {
              d.beatTable().musicTime = CMusicTime(3, 4);
              d.recalcVoiceChords();
          },
          RecogDoc::ChangedBeats, true },
        { "layout",
          [](RecogDoc& d) {
              d.voiceTable().setDefaultLayout(d.voiceTable().instrPool(), 3);
          },
          RecogDoc::ChangedVoiceSettings, true },
        { "end",
          ScorePreviewTest_appendToneAtTwelve,
          RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = widget->rebuildCount();
        c.change(*doc);
        emit doc->si_changed(c.flags);
        EXPECT_EQ(widget->rebuildCount(), count + (c.rebuild ? 1 : 0));
    }
    // After the metre change a bar of 3/4 has 1152 ticks.
    EXPECT_EQ(ScorePreviewTest_systemTicks(scoreDoc(), 2), 1152);
    // Fills never leave undo steps in the preview document.
    for (int page = 0; page < scoreDoc()->numPages(); ++page)
        drawPage(page);
    EXPECT_FALSE(scoreDoc()->undoState(nullptr));
    EXPECT_TRUE(scoreDoc()->undoRedoSteps().isEmpty());
}

// A rebuild (template, durations, page widths) reaches the score view as one
// change of the whole document, so the view renews its pages once: every
// page shown is built once up to the next paint, none is built, thrown away
// and built again on the way.
TEST_F(PreviewFixture, StructureChangesReachTheViewOnceAndBuildEachShownPageOnce)
{
    open(ScorePreviewTest_piece());
    struct Case {
        const char* name;
        std::function<void(RecogDoc&)> change;
        int flags;
    };
    const Case cases[] = {
        { "metre",
          [](RecogDoc& d) {
              d.beatTable().musicTime = CMusicTime(3, 4);
              d.recalcVoiceChords();
          },
          RecogDoc::ChangedBeats },
        { "metre back",
          [](RecogDoc& d) {
              d.beatTable().musicTime = CMusicTime(4, 4);
              d.recalcVoiceChords();
          },
          RecogDoc::ChangedBeats },
        { "key", [](RecogDoc& d) { d.result().key = CMusicKey(2, false); }, RecogDoc::ChangedTones },
        { "end",
          ScorePreviewTest_appendToneAtTwelve,
          RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords },
        { "layout",
          [](RecogDoc& d) {
              d.voiceTable().setDefaultLayout(d.voiceTable().instrPool(), 3);
          },
          RecogDoc::ChangedVoiceSettings },
    };
    QWidget* viewport = scoreView()->viewport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewport->repaint();
        int wholeChanges = 0;
        const QMetaObject::Connection watch = QObject::connect(scoreDoc(), &ZoreduvDoc::si_docChanged, [&] {
            int first = 0;
            int last = -1;
            scoreDoc()->getLastUpdatePages(first, last);
            if (first == 0 && last == INT_MAX)
                ++wholeChanges;
        });
        QSignalSpy drawing(scoreView(), &ZoreduvView::si_pageDrawing);
        const int rebuilds = widget->rebuildCount();
        c.change(*doc);
        emit doc->si_changed(c.flags);
        QObject::disconnect(watch);
        ASSERT_EQ(widget->rebuildCount(), rebuilds + 1);
        EXPECT_EQ(wholeChanges, 1);
        viewport->repaint();

        QMap<int, int> builds;
        for (const QList<QVariant>& args : drawing)
            ++builds[args.at(0).toInt()];
        for (auto it = builds.constBegin(); it != builds.constEnd(); ++it)
            EXPECT_EQ(it.value(), 1) << "page " << it.key();
        int shown = 0;
        for (int page = 0; page < scoreDoc()->numPages(); ++page) {
            if (!scoreView()->pagePixRect(page).intersects(viewport->rect()))
                continue;
            ++shown;
            EXPECT_TRUE(builds.contains(page)) << "page " << page;
        }
        EXPECT_GT(shown, 1);
    }
}

TEST_F(PreviewFixture, WheelWithControlZoomsTheTimeAxisByFivePercentPerStep)
{
    open(ScorePreviewTest_piece());
    ScrollZoomWidget* timeBar = view->scrollZoomWidget(RecogView::ZoomTime);
    const double before = timeBar->zoomF();
    QWidget* viewport = scoreView()->viewport();
    const QPoint at(viewport->width() / 2, viewport->height() / 2);
    QWheelEvent wheel(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    QApplication::processEvents();
    EXPECT_NEAR(timeBar->zoomF() / before, 1.05 * 1.05, 1e-6);
}

TEST_F(PreviewFixture, SpinnerTurnsExactlyWhileFinishing)
{
    open(ScorePreviewTest_piece());
    RecogEditor* editor = doc->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(widget->spinner()->isSpinning());
    emit editor->si_finishingChanged(true);
    EXPECT_TRUE(widget->spinner()->isSpinning());
    emit editor->si_finishingChanged(false);
    EXPECT_FALSE(widget->spinner()->isSpinning());
}

TEST_F(PreviewFixture, CursorAndInteractionFlagsFollowEditInputAndEditing)
{
    open(ScorePreviewTest_piece());
    struct Case {
        int mode;
        int cursorFlags;
        int interactionFlags;
    };
    // Recognition modes: edit input active (no score cursor) and editing
    // possible; the beat mode neither.
    for (const Case& c : { Case{ RecogView::DisplayRecog, 0, 277 }, Case{ RecogView::DisplayBeats, 2, 261 },
                           Case{ RecogView::DisplayPost, 0, 277 } }) {
        SCOPED_TRACE(c.mode);
        view->setDisplayMode(c.mode);
        QApplication::processEvents();
        EXPECT_EQ(int(scoreView()->cursorFlags()), c.cursorFlags);
        EXPECT_EQ(scoreView()->interactionFlags(), c.interactionFlags);
    }
}
