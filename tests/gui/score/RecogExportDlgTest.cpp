// The score export dialog with its page preview: the form's edits of the
// settings copy, the delayed and immediate preview rebuilds, the file export
// with its overwrite question, the remembered choices, and the main window's
// entry that files an accepted change as one undo step.
#include "../../vezEdaviv/ipc/OndIPCTestSupport.h"
#include "../frame/MenusTestKit.h"
#include "../panels/QuantAndInputScene.h"
#include "GuiTestKit.h"
#include "HandClock.h"
#include "ScoreReadBack.h"
#include "TranscriptionText.h"

#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "dialogs/RecogExportDlg.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "export/NotationProgram.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "ipc/OndIPCZovadavClient.h"
#include "managers/GuiDocManager.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/ClockDelay.h"

#include "Wait.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace recogexportdlgtest {

// Each note reads pitch@start-end. The pitches come back in the same order when the tests reopen
// an exported score: 72 74 76 77 79 for voice 0, and 48 43 for voice 1.
const char* const kTwoVoices = "staves treble bass\n"
                               "voice 0: 72@0-1/4 74@1/4-1/2 76@1/2-1 77@1-3/2 79@3/2-2\n"
                               "voice 1: 48@0-1 43@1-2";

// Holds what a dialog needs to live: a kernel, a transcription and a settings record. Each test
// builds its dialog as a local object on m_doc and m_settings, so the dialog is gone before
// TearDown releases them. The dialog writes into m_settings directly, and the tests read their
// results there.
class RecogExportDlgTest : public menustest::SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        m_kernel = std::make_unique<Kernel>();
        m_doc = transcriptiontext::doc(QString::fromLatin1(kTwoVoices));
        ASSERT_NE(m_doc, nullptr);
        // The name carries no extension; filePath() and the export add the one that belongs to the
        // format. The folder is temporary, so no earlier file can raise the overwrite question
        // unless a test puts one there.
        m_settings.fileName = m_out.path() + QStringLiteral("/stueck");
        // Harmonies start switched off, so the group of harmony fields begins disabled and one
        // click on the check box turns it on.
        m_settings.harmonies = false;
    }
    void TearDown() override
    {
        // The transcription goes before the kernel, the reverse of SetUp, and both go before the
        // base fixture takes down its own part.
        m_doc.reset();
        m_kernel.reset();
        SettingsFixture::TearDown();
    }
    // Looks a widget up by type and object name, so renaming a widget in the dialog breaks these
    // tests. The check is an EXPECT because the fatal ASSERT macros of gtest only work in
    // functions returning void.
    template <class W>
    static W* child(QWidget& dlg, const char* name)
    {
        W* w = dlg.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The standard buttons are reached through their box "buBox" by role, so the lookup does not
    // depend on their captions.
    static QPushButton* button(RecogExportDlg& dlg, QDialogButtonBox::StandardButton which)
    {
        return child<QDialogButtonBox>(dlg, "buBox")->button(which);
    }

    QTemporaryDir m_out;
    std::unique_ptr<Kernel> m_kernel;
    std::unique_ptr<RecogDoc> m_doc;
    // Outlives every dialog of a test, which is how a second dialog can start from what the first
    // one left in it.
    RecogExportSettings m_settings;
};

