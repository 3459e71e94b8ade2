// Harmony objects in scores: their records through open, save and open, the
// width their symbols give them, foreign values, and who owns a record.
#include "../fileformat/ScoreZipSupport.h"
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"
#include "HarmonyTestSupport.h"

#include "base/Key.h"
#include "harmony/HarmonyData.h"
#include "harmony/InterpretationDegrees.h"
#include "harmony/InterpretationFiguredBass.h"
#include "harmony/InterpretationFunctionTheory.h"
#include "harmony/InterpretationJazz.h"
#include "harmony/InterpretationRomanNumeral.h"
#include "layout/CStaveLayout.h"
#include "model/HarmonyObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QSharedPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace VezEdaviv;

namespace {

// The harmony elements of a score text, each on one line.
QStringList harmonyScoreElements(const QByteArray& xml)
{
    QStringList out;
    XmlNode root = XmlNode::parseString(xml);
    // The list serves as a queue, so the tree is walked level by level. Harmonies at the same
    // depth come out in document order, which the comparisons of whole lists rely on. A harmony
    // found is written out and not searched further.
    QList<XmlNode> open{root};
    while (!open.isEmpty()) {
        XmlNode node = open.takeFirst();
        for (int i = 0; i < node.childCount(); ++i) {
            XmlNode child = node.child(i);
            if (qstrcmp(child.name(), "harmony") == 0)
                out << QString::fromUtf8(child.toByteArray(false));
            else
                open << child;
        }
    }
    return out;
}

// The records of one harmony per kind.
QList<HarmonyData*> harmonyScoreRecords()
{
    // The records are bare pointers and pass to the caller, which has to give each one to a
    // harmony object or a smart pointer.
    QList<HarmonyData*> records;

    // A dominant seventh over its third. In C minor that is G B D F over B, so the file shows base
    // 1 (one fifth above C), bass degree 3, and tones 1, 3, 5 and 7 with -1.
    auto* d7 = new InterpretationFunctionTheory;
    d7->function = 3;
    d7->add1 = 7;
    d7->bass = 3;
    records << new HarmonyData;
    records.last()->setInterpretation(d7, true);

    // The only record here with two interpretations. The Roman numeral is set first as the source,
    // then the functional one goes in front of it without replacing it, so the symbol begins with
    // "D".
    auto* v7 = new InterpretationRomanNumeral;
    v7->degree = 5;
    v7->add1 = 7;
    v7->inversion = 1;
    auto* shown = new InterpretationFunctionTheory;
    shown->function = 3;
    shown->add1 = 7;
    records << new HarmonyData;
    records.last()->setInterpretation(v7, true);
    records.last()->setInterpretation(shown, false);

    auto* iv = new InterpretationDegrees;
    // Degree 11 is drawn as "iv", as the reopened score shows further down. Degree 15, used among
    // the foreign values, already gives the placeholder.
    iv->degree = 11;
    iv->add1 = 6;
    iv->add2 = 4;
    records << new HarmonyData;
    records.last()->setInterpretation(iv, true);

    // Gives a symbol of four pieces: the root "C", the two info texts, and the bass "/Eb". The
    // bass is written as degree 3, which is E flat in the key stored here, three flats and minor.
    // That key matches the one passed to toHarmony below.
    auto* cm7 = new InterpretationJazz;
    cm7->baseDegree = 1;
    cm7->info1 = QStringLiteral("m7");
    cm7->info2 = QStringLiteral("b5");
    cm7->bassDegree = 3;
    cm7->keyFifths = -3;
    cm7->keyMinor = true;
    records << new HarmonyData;
    records.last()->setInterpretation(cm7, true);

    auto* sixFour = new InterpretationFiguredBass;
    sixFour->numerals = QStringList{QStringLiteral("4"), QStringLiteral("6#")};
    records << new HarmonyData;
    records.last()->setInterpretation(sixFour, true);

    // The chords the interpretations stand for, in C minor.
    for (HarmonyData* record : records)
        record->sourceInterpretationObject()->toHarmony(record, Key(Key::NEUTRAL - 3, Key::MINOR));
    return records;
}

} // namespace

