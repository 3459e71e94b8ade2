// Score XML of the note objects: every kind round-trips with all its
// attributes, and the readers' repairs and the writers' per-mode rules.
#include "../fileformat/XmlStateFixture.h"

#include "drawobj/DrawObj.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "harmony/HarmonyData.h"
#include "model/ClefObj.h"
#include "model/HarmonyObj.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test an empty voice inside a real system and a log held in memory. The usual path is
// read(), which parses text into the voice, then checks on the objects, then written(), which
// turns the voice back into text. Tests of a single reader skip the voice and call ReadZRDX on an
// object of their own. The voice is not emptied between reads, so a test that reads repeatedly
// must delete and clear the objects itself.
class NoteObjectsXmlTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        m_system.reset(new System(nullptr, System::KindNormal));
        m_voice = m_system->GetStave(0)->GetVoice(0);
        // Whatever the new system put into the voice is removed, so that index 0 is the first
        // object read by the test. Deleting leaves dangling pointers in the list, hence the clear
        // directly after it.
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        m_log.open(QIODevice::ReadWrite);
        // Messages collect in the buffer for the whole test and are not reset between reads, so a
        // count of messages covers all reads so far.
        setXmlLogDevice(&m_log);
    }
    void TearDown() override
    {
        // The log device is a member of this fixture, so it must be unhooked before the fixture is
        // destroyed. The base class is torn down last, in reverse order of SetUp.
        setXmlLogDevice(nullptr);
        m_system.reset();
        XmlStateTest::TearDown();
    }

    // Reads the children of a "noteObjects" text into the voice; answers the
    // dispatcher's failure flag. The parsed element stays in m_tree.
    bool read(const QByteArray& objects)
    {
        // The tree goes into a member because readers correct it in place, and several tests
        // examine it after the read.
        m_tree = XmlNode::parseString("<noteObjects>" + objects + "</noteObjects>");
        // A fatal assertion would not compile in a function that returns a value, so this one
        // records the failure and goes on.
        EXPECT_FALSE(m_tree.isEmpty());
        // True means failure, which is why callers wrap the call in ASSERT_FALSE.
        return VozOvudo::ReadNoteObjects(m_voice, m_tree, nullptr, -1, false);
    }

    // The voice's objects written into a fresh "noteObjects", without it.
    QByteArray written()
    {
        XmlNode out = XmlNode::createTopNode("noteObjects");
        // Objects append themselves in voice order. The const view keeps the loop from detaching
        // the Qt container.
        for (NoteObj* obj : qAsConst(m_voice->objects))
            obj->WriteZRDX(out, nullptr, -1);
        return inner(out);
    }

    static QByteArray inner(const XmlNode& node)
    {
        // Cuts out what lies between the end of the first tag and the start of the last closing
        // tag. For <a>bc</a>, open is 3 and close is 5, leaving "bc". A self-closed element has no
        // closing tag, so close is -1 and the result is empty.
        QByteArray text = node.toByteArray(false);
        const int open = text.indexOf('>') + 1;
        const int close = text.lastIndexOf("</");
        return close > open ? text.mid(open, close - open) : QByteArray();
    }

    // Returns the complete buffer, whatever the current write position.
    QByteArray logText() const { return m_log.data(); }

    std::unique_ptr<System> m_system;
    // Borrowed from m_system, and invalid as soon as that is reset.
    VozOvudo* m_voice = nullptr;
    XmlNode m_tree;
    QBuffer m_log;
};

