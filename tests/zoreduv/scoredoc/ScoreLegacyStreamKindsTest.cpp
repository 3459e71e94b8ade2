// A score with every note-object kind, lyrics, every graphic-object kind that
// the legacy stream keeps (the octave bracket as a volta), tags, a gallery, page objects and a layout with
// sounds, pitch maps and preferred channels: written as a legacy stream, read
// and written again byte for byte, at both revisions the writer makes.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"
#include "LegacyStreamSupport.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "drawobj/DrawObjList.h"
#include "layout/CStaveLayout.h"
#include "model/HarmonyObj.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObjLegacy.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace legacystreamkindstest {

using legacystreamsupport::loadScore;
using legacystreamsupport::storeScore;

// Shared by capture and the test body. SetUp empties it once per test, not per revision, so a
// message from the first pass of the loop would also fail the second.
QStringList messages;

void capture(const QString& text)
{
    messages << text;
}

// With ONDIVO_LEGACY_STREAM_SEEDS naming a folder, the streams of the round trips are kept there
// as seeds of the legacy-stream fuzz target (tests/fuzz/seeds/legacy_stream).
void keepSeed(const QString& name, const QByteArray& bytes)
{
    // An unset variable and an empty one both come back as an empty string, so either way nothing
    // is written.
    const QString folder = qEnvironmentVariable("ONDIVO_LEGACY_STREAM_SEEDS");
    if (folder.isEmpty())
        return;
    QFile file(folder + QLatin1Char('/') + name);
    // A file that cannot be opened is passed over without failing the test, as the seeds are only
    // a by-product.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Gives obj its owner, range and tag and then adds it to the owner's list. A range of 0 leaves the
// range the object was constructed with, and a tag of 0 is the default.
void attach(NoteObj* owner, DrawObj* obj, int range, int tag = 0)
{
    obj->SetOwner(owner);
    if (range > 0)
        obj->SetNoteRange(range);
    obj->tag = tag;
    owner->InsertDrawObj(obj);
}

// The kinds of the graphic objects a note object holds, in list order.
QVector<int> kindsOf(const NoteObj* obj)
{
    // Only the top level is listed, so the members of a group do not appear. The order is kept,
    // and a comparison of two results therefore also checks the order of the objects.
    QVector<int> kinds;
    for (int i = 0; i < obj->NDrawObjs(); ++i)
        kinds << obj->GetDrawObj(i)->objType();
    return kinds;
}

// Two systems of two staves: every note-object kind of the stream, lyrics and a graphic object
// of every kind the stream keeps, some of them tagged.
std::unique_ptr<Score> everyKind()
{
    // The index numbers used further down depend on this text. In the upper stave of the first
    // system the clef, key and meter take places 0 to 2, so the first chord, c4., is note object 3
    // and d8 is note object 4.
    std::unique_ptr<Score> score(scoretext::score(
        {QStringLiteral("treble key:8 3/4 c4. d8 <e g>4 | f4~ f4 r4 || ; bass key:8 3/4 c2 r4 | r2. |"),
         QStringLiteral("treble e8t f g a4 b4 | c'2. |. ; bass r1*2 |")}));
    VozOvudo* upper = score->System(0)->GetStave(0)->GetVoice(0);
    // Collects the chords of the top stave across both systems in reading order, so one index
    // reaches into the second system. The graphic objects hang on these chords, which is why the
    // later comparison looks at stave 0 alone. The harmony object is appended after this loop and
    // at the end of its voice, so it shifts none of the earlier places.
    QVector<NChord*> chords;
    for (int s = 0; s < 2; ++s) {
        VozOvudo* voice = score->System(s)->GetStave(0)->GetVoice(0);
        for (int i = 0; i < voice->NNoteObjs(); ++i)
            if (voice->GetNoteObj(i)->IsChord())
                chords << static_cast<NChord*>(voice->GetNoteObj(i));
    }
    // A harmony object: the stream keeps its place, not its content.
    upper->InsertElem(new HarmonyObj(2, 0), upper->NNoteObjs());

    LyricSyllable first;
    first.text = QStringLiteral("Hal");
    first.verseNumber = QStringLiteral("1.");
    first.hyphen = true;
    chords[0]->SetVerse(0, first);
    LyricSyllable second;
    second.text = QStringLiteral("le");
    second.extender = true;
    second.leftAligned = true;
    second.noExtentControl = true;
    chords[1]->SetVerse(0, second);
    LyricSyllable other;
    // This chord gets verses 0 and 2 but no verse 1, so the round trip also has to keep a gap
    // between verses.
    other.text = QStringLiteral("Ab");
    chords[1]->SetVerse(2, other);

    auto* text = new CSimpleTextObj(chords[0], L"dolce");
    // The tag is 20481, too large for one byte, while the other tags here (7, 9 and 3) are small.
    attach(chords[0], text, 0, 5 * 4096 + 1);
    attach(chords[0], new CLineObj(chords[0]), 1);
    attach(chords[1], new CRectEllipseObj(chords[1], -1), 0);
    attach(chords[1], new CWavyLineObj(chords[1]), 1, 7);
    attach(chords[2], new CSlurObj(chords[2]), 1);
    attach(chords[2], new CWedgeObj(chords[2], true), 1);
    attach(chords[3], new CBracketObj(chords[3]), 1);
    attach(chords[3], new CPolygonObj(chords[3], CPolygonObj::MinPoints), 0);
    auto* volta = new CVoltaObj(chords[4]);
    volta->lastNumber = 1;
    attach(chords[4], volta, 0);
    // Comes back as a second volta on the same chord, behind the real one. The comparison of kinds
    // in the test allows for this.
    attach(chords[4], new COctaveClefObj(chords[4]), 0);
    attach(chords[5], new CTrillObj(chords[5]), 1);
    attach(chords[5], new CNotelinesObj(chords[5]), 0);
    auto* guitar = new CGuitarObj(chords[6]);
    guitar->SetStringsText(QStringLiteral("/3212/"));
    attach(chords[6], guitar, 0);
    // The two symbols made by the producer supply the group and the transposable kind that the
    // test expects in its list of kinds.
    ChordSymbolProducer producer;
    attach(chords[6], producer.createSymbol(QStringLiteral("G"), QStringLiteral("7"), QStringLiteral("B")), 0);
    QVector<QString> roots;
    // Runs over 12 values, 4 to 15, so that there are as many roots as entries in the two lists of
    // 12 passed along with them.
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    attach(chords[7], producer.createTranspSymbol(roots, QVector<QString>(12, QStringLiteral("m")),
                                                  QVector<QString>(12), 4),
           0);
    auto* field = new CTextObj(chords[7], 320);
    field->SetRtf("{\\rtf1 Da {\\b capo}\\par al fine}");
    attach(chords[7], field, 0, 9);
    // The length is given explicitly because the data holds zero bytes. Without it QByteArray
    // would stop at the first of them and keep a single byte.
    attach(chords[8], new CMetafileObj(chords[8], QByteArray("\x01\x00\x00\x00 picture bytes", 17)), 0);

    // Page objects and the gallery.
    attach(score->PageBackground(), new CSimpleTextObj(score->PageBackground(), L"Seite #"), 0, 3);
    score->galleryObjects.append(new CSimpleTextObj(nullptr, L"ff"));
    score->galleryObjects.append(new CLineObj(nullptr));
    // One name for two gallery objects, on purpose: after the round trip the second object has the
    // name "G2".
    score->galleryNames = QStringList({QStringLiteral("laut")});

    // The layout: sounds, an entry map, an output map and preferred channels.
    CStaveLayout* top = score->layout.StaveLayout(0);
    top->sounds.first().instr = 40;
    top->sounds.first().volume = 90;
    top->sounds.first().preferredChannel = 3;
    top->entryMapUsed = true;
    // Entries 36 and 38 are changed and 37 between them is left alone, so the test can tell a
    // changed entry from an untouched one that still maps to itself.
    top->entryMap[36] = 37;
    top->entryMap[38] = 39;
    CStaveLayout* bottom = score->layout.StaveLayout(1);
    bottom->outputMapUsed = true;
    // Only the map is filled here. The list of output assignments is left as it is, and the score
    // read back is expected to hold exactly one, starting at 60.
    bottom->outputMap[60] = 48;
    bottom->transpose = -12;
    bottom->name = L"Bass";
    // The two staves need different descriptions. Reading makes equal ones unique, which would
    // change the text and break the comparison byte for byte.
    bottom->description = L"Unten";
    top->description = L"Oben";
    score->ArrangeSystems(true);
    return score;
}

} // namespace legacystreamkindstest

