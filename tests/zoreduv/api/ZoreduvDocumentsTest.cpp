// The library's document entry points: the error table, the empty-score
// templates, the open-document list, saving in every kind with its loss count,
// keep-path and system range, failed saves, and the ".bak" copy.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "api/ZoreduvDocSteps.h"
#include "api/ZoreduvImpl.h"
#include "base/ScoreStyleData.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/CWedgeObj.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// An unreadable file and an empty one both give an empty array, so comparing two reads proves
// something only when one side is known to hold data; FailedSaveLeavesTheOldFile asserts that
// first.
QByteArray documentsTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates what was there, and a short write counts as a failure.
bool documentsTestWrite(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The message handler is a free function with no object to store into, so the list is a
// function-local static. It lives as long as the process and is shared by the tests, which is why
// SetUp clears it.
QStringList& documentsTestMessages()
{
    static QStringList messages;
    return messages;
}

void documentsTestCapture(const QString& text)
{
    documentsTestMessages().append(text);
}

// Gives each test its own folder and its own German library. The message handler is exchanged
// before the library exists and put back after it is gone, so whatever the library reports in
// between lands in documentsTestMessages.
class ZoreduvDocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A library left alive by an earlier test would show here, before a second one is made
        // beside it.
        ASSERT_EQ(Zoreduv::instanceCount(), 0);
        ASSERT_TRUE(m_dir.isValid());
        documentsTestMessages().clear();
        m_previous = ScoreFileContainer::setMessageHandler(&documentsTestCapture);
        // The language matters to the tests: the expected error texts are German, and the empty
        // score comes from the German template with A4 paper.
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }

    // The library goes first because it closes its open documents while being destroyed, and
    // messages from that should still reach the capture. A test may have reset m_lib already; a
    // second reset does nothing.
    void TearDown() override
    {
        m_lib.reset();
        ScoreFileContainer::setMessageHandler(m_previous);
    }

    // Names a place in the folder without creating anything, so it serves for missing files as
    // well.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A score file of the given systems in the compact text form, opened through the library.
    ZoreduvDoc* openText(const QStringList& systems, const QString& name = QStringLiteral("source.zrdx"))
    {
        // This score is a throwaway that dies on return; the document handed out is a second
        // object, read back from the file and owned by the library.
        std::unique_ptr<Score> score = scoreCommandTestScore(systems);
        score->ArrangeSystems(true);
        // SaveScoreFile is given no kind, so the field is set beforehand.
        score->fileType = Zoreduv::FileScoreXml;
        const QString file = path(name);
        // The range -1, -1 stands for the whole score.
        if (!score->SaveScoreFile(file, -1, -1))
            return nullptr;
        // Null when opening fails, so callers assert the pointer before they pass it to score().
        // The document starts with the file as its path and with kind 11.
        return m_lib->openDoc(file);
    }

    // The reference is good until the document is closed, since closing deletes the score.
    static Score& score(ZoreduvDoc* doc) { return *ZoreduvDoc::score(doc); }

    // Declared before m_lib, so the folder outlives the library even without TearDown.
    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

const QStringList documentsTestTwoBars = { QStringLiteral("treble 4/4 c4 d e f | g1 |") };
// Counted from 0, c is system 0 and f is system 3, which is how the range tests address them.
const QStringList documentsTestFourSystems = {
    QStringLiteral("treble 4/4 c1 |"), QStringLiteral("treble d1 |"), QStringLiteral("treble e1 |"),
    QStringLiteral("treble f1 |"),
};

} // namespace

TEST_F(ZoreduvDocumentsTest, OpenFailuresLeaveTheirTexts)
{
    documentsTestWrite(path("empty.zrdx"), QByteArray());
    documentsTestWrite(path("notes.txt"), QByteArray("<score-partwise/>"));
    // The length is given because the text contains zero bytes: 8 bytes of signature and 4 zeros
    // make 12. The signature gets the file recognised as a legacy stream, so the failure comes
    // from reading it and not from the format check.
    documentsTestWrite(path("legacy.ond"), QByteArray("zrd3-v:a\0\0\0\0", 12));
    // Starts with the signature of a zip file, so it too is taken for a score file and fails only
    // in the reading.
    documentsTestWrite(path("broken.zrdx"), QByteArray("PK\x03\x04 not a zip at all"));

    struct Case {
        QString file;
        QString name;
        QString start;   // the expected text starts so; %1 is the path
    };
    // An empty name leaves the choice of kind to the file itself. The same notes.txt therefore
    // gives two errors: an import error under a MusicXML name, and an invalid format without one.
    const QList<Case> cases = {
        { path("missing.zrdx"), QString(),
          QStringLiteral("Datei konnte nicht geöffnet werden (nicht vorhanden oder ungültiges Format): %1") },
        { path("empty.zrdx"), QString(), QStringLiteral("Datei ist leer: %1") },
        // The name decides the kind: MusicXML, whatever the file's own extension.
        { path("notes.txt"), QStringLiteral("Lied.musicxml"), QStringLiteral("Fehler beim Importieren von %1:\n") },
        { path("notes.txt"), QString(),
          QStringLiteral("Datei konnte nicht geöffnet werden (nicht vorhanden oder ungültiges Format): %1") },
        { path("legacy.ond"), QString(), QStringLiteral("Fehler beim Lesen von Datei %1: ") },
        { path("broken.zrdx"), QString(), QStringLiteral("Fehler beim Lesen von Datei %1: ") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_lib->openDoc(c.file, c.name), nullptr) << c.file.toStdString();
        // Compared by its beginning, because reading and import errors add their own details after
        // the fixed part.
        EXPECT_TRUE(m_lib->lastError().startsWith(c.start.arg(c.file)))
            << c.file.toStdString() << ": " << m_lib->lastError().toStdString();
    }
    // The style list is gathered from the open documents, so an empty list shows that no failed
    // open left one behind.
    EXPECT_TRUE(m_lib->docStyles().isEmpty()) << "no document was kept";

    EXPECT_EQ(m_lib->importMidiFile(path("song.mid")), nullptr);
    // The file song.mid does not exist either, yet the error speaks of the import module, not of
    // the file.
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("Das MIDI-Import Programmmodul konnte nicht geladen werden"));
    // The PDF plug-in beside the program refuses what it cannot read.
    EXPECT_EQ(m_lib->openPdfDoc(path("song.pdf")), nullptr);
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("PDF-Datei %1 nicht gefunden oder nicht lesbar").arg(path("song.pdf")));
}