TEST_F(RecogExportDlgTest, BuildsTheFormAndAFirstPreview)
{
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Notenexport"));
    EXPECT_EQ(button(dlg, QDialogButtonBox::Ok)->text(), QStringLiteral("Exportieren"));
    auto* zovadav = child<QPushButton>(dlg, "buZovadav");
    EXPECT_EQ(zovadav->text(), QStringLiteral("Nach Zovadav übernehmen"));
    EXPECT_EQ(child<QRadioButton>(dlg, "rbFormatScoreXml")->text(), QStringLiteral("&Zovadav (Partitur-XML)"));
    EXPECT_TRUE(child<QRadioButton>(dlg, "rbFormatScoreXml")->isChecked());
    auto* sub = child<QComboBox>(dlg, "cbSubformatMusicXML");
    EXPECT_EQ(sub->count(), 3);
    EXPECT_EQ(sub->itemText(1), QStringLiteral("mxl"));
    // The subformat box belongs to MusicXML and stays disabled while the Zovadav format is chosen;
    // the next test sees it enabled after the switch.
    EXPECT_FALSE(sub->isEnabled());
    EXPECT_EQ(child<QComboBox>(dlg, "cbPageFormat")->currentIndex(), 0); // A4
    EXPECT_EQ(child<QComboBox>(dlg, "cbHarmVoice")->count(), 2);
    EXPECT_FALSE(child<QWidget>(dlg, "grpHarm1")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dlg, "spBarsPerSys")->isEnabled());

    // The preview shows the built score at once.
    EXPECT_EQ(dlg.previewBuilds(), 1);
    EXPECT_FALSE(dlg.exporter()->needsUpdate());
    EXPECT_TRUE(dlg.exporter()->previewMode());
    ASSERT_NE(dlg.exporter()->exportDoc(), nullptr);
    // Preview and exporter share one document, not two equal ones. The same comparison returns
    // after later rebuilds and after printing, because a preview left on a replaced document would
    // no longer show the exporter's score.
    EXPECT_EQ(dlg.preview()->doc(), dlg.exporter()->exportDoc());
    EXPECT_EQ(dlg.preview()->objectName(), QStringLiteral("viewPreview"));
    // Every page is laid out on request; their count comes back.
    const int pages = forceAllPages(dlg.preview());
    EXPECT_GE(pages, 1);
    EXPECT_EQ(pages, dlg.exporter()->exportDoc()->numPages());
    // A preview without a document and a null preview both count as 0 pages.
    ScoreMiniPreview empty;
    EXPECT_EQ(forceAllPages(&empty), 0);
    EXPECT_EQ(forceAllPages(nullptr), 0);
}

TEST_F(RecogExportDlgTest, FormEditsTheSettingsCopy)
{
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();

    // A typed extension chooses format and subformat and leaves the name.
    auto* name = child<QLineEdit>(dlg, "edFileName");
    name->clear();
    const QString base = m_out.path() + QStringLiteral("/lied");
    // The keys arrive one at a time, so the field passes through unfinished extensions such as
    // ".mx" first. Only the end state is checked: the extension is gone from both the field and
    // the record, and subformat 1 is the entry "mxl".
    QTest::keyClicks(name, base + QStringLiteral(".mxl"));
    EXPECT_EQ(m_settings.format, int(RecogExportSettings::MusicXmlFormat));
    EXPECT_EQ(m_settings.subformats.value(1), 1);
    EXPECT_EQ(m_settings.fileName, base);
    EXPECT_EQ(name->text(), base);
    EXPECT_TRUE(child<QRadioButton>(dlg, "rbFormatMusicXML")->isChecked());
    EXPECT_EQ(child<QComboBox>(dlg, "cbSubformatMusicXML")->currentText(), QStringLiteral("mxl"));
    EXPECT_TRUE(child<QComboBox>(dlg, "cbSubformatMusicXML")->isEnabled());

    // Letter: whole millimetres times 100, and Letter shown again.
    auto* page = child<QComboBox>(dlg, "cbPageFormat");
    const int letter = page->findData(int(QPageSize::Letter));
    ASSERT_EQ(letter, 5);
    page->setCurrentIndex(letter);
    // Letter is 215.9 by 279.4 mm. Rounded to 216 by 279 mm and multiplied by 100 this gives 21600
    // by 27900, not 21590 by 27940, so finding the format again from the record has to work with
    // the rounded size.
    EXPECT_EQ(m_settings.pageWidth, 21600.0);
    EXPECT_EQ(m_settings.pageHeight, 27900.0);
    EXPECT_EQ(page->currentIndex(), letter);
    EXPECT_EQ(child<QDoubleSpinBox>(dlg, "dspPageW")->value(), 21600.0);
    // A size of no listed format shows no entry.
    child<QDoubleSpinBox>(dlg, "dspPageW")->setValue(20000.0);
    EXPECT_EQ(m_settings.pageWidth, 20000.0);
    // Only the width changed, and 20000 by 27900 fits no entry, so the selection is cleared
    // instead of staying on Letter.
    EXPECT_EQ(page->currentIndex(), -1);

    // The last of two voices is stored as the largest int and still shown.
    QTest::mouseClick(child<QCheckBox>(dlg, "chkHarm"), Qt::LeftButton);
    EXPECT_TRUE(m_settings.harmonies);
    EXPECT_TRUE(child<QWidget>(dlg, "grpHarm1")->isEnabled());
    auto* voice = child<QComboBox>(dlg, "cbHarmVoice");
    voice->setCurrentIndex(1);
    // The stored value is not an index into the box. Showing it again has to map it to the last
    // entry, here 1 of 0 and 1, while voice 0 is stored as plain 0.
    EXPECT_EQ(m_settings.harmVoice, INT_MAX);
    EXPECT_EQ(voice->currentIndex(), 1);
    voice->setCurrentIndex(0);
    EXPECT_EQ(m_settings.harmVoice, 0);

    // Margins in millimetres on screen, hundredths in the record.
    auto* left = child<QDoubleSpinBox>(dlg, "dspMarginLeft");
    // The value of the spin box and the number in the record are the same 1500. The top margin
    // keeps its 2000, so an edit of one side leaves that one alone.
    left->setValue(1500.0);
    EXPECT_EQ(m_settings.margins.left(), 1500);
    EXPECT_EQ(m_settings.margins.top(), 2000);

    QTest::mouseClick(child<QRadioButton>(dlg, "rbFillUniform"), Qt::LeftButton);
    EXPECT_TRUE(m_settings.fillUniform);
    EXPECT_TRUE(child<QWidget>(dlg, "spBarsPerSys")->isEnabled());
}

