// Chord sequences handed over by the host program become the rests and chords of a voice.
#include "ScoreText.h"

#include "base/Tuplet.h"
#include "drawobj/CBracketObj.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QColor>

#include <gtest/gtest.h>

#include <memory>

namespace {

ScoreChord chordSeqRecord(int duration, int flags, const QVector<QPair<int, int>>& notes)
{
    ScoreChord r;
    r.duration = duration;
    r.flags = flags;
    r.notes = notes;
    return r;
}

// The heads of a chord as "pitch/alteration" pairs.
QString chordSeqHeads(const NoteObj* obj)
{
    if (!obj || !obj->IsChord())
        return QStringLiteral("-");
    const auto* c = static_cast<const NChord*>(obj);
    QStringList out;
    for (int i = 0; i < c->NHeads(); ++i)
        out << QStringLiteral("%1/%2").arg(c->heads[i].Pitch()).arg(c->heads[i].Alter());
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(VoiceChordSequence, HeadsCountFromTheTonicUnderTheClefWithAlterationsRelativeToTheKey)
{
    struct Case
    {
        const char* signs;   // the voice before the insertion point
        int pitch, alter;    // the record's note
        const char* head;    // the chord's head
    };
    const Case cases[] = {
        // Treble clef (base 42), C major.
        {"treble key:7", 42, 0, "0/0"},
        {"treble key:7", 46, 1, "4/1"},
        // Bass clef (base 28).
        {"bass key:7", 28, 0, "0/0"},
        {"bass key:7", 27, -1, "-1/-1"},
        // Percussion clef (base 42).
        {"clef:P3 key:7", 45, 0, "3/0"},
        // Key byte 14: the tonic lies on the C step, every step is sharp in the key.
        {"treble key:14", 42, 1, "0/0"},
        {"treble key:14", 45, 0, "3/-1"},
        {"bass key:14", 28, 1, "0/0"},
        // Key byte 0: the tonic offset is 7 (C flat), every step is flat in the key.
        {"treble key:0", 49, -1, "0/0"},
        {"treble key:0", 42, -1, "-7/0"},
        {"bass key:0", 35, -1, "0/0"},
        {"clef:P3 key:0", 49, 0, "0/1"},
        // G major: F sharp is in the key.
        {"treble key:8", 45, 1, "-1/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(c.signs).arg(c.pitch).arg(c.alter).toStdString());
        VozOvudo voice(nullptr);
        scoretext::fillCompact(&voice, QString::fromLatin1(c.signs));
        voice.InsertChordSequence({chordSeqRecord(2, 0, {{c.pitch, c.alter}})}, 2, 0, nullptr, QColor());
        ASSERT_EQ(voice.NNoteObjs(), 3);
        EXPECT_EQ(chordSeqHeads(voice.GetNoteObj(2)), QString::fromLatin1(c.head));
        EXPECT_EQ(voice.GetNoteObj(2)->voice, &voice);
    }
}

TEST(VoiceChordSequence, FlagsMakeDotsTripletsTiesBeamModesAndInvisibleRests)
{
    struct Case
    {
        int duration;
        int flags;
        bool withNotes;
        int dots;
        bool triplet;
        bool tieEnds, tieBegins;
        int beam;
        bool invisible;
    };
    const Case cases[] = {
        {2, 0x0, true, 0, false, false, false, DurationalObj::BeamAuto, false},
        {2, 0x1, true, 1, false, false, false, DurationalObj::BeamAuto, false},
        {3, 0x2, true, 0, true, false, false, DurationalObj::BeamAuto, false},
        {2, 0x4, true, 0, false, false, true, DurationalObj::BeamAuto, false},
        {2, 0x8, true, 0, false, true, false, DurationalObj::BeamAuto, false},
        {2, 0xC, true, 0, false, true, true, DurationalObj::BeamAuto, false},
        // Beam modes apply to eighths and shorter; force wins over split.
        {3, 0x40, true, 0, false, false, false, DurationalObj::BeamForce, false},
        {4, 0x80, true, 0, false, false, false, DurationalObj::BeamSplit, false},
        {3, 0xC0, true, 0, false, false, false, DurationalObj::BeamForce, false},
        {2, 0x80, true, 0, false, false, false, DurationalObj::BeamAuto, false},
        {2, 0x40, true, 0, false, false, false, DurationalObj::BeamAuto, false},
        // Without notes: a rest; 0x101 an invisible dotted rest.
        {2, 0x101, false, 1, false, false, false, DurationalObj::BeamAuto, true},
        {3, 0x3, false, 1, true, false, false, DurationalObj::BeamAuto, false},
        {1, 0x100, true, 0, false, false, false, DurationalObj::BeamAuto, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("duration %1 flags %2").arg(c.duration).arg(c.flags, 0, 16).toStdString());
        VozOvudo voice(nullptr);
        scoretext::fillCompact(&voice, QStringLiteral("treble"));
        QVector<QPair<int, int>> notes;
        if (c.withNotes)
            notes = {{44, 0}};
        voice.InsertChordSequence({chordSeqRecord(c.duration, c.flags, notes)}, 1, 0, nullptr, QColor());
        ASSERT_EQ(voice.NNoteObjs(), 2);
        const auto* obj = static_cast<const DurationalObj*>(voice.GetNoteObj(1));
        EXPECT_EQ(obj->Type(), c.withNotes ? int(NoteObj::TypeChord) : int(NoteObj::TypeRest));
        EXPECT_EQ(obj->Step(), c.duration);
        EXPECT_EQ(obj->NDots(), c.dots);
        EXPECT_EQ(obj->GetTuplet().IsTriplet(), c.triplet);
        EXPECT_EQ(obj->IsInvisible(), c.invisible);
        EXPECT_EQ(obj->Beam(), c.beam);
        if (c.withNotes) {
            const auto* chord = static_cast<const NChord*>(obj);
            EXPECT_EQ(chord->TieFlag(false), c.tieEnds);
            EXPECT_EQ(chord->TieFlag(true), c.tieBegins);
        }
    }
}

TEST(VoiceChordSequence, SeveralNotesToggleHeadsInPitchOrder)
{
    struct Case
    {
        QVector<QPair<int, int>> notes;
        const char* heads;
    };
    QVector<QPair<int, int>> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.append(qMakePair(42 + i, 0));
    QString fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += QStringLiteral("%1%2/0").arg(i ? " " : "").arg(i);
    const QByteArray fifteenText = fifteen.toLatin1();
    const Case cases[] = {
        {{{46, 0}, {42, 0}, {44, 1}}, "0/0 2/1 4/0"},
        // A step named twice takes the earlier head off again.
        {{{42, 0}, {44, 0}, {42, 1}}, "2/0"},
        // ... but never the only head.
        {{{42, 0}, {42, 1}}, "0/0"},
        // A sixteenth head is refused.
        {sixteen, fifteenText.constData()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heads);
        VozOvudo voice(nullptr);
        scoretext::fillCompact(&voice, QStringLiteral("treble"));
        voice.InsertChordSequence({chordSeqRecord(2, 0, c.notes)}, 1, 0, nullptr, QColor());
        EXPECT_EQ(chordSeqHeads(voice.GetNoteObj(1)), QString::fromLatin1(c.heads));
    }
}

TEST(VoiceChordSequence, BracketNumberAndOrientationFollowTheFlags)
{
    struct Case {
        int options;
        int brackets;
        int number;
        int orientation;
    };
    const Case cases[] = {
        {VozOvudo::ChordSequenceBracketOrientation | VozOvudo::ChordSequenceBracketNumber, 1, 3,
         CBracketObj::OrientationUp},
        {VozOvudo::ChordSequenceBracketOrientation, 1, 1, CBracketObj::OrientationUp},
        {VozOvudo::ChordSequenceBracketNumber, 1, 3, CBracketObj::OrientationNone},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        VozOvudo voice(nullptr);
        scoretext::fillCompact(&voice, QStringLiteral("treble 4/4 c4"));
        QVector<DrawObj*> brackets;
        // A begin closed by the third record, and a begin that no record closes.
        const QVector<ScoreChord> records = {
            chordSeqRecord(2, 0x10, {{42, 0}}), chordSeqRecord(2, 0, {{43, 0}}), chordSeqRecord(2, 0x20, {{44, 0}}),
            chordSeqRecord(2, 0x10, {{45, 0}}), chordSeqRecord(2, 0, {{46, 0}}),
        };
        voice.InsertChordSequence(records, voice.NNoteObjs(), c.options, &brackets, QColor());
        ASSERT_EQ(brackets.size(), c.brackets);
        if (c.brackets == 0)
            continue;
        auto* bracket = dynamic_cast<CBracketObj*>(brackets.first());
        ASSERT_NE(bracket, nullptr);
        EXPECT_EQ(bracket->NoteRange(), 2);
        EXPECT_EQ(bracket->number, c.number);
        EXPECT_EQ(bracket->orientation, c.orientation);
        EXPECT_EQ(voice.GetNoteObj(voice.NNoteObjs() - 5)->NDrawObjs(), 1);
        EXPECT_EQ(voice.GetNoteObj(voice.NNoteObjs() - 2)->NDrawObjs(), 0) << "an unclosed begin makes no bracket";
    }
}

TEST(VoiceChordSequence, RecordsGoInOrderAtTheStartWithTheColour)
{
    VozOvudo voice(nullptr);
    scoretext::fillCompact(&voice, QStringLiteral("treble 4/4 c4 d"));
    QVector<DrawObj*> brackets(1, nullptr);
    const QVector<ScoreChord> records = {
        chordSeqRecord(2, 0x10, {{42, 0}}),
        chordSeqRecord(2, 0, {}),
        chordSeqRecord(2, 0x20, {{44, 0}, {46, 0}}),
    };
    voice.InsertChordSequence(records, 3, VozOvudo::ChordSequenceBracketOrientation | VozOvudo::ChordSequenceBracketNumber,
                              &brackets, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(scoretext::shape(voice), QString("CMnnrnn"));
    EXPECT_EQ(chordSeqHeads(voice.GetNoteObj(5)), QString("2/0 4/0"));
    // The colour in the library's 0x00BBGGRR form, on the new objects only.
    for (int i = 0; i < voice.NNoteObjs(); ++i)
        EXPECT_EQ(voice.GetNoteObj(i)->color, (i >= 3 && i <= 5) ? 0x563412u : 0u) << i;
    // The list is emptied, then holds the tuplet bracket from the first to the third record.
    ASSERT_EQ(brackets.size(), 1);
    auto* bracket = dynamic_cast<CBracketObj*>(brackets.first());
    ASSERT_NE(bracket, nullptr);
    EXPECT_EQ(bracket->Owner(), voice.GetNoteObj(3));
    EXPECT_EQ(voice.GetNoteObj(3)->NDrawObjs(), 1);
    EXPECT_EQ(bracket->NoteRange(), 2);
    EXPECT_EQ(bracket->number, 3);
    EXPECT_EQ(bracket->orientation, CBracketObj::OrientationUp);

    // No colour: the objects stay black. A start beyond the end appends.
    voice.InsertChordSequence({chordSeqRecord(3, 0, {{42, 0}})}, 99, 0, nullptr, QColor());
    EXPECT_EQ(scoretext::shape(voice), QString("CMnnrnnn"));
    EXPECT_EQ(voice.objects.last()->color, 0u);
    voice.InsertChordSequence({chordSeqRecord(3, 0, {{42, 0}})}, 0, 0, nullptr, QColor(Qt::red));
    EXPECT_EQ(voice.objects.first()->color, 0x0000FFu);
}

TEST(VoiceChordSequence, TheScoreAndTheStaveDecideSingleHeadsAndHorizontalShifts)
{
    std::unique_ptr<Score> score(new Score);
    System* sys = scoretext::system(QStringLiteral("treble ; clef:P3 ; treble"), score.get());
    score->systems.append(sys);
    scoretext::staveLayouts(score.get(), 3);
    score->layout.StaveLayout(2)->percussion = true;
    const QVector<ScoreChord> records = {chordSeqRecord(2, 0, {{42, 0}, {46, 0}, {44, 0}})};

    for (int s = 0; s < 3; ++s)
        sys->staves.at(s)->voices.at(0)->InsertChordSequence(records, 1, 0, nullptr, QColor());
    // Percussion by the clef in effect or by the stave layout: no automatic horizontal shift.
    const bool expected[3] = {false, true, true};
    for (int s = 0; s < 3; ++s) {
        const auto* chord = static_cast<const NChord*>(sys->staves.at(s)->voices.at(0)->GetNoteObj(1));
        EXPECT_EQ(chord->noAutoXShift, expected[s]) << s;
        EXPECT_EQ(chord->NHeads(), 3) << s;
    }

    // Single-head input keeps only the highest note.
    score->SetEditConstraints(1);
    VozOvudo* voice = sys->staves.at(0)->voices.at(0);
    voice->InsertChordSequence(records, 0, 0, nullptr, QColor());
    EXPECT_EQ(chordSeqHeads(voice->GetNoteObj(0)), QString("4/0"));
}
