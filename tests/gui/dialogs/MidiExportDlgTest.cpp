/*
 * Drives the MIDI export dialog on its own and through the main window's action, checking what
 * ends up in the settings record, in QSettings, on disk and in the undo history. The dialog gets a
 * pointer to a MidiExportSettings record and writes option changes into it at once, before any
 * button is pressed. Pressing Ok either reports an error and stays open, or writes the record's
 * file name plus ".mid", stores the open-after-export choice and closes. Message boxes and the
 * dialog started by the action are modal, so whatever answers them has to be in place before the
 * click or trigger that brings them up.
 */
#include "dialogs/MidiExportDlg.h"

#include "../frame/MenusTestKit.h"
#include "GuiTestKit.h"
#include "TranscriptionText.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "midi/CMidiParser.h"
#include "export/MidiExportSettings.h"
#include "managers/GuiDocManager.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace midiexportdlgtest {

// Three tones of one voice in a row. The event count checked after a successful export depends on
// this number.
const char* const kMidiTestTones = "voice 0: 60@0-1/4 64@1/4-1/2 67@1/2-1";

// Gives each test a temporary directory for its files and a document with tones. The dialogs take
// the document as a plain pointer, so a test's local dialog is gone before the fixture frees it.
class MidiExportDlgTest : public menustest::SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first. A failed ASSERT below also keeps the test body from
        // running, so the tests can use m_doc without checking it.
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        m_doc = transcriptiontext::doc(QString::fromLatin1(kMidiTestTones));
        ASSERT_NE(m_doc, nullptr);
    }
    // Finds the button by its standard role, because its label is the translated "Exportieren" and
    // not "OK".
    QPushButton* exportButton(MidiExportDlg& dlg) const
    {
        return dlg.findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(QDialogButtonBox::Ok);
    }
    // Returns the stored choice and reports through *present whether the key exists at all. The
    // return value can't tell these apart, since a missing key also reads as false.
    static bool openAfterStored(bool* present)
    {
        QSettings s;
        *present = s.contains(QStringLiteral("gui/dialogs/MidiExportDlg/openAfterExport"));
        return s.value(QStringLiteral("gui/dialogs/MidiExportDlg/openAfterExport")).toBool();
    }

    QTemporaryDir m_out;
    std::unique_ptr<RecogDoc> m_doc;
};

// Checks the widgets against a default-constructed record first, then clicks some of them and
// reads the same record back without closing the dialog.
TEST_F(MidiExportDlgTest, ShowsTheDefaultsOfANewRecord)
{
    MidiExportSettings settings;
    MidiExportDlg dlg(m_doc.get(), &settings);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("MIDI-Export"));
    EXPECT_EQ(exportButton(dlg)->text(), QStringLiteral("Exportieren"));
    for (const char* name : {"rbTempoDynamic", "rbQuant", "rbVelDynamic", "rbFormat1", "rbNoTuning"}) {
        auto* rb = dlg.findChild<QRadioButton*>(QLatin1String(name));
        ASSERT_NE(rb, nullptr) << name;
        EXPECT_TRUE(rb->isChecked()) << name;
    }
    // The other choice of each pair above has to be off, so a pair with both buttons checked would
    // fail here.
    for (const char* name : {"rbTempoUniform", "rbNotQuant", "rbVelUniform", "rbFormat0", "rbTuning"})
        EXPECT_FALSE(dlg.findChild<QRadioButton*>(QLatin1String(name))->isChecked()) << name;
    EXPECT_EQ(dlg.findChild<QRadioButton*>(QStringLiteral("rbVelUniform"))->text(),
              QStringLiteral("Alle Töne g&leich laut (Anschlag 100)"));
    EXPECT_EQ(dlg.findChild<QRadioButton*>(QStringLiteral("rbFormat1"))->text(), QStringLiteral("S&MF-1"));

    auto* ticks = dlg.findChild<QComboBox*>(QStringLiteral("cbTicksPerQuarter"));
    ASSERT_NE(ticks, nullptr);
    QList<int> values;
    // The number is kept as item data beside the text. Both are compared, so a label can't drift
    // away from its value.
    for (int i = 0; i < ticks->count(); ++i) {
        values << ticks->itemData(i).toInt();
        EXPECT_EQ(ticks->itemText(i), QString::number(ticks->itemData(i).toInt()));
    }
    EXPECT_EQ(values, (QList<int>{48, 72, 96, 120, 144, 168, 192, 240, 288, 336, 384, 480, 576, 672, 768}));
    EXPECT_EQ(ticks->currentText(), QStringLiteral("96"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("edFileName"))->text(), settings.fileName);
    EXPECT_FALSE(dlg.findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"))->isChecked());

    // The option widgets write the record.
    dlg.findChild<QRadioButton*>(QStringLiteral("rbFormat0"))->click();
    dlg.findChild<QRadioButton*>(QStringLiteral("rbNotQuant"))->click();
    dlg.findChild<QRadioButton*>(QStringLiteral("rbTuning"))->click();
    // Index 0 is the 48 of the list checked above, so the choice moves away from the 96 shown at
    // the start.
    ticks->setCurrentIndex(0);
    EXPECT_EQ(settings.format, 0);
    EXPECT_FALSE(settings.quant);
    EXPECT_TRUE(settings.tuning);
    EXPECT_EQ(settings.ticksPerQuarter, 48);
}

