// Whether a section fragment fits the score, and the signatures restored after
// pasted material.
#include "../model/ScoreText.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A score with four stave layouts named Sopran, Alt, Tenor and Bass.
std::unique_ptr<Score> sectionPasteTestScore()
{
    std::unique_ptr<Score> score(
        scoretext::score({QStringLiteral("treble 4/4 c1 | ; treble 4/4 c1 | ; treble 4/4 c1 | ; bass 4/4 c1 |")}));
    const wchar_t* names[] = {L"Sopran", L"Alt", L"Tenor", L"Bass"};
    for (int i = 0; i < 4; ++i)
        score->layout.StaveLayout(i)->description = names[i];
    return score;
}

// A fragment from a compact description: "1:" stave fragments of the first partial system, "S:"
// one whole system, "2:" stave fragments of the last partial system, each followed by layout names.
XmlNode sectionPasteTestFragment(const QStringList& parts)
{
    XmlNode root = XmlNode::createTopNode("scoreFragment");
    XmlNode systems;
    for (const QString& part : parts) {
        const QStringList words = part.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("S:")) {
            if (systems.isEmpty())
                systems = root.addChild("systems");
            XmlNode staves = systems.addChild("system").addChild("staves");
            for (int k = 1; k < words.size(); ++k)
                staves.addChild("staff").addAttribute("layout", words.at(k).toUtf8().constData());
            continue;
        }
        const char* name = words.first() == QLatin1String("1:") ? "staveFragment1" : "staveFragment2";
        for (int k = 1; k < words.size(); ++k)
            root.addChild(name).addAttribute("layout", words.at(k).toUtf8().constData());
    }
    return root;
}

} // namespace

TEST(ScoreSectionPaste, FragmentsAreMatchedByNameOrElseByStaveCount)
{
    auto score = sectionPasteTestScore();
    struct Row {
        const char* what;
        QStringList fragment;
        int first, last;              // stave indices before the call
        bool result, allKnown;
        int firstAfter, lastAfter;
    };
    const Row rows[] = {
        {"all names known, more staves than the score",
         {QStringLiteral("1: Sopran Alt Tenor Bass Alt"), QStringLiteral("S: Sopran Alt Tenor Bass Bass Alt"),
          QStringLiteral("2: Bass")},
         3, 3, true, true, 3, 3},
        {"one unknown name, two first fragments at stave 3",
         {QStringLiteral("1: Sopran Geige"), QStringLiteral("S: Sopran Alt")}, 3, 3, true, false, 2, 3},
        {"whole systems of five staves by position",
         {QStringLiteral("1: Geige"), QStringLiteral("S: Sopran Alt Tenor Bass Alt")}, 0, 0, false, false, 0, 0},
        {"an unknown name in a system wider than the score fails at once",
         {QStringLiteral("S: Sopran Geige Tenor Bass Alt")}, 0, 0, false, false, 0, 0},
        {"last fragments by position are moved up",
         {QStringLiteral("1: Sopran"), QStringLiteral("2: Bratsche Alt Tenor")}, 0, 2, true, false, 0, 1},
        {"an unknown name among the last fragments after known whole systems pastes by position",
         {QStringLiteral("S: Sopran"), QStringLiteral("2: Bratsche Alt Tenor")}, 0, 2, true, false, 0, 1},
        {"known names before and after the whole systems",
         {QStringLiteral("1: Alt"), QStringLiteral("S: Sopran Alt"), QStringLiteral("2: Tenor Bass")}, 0, 2, true,
         true, 0, 2},
        {"more stave fragments than stave layouts",
         {QStringLiteral("1: Geige Alt Tenor Bass Sopran")}, 0, 0, false, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bool allKnown = true;
        int first = row.first;
        int last = row.last;
        EXPECT_EQ(score->CanPasteSectionFragment(sectionPasteTestFragment(row.fragment), allKnown, first, last),
                  row.result);
        EXPECT_EQ(allKnown, row.allKnown);
        if (row.result) {
            EXPECT_EQ(first, row.firstAfter);
            EXPECT_EQ(last, row.lastAfter);
        }
    }
}

TEST(ScoreSectionPaste, ElementNamesInsideSystemsIgnoreCase)
{
    auto score = sectionPasteTestScore();
    const XmlNode root = XmlNode::parseString(
        "<scoreFragment><systems><SYSTEM><Staves><STAFF layout=\"Sopran\"/><staff layout=\"Orgel\"/>"
        "</Staves></SYSTEM></systems></scoreFragment>");
    bool allKnown = true;
    int first = 1;
    int last = 1;
    EXPECT_TRUE(score->CanPasteSectionFragment(root, allKnown, first, last));
    EXPECT_FALSE(allKnown);
}

TEST(ScoreSectionPaste, SignaturesInEffectAreRestored)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble key:8 3/4 c4 d e | f2. |")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    const QString shape = scoretext::shape(*voice);
    const int end = voice->NNoteObjs();

    // Everything already in effect: nothing inserted, the index unchanged.
    EXPECT_EQ(VozOvudo::EnsureSignatures(voice, end, Clef::createTreble(), Key(8), Meter(3, 2)), end);
    EXPECT_EQ(scoretext::shape(*voice), shape);

    // Another key and meter: a key signature, then a time signature, the index two higher.
    EXPECT_EQ(VozOvudo::EnsureSignatures(voice, 5, Clef::createTreble(), Key(6), Meter(4, 2)), 7);
    EXPECT_EQ(voice->GetNoteObj(5)->Type(), NoteObj::TypeKey);
    EXPECT_EQ(voice->GetNoteObj(6)->Type(), NoteObj::TypeMeter);
    EXPECT_EQ(voice->NNoteObjs(), end + 2);
    // The times are computed again: the new signatures stand at the time of their place.
    EXPECT_EQ(int(voice->GetNoteObj(6)->time), int(voice->GetNoteObj(7)->time));

    // A clef in front of them at the start.
    EXPECT_EQ(VozOvudo::EnsureSignatures(voice, 0, Clef::createBass(), Key(7), Meter(4, 2)), 1);
    EXPECT_EQ(voice->GetNoteObj(0)->Type(), NoteObj::TypeClef);
}