// Puts a collecting message handler in place for the length of each test, so that a refused stream
// shows up as text the test can print and check.
class ScoreLegacyStreamKindsTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        legacystreamkindstest::messages.clear();
        previous = ScoreFileContainer::setMessageHandler(&legacystreamkindstest::capture);
    }
    void TearDown() override
    {
        // The handler is set for the whole program, so the earlier one must be put back or later
        // tests would go on writing into this list.
        ScoreFileContainer::setMessageHandler(previous);
        // The legacy records keep state outside any score, and resetting it stops one test from
        // influencing the next.
        LegacyNoteRecords::resetState();
        XmlStateTest::TearDown();
    }

    ScoreFileContainer::MessageHandler previous = nullptr;
};

TEST_F(ScoreLegacyStreamKindsTest, EveryKindIsWrittenReadAndWrittenAgainByteForByte)
{
    using namespace legacystreamkindstest;
    for (const int fileType : {5, 7}) {
        SCOPED_TRACE(fileType);
        std::unique_ptr<Score> score = everyKind();
        // The file type selects the revision written: 5 gives "-v:a" and 7 gives "-v:b". The score
        // is built anew for each, so neither pass sees what the other did.
        score->fileType = fileType;
        // Taken before writing, as the reference for the music read back.
        const QStringList music = scoretext::compactSystems(*score);
        const QByteArray first = storeScore(*score);
        keepSeed(QStringLiteral("every-kind-%1.ond").arg(fileType), first);
        // At "-v:b" the harmony's content and the octave bracket's octave are all the stream cannot
        // hold (the octave bracket is kept as a volta); "-v:a" also loses the graphic objects'
        // anchor scopes.
        const int lost = lostFeatureCount();
        // The count belongs to the latest writing, so it has to be fetched before storeScore runs
        // again.
        if (fileType == 7)
            EXPECT_EQ(lost, 2);
        else
            EXPECT_GT(lost, 2);

        std::unique_ptr<Score> back = loadScore(first);
        ASSERT_TRUE(back) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(scoretext::compactSystems(*back), music);
        // Compared as hex text, so that a difference is readable in the failure output.
        EXPECT_EQ(storeScore(*back).toHex().toStdString(), first.toHex().toStdString());
        // What was lost stays lost; a second writing loses nothing more.
        const int lostAgain = lostFeatureCount();
        // One less than the first time: the octave bracket is already a volta in the score read
        // back, so only the harmony is counted again.
        if (fileType == 7)
            EXPECT_EQ(lostAgain, 1) << "the harmony's content";
        EXPECT_LT(lostAgain, lost);
        storeScore(*back);
        EXPECT_EQ(lostFeatureCount(), lostAgain);

        // Every graphic object came back to its owner, with its kind and tag.
        for (int s = 0; s < 2; ++s) {
            const VozOvudo* before = score->System(s)->GetStave(0)->GetVoice(0);
            const VozOvudo* after = back->System(s)->GetStave(0)->GetVoice(0);
            // The loop below uses one index for both voices, so unequal lengths must end the test
            // here.
            ASSERT_EQ(after->NNoteObjs(), before->NNoteObjs());
            for (int i = 0; i < before->NNoteObjs(); ++i) {
                EXPECT_EQ(after->GetNoteObj(i)->Type(), before->GetNoteObj(i)->Type()) << s << ":" << i;
                QVector<int> kinds = kindsOf(before->GetNoteObj(i));
                // Changes the expected kinds only. The score read back has to show a volta
                // wherever the original had the octave bracket.
                std::replace(kinds.begin(), kinds.end(), int(DrawObj::TypeOctaveClef), int(DrawObj::TypeVolta));
                EXPECT_EQ(kindsOf(after->GetNoteObj(i)), kinds) << s << ":" << i;
                for (int k = 0; k < before->GetNoteObj(i)->NDrawObjs(); ++k)
                    EXPECT_EQ(after->GetNoteObj(i)->GetDrawObj(k)->tag, before->GetNoteObj(i)->GetDrawObj(k)->tag);
            }
        }
        QVector<int> every;
        for (int s = 0; s < 2; ++s) {
            const VozOvudo* voice = back->System(s)->GetStave(0)->GetVoice(0);
            for (int i = 0; i < voice->NNoteObjs(); ++i)
                every += kindsOf(voice->GetNoteObj(i));
        }
        // std::unique drops only neighbouring duplicates, so the list must be sorted first.
        std::sort(every.begin(), every.end());
        every.erase(std::unique(every.begin(), every.end()), every.end());
        // The expected kinds have to stand in ascending order of their enum values, since the list
        // was sorted. A kind added to everyKind must be inserted at its place by value, not at the
        // end.
        EXPECT_EQ(every, QVector<int>({DrawObj::TypeGroup, DrawObj::TypeTransposable, DrawObj::TypeMetafile,
                                       DrawObj::TypeSimpleText, DrawObj::TypeRichText, DrawObj::TypeRectEllipse,
                                       DrawObj::TypeLine, DrawObj::TypePolygon, DrawObj::TypeWavyLine,
                                       DrawObj::TypeSlur, DrawObj::TypeNotelines, DrawObj::TypeWedge,
                                       DrawObj::TypeVolta, DrawObj::TypeBracket, DrawObj::TypeGuitar,
                                       DrawObj::TypeTrill}));

        // Lyrics.
        const auto* c0 = static_cast<const NChord*>(back->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(3));
        // Confirms that place 3 really holds a chord before its verses are read through the cast
        // pointer.
        ASSERT_TRUE(c0->IsChord());
        LyricSyllable syllable;
        ASSERT_TRUE(c0->GetVerse(0, syllable));
        EXPECT_EQ(syllable.text, QStringLiteral("Hal"));
        EXPECT_EQ(syllable.verseNumber, QStringLiteral("1."));
        EXPECT_TRUE(syllable.hyphen);
        const auto* c1 = static_cast<const NChord*>(back->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4));
        ASSERT_TRUE(c1->GetVerse(2, syllable));
        EXPECT_EQ(syllable.text, QStringLiteral("Ab"));
        ASSERT_TRUE(c1->GetVerse(0, syllable));
        EXPECT_TRUE(syllable.extender);
        EXPECT_TRUE(syllable.leftAligned);

        // Page objects, gallery and layout.
        ASSERT_EQ(back->PageBackground()->NDrawObjs(), 1);
        EXPECT_EQ(back->PageBackground()->GetDrawObj(0)->tag, 3);
        EXPECT_EQ(back->galleryObjects.size(), 2);
        EXPECT_EQ(back->galleryNames, QStringList({QStringLiteral("laut"), QStringLiteral("G2")}));
        const CStaveLayout* top = back->layout.StaveLayout(0);
        EXPECT_EQ(top->sounds.first().instr, 40);
        EXPECT_EQ(top->sounds.first().volume, 90);
        EXPECT_EQ(top->sounds.first().preferredChannel, 3);
        EXPECT_TRUE(top->entryMapUsed);
        EXPECT_EQ(top->entryMap[36], 37);
        EXPECT_EQ(top->entryMap[37], 37);
        EXPECT_EQ(top->entryMap[38], 39);
        const CStaveLayout* bottom = back->layout.StaveLayout(1);
        EXPECT_EQ(bottom->outputMap[60], 48);
        // Must hold before first() is called below, which needs a list that is not empty.
        ASSERT_EQ(bottom->outputAssignments.size(), 1);
        EXPECT_EQ(bottom->outputAssignments.first().from, 60);
        EXPECT_EQ(bottom->transpose, -12);
        EXPECT_EQ(bottom->name, L"Bass");
    }
}