TEST_F(ZoreduvDocumentsTest, SaveFailuresLeaveTheirTexts)
{
    ZoreduvDoc* doc = m_lib->createEmptyDoc(QStringLiteral("doc"));
    ASSERT_NE(doc, nullptr);
    const QString target = path("out.zrdx");
    // A Python home that does not exist: the library has no Python.
    m_lib->setSpecialDir(Zoreduv::SpecialDirPythonHome, path("no-python-here"));

    struct Case {
        int kind;
        QString text;
    };
    // The numbers 80 to 82 are export kinds with a text of their own. The rest are no kinds to
    // save in: the other tests save kinds 5, 6 and 8 to 11, and 4, 7 and 12 are the gaps and the
    // end of that row.
    const QList<Case> cases = {
        { 82, QStringLiteral("Implemetationsfehler: Die Zoreduv unterstützt keinen MIDI-Export. Kann über die zezerer "
                             "('OndFileSaveMidiQ') realisiert werden.") },
        { 80, QStringLiteral("Fehler beim MusicXML-Export: Python-Installation nicht vorhanden. Bitte deinstallieren "
                             "Sie das Programm und installieren Sie es erneut, um das Problem zu beheben.") },
        { 81, QStringLiteral("Fehler beim MusicXML-Export: Python-Installation nicht vorhanden. Bitte deinstallieren "
                             "Sie das Programm und installieren Sie es erneut, um das Problem zu beheben.") },
        { 0, QStringLiteral("Unbekannter Fehler") },
        { 4, QStringLiteral("Unbekannter Fehler") },
        { 7, QStringLiteral("Unbekannter Fehler") },
        { 12, QStringLiteral("Unbekannter Fehler") },
        { 79, QStringLiteral("Unbekannter Fehler") },
        { 83, QStringLiteral("Unbekannter Fehler") },
    };
    for (const Case& c : cases) {
        // Starts at a value that is neither 0 nor a likely count, so the 0 expected below proves
        // that a failed save sets the counter too.
        int lost = 7;
        // The cast lets numbers through that have no enumerator.
        EXPECT_FALSE(m_lib->saveDoc(doc, target, Zoreduv::filetypezovadav(c.kind), &lost)) << c.kind;
        EXPECT_EQ(m_lib->lastError(), c.text) << c.kind;
        EXPECT_EQ(lost, 0) << c.kind;
        EXPECT_FALSE(QFile::exists(target)) << c.kind;
    }
    // No keep-path was asked for, so a successful save would have changed both; a failed one must
    // leave path and kind alone.
    EXPECT_EQ(score(doc).pathName, QStringLiteral("doc"));
    EXPECT_EQ(score(doc).fileType, 11);

    // A closed document is no longer known.
    m_lib->closeDoc(doc);
    // The pointer dangles from here on. The library has to refuse by comparing it with its list,
    // before it reads anything through it, and score(doc) must not be used any more.
    EXPECT_FALSE(m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml));
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("Die abzuspeichernde Partitur ist nicht als geöffnet bekannt"));
    EXPECT_FALSE(m_lib->saveSingle(doc, target, Zoreduv::FileScoreXml));
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("Die abzuspeichernde Partitur ist nicht als geöffnet bekannt"));
}