// Covers the two ways a form change reaches the preview, and counts rebuilds with previewBuilds()
// against a baseline taken after the dialog is shown. Both ways first mark the exporter as needing
// an update; they differ in whether the event loop or the delay clears that mark.
TEST_F(RecogExportDlgTest, ButtonsRebuildAtOnceTypingAfterHalfASecond)
{
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    const int builds = dlg.previewBuilds();

    // A check box: the next turn of the event loop rebuilds.
    QTest::mouseClick(child<QCheckBox>(dlg, "chkBarNumbers"), Qt::LeftButton);
    EXPECT_FALSE(m_settings.barNumbers);
    // The click itself only marks the score as outdated; the rebuild is still pending until events
    // are processed.
    EXPECT_TRUE(dlg.exporter()->needsUpdate());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.exporter()->needsUpdate());
    EXPECT_EQ(dlg.previewBuilds(), builds + 1);
    EXPECT_EQ(dlg.preview()->doc(), dlg.exporter()->exportDoc());

    // Typing waits for 500 ms of quiet on the program's clock, which the
    // test moves: each key starts the delay anew.
    testsupport::HandClock clock;
    VezEdaviv::ClockDelay* delay = dlg.previewTimer();
    EXPECT_EQ(delay->interval(), 500);
    auto* title = child<QLineEdit>(dlg, "edTitle");
    // Puts the cursor at the end without selecting, so the typed letters are appended to "Titel"
    // and do not replace it.
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("N"));
    EXPECT_TRUE(delay->isActive());
    clock.advanceMs(300);
    QTest::keyClicks(title, QStringLiteral("eu"));
    // The record takes each letter at once; only the rebuild of the preview waits.
    EXPECT_EQ(m_settings.title, QStringLiteral("TitelNeu"));
    // Runs the event loop once to show that typing, unlike the check box, leaves no immediate
    // rebuild waiting there.
    QCoreApplication::processEvents();
    clock.advanceMs(499); // 799 ms after the first key, 499 after the last
    // check() returns true only when the delay has run out. After 499 of 500 ms it must do
    // nothing; the single millisecond added below makes it fire and rebuild exactly once.
    EXPECT_FALSE(delay->check());
    EXPECT_TRUE(delay->isActive());
    EXPECT_TRUE(dlg.exporter()->needsUpdate());
    EXPECT_EQ(dlg.previewBuilds(), builds + 1);
    clock.advanceMs(1);
    EXPECT_TRUE(delay->check());
    EXPECT_FALSE(delay->isActive());
    EXPECT_FALSE(dlg.exporter()->needsUpdate());
    EXPECT_EQ(dlg.previewBuilds(), builds + 2);
    EXPECT_EQ(dlg.preview()->doc(), dlg.exporter()->exportDoc());

    // A change that gives the same score starts no delay and rebuilds nothing.
    auto* name = child<QLineEdit>(dlg, "edFileName");
    // The file name is part of the settings but not of the score, so the edit must not cost a
    // rebuild.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_FALSE(delay->isActive());
    // 600 ms exceed the interval of 500 ms, so a delay started by mistake would be due and show up
    // in the next check.
    clock.advanceMs(600);
    EXPECT_FALSE(delay->check());
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.previewBuilds(), builds + 2);
}

