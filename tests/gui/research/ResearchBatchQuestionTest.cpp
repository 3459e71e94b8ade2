// The batch preparations as the research menu starts them: their question
// ("Forschung") answered by a timer with Cancel leaves the root untouched,
// with Ok prepares the items; without the entries of forschung.ini they only
// say what is missing.
#include "../shell/GuiTestKit.h"

#include "document/RecogDoc.h"
#include "document/research/MusicDataset.h"
#include "managers/GuiDocManager.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "research/ResearchActions.h"

#include "ResearchRootWriter.h"
#include "RequiredTools.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace researchbatchquestiontest {

// Every message box shown while it lives: its title and text recorded, then
// answered with the button (Ok when the box has no such button).
class BoxAnswerer
{
public:
    // Looks through the top-level widgets every 10 ms while a box blocks the calling code in its
    // own event loop. It must exist before the action that opens the box starts, otherwise nothing
    // would close it.
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer]() {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible())
                    continue;
                shown.append(box->windowTitle() + QLatin1Char('|') + box->text());
                QAbstractButton* button = box->button(answer);
                // A box that only informs may lack the wanted button, for example Cancel. Ok is
                // tried next and then reject, so that no box stays open and hangs the test.
                if (!button)
                    button = box->button(QMessageBox::Ok);
                if (button)
                    button->click();
                else
                    box->reject();
                // One box per tick: the click may close or delete widgets, so the remaining
                // pointers of the list are not used any more.
                return;
            }
        });
        m_timer.start();
    }
    QStringList shown;

private:
    QTimer m_timer;
};

// Builds a fresh root with one item, 101, in both the synth set and the Pop909 folder, and a
// kernel and GUI whose documents share one onset runner. Tests set the research entries with
// configure before they start an action.
class ResearchBatchQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
        guitest::clearGuiSettings();
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.filePath(QStringLiteral("root"));
        ResearchRoot::RootLayout layout;
        // User action 3 prepares the songs 101 to 200.
        layout.itemId = QStringLiteral("101");
        QString error;
        ASSERT_TRUE(ResearchRoot::makeRoot(root, layout, &error)) << error.toStdString();
        m_runner = std::make_unique<TFW_Onsets>(
            TFModelLocation{m_decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
        m_kernel = std::make_unique<Kernel>();
        TFW_Onsets* runner = m_runner.get();
        // The factory keeps a plain pointer to the runner, which the fixture owns. The runner
        // therefore has to outlive the kernel and its documents. Kinds other than 0 give no
        // document.
        m_kernel->docManager()->setDocFactory([runner](int kind) -> AbstractDoc* {
            if (kind != 0)
                return nullptr;
            auto* doc = new RecogDoc;
            doc->setOnsetRecog(runner);
            return doc;
        });
        m_gui = std::make_unique<Gui>();
        synthBase = root + QStringLiteral("/Synth/Set1/101");
        popBase = root + QStringLiteral("/Div/Pop909-2/101");
    }

    void TearDown() override
    {
        // The GUI goes before the kernel it was built on. Both resets also work on null pointers,
        // which matters when SetUp stopped early and TearDown still runs.
        m_gui.reset();
        m_kernel.reset();
    }

    // Replaces the whole research configuration, so a test can call it repeatedly and an empty
    // string stands for a missing entry.
    void configure(const QString& datasetRoot, const QString& synthSet)
    {
        ResearchConfig config;
        config.enabled = true;
        config.datasetRoot = datasetRoot;
        config.synthSet = synthSet;
        m_kernel->docManager()->setResearchConfig(config);
    }

    int openDocs() const { return m_kernel->docManager()->docs().size(); }

    QString root;
    QString synthBase;
    QString popBase;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_decipher;
    std::unique_ptr<TFW_Onsets> m_runner;
    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<Gui> m_gui;
};