// Each element stands in its written form with every attribute it can carry:
// read and written again, it comes out byte for byte the same.
TEST_F(NoteObjectsXmlTest, EveryKindRoundTripsWithAllItsAttributes)
{
    // The voice is emptied for each case, so a chord brings along the clef it is to be read under.
    // Attributes and children stand in the order in which the writer puts them out, since the
    // comparison is on text; a new attribute has to be inserted here at its written position.
    const QByteArray cases[] = {
        R"(<clefSign clef="bass" color="FF0000" invisible="true"/>)",
        R"(<clefSign clef="C3-"/>)",
        R"(<keySign fifths="-3" mode="minor" color="00FF00"/>)",
        R"(<timeSign time="3/8" color="0000FF" space="1.5" invisible="true"/>)",
        R"(<timeSign time="C" space="0"/>)",
        R"(<barline type="repEndBegin" range="internal" color="123456"><drawObjects><drawObj><line x1="1" y1="-2" x2="3.5" y2="-2"/><basic noAdjust="true"/></drawObj>)"
        R"(<drawObj><line x1="0" y1="0" x2="1" y2="1" color="FF0000" lineWidth="0.2"/><basic noAdjust="true"/></drawObj></drawObjects></barline>)",
        R"(<barline range="full"/>)",
        R"(<clefSign clef="treble"/><chord tempo="92.25 120"><duration base="1/8" noDuration="true" dots="2">)"
        R"(<tuplet count="3" tripartite="true" prolong="true"/></duration>)"
        R"(<display color="FF0000" small="true" postGrace="true" invisible="true" dotsInvisible="true" xShift="0.75"/>)"
        R"(<stem dir="up" lengthening="1.25" tremoloBars="3"/><beam group="split" shift="1.5" gradient="-0.5"/>)"
        R"(<articulation type="strongAccent"/><lyric><verse i="0" align="left" extender="true" hyphen="true" )"
        R"(extentControl="true" melisms="true" verseNumber="1.">Hal</verse><verse i="2">lo</verse></lyric>)"
        R"(<drawObjects><drawObj><slur x1="0" y1="-1" x2="1" y2="-3" x3="-1" y3="-3" x4="0" y4="-1"/></drawObj></drawObjects><heads>)"
        R"(<head pitch="C4" silent="true" shape="slash" otherSide="true" notationStaff="down">)"
        R"(<alter step="1" display="parenth" xShift="0.5"/><tie end="true" begin="true" explicitOrientation="down" shape="dotted"/></head>)"
        R"(<head pitch="E4" shape="diamond"><alter step="-2" display="force"/><tie end="true" begin="true"/></head>)"
        R"(</heads></chord>)",
        R"(<clefSign clef="treble"/><chord><duration base="2/1"/><display notationStaff="up" noAutoXShift="true"/>)"
        R"(<stem invisible="true"/><heads><head pitch="G5" small="true"/></heads></chord>)",
        R"(<rest tempo="60"><duration base="1/16" dots="1" noDuration="true"><tuplet count="5"/></duration>)"
        R"(<display color="00FF00" notationStaff="up" small="true" postGrace="true" invisible="true" filler="true" )"
        R"(onlySingle="true" dotsInvisible="true" xShift="-0.5" stemUnderBeam="force"/>)"
        R"(<verticalPos centered="true" shift="-3"/><beam group="force" shift="0.25"/><drawObjects><drawObj><line x1="0" y1="0" x2="0" y2="0"/><basic noAdjust="true"/></drawObj></drawObjects></rest>)",
        R"(<rest><duration base="4"/><display churchStyle="true" number="up"/></rest>)",
        R"(<rest><duration base="2"/><display widthBarStyle="8" number="down"/></rest>)",
        R"(<rest><duration base="1"/></rest>)",
        R"(<harmony sourceInterpretation="jazz" text="Cmaj7"><tones base="0"><tone degree="1"/><tone degree="3"/>)"
        R"(<tone degree="5"/><tone degree="7"/></tones><interpretation type="jazz"><base degree="1"/><info1>maj7</info1>)"
        R"(<info2/><modulation key="0" minor="0"/></interpretation><duration base="1/2" dots="1">)"
        R"(<tuplet count="3"/></duration><display color="FF0000"/></harmony>)",
    };
    for (const QByteArray& text : cases) {
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        // The expected text passes through the same parser and serialiser as the result, so
        // differences can come only from the objects' readers and writers. It is parsed separately
        // from the tree given to read(), which may be altered there.
        const QByteArray canonical = inner(XmlNode::parseString("<noteObjects>" + text + "</noteObjects>"));
        ASSERT_FALSE(read(text)) << text.constData() << "\n" << logText().constData();
        const QByteArray once = written();
        // Converted to std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(once.toStdString(), canonical.toStdString());
        // And read once more from the written form: the same text again.
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        // The second pass starts from the program's own output and shows that writing is stable,
        // not merely right once.
        ASSERT_FALSE(read(once));
        EXPECT_EQ(written(), once);
    }
}

