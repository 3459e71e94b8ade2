// The assistant's pages "Layout" and "Export" inside the main window: the
// steps their controls file, when the preview is rebuilt, the export to the
// three formats read back, the overwrite question, opening the written file
// and the hand-over to the notation program.
#include "../../vezEdaviv/ipc/OndIPCTestSupport.h"
#include "AssistantScene.h"
#include "HandClock.h"
#include "ScoreReadBack.h"
#include "UrlRecorder.h"
#include "Wait.h"

#include "api/Zoreduv.h"
#include "dialogs/ScoreMiniPreview.h"
#include "edit/RecogOpSettings.h"
#include "export/NotationProgram.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "ipc/OndIPCZovadavClient.h"
#include "scoreedit/ZoreduvDoc.h"
#include "utility/ClockDelay.h"

#include "Wait.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocalServer>
#include <QPageSize>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

using assistanttest::AssistantFixture;

// Fixture for tests that drive the real page controls and then compare three things: the export
// settings held by the project, the undo history, and the file on disk. Tests open a project
// first, bring up a page with showPage(), and call previewDone() before they export or compare
// preview documents. The project under test is the inherited member opened, which the tests copy
// into a local doc.
class AssistantExportPagesTest : public AssistantFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the target folder is checked. Without a valid
        // folder the paths built from m_out would point elsewhere, so the test ends here.
        AssistantFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
    }
    // Opens a project whose score file goes to m_out/name (chord symbols
    // off, so that the score holds only the notes); see open().
    ::testing::AssertionResult openForExport(const QString& name, int format = RecogExportSettings::ScoreFormat)
    {
        // The base name carries no extension. The settings add it in filePath() according to the
        // format, so "lied" with the score format becomes "lied.zrdx".
        const QString base = m_out.path() + QLatin1Char('/') + name;
        // The lambda captures base and format by reference, so it may only run while open() is
        // still on the stack.
        return open(assistanttest::twoVoices(), [&](RecogDoc& d) {
            d.exportSettings().fileName = base;
            d.exportSettings().format = format;
            d.exportSettings().harmonies = false;
        });
    }
    // Waits until the preview shows the complete score of the current settings.
    ::testing::AssertionResult previewDone()
    {
        // The condition is polled for up to 10000 ms. It turns true once the exporter no longer
        // reports a pending update.
        const ::testing::AssertionResult built = testsupport::waitTrue(
            "the preview is up to date", [this] { return !assistant()->exporter()->needsUpdate(); }, 10000);
        if (!built)
            return built;
        // An exporter that is up to date does not prove that a score is shown, so the document is
        // checked separately. Callers may use preview()->doc() after a success.
        if (!assistant()->preview()->doc())
            return ::testing::AssertionFailure() << "the preview shows no score";
        return ::testing::AssertionSuccess();
    }

    // Each test gets its own fixture object and so its own folder, which QTemporaryDir deletes
    // with its contents at the end. Files of one test therefore never count as existing targets in
    // another.
    QTemporaryDir m_out;
};