// Action 1 needs both entries and is tried with each of them missing in turn; action 3 needs only
// the root. The root on disk is complete, so only the missing entry can keep the actions from
// working.
TEST_F(ResearchBatchQuestion, WithoutTheEntriesTheActionsOnlySaySo)
{
    struct Case
    {
        QString datasetRoot;
        QString synthSet;
        bool action1;
        QString said;
    };
    const QString synthMissing =
        QStringLiteral("Forschung|Für die User-Aktion 1 sind in forschung.ini 'datasetRoot' und 'synthSet' einzutragen.");
    const QString rootMissing = QStringLiteral("Forschung|Für die User-Aktion 3 ist in forschung.ini 'datasetRoot' einzutragen.");
    const QVector<Case> cases = {
        {QString(), QStringLiteral("Set1"), true, synthMissing},
        {root, QString(), true, synthMissing},
        {QString(), QStringLiteral("Set1"), false, rootMissing},
    };
    for (const Case& c : cases) {
        configure(c.datasetRoot, c.synthSet);
        // A new answerer for each case starts with an empty list, so the comparison below also
        // proves that exactly one box was shown.
        BoxAnswerer answer(QMessageBox::Ok);
        if (c.action1)
            forsch_userAction1();
        else
            forsch_userAction3();
        EXPECT_EQ(answer.shown, QStringList{c.said});
    }
    EXPECT_FALSE(QFile::exists(synthBase + QStringLiteral(".d-ampl")));
    EXPECT_FALSE(QFile::exists(popBase + QStringLiteral(".d-ampl")));
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(ResearchBatchQuestion, CancelLeavesTheRootAsItWas)
{
    configure(root, QStringLiteral("Set1"));
    // The notes are kept byte by byte, because a file rewritten with other content would still
    // pass a mere check for existence.
    const QByteArray synthTones = [&] {
        QFile f(synthBase + QStringLiteral(".tones"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    BoxAnswerer answer(QMessageBox::Cancel);
    forsch_userAction1();
    forsch_userAction3();
    // Called directly with the range 101 to 101: the question comes even for a single song and has
    // the same wording as in action 3.
    forsch_createPop909(root + QStringLiteral("/Div/Pop909-2"), 101, 101);
    EXPECT_EQ(answer.shown, (QStringList{QStringLiteral("Forschung|Hilfs-Dateien erstellen?"),
                                         QStringLiteral("Forschung|Hilfs-Dateien für Pop909 erstellen?"),
                                         QStringLiteral("Forschung|Hilfs-Dateien für Pop909 erstellen?")}));
    EXPECT_FALSE(QFile::exists(synthBase + QStringLiteral(".d-ampl")));
    EXPECT_FALSE(QFile::exists(popBase + QStringLiteral(".d-ampl")));
    QFile tones(synthBase + QStringLiteral(".tones"));
    ASSERT_TRUE(tones.open(QIODevice::ReadOnly));
    EXPECT_EQ(tones.readAll(), synthTones);
    // The alignment key is one the preparation writes with Ok, so its absence shows that the
    // song's ini file was not touched.
    EXPECT_FALSE(QSettings(popBase + QStringLiteral(".ini"), QSettings::IniFormat)
                     .contains(QStringLiteral("alignment/shiftOpt")));
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(ResearchBatchQuestion, OkPreparesTheSynthSetAndTheSongsOfActionThree)
{
    configure(root, QStringLiteral("Set1"));
    // Removed first, so the 20 notes read below can only come from the action and not from the
    // root as it was made.
    QFile::remove(synthBase + QStringLiteral(".tones"));
    BoxAnswerer answer(QMessageBox::Ok);
    forsch_userAction1();
    EXPECT_TRUE(QFile::exists(synthBase + QStringLiteral(".d-ampl")));
    EXPECT_EQ(MusicDataset::loadNoteFile(synthBase + QStringLiteral(".tones")).size(), 20);

    forsch_userAction3();
    EXPECT_TRUE(QFile::exists(popBase + QStringLiteral(".d-ampl")));
    const QSettings ini(popBase + QStringLiteral(".ini"), QSettings::IniFormat);
    EXPECT_TRUE(ini.contains(QStringLiteral("alignment/shiftOpt")));
    // One value for each shift from -1500 to 1500, which makes 1500 + 1 + 1500 = 3001.
    EXPECT_EQ(ini.value(QStringLiteral("alignment/values")).toString().split(QLatin1Char(';')).size(), 3001);
    EXPECT_EQ(answer.shown, (QStringList{QStringLiteral("Forschung|Hilfs-Dateien erstellen?"),
                                         QStringLiteral("Forschung|Hilfs-Dateien für Pop909 erstellen?")}));
    // The preparations open documents to do their work and have to close them again.
    EXPECT_EQ(openDocs(), 0);
}

} // namespace researchbatchquestiontest