TEST_F(RecogExportDlgTest, ExportWritesAScoreThatReopens)
{
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    {
        // Collects the message boxes that come up during the click; an empty list means the export
        // ran without a question or an error.
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(boxes.seen.isEmpty()) << (boxes.seen.isEmpty() ? "" : boxes.seen.first().text.toStdString());
    }
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dlg.isVisible());
    // The exporter is in preview mode again after writing the file, as it was when the dialog
    // opened.
    EXPECT_TRUE(dlg.exporter()->previewMode());
    const QString path = m_settings.fileName + QStringLiteral(".zrdx");
    ASSERT_TRUE(QFileInfo::exists(path));
    Zoreduv* library = m_kernel->zoreduv();
    // Reads the file back through the library, so the check covers what was written and not the
    // dialog's document in memory.
    ZoreduvDoc* reopened = library->openDoc(path);
    ASSERT_NE(reopened, nullptr) << library->lastError().toStdString();
    const auto pitches = scorereadback::pitchesByVoice(*reopened);
    EXPECT_EQ(pitches.value(qMakePair(0, 0)), (QVector<int>{72, 74, 76, 77, 79}));
    EXPECT_EQ(pitches.value(qMakePair(1, 0)), (QVector<int>{48, 43}));
    // The document was opened by the library and goes back to it here, before TearDown destroys
    // the kernel.
    library->closeDoc(reopened);
}

TEST_F(RecogExportDlgTest, FailedExportShowsTheMessageAndStaysOpen)
{
    // The folder "fehlt" is never created, so the export cannot write its file.
    m_settings.fileName = m_out.path() + QStringLiteral("/fehlt/stueck");
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
        // Fatal on purpose: the checks below call first(), which needs a non-empty list.
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Notenexport"));
        EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
        EXPECT_FALSE(boxes.seen.first().text.isEmpty());
    }
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.exporter()->previewMode());
    EXPECT_FALSE(QFileInfo::exists(m_settings.filePath()));
    // The open choice is stored only by a successful export, so a failed one leaves no key behind.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("gui/dialogs/RecogExportDlg/openAfterExport")));
}

TEST_F(RecogExportDlgTest, PdfIsPrintedThroughThePreview)
{
    // Set before the dialog is built, so the form starts on PDF without a click.
    m_settings.format = RecogExportSettings::PdfFormat;
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(boxes.seen.isEmpty()) << (boxes.seen.isEmpty() ? "" : boxes.seen.first().text.toStdString());
    }
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    QFile pdf(m_settings.fileName + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so the check tells a real PDF from an empty file or
    // one of another format.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(dlg.preview()->doc(), dlg.exporter()->exportDoc());
}

