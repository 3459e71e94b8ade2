// Chord symbols: the texts and accidentals the producer lays out, the groups
// and transposable objects it fills, the wrapper's checks of a host's lists,
// and the stored forms of groups and transposable objects.
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "api/Zoreduv.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/ChordSymbolProducer.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <cmath>
#include <memory>

namespace chordsymboltest {

int units(double staveSpaces)
{
    return int(std::lround(staveSpaces * 32.0));
}

// The cast is unchecked, so the caller must know that the object is a simple text. A nested group
// passed here would be read as the wrong type.
QString textOf(const DrawObj* obj)
{
    return static_cast<const CSimpleTextObj*>(obj)->text;
}

QPoint posOf(const DrawObj* obj)
{
    return static_cast<const CSimpleTextObj*>(obj)->pos;
}

QVector<QString> names(std::initializer_list<const char*> list)
{
    QVector<QString> out;
    for (const char* n : list)
        out.append(QString::fromLatin1(n));
    return out;
}

} // namespace chordsymboltest

// A new fixture, and with it a new producer, is built for each test, so a setup() call in one test
// can't change the fonts or the setup count that another one sees.
class ChordSymbolTest : public XmlStateTest
{
protected:
    ChordSymbolProducer producer;
};

TEST_F(ChordSymbolTest, SymbolsAreLaidOutAsTextsAndAccidentals)
{
    using namespace chordsymboltest;
    const QChar flat(0xF051), sharp(0xF053);
    // Where the pen stands after a root and a suffix: a bass "/" starts 0.4
    // stave spaces (12.8 drawing units) before it.
    auto penAfter = [this](const char* root, const char* suffix) {
        // The extra bass "X" adds two members at the end, the slash and the letter, so size() - 2
        // is the slash. Adding 12.8 to its x gives the pen position back. Measuring the widths
        // this way keeps the expected values independent of the fonts installed.
        std::unique_ptr<CGroupObj> g(
            producer.createSymbol(QString::fromLatin1(root), QString::fromLatin1(suffix), QStringLiteral("X")));
        return posOf(g->members.at(g->members.size() - 2)).x() + 12.8;
    };
    const double c = penAfter("C", "");
    const double b = penAfter("B", "");
    const double f = penAfter("F", "");
    // The same letter is measured once as a root and once as a suffix, because the pen advance
    // after an accidental is one "c" in the font of the part it stands in.
    const double letterC = penAfter("c", "");
    const double suffixC = penAfter("", "c");
    // Stops the test if the letters have no real width; otherwise texts laid on top of each other
    // could still match the expected x values.
    ASSERT_GT(c, 10.0);
    ASSERT_LT(suffixC, letterC) << "the suffix font is smaller";
    // The x values are sums of measured widths and are compared with a tolerance, while y depends
    // only on fixed heights and must match exactly.
    struct Expected {
        QString text;
        double x;   // drawing units, before rounding
        int y;
    };
    struct Case {
        const char* root;
        const char* suffix;
        const char* bass;
        QVector<Expected> texts;
    };
    // The root stands at -3.5 * 32 = -112, the suffix a space higher at -144 and the bass a space
    // lower at -80. A flat in the root is raised by 0.4 spaces, but in the suffix by 0.4 * 0.7:
    // -4.78 * 32 = -152.96, so -153. The last case expects an empty group, not a null pointer.
    const Case cases[] = {
        {"C", "", "", {{"C", 0, -112}}},
        {"C", "7", "", {{"C", 0, -112}, {"7", c, -144}}},
        {"Bb", "", "", {{"B", 0, -112}, {QString(flat), b + 3.2, units(-3.5 - 0.4)}}},
        {"C", "b9", "", {{"C", 0, -112}, {QString(flat), c + 6.4, units(-4.5 - 0.4 * 0.7)},
                         {"9", c + suffixC, -144}}},
        {"F#", "", "", {{"F", 0, -112}, {QString(sharp), f + 3.2, units(-3.5 - 0.8)}}},
        {"C", "", "E", {{"C", 0, -112}, {"/", c - 12.8, -80}, {"E", c + 12.8, -80}}},
        {"", "", "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1|%2|%3").arg(k.root, k.suffix, k.bass).toStdString());
        std::unique_ptr<CGroupObj> group(producer.createSymbol(QString::fromLatin1(k.root),
                                                               QString::fromLatin1(k.suffix),
                                                               QString::fromLatin1(k.bass)));
        // The producer hands out the group without an owner, so the caller has to free it or
        // attach it to a note.
        EXPECT_EQ(group->Owner(), nullptr);
        // This has to stop the test on a mismatch, because the loop below uses the expected count
        // to index the members.
        ASSERT_EQ(group->members.size(), k.texts.size());
        for (int i = 0; i < k.texts.size(); ++i) {
            EXPECT_EQ(textOf(group->members.at(i)), k.texts.at(i).text) << i;
            EXPECT_NEAR(posOf(group->members.at(i)).x(), k.texts.at(i).x, 1.0) << i;
            EXPECT_EQ(posOf(group->members.at(i)).y(), k.texts.at(i).y) << i;
        }
    }
    // After an accidental the pen stands one letter "c" further, not the glyph's width.
    std::unique_ptr<CGroupObj> group(producer.createSymbol(QStringLiteral("Bb"), QStringLiteral("7"), QString()));
    ASSERT_EQ(group->members.size(), 3);
    // Both b and letterC come from positions already rounded to whole units, so their errors can
    // add up; hence the tolerance of 2.
    EXPECT_NEAR(posOf(group->members.at(2)).x(), b + letterC, 2.0);
}

