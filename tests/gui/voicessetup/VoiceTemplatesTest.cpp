// Voice setup templates from the panel "Stimmen": file dialogs and boxes
// answered from a timer. A score file loads with the information box as one
// undo step "Vorlage laden" that undo takes back with the tones; the suffix
// must fit the chosen filter; the save type is kept in the settings; the
// program's own templates carry the recognition settings and are refused by
// a project of the other instrument pool.
#include "VoicesEditScene.h"
#include "VoicesSetupScene.h"

#include "QuantAndInputScene.h"

#include "recog/RecogInstrSet.h"

#include "TestSupport.h"

#include <QMenu>

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using editdocktest::DockScene;
using namespace voicesedittest;

namespace {

// Heads the filter list of the load dialog; the save dialog offers only the two single-type
// filters below. The tests compare these strings literally with the dialog's name filters.
const QString kAll = QStringLiteral("Alle Vorlagen (*.ondtpl *.zrdx)");
const QString kOndivo = QStringLiteral("ondivo-Vorlagen (*.ondtpl)");
const QString kZovadav = QStringLiteral("zovadav-Dateien (*.zrdx)");

// Answers the file dialog with a file and a filter (empty: as it stands)
// and every box with its default button, keeping what they showed.
struct Answers
{
    // The handler captures this object and writes into its members, so an Answers must stay where
    // it was constructed. A test sets file, and filter if needed, after construction and before it
    // triggers the action.
    Answers()
        : answerer([this](QWidget* w) {
              if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                  // Both are read before the filter is changed below, so preselected is the
                  // panel's choice and not the test's.
                  filters = dialog->nameFilters();
                  preselected = dialog->selectedNameFilter();
                  if (!filter.isEmpty())
                      dialog->selectNameFilter(filter);
                  // The name goes in after the filter, because Qt's own save dialog can swap the
                  // suffix of a name already entered when the filter changes. A deliberately wrong
                  // suffix would then be corrected before the panel saw it.
                  testsupport::chooseFile(*dialog, file);
                  // Queued, so the dialog closes from the event loop after this handler has
                  // returned. The call goes by name because QFileDialog makes accept() protected.
                  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                  return;
              }
              if (auto* box = qobject_cast<QMessageBox*>(w)) {
                  // Titles and texts grow in step, one entry per box, and are taken before the box
                  // is answered below.
                  boxTitles << box->windowTitle();
                  boxTexts << box->text();
              }
              quantandinputscene::acceptMessageBox(w);
          })
    {
    }
    // The test fills file and filter; the handler fills the next four. The box lists accumulate
    // over the object's life, which is why each action under test gets a fresh Answers.
    QString file;
    QString filter;
    QStringList filters;
    QString preselected;
    QStringList boxTitles;
    QStringList boxTexts;
    // Declared last, so the members its handler writes are constructed before it and destroyed
    // after it.
    quantandinputscene::ModalAnswerer answerer;
};