TEST_F(NoteObjectsXmlTest, ChordFieldsReadFromTheElement)
{
    ASSERT_FALSE(read(R"(<keySign fifths="1"/><clefSign clef="treble"/><chord><duration base="1/4"/>)"
                      R"(<articulation type="tenuto staccato"/><heads><head pitch="F5"/><head pitch="C5"/></heads></chord>)"
                      R"(<chord><duration base="1/4"/><heads><head pitch="F5"><alter step="1"/></head></heads></chord>)"));
    // Key and clef occupy indexes 0 and 1, so the chords are at 2 and 3.
    auto* chord = dynamic_cast<NChord*>(m_voice->objects.at(2));
    ASSERT_NE(chord, nullptr);
    // The two names in the attribute are combined into one value, 3.
    EXPECT_EQ(chord->Articulation(), 3);
    ASSERT_EQ(chord->NHeads(), 2);
    // Sorted by pitch; C5 and F5 in G major, the F natural relative to the key.
    EXPECT_LT(chord->heads[0].Pitch(), chord->heads[1].Pitch());
    // The file gives alterations as sounding, while Alter() is relative to the key. One sharp in
    // the signature raises F, so an F without "alter" is 0 - 1 = -1 here, and the F with step 1
    // below is 1 - 1 = 0.
    EXPECT_EQ(chord->heads[1].Alter(), -1);
    EXPECT_EQ(chord->heads[1].AbsAlter(), 0);
    auto* sharp = dynamic_cast<NChord*>(m_voice->objects.at(3));
    EXPECT_EQ(sharp->heads[0].Alter(), 0);
    // Written back: the natural needs no "alter", the sharp keeps its step.
    const QByteArray out = written();
    EXPECT_TRUE(out.contains(R"(<head pitch="F5"/>)")) << out.constData();
    EXPECT_TRUE(out.contains(R"(<head pitch="F5"><alter step="1"/></head>)")) << out.constData();
}

TEST_F(NoteObjectsXmlTest, PitchesAnOctaveApartDifferBySeven)
{
    ASSERT_FALSE(read(R"(<clefSign clef="treble"/><chord><duration base="1/4"/><heads><head pitch="C4"/><head pitch="C5"/></heads></chord>)"));
    const auto* chord = dynamic_cast<NChord*>(m_voice->objects.at(1));
    // Pitch counts scale degrees, not semitones; an octave would otherwise be 12.
    EXPECT_EQ(chord->heads[1].Pitch() - chord->heads[0].Pitch(), 7);
}

// One tempo text, the values expected in the object and the attribute expected in the tree
// afterwards.
struct NoteXmlTempoCase
{
    const char* text;
    QVector<float> stored;
    const char* attributeAfter;   // null: the attribute is gone or unchanged
};

