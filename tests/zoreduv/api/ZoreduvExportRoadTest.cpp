// The export road as the host program drives it, headless: an empty document,
// a template of two staves (two voices and one), chord sequences with a closing barline, the end barline, tempo marks, the
// division into systems, the save in the current kind, closing and opening
// again; the opened score has the same voices and the same kept XML tree.
#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../layout/ZoreduvLayoutTestSupport.h"
#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "base/Clef.h"
#include "base/ScoreDivisionParams.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "base/ScoreTempoRecord.h"
#include "layout/ZoreduvLayout.h"
#include "model/ExplicitBarline.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Discards what the score container would report, so the run goes on without a dialog or printed
// message.
void exportRoadTestMessage(const QString&) {}

// Pitches above -1000 become the chord's single note; -1000 itself leaves the note list empty,
// which is how these tests write a rest. A rest still carries its duration and flags.
ScoreChord exportRoadTestNote(int duration, int pitch, int flags = 0)
{
    ScoreChord chord;
    chord.duration = duration;
    chord.flags = flags;
    if (pitch > -1000)
        chord.notes.append(qMakePair(pitch, 0));
    return chord;
}

// Has to stay at the bound tested in exportRoadTestNote: any larger value would be taken for a
// pitch and turn the rests into notes.
const int exportRoadTestRest = -1000;

// Five bars of 4/4 from the tonic step base: a scale, a triplet, a tie over
// the bar line, rests.
QVector<ScoreChord> exportRoadTestMusic(int base)
{
    // Durations count halvings of a whole note: 0 is a whole, 1 a half, 2 a quarter, 3 an eighth.
    // The eight quarters of the loop therefore fill bars one and two.
    QVector<ScoreChord> music;
    for (int step = 0; step < 8; ++step)
        music.append(exportRoadTestNote(2, base + step));
    // Bar three: three triplet eighths last one quarter, then a quarter rest and a half note, 1 +
    // 1 + 2 = 4 quarters. The bracket flags belong on the first and last triplet note only.
    music.append(exportRoadTestNote(3, base + 4, ScoreChord::Triplet | ScoreChord::BracketBegins));
    music.append(exportRoadTestNote(3, base + 3, ScoreChord::Triplet));
    music.append(exportRoadTestNote(3, base + 2, ScoreChord::Triplet | ScoreChord::BracketEnds));
    music.append(exportRoadTestNote(2, exportRoadTestRest));
    music.append(exportRoadTestNote(1, base + 1, ScoreChord::TieToNext));
    // Bar four opens with the other end of the tie. Its pitch must equal that of the half note
    // before it, and both flags are needed to describe one tie.
    music.append(exportRoadTestNote(2, base + 1, ScoreChord::TieFromPrevious));
    music.append(exportRoadTestNote(2, exportRoadTestRest));
    music.append(exportRoadTestNote(1, base));
    music.append(exportRoadTestNote(0, base - 7));
    return music;
}

// Flattens the score into one string that can outlive it. Each voice ends in '/' and each system
// in '#', so two systems of three voices read a/b/c/#d/e/f/#. A system break that moves therefore
// changes the string even when the notes are the same.
QString exportRoadTestShapes(const Score& score)
{
    QString out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const System* sys = score.System(s);
        for (int st = 0; st < sys->NStaves(); ++st) {
            for (int v = 0; v < sys->GetStave(st)->NVoices(); ++v)
                out += scoretext::shape(*sys->GetStave(st)->GetVoice(v)) + QLatin1Char('/');
        }
        out += QLatin1Char('#');
    }
    return out;
}

} // namespace

