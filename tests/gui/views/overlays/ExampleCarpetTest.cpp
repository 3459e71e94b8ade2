// The example projects that come with the program, opened in the main
// program: their tone carpet is drawn as that of a new transcription of the
// same recording (same method and instrument set) made in the program, with
// the same intensities, raw tones, onsets and instrument colours.
#include "GuiTestKit.h"
#include "PipelineProject.h"
#include "RequiredTools.h"
#include "Wait.h"

#include "docks/DockWidgetEdit.h"
#include "docks/DockWidgetVoices.h"
#include "document/DocManager.h"
#include "document/RecogAudioSource.h"
#include "document/RecogDoc.h"
#include "document/RecogDocCom.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace examplecarpettest {

const QString kExamples = QStringLiteral(ONDIVO_TEST_DATA_DIR "/../../examples");

// What the main program shows of a transcription once it is revealed.
struct Presentation
{
    QVector<double> intensities;
    bool rawTones = false;
    bool onsets = false;
    bool backgrColors = false;
    QVector<QColor> instrColors;
    double ink = 0.0; // share of the tone pane's pixels that are not the empty pitch grid
    double carpetInk = 0.0; // share of the pane's pixels the carpet alone changes
    int method = 0;
    RecogInstrSet instrSet;
};

// The empty pane is the pitch grid, white and greys with dark green octave
// lines (ToneWidget's paintPitchGrid), and the beat lines are grey: the
// carpet drawn in its instrument colours, the coloured tone boxes, raw tones
// and onsets are the pane's coloured pixels. Ink is their share of the pane.
double inkOf(const QImage& image)
{
    if (image.isNull())
        return 0.0;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Clearly coloured: saturated and not as dark as the grid's lines.
            ink += c.hsvSaturation() >= 64 && c.value() >= 96 ? 1 : 0;
        }
    }
    return double(ink) / (double(image.width()) * image.height());
}

// The carpet's own ink: the share of the pane's pixels that the carpet
// changes (in grey or in its instrument colours) against the empty pitch grid
// painted under it. Rounding leaves a few steps of colour.
double carpetInkOf(const QImage& grid, const QImage& carpet)
{
    if (grid.isNull() || grid.size() != carpet.size())
        return 0.0;
    int ink = 0;
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            const QRgb a = grid.pixel(x, y);
            const QRgb b = carpet.pixel(x, y);
            const int change = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                         std::abs(qBlue(a) - qBlue(b))});
            ink += change >= 4 ? 1 : 0;
        }
    }
    return double(ink) / (double(grid.width()) * grid.height());
}

// Shows doc in the main program (out of the assistant), waits until its
// view has revealed it, and reads what the view shows.
::testing::AssertionResult presentationOf(Gui& gui, RecogDoc* doc, Presentation* out)
{
    EditManager* edit = gui.editManager();
    if (!testsupport::waitFor([&] { return edit->currRecogView() && edit->currRecogView()->recogDoc() == doc; }, 30000))
        return ::testing::AssertionFailure() << "no view of the document";
    RecogView* view = edit->currRecogView();
    gui.setWizardMode(false);
    if (!testsupport::waitFor(
            [&] { return view->animSettings().introPlayed && view->animSettings().complete && view->canEdit()
                      && !doc->editor()->isFinishing(); },
            60000))
        return ::testing::AssertionFailure() << "the view was not revealed";
    for (int k = 0; k < RecogView::IntensityKindCount; ++k)
        out->intensities.append(view->intensity(k));
    const RecogViewSettings s = view->viewSettings();
    out->rawTones = s.rawTones;
    out->onsets = s.onsets;
    out->backgrColors = s.backgrColors;
    out->instrColors = s.instrColors;
    out->method = doc->recogMethod();
    out->instrSet = doc->contentInfo().instrSet();
    // The view alone in the window (without the docks beside it), painted
    // as shown at the start of the recording.
    gui.mainWindow()->dockWidgetEdit()->hide();
    gui.mainWindow()->dockWidgetVoices()->hide();
    testsupport::waitFor([] { return false; }, 300);
    out->ink = inkOf(view->toneWidget()->grab().toImage());
    // The carpet alone: the pane's background without the raw tones and
    // onsets drawn on it and without the overlays (tone boxes, bar marks),
    // once with the carpet and once without.
    ToneWidget* pane = view->toneWidget();
    RecogViewSettings bare = s;
    bare.rawTones = false;
    bare.onsets = false;
    bare.showBackgr = false;
    view->setViewSettings(bare);
    const QImage grid = pane->renderBackgr(pane->clientRect(), 1.0).copy();
    bare.showBackgr = true;
    view->setViewSettings(bare);
    out->carpetInk = carpetInkOf(grid, pane->renderBackgr(pane->clientRect(), 1.0).copy());
    view->setViewSettings(s);
    return ::testing::AssertionSuccess();
}

} // namespace examplecarpettest