TEST_F(ZoreduvDocumentsTest, EmptyDocumentComesFromTheLanguagesTemplate)
{
    ZoreduvDoc* doc = m_lib->createEmptyDoc(QStringLiteral("doc"));
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    Score& s = score(doc);
    EXPECT_EQ(s.pathName, QStringLiteral("doc"));
    EXPECT_EQ(s.fileType, 11);
    // The paper tells which template was used: the German one has A4, the fallback below has
    // Letter.
    EXPECT_EQ(s.paperName, std::string("A4"));
    ASSERT_EQ(s.NSystems(), 1);
    ASSERT_EQ(s.System(0)->NStaves(), 1);
    ASSERT_EQ(s.System(0)->GetStave(0)->NVoices(), 1);
    EXPECT_EQ(s.layout.NStaveLayouts(), 1);
    EXPECT_TRUE(s.useAutoPlacement);
    EXPECT_TRUE(s.layout.slurTie.mayMoveTowardsHead);
    EXPECT_FALSE(s.layout.suppressCurlyBracketsSpanningOneStaff);
    EXPECT_FALSE(s.layout.suppressBracketsInOneStaffSystems);
    EXPECT_TRUE(s.layout.suppressBracketsInOneStaffSystemsSingle);
    // The template's own entry is not what counts: the new score carries the name of the running
    // library.
    EXPECT_EQ(QString::fromStdWString(s.encodingSoftware), m_lib->encodingSoftware());
    EXPECT_EQ(m_lib->findDoc(QStringLiteral("doc")), doc);
    // Just the first three signs are compared, so whatever the template has after them is left
    // open.
    EXPECT_EQ(scoretext::shape(*s.System(0)->GetStave(0)->GetVoice(0)).left(3), QStringLiteral("CKM"));
}