// Compares the score at two depths: the short shapes string, which shows where voices or system
// breaks differ, and the full dump of model and kept XML. Both are taken from the first document
// before it closes and matched against the reopened one.
TEST(ZoreduvExportRoad, SavedScoreOpensWithTheSameVoicesAndTree)
{
    // The count covers the whole process, so a library object still alive from another test would
    // show up here.
    ASSERT_EQ(Zoreduv::instanceCount(), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScoreFileContainer::MessageHandler previous = ScoreFileContainer::setMessageHandler(&exportRoadTestMessage);
    Zoreduv lib(QStringLiteral("de"));

    ZoreduvDoc* doc = lib.createEmptyDoc(QStringLiteral("doc"));
    ASSERT_NE(doc, nullptr) << lib.lastError().toStdString();
    Score* score = ZoreduvDoc::score(doc);

    ScoreLayoutTemplateParams templateParams;
    templateParams.voices = { 2, 1 };
    doc->layout()->createEmptyTemplate(templateParams, layoutTestTemplate({ Clef::createTreble(), Clef::createBass() }));
    // These checks are fatal because the loops below index staves and voices by the counts they
    // confirm.
    ASSERT_EQ(score->NSystems(), 1);
    ASSERT_EQ(score->System(0)->NStaves(), 2);
    ASSERT_EQ(score->System(0)->GetStave(0)->NVoices(), 2);
    ASSERT_EQ(score->System(0)->GetStave(1)->NVoices(), 1);

    // Every voice of the template gets its music behind its leading signatures.
    QVector<TPos> positions;
    // Positions and music are collected for all voices first and inserted in one call, so every
    // index is read from the untouched template. Entry i of one list belongs to entry i of the
    // other.
    QVector<QVector<ScoreChord>> chords;
    const System* first = score->System(0);
    for (int st = 0; st < first->NStaves(); ++st) {
        for (int v = 0; v < first->GetStave(st)->NVoices(); ++v) {
            // The object count serves as the insertion index, which puts the music after whatever
            // the template already placed in the voice.
            positions.append(TPos(0, st, v, first->GetStave(st)->GetVoice(v)->NNoteObjs(), 0, 0, 0));
            // The position was appended just before, so size() runs 1, 2, 3 and the bases are 5, 3
            // and 1. Different pitches per voice make swapped voices visible in the comparison.
            chords.append(exportRoadTestMusic(7 - 2 * positions.size()));
        }
    }
    doc->insertChordSequence(positions, chords, ScorePropsChordsTupletsMeta(), QVector<QColor>(),
                             QStringLiteral("Einfügen"), false, true);

    TSelection sel;
    // Cursor and anchor coincide, so the selection is a bare position in the first voice. The same
    // selection is passed to divideScore later.
    sel.cursor = positions.first();
    sel.anchor = sel.cursor;
    ScorePropsFixedBarline end;
    end.barType = ExplicitBarline::End;
    doc->insertFixedBarline(sel, end, true);

    ScoreTempoRecord start;
    start.tempo = 96.0;
    ScoreTempoRecord later;
    later.time = 1536 * 2;
    later.tempo = 132.0;
    doc->setTempoRecords({ start, later }, QStringLiteral("Tempo"));

    ScoreDivisionParams params;
    params.mode = 1;
    params.nBars = 2;
    doc->divideScore(sel, params, false);
    // Five bars with nBars at 2 give at least three systems, as 2 + 2 + 1. This makes the saved
    // file hold real system breaks.
    ASSERT_GE(score->NSystems(), 3);

    // Must be taken after the division and before the save, so that it can show both that saving
    // leaves the voices alone and that loading restores them.
    const QString shapes = exportRoadTestShapes(*score);
    const QString file = dir.filePath(QStringLiteral("Export.zrdx"));
    ASSERT_TRUE(lib.saveDoc(doc, file, Zoreduv::FileScoreXml, nullptr, true, true)) << lib.lastError().toStdString();
    // The save writes the library's encoding software into the score; the rest stays.
    const ScoreCommandTestDump saved = scoreCommandTestDump(*score);
    EXPECT_EQ(QString::fromStdWString(score->encodingSoftware), lib.encodingSoftware());
    EXPECT_EQ(exportRoadTestShapes(*score), shapes);
    // The score goes with its document, so from here on only the strings and the dump taken above
    // may be used, not the score pointer.
    lib.closeDoc(doc);

    ZoreduvDoc* again = lib.openDoc(file);
    ASSERT_NE(again, nullptr) << lib.lastError().toStdString();
    Score* reopened = ZoreduvDoc::score(again);
    EXPECT_EQ(exportRoadTestShapes(*reopened), shapes);
    const ScoreCommandTestDump after = scoreCommandTestDump(*reopened);
    EXPECT_EQ(after.model, saved.model) << "the same voices, written in full";
    EXPECT_EQ(after.kept, saved.kept) << "the kept XML tree as it was saved";
    lib.closeDoc(again);
    ScoreFileContainer::setMessageHandler(previous);
}
