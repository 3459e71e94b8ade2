#pragma once

// The kernel and GUI as the program makes them, with a transcription of the
// text helper as the current document, for the tests of the tone input,
// quantisation, work raster and voices panels.
#include "../../kernel/export/TranscriptionText.h"

#include "app/Kernel.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include "Wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quantandinputscene {

struct PanelScene
{
    PanelScene()
    {
        QSettings().remove(QStringLiteral("gui"));
        RecogView::setIntroTimeScale(0.0);
        kernel = std::make_unique<Kernel>();
        gui = std::make_unique<Gui>();
    }
    ~PanelScene()
    {
        gui.reset();
        kernel.reset();
    }
    EditManager* edit() const { return gui->editManager(); }
    RecogView* view() const { return edit()->currRecogView(); }

    // Opens a transcription of the text as the current document (prepare
    // may change it first), keeps it in opened and waits for its view to
    // become current.
    ::testing::AssertionResult open(const QString& text, const std::function<void(RecogDoc&)>& prepare = {})
    {
        std::unique_ptr<RecogDoc> made = transcriptiontext::doc(text);
        made->setAnalysisFormat(3, 1, 1000, 10.0);
        if (prepare)
            prepare(*made);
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
        RecogSel sel;
        sel.setTones(tones);
        sel.anchorVoice = tones.isEmpty() ? 0 : tones.first().voice;
        view()->setSelection(sel, false);
    }
    static int steps(RecogDoc* doc) { return doc->editor()->index(); }
    static QString undoText(RecogDoc* doc)
    {
        QString text;
        doc->editor()->undoText(&text);
        return text;
    }

    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<Gui> gui;
    // The document open() made last.
    RecogDoc* opened = nullptr;
};

// Two staves, three voices.
inline QString threeVoicesText()
{
    return QStringLiteral("staves treble:2 bass\n"
                          "voice 0: 67@0-1/4 71@1/4-1/2 72@1/2-1\n"
                          "voice 1: 60@0-1/2 64@1/2-1\n"
                          "voice 2: 48@0-1 43@1-2\n");
}

// While it lives, answers every modal widget that comes with fn (from a
// timer) and counts them; a message box's title and text are kept.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> fn) : m_fn(std::move(fn))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_lastAnswered)
                return;
            m_lastAnswered = modal;
            ++m_count;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_title = box->windowTitle();
                m_text = box->text();
            }
            m_fn(modal);
        });
        m_timer.start();
    }
    int count() const { return m_count; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }

private:
    std::function<void(QWidget*)> m_fn;
    QTimer m_timer;
    QPointer<QWidget> m_lastAnswered;
    int m_count = 0;
    QString m_title;
    QString m_text;
};

// Answers message boxes with their default button.
inline void acceptMessageBox(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        box->accept();
    else
        modal->close();
}

} // namespace quantandinputscene