// "Nach Zovadav übernehmen" hands the score to the notation program, played
// by the stand-in peer of the inter-program message tests.
TEST_F(RecogExportDlgTest, TransferHandsTheScoreToTheNotationProgram)
{
    const QString program = QString::fromLatin1(NotationProgram::registryName);
    // Twelve random hex digits make the version, and with it the server name, differ for each run,
    // so runs side by side do not talk to each other's peer.
    const QString version = QStringLiteral("v") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString seen = m_out.path() + QStringLiteral("/seen");
    ASSERT_TRUE(QDir().mkpath(seen));
    // The peer copies what it is told to open into this folder, which gives the test a file to
    // read after the transfer.
    ondIPCTest::PeerProcess peer(m_configDir, program, version, {QStringLiteral("--copy-opened-to=") + seen});
    // The peer must be listening before the button is clicked, since the dialog hands the score to
    // a running program.
    ASSERT_TRUE(peer.waitListening());

    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(child<QPushButton>(dlg, "buZovadav"), Qt::LeftButton);
        EXPECT_TRUE(boxes.seen.isEmpty()) << (boxes.seen.isEmpty() ? "" : boxes.seen.first().text.toStdString());
    }
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dlg.exporter()->previewMode());
    EXPECT_TRUE(QSettings().contains(QStringLiteral("gui/dialogs/RecogExportDlg/geometry")));
    // No file of the export's own name: the score went to the program.
    EXPECT_FALSE(QFileInfo::exists(m_settings.filePath()));

    Zoreduv* library = m_kernel->zoreduv();
    ZoreduvDoc* sent = library->openDoc(seen + QStringLiteral("/temp0.zrdx"));
    ASSERT_NE(sent, nullptr) << library->lastError().toStdString();
    // The lower voice is enough to show that the score itself arrived, not just an empty document.
    EXPECT_EQ(scorereadback::pitchesByVoice(*sent).value(qMakePair(1, 0)), (QVector<int>{48, 43}));
    library->closeDoc(sent);

    VezEdaviv::OndIPCZovadavClient client(program, version);
    ASSERT_TRUE(client.tryConnect()) << client.lastError().toStdString();
    VezEdaviv::OndIPCCommand quit;
    quit.command = 99;
    // Ends the peer through the same message channel; its exit code 0 is checked next.
    client.sendCommand(quit);
    EXPECT_EQ(peer.finish(), 0);
    // Removes what a local server may leave behind under this name, such as a socket file on Unix.
    QLocalServer::removeServer(VezEdaviv::OndIPCClient::serverName(program, version));
}

TEST_F(RecogExportDlgTest, ExistingFileAndCancelWritesNothing)
{
    // Built from the default format, so this is the very path the export would write to.
    const QString path = m_settings.filePath();
    {
        // The inner block closes the file, so its three bytes are on disk before the dialog looks
        // for it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    dlg.show();
    {
        menustest::ModalAnswerer boxes;
        boxes.answer = QMessageBox::Cancel;
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Notenexport"));
        EXPECT_EQ(boxes.seen.first().text, QStringLiteral("Datei existiert bereits."));
        EXPECT_EQ(boxes.seen.first().informativeText,
                  QStringLiteral("Zieldatei '%1' ist bereits vorhanden.\n\nÜberschreiben?").arg(path));
    }
    // Cancelling the question cancels only the export: the dialog stays open, the old content
    // stays in place and no open choice is stored.
    EXPECT_TRUE(dlg.isVisible());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("gui/dialogs/RecogExportDlg/openAfterExport")));
}