TEST_F(NoteObjectsXmlTest, TempoValuesAreClampedAndTheTreeFollows)
{
    // Values are held between 10 and 720, each on its own: in "800 60" just the first changes.
    // Zeros mean no tempo, so nothing is stored and the attribute stays as it was. A decimal comma
    // does not fail the read; that value ends at the lower limit. Fractions such as 92.25 are
    // exact in a float and can be compared directly.
    const NoteXmlTempoCase cases[] = {
        {"5", {10.0f}, "10"},
        {"800 60", {720.0f, 60.0f}, "720 60"},
        {"0", {}, "0"},
        {"0 0", {}, "0 0"},
        {"1,5 92.25", {10.0f, 92.25f}, "10 92.25"},
    };
    for (const NoteXmlTempoCase& c : cases) {
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        const QByteArray text = QByteArray(R"(<rest tempo=")") + c.text + R"("><duration base="1/4"/></rest>)";
        ASSERT_FALSE(read(text));
        const auto* rest = static_cast<const Rest*>(m_voice->objects.at(0));
        EXPECT_EQ(rest->tempo, c.stored) << c.text;
        // The corrected value is also put back into the tree, so tree and object agree after
        // reading.
        EXPECT_STREQ(m_tree.child(0).getAttribute("tempo"), c.attributeAfter) << c.text;
    }
    XmlNode written = XmlNode::createTopNode("rest");
    Rest rest(2, 0);
    // Writing needs no voice. Numbers come out in their shortest form: 120 without a decimal
    // point, 92.5 without a trailing zero.
    rest.tempo = {92.25f, 120.0f, 92.5f};
    ScoreXml::writeTempoAttribute(&rest, written);
    EXPECT_STREQ(written.getAttribute("tempo"), "92.25 120 92.5");
}

TEST_F(NoteObjectsXmlTest, NoteValuesAndShifts)
{
    struct Case
    {
        const char* base;
        int step;
    };
    // The step is the power of two in the denominator: 1/128 gives 7 because 2^7 = 128. A
    // denominator in between falls to the next lower power, so 1/6 becomes a quarter with step 2.
    // Steps end at 8, which 1/1024 shares with 1/256; the double whole note is -1, and an empty
    // text counts as a whole note.
    const Case cases[] = {{"1/6", 2}, {"2/1", -1}, {"", 0}, {"1/1", 0}, {"1/128", 7}, {"1/256", 8}, {"1/1024", 8}};
    for (const Case& c : cases)
        EXPECT_EQ(ScoreXml::stepFromBase(c.base), c.step) << c.base;

    ASSERT_FALSE(read(R"(<clefSign clef="treble"/><chord><duration base="1/6"/><display xShift="0.2"/>)"
                      R"(<beam shift="100"/><heads><head pitch="C5"/></heads></chord>)"
                      R"(<chord><duration base="1/8"/><beam shift="100"/><heads><head pitch="C5"/></heads></chord>)"));
    const auto* quarter = static_cast<const NChord*>(m_voice->objects.at(1));
    EXPECT_EQ(quarter->step, 2);
    // Shifts are kept in quarter units. 0.2 would be 0.8 of a unit and is cut to 0, not rounded
    // up.
    EXPECT_EQ(quarter->xShift, 0);
    const auto* eighth = static_cast<const NChord*>(m_voice->objects.at(2));
    // In quarter units a shift of 100 would be 400, which is limited to 255. Writing divides by
    // four again, hence the 63.75 below.
    EXPECT_EQ(eighth->BeamOffset(), 255);
    const QByteArray out = written();
    // The repaired note value is what gets written; the original 1/6 is gone.
    EXPECT_TRUE(out.contains(R"(<duration base="1/4"/>)")) << out.constData();
    EXPECT_TRUE(out.contains(R"(<beam shift="63.75"/>)")) << out.constData();
}

TEST_F(NoteObjectsXmlTest, ChildSequenceFailuresAndRepairs)
{
    // A "display" before "duration" fails the chord with result 2.
    m_tree = XmlNode::parseString(R"(<chord><display/><duration base="1/4"/><heads><head pitch="C5"/></heads></chord>)");
    // The chord stands alone, without a voice, so its reader's result code can be seen. Zero is
    // success; in the cases of this test, 2 stands for a child that is missing or out of order and
    // 1 for one that is present but unreadable.
    NChord chord(2, 0, 0, 0, 0);
    EXPECT_EQ(chord.ReadZRDX(m_tree, nullptr), 2);
    EXPECT_TRUE(logText().contains("predecessor of element <display> lacking"));

    // A visible chord needs heads; an invisible one does not.
    m_tree = XmlNode::parseString(R"(<chord><duration base="1/4"/></chord>)");
    NChord visible(2, 0, 0, 0, 0);
    EXPECT_EQ(visible.ReadZRDX(m_tree, nullptr), 2);
    m_tree = XmlNode::parseString(R"(<chord><duration base="1/4"/><display invisible="true"/></chord>)");
    NChord invisible(2, 0, 0, 0, 0);
    EXPECT_EQ(invisible.ReadZRDX(m_tree, nullptr), 0);
    // Code that walks the heads must therefore expect a chord with none.
    EXPECT_EQ(invisible.NHeads(), 0);

    // A malformed pitch fails its head and the chord.
    m_tree = XmlNode::parseString(R"(<chord><duration base="1/4"/><heads><head pitch="H9"/></heads></chord>)");
    NChord bad(2, 0, 0, 0, 0);
    EXPECT_EQ(bad.ReadZRDX(m_tree, nullptr), 1);
    EXPECT_TRUE(logText().contains("Error reading element 1: <head>"));

    // Sixteen heads: fifteen stay and the surplus element leaves the tree.
    QByteArray heads;
    // The octave digit wraps after 7, so the pitches run C0 to C7 twice. Fifteen remaining heads
    // also show that equal pitches are not merged.
    for (int i = 0; i < 16; ++i)
        heads += QByteArray(R"(<head pitch="C)") + char('0' + i % 8) + R"("/>)";
    m_tree = XmlNode::parseString("<chord><duration base=\"1/4\"/><heads>" + heads + "</heads></chord>");
    NChord full(2, 0, 0, 0, 0);
    EXPECT_EQ(full.ReadZRDX(m_tree, nullptr), 0);
    EXPECT_EQ(full.NHeads(), 15);
    // The tree is shortened together with the chord, so the two still match.
    EXPECT_EQ(m_tree.child("heads").childCount(), 15);

    // An empty "drawObjects" leaves the tree and the next child is still read.
    m_tree = XmlNode::parseString(R"(<rest><duration base="1/8"/><drawObjects/><verticalPos shift="2"/></rest>)");
    Rest rest(2, 0);
    EXPECT_EQ(rest.ReadZRDX(m_tree, nullptr), 0);
    EXPECT_TRUE(m_tree.child("drawObjects").isEmpty());
    // The stored position is 64 plus the shift: 64 + 2 = 66. Reaching this value proves that
    // removing the element before it did not break the walk through the children.
    EXPECT_EQ(rest.verticalPos, 66);

    // A bar rest drops its dots from the tree.
    m_tree = XmlNode::parseString(R"(<rest><duration base="3" dots="2"/></rest>)");
    Rest bars(2, 0);
    EXPECT_EQ(bars.ReadZRDX(m_tree, nullptr), 0);
    // A base without a fraction is a number of bars, not a note value: "3" is a rest of three
    // bars, for which dots have no meaning.
    EXPECT_EQ(bars.NBars(), 3);
    EXPECT_EQ(bars.NDots(), 0);
    EXPECT_FALSE(m_tree.child("duration").hasAttribute("dots"));

    // A harmony whose display comes first fails and keeps its record.
    m_tree = XmlNode::parseString(R"(<harmony sourceInterpretation="jazz"><tones base="2"/><display/>)"
                                  R"(<duration base="1/4"/></harmony>)");
    HarmonyObj harmony(2, 0);
    // The pointer is remembered to show that a failed read does not replace the record.
    const HarmonyData* record = harmony.Source();
    EXPECT_EQ(harmony.ReadZRDX(m_tree, nullptr), 2);
    EXPECT_EQ(harmony.Source(), record);
    // The tones with base 2 come before the misplaced display, so they had been reached when the
    // read failed. Base 0 shows that nothing from a failed element is taken over.
    EXPECT_EQ(harmony.Source()->base, 0);
    EXPECT_EQ(harmony.Source()->sourceInterpretation, 5);
}

TEST_F(NoteObjectsXmlTest, ClefAndKeyReadersRepairAndCompareExactly)
{
    ASSERT_FALSE(read(R"(<clefSign clef=""/><clefSign/><keySign fifths="2" mode="Minor"/>)"));
    EXPECT_TRUE(static_cast<ClefObj*>(m_voice->objects.at(0))->clefValue.IsTreble());
    EXPECT_TRUE(static_cast<ClefObj*>(m_voice->objects.at(1))->clefValue.IsTreble());
    // An empty clef name and a missing attribute both end as treble, but just the missing one is
    // reported, hence one message for two clefs.
    EXPECT_EQ(logText().count("required string attribute \"clef\" lacking"), 1);
    // The mode is compared with its case: "Minor" is not "minor" and leaves the key in major.
    EXPECT_FALSE(static_cast<KeyObj*>(m_voice->objects.at(2))->keyValue.IsMinor());

    qDeleteAll(m_voice->objects);
    m_voice->objects.clear();
    ASSERT_FALSE(read(R"(<barline type="triple" range="other"/><timeSign time="2/4" space="-1"/><unknown/>)"));
    // The unknown element is skipped without failing the read, so two objects remain from three
    // elements.
    ASSERT_EQ(m_voice->objects.size(), 2);
    // Unknown type and range names fall back to the defaults, which are not written. A negative
    // space is dropped, unlike a space of 0, which the round-trip test keeps.
    EXPECT_EQ(written(), R"(<barline/><timeSign time="2/4"/>)");
}

// An element, the write mode to use, the text expected in that mode and the number of features
// counted as lost.
struct NoteXmlLostCase
{
    const char* element;
    int mode;
    const char* written;
    int lost;
};

// What a write mode cannot hold is left out and counted.
TEST_F(NoteObjectsXmlTest, OlderModesLeaveOutAndCountWhatTheyCannotHold)
{
    // Pairs of rows mark the limits: the minor mode is lost in mode 3 and kept in mode 4. Losses
    // are counted singly, so a time signature without its space and its invisibility counts 2, and
    // so do two drawing objects dropped from one barline. In the rest, the filler flag survives
    // mode 3 while the beam shift does not.
    const NoteXmlLostCase cases[] = {
        {R"(<keySign fifths="-1" mode="minor"/>)", 3, R"(<keySign fifths="-1"/>)", 1},
        {R"(<keySign fifths="-1" mode="minor"/>)", 4, R"(<keySign fifths="-1" mode="minor"/>)", 0},
        {R"(<timeSign time="3/4" space="2" invisible="true"/>)", 2, R"(<timeSign time="3/4"/>)", 2},
        {R"(<barline><drawObjects><drawObj><line x1="0" y1="0" x2="0" y2="0"/></drawObj><drawObj><line x1="1" y1="0" x2="0" y2="0"/></drawObj></drawObjects></barline>)",
         2, R"(<barline/>)", 2},
        {R"(<clefSign clef="treble"/><chord><duration base="1/4"/><heads><head pitch="C5" shape="slash"/></heads></chord>)", 2,
         R"(<clefSign clef="treble"/><chord><duration base="1/4"/><heads><head pitch="C5"/></heads></chord>)", 1},
        {R"(<clefSign clef="treble"/><chord><duration base="1/4"/><display noAutoXShift="true"/><heads><head pitch="C5"/></heads></chord>)", 3,
         R"(<clefSign clef="treble"/><chord><duration base="1/4"/><heads><head pitch="C5"/></heads></chord>)", 1},
        {R"(<rest><duration base="1/8"/><display filler="true"/><beam shift="1"/></rest>)", 3,
         R"(<rest><duration base="1/8"/><display filler="true"/></rest>)", 1},
        {R"(<clefSign clef="treble"/><chord><duration base="1/4"/><lyric><verse i="0" melisms="true">a</verse></lyric><heads><head pitch="C5"/></heads></chord>)", 3,
         R"(<clefSign clef="treble"/><chord><duration base="1/4"/><lyric><verse i="0">a</verse></lyric><heads><head pitch="C5"/></heads></chord>)", 1},
    };
    for (const NoteXmlLostCase& c : cases) {
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        // The previous round left an older mode behind, so each case goes back to mode 6 before
        // reading.
        setXmlWriteMode(6);
        ASSERT_FALSE(read(c.element)) << c.element;
        setXmlWriteMode(c.mode);
        // Reset after the read, so that the count covers the writing alone.
        setLostFeatureCount(0);
        // Writing is what raises the counter, so it happens exactly once, before the count is
        // checked.
        EXPECT_EQ(written(), QByteArray(c.written)) << c.element;
        EXPECT_EQ(lostFeatureCount(), c.lost) << c.element;
    }
}

// A fragment pasted into a score without automatic placement brings the
// drawing objects of its musical objects in manually placed.
TEST_F(NoteObjectsXmlTest, PastingWithoutAutomaticPlacementPlacesDrawingObjectsManually)
{
    const QByteArray objects = R"(<clefSign clef="treble"/><chord><duration base="1/4"/><drawObjects>)"
                               R"(<drawObj><line x1="0" y1="0" x2="1" y2="0"/><basic placement="auto"/></drawObj>)"
                               R"(</drawObjects><heads><head pitch="C5"/></heads></chord>)";
    for (const bool noAutoPlacement : {false, true}) {
        qDeleteAll(m_voice->objects);
        m_voice->objects.clear();
        m_tree = XmlNode::parseString("<noteObjects>" + objects + "</noteObjects>");
        // Called directly because read() passes false for the last argument, the one under test.
        ASSERT_FALSE(VozOvudo::ReadNoteObjects(m_voice, m_tree, nullptr, -1, noAutoPlacement));
        ASSERT_EQ(m_voice->objects.size(), 2);
        const NoteObj* chord = m_voice->objects.at(1);
        // Fatal on purpose: without a drawing object, the next lines would dereference null.
        ASSERT_EQ(chord->NDrawObjs(), 1);
        // The element asks for automatic placement in both rounds. It keeps that when the argument
        // is false, and the argument overrides it when true; the two answers must be opposites
        // each time.
        EXPECT_EQ(chord->GetDrawObj(0)->IsManualPlacement(), noAutoPlacement);
        EXPECT_EQ(chord->GetDrawObj(0)->IsAutoPlacement(), !noAutoPlacement);
    }
}

TEST_F(NoteObjectsXmlTest, VersesAboveNineAreDroppedAndLaterVersesReplace)
{
    ASSERT_FALSE(read(R"(<clefSign clef="treble"/><chord><duration base="1/4"/><lyric><verse i="12">x</verse>)"
                      R"(<verse>a</verse><verse align="right" extentControl="false">b</verse></lyric>)"
                      R"(<heads><head pitch="C5"/></heads></chord>)"));
    const auto* chord = static_cast<const NChord*>(m_voice->objects.at(1));
    // The verse with index 12 is discarded without failing the chord. The other two have no index
    // and both count as verse 0, so the second replaces the first and one verse with the text "b"
    // is left.
    EXPECT_EQ(chord->NVerses(), 1);
    LyricSyllable s;
    ASSERT_TRUE(chord->GetVerse(0, s));
    EXPECT_EQ(s.text, QStringLiteral("b"));
    EXPECT_FALSE(s.leftAligned);
    EXPECT_FALSE(s.noExtentControl);
}

TEST_F(NoteObjectsXmlTest, HarmonyTextIsKeptAndARecordIsAlwaysWritten)
{
    // A harmony without record gets a fresh one; what the record does not
    // know (attributes, children) is not written again.
    ASSERT_FALSE(read(R"(<harmony><duration base="1/4" noDuration="true"/></harmony>)"
                      R"(<harmony text="D7" bass="A"><x/><duration base="1/4"/></harmony>)"));
    const auto* plain = static_cast<const HarmonyObj*>(m_voice->objects.at(0));
    EXPECT_TRUE(plain->text.isEmpty());
    // The noDuration attribute is ignored for a harmony, and the element written below no longer
    // has it.
    EXPECT_FALSE(plain->HasNoDuration());
    ASSERT_NE(plain->Source(), nullptr);
    const auto* d7 = static_cast<const HarmonyObj*>(m_voice->objects.at(1));
    EXPECT_EQ(d7->text, QStringLiteral("D7"));
    // Even an untouched record is written, with an empty interpretation and base 0, while an empty
    // text is left out. The bass attribute and the unknown child of the second harmony are gone,
    // because writing starts from the object and not from the element that was read.
    EXPECT_EQ(written(), R"(<harmony sourceInterpretation=""><tones base="0"/><duration base="1/4"/></harmony>)"
                         R"(<harmony sourceInterpretation="" text="D7"><tones base="0"/><duration base="1/4"/></harmony>)");
}

} // namespace
