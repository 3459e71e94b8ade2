// The view within the program's shell: the assistant (wizard) mode coming
// and going, the layout change of the tempo curve keeping the time end, and
// the view of a sound document, the score strip following the selection and
// the carpet following the note input.

#include "ViewTestDoc.h"

#include "app/Kernel.h"
#include "bars/TitleWidget.h"
#include "managers/EditManager.h"
#include "score/ScoreWidget.h"
#include "document/SoundDoc.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/Gui.h"
#include "views/ToneWidget.h"

#include <QLabel>
#include <QSettings>

#include "Wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace recogviewshelltest {

// Kernel and GUI as the program makes them, with fresh GUI settings.
struct ShellScene
{
    ShellScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
    }
    ~ShellScene()
    {
        gui.reset();
        kernel.reset();
    }
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
};

} // namespace recogviewshelltest

using recogviewshelltest::ShellScene;

TEST(RecogViewShell, WizardModeComesAndGoes)
{
    ShellScene shell;
    shell.gui->setWizardMode(false); // the main program
    auto doc = viewtest::makeDoc();
    auto view = viewtest::makeView(doc.get(), QSize(760, 500));
    RecogViewAnimSettings anim = view->animSettings();
    anim.introPlayed = true; // no introduction in the way
    view->setAnimSettings(anim);
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    ScrollZoomWidget* pitch = view->scrollZoomWidget(RecogView::ZoomPitch);
    view->setZoomAll(2.0);
    time->setX1(150.0);
    pitch->setX1(40.0);
    QApplication::processEvents();
    RecogSel tones;
    tones.setTones({ RecogSelTone{ 0, 1 } });
    view->setSelection(tones, false);
    ASSERT_TRUE(view->isEditInputActive());

    // In the assistant the view edits nothing; it scrolls as the assistant
    // shows things, and playback may move the play position.
    shell.gui->setWizardMode(true);
    EXPECT_FALSE(view->isEditInputActive());
    EXPECT_FALSE(view->canEdit());
    EXPECT_TRUE(view->selection().isEmpty()); // the assistant selects nothing
    time->setX1(600.0);
    pitch->setX1(0.0);
    doc->setPlayCursor(8.0);
    QApplication::processEvents();

    // Back in the main program: the scroll positions from before, and the
    // play position, moved meanwhile, is brought into view.
    shell.gui->setWizardMode(false);
    EXPECT_TRUE(view->isEditInputActive());
    EXPECT_DOUBLE_EQ(pitch->x1(), 40.0);
    EXPECT_TRUE(viewtest::settleScroll(time));
    const double x = view->timeToPix(8.0, true);
    EXPECT_GE(x, 50.0 - 1.0);
    EXPECT_LE(x, view->toneWidget()->width() - 51.0 + 1.0);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_TRUE(view->isEditInputActive()); // the gate is gone again

    // Unchanged play position: the scroll positions stay as they were.
    shell.gui->setWizardMode(true);
    time->setX1(0.0);
    shell.gui->setWizardMode(false);
    const double restored = time->x1();
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(time->x1(), restored);
}

TEST(RecogViewShell, TempoCurveSwitchKeepsTheTimeEnd)
{
    auto doc = viewtest::makeDoc();
    auto view = viewtest::makeView(doc.get(), QSize(760, 500));
    view->setDisplayMode(RecogView::DisplayBeats);
    ASSERT_TRUE(viewtest::settleLayout(view.get()));
    // A tempo scale wider than the pitch scale: the carpet gets narrower
    // with the tempo curve.
    QWidget* scales = view->child("scaleStack");
    ASSERT_NE(scales, nullptr);
    QObject::connect(view.get(), &RecogView::si_viewSettingsChanged, scales,
                     [scales](const RecogViewSettings& s) { scales->setFixedWidth(s.tempoCurve ? 160 : 40); });
    ScrollZoomWidget* time = view->scrollZoomWidget(RecogView::ZoomTime);
    view->setZoom(RecogView::ZoomTime, 1.0);
    time->setX1(200.0);
    QApplication::processEvents();
    for (bool on : { true, false }) {
        const double end = time->x2();
        const int width = view->toneWidget()->width();
        RecogViewSettings s = view->viewSettings();
        s.tempoCurve = on;
        view->setViewSettings(s);
        // The end is put back 50 ms after the change.
        EXPECT_TRUE(viewtest::settleLayout(view.get())) << on;
        EXPECT_NE(view->toneWidget()->width(), width) << on;
        EXPECT_NEAR(time->x2(), end, 1e-6) << on;
        EXPECT_TRUE(view->updatesEnabled()) << on;
        EXPECT_EQ(view->titleWidget(1)->titleLabel()->text(), on ? QStringLiteral("Tempo") : QStringLiteral("Tonhöhe"));
    }
}