// Not a fixture test, because the fixture already holds a German library and this one needs its
// own with another language.
TEST(ZoreduvDocumentsTemplate, UnknownLanguageFallsBackToUs)
{
    ASSERT_EQ(Zoreduv::instanceCount(), 0);
    Zoreduv lib(QStringLiteral("xx"));
    ZoreduvDoc* doc = lib.createEmptyDoc(QStringLiteral("doc"));
    ASSERT_NE(doc, nullptr) << lib.lastError().toStdString();
    EXPECT_EQ(ZoreduvDoc::score(doc)->paperName, std::string("Letter"));
    EXPECT_EQ(ZoreduvDoc::score(doc)->pathName, QStringLiteral("doc"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/zoreduv/templates/empty-de.zrdx")));
    // Shows that the language really has no template; otherwise the Letter paper above would not
    // prove a fallback.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/zoreduv/templates/empty-xx.zrdx")));
}

TEST_F(ZoreduvDocumentsTest, DocumentFromTemplateKeepsOnlyTheFirstSystem)
{
    ZoreduvDoc* source = openText(documentsTestFourSystems, QStringLiteral("vorlage.zrdx"));
    ASSERT_NE(source, nullptr) << m_lib->lastError().toStdString();
    // The file stays on disk; the document is closed so that the template is read with no open
    // document of that path.
    m_lib->closeDoc(source);
    ZoreduvDoc* doc = m_lib->createDocFromTemplate(path("vorlage.zrdx"));
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(score(doc).NSystems(), 1);
    // The new document keeps the template's path as its name until it is saved elsewhere.
    EXPECT_EQ(score(doc).pathName, path("vorlage.zrdx"));
    EXPECT_EQ(score(doc).fileType, 11);
    EXPECT_EQ(m_lib->createDocFromTemplate(path("missing.zrdx")), nullptr);
}

// Opens one path twice and another once, then follows lookup, style list and closing. The steps
// build on each other: a is closed before a2 can be found, and the library is destroyed last.
TEST_F(ZoreduvDocumentsTest, OpenDocumentListFindsClosesAndDiesWithTheLibrary)
{
    ZoreduvDoc* a = openText(documentsTestTwoBars, QStringLiteral("a.zrdx"));
    ZoreduvDoc* b = openText(documentsTestTwoBars, QStringLiteral("b.zrdx"));
    // Opening a path that is already open gives a second document, not the first one again.
    ZoreduvDoc* a2 = m_lib->openDoc(path("a.zrdx"));
    ASSERT_TRUE(a && b && a2);
    EXPECT_EQ(m_lib->findDoc(path("a.zrdx")), a) << "the first one in list order";
    EXPECT_EQ(m_lib->findDoc(path("b.zrdx")), b);
    EXPECT_EQ(m_lib->findDoc(path("A.zrdx")), nullptr) << "compared with case";

    // One style, held by all three documents, is listed once.
    ASSERT_EQ(m_lib->docStyles().size(), 1);
    EXPECT_TRUE(m_lib->docStyles().first() == score(a).layout.style);
    // Changed directly in the score, without telling the library; the next docStyles() call sees
    // it, so the list is made from the documents at the time of the call.
    score(b).layout.style.FontName = QStringLiteral("Andere");
    ASSERT_EQ(m_lib->docStyles().size(), 2);
    EXPECT_TRUE(m_lib->docStyles().at(1) == score(b).layout.style);

    // The spy keeps its own record of signals, so it can be read after the document is gone.
    QSignalSpy destroying(a, &ZoreduvAbstractDoc::si_destroying);
    // Becomes null when the object is deleted, which shows the deletion without touching the stale
    // pointer.
    QPointer<ZoreduvDoc> guardA(a);
    m_lib->closeDoc(a);
    EXPECT_EQ(destroying.count(), 1);
    EXPECT_TRUE(guardA.isNull()) << "closing deletes the score and its document";
    // With the first one gone, the lookup by path moves on to the second document of the same
    // file.
    EXPECT_EQ(m_lib->findDoc(path("a.zrdx")), a2);

    // A document the library does not know: nothing happens, not even the signal.
    {
        // Has a document of its own but never entered the library's list. The unique_ptr still
        // owns it, so a closeDoc that deleted it would lead to a double delete at the end of the
        // block.
        std::unique_ptr<Score> stranger(new Score);
        QSignalSpy strangerSpy(stranger->zoreduvDoc, &ZoreduvAbstractDoc::si_destroying);
        m_lib->closeDoc(stranger->zoreduvDoc);
        m_lib->closeDoc(nullptr);
        EXPECT_EQ(strangerSpy.count(), 0);
        EXPECT_NE(stranger->zoreduvDoc, nullptr);
    }
    EXPECT_EQ(m_lib->findDoc(path("b.zrdx")), b);

    // The library closes what is still open when it is destroyed.
    QPointer<ZoreduvDoc> guardB(b);
    QSignalSpy destroyingB(b, &ZoreduvAbstractDoc::si_destroying);
    // Done by hand to watch the closing; the reset in TearDown then finds nothing to do.
    m_lib.reset();
    EXPECT_EQ(destroyingB.count(), 1);
    EXPECT_TRUE(guardB.isNull());
}

TEST_F(ZoreduvDocumentsTest, CurrentKindSaveAdoptsThePathUnlessKeepPath)
{
    ZoreduvDoc* doc = openText(documentsTestTwoBars);
    ASSERT_NE(doc, nullptr);
    Score& s = score(doc);
    // Set to the older kind 9 so that the two saves below differ visibly: the copy must leave 9,
    // the real save must turn it into 11.
    s.fileType = Zoreduv::FileScoreXml3;
    // Marks the document as modified, as the next line confirms, so that the saves have a state to
    // keep or to clear.
    doc->setModified(QString());
    ASSERT_TRUE(doc->modified());

    // A copy: path, kind and modified state stay.
    EXPECT_TRUE(m_lib->saveDoc(doc, path("copy.zrdx"), Zoreduv::FileScoreXml, nullptr, true, false));
    EXPECT_EQ(s.pathName, path("source.zrdx"));
    EXPECT_EQ(s.fileType, 9);
    EXPECT_TRUE(doc->modified());
    EXPECT_TRUE(QFile::exists(path("copy.zrdx")));

    EXPECT_TRUE(m_lib->saveDoc(doc, path("saved.zrdx"), Zoreduv::FileScoreXml));
    EXPECT_EQ(s.pathName, path("saved.zrdx"));
    EXPECT_EQ(s.fileType, 11);
    // A real save in the current kind clears the mark; the copy above did not.
    EXPECT_FALSE(doc->modified());

    // What was saved opens as the same music.
    const ScoreCommandTestDump before = scoreCommandTestDump(s);
    ZoreduvDoc* again = m_lib->openDoc(path("saved.zrdx"));
    ASSERT_NE(again, nullptr);
    // Just the model part of the dump is compared, which is the music and not the kept tree.
    EXPECT_EQ(scoreCommandTestDump(score(again)).model, before.model);
}

TEST_F(ZoreduvDocumentsTest, LegacyStreamSavedAndOpenedAgain)
{
    ZoreduvDoc* doc = openText(documentsTestTwoBars);
    ASSERT_NE(doc, nullptr);
    // Taken as text before the save, since the comparison after reopening is between two different
    // documents.
    const QStringList music = scoretext::compactSystems(score(doc));
    const QString target = path(QStringLiteral("stream.ond"));
    // Preset to -1, so the 0 below must have been written by the save.
    int lost = -1;
    ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::FileStream, &lost)) << m_lib->lastError().toStdString();
    EXPECT_EQ(lost, 0);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same signature that OpenFailuresLeaveTheirTexts puts before an unreadable body.
    EXPECT_EQ(file.read(8), QByteArray("zrd3-v:a"));
    file.close();

    ZoreduvDoc* again = m_lib->openDoc(target);
    ASSERT_NE(again, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(score(again).fileType, 5);
    EXPECT_EQ(scoretext::compactSystems(score(again)), music);
    // Nothing in it is placed automatically: the older file takes the current placement version.
    EXPECT_EQ(score(again).layout.autoPlacementVersion, 2);
    // A dump has two sides: the kept score tree and the one made from the model. A stream holds no
    // such tree, so their equality shows that the tree was built on opening.
    const ScoreCommandTestDump reopened = scoreCommandTestDump(score(again));
    EXPECT_EQ(reopened.kept.toStdString(), reopened.model.toStdString()) << "the score tree follows the model";
}

// Runs each older kind through three saves: without loss, with loss, and as a copy. Memory must be
// the same after the save, while path, kind and modified state depend on loss and on keep-path.
TEST_F(ZoreduvDocumentsTest, OlderKindsLeaveTheDocumentInMemoryAsItWas)
{
    for (int kind : { 10, 9, 8, 6 }) {
        SCOPED_TRACE(kind);
        // Every round writes and opens source.zrdx anew, so nothing carries over from the kind
        // before.
        ZoreduvDoc* doc = openText(documentsTestTwoBars);
        ASSERT_NE(doc, nullptr);
        Score& s = score(doc);
        doc->setModified(QString());
        const ScoreCommandTestDump before = scoreCommandTestDump(s);
        const QString target = path(QStringLiteral("old%1.zrdx").arg(kind));

        // Nothing lost: the document takes the path and the kind and is saved.
        int lost = -1;
        ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::filetypezovadav(kind), &lost));
        EXPECT_EQ(lost, 0);
        // Both sides of the dump must match here, stricter than for the current kind, whose save
        // may rewrite the kept tree.
        EXPECT_EQ(scoreCommandTestDump(s), before);
        EXPECT_EQ(s.pathName, target);
        EXPECT_EQ(s.fileType, kind);
        EXPECT_FALSE(doc->modified());
        ZoreduvDoc* reopened = m_lib->openDoc(target);
        ASSERT_NE(reopened, nullptr) << m_lib->lastError().toStdString();
        EXPECT_EQ(score(reopened).fileType, kind);
        m_lib->closeDoc(reopened);

        // A voice setting the older formats cannot hold: counted, the document stays unsaved.
        s.System(0)->GetStave(0)->GetVoice(0)->centerY = true;
        // The field was set in the model directly; this brings the kept tree into line, so that
        // the setting is part of what is saved and dumped.
        s.UpdateScoreNode(6);
        doc->setModified(QString());
        const ScoreCommandTestDump lossy = scoreCommandTestDump(s);
        ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::filetypezovadav(kind), &lost));
        // At least one: the exact count is left open.
        EXPECT_GE(lost, 1);
        EXPECT_EQ(scoreCommandTestDump(s), lossy);
        EXPECT_TRUE(s.System(0)->GetStave(0)->GetVoice(0)->centerY);
        // Clearing the mark would hide that the file lacks something the document has.
        EXPECT_TRUE(doc->modified());

        // As a copy the path and kind stay.
        ASSERT_TRUE(m_lib->saveDoc(doc, path("copy.zrdx"), Zoreduv::filetypezovadav(kind), &lost, true));
        EXPECT_EQ(s.pathName, target);
        m_lib->closeDoc(doc);
    }
}