// Three dialogs in a row share the stored settings. The first is cancelled and keeps only its
// geometry, the second is accepted and keeps the open choice as well, and the third shows that
// choice.
TEST_F(RecogExportDlgTest, KeepsGeometryAndTheOpenChoice)
{
    QByteArray geometry;
    {
        RecogExportDlg dlg(m_doc.get(), &m_settings);
        dlg.show();
        dlg.resize(900, 600);
        // Lets the new size take effect before Cancel stores the geometry.
        QCoreApplication::processEvents();
        child<QCheckBox>(dlg, "chkOpenAfterExport")->setChecked(true);
        QTest::mouseClick(button(dlg, QDialogButtonBox::Cancel), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        geometry = QSettings().value(QStringLiteral("gui/dialogs/RecogExportDlg/geometry")).toByteArray();
        EXPECT_FALSE(geometry.isEmpty());
        // Cancel keeps no open choice.
        EXPECT_FALSE(QSettings().contains(QStringLiteral("gui/dialogs/RecogExportDlg/openAfterExport")));
    }
    {
        RecogExportDlg dlg(m_doc.get(), &m_settings);
        EXPECT_EQ(dlg.size(), QSize(900, 600));
        // The tick set in the first dialog was lost with Cancel, so it is set again here. The
        // first dialog wrote no file either, so Ok meets no overwrite question.
        EXPECT_FALSE(child<QCheckBox>(dlg, "chkOpenAfterExport")->isChecked());
        child<QCheckBox>(dlg, "chkOpenAfterExport")->setChecked(true);
        dlg.show();
        menustest::UrlLog opened;
        // Sends file URLs to the log instead of the desktop, so no outside program starts and the
        // opened path can be compared.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        QTest::mouseClick(button(dlg, QDialogButtonBox::Ok), Qt::LeftButton);
        // The handler is removed while the log still exists; the log goes out of scope at the end
        // of this block.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(m_settings.filePath()));
    }
    RecogExportDlg dlg(m_doc.get(), &m_settings);
    EXPECT_TRUE(child<QCheckBox>(dlg, "chkOpenAfterExport")->isChecked());
}

// Through the main window's entry: a changed and accepted record becomes one
// undo step "Notenexport-Einstellungen"; Cancel leaves the transcription's.
TEST(RecogExportEntry, AcceptedChangeIsOneUndoStep)
{
    quantandinputscene::PanelScene scene;
    ASSERT_TRUE(scene.open(QString::fromLatin1(kTwoVoices)));
    RecogDoc* doc = scene.opened;
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QAction* action = scene.gui->guiDocManager()->action(GuiDocManager::ActExportScore);
    ASSERT_TRUE(action->isVisible());
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), QStringLiteral("&Noten..."));
    const RecogExportSettings before = doc->exportSettings();
    const int steps = doc->editor()->stepCount();
    const QString name = out.path() + QStringLiteral("/undo");

    struct Case
    {
        const char* what;
        bool ok;
        // Counted from the number of steps before the first case, not from the previous case.
        int stepsAfter;
    };
    // The cancelled case has to come first: it compares the record with the one taken before, and
    // the accepted case changes that record.
    const Case cases[] = {
        {"changed, cancelled", false, 0},
        {"changed, exported", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool seen = false;
        // Set up before the action is triggered, because trigger() returns only after the modal
        // dialog has closed. The captured locals therefore still exist when the answer runs.
        guitest::answerNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<RecogExportDlg*>(w);
            seen = dlg != nullptr;
            if (!dlg) {
                // Closes a window of another kind so that trigger() can return; the test then
                // fails on "seen" instead of hanging.
                w->close();
                return;
            }
            dlg->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(name);
            dlg->findChild<QLineEdit*>(QStringLiteral("edTitle"))->setText(QStringLiteral("Neuer Titel"));
            auto* box = dlg->findChild<QDialogButtonBox*>(QStringLiteral("buBox"));
            box->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            // If Ok did not close the dialog, for example after a failed export, it is rejected
            // here so that the modal loop ends.
            if (dlg->isVisible())
                dlg->reject();
        });
        action->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(doc->editor()->stepCount(), steps + c.stepsAfter);
        if (!c.ok)
            EXPECT_EQ(doc->exportSettings(), before);
    }
    EXPECT_EQ(quantandinputscene::PanelScene::undoText(doc), QStringLiteral("Notenexport-Einstellungen"));
    EXPECT_EQ(doc->exportSettings().title, QStringLiteral("Neuer Titel"));
    EXPECT_EQ(doc->exportSettings().fileName, name);
    EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".zrdx")));
    // Going back one step must restore title and file name together, which shows that both edits
    // were filed as a single step.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(doc->exportSettings(), before);
}

} // namespace recogexportdlgtest
