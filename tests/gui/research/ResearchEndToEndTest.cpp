// Research mode end to end on a root the research-root writers make: a
// research item opened by name through "Forschungs-Dok öffnen...", the
// research menu following its view and saving its tones, and the batch
// preparations writing their files beside the items.
#include "../shell/GuiTestKit.h"

#include "document/RecogDoc.h"
#include "document/research/MusicDataset.h"
#include "document/research/ResearchCurves.h"
#include "document/research/ResearchNotes.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "buttons/Switch.h"
#include "research/ForschungMenu.h"
#include "research/ResearchActions.h"
#include "views/RecogView.h"

#include "ResearchRootWriter.h"
#include "RequiredTools.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace researchendtoendtest {

// Answers every visible widget of kind T with fn until the timer is deleted.
template <typename T>
std::unique_ptr<QTimer> answerEvery(std::function<void(T*)> fn)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [fn]() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) {
                fn(w);
                return;
            }
        }
    });
    timer->start();
    return timer;
}

TEST(ResearchEndToEnd, OpenByNameSaveFromTheMenuAndPrepareTheSets)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
    guitest::clearGuiSettings();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    QString error;
    ASSERT_TRUE(ResearchRoot::makeRoot(root, ResearchRoot::RootLayout(), &error)) << error.toStdString();

    QTemporaryDir decipher;
    TFW_Onsets runner(TFModelLocation{decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
    Kernel kernel;
    kernel.docManager()->setDocFactory([&runner](int kind) -> AbstractDoc* {
        if (kind != 0)
            return nullptr;
        auto* doc = new RecogDoc;
        doc->setOnsetRecog(&runner);
        return doc;
    });
    ResearchConfig config;
    config.enabled = true;
    config.datasetRoot = root;
    config.synthSet = QStringLiteral("Set1");
    kernel.docManager()->setResearchConfig(config);
    Gui gui;
    GuiDocManager* docs = gui.guiDocManager();

    // "Forschungs-Dok öffnen..." asks for the name.
    QString asked;
    std::unique_ptr<QTimer> names(answerEvery<QInputDialog>([&asked](QInputDialog* dlg) {
        asked = dlg->windowTitle() + QLatin1Char('|') + dlg->labelText();
        dlg->setTextValue(QStringLiteral("Synth_Set1_001"));
        dlg->accept();
    }));
    docs->action(GuiDocManager::ActOpenForschung)->trigger();
    names.reset();
    EXPECT_EQ(asked, QStringLiteral("Forschungs-Dok öffnen|Name:"));
    auto* doc = qobject_cast<RecogDoc*>(kernel.docManager()->currDoc());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->filePath(), QStringLiteral("Synth_Set1_001"));
    EXPECT_FALSE(doc->hasFilePath());
    EXPECT_EQ(doc->result().tones.size(), 3);
    auto* view = qobject_cast<RecogView*>(docs->docView(doc));
    ASSERT_NE(view, nullptr);

    // The research menu follows the current view; its notes saver writes the
    // document's tones beside the item.
    ForschungMenu* menu = gui.displayManager()->forschungMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->view(), view);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_NE(gui.displayManager()->action(DisplayManager::ActForschung)->menu(), nullptr);
    // A change of the view's research settings elsewhere shows in the menu.
    RecogViewForschSettings settings = view->forschSettings();
    settings.markers = true;
    view->setForschSettings(settings);
    EXPECT_TRUE(menu->widgets().chkMarkers->isChecked());
    const QString synthBase = root + QStringLiteral("/Synth/Set1/001");
    QFile::remove(synthBase + QStringLiteral(".tones"));
    QTest::mouseClick(menu->widgets().buSaveNotes, Qt::LeftButton);
    const QVector<MusicDatasetNote> saved = MusicDataset::loadNoteFile(synthBase + QStringLiteral(".tones"), &error);
    EXPECT_EQ(saved.size(), forsch_notesFromDoc(*doc).size());
    EXPECT_EQ(saved.size(), 20);

    // A name that leads nowhere: its message, nothing opened.
    QString shown;
    std::unique_ptr<QTimer> boxes(answerEvery<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->accept();
    }));
    names = answerEvery<QInputDialog>([](QInputDialog* dlg) {
        dlg->setTextValue(QStringLiteral("Div_../../x"));
        dlg->accept();
    });
    docs->action(GuiDocManager::ActOpenForschung)->trigger();
    names.reset();
    EXPECT_TRUE(shown.contains(QStringLiteral("ungültig"))) << shown.toStdString();
    EXPECT_EQ(kernel.docManager()->docs().size(), 1);

    // The Pop909 preparation of the item: tuning, features, alignment and
    // shifted notes; the document it opened is closed again.
    const QString popFolder = root + QStringLiteral("/Div/Pop909-2");
    const QString popBase = popFolder + QStringLiteral("/001");
    QFile::remove(popBase + QStringLiteral(".tones"));
    ResearchCurves::instance().clear();
    EXPECT_EQ(ResearchActions::runPop909(docs, popFolder, 1, 2), 1);
    EXPECT_FALSE(gui.isSilent());
    EXPECT_EQ(kernel.docManager()->docs().size(), 1);
    EXPECT_TRUE(QFile::exists(popBase + QStringLiteral(".d-ampl")));
    {
        QSettings ini(popBase + QStringLiteral(".ini"), QSettings::IniFormat);
        EXPECT_TRUE(ini.contains(QStringLiteral("info/stdPitchFrq")));
        const QString values = ini.value(QStringLiteral("alignment/values")).toString();
        EXPECT_EQ(values.split(QLatin1Char(';')).size(), 3001);
        bool ok = false;
        const int shift = ini.value(QStringLiteral("alignment/shiftOpt")).toString().toInt(&ok);
        EXPECT_TRUE(ok);
        EXPECT_GE(shift, -1500);
        EXPECT_LE(shift, 1500);
        EXPECT_EQ(ini.value(QStringLiteral("alignment/valueOpt")).toString(),
                  values.split(QLatin1Char(';')).at(shift + 1500));
        // The recording was made from the notes: they fit best unshifted.
        EXPECT_LE(std::abs(shift), 3);
    }
    const QVector<MusicDatasetNote> popNotes = MusicDataset::loadNoteFile(popBase + QStringLiteral(".tones"), &error);
    EXPECT_EQ(popNotes.size(), 20) << error.toStdString();
    EXPECT_FALSE(ResearchCurves::instance().sampleMeasure(0).isEmpty());
    EXPECT_FALSE(ResearchCurves::instance().sampleMeasure(1).isEmpty());
    // Done once: the next run skips it.
    EXPECT_EQ(ResearchActions::runPop909(docs, popFolder, 1, 2), 0);

    // User action 1's work on the Synth set.
    EXPECT_EQ(ResearchActions::runSynthSet(docs, root + QStringLiteral("/Synth/Set1")), 1);
    EXPECT_TRUE(QFile::exists(synthBase + QStringLiteral(".d-ampl")));
    EXPECT_EQ(MusicDataset::loadNoteFile(synthBase + QStringLiteral(".tones")).size(), 20);
    EXPECT_EQ(ResearchActions::runSynthSet(docs, root + QStringLiteral("/Synth/Set1")), 0);
    EXPECT_EQ(kernel.docManager()->docs().size(), 1);
    boxes.reset();
    EXPECT_TRUE(docs->closeDoc(doc));
}

} // namespace researchendtoendtest