// Checks both the line edit and the record after each input, since the record must hold the
// stripped name as well.
TEST_F(MidiExportDlgTest, TypedMidSuffixIsStripped)
{
    // Typed key by key, the suffix goes as soon as it is complete; pasted,
    // only one trailing suffix goes.
    struct Case
    {
        const char* typed;
        bool paste;
        const char* name;
    };
    // Typing "d.midi" passes through "d.mid", which is cut to "d", and the last key then makes
    // "di". Typing "c.Mid.mid" loses ".Mid" on the way and ".mid" at the end, leaving "c", while
    // pasting it loses only the last suffix and leaves "c.Mid".
    const Case cases[] = {
        {"/tmp/x/a.MID", false, "/tmp/x/a"}, {"b.mid", false, "b"},        {"c.Mid.mid", false, "c"},
        {"d.midi", false, "di"},             {"c.Mid.mid", true, "c.Mid"}, {"d.midi", true, "d.midi"},
        {"/e/f.mId", true, "/e/f"},          {"", true, ""},
    };
    MidiExportSettings settings;
    MidiExportDlg dlg(m_doc.get(), &settings);
    dlg.show();
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("edFileName"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one dialog, so the previous name has to go first. For the empty last
        // case this call alone must reach the record, which still holds "/e/f".
        edit->clear();
        if (c.paste)
            edit->setText(QString::fromLatin1(c.typed));
        else
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(settings.fileName, QString::fromLatin1(c.name));
    }
}

// Each case fails for a different reason, and afterwards nothing may have changed: the dialog is
// open, no file is written and the open choice is not stored.
TEST_F(MidiExportDlgTest, ExportErrorsAreShownAndTheDialogStaysOpen)
{
    struct Case
    {
        const char* what;
        const char* tones;
        QString fileName;
        const char* message;
    };
    const QString target = m_out.path() + QStringLiteral("/fehler");
    const Case cases[] = {
        {"empty name", kMidiTestTones, QString(), "Fehler: Keine Datei angegeben."},
        {"relative name", kMidiTestTones, QStringLiteral("nur-name"),
         "Fehler: Der Dateiname muss eine Pfadangabe enthalten."},
        {"no tones", "tempo 100", target,
         "Fehler: Der MIDI-Export kann nicht durchgeführt werden, weil kein einziger Ton vorhanden ist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own document instead of using m_doc, because the last one needs a
        // document without tones.
        auto doc = transcriptiontext::doc(QString::fromLatin1(c.tones));
        MidiExportSettings settings;
        settings.fileName = c.fileName;
        MidiExportDlg dlg(doc.get(), &settings);
        // Checked on purpose: a failed export must not store this choice, which is tested at the
        // end of the loop.
        dlg.findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"))->setChecked(true);
        dlg.show();
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(exportButton(dlg), Qt::LeftButton);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("MIDI-Export"));
        EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.seen.first().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(dlg.isVisible());
        // Rejected is also the result of a dialog that was never finished, so this shows that no
        // accept took place.
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".mid")));
        // Starts as the opposite of the expected value, so the check passes only if the helper
        // really sets it.
        bool present = true;
        openAfterStored(&present);
        EXPECT_FALSE(present);
    }
}