TEST_F(ZoreduvDocumentsTest, OlderKindsMoveHairpinsOffExplicitBarlinesAndOpenWithTheirSpans)
{
    // The older kinds keep no drawing objects on explicit barlines and count
    // note ranges over notes and rests only: a hairpin on the barline comes
    // back on the next note, ending where it ended, and a hairpin across the
    // barline keeps its span.
    for (int kind : { int(Zoreduv::FileStream), int(Zoreduv::FileScoreXml1) }) {
        SCOPED_TRACE(kind);
        ZoreduvDoc* doc = openText({ QStringLiteral("treble 4/4 c4 d e f || g4 a b c' |") });
        ASSERT_NE(doc, nullptr);
        Score& s = score(doc);
        // The objects of this voice by index: 2 to 5 are c d e f, 6 is the barline, 7 to 10 are g
        // a b c'. The ranges below count in these objects, barline included.
        VozOvudo* voice = s.System(0)->GetStave(0)->GetVoice(0);
        NoteObj* barline = voice->GetNoteObj(6);
        ASSERT_EQ(barline->Type(), NoteObj::TypeExplicitBarline);
        auto* onBarline = new CWedgeObj(barline);
        // From 6, three objects on is 9.
        onBarline->SetNoteRange(3);   // to b
        barline->InsertDrawObj(onBarline);
        // The second argument makes it a decrescendo, so the two hairpins can be told apart after
        // reopening.
        auto* across = new CWedgeObj(voice->GetNoteObj(4), true);
        // From 4, three objects on is 7.
        across->SetNoteRange(3);      // from e over f and the barline to g
        voice->GetNoteObj(4)->InsertDrawObj(across);
        // Checks the starting position before any save, so that a later mismatch can be blamed on
        // the file and not on wrong indexes.
        ASSERT_EQ(onBarline->EndNote(), voice->GetNoteObj(9));
        ASSERT_EQ(across->EndNote(), voice->GetNoteObj(7));
        s.UpdateScoreNode(6);
        const QStringList music = scoretext::compactSystems(s);

        const QString target =
            path(kind == Zoreduv::FileStream ? QStringLiteral("hairpins.ond") : QStringLiteral("hairpins.zrdx"));
        int lost = -1;
        ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::filetypezovadav(kind), &lost, true))
            << m_lib->lastError().toStdString();
        // The document in memory keeps its hairpin on the barline (the save
        // puts the score back as it was, so its objects are looked up again).
        const NoteObj* kept = s.System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(6);
        ASSERT_EQ(kept->NDrawObjs(), 1);
        EXPECT_EQ(kept->GetDrawObj(0)->NoteRange(), 3);
        EXPECT_EQ(scoretext::compactSystems(s), music);

        ZoreduvDoc* again = m_lib->openDoc(target);
        ASSERT_NE(again, nullptr) << m_lib->lastError().toStdString();
        // The music without hairpins must come through whole; the hairpins are looked at one by
        // one below.
        EXPECT_EQ(scoretext::compactSystems(score(again)), music);
        VozOvudo* back = score(again).System(0)->GetStave(0)->GetVoice(0);
        EXPECT_EQ(back->GetNoteObj(6)->NDrawObjs(), 0);
        const NoteObj* g = back->GetNoteObj(7);
        ASSERT_EQ(g->NDrawObjs(), 1);
        const auto* moved = dynamic_cast<const CWedgeObj*>(g->GetDrawObj(0));
        ASSERT_NE(moved, nullptr);
        EXPECT_FALSE(moved->IsDecrescendo());
        // It used to run from 6 over 3 objects to 9. Starting at 7 it needs 2 to end on the same
        // b.
        EXPECT_EQ(moved->NoteRange(), 2);
        EXPECT_EQ(moved->EndNote(), back->GetNoteObj(9));
        const NoteObj* e = back->GetNoteObj(4);
        ASSERT_EQ(e->NDrawObjs(), 1);
        const auto* spanning = dynamic_cast<const CWedgeObj*>(e->GetDrawObj(0));
        ASSERT_NE(spanning, nullptr);
        EXPECT_TRUE(spanning->IsDecrescendo());
        // In the file the span counts 2, f and g, as the barline does not count there. Opening has
        // to turn that back into 3 objects, or the hairpin would stop at the barline.
        EXPECT_EQ(spanning->NoteRange(), 3);
        EXPECT_EQ(spanning->EndNote(), back->GetNoteObj(7));
        m_lib->closeDoc(again);
        m_lib->closeDoc(doc);
    }
}

