/*
 * Exercises the document object as a whole: its state after construction, creating and clearing a
 * document, recognising file kinds, the size table and the bookkeeping of undo steps. The change
 * tests share one path: a command is put into undoList, CloseUndoCmd closes the step, and the
 * change is then announced through signals of the document, layout and gallery objects. With
 * asyncUpdateEnabled set, the announcement waits in changeCollector, where later changes join it.
 * Signal spies count what arrives, so both missing and doubled announcements show up.
 */
#include "scoredoc/Score.h"

#include "api/Zoreduv.h"
#include "layout/CStaveLayout.h"
#include "layout/ZoreduvGallery.h"
#include "layout/ZoreduvLayout.h"
#include "model/ClefObj.h"
#include "model/MeterObj.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/Command.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A command that only counts how often it ran.
class CountingCommand : public Command
{
public:
    // Reports success and touches neither its arguments nor the score, so a step can be filled
    // without altering any music.
    bool Redo(TPos&, int*) override { return true; }
};

// The object types of a voice in order, so that one comparison covers both the content and the
// length of the voice.
QVector<int> typesOf(const VozOvudo* voice)
{
    QVector<int> types;
    for (const NoteObj* obj : voice->objects)
        types << obj->Type();
    return types;
}

} // namespace

TEST(ScoreTest, ConstructedScore)
{
    Score score;
    EXPECT_EQ(score.fileType, 11);
    EXPECT_EQ(score.NSystems(), 0);
    EXPECT_FALSE(score.clearing);
    EXPECT_FALSE(score.modified);
    EXPECT_EQ(score.undoList.maxSteps, 100);
    EXPECT_TRUE(score.undoList.closed);
    EXPECT_EQ(score.changedLastPage, -1);
    EXPECT_EQ(score.spacingRel, 75);
    EXPECT_EQ(score.spacingAbs, 16);
    EXPECT_EQ(score.barNumbersFillColor, 0x00FFFFFFu);
    EXPECT_EQ(score.voiceExtraction.score, &score);
    EXPECT_EQ(score.changeCollector.score(), &score);
    EXPECT_GE(score.lastBackupTime, 0.0);

    ASSERT_NE(score.zoreduvDoc, nullptr);
    EXPECT_EQ(ZoreduvDoc::score(score.zoreduvDoc), &score);
    EXPECT_EQ(ZoreduvDoc::score(nullptr), nullptr);
    EXPECT_EQ(score.zoreduvLayout->score(), &score);
    EXPECT_EQ(score.zoreduvGallery->score(), &score);

    // One stave layout, numbered as the first unnamed one.
    ASSERT_EQ(score.layout.NStaveLayouts(), 1);
    EXPECT_EQ(score.layout.StaveLayout(0)->description, L"unbenannt1");
    EXPECT_EQ(score.layout.unnamedCounter, 1);
    EXPECT_EQ(score.layout.score, &score);
    EXPECT_EQ(score.layout.SystemsTopDistance(), 4 * 180);
    // The flag selects the source of the distance. With it off, systemsTopSingle counts in units
    // of 180, so 3 gives 540 instead of the 720 from before.
    score.layout.multiPartByName = false;
    score.layout.systemsTopSingle = 3;
    EXPECT_EQ(score.layout.SystemsTopDistance(), 3 * 180);

    // The page-objects system: one page-objects stave with one voice holding the page background.
    ::System* page = score.System(-1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, score.pageObjectsSystem);
    EXPECT_EQ(page->kind, ::System::KindPageObjects);
    ASSERT_EQ(page->NStaves(), 1);
    EXPECT_TRUE(page->GetStave(0)->pageObjStave);
    ASSERT_EQ(page->GetStave(0)->NVoices(), 1);
    EXPECT_EQ(typesOf(page->GetStave(0)->GetVoice(0)), QVector<int>{NoteObj::TypePageBackground});
    // Objects point back to their voice, and the constructor has to set this link for the
    // background too.
    EXPECT_EQ(page->GetStave(0)->GetVoice(0)->GetNoteObj(0)->voice, page->GetStave(0)->GetVoice(0));
    // Index -1 is the one special value. Index 0 of a score without systems and index -2 both give
    // null, so the result has to be tested before use.
    EXPECT_EQ(score.System(0), nullptr);
    EXPECT_EQ(score.System(-2), nullptr);

    EXPECT_EQ(score.CursorSize(true), QSize(75, 720));
    EXPECT_EQ(score.CursorSize(false), QSize(50, 720));
}

