// The MIDI export settings step through the main window's action keeps the
// selection of the project's view: it is filed with the step and the view
// shows it afterwards.

#include "../frame/MenusTestKit.h"
#include "GuiTestKit.h"
#include "TranscriptionText.h"
#include "dialogs/MidiExportDlg.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "managers/GuiDocManager.h"
#include "views/RecogView.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace midiexportviewselectiontest {

class MidiExportViewSelection : public menustest::SettingsFixture
{
};

TEST_F(MidiExportViewSelection, TheStepCarriesTheViewsSelection)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    guitest::GuiScene scene;
    RecogDoc* doc = transcriptiontext::doc(QStringLiteral("voice 0: 60@0-1/4 64@1/4-1/2 67@1/2-1")).release();
    scene.docs()->addDoc(doc);
    scene.gui->setWizardMode(false);
    auto* view = qobject_cast<RecogView*>(scene.gui->guiDocManager()->docView(doc));
    ASSERT_NE(view, nullptr);
    RecogSel tones;
    tones.setTones({ RecogSelTone{ 0, 1 } });
    view->setSelection(tones, false);
    const RecogSel shown = view->selection();
    ASSERT_FALSE(shown.isEmpty());

    const QString target = out.path() + QStringLiteral("/chosen.mid");
    const int steps = doc->editor()->stepCount();
    guitest::answerNextModal([&target](QWidget* w) {
        auto* dlg = qobject_cast<MidiExportDlg*>(w);
        if (!dlg) {
            w->close();
            return;
        }
        dlg->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(target);
        dlg->findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(QDialogButtonBox::Ok)->click();
        if (dlg->isVisible())
            dlg->reject();
    });
    scene.gui->guiDocManager()->action(GuiDocManager::ActExportMidi)->trigger();
    ASSERT_EQ(doc->editor()->stepCount(), steps + 1);
    EXPECT_EQ(view->selection(), shown);
    // Undone, the step gives back the selection it was filed with.
    RecogSel before;
    doc->editor()->setIndex(steps, &before);
    EXPECT_EQ(before, shown);
    QFile::remove(target);
}

} // namespace midiexportviewselectiontest