TEST_F(ChordSymbolTest, SetupRebuildsOnlyWhenAValueChanges)
{
    // The count is compared with its value at the start, so the test doesn't depend on how often
    // the producer set itself up before. The first call repeats the values the producer already
    // holds and must cost nothing; the second differs only in the flag.
    const int built = producer.setupCount();
    producer.setup(3.5, 1.0, false, 70);
    EXPECT_EQ(producer.setupCount(), built);
    producer.setup(3.5, 1.0, true, 70);
    EXPECT_EQ(producer.setupCount(), built + 1);
    std::unique_ptr<CGroupObj> group(producer.createSymbol(QStringLiteral("C"), QString(), QString()));
    auto* text = static_cast<CSimpleTextObj*>(group->members.at(0));
    // A symbol made after the rebuild must carry the new font, which shows that the setup reached
    // the texts and not just the counter.
    EXPECT_EQ(QString::fromStdWString(text->font.LogFont().face), QStringLiteral("Arial"));
}

TEST_F(ChordSymbolTest, TransposableSymbolsFillTheirSlots)
{
    // A twelve-root list fills slots 4 to 15 of the 21. List position 0 therefore lands in slot 4,
    // and the roots must be given in that order.
    QVector<QString> twelveRoots;
    for (int s = 4; s <= 15; ++s)
        twelveRoots << QString::fromLatin1(CTransposableObj::RootName(s));
    const QVector<QString> twelveEmpty(12);
    std::unique_ptr<CTransposableObj> twelve(producer.createTranspSymbol(twelveRoots, twelveEmpty, twelveEmpty, 0));
    EXPECT_TRUE(twelve->twelve);
    // The index counts from slot 8, the root C: list position 0 is slot 4, and 4 - 8 = -4.
    EXPECT_EQ(twelve->GetIndex(), -4);
    // The slots outside 4 to 15 must stay null, so code that walks all the slots of a
    // twelve-variant object has to allow for null variants.
    for (int s = 0; s < CTransposableObj::SlotCount; ++s)
        EXPECT_EQ(twelve->Variant(s) != nullptr, s >= 4 && s <= 15) << s;
    EXPECT_EQ(twelve->extraDescription(), QStringLiteral("(12 Stufen)"));

    QVector<QString> allRoots;
    for (int s = 0; s < CTransposableObj::SlotCount; ++s)
        allRoots << QString::fromLatin1(CTransposableObj::RootName(s));
    // The three lists are read in step, so this literal 21 has to agree with SlotCount, which sets
    // the length of the root list.
    const QVector<QString> empty(21);
    // With all 21 roots the list position is the slot itself, so position 8 gives index 0. In the
    // twelve-root list the same C stands at position 4.
    std::unique_ptr<CTransposableObj> full(producer.createTranspSymbol(allRoots, empty, empty, 8));
    EXPECT_FALSE(full->twelve);
    EXPECT_EQ(full->GetIndex(), 0);
    ASSERT_NE(full->Shown(), nullptr);
    const auto* shown = static_cast<const CGroupObj*>(full->Shown());
    EXPECT_EQ(chordsymboltest::textOf(shown->members.at(0)), QStringLiteral("C"));
    EXPECT_EQ(full->extraDescription(), QStringLiteral("(21 Stufen)"));
}