TEST_F(ZoreduvDocumentsTest, SaveSystemsSavesTheClampedRangeAsACopy)
{
    ZoreduvDoc* doc = openText(documentsTestFourSystems);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(score(doc).NSystems(), 4);
    const ScoreCommandTestDump before = scoreCommandTestDump(score(doc));

    int lost = -1;
    // The range is out of bounds and in reverse. With four systems the 5 is clamped to 3, and the
    // ends 3 and 2 are taken as 2 to 3, which gives two systems.
    ASSERT_TRUE(m_lib->saveSystems(doc, path("part.zrdx"), 5, 2, Zoreduv::FileScoreXml, &lost));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(score(doc).pathName, path("source.zrdx"));
    // The kept tree is left out, since a save in the current kind may rewrite it.
    EXPECT_EQ(scoreCommandTestDump(score(doc)).model, before.model);

    ZoreduvDoc* part = m_lib->openDoc(path("part.zrdx"));
    ASSERT_NE(part, nullptr) << m_lib->lastError().toStdString();
    ASSERT_EQ(score(part).NSystems(), 2);
    // Systems 2 and 3 (counted from 0): the notes e and f.
    EXPECT_EQ(scoretext::shape(*score(part).System(0)->GetStave(0)->GetVoice(0)),
              scoretext::shape(*score(doc).System(2)->GetStave(0)->GetVoice(0)));
    EXPECT_EQ(scoretext::shape(*score(part).System(1)->GetStave(0)->GetVoice(0)),
              scoretext::shape(*score(doc).System(3)->GetStave(0)->GetVoice(0)));
}

TEST_F(ZoreduvDocumentsTest, SaveSystemsWritesTheRangeIntoALegacyStream)
{
    ZoreduvDoc* doc = openText(documentsTestFourSystems);
    ASSERT_NE(doc, nullptr);
    int lost = -1;
    // Both ends belong to the range: 1 to 2 gives two systems.
    ASSERT_TRUE(m_lib->saveSystems(doc, path("part.ond"), 1, 2, Zoreduv::FileStream, &lost))
        << m_lib->lastError().toStdString();
    ZoreduvDoc* part = m_lib->openDoc(path("part.ond"));
    ASSERT_NE(part, nullptr) << m_lib->lastError().toStdString();
    ASSERT_EQ(score(part).NSystems(), 2);
    EXPECT_EQ(scoretext::shape(*score(part).System(0)->GetStave(0)->GetVoice(0)),
              scoretext::shape(*score(doc).System(1)->GetStave(0)->GetVoice(0)));
    EXPECT_EQ(scoretext::shape(*score(part).System(1)->GetStave(0)->GetVoice(0)),
              scoretext::shape(*score(doc).System(2)->GetStave(0)->GetVoice(0)));

    // The range was used once: the next save of the stream holds every system.
    ASSERT_TRUE(m_lib->saveDoc(doc, path("whole.ond"), Zoreduv::FileStream, &lost, true));
    ZoreduvDoc* whole = m_lib->openDoc(path("whole.ond"));
    ASSERT_NE(whole, nullptr) << m_lib->lastError().toStdString();
    // A range left over from the save before would show as 2 here.
    EXPECT_EQ(score(whole).NSystems(), 4);
}