// A dock scene whose template dialogs start in a temporary directory. The directory is declared
// before the scene and so outlives it.
struct TemplateScene
{
    TemplateScene()
    {
        // The setting is stored outside the scene, so the destructor has to remove it again or
        // later tests would start from a deleted directory.
        QSettings().setValue(QStringLiteral("app/lastFileDlgTemplateDir"), dir.path());
    }
    ~TemplateScene() { QSettings().remove(QStringLiteral("app/lastFileDlgTemplateDir")); }
    VoicesEditWidget* panel() const { return scene.edit()->voicesEditWidget(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    DockScene scene;
};

// Passed to open() to prepare a document of the Pop instrument set, for which instrPool() gives 1.
void pop(RecogDoc& doc)
{
    doc.contentInfo().valid = true;
    doc.contentInfo().file.instrSet = RecogInstrSet(RecogInstrSet::Pop, false, 1);
}

} // namespace

// Saves a setup of 2, 3, 1 and 1 voices as a score file, loads it into a smaller project and
// undoes the load.
TEST(VoiceTemplates, ScoreFileLoadsWithTheInformationAsOneUndoableStep)
{
    TemplateScene t;
    ASSERT_TRUE(t.scene.open(fourStavesText(), tagVoices));
    {
        // The block ends this answerer before the load below creates its own.
        Answers a;
        a.file = t.path(QStringLiteral("setup.zrdx"));
        // Triggering a type action only selects the type; the file is written by actSave.
        t.panel()->actSaveZovadav->trigger();
        EXPECT_TRUE(t.panel()->actSaveZovadav->isChecked());
        EXPECT_FALSE(t.panel()->actSaveOndivoTemplate->isChecked());
        t.panel()->actSave->trigger();
        EXPECT_EQ(a.filters, QStringList({ kOndivo, kZovadav }));
        EXPECT_EQ(a.preselected, kZovadav);
        EXPECT_TRUE(a.boxTexts.isEmpty()) << qPrintable(a.boxTexts.join(QLatin1Char('\n')));
    }
    ASSERT_TRUE(QFileInfo::exists(t.path(QStringLiteral("setup.zrdx"))));

    // One staff with one voice and two tones: it differs from the saved setup in staves, voices
    // and tones, so both the load and its undo show.
    ASSERT_TRUE(t.scene.open(QStringLiteral("staves bass\nvoice 0: 60@0-1/4 62@1/4-1/2\n"), tagVoices));
    RecogDoc* doc = t.scene.opened;
    // Selects a tone so that the empty selection after the load proves something.
    t.scene.selectTones({ RecogSelTone(0, 1) });
    const int steps = doc->editor()->index();
    const QString xmlBefore = doc->voiceTable().layoutXml();
    Answers a;
    a.file = t.path(QStringLiteral("setup.zrdx"));
    t.panel()->actLoad->trigger();
    EXPECT_EQ(a.filters, QStringList({ kAll, kOndivo, kZovadav }));
    ASSERT_EQ(a.boxTitles, QStringList({ QStringLiteral("Vorlage laden") }));
    EXPECT_TRUE(a.boxTexts.first().startsWith(QStringLiteral("<p>zovadav-Vorlage erfolgreich geladen.</p>")));
    EXPECT_EQ(doc->editor()->index(), steps + 1);
    EXPECT_EQ(voicessetuptest::undoText(doc), QStringLiteral("Vorlage laden"));
    // At most two voices per staff come from a score file.
    EXPECT_EQ(doc->voiceTable().voicesPerStaff(), QVector<int>({ 2, 2, 1, 1 }));
    EXPECT_TRUE(aligned(*doc));
    // Default recognition settings and no tones.
    EXPECT_EQ(valueTags(*doc), QVector<int>(6, -1));
    EXPECT_EQ(toneTags(*doc), QVector<int>(6, -1));
    EXPECT_TRUE(t.scene.view()->selection().isEmpty());
    // The editor shows the loaded layout.
    VoiceTable shown;
    shown.setLayoutXml(t.panel()->edContent());
    EXPECT_EQ(shown.voicesPerStaff(), QVector<int>({ 2, 2, 1, 1 }));

    RecogSel sel;
    // Going back to the stored index undoes just the load. Record tag 0 is the minimum pitch 40
    // set by tagVoices, and the two tones are those of the opened text.
    doc->editor()->setIndex(steps, &sel);
    EXPECT_EQ(doc->voiceTable().layoutXml(), xmlBefore);
    EXPECT_EQ(valueTags(*doc), QVector<int>({ 0 }));
    ASSERT_EQ(doc->result().tones.size(), 1);
    EXPECT_EQ(doc->result().tones.first().size(), 2);
}

// The suffix is compared without regard to case, and a missing one is refused rather than
// appended.
TEST(VoiceTemplates, TheSuffixMustFitTheChosenFilter)
{
    TemplateScene t;
    ASSERT_TRUE(t.scene.open(fourStavesText()));
    struct Case {
        QString filter;
        QString name;
        bool written;
    } cases[] = {
        { kZovadav, QStringLiteral("name.ondtpl"), false },
        { kZovadav, QStringLiteral("name.ZRDX"), true },
        { kOndivo, QStringLiteral("name"), false },
        { kOndivo, QStringLiteral("other.zrdx"), false },
    };
    for (const Case& c : cases) {
        Answers a;
        a.file = t.path(c.name);
        a.filter = c.filter;
        t.panel()->actSave->trigger();
        // The four names differ, so a file can only come from its own case.
        EXPECT_EQ(QFileInfo::exists(t.path(c.name)), c.written) << qPrintable(c.name);
        if (c.written) {
            EXPECT_TRUE(a.boxTexts.isEmpty()) << qPrintable(c.name);
        } else {
            EXPECT_EQ(a.boxTitles, QStringList({ QStringLiteral("Vorlage speichern") })) << qPrintable(c.name);
            EXPECT_EQ(a.boxTexts, QStringList({ QStringLiteral("Die Dateiendung passt nicht zum gewählten Dateityp.") }))
                << qPrintable(c.name);
        }
    }
    // The filter chosen in the dialog leaves the preselected type alone.
    EXPECT_EQ(t.panel()->saveType(), QStringLiteral("ondtpl"));
}

TEST(VoiceTemplates, ThePreselectedTypeIsKeptInTheSettings)
{
    DockScene s;
    // Removes the whole group, so the first panel starts from its default type.
    QSettings().remove(QStringLiteral("gui/voicesEditWidget"));
    {
        VoicesEditWidget panel(nullptr, new ScriptedEditor);
        EXPECT_EQ(panel.saveType(), QStringLiteral("ondtpl"));
        EXPECT_TRUE(panel.actSaveOndivoTemplate->isChecked());
        EXPECT_FALSE(panel.actSaveZovadav->isChecked());
        EXPECT_EQ(panel.actSave->menu()->actions(),
                  QList<QAction*>({ panel.actSaveOndivoTemplate, panel.actSaveZovadav }));
        panel.actSaveZovadav->trigger();
        EXPECT_TRUE(panel.actSaveZovadav->isChecked());
        EXPECT_FALSE(panel.actSaveOndivoTemplate->isChecked());
        panel.writeSettings();
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("gui/voicesEditWidget/saveFileType")).toString(),
              QStringLiteral("zrdx"));
    // A second panel takes the type from the settings during construction; no separate read call
    // is needed.
    VoicesEditWidget again(nullptr, new ScriptedEditor);
    EXPECT_EQ(again.saveType(), QStringLiteral("zrdx"));
    EXPECT_TRUE(again.actSaveZovadav->isChecked());
    QSettings().remove(QStringLiteral("gui/voicesEditWidget"));
}