TEST_F(ChordSymbolTest, TheWrapperChecksAHostsListsAndPlacesTheSymbol)
{
    // Must live through the whole test, because the reason for a refused list is read from its
    // lastError().
    Zoreduv lib(QStringLiteral("de"));
    ZoreduvDrawObj* made = ZoreduvDrawObj::createChordSymbol(QStringLiteral("Bb"), QStringLiteral("m7b5"),
                                                            QStringLiteral("E"), 2, -1.0, 1.0, false, 70);
    ASSERT_NE(made, nullptr);
    // The test takes over the drawing object here; the wrapper pointer is not deleted separately.
    std::unique_ptr<DrawObj> symbol(made->drawObj());
    EXPECT_EQ(made->objType(), ZoreduvDrawObj::TypeGroup);
    // The symbol has no owner yet, so its wrapper reports no anchor. The call with 2 and -1.0
    // gives a symbol below the stave with automatic placement; the one further down with 1 and 3.5
    // gives a manual symbol above it.
    EXPECT_EQ(made->anchorType(), ZoreduvDrawObj::AnchorNone);
    EXPECT_EQ(symbol->anchorMode.yPlacement, AnchorMode::YPlacementBelow);
    EXPECT_EQ(symbol->anchorMode.placementHint, 11);
    EXPECT_TRUE(symbol->IsAutoPlacement());
    // B, flat, m7, flat, 5, slash, E.
    EXPECT_EQ(static_cast<CGroupObj*>(symbol.get())->members.size(), 7);

    struct Bad {
        int roots, suffixes, basses, index;
    };
    // In order: a count that is neither 12 nor 21, a suffix list one entry short, a start position
    // one past the last entry, and a negative start position.
    for (const Bad& bad : {Bad{13, 13, 13, 0}, Bad{21, 20, 21, 0}, Bad{21, 21, 21, 21}, Bad{12, 12, 12, -1}}) {
        SCOPED_TRACE(testing::Message() << bad.roots << " " << bad.suffixes << " " << bad.index);
        // The roots are all a valid "C", so only the list lengths or the start position can be the
        // cause of the refusal.
        EXPECT_EQ(ZoreduvDrawObj::createTranspChordSymbol(QVector<QString>(bad.roots, QStringLiteral("C")),
                                                          QVector<QString>(bad.suffixes), QVector<QString>(bad.basses),
                                                          bad.index, 1, 3.5, 1.0, false, 70),
                  nullptr);
        EXPECT_FALSE(lib.lastError().isEmpty());
    }
    ZoreduvDrawObj* transposable = ZoreduvDrawObj::createTranspChordSymbol(
        QVector<QString>(12, QStringLiteral("C")), QVector<QString>(12), QVector<QString>(12), 4, 1, 3.5, 1.0, false, 70);
    ASSERT_NE(transposable, nullptr);
    std::unique_ptr<DrawObj> owned(transposable->drawObj());
    // Position 4 of a twelve-root list is slot 8, so the index is 8 - 8 = 0.
    EXPECT_EQ(owned->GetIndex(), 0);
    EXPECT_EQ(owned->rawAnchor, 1) << "a manual symbol stands at its raw anchor";
    EXPECT_EQ(owned->anchorMode.yPlacement, AnchorMode::YPlacementAbove);
}