// Saves a score whose comment names a fixed style, opens it and compares the layout's style. A
// style that the layout names itself goes before the comment, the comment before the library's
// current style, and an incomplete or empty tag counts as no name.
TEST_F(ZoreduvDocumentsTest, OpeningTakesTheStyleTheCommentNames)
{
    const QStringList names = ZoreduvStyleRegistry::fixedStyleNames();
    // Indexes 1 and 2 are used below: 2 for the style in the comment, 1 for the one in the layout.
    ASSERT_GE(names.size(), 3);
    ScoreStyleData named;
    ZoreduvImpl::instance()->getFixedStyle(2, &named);
    ScoreStyleData current = ZoreduvImpl::instance()->styles().currentStyle();
    // If the two were equal, the cases could not tell a style that was taken from one that was
    // ignored.
    ASSERT_TRUE(named != current);

    struct Case {
        const char* what;
        QString comment;
        bool layoutNamesOne;
        bool takesNamed;
    };
    const Case cases[] = {
        {"tags in any letter case", QStringLiteral("Abend <Style>%1</STYLE> Lied").arg(names.at(2)), false, true},
        {"no closing tag", QStringLiteral("<style>%1").arg(names.at(2)), false, false},
        {"nothing between the tags", QStringLiteral("<style></style>"), false, false},
        {"the layout names its own style", QStringLiteral("<style>%1</style>").arg(names.at(2)), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Score> made = scoreCommandTestScore(documentsTestTwoBars);
        made->comment = c.comment.toStdWString();
        if (c.layoutNamesOne)
            ZoreduvImpl::instance()->getFixedStyle(1, &made->layout.style);
        // Comment and style were set directly in the model, so the kept tree has to follow before
        // the file is written.
        made->UpdateScoreNode(6);
        made->fileType = Zoreduv::FileScoreXml;
        const QString file = path(QStringLiteral("styled.zrdx"));
        ASSERT_TRUE(made->SaveScoreFile(file, -1, -1));
        ZoreduvDoc* doc = m_lib->openDoc(file);
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        // Worked out in the order of precedence; without a usable name the current style remains.
        ScoreStyleData expected = current;
        if (c.takesNamed)
            expected = named;
        else if (c.layoutNamesOne)
            ZoreduvImpl::instance()->getFixedStyle(1, &expected);
        // Compared first on its own, as a differing font name makes a readable failure where the
        // whole style gives just false.
        EXPECT_EQ(score(doc).layout.style.FontName, expected.FontName);
        EXPECT_TRUE(score(doc).layout.style == expected);
        m_lib->closeDoc(doc);
    }
}

TEST_F(ZoreduvDocumentsTest, FailedSaveLeavesTheOldFile)
{
    ZoreduvDoc* doc = openText(documentsTestTwoBars);
    ASSERT_NE(doc, nullptr);
    QDir(m_dir.path()).mkdir(QStringLiteral("locked"));
    const QString folder = path("locked");
    const QString target = folder + QStringLiteral("/score.zrdx");
    // Saved as a copy, so the document still points to source.zrdx and the end of the test can see
    // whether the failed saves changed that.
    ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml, nullptr, true));
    const QByteArray old = documentsTestRead(target);
    ASSERT_FALSE(old.isEmpty());
    score(doc).System(0)->GetStave(0)->GetVoice(0)->centerY = true;   // the next file differs
    score(doc).UpdateScoreNode(6);

    // Without write permission on the folder no new file can be created in it and none replaced by
    // renaming.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Root writes into read-only folders: there the file size limit makes the write fail instead.
    const bool root = ::geteuid() == 0;
    // Kept from before the change, because the limit holds for the whole process and would hit
    // later tests as well.
    struct rlimit previous;
    ::getrlimit(RLIMIT_FSIZE, &previous);
    void (*previousHandler)(int) = SIG_DFL;
    if (root) {
        // Writing past the limit raises this signal, which ends the process by default. Ignored,
        // the write fails with EFBIG and the library gets to report it.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = previous;
        // Lowers the soft limit and leaves the hard one, so the old value can be set again.
        tiny.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    // The results are stored and judged later: a failed assertion here would leave the test with
    // the limit and the locked folder still in place.
    const bool saved = m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml);
    // Tried in an older kind as well, since that save may take another path through the library.
    const bool savedOld = m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml4);
    if (root) {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        // The handler comes back after the limit, so no write in between can meet the small limit
        // with the default action.
        std::signal(SIGXFSZ, previousHandler);
    }
    // Needed for the temporary folder to be removed with its contents.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(savedOld);
    // The general text first, then the operating system's reason.
    const QStringList lines = m_lib->lastError().split(QLatin1Char('\n'));
    // The text belongs to the second attempt, the one in the older kind.
    ASSERT_EQ(lines.size(), 2) << m_lib->lastError().toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Beim Speichern von %1 ist ein Fehler aufgetreten").arg(target));
    // The reason depends on how the failure was forced: the size limit for root, the missing
    // permission for other users.
    EXPECT_EQ(lines.at(1), QString::fromLocal8Bit(std::strerror(root ? EFBIG : EACCES)));
    EXPECT_EQ(documentsTestRead(target), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{ QStringLiteral("score.zrdx") })
        << "no temporary file is left behind";
    // Neither attempt asked to keep the path, so it is the failure that prevented the change.
    EXPECT_EQ(score(doc).pathName, path("source.zrdx"));
    EXPECT_EQ(score(doc).fileType, 11);
}