TEST(ScoreTest, EncodingSoftwareFromTheLibrary)
{
    Zoreduv library;
    Score score;
    // Compared with the library's own answer instead of a fixed text, so the test holds when that
    // text changes. The check for a non-empty text keeps two empty strings from passing as equal.
    EXPECT_EQ(QString::fromStdWString(score.encodingSoftware), library.encodingSoftware());
    EXPECT_FALSE(score.encodingSoftware.empty());
}

TEST(ScoreTest, NewDocumentShape)
{
    Score score;
    ASSERT_TRUE(score.OnNewDocument());
    ASSERT_EQ(score.NSystems(), 1);
    ::System* system = score.System(0);
    EXPECT_EQ(system->kind, ::System::KindNormal);
    EXPECT_EQ(system->score, &score);
    ASSERT_EQ(system->NStaves(), 1);
    Stave* stave = system->GetStave(0);
    EXPECT_FALSE(stave->pageObjStave);
    ASSERT_EQ(stave->NVoices(), 1);
    VozOvudo* voice = stave->GetVoice(0);
    // Clef before meter; the casts further down depend on this order, hence the assertion that
    // stops the test here.
    ASSERT_EQ(typesOf(voice), (QVector<int>{NoteObj::TypeClef, NoteObj::TypeMeter}));

    const auto* clef = static_cast<const ClefObj*>(voice->GetNoteObj(0));
    EXPECT_EQ(clef->clefValue.Form(), Clef::FORM_G);
    EXPECT_EQ(clef->clefValue.Line(), Clef::LINE_3);
    EXPECT_EQ(clef->clefValue.Oct(), Clef::OCT_NORMAL);
    const auto* meter = static_cast<const MeterObj*>(voice->GetNoteObj(1));
    EXPECT_EQ(meter->meterValue, Meter(4, 2));
    EXPECT_EQ(meter->voice, voice);

    EXPECT_EQ(score.fileType, 11);
    EXPECT_EQ(score.pageCount, 1);
    EXPECT_EQ(score.pageLastSystem, QVector<int>{0});
    ASSERT_NE(score.pageObjectsSystem, nullptr);
    // The page-objects system is separate from the normal systems and must still hold just its
    // background after the contents were replaced.
    EXPECT_EQ(typesOf(score.pageObjectsSystem->GetStave(0)->GetVoice(0)),
              QVector<int>{NoteObj::TypePageBackground});

    // A second new document starts over with one system.
    ASSERT_TRUE(score.OnNewDocument());
    EXPECT_EQ(score.NSystems(), 1);
}

TEST(ScoreTest, DeleteContentsKeepsLeadingSignatures)
{
    Score score;
    ASSERT_TRUE(score.OnNewDocument());
    // A second system, so that the count of 1 afterwards proves that just the first one is kept.
    score.systems.append(new ::System(&score, ::System::KindNormal));
    VozOvudo* voice = score.System(0)->GetStave(0)->GetVoice(0);
    voice->InsertElem(new MeterObj(Meter(3, 2)), -1);   // still part of the leading run
    voice->InsertElem(new PageBackgroundObj, -1);       // ends it
    voice->InsertElem(new ClefObj, -1);
    // Two flags that have to be cleared and one that has to survive, set together to show that the
    // flags are not simply zeroed.
    score.System(0)->flags |= ::System::JustifiedFlag | ::System::JustifiedSingleFlag | ::System::PageBreakFlag;
    score.author = L"a";
    score.comment = L"c";
    score.keywords = L"k";
    score.encodingSoftware = L"e";
    score.spacingRel = 50;
    score.allowCompression = true;
    score.firstPageNumber = 7;
    score.barNumbersX = 9;
    score.galleryNames << QStringLiteral("x");

    score.DeleteContents(true);
    ASSERT_EQ(score.NSystems(), 1);
    // The voice was clef, meter, meter, background, clef. The run of signatures ends at the
    // background, so the last clef goes although it is a signature itself. The pointer fetched
    // before the call is still usable because the first voice is emptied in place and not rebuilt.
    EXPECT_EQ(typesOf(voice), (QVector<int>{NoteObj::TypeClef, NoteObj::TypeMeter, NoteObj::TypeMeter}));
    EXPECT_EQ(score.System(0)->flags & (::System::JustifiedFlag | ::System::JustifiedSingleFlag), 0u);
    EXPECT_NE(score.System(0)->flags & ::System::PageBreakFlag, 0u);
    EXPECT_TRUE(score.author.empty() && score.comment.empty() && score.keywords.empty());
    EXPECT_TRUE(score.encodingSoftware.empty());
    EXPECT_EQ(score.spacingRel, 75);
    EXPECT_TRUE(score.allowCompression);   // kept
    EXPECT_EQ(score.firstPageNumber, 1);
    EXPECT_EQ(score.barNumbersX, 2);
    EXPECT_TRUE(score.galleryNames.isEmpty());
    EXPECT_FALSE(score.clearing);

    // With false no system is kept, not even the first. The page-objects system stays and loses
    // its draw objects.
    score.DeleteContents(false);
    EXPECT_EQ(score.NSystems(), 0);
    EXPECT_EQ(score.pageObjectsSystem->GetStave(0)->GetVoice(0)->GetNoteObj(0)->DrawObjs(), nullptr);
}