// Gives each test its own temporary folder for score files and takes the message handler of
// ScoreFileContainer out of use while the test runs. The base fixture is set up first and torn
// down last.
class HarmonyScoreTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The handler is set through a static call and so outlives this fixture; the previous one
        // is kept so that TearDown can put it back for later tests.
        m_previous = ScoreFileContainer::setMessageHandler(nullptr);
    }
    void TearDown() override
    {
        ScoreFileContainer::setMessageHandler(m_previous);
        XmlStateTest::TearDown();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A two-voice score whose second voice holds the harmonies, one per beat:
    // the rests of the text form are replaced by harmony objects.
    std::unique_ptr<Score> scoreWithHarmonies(const QList<HarmonyData*>& records)
    {
        // The second voice has six quarter rests, three per bar, so at most six records can be
        // placed. With fewer, the remaining rests stay: five records leave the last rest, and an
        // empty list leaves a plain score, which the test of foreign values uses as its template.
        std::unique_ptr<Score> score(scoretext::score(
            {QStringLiteral("treble 3/4 c4 d e | f2. | & r4 r r | r4 r r |")}));
        VozOvudo* voice = score->systems.at(0)->GetStave(0)->GetVoice(1);
        int next = 0;
        for (int i = 0; i < voice->NNoteObjs() && next < records.size(); ++i) {
            if (voice->GetNoteObj(i)->Type() != NoteObj::TypeRest)
                continue;
            // The arguments make a quarter note's length, saved as duration base "1/4", so the
            // harmony fills exactly the time of the rest it replaces.
            auto* harmony = new HarmonyObj(2, 0);
            // The harmony object takes over the record from here on; the list must not be used to
            // delete it.
            harmony->SetSource(records.at(next++));
            // ReplaceNoteObj hands back the object it took out, here the rest, and the caller
            // deletes it. One object goes in for one taken out, so the loop index stays valid.
            delete voice->ReplaceNoteObj(i, harmony);
        }
        // Runs once after all the replacements, so that the voice's times are worked out from the
        // new objects.
        voice->CalcTimes();
        return score;
    }

    QTemporaryDir m_dir;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

TEST_F(HarmonyScoreTest, HarmoniesKeepTheirRecordsThroughOpenSaveAndOpen)
{
    auto score = scoreWithHarmonies(harmonyScoreRecords());
    const QString first = path(QStringLiteral("first.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(first, -1, -1));
    const QByteArray firstXml = scorezip::entry(first, QStringLiteral("score.xml"));
    const QStringList written = harmonyScoreElements(firstXml);
    // A harmony object's own text ("C" when made) follows the record's attribute.
    ASSERT_EQ(written.size(), 5);
    // An alteration of 0 is left out, as on the bass and the first three tones, while the fields
    // of the interpretation are written even when they are 0.
    EXPECT_EQ(written.at(0).toStdString(),
              "<harmony sourceInterpretation=\"functional\" text=\"C\"><tones base=\"1\"><bass degree=\"3\"/><tone degree=\"1\"/>"
              "<tone degree=\"3\"/><tone degree=\"5\"/><tone degree=\"7\" alteration=\"-1\"/></tones>"
              "<interpretation type=\"functional\"><function>3</function><parallel>0</parallel>"
              "<secondaryDominant>0</secondaryDominant><bass>3</bass><add1>7</add1><alter1>0</alter1><add2>0</add2>"
              "<alter2>0</alter2><shortened>0</shortened></interpretation><duration base=\"1/4\"/></harmony>");
    // The shown interpretation is written first, the source after it.
    EXPECT_TRUE(written.at(1).startsWith(QStringLiteral("<harmony sourceInterpretation=\"romanNumeral\" text=\"C\">")));
    EXPECT_LT(written.at(1).indexOf(QStringLiteral("type=\"functional\"")),
              written.at(1).indexOf(QStringLiteral("type=\"romanNumeral\"")));

    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(first, QString())) << reopened.lastError.toStdString();
    const QString second = path(QStringLiteral("second.zrdx"));
    ASSERT_TRUE(reopened.SaveScoreFile(second, -1, -1));
    const QByteArray secondXml = scorezip::entry(second, QStringLiteral("score.xml"));
    EXPECT_EQ(harmonyScoreElements(secondXml), written);
    // Stricter than the line before: the whole score text must survive the round trip, not just
    // its harmonies.
    EXPECT_EQ(secondXml.toStdString(), firstXml.toStdString());

    // The reopened harmonies hold their records and show their symbols.
    VozOvudo* voice = reopened.systems.at(0)->GetStave(0)->GetVoice(1);
    // Collects the first piece of each symbol. The second is "D", from the functional
    // interpretation in front, although that record's source is the Roman numeral.
    QStringList shownFirst;
    for (NoteObj* obj : voice->objects) {
        if (obj->Type() != NoteObj::TypeHarmony)
            continue;
        auto* harmony = static_cast<HarmonyObj*>(obj);
        ASSERT_NE(harmony->Source(), nullptr);
        ASSERT_NE(harmony->Symbol(), nullptr);
        shownFirst << harmonytest::pieceText(harmony->Symbol()->piece(0));
    }
    EXPECT_EQ(shownFirst, (QStringList{QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("iv"),
                                       QStringLiteral("C"), QStringLiteral("4")}));
}

TEST_F(HarmonyScoreTest, AHarmonysWidthComesFromItsSymbol)
{
    auto score = scoreWithHarmonies(harmonyScoreRecords());
    const QString file = path(QStringLiteral("width.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(file, -1, -1));
    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString()));
    const VozOvudo* voice = reopened.systems.at(0)->GetStave(0)->GetVoice(1);
    const int lineDist = reopened.systems.at(0)->GetStave(0)->LineDist();
    int harmonies = 0;
    for (NoteObj* obj : voice->objects) {
        if (obj->Type() != NoteObj::TypeHarmony)
            continue;
        auto* harmony = static_cast<HarmonyObj*>(obj);
        ++harmonies;
        ASSERT_NE(harmony->Symbol(), nullptr);
        // Integer arithmetic, so the fraction is cut off: a line distance of 100 gives 15000 / 256
        // = 58. The same margin is used on both sides of the symbol.
        const int left = lineDist * 150 / 256;
        EXPECT_EQ(harmony->DxLeft(), left);
        // Builds the symbol again from the record and the object's own font, so the expected width
        // does not come from the symbol the object already holds.
        std::unique_ptr<MusicMultiString> symbol(harmony->Source()->createText(harmony->font));
        const double right = symbol->bounds().right();
        EXPECT_GT(right, 0.0);
        // The right edge is rounded up before the margin is added: with a margin of 58, a right
        // edge of 40.2 gives 41 + 58 = 99.
        EXPECT_EQ(harmony->dxRight, int(std::ceil(right)) + left);
        EXPECT_GE(harmony->DxRightSpace(), int(std::ceil(right)) + left);
    }
    EXPECT_EQ(harmonies, 5);

    // A wider symbol gives a wider object.
    HarmonyObj narrow(2, 0);
    HarmonyObj wide(2, 0);
    auto* i = new InterpretationRomanNumeral;
    i->degree = 1;
    auto* vii = new InterpretationRomanNumeral;
    vii->degree = 7;
    vii->add1 = 7;
    narrow.Source()->setInterpretation(i, true);
    wide.Source()->setInterpretation(vii, true);
    // The interpretations were set directly on the records, past the harmony objects, so the
    // widths have to be recalculated before they are compared.
    narrow.RecalcMetrics();
    wide.RecalcMetrics();
    EXPECT_GT(wide.dxRight, narrow.dxRight);
    // The left side depends on the line distance and not on the symbol, so it is the same for
    // both.
    EXPECT_EQ(narrow.DxLeft(), wide.DxLeft());
}

TEST_F(HarmonyScoreTest, ForeignValuesOpenShowThePlaceholderAndSaveUnchanged)
{
    // These strings are compared literally with the saved file at the end, so they must keep the
    // exact form the writer uses, including the order of elements and attributes. They carry no
    // text attribute, and none may be added on saving.
    const QStringList foreign = {
        // function 9, a negative added interval, a tone degree 12
        "<harmony sourceInterpretation=\"functional\"><tones base=\"0\"><tone degree=\"12\" alteration=\"-7\"/></tones>"
        "<interpretation type=\"functional\"><function>9</function><parallel>0</parallel>"
        "<secondaryDominant>0</secondaryDominant><bass>0</bass><add1>-4</add1><alter1>0</alter1><add2>0</add2>"
        "<alter2>0</alter2><shortened>0</shortened></interpretation><duration base=\"1/4\"/></harmony>",
        // Roman degree 8, inversion 5, a negative added interval, a bass degree 40
        "<harmony sourceInterpretation=\"romanNumeral\"><tones base=\"-30\"><bass degree=\"40\" alteration=\"9\"/>"
        "</tones><interpretation type=\"romanNumeral\"><base degree=\"8\" alteration=\"-1\"/>"
        "<alterationThird>0</alterationThird><inversion>5</inversion><add1>-2</add1><alter1>1</alter1><add2>0</add2>"
        "<alter2>0</alter2><shortened>1</shortened></interpretation><duration base=\"1/4\"/></harmony>",
        // a parallel past the table, a Roman inversion past it, a degree past it
        "<harmony sourceInterpretation=\"degrees\"><tones base=\"0\"/><interpretation type=\"functional\">"
        "<function>2</function><parallel>-3</parallel><secondaryDominant>-1</secondaryDominant><bass>-5</bass>"
        "<add1>0</add1><alter1>2147483647</alter1><add2>0</add2><alter2>0</alter2><shortened>0</shortened>"
        "</interpretation><interpretation type=\"degrees\"><degree>15</degree><alterationThird>7</alterationThird>"
        "<add1>-6</add1><alter1>3</alter1><add2>0</add2><alter2>0</alter2><add3>0</add3><alter3>0</alter3>"
        "</interpretation><duration base=\"1/4\"/></harmony>",
    };
    // Kept apart from the first three because these two go into the second bar.
    const QStringList foreignRest = {
        // a jazz root past the scale and a huge key
        "<harmony sourceInterpretation=\"jazz\"><tones base=\"0\"/><interpretation type=\"jazz\">"
        "<base degree=\"9\" alteration=\"-2147483648\"/><info1>m7</info1><info2/><bass degree=\"-3\"/>"
        "<modulation key=\"99\" minor=\"1\"/></interpretation><duration base=\"1/4\"/></harmony>",
        // figures of any length
        "<harmony sourceInterpretation=\"figuredBass\"><tones base=\"0\"/><interpretation type=\"figuredBass\">"
        "<numerals><numeral>99999999999#</numeral><numeral>-3</numeral><numeral/></numerals><isChord>1</isChord>"
        "<isAnticipation>0</isAnticipation></interpretation><duration base=\"1/4\"/></harmony>",
    };

    // A saved score whose second voice gets these harmonies instead of its rests.
    auto base = scoreWithHarmonies({});
    const QString plain = path(QStringLiteral("plain.zrdx"));
    ASSERT_TRUE(base->SaveScoreFile(plain, -1, -1));
    // Parsed and written again without line breaks and indentation, so that neighbouring rests
    // stand directly side by side and the search for three in a row can match.
    QByteArray xml = XmlNode::parseString(scorezip::entry(plain, QStringLiteral("score.xml"))).toByteArray(false);
    const QByteArray rest = "<rest><duration base=\"1/4\"/></rest>";
    // The second voice comes last in the text, so the last match is its second bar. The first bar
    // is expected directly before it with nothing in between, which the two checks below confirm.
    // If nothing is found, the result -1 makes bar1 negative and the first check stops the test.
    const int bar2 = xml.lastIndexOf(rest + rest + rest);
    const int bar1 = bar2 - 3 * rest.size();
    ASSERT_GT(bar1, 0) << xml.constData();
    ASSERT_EQ(xml.mid(bar1, 3 * rest.size()), rest + rest + rest);
    // The later bar is replaced first, because inserting the longer text at bar1 would move bar2.
    // Two harmonies and one rest keep the bar at three beats.
    xml.replace(bar2, 3 * rest.size(), foreignRest.join(QString()).toUtf8() + rest);
    xml.replace(bar1, 3 * rest.size(), foreign.join(QString()).toUtf8());
    const QString file = path(QStringLiteral("foreign.zrdx"));
    ASSERT_TRUE(scorezip::write(
        file, {{QStringLiteral("score.xml"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml}}));

    Score score;
    ASSERT_TRUE(score.LoadFile(file, QString())) << score.lastError.toStdString();
    const VozOvudo* voice = score.systems.at(0)->GetStave(0)->GetVoice(1);
    QList<HarmonyObj*> harmonies;
    QStringList symbols;
    for (NoteObj* obj : voice->objects) {
        if (obj->Type() != NoteObj::TypeHarmony)
            continue;
        harmonies << static_cast<HarmonyObj*>(obj);
        ASSERT_NE(harmonies.last()->Symbol(), nullptr);
        // Asking with value(0) gives an empty string for a symbol without pieces, so the
        // comparison fails cleanly instead of reading past the list.
        symbols << harmonytest::pieces(*harmonies.last()->Symbol()).value(0);
    }
    using harmonytest::at;
    // The figures show as written; the others show the placeholder.
    ASSERT_EQ(symbols.size(), 5);
    EXPECT_EQ(symbols.mid(0, 4), (QStringList{at("!", 0, 0), at("!", 0, 0), at("!", 0, 0), at("!", 0, 0)}));
    // The number is beyond the range of a 32-bit integer, so it must be kept as text to appear in
    // full. The "#" is drawn as a sharp sign, and only the start is compared because the piece's
    // position follows it.
    EXPECT_TRUE(symbols.at(4).startsWith(QStringLiteral("99999999999") + QChar(0x266F))) << symbols.at(4).toStdString();

    // Their chords are empty; every interpretation builds one without a fault.
    for (int i = 0; i < 4; ++i) {
        HarmonyData chord;
        // A tone is planted first, so an empty list afterwards shows that toHarmony cleared it and
        // did not merely leave it alone.
        chord.tones = {{1, 0}};
        harmonies.at(i)->Source()->sourceInterpretationObject()->toHarmony(&chord, harmonies.at(i)->key);
        EXPECT_TRUE(chord.tones.isEmpty()) << i;
        // Also runs the interpretation that is not the source, which the third harmony has in
        // front, and uses a key with seven flats. The results are not checked; the calls only have
        // to return.
        for (HarmonyInterpretation* interpretation : harmonies.at(i)->Source()->interpretations())
            interpretation->toHarmony(&chord, Key(Key::NEUTRAL - 7, Key::MINOR));
    }

    const QString saved = path(QStringLiteral("saved.zrdx"));
    ASSERT_TRUE(score.SaveScoreFile(saved, -1, -1));
    // The first bar's harmonies come before the second bar's, so the two lists joined in this
    // order match the document.
    EXPECT_EQ(harmonyScoreElements(scorezip::entry(saved, QStringLiteral("score.xml"))), foreign + foreignRest);
}

TEST_F(HarmonyScoreTest, RecordsTravelAsClonesAndDieWithTheirOwners)
{
    auto records = harmonyScoreRecords();
    // A record handed out as a property travels in a shared pointer; each
    // harmony it is applied to takes a clone of its own.
    QSharedPointer<HarmonyData> property(records.takeAt(3));
    auto score = scoreWithHarmonies(records);
    VozOvudo* voice = score->systems.at(0)->GetStave(0)->GetVoice(1);
    QList<HarmonyObj*> harmonies;
    for (NoteObj* obj : voice->objects)
        if (obj->Type() == NoteObj::TypeHarmony)
            harmonies << static_cast<HarmonyObj*>(obj);
    ASSERT_EQ(harmonies.size(), 4);

    HarmonyData* before = harmonies.at(0)->Source();
    // The clone is made while the old record still exists, so it cannot land at the same address,
    // and comparing with the old pointer below is meaningful. That pointer is only compared and
    // never followed, since its record may be gone.
    harmonies.at(0)->SetSource(property->Clone());
    harmonies.at(1)->SetSource(property->Clone());
    EXPECT_NE(harmonies.at(0)->Source(), before);
    EXPECT_NE(harmonies.at(0)->Source(), harmonies.at(1)->Source());
    EXPECT_NE(harmonies.at(0)->Source()->interpretations().at(0), harmonies.at(1)->Source()->interpretations().at(0));
    // Destroys the original record, so the checks below would meet freed memory if either harmony
    // still leaned on it.
    property.reset();

    // Both still hold a whole record.
    for (HarmonyObj* harmony : {harmonies.at(0), harmonies.at(1)}) {
        harmony->RecalcMetrics();
        // The pieces are the root, "m7", "b5" and the bass, so index 3 is the bass. Reaching it
        // shows that the later fields were cloned as well as the root.
        ASSERT_EQ(harmony->Symbol()->pieceCount(), 4);
        EXPECT_EQ(harmonytest::pieceText(harmony->Symbol()->piece(3)), QStringLiteral("/Eb"));
    }

    // A record handed out by CloneSource is the caller's; a cloned harmony
    // holds a copy of its own.
    std::unique_ptr<HarmonyData> out(harmonies.at(2)->CloneSource());
    EXPECT_NE(out.get(), harmonies.at(2)->Source());
    // The clone comes back as a NoteObj and is deleted through that type; the casts are needed
    // only to reach its record.
    std::unique_ptr<NoteObj> copy(harmonies.at(2)->Clone());
    EXPECT_NE(static_cast<HarmonyObj*>(copy.get())->Source(), harmonies.at(2)->Source());
    EXPECT_EQ(static_cast<HarmonyObj*>(copy.get())->Source()->interpretations().size(),
              harmonies.at(2)->Source()->interpretations().size());

    // Null gives a fresh record, setting the own record again changes nothing.
    harmonies.at(3)->SetSource(nullptr);
    ASSERT_NE(harmonies.at(3)->Source(), nullptr);
    EXPECT_TRUE(harmonies.at(3)->Source()->interpretations().isEmpty());
    HarmonyData* own = harmonies.at(3)->Source();
    // SetSource must notice that it is given the record it already holds. If it deleted the old
    // record first, the harmony would keep a dangling pointer.
    harmonies.at(3)->SetSource(own);
    EXPECT_EQ(harmonies.at(3)->Source(), own);

    // The harmonies and their records go with the score.
    score.reset();
}