TEST_F(ChordSymbolTest, GroupsAndTransposableObjectsWriteAndReadBack)
{
    std::unique_ptr<CGroupObj> group(producer.createSymbol(QStringLiteral("Bb"), QStringLiteral("7"), QString()));
    // Nesting a group checks that reading goes down more than one level. Members are passed as raw
    // pointers and not deleted here; they are left to the group.
    auto* inner = new CGroupObj(nullptr);
    inner->AddMember(new CSimpleTextObj(nullptr, L"inner"));
    group->AddMember(inner);
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    group->WriteZRDX(drawObj, nullptr);
    // WriteZRDX adds its element below the node it is given, so the group's own element is the
    // first child of the frame.
    const QByteArray written = drawObj.child(0).toByteArray(false);
    CGroupObj back;
    // ReadZRDX returns 0 when it accepts the element and 1 when it rejects it. The members are B,
    // flat, 7 and the inner group, which makes 4.
    ASSERT_EQ(back.ReadZRDX(XmlNode::parseString(written), nullptr), 0);
    ASSERT_EQ(back.members.size(), 4);
    EXPECT_TRUE(back.members.at(3)->IsGroup());
    // The count is the 4 direct members plus the text inside the nested group.
    EXPECT_EQ(back.AllMembers().size(), 5) << "a nested group shows itself and its member";
    XmlNode again = XmlNode::createTopNode("drawObj");
    back.WriteZRDX(again, nullptr);
    // Comparing the bytes of a second write also covers the fields that no single check above
    // looks at.
    EXPECT_EQ(again.child(0).toByteArray(false), written);

    QByteArray log;
    QBuffer device(&log);
    device.open(QIODevice::WriteOnly);
    // The log device is set globally by pointer, so it has to be detached again before this local
    // buffer goes away.
    setXmlLogDevice(&device);
    CGroupObj empty;
    // A group without members is refused, and the log must name the element so that the message
    // can be traced to its place in the document.
    EXPECT_EQ(empty.ReadZRDX(XmlNode::parseString("<group/>"), nullptr), 1);
    EXPECT_TRUE(log.contains("<group>")) << log.constData();

    QVector<QString> roots;
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    std::unique_ptr<CTransposableObj> transp(producer.createTranspSymbol(roots, QVector<QString>(12),
                                                                         QVector<QString>(12), 4));
    XmlNode frame = XmlNode::createTopNode("drawObj");
    transp->WriteZRDX(frame, nullptr);
    const QByteArray element = frame.child(0).toByteArray(false);
    // The outer base names the variant shown, here C from position 4, while the variants follow in
    // slot order, starting with Ab in slot 4. The outer tag has no other attribute.
    EXPECT_TRUE(element.startsWith("<transposable base=\"C\"><drawObj base=\"Ab\">")) << element.constData();
    CTransposableObj read;
    ASSERT_EQ(read.ReadZRDX(XmlNode::parseString(element), nullptr), 0);
    // Since no attribute stores the twelve-step form, the reader has to derive it from the
    // variants it finds.
    EXPECT_TRUE(read.twelve);
    EXPECT_EQ(read.GetIndex(), 0);
    XmlNode rewritten = XmlNode::createTopNode("drawObj");
    read.WriteZRDX(rewritten, nullptr);
    EXPECT_EQ(rewritten.child(0).toByteArray(false), element);

    log.clear();
    // Clearing the byte array doesn't move the buffer's write position, so it is rewound to let
    // the next message start at byte 0.
    device.seek(0);
    // "H" is no root name known to the slots, so the element is refused and the log must mention
    // the attribute at fault.
    EXPECT_EQ(read.ReadZRDX(XmlNode::parseString("<transposable base=\"H\"/>"), nullptr), 1);
    EXPECT_TRUE(log.contains("base")) << log.constData();
    // Detaches the log before the buffer and its byte array are destroyed at the end of the test.
    setXmlLogDevice(nullptr);
}

