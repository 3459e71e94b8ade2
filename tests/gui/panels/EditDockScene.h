#pragma once

// The edit dock's tests: kernel and GUI as the program makes them, in the
// main program, with fresh GUI settings and views that skip their
// introduction; transcriptions from the transcription text helper.
#include "TranscriptionText.h"

#include "app/Kernel.h"
#include "containers/SlidingStackedWidget.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "docks/DockWidgetEdit.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include "Wait.h"

#include "recog/BeatTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace editdocktest {

// Three voices on two staves; voice 0 with three tones, voice 2 with two.
inline QString threeVoices()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-7/8\n"
                          "voice 1: 60@0-1/2 64@1/2-1\n"
                          "voice 2: 48@0-1 43@1-2\n"
                          "harm C@0-1 G7@1-2\n");
}

struct DockScene
{
    DockScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
    }
    ~DockScene()
    {
        gui.reset();
        kernel.reset();
        RecogView::setIntroTimeScale(1.0);
    }
    EditManager* edit() const { return gui->editManager(); }
    MainWindow* window() const { return gui->mainWindow(); }
    DockWidgetEdit* dock() const { return window()->dockWidgetEdit(); }
    RecogView* view() const { return edit()->currRecogView(); }

    // Opens the transcription as the current document in the main program,
    // keeps it in opened and waits for its view; adjust may change the
    // document first.
    ::testing::AssertionResult open(const QString& text = threeVoices(), const std::function<void(RecogDoc&)>& adjust = {})
    {
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text);
        made->setAnalysisFormat(3, 1, 1000, 10.0);
        // Two beat markers for the selections of markers.
        made->beatTable().markers = { BeatMarker{ 100, 1 }, BeatMarker{ 300, 0 } };
        if (adjust)
            adjust(*made);
        RecogDoc* doc = made.release();
        opened = doc;
        kernel->docManager()->addDoc(doc);
        gui->setWizardMode(false);
        return testsupport::waitTrue(
            "the view of the opened document is current", [&] { return view() && view()->recogDoc() == doc; },
            20000);
    }

    void selectTones(const QVector<RecogSelTone>& tones)
    {
        RecogSel sel = view()->selection();
        sel.setTones(tones);
        view()->setSelection(sel, false);
    }
    void selectHarmonies(const QVector<int>& harmonies)
    {
        RecogSel sel = view()->selection();
        sel.setHarmonies(harmonies);
        view()->setSelection(sel, false);
    }
    void selectBeats(const QVector<int>& beats)
    {
        RecogSel sel = view()->selection();
        sel.setBeats(beats);
        view()->setSelection(sel, false);
    }
    void selectNone()
    {
        RecogSel sel = view()->selection();
        sel.clear();
        view()->setSelection(sel, false);
    }

    // The page the stack rests on once a slide has ended (-1 when it does
    // not come to rest).
    int restingPage() const
    {
        VezEdaviv::SlidingStackedWidget* stack = dock()->pageStack();
        QElapsedTimer waited;
        waited.start();
        while (stack->isSliding() && waited.elapsed() < 20000)
            QTest::qWait(10);
        return stack->isSliding() ? -1 : stack->currentIndex();
    }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
    // The document open() made last.
    RecogDoc* opened = nullptr;
};

} // namespace editdocktest