// Presses export twice in the same dialog: the first time the overwrite question is cancelled, the
// second time it is confirmed.
TEST_F(MidiExportDlgTest, ExistingTargetAsksFirstAndOkWritesAReadableFile)
{
    const QString name = m_out.path() + QStringLiteral("/stueck");
    const QString path = name + QStringLiteral(".mid");
    {
        // The known old content lets the test tell an untouched file from an overwritten one.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    MidiExportSettings settings;
    settings.fileName = name;
    settings.ticksPerQuarter = 480;
    MidiExportDlg dlg(m_doc.get(), &settings);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"))->setChecked(true);
    dlg.show();
    menustest::UrlLog opened;
    // URLs with the file scheme now go to the log instead of starting a program on the machine
    // that runs the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

    {
        menustest::ModalAnswerer boxes;
        boxes.answer = QMessageBox::Cancel;
        QTest::mouseClick(exportButton(dlg), Qt::LeftButton);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("MIDI-Export"));
        EXPECT_EQ(boxes.seen.first().text, QStringLiteral("Datei existiert bereits."));
        EXPECT_TRUE(boxes.seen.first().informativeText.contains(path));
    }
    EXPECT_TRUE(dlg.isVisible());
    {
        // Cancelling must leave the old bytes alone; merely finding the file would not prove that.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("alt"));
    }
    bool present = true;
    openAfterStored(&present);
    EXPECT_FALSE(present);

    {
        menustest::ModalAnswerer boxes;
        boxes.answer = QMessageBox::Ok;
        QTest::mouseClick(exportButton(dlg), Qt::LeftButton);
        EXPECT_EQ(boxes.seen.size(), 1);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    CMidiParser parser;
    // The old content "alt" is not a MIDI file, so parsing succeeds only if the export replaced
    // it.
    ASSERT_TRUE(parser.parse(path)) << parser.errorText().toStdString();
    // 480 differs from the default of 96, so it must have come from the record.
    EXPECT_EQ(parser.getTicksPerQuarter(), 480);
    EXPECT_GE(parser.getNumTotalEvents(), 6); // three tones on and off at least
    EXPECT_TRUE(openAfterStored(&present));
    EXPECT_TRUE(present);
    // The log covers both clicks, so a single entry also shows that the cancelled attempt opened
    // nothing.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(path));
}

// The stored value is true and the click unchecks the box; after Cancel the stored value must
// still be true.
TEST_F(MidiExportDlgTest, CancelKeepsTheStoredOpenChoice)
{
    {
        QSettings s;
        s.setValue(QStringLiteral("gui/dialogs/MidiExportDlg/openAfterExport"), true);
    }
    MidiExportSettings settings;
    MidiExportDlg dlg(m_doc.get(), &settings);
    auto* open = dlg.findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"));
    EXPECT_TRUE(open->isChecked());
    dlg.show();
    QTest::mouseClick(open, Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QDialogButtonBox*>(QStringLiteral("buBox"))->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    bool present = false;
    EXPECT_TRUE(openAfterStored(&present));
}

TEST_F(MidiExportDlgTest, RendersSomethingVisible)
{
    MidiExportSettings settings;
    MidiExportDlg dlg(m_doc.get(), &settings);
    dlg.show();
    QCoreApplication::processEvents();
    const QImage image = dlg.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Samples every third pixel in both directions and stops at the first one that differs from
    // the top left corner.
    bool uniform = true;
    for (int y = 0; y < image.height() && uniform; y += 3)
        for (int x = 0; x < image.width() && uniform; x += 3)
            uniform = image.pixel(x, y) == image.pixel(0, 0);
    EXPECT_FALSE(uniform);
}

// Through the main window's action: a changed record becomes one undo step.
TEST_F(MidiExportDlgTest, ChangedSettingsBecomeOneUndoStep)
{
    guitest::GuiScene scene;
    // The fixture gives up ownership as the document goes to the scene's list; otherwise its
    // unique_ptr would delete it too.
    RecogDoc* doc = m_doc.release();
    scene.docs()->addDoc(doc);
    scene.docs()->setCurrDoc(doc);
    QAction* action = scene.gui->guiDocManager()->action(GuiDocManager::ActExportMidi);
    ASSERT_TRUE(action->isVisible());
    ASSERT_TRUE(action->isEnabled());
    // A copy, not a reference, since the document's record changes below and is compared with this
    // one after the undo.
    const MidiExportSettings before = doc->midiExportSettings();
    const int steps = doc->editor()->stepCount();
    const QString name = m_out.path() + QStringLiteral("/undo");

    struct Case
    {
        const char* what;
        bool change;
        bool ok;
        int stepsAfter; // steps added since the start
    };
    // The cases build on each other and count from the same start. Cancelling adds no step, the
    // first export adds one, and exporting the unchanged record again leaves the total at 1.
    const Case cases[] = {
        {"changed, cancelled", true, false, 0},
        {"changed, exported", true, true, 1},
        {"unchanged, exported again", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool seen = false;
        // Registered before the trigger, which returns only once the modal dialog is closed. Any
        // other window is closed, so the test fails on "seen" instead of hanging.
        guitest::answerNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<MidiExportDlg*>(w);
            seen = dlg != nullptr;
            if (!dlg) {
                w->close();
                return;
            }
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edFileName"));
            if (c.change) {
                // The dialog strips the suffix, so the record ends up with the plain name that is
                // compared after the loop.
                edit->setText(name + QStringLiteral(".mid"));
                dlg->findChild<QRadioButton*>(QStringLiteral("rbFormat0"))->click();
            } else {
                // Unchanged record: export to where it already points.
                edit->setText(doc->midiExportSettings().fileName);
            }
            auto* box = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buBox"));
            box->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            // A dialog still open after the button, for example because of an export error, would
            // keep the trigger from returning.
            if (dlg->isVisible())
                dlg->reject();
        });
        action->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(doc->editor()->stepCount(), steps + c.stepsAfter);
        if (c.ok)
            EXPECT_TRUE(QFile::remove(name + QStringLiteral(".mid")));
    }
    EXPECT_EQ(doc->midiExportSettings().fileName, name);
    EXPECT_EQ(doc->midiExportSettings().format, 0);
    // One step back has to restore the file name and the format together, which proves that both
    // went into a single step.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(doc->midiExportSettings(), before);
}

} // namespace midiexportdlgtest