TEST_F(ChordSymbolTest, LegacyRecordsKeepMembersAndVariants)
{
    // All 21 slots are filled, so the record has to carry every variant and not just the
    // twelve-step range.
    QVector<QString> roots;
    for (int s = 0; s < CTransposableObj::SlotCount; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    std::unique_ptr<CTransposableObj> transp(producer.createTranspSymbol(roots, QVector<QString>(21),
                                                                         QVector<QString>(21), 10));
    QByteArray stream;
    {
        // The inner scope destroys the archive first and then its buffer, so that everything is in
        // the stream before the second block reads it.
        QBuffer buffer(&stream);
        buffer.open(QIODevice::WriteOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        transp->Serialize(ar);
    }
    CTransposableObj back;
    {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(ar);
    }
    EXPECT_FALSE(back.twelve);
    // Position 10 of the full list is slot 10, and 10 - 8 = 2.
    EXPECT_EQ(back.GetIndex(), 2);
    for (int s = 0; s < CTransposableObj::SlotCount; ++s) {
        ASSERT_NE(back.Variant(s), nullptr) << s;
        const auto* g = static_cast<const CGroupObj*>(back.Variant(s));
        const auto* original = static_cast<const CGroupObj*>(transp->Variant(s));
        // An equal member count covers roots with an accidental, which is a member of its own and
        // not part of the first text compared below.
        ASSERT_EQ(g->members.size(), original->members.size()) << s;
        EXPECT_EQ(chordsymboltest::textOf(g->members.at(0)), chordsymboltest::textOf(original->members.at(0)));
    }
}

TEST_F(ChordSymbolTest, PropertiesAndClonesOfTransposableObjects)
{
    // Every root may be the same "C", since this test follows the index and never looks at the
    // text shown.
    QVector<QString> roots(12, QStringLiteral("C"));
    std::unique_ptr<CTransposableObj> transp(producer.createTranspSymbol(roots, QVector<QString>(12),
                                                                         QVector<QString>(12), 4));
    DrawObjProps props;
    transp->getProps(props);
    EXPECT_EQ(props.transp.twelveSteps, 1);
    // Twelve variants cover the indexes -4 to 7 (slots 4 to 15), so 10 lies past the end. setProps
    // lowers it to the last valid index, 7.
    props.transp.refNote = 10;
    transp->setProps(props);
    EXPECT_EQ(transp->GetIndex(), 7) << "a twelve-variant object ends at C#";
    // SetIndex, unlike setProps, doesn't move a bad value into range: -5 would be slot 3, so it
    // returns false and the index stays as it was.
    EXPECT_FALSE(transp->SetIndex(-5));
    EXPECT_EQ(transp->GetIndex(), 7);
    transp->noAdjust = true;
    std::unique_ptr<DrawObj> copy(transp->Clone());
    // A clone starts with noAdjust cleared, although the source had it set; the index shown is
    // carried over.
    EXPECT_FALSE(copy->noAdjust);
    EXPECT_EQ(copy->GetIndex(), 7);
    // Slot 9 is not the variant shown, which is slot 15. Contains must therefore search the hidden
    // variants too, and those of the copy itself.
    EXPECT_TRUE(copy->Contains(static_cast<CTransposableObj*>(copy.get())->Variant(9)));
}

TEST_F(ChordSymbolTest, TransposingAChordShowsTheVariantOfTheNewRoot)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4 d4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* chord = nullptr;
    // The voice doesn't begin with a chord, since the clef comes first; the loop stops at the
    // first chord, c4.
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    QVector<QString> roots;
    for (int s = 4; s <= 15; ++s)
        roots << QString::fromLatin1(CTransposableObj::RootName(s));
    // Held as a plain pointer because the chord takes the object over on insertion; a unique_ptr
    // here would delete it a second time.
    CTransposableObj* transp = producer.createTranspSymbol(roots, QVector<QString>(12), QVector<QString>(12), 4);
    chord->InsertDrawObj(transp);
    transp->SetOwner(chord);
    struct Step {
        int semitones;
        const char* shown;
    };
    // The steps add up on the same chord: C + 2 is D, D - 3 is B, B + 6 is F, and F + 1 is F#.
    for (const Step& step : {Step{2, "D"}, Step{-3, "B"}, Step{6, "F"}, Step{1, "F#"}}) {
        chord->Transpose(step.semitones);
        ASSERT_NE(transp->Shown(), nullptr);
        // The first member holds just the root letter, so "F#" is cut to "F" here. The accidental
        // is covered by the check of the full root name below.
        EXPECT_EQ(chordsymboltest::textOf(static_cast<CGroupObj*>(transp->Shown())->members.at(0)),
                  QString::fromLatin1(step.shown).left(1))
            << step.semitones;
        // Adding 8 turns the index back into a slot number, which is what RootName expects.
        EXPECT_EQ(QString::fromLatin1(CTransposableObj::RootName(transp->GetIndex() + 8)),
                  QString::fromLatin1(step.shown));
    }
}

TEST_F(ChordSymbolTest, UngroupingKeepsTheMembersInTheGroupsPlace)
{
    std::unique_ptr<Score> score(scoretext::score({QStringLiteral("treble c4")}));
    VozOvudo* voice = score->System(0)->GetStave(0)->GetVoice(0);
    NoteObj* chord = nullptr;
    for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chord = voice->GetNoteObj(i);
    ASSERT_NE(chord, nullptr);
    // One text before the group and one after it show whether the freed members land in the
    // group's place or at the end of the list.
    chord->InsertDrawObj(new CSimpleTextObj(chord, L"vorher"));
    CGroupObj* group = producer.createSymbol(QStringLiteral("C"), QStringLiteral("7"), QString());
    group->SetOwner(chord);
    chord->InsertDrawObj(group);
    chord->InsertDrawObj(new CSimpleTextObj(chord, L"nachher"));
    // Copied before ungrouping, because the group is no longer among the chord's objects
    // afterwards.
    const QPoint seven = chordsymboltest::posOf(group->members.at(1));
    ASSERT_TRUE(group->Ungroup());
    // The two members replace the group: 1 + 2 + 1 = 4. A group left behind in the list would make
    // it 5.
    ASSERT_EQ(chord->NDrawObjs(), 4);
    QStringList texts;
    for (int i = 0; i < chord->NDrawObjs(); ++i)
        texts << chordsymboltest::textOf(chord->GetDrawObj(i));
    EXPECT_EQ(texts, (QStringList{"vorher", "C", "7", "nachher"}));
    EXPECT_EQ(chordsymboltest::posOf(chord->GetDrawObj(2)), seven);
    // The members no longer belong to a group, so the chord must be their owner, which is where
    // they get their anchor and scale.
    EXPECT_EQ(chord->GetDrawObj(2)->Owner(), chord);
}