TEST_F(ZoreduvDocumentsTest, BackupCopiesTheOldFileBesideIt)
{
    ZoreduvDoc* doc = openText(documentsTestTwoBars);
    ASSERT_NE(doc, nullptr);
    // The name has two dots on purpose: the last extension alone is replaced, giving Suite.no1.bak
    // and not Suite.bak.
    const QString target = path("Suite.no1.zrdx");
    const QString bak = path("Suite.no1.bak");
    // Taken as a copy, changed in one point and set again, which leaves the other settings as they
    // were.
    ZoreduvPropsGeneral props = m_lib->propsGeneral();
    props.backup = true;
    m_lib->setPropsGeneral(props);

    // No file yet: no backup.
    ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml));
    EXPECT_FALSE(QFile::exists(bak));
    const QByteArray first = documentsTestRead(target);

    // A backup from earlier must be overwritten and must not block the new one.
    documentsTestWrite(bak, QByteArray("an older backup"));
    // Makes the second file differ from the first; with equal contents the backup could not be
    // told from the new file.
    score(doc).System(0)->GetStave(0)->GetVoice(0)->centerY = true;
    score(doc).UpdateScoreNode(6);
    ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml));
    EXPECT_EQ(documentsTestRead(bak), first);
    EXPECT_NE(documentsTestRead(target), first);

    // no-backup leaves the backup alone.
    const QByteArray second = documentsTestRead(target);
    ASSERT_TRUE(m_lib->saveDoc(doc, target, Zoreduv::FileScoreXml, nullptr, false, true));
    // Had a backup been made, it would now hold the contents of second.
    EXPECT_EQ(documentsTestRead(bak), first);
    // Without this difference the check above would pass in either case.
    EXPECT_NE(second, first);
}

TEST_F(ZoreduvDocumentsTest, SingleSaveNeedsSinglePartModeAndKeepsThePath)
{
    ZoreduvDoc* doc = openText({ QStringLiteral("treble 4/4 c1 | ; bass c,1 |") });
    ASSERT_NE(doc, nullptr);
    // Two staves alone are not enough: the mode has to be switched on in the layout, which happens
    // further down.
    EXPECT_FALSE(m_lib->saveSingle(doc, path("single.zrdx"), Zoreduv::FileScoreXml));
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("Es ist kein Stimmenauszug zum Speichern aktiv."));

    // Hides the second stave in single-part mode, so the written file can be told from a full one.
    score(doc).layout.StaveLayout(1)->suppressSingle = true;
    score(doc).layout.singlePart = true;
    const ScoreCommandTestDump before = scoreCommandTestDump(score(doc));
    int lost = -1;
    // The current kind rewrites the kept tree from the model; the music stays.
    ASSERT_TRUE(m_lib->saveSingle(doc, path("single.zrdx"), Zoreduv::FileScoreXml, &lost));
    // Taken again, because the save above may have changed the kept tree; the older kind is
    // measured against this state.
    const ScoreCommandTestDump afterCurrent = scoreCommandTestDump(score(doc));
    EXPECT_EQ(afterCurrent.model, before.model);
    // An older kind leaves the document exactly as it was.
    ASSERT_TRUE(m_lib->saveSingle(doc, path("single8.zrdx"), Zoreduv::FileScoreXml2, &lost));
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(score(doc).pathName, path("source.zrdx"));
    EXPECT_EQ(score(doc).fileType, 11);
    EXPECT_EQ(scoreCommandTestDump(score(doc)), afterCurrent);
    // A legacy stream cannot hold a single part: the kind saves elsewhere but is refused here with
    // the general text.
    EXPECT_FALSE(m_lib->saveSingle(doc, path("single5.zrdx"), Zoreduv::FileStream, &lost));
    EXPECT_EQ(m_lib->lastError(), QStringLiteral("Unbekannter Fehler"));

    ZoreduvDoc* single = m_lib->openDoc(path("single.zrdx"));
    ASSERT_NE(single, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(score(single).System(0)->NStaves(), 1) << "only the shown stave is written";
}

// Needs no open library, so it stands outside the fixture. MusicXML and MIDI count as unreadable
// here because they come in by import, and 12 and -1 stand for numbers that are no kind at all.
TEST(ZoreduvDocumentsReader, TheReaderAnswersPerKind)
{
    struct Case { int kind; bool reads; };
    const Case cases[] = {
        {Zoreduv::FileUnreadable, false},   {Zoreduv::FileEmpty, false},
        {Zoreduv::FileOldBinary, true},     {Zoreduv::FileStreamEarly, true},
        {Zoreduv::FileStreamEarly2, true},  {Zoreduv::FileStream, true},
        {Zoreduv::FileScoreXml1, true},     {Zoreduv::FileStreamLater, true},
        {Zoreduv::FileScoreXml2, true},     {Zoreduv::FileScoreXml3, true},
        {Zoreduv::FileScoreXml4, true},     {Zoreduv::FileScoreXml, true},
        {Zoreduv::FileMusicXml, false},     {Zoreduv::FileCompressedMusicXml, false},
        {Zoreduv::FileMidi, false},         {12, false},
        {-1, false},
    };
    for (const Case& c : cases) {
        // The preset text serves both ways: a readable kind must leave it alone, an unreadable one
        // must replace it with a reason that is not empty.
        QString why = QStringLiteral("untouched");
        EXPECT_EQ(zoreduvReaderKnowsKind(c.kind, &why), c.reads) << c.kind;
        if (c.reads)
            EXPECT_EQ(why, QStringLiteral("untouched")) << c.kind;
        else
            EXPECT_FALSE(why.isEmpty() || why == QStringLiteral("untouched")) << c.kind;
        // The reason is optional; without a place for it the answer stays the same.
        EXPECT_EQ(zoreduvReaderKnowsKind(c.kind, nullptr), c.reads) << c.kind;
    }
}
