#pragma once

// The program's kernel and GUI with one transcription (from the
// transcription text helper) open in the main program, its view current:
// the scene in which the view controls meet their hosts.

#include "../views/ViewTestDoc.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QSettings>
#include <QTest>

#include <memory>

namespace viewcontrolstest {

struct ShellScene
{
    explicit ShellScene(bool withDoc = true)
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
        gui->setWizardMode(false);
        if (withDoc)
            openDoc();
    }
    ~ShellScene()
    {
        gui.reset();
        kernel.reset();
        RecogView::setIntroTimeScale(1.0);
    }
    // A new transcription becomes the current document with its view.
    RecogDoc* openDoc(const QString& text = viewtest::threeVoices())
    {
        std::unique_ptr<RecogDoc> doc = viewtest::makeDoc(text);
        RecogDoc* raw = doc.get();
        kernel->docManager()->addDoc(doc.release());
        QApplication::processEvents();
        return raw;
    }
    RecogView* view() const
    {
        return qobject_cast<RecogView*>(gui->guiDocManager()->currView());
    }
    MainWindow* window() const { return gui->mainWindow(); }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
};

} // namespace viewcontrolstest