TEST(ExampleCarpet, EachExampleShowsItsCarpetAsANewTranscriptionDoes)
{
    using namespace examplecarpettest;
    ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
    guitest::clearGuiSettings();
    RecogView::setIntroTimeScale(0.0);
    QTemporaryDir decipher;
    QTemporaryDir work;
    ASSERT_TRUE(decipher.isValid() && work.isValid());
    TFW_Onsets runner(TFModelLocation{decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
    Kernel kernel;
    kernel.docManager()->setDocFactory([&runner](int kind) -> AbstractDoc* {
        if (kind != 0)
            return nullptr;
        auto* doc = new RecogDoc;
        doc->setOnsetRecog(&runner);
        return doc;
    });
    Gui gui;
    guitest::giveDesktopRoom(gui);

    const char* const stems[] = {"marsch", "traum", "ragtime", "blaeser", "quintett", "konzert", "schuld"};
    for (const char* stem : stems) {
        SCOPED_TRACE(stem);
        const QString name = QString::fromLatin1(stem);
        // The example as it comes with the program.
        Presentation example;
        {
            auto* doc = qobject_cast<RecogDoc*>(
                gui.guiDocManager()->openFile(kExamples + QLatin1Char('/') + name + QStringLiteral("-de.ondprj")));
            ASSERT_NE(doc, nullptr);
            ASSERT_TRUE(presentationOf(gui, doc, &example));
            gui.setWizardMode(true);
            doc->setModified(false);
            ASSERT_TRUE(gui.guiDocManager()->closeDoc(doc));
        }
        // A new transcription of its recording, as the new-project dialog
        // makes it with the example's method and instrument set.
        Presentation fresh;
        {
            const QString audio = work.filePath(name + QStringLiteral(".mp3"));
            ASSERT_TRUE(QFile::copy(kExamples + QLatin1Char('/') + name + QStringLiteral(".mp3"), audio));
            gui.setSilent(true);
            const QMetaObject::Connection hook = QObject::connect(
                kernel.recogDocCom(), &RecogDocCom::si_createFromAudioFile, [&example](RecogAudioSource& info) {
                    info.spec.method = example.method;
                    info.file.instrSet = example.instrSet;
                });
            auto* doc = qobject_cast<RecogDoc*>(gui.guiDocManager()->openFile(audio));
            QObject::disconnect(hook);
            gui.setSilent(false);
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(doc->recogMethod(), example.method);
            ASSERT_TRUE(presentationOf(gui, doc, &fresh));
            gui.setWizardMode(true);
            doc->setModified(false);
            ASSERT_TRUE(gui.guiDocManager()->closeDoc(doc));
        }
        EXPECT_EQ(example.intensities, fresh.intensities);
        EXPECT_EQ(example.rawTones, fresh.rawTones);
        EXPECT_EQ(example.onsets, fresh.onsets);
        EXPECT_EQ(example.backgrColors, fresh.backgrColors);
        EXPECT_EQ(example.instrColors, fresh.instrColors);
        // The same recording, method and instruments give nearly the same
        // carpet and tone boxes. The panes' heights differ with the
        // examples' arrangements, so ink is compared as a share of the pane,
        // and the examples' given metres and tempi draw more or fewer bar
        // marks: an example has at least three quarters of the new
        // transcription's ink and at most twice it. (An undrawn carpet has
        // less ink, but the bar marks keep some examples above the lower
        // bound; the carpet's own ink below tells it for every example.)
        std::printf("%s: ink %.4f, new transcription %.4f; carpet alone %.5f, new transcription %.5f\n", stem,
                    example.ink, fresh.ink, example.carpetInk, fresh.carpetInk);
        // The carpet itself is drawn in both: the bar marks and tone boxes
        // keep the pane's ink up without it.
        EXPECT_GT(example.carpetInk, 0.0);
        EXPECT_GT(fresh.carpetInk, 0.0);
        EXPECT_GT(fresh.ink, 0.0);
        EXPECT_GE(example.ink, fresh.ink * 0.75) << "example " << example.ink << ", new " << fresh.ink;
        EXPECT_LE(example.ink, fresh.ink * 2.0) << "example " << example.ink << ", new " << fresh.ink;
    }
}