TEST(VoiceTemplates, OwnTemplatesCarryTheRecognitionSettingsAndKeepToTheirPool)
{
    TemplateScene t;
    // Staves of at most two voices, as template files hold them.
    ASSERT_TRUE(t.scene.open(QStringLiteral("staves treble:2 treble bass\nvoice 0: 60@0-1/4\nvoice 1: 61@0-1/4\n"
                                "voice 2: 62@0-1/4\nvoice 3: 63@0-1/4\n"),
                 tagVoices));
    {
        Answers a;
        a.file = t.path(QStringLiteral("setup.ondtpl"));
        t.panel()->actSave->trigger();
        EXPECT_EQ(a.preselected, kOndivo);
        // Saved without a message.
        ASSERT_TRUE(a.boxTexts.isEmpty()) << qPrintable(a.boxTexts.join(QLatin1Char('\n')));
    }
    ASSERT_TRUE(QFileInfo::exists(t.path(QStringLiteral("setup.ondtpl"))));

    // Opened without tagVoices, so the tags 0 to 3 found after the load can only come from the
    // template.
    ASSERT_TRUE(t.scene.open(QStringLiteral("staves bass\nvoice 0: 60@0-1/4\n")));
    RecogDoc* doc = t.scene.opened;
    {
        Answers a;
        a.file = t.path(QStringLiteral("setup.ondtpl"));
        t.panel()->actLoad->trigger();
        EXPECT_TRUE(a.boxTexts.isEmpty()) << qPrintable(a.boxTexts.join(QLatin1Char('\n')));
    }
    EXPECT_EQ(voicessetuptest::undoText(doc), QStringLiteral("Vorlage laden"));
    EXPECT_EQ(doc->voiceTable().voicesPerStaff(), QVector<int>({ 2, 1, 1 }));
    EXPECT_EQ(valueTags(*doc), QVector<int>({ 0, 1, 2, 3 }));
    EXPECT_TRUE(aligned(*doc));

    // A project of the other instrument pool refuses it and stays as it is.
    ASSERT_TRUE(t.scene.open(QStringLiteral("staves bass\nvoice 0: 60@0-1/4\n"), pop));
    RecogDoc* popDoc = t.scene.opened;
    ASSERT_EQ(popDoc->instrPool(), 1);
    const int steps = popDoc->editor()->index();
    Answers a;
    a.file = t.path(QStringLiteral("setup.ondtpl"));
    t.panel()->actLoad->trigger();
    EXPECT_EQ(a.boxTitles, QStringList({ QStringLiteral("Vorlage laden") }));
    // value(0) yields an empty string when no box appeared, so the check fails instead of reading
    // past the end.
    EXPECT_TRUE(a.boxTexts.value(0).startsWith(
        QStringLiteral("Die zu ladende Vorlage ist mit dem aktuellen Projekt nicht kompatibel")));
    // An accepted template would have added a step and raised the voice count from 1 to 4.
    EXPECT_EQ(popDoc->editor()->index(), steps);
    EXPECT_EQ(popDoc->voiceTable().voiceCount(), 1);
}