TEST(ScoreTest, EmbeddedFilesThatNoObjectClaimsAreDropped)
{
    Score score;
    score.nextEmbeddedNumber = 5;
    // With no embedded files left in use the numbering starts again at 0, whatever the counter
    // held before.
    score.RebuildZipIndex();
    EXPECT_EQ(score.nextEmbeddedNumber, 0);

    EmbeddedFile file;
    file.name = QStringLiteral("obj1.rtf");
    file.data = "{\\rtf1}";
    // The same file twice, and no object in the score refers to it, so both entries have to go.
    score.embeddedFiles << file << file;
    score.nextEmbeddedNumber = 2;
    score.RebuildZipIndex();
    EXPECT_TRUE(score.embeddedFiles.isEmpty());
    EXPECT_EQ(score.nextEmbeddedNumber, 0);
}

TEST(ScoreTest, SizeTable)
{
    Score score;
    // Each entry is three quarters of the one before, rounded to the nearest whole number: 2559
    // gives 1919, and 341 gives 255.75, thus 256.
    const int defaults[9] = {2559, 1919, 1439, 1079, 809, 607, 455, 341, 256};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(score.sizeTable[i], defaults[i]) << i;

    score.spacingAbs = 0;
    score.UpdateSizeTable();
    // The same ratio from a smaller start. Halves are rounded up: 270 gives 202.5, thus 203.
    const int flat[9] = {640, 480, 360, 270, 203, 152, 114, 86, 65};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(score.sizeTable[i], flat[i]) << i;

    // Out-of-range settings are clamped; entry 0 uses the relative spacing before its clamp.
    score.spacingAbs = 40;
    score.spacingRel = 150;
    score.UpdateSizeTable();
    EXPECT_EQ(score.spacingAbs, 32);
    EXPECT_EQ(score.spacingRel, 100);
    // A relative spacing of 100 keeps the size from entry to entry, so the first and the last of
    // these are equal.
    EXPECT_EQ(score.sizeTable[1], score.sizeTable[8]);
    // Entry 0 is entry 1 divided by 1.5, the unclamped 150 percent; adding 75, half the divisor,
    // rounds the integer division to the nearest value.
    EXPECT_EQ(score.sizeTable[0], (score.sizeTable[1] * 100 + 75) / 150);

    score.spacingAbs = -3;
    score.spacingRel = 75;
    score.UpdateSizeTable();
    // The negative value acts like 0 and gives the same 480 as in the flat table.
    EXPECT_EQ(score.sizeTable[1], 480);
}