TEST(RecogViewShell, SoundDocumentsGetTheBareView)
{
    SoundDoc doc;
    std::unique_ptr<AbstractView> view(AbstractView::createView(&doc));
    ASSERT_NE(qobject_cast<SoundView*>(view.get()), nullptr);
    EXPECT_EQ(view->doc(), &doc);
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_FALSE(view->guiData().isValid());
    // Any saved state changes nothing.
    auto recog = viewtest::makeDoc();
    auto recogView = viewtest::makeView(recog.get(), QSize(600, 400), false);
    view->setGuiData(recogView->guiData());
    EXPECT_FALSE(view->guiData().isValid());
}

TEST(RecogViewShell, ScoreStripScrollsToTheSelectedStaves)
{
    ShellScene shell;
    shell.gui->setWizardMode(false);
    // Three staves; the score axis zoomed so that about one staff shows.
    auto doc = viewtest::makeDoc(QStringLiteral("staves treble treble bass\n"
                                      "voice 0: 72@0-1/4 74@1/4-1/2\n"
                                      "voice 1: 64@0-1/2\n"
                                      "voice 2: 48@0-1/4 43@1/4-1/2\n"));
    auto view = viewtest::makeView(doc.get(), QSize(700, 1000));
    ScrollZoomWidget* score = view->scrollZoomWidget(RecogView::ZoomScore);
    ASSERT_NE(view->findChild<ScoreWidget*>(), nullptr); // the score preview is bound to the axis
    const VoiceTable& voices = doc->voiceTable();
    ASSERT_EQ(voices.voiceCount(), 3);
    const auto staffRange = [&](int voice, double& from, double& to) {
        int staff = 0;
        int n = 0;
        voices.staffOfVoice(voice, staff, n);
        double top = 0.0;
        double bottom = 0.0;
        voices.staffYRange(staff, top, bottom, false);
        from = (top + 10.0) * RecogView::kPixelsPerMm;
        to = (bottom + 10.0) * RecogView::kPixelsPerMm;
    };
    double lastFrom = 0.0;
    double lastTo = 0.0;
    staffRange(2, lastFrom, lastTo);
    double firstFrom = 0.0;
    double firstTo = 0.0;
    staffRange(0, firstFrom, firstTo);
    // Room for a staff and the margins of 50 pixels, not for all three
    // staves.
    const int pixels = score->clientPixels();
    ASSERT_GT(pixels, 150);
    view->setZoom(RecogView::ZoomScore, (pixels - 120.0) / (lastTo - lastFrom));
    const double z = score->zoomF();
    ASSERT_LT(pixels / z, lastTo - firstFrom);
    const double margin = 50.0 / z;
    const auto shows = [&](double from, double to) {
        return from - margin >= score->x1() - 1e-6 && to + margin <= score->x2() + 1e-6;
    };
    struct Case {
        const char* what;
        unsigned flags;
        RecogSel sel;
        int voice; // whose staff must come into view
        bool scrolls;
    };
    RecogSel lowTones;
    lowTones.setTones({ RecogSelTone{ 2, 1 } });
    RecogSel highTone;
    highTone.setTones({ RecogSelTone{ 0, 0 } });
    RecogSel cursorLow;
    cursorLow.anchorVoice = 2;
    cursorLow.position = CFraction(1, 4);
    const Case cases[] = {
        { "tones of the lowest voice", RecogView::SelShowToneStaves, lowTones, 2, true },
        { "tones of the highest voice", RecogView::SelShowToneStaves, highTone, 0, true },
        { "the cursor voice", RecogView::SelShowCursorStaff, cursorLow, 2, true },
        { "without the flag", RecogView::SelShowPitches, lowTones, 2, false },
    };
    for (const Case& c : cases) {
        view->setSelection(RecogSel(), false);
        score->setX1(c.voice == 0 ? score->totalX1() - (score->x2() - score->x1()) : 0.0);
        QApplication::processEvents();
        double from = 0.0;
        double to = 0.0;
        staffRange(c.voice, from, to);
        ASSERT_FALSE(shows(from, to)) << c.what;
        view->setSelection(c.sel, true, c.flags);
        EXPECT_TRUE(viewtest::settleScroll(score)) << c.what;
        EXPECT_EQ(shows(from, to), c.scrolls) << c.what << ": " << score->x1() << " .. " << score->x2() << " for "
                                              << from << " .. " << to;
    }
}

TEST(RecogViewShell, CarpetRepaintsWhenTheNoteInputChanges)
{
    ShellScene shell;
    shell.gui->setWizardMode(false);
    auto doc = viewtest::makeDoc();
    auto view = viewtest::makeView(doc.get(), QSize(760, 500));
    ToneWidget* carpet = view->toneWidget();
    QApplication::processEvents();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    carpet->installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;
    QApplication::processEvents();
    ASSERT_EQ(counter.paints, 0); // nothing else repaints it meanwhile
    EditManager* edit = shell.gui->editManager();
    ASSERT_NE(edit, nullptr);
    EditInputState state = edit->inputState();
    state.alteration = state.alteration == 1 ? -1 : 1;
    edit->setInputState(state);
    ONDIVO_EXPECT_WAIT_TRUE(counter.paints > 0, 5000);
    carpet->removeEventFilter(&counter);
}