// Sizes are stored in hundredths of a millimetre: A5 is 148 x 210 mm, so 14800.0 and 21000.0 are
// expected exactly. A size converted from whole points would miss these values by a fraction.
TEST_F(AssistantExportPagesTest, PaperFormatStoresWholeMillimetresAndShowsNoEntryForOthers)
{
    ASSERT_TRUE(openForExport(QStringLiteral("papier")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Layout"));
    auto* page = child<QComboBox>("cbPageFormat");
    ASSERT_EQ(page->count(), 8);
    EXPECT_EQ(page->itemText(1), QPageSize::name(QPageSize::A5));
    EXPECT_EQ(page->currentIndex(), 0); // A4

    // Setting the index from code makes Qt emit currentIndexChanged but not activated, so the step
    // expected below has to come from the former.
    page->setCurrentIndex(1);
    EXPECT_EQ(doc->exportSettings().pageWidth, 14800.0);
    EXPECT_EQ(doc->exportSettings().pageHeight, 21000.0);
    EXPECT_EQ(undoText(doc), QStringLiteral("Layout"));
    EXPECT_EQ(page->currentIndex(), 1);

    // A size of no listed format (say from the export dialog) selects nothing.
    RecogExportSettings custom = doc->exportSettings();
    // Only the width changes; the height stays at the 21000 of A5. The result, 200 x 210 mm,
    // matches no entry.
    custom.pageWidth = 20000.0;
    RecogSel sel;
    // The change goes through the editor and not through the combo box, so this checks the other
    // direction: the page has to follow a step that was filed elsewhere.
    doc->editor()->execOpChanged(new RecogOpRecogExportSett(doc, sel, custom), QStringLiteral("Notenexport"), &sel);
    // An index of -1 is the combo box's state for "nothing selected". Keeping entry 1 would claim
    // A5 for a page that is 200 mm wide.
    EXPECT_EQ(page->currentIndex(), -1);
    // Undo gives A5 back.
    doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
    EXPECT_EQ(page->currentIndex(), 1);
}

// An extension typed behind the name is taken out of the name again and turned into format and
// subformat. The mixed case of ".PDF" and ".Mxl" shows that upper and lower case make no
// difference.
TEST_F(AssistantExportPagesTest, TypedExtensionChoosesTheFormatAndLeavesTheName)
{
    ASSERT_TRUE(openForExport(QStringLiteral("lied")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    auto* name = child<QLineEdit>("edExportFileName");
    const QString base = m_out.path() + QStringLiteral("/lied");
    EXPECT_EQ(name->text(), base);
    EXPECT_TRUE(child<QRadioButton>("rbFormatScoreXml")->isChecked());
    EXPECT_EQ(child<QRadioButton>("rbFormatScoreXml")->text(), QStringLiteral("&Zovadav (Partitur-XML)"));

    struct Case
    {
        const char* typed;
        int format;
        int subformat;
        const char* radio;
    };
    // The order matters: the project starts in the score format, so ".zrdx" comes last, where it
    // has to switch back from MusicXML. As the first row it would pass without any change.
    // Subformat 1 of ".Mxl" is the entry "mxl" of the subformat box.
    const Case cases[] = {
        {".PDF", RecogExportSettings::PdfFormat, 0, "rbFormatPDF"},
        {".Mxl", RecogExportSettings::MusicXmlFormat, 1, "rbFormatMusicXML"},
        {".zrdx", RecogExportSettings::ScoreFormat, 0, "rbFormatScoreXml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        name->setFocus();
        // Moves the cursor behind the last character and drops any selection, so the typed text is
        // appended. With the text still selected, the first key would replace the whole name.
        name->end(false);
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        EXPECT_EQ(doc->exportSettings().format, c.format);
        EXPECT_EQ(doc->exportSettings().currentSubformat(), c.subformat);
        EXPECT_EQ(doc->exportSettings().fileName, base);
        // The field itself must be back at the base name too, since the next row types its
        // extension behind whatever stands there.
        EXPECT_EQ(name->text(), base);
        EXPECT_TRUE(child<QRadioButton>(c.radio)->isChecked());
        EXPECT_EQ(undoText(doc), QStringLiteral("Exportname"));
    }
    // A name without extension keeps the chosen format.
    name->end(false);
    // The last row left the score format chosen, so "lied" plus "2" has to give the path
    // "lied2.zrdx".
    QTest::keyClicks(name, QStringLiteral("2"));
    EXPECT_EQ(doc->exportSettings().format, int(RecogExportSettings::ScoreFormat));
    EXPECT_EQ(doc->exportSettings().filePath(), base + QStringLiteral("2.zrdx"));
}

// The subformat box can be used only while MusicXML is chosen, but its value must outlive a detour
// through another format. The test picks "mxl", switches to PDF and comes back.
TEST_F(AssistantExportPagesTest, MusicXmlSubformatSurvivesAFormatSwitch)
{
    ASSERT_TRUE(openForExport(QStringLiteral("wechsel")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    auto* sub = child<QComboBox>("cbSubformatMusicXML");
    EXPECT_EQ(sub->count(), 3);
    EXPECT_EQ(sub->itemText(0), QStringLiteral("musicxml"));
    EXPECT_EQ(sub->itemText(1), QStringLiteral("mxl"));
    EXPECT_EQ(sub->itemText(2), QStringLiteral("xml"));
    EXPECT_FALSE(sub->isEnabled());

    clickBox(child<QRadioButton>("rbFormatMusicXML"));
    EXPECT_TRUE(sub->isEnabled());
    sub->setCurrentIndex(1);
    EXPECT_EQ(undoText(doc), QStringLiteral("Exportformat"));
    EXPECT_TRUE(doc->exportSettings().filePath().endsWith(QStringLiteral(".mxl")));
    clickBox(child<QRadioButton>("rbFormatPDF"));
    EXPECT_FALSE(sub->isEnabled());
    EXPECT_TRUE(doc->exportSettings().filePath().endsWith(QStringLiteral(".pdf")));
    clickBox(child<QRadioButton>("rbFormatMusicXML"));
    // Index 1 is "mxl", picked before the switch to PDF. Settings, box and file path are checked
    // separately, because each could fall back to entry 0 by itself.
    EXPECT_EQ(doc->exportSettings().subformats.value(1), 1);
    EXPECT_EQ(sub->currentText(), QStringLiteral("mxl"));
    EXPECT_TRUE(doc->exportSettings().filePath().endsWith(QStringLiteral(".mxl")));
}

// Each row makes one change through a control and expects exactly one new step with the given
// description. Rows that type text send a single character, so one key press stands for one step.
TEST_F(AssistantExportPagesTest, EveryControlChangeIsOneStepWithItsDescription)
{
    ASSERT_TRUE(openForExport(QStringLiteral("schritte")));
    RecogDoc* doc = opened;
    struct Case
    {
        const char* page;
        const char* what;
        std::function<void()> change;
        const char* description;
        std::function<bool(const RecogExportSettings&)> done;
    };
    // The rows build on each other. Chord symbols were switched off by openForExport(), and a
    // checkable QGroupBox disables its children while it is unchecked, so rows for controls inside
    // such a box have to follow the one that checks it. The controls are looked up inside the
    // lambdas, which run after showPage().
    const Case cases[] = {
        {"Layout", "title", [&]() { QTest::keyClicks(child<QLineEdit>("edTitle"), QStringLiteral("X")); }, "Layout",
         [](const RecogExportSettings& s) { return s.title.contains(QLatin1Char('X')); }},
        {"Layout", "landscape", [&]() { clickBox(child<QRadioButton>("rbLandscape")); },
         "Layout", [](const RecogExportSettings& s) { return s.landscape; }},
        {"Layout", "uniform bars", [&]() { clickBox(child<QRadioButton>("rbFillUniform")); },
         "Layout", [](const RecogExportSettings& s) { return s.fillUniform; }},
        {"Layout", "bars per system", [&]() { child<QSpinBox>("spBarsPerSys")->setValue(3); }, "Layout",
         [](const RecogExportSettings& s) { return s.barsPerSystem == 3; }},
        {"Layout", "distance on top", [&]() { child<QSpinBox>("spSysDistTop1")->setValue(-7); }, "Layout",
         [](const RecogExportSettings& s) { return s.sysDistTop == -7; }},
        {"Layout", "distance between", [&]() { child<QSpinBox>("spSysDistBetween")->setValue(12); }, "Layout",
         [](const RecogExportSettings& s) { return s.sysDistBetween == 12; }},
        {"Layout", "bar numbers", [&]() { clickBox(child<QCheckBox>("chkBarNumbers")); },
         "Layout", [](const RecogExportSettings& s) { return !s.barNumbers; }},
        {"Noten", "chord symbols", [&]() { child<QGroupBox>("grpHarm")->setChecked(true); }, "Layout",
         [](const RecogExportSettings& s) { return s.harmonies; }},
        {"Noten", "chord size", [&]() { child<QSpinBox>("spHarmSize")->setValue(14); }, "Layout",
         [](const RecogExportSettings& s) { return s.harmSize == 14; }},
        {"Noten", "only changes", [&]() { clickBox(child<QCheckBox>("chkHarmOnlyChanges")); },
         "Layout", [](const RecogExportSettings& s) { return !s.harmOnlyChanges; }},
        {"Noten", "tempo", [&]() { clickBox(child<QRadioButton>("rbTempoDynamic")); },
         "Tempo", [](const RecogExportSettings& s) { return s.tempoDynamic; }},
        {"Export", "format", [&]() { clickBox(child<QRadioButton>("rbFormatPDF")); },
         "Exportformat", [](const RecogExportSettings& s) { return s.format == RecogExportSettings::PdfFormat; }},
        {"Export", "name", [&]() { QTest::keyClicks(child<QLineEdit>("edExportFileName"), QStringLiteral("b")); },
         "Exportname", [](const RecogExportSettings& s) { return s.fileName.endsWith(QStringLiteral("schritteb")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPage(QString::fromLatin1(c.page));
        // This must be a copy. A reference would follow the settings through change and undo, and
        // the comparison with before would then hold whatever happened.
        const RecogExportSettings before = doc->exportSettings();
        const int steps = doc->editor()->stepCount();
        c.change();
        EXPECT_EQ(doc->editor()->stepCount(), steps + 1);
        EXPECT_EQ(undoText(doc), QString::fromUtf8(c.description));
        EXPECT_TRUE(c.done(doc->exportSettings()));
        // Undo and redo reach the project through the working copy.
        doc->editor()->setIndex(doc->editor()->index() - 1, nullptr);
        EXPECT_EQ(doc->exportSettings(), before);
        // Redo leaves the change in place for the following rows. That is also why the uniform
        // bars are still chosen after the loop, when the count's spin box is checked.
        doc->editor()->setIndex(doc->editor()->index() + 1, nullptr);
        EXPECT_TRUE(c.done(doc->exportSettings()));
    }
    // Uniform bars enable their count.
    EXPECT_TRUE(child<QSpinBox>("spBarsPerSys")->isEnabled());
}

// A title change is held back for 500 ms before the preview is rebuilt, while the page number box
// rebuilds it within the click. A rebuild shows as a different document pointer in the preview.
TEST_F(AssistantExportPagesTest, TitleWaitsHalfASecondPageNumbersRebuildAtOnce)
{
    ASSERT_TRUE(openForExport(QStringLiteral("vorschau")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Layout"));
    ASSERT_TRUE(previewDone());
    ZoreduvDoc* shown = assistant()->preview()->doc();

    // The delay runs on the program's clock, which the test moves.
    testsupport::HandClock clock;
    // check() makes the delay look at the clock right away, so the test can probe both sides of
    // the limit without real waiting.
    VezEdaviv::ClockDelay* delay = assistant()->previewTimer();
    auto* title = child<QLineEdit>("edTitle");
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("Neu"));
    QCoreApplication::processEvents();
    // A finishing run of the transcription would hold the rebuild back.
    ONDIVO_ASSERT_WAIT_TRUE(!doc->editor()->isFinishing(), 20000);
    EXPECT_TRUE(delay->isActive());
    // One millisecond short of the limit: the old document must still be shown and the update
    // still be pending.
    clock.advanceMs(499);
    delay->check();
    EXPECT_EQ(assistant()->preview()->doc(), shown);
    EXPECT_TRUE(assistant()->exporter()->needsUpdate());
    // 499 + 1 reaches the 500 ms, so this check() has to rebuild before it returns and leave the
    // delay inactive.
    clock.advanceMs(1);
    delay->check();
    EXPECT_NE(assistant()->preview()->doc(), shown);
    EXPECT_FALSE(assistant()->exporter()->needsUpdate());
    EXPECT_FALSE(delay->isActive());

    // The pointer is taken anew because the title has just replaced the document. Against the
    // older one, the next comparison could pass without a rebuild.
    shown = assistant()->preview()->doc();
    clickBox(child<QCheckBox>("chkPageNumbers"));
    EXPECT_NE(assistant()->preview()->doc(), shown);
    EXPECT_FALSE(assistant()->exporter()->needsUpdate());
}

// One project is exported three times in a row, so each round also shows that the export before it
// left the exporter usable. The first row clicks the format that is already set.
TEST_F(AssistantExportPagesTest, ExportsEachFormatAndTheFileReadsBack)
{
    struct Case
    {
        const char* radio;
        int subformat;
        const char* extension;
    };
    const Case cases[] = {
        {"rbFormatScoreXml", 0, ".zrdx"},
        {"rbFormatMusicXML", 0, ".musicxml"},
        {"rbFormatPDF", 0, ".pdf"},
    };
    ASSERT_TRUE(openForExport(QStringLiteral("stueck")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        clickBox(child<QRadioButton>(c.radio));
        const QString path = m_out.path() + QStringLiteral("/stueck") + QLatin1String(c.extension);
        EXPECT_EQ(doc->exportSettings().filePath(), path);
        ASSERT_TRUE(previewDone());
        auto* button = child<QToolButton>("buExport");
        ASSERT_TRUE(button->isEnabled());
        {
            // The answerer has to exist before the click, because a modal box would otherwise hold
            // up the test inside mouseClick(). The block ends its life before the next round.
            menustest::ModalAnswerer boxes;
            QTest::mouseClick(button, Qt::LeftButton);
            // A fatal check, since first() on an empty list is not allowed.
            ASSERT_EQ(boxes.seen.size(), 1);
            EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Notenexport"));
            EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Information)
                << boxes.seen.first().text.toStdString();
            EXPECT_EQ(boxes.seen.first().text,
                      QStringLiteral("Datei 'stueck%1' erfolgreich exportiert.").arg(QLatin1String(c.extension)));
        }
        // After an export the exporter has to be back in preview mode, or the pages would go on
        // working with the export's state.
        EXPECT_TRUE(assistant()->exporter()->previewMode());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The PDF is checked only by its signature at the start of the file; the other two formats
        // are checked for their notes.
        if (QLatin1String(c.extension) == QLatin1String(".pdf")) {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
        } else if (QLatin1String(c.extension) == QLatin1String(".musicxml")) {
            EXPECT_TRUE(bytes.contains("<score-partwise"));
            // Five notes in the treble, two in the bass.
            EXPECT_EQ(bytes.count("<pitch>"), 7);
        } else {
            Zoreduv* library = m_kernel->zoreduv();
            ZoreduvDoc* reopened = library->openDoc(path);
            ASSERT_NE(reopened, nullptr) << library->lastError().toStdString();
            const auto pitches = scorereadback::pitchesByVoice(*reopened);
            // The five treble notes are found under (0, 0) and the two bass notes under (1, 0),
            // together the seven pitches counted in the MusicXML file.
            EXPECT_EQ(pitches.value(qMakePair(0, 0)), (QVector<int>{72, 74, 76, 77, 79}));
            EXPECT_EQ(pitches.value(qMakePair(1, 0)), (QVector<int>{48, 43}));
            library->closeDoc(reopened);
        }
    }
}

// The same export runs twice on an existing file, first answered with Cancel and then with OK. The
// old content "alt" serves as the mark that tells whether the file was touched.
TEST_F(AssistantExportPagesTest, ExistingTargetAndCancelWritesNothing)
{
    ASSERT_TRUE(openForExport(QStringLiteral("alt")));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    const QString path = doc->exportSettings().filePath();
    {
        // The block closes the file, and so flushes it, before the export looks at the target.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    ASSERT_TRUE(previewDone());
    {
        menustest::ModalAnswerer boxes;
        boxes.answer = QMessageBox::Cancel;
        QTest::mouseClick(child<QToolButton>("buExport"), Qt::LeftButton);
        // Exactly one box: after Cancel neither a success nor an error message may follow the
        // question.
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Notenexport"));
        EXPECT_EQ(boxes.seen.first().text, QStringLiteral("Datei existiert bereits."));
        EXPECT_EQ(boxes.seen.first().informativeText,
                  QStringLiteral("Zieldatei '%1' ist bereits vorhanden.\n\nÜberschreiben?").arg(path));
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
    EXPECT_TRUE(assistant()->exporter()->previewMode());

    // OK overwrites.
    {
        menustest::ModalAnswerer boxes;
        boxes.answer = QMessageBox::Ok;
        QTest::mouseClick(child<QToolButton>("buExport"), Qt::LeftButton);
        // Two boxes with the same title: the overwrite question and then the message about the
        // result. The answerer gives OK to both.
        EXPECT_EQ(boxes.titles(), QStringList({QStringLiteral("Notenexport"), QStringLiteral("Notenexport")}));
    }
    // The file is still open and read to its end from the check above. It has to be closed first,
    // since open() fails on an open QFile, and reopening starts at the beginning again.
    old.close();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_NE(old.readAll(), QByteArray("alt"));
}

TEST_F(AssistantExportPagesTest, OpenAfterExportHandsTheFileToTheDesktopWithoutABox)
{
    ASSERT_TRUE(openForExport(QStringLiteral("offen"), RecogExportSettings::PdfFormat));
    // Taken here because the local recorder further down is also called opened and hides the
    // fixture's member from there on. In the same way the check box hides the method open().
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    auto* open = child<QCheckBox>("chkOpenAfterExport");
    EXPECT_FALSE(open->isChecked());
    clickBox(open);
    EXPECT_TRUE(open->isChecked());
    // The choice must reach the stored program settings with the click itself, not only when an
    // export runs.
    EXPECT_TRUE(QSettings().value(QStringLiteral("gui/mainWidgetLight/openAfterExport")).toBool());
    ASSERT_TRUE(previewDone());

    assistanttest::UrlRecorder opened;
    // From here on Qt passes URLs with the scheme "file" to the recorder's slot "open" and starts
    // no desktop program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(child<QToolButton>("buExport"), Qt::LeftButton);
        // The streamed text is evaluated only if the expectation fails, that is, when the list has
        // an entry, so first() is never called on an empty list.
        EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.first().text.toStdString();
    }
    // The recorder is a local object, so it is unregistered before it goes out of scope. This
    // stands before the ASSERT below, which would leave the test early and skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl::fromLocalFile(doc->exportSettings().filePath()));
    EXPECT_TRUE(QFileInfo::exists(doc->exportSettings().filePath()));
}

TEST_F(AssistantExportPagesTest, FailedExportShowsTheExportersMessage)
{
    // Calls open() directly, because openForExport() would put the folder in front of the name,
    // and a name without a path is what makes this export fail.
    ASSERT_TRUE(open(assistanttest::twoVoices(), [](RecogDoc& d) {
        d.exportSettings().fileName = QStringLiteral("nur-ein-name");
        d.exportSettings().harmonies = false;
    }));
    RecogDoc* doc = opened;
    showPage(QStringLiteral("Export"));
    ASSERT_TRUE(previewDone());
    // Counted after the preview is complete, so that only steps filed by the failed export could
    // change the number.
    const int steps = doc->editor()->stepCount();
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(child<QToolButton>("buExport"), Qt::LeftButton);
        ASSERT_EQ(boxes.seen.size(), 1);
        EXPECT_EQ(boxes.seen.first().title, QStringLiteral("Notenexport"));
        EXPECT_EQ(boxes.seen.first().icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.seen.first().text, QStringLiteral("Fehler: Der Dateiname muss eine Pfadangabe enthalten."));
    }
    EXPECT_EQ(doc->editor()->stepCount(), steps);
    EXPECT_TRUE(assistant()->exporter()->previewMode());
}

// "Nach Zovadav übernehmen" hands the score to the notation program, played
// by the stand-in peer of the inter-program message tests.
TEST_F(AssistantExportPagesTest, HandOverReachesTheNotationProgram)
{
    const QString program = QString::fromLatin1(NotationProgram::registryName);
    // Twelve random hex digits behind the "v" give each run its own server name, so the messages
    // cannot reach a running notation program or the peer of a parallel test.
    const QString version = QStringLiteral("v") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString seen = m_out.path() + QStringLiteral("/seen");
    ASSERT_TRUE(QDir().mkpath(seen));
    ondIPCTest::PeerProcess peer(m_configDir, program, version, {QStringLiteral("--copy-opened-to=") + seen});
    // The peer has to be listening before the button is clicked, so that the hand-over finds a
    // partner under this name and version.
    ASSERT_TRUE(peer.waitListening());

    ASSERT_TRUE(openForExport(QStringLiteral("uebergabe")));
    RecogDoc* doc = opened;
    ASSERT_TRUE(previewDone());
    auto* button = child<QAbstractButton>("buZovadav");
    ASSERT_TRUE(button->isEnabled());
    {
        menustest::ModalAnswerer boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.first().text.toStdString();
    }
    EXPECT_TRUE(assistant()->exporter()->previewMode());
    // The export page's file name plays no part.
    EXPECT_FALSE(QFileInfo::exists(doc->exportSettings().filePath()));

    Zoreduv* library = m_kernel->zoreduv();
    // The peer's copy in the folder seen is read, not the file that was handed over. Its name is
    // "temp0.zrdx" and not "uebergabe", as the score travels in a file of its own.
    ZoreduvDoc* sent = library->openDoc(seen + QStringLiteral("/temp0.zrdx"));
    ASSERT_NE(sent, nullptr) << library->lastError().toStdString();
    EXPECT_EQ(scorereadback::pitchesByVoice(*sent).value(qMakePair(1, 0)), (QVector<int>{48, 43}));
    library->closeDoc(sent);

    // Connects with the same program name and version as the peer, which leads to the same server.
    VezEdaviv::OndIPCZovadavClient client(program, version);
    ASSERT_TRUE(client.tryConnect()) << client.lastError().toStdString();
    VezEdaviv::OndIPCCommand quit;
    quit.command = 99;
    client.sendCommand(quit);
    // Waits for the peer's end and expects exit code 0, so a peer that broke down after copying
    // the file still fails the test.
    EXPECT_EQ(peer.finish(), 0);
    // Comes after the peer has ended: it clears what may be left of the server name, on Unix the
    // socket file, which would otherwise pile up with a new name in every run.
    QLocalServer::removeServer(VezEdaviv::OndIPCClient::serverName(program, version));
}