TEST(ScoreTest, FileKinds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Writes a file and returns its path. The local QFile closes when the lambda returns, so the
    // content is on disk before FileKind opens it.
    auto make = [&](const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    };
    // The signature that opens a ZIP archive, with padding. The length 4 is given explicitly to
    // take exactly the signature bytes.
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(20, '\0');
    // The cases come in groups. An XML extension decides whatever the content is, even for a ZIP
    // signature, and ignores case. The binary and stream kinds are told by their first bytes; an
    // unlisted variant or a cut-off header is unknown. A ZIP signature needs a known extension to
    // get a kind, and a score extension without that signature is not enough either.
    const struct
    {
        const char* name;
        QByteArray content;
        int kind;
    } cases[] = {
        {"empty.zrd", QByteArray(), Score::KindEmpty},
        {"a.XML", QByteArray("PK\x03\x04", 4), Score::KindMusicXml},
        {"a.musicxml", QByteArray("x"), Score::KindMusicXml},
        {"old1.bin", QByteArray::fromHex("89e2b374ffff"), Score::KindOldBinary},
        {"old2.bin", QByteArray::fromHex("8ae2b374"), Score::KindOldBinary},
        {"old3.bin", QByteArray::fromHex("8be2b374"), Score::KindOldBinary},
        {"old4.bin", QByteArray::fromHex("8ce2b374"), Score::KindUnknown},
        {"r00.zrd", QByteArray("zrd3/r00rest"), Score::KindStreamR00},
        {"r01.zrd", QByteArray("zrd3/r01"), Score::KindStreamR01},
        {"va.zrd", QByteArray("zrd3-v:a"), Score::KindStreamVa},
        {"vb.zrd", QByteArray("zrd3-v:b"), Score::KindStreamVb},
        {"vc.zrd", QByteArray("zrd3-v:c"), Score::KindStreamVb},
        {"vq.zrd", QByteArray("zrd3-v:?"), Score::KindUnknown},
        {"short.zrd", QByteArray("zrd3-v"), Score::KindUnknown},
        {"r02.zrd", QByteArray("zrd3/r02"), Score::KindUnknown},
        {"s.zrdx", zip, Score::KindScoreFile},
        {"s.ZRDX", zip, Score::KindScoreFile},
        {"s.mxl", zip, Score::KindCompressedMusicXml},
        {"s.zip", zip, Score::KindUnknown},
        {"text.zrdx", QByteArray("hello"), Score::KindUnknown},
        {"p", QByteArray("P"), Score::KindUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = make(QString::fromLatin1(c.name), c.content);
        // An empty second argument leaves the decision to the extension of the path itself.
        EXPECT_EQ(Score::FileKind(path, QString()), c.kind);
    }
    // A file that cannot be found is unknown, not empty; KindEmpty needs an existing file without
    // content.
    EXPECT_EQ(Score::FileKind(dir.filePath(QStringLiteral("missing.zrd")), QString()), Score::KindUnknown);

    // The name, when given, decides by its extension.
    const QString anyName = make(QStringLiteral("download.tmp"), zip);
    // The same file gives two answers: .tmp says nothing about a ZIP, whereas the name passed
    // along supplies the extension.
    EXPECT_EQ(Score::FileKind(anyName, QStringLiteral("piece.zrdx")), Score::KindScoreFile);
    EXPECT_EQ(Score::FileKind(anyName, QString()), Score::KindUnknown);
}

TEST(ScoreTest, ClosingAnUndoStepFinishesTheChange)
{
    Score score;
    QSignalSpy changing(score.zoreduvDoc, &ZoreduvDoc::si_docChanging);
    QSignalSpy changed(score.zoreduvDoc, &ZoreduvDoc::si_docChanged);
    QSignalSpy layoutChanged(score.zoreduvLayout, &ZoreduvLayout::si_changed);
    QSignalSpy galleryChanged(score.zoreduvGallery, &ZoreduvGallery::si_changed);
    QSignalSpy flow(score.zoreduvDoc, &ZoreduvDoc::si_systemOverUnderFlow);

    // Nothing registered: nothing happens.
    EXPECT_TRUE(score.CloseUndoCmd(QStringLiteral("Nichts"), 0, 0, 0));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(score.modified);

    score.prepareDocChange(true, false);
    ASSERT_EQ(changing.count(), 1);
    // The signal carries the second argument of prepareDocChange; the last call of this test
    // passes true and expects true.
    EXPECT_EQ(changing.at(0).at(0).toBool(), false);
    EXPECT_TRUE(score.changeOpen);
    // A system listed while the change is open is reported once the step closes, through
    // si_systemOverUnderFlow.
    score.overflowSystems << 3;
    score.undoList.Add(new CountingCommand);
    // Pages 2 to 4 are the changed range. With 2 | 4 as the last argument, one layout signal and
    // one gallery signal go out besides the document's own.
    EXPECT_TRUE(score.CloseUndoCmd(QStringLiteral("Einfügen"), 2, 4, 2 | 4));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(layoutChanged.count(), 1);
    EXPECT_EQ(layoutChanged.at(0).at(0).toInt(), 1);
    EXPECT_EQ(galleryChanged.count(), 1);
    ASSERT_EQ(flow.count(), 1);
    EXPECT_EQ(flow.at(0).at(0).value<QList<int>>(), QList<int>{3});
    EXPECT_TRUE(score.modified);
    EXPECT_FALSE(score.changeOpen);
    EXPECT_TRUE(score.changeFinished);
    EXPECT_EQ(score.changedFirstPage, 2);
    EXPECT_EQ(score.changedLastPage, 4);
    EXPECT_TRUE(score.undoList.closed);
    ASSERT_EQ(score.undoList.steps.size(), 1);
    EXPECT_EQ(score.undoList.steps.at(0)->name, QStringLiteral("Einfügen"));

    // The lists are cleared only when a new change starts outside an open one.
    score.prepareDocChange(false, true);
    EXPECT_TRUE(score.overflowSystems.isEmpty());
    EXPECT_EQ(changing.last().at(0).toBool(), true);
}

TEST(ScoreTest, ChangeFinishedDuringTheStartSignalIsAnnouncedAgain)
{
    Score score;
    int calls = 0;
    QObject::connect(score.zoreduvDoc, &ZoreduvDoc::si_docChanging, [&](bool) {
        // The receiver leaves a mark in the list on each call, which later tells which entries
        // survived. Only its first call ends a change, otherwise the announcements would never
        // stop.
        ++calls;
        score.overflowSystems << calls;
        if (calls == 1)
            score.finishDocChangeNow(0, 0, 0, false);   // a receiver ends another change meanwhile
    });
    score.prepareDocChange(true, false);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(score.changeOpen);
    // The 1 from the first announcement is gone: after the interruption the start is repeated with
    // fresh lists, and just the mark of the second call remains.
    EXPECT_EQ(score.overflowSystems, QList<int>{2});
}

TEST(ScoreTest, AsynchronousChangesAreCollected)
{
    Score score;
    score.asyncUpdateEnabled = true;
    QSignalSpy changed(score.zoreduvDoc, &ZoreduvDoc::si_docChanged);
    score.undoList.Add(new CountingCommand);
    score.CloseUndoCmd(QStringLiteral("a"), 1, 1, 0);
    score.undoList.Add(new CountingCommand);
    score.CloseUndoCmd(QStringLiteral("b"), 3, 5, 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(score.changeCollector.isPending());
    // Runs the event loop until the collected signal arrives, for at most 20 seconds.
    EXPECT_TRUE(changed.wait(20000));
    EXPECT_EQ(changed.count(), 1);
    // Ranges 1 to 1 and 3 to 5 become the enclosing range 1 to 5, announced once; the unchanged
    // page 2 is included.
    EXPECT_EQ(score.changedFirstPage, 1);
    EXPECT_EQ(score.changedLastPage, 5);

    // Switched off with a change pending: collected and flushed as one.
    score.undoList.Add(new CountingCommand);
    score.CloseUndoCmd(QStringLiteral("c"), 7, 7, 0);
    score.asyncUpdateEnabled = false;
    score.undoList.Add(new CountingCommand);
    score.CloseUndoCmd(QStringLiteral("d"), 8, 8, 0);
    // One more than before, although two steps were closed: closing "d" also delivers the waiting
    // "c", with pages 7 to 8 together.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(score.changedFirstPage, 7);
    EXPECT_EQ(score.changedLastPage, 8);
    EXPECT_FALSE(score.changeCollector.isPending());
}

TEST(ScoreTest, UndoStepsCombineAndRespectTheLimit)
{
    Score score;
    for (int i = 0; i < 4; ++i) {
        score.undoList.Add(new CountingCommand);
        score.CloseUndoCmd(QString::number(i), 0, 0, 0);
    }
    // The end is exclusive: steps 1, 2 and 3 become one step with three commands, and step 0 stays
    // in front of it. An end of 5 then lies past the two steps left and is refused.
    EXPECT_TRUE(score.CombineUndoRedoSteps(1, 4, QStringLiteral("1-3")));
    ASSERT_EQ(score.undoList.steps.size(), 2);
    EXPECT_EQ(score.undoList.steps.at(1)->commands.size(), 3);
    EXPECT_EQ(score.undoList.current, 2);
    EXPECT_FALSE(score.CombineUndoRedoSteps(0, 5, QStringLiteral("too far")));

    // Two steps against a limit of one: a step is dropped and counted, and current moves down from
    // 2 to 1 along with the list.
    score.undoList.SetMaxSteps(1);
    EXPECT_EQ(score.undoList.steps.size(), 1);
    EXPECT_EQ(score.undoList.dropped, 1);
    EXPECT_EQ(score.undoList.current, 1);
}

TEST(ScoreTest, ViewsAreAddedOnce)
{
    Score score;
    auto* view = reinterpret_cast<ZoreduvView*>(&score);   // never dereferenced
    score.AddView(view);
    score.AddView(view);
    EXPECT_EQ(score.Views().size(), 1);
    // Takes the made-up pointer out again before the score is destroyed.
    score.views.clear();
}
