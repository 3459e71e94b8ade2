#pragma once

// The program's kernel and GUI in assistant mode with a private settings
// store; transcriptions of the text helper become the current project, which
// the assistant view inside the main window then steers.
#include "../frame/MenusTestKit.h"
#include "TranscriptionText.h"
#include "Wait.h"

#include "app/Kernel.h"
#include "assistant/MainWidgetLight.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/RecogView.h"

#include "Wait.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace assistanttest {

// Two staves, two voices over two bars of 4/4.
inline QString twoVoices()
{
    return QStringLiteral("staves treble bass\n"
                          "voice 0: 72@0-1/4 74@1/4-1/2 76@1/2-1 77@1-3/2 79@3/2-2\n"
                          "voice 1: 48@0-1 43@1-2");
}

class AssistantFixture : public menustest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RecogView::setIntroTimeScale(0.0);
        m_kernel = std::make_unique<Kernel>();
        m_gui = std::make_unique<Gui>();
        m_gui->setWizardMode(true);
        m_gui->mainWindow()->resize(1400, 900);
        m_gui->mainWindow()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_gui->mainWindow()));
    }
    void TearDown() override
    {
        m_gui.reset();
        m_kernel.reset();
        SettingsFixture::TearDown();
    }

    MainWidgetLight* assistant() const { return m_gui->mainWindow()->findChild<MainWidgetLight*>(); }

    // Makes a transcription of the text the current project (prepare may
    // change it first), keeps it in opened and waits until the assistant
    // works on it.
    ::testing::AssertionResult open(const QString& text, const std::function<void(RecogDoc&)>& prepare = {})
    {
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text);
        // Stereo, as the spectra of the text helper are: retuning rebinds the
        // tone recogniser to them.
        made->setAnalysisFormat(3, 2, 1000, 10.0);
        if (prepare)
            prepare(*made);
        RecogDoc* doc = made.release();
        opened = doc;
        m_kernel->docManager()->addDoc(doc);
        return testsupport::waitTrue(
            "the assistant works on the opened document",
            [&] { return assistant() && assistant()->currDoc() == doc; }, 20000);
    }

    // Makes the page with that tab text current.
    void showPage(const QString& text)
    {
        auto* tabs = assistant()->findChild<QTabWidget*>(QStringLiteral("tabMain"));
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == text) {
                tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no page " << text.toStdString();
    }

    template <class W>
    W* child(const char* name) const
    {
        W* w = assistant()->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Clicks a check box or radio button on its indicator (a click beside
    // its text does not count).
    static void clickBox(QAbstractButton* box)
    {
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }

    static QString undoText(RecogDoc* doc)
    {
        QString text;
        doc->editor()->undoText(&text);
        return text;
    }

    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<Gui> m_gui;
    // The document open() made last.
    RecogDoc* opened = nullptr;
};

} // namespace assistanttest
