/*
 * Checks how an AnchorMode record is read, written and applied to draw objects. XML tests go
 * through basicOf and attributesOf, the older binary form through legacyBytes and legacyRead. What
 * gets written depends on global state: the XML write mode, the single-part switch and a counter
 * of lost features, which is why tests set or reset these before they write. The last two tests
 * use the record through an object, for its visibility and its placement setters.
 */
#include "DrawObjFixture.h"

#include "drawobj/AnchorMode.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "model/DurationalObj.h"

#include <QBuffer>

namespace {

XmlNode basicOf(const char* attributes)
{
    return XmlNode::parseString(QByteArray("<basic ") + attributes + "/>");
}

// Lists attributes as name=value in the order they were written, so comparisons are sensitive to
// order. A record with nothing to write gives an empty array.
QByteArray attributesOf(const AnchorMode& mode)
{
    XmlNode basic = XmlNode::createTopNode("basic");
    mode.WriteXml(basic);
    QByteArray out;
    for (int i = 0; i < basic.attributeCount(); ++i)
        out += QByteArray(i ? " " : "") + basic.attributeName(i) + "=" + basic.attributeValue(i);
    return out;
}

QByteArray legacyBytes(AnchorMode& mode, int writeMode)
{
    // The write mode is global and stays set after the return, so later code in the same test runs
    // with it.
    setXmlWriteMode(writeMode);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
    mode.Serialize(ar);
    // Flushed before bytes is returned, so that nothing still held by the archive is missing from
    // the result.
    ar.flush();
    return bytes;
}

AnchorMode legacyRead(const QByteArray& bytes, int writeMode)
{
    setXmlWriteMode(writeMode);
    // QBuffer takes a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    AnchorMode mode;
    // Values other than the defaults, so that a field Serialize fails to set on loading shows up.
    mode.horizAlign = 9;
    mode.placement = 0;
    mode.Serialize(ar);
    return mode;
}

} // namespace

using AnchorModeTest = DrawObjTest;

TEST_F(AnchorModeTest, BasicAttributesReadWithTheirDefaultsAndResetRules)
{
    struct Case {
        const char* attributes;
        int placement, yPlacement, hint, horiz, vert, minDist;
        int visibility, scope;
    };
    // "auto" clears both alignments, while "semiAuto" keeps the horizontal one and clears the
    // vertical one and the distance. An unknown hint turns "auto" back into manual (2); an unknown
    // placement or scope gives the default. The distance is stored in halves and cut down: 1.75
    // gives 3.5, hence 3. Visibility flags are stored one bit higher than in the XML: 96 (0x60)
    // becomes 0xC0 and 127 becomes 0xFE.
    const Case cases[] = {
        {"", 2, 0, -1, 0, 0, 0, 0xFE, 0},
        {"placement=\"auto\" horizAlign=\"1\" vertAlign=\"3\"", 0, 0, -1, 0, 0, 0, 0xFE, 0},
        {"placement=\"semiAuto\" horizAlign=\"1\" vertAlign=\"3\" minDistY=\"1\"", 1, 0, -1, 1, 0, 0, 0xFE, 0},
        {"placement=\"auto\" placementHint=\"noSuchHint\"", 2, 0, -1, 0, 0, 0, 0xFE, 0},
        {"placement=\"weird\" yPlacement=\"below\" placementHint=\"pedal\"", 2, 2, 5, 0, 0, 0, 0xFE, 0},
        {"minDistY=\"1.75\" scope=\"brace\"", 2, 0, -1, 0, 0, 3, 0xFE, 2},
        {"visibilityFlags=\"96\" scope=\"nonsense\"", 2, 0, -1, 0, 0, 0, 0xC0, 0},
        {"visibilityFlags=\"127\" yPlacement=\"above\"", 2, 1, -1, 0, 0, 0, 0xFE, 0},
    };
    for (const Case& c : cases) {
        AnchorMode mode;
        mode.ReadXml(basicOf(c.attributes));
        EXPECT_EQ(mode.placement, c.placement) << c.attributes;
        EXPECT_EQ(mode.yPlacement, c.yPlacement) << c.attributes;
        EXPECT_EQ(mode.placementHint, c.hint) << c.attributes;
        EXPECT_EQ(mode.horizAlign, c.horiz) << c.attributes;
        EXPECT_EQ(mode.vertAlign, c.vert) << c.attributes;
        EXPECT_EQ(mode.minDistY, c.minDist) << c.attributes;
        EXPECT_EQ(mode.visibility, c.visibility) << c.attributes;
        EXPECT_EQ(mode.scope, c.scope) << c.attributes;
    }
    AnchorMode plain;
    plain.ReadXml(basicOf(""));
    EXPECT_TRUE(plain.IsDefault());

    AnchorMode flags;
    flags.placementFlags = 3;
    flags.ReadXml(basicOf("placementFlags=\"-4\""));
    EXPECT_EQ(flags.placementFlags, 3) << "a negative value is ignored";
}

TEST_F(AnchorModeTest, OldFormatsShowEveryFlagForTheirAllValue)
{
    setXmlWriteMode(2);
    AnchorMode mode;
    // Bit 0 lies below the shifted flags. Mode 2 takes 31, its five flags, as "all" and sets every
    // flag, so with this bit the result is 0xFF. At mode 6 the same 31 is simply shifted to 0x3E.
    mode.visibility = 0x01;
    mode.ReadXml(basicOf("visibilityFlags=\"31\""));
    EXPECT_EQ(mode.visibility, 0xFF);
    setXmlWriteMode(6);
    AnchorMode current;
    current.ReadXml(basicOf("visibilityFlags=\"31\""));
    EXPECT_EQ(current.visibility, 0x3E);
}

TEST_F(AnchorModeTest, BasicAttributesRoundTripAtTheCurrentWriteMode)
{
    AnchorMode mode;
    mode.placement = AnchorMode::PlacementSemiAuto;
    mode.yPlacement = AnchorMode::YPlacementBelow;
    mode.placementHint = 14;
    mode.placementFlags = 1;
    mode.horizAlign = 1;
    // 0x7A is 122, written shifted down by one bit as 61.
    mode.visibility = 0x7A;
    mode.scope = AnchorMode::ScopeSystem;
    EXPECT_EQ(attributesOf(mode), QByteArray("placement=semiAuto yPlacement=below placementHint=performanceInstruction "
                                             "placementFlags=1 horizAlign=1 visibilityFlags=61 scope=system"));
    AnchorMode back;
    XmlNode basic = XmlNode::createTopNode("basic");
    mode.WriteXml(basic);
    back.ReadXml(basic);
    // Comparing the written text covers all attributes at once, without naming each field.
    EXPECT_EQ(attributesOf(back), attributesOf(mode));
    EXPECT_EQ(lostFeatureCount(), 0);

    AnchorMode manual;
    manual.minDistY = 3;
    manual.vertAlign = 2;
    // Manual is the default placement and is not written. A distance of 3 halves is written as
    // 1.5.
    EXPECT_EQ(attributesOf(manual), QByteArray("vertAlign=2 minDistY=1.5"));
}

TEST_F(AnchorModeTest, OlderWriteModesDropAndCountWhatTheyCannotHold)
{
    struct Case { int writeMode; int hint; int placement; int yPlacement; int minDist; const char* written; int lost; };
    // The written text shows what survives, lost how many features were dropped. In the first row
    // the automatic placement disappears along with its hint, yet that counts once. The last row
    // loses the automatic placement with its hint and the side, which makes 2.
    const Case cases[] = {
        {5, 9, 0, 0, 0, "", 1},                                   // system title needs mode 6
        {6, 9, 0, 0, 0, "placement=auto placementHint=systemTitle", 0},
        {5, 4, 0, 0, 0, "placement=auto placementHint=dynamics", 0},
        {4, -1, 2, 1, 0, "", 1},                                  // the side needs mode 5
        {3, -1, 0, 0, 2, "minDistY=1", 1},                        // automatic placement needs mode 5
        {2, -1, 2, 0, 2, "", 1},                                  // the distance needs mode 3
        {2, 4, 0, 1, 0, "", 2},
    };
    for (const Case& c : cases) {
        // The counter adds up over writes, so each row has to start from zero.
        setLostFeatureCount(0);
        setXmlWriteMode(c.writeMode);
        AnchorMode mode;
        mode.placementHint = c.hint;
        mode.placement = c.placement;
        mode.yPlacement = c.yPlacement;
        mode.minDistY = quint8(c.minDist);
        EXPECT_EQ(attributesOf(mode), QByteArray(c.written)) << "mode " << c.writeMode << " hint " << c.hint;
        EXPECT_EQ(lostFeatureCount(), c.lost) << "mode " << c.writeMode << " hint " << c.hint;
    }
}

TEST_F(AnchorModeTest, SinglePartSaveTreatsTheMultiPartFlagAsFree)
{
    AnchorMode mode;
    // 0xBE is 0xFE without bit 6, which is flag 5 once shifted down.
    mode.visibility = 0xBE;   // hidden in multi-part display only
    mode.onlySingle = true;
    EXPECT_FALSE(mode.IsDefault());
    EXPECT_FALSE(mode.IsAllVisible());
    setXmlSinglePartWriting(true);
    EXPECT_TRUE(mode.IsDefault());
    EXPECT_TRUE(mode.IsAllVisible());
    mode.visibility = 0x9E;   // and hidden on one stem: the single-part flag also marks multi-part
    // 0x9E shifted down is 79, with flags 4 and 5 clear and flag 6 set. Flag 5 is copied from flag
    // 6 on writing, which adds 32 and gives 111; the cleared flag 4 stays cleared.
    EXPECT_EQ(attributesOf(mode), QByteArray("visibilityFlags=111"));
    // The switch is global, so it is turned off again for whatever runs next.
    setXmlSinglePartWriting(false);
}

TEST_F(AnchorModeTest, LegacyRecordKeepsAlignmentDistanceAndVisibilityAndCountsTheRest)
{
    AnchorMode mode;
    mode.placement = AnchorMode::PlacementAuto;
    mode.placementHint = 4;
    mode.horizAlign = 2;
    mode.vertAlign = 3;
    mode.minDistY = 4;
    mode.visibility = 0x3E;
    mode.onlySingle = true;

    struct Case { int writeMode; int lost; quint8 visibilityRead; int horizRead; };
    // Below 3 the alignment 2 is lost as well: those revisions' reader takes it as 0.
    for (const Case& c : {Case{3, 2, 0x3E, 2}, Case{2, 5, 0xFE, 0}}) {
        setLostFeatureCount(0);
        const QByteArray bytes = legacyBytes(mode, c.writeMode);
        // The record is four bytes in both modes, with the horizontal alignment first.
        EXPECT_EQ(bytes.size(), 4);
        EXPECT_EQ(quint8(bytes.at(0)), c.horizRead) << c.writeMode;
        EXPECT_EQ(lostFeatureCount(), c.lost) << c.writeMode;
        const AnchorMode back = legacyRead(bytes, c.writeMode);
        // The record holds neither placement nor hint, so loading must replace the preset
        // automatic placement with manual.
        EXPECT_EQ(back.placement, AnchorMode::PlacementManual);
        EXPECT_EQ(back.placementHint, -1);
        EXPECT_EQ(back.horizAlign, c.horizRead) << c.writeMode;
        EXPECT_EQ(back.vertAlign, 3);
        EXPECT_EQ(back.minDistY, 4);
        EXPECT_EQ(back.visibility, c.visibilityRead) << c.writeMode;
    }
}

TEST_F(AnchorModeTest, VisibilityFollowsStemsVoiceDirectionAndDisplay)
{
    makeScore({"treble c4 d4"});
    NoteObj* chordObj = note(0, 1);
    ASSERT_TRUE(chordObj->IsChord());
    auto* chord = static_cast<DurationalObj*>(chordObj);
    auto* obj = attach<TestPointObj>(chordObj);
    EXPECT_TRUE(obj->IsVisible());

    // Flags 5 and 6 alone: no stem flag, so hidden on a chord.
    obj->anchorMode.visibility = 0xC0;
    EXPECT_FALSE(obj->IsVisible());

    // A chord's object needs one matching flag from each of three groups: 0 or 1 for stem up or
    // down; 2, 3 or 4 for voice direction -1, 0 or 1; 5 or 6 for the display. In the second row
    // flag 0 asks for an upward stem but the stem is down, so the object is hidden. The last row
    // has only flag 6, which does not count in multi-part display.
    struct Case { bool stemUp; int voiceDir; int flagBits; bool visible; };
    const Case cases[] = {
        {true, 0, (1 << 0) | (1 << 3) | (1 << 5), true},
        {false, 0, (1 << 0) | (1 << 3) | (1 << 5), false},
        {false, 0, (1 << 1) | (1 << 3) | (1 << 5), true},
        {true, 1, (1 << 0) | (1 << 3) | (1 << 5), false},
        {true, 1, (1 << 0) | (1 << 4) | (1 << 5), true},
        {true, -1, (1 << 0) | (1 << 2) | (1 << 5), true},
        {true, 0, (1 << 0) | (1 << 3) | (1 << 6), false},
    };
    for (const Case& c : cases) {
        chord->stemUp = c.stemUp;
        voice(0)->stemDir = qint8(c.voiceDir);
        // Shifted by one bit to match the stored form; flag 6 becomes 0x80 and still fits in a
        // byte.
        obj->anchorMode.visibility = quint8(c.flagBits << 1);
        EXPECT_EQ(obj->IsVisible(), c.visible) << c.stemUp << " " << c.voiceDir << " " << c.flagBits;
    }

    // In single-part display flag 6 decides, for page objects too.
    score->layout.singlePart = true;
    auto* page = attach<TestPointObj>(pageHolder());
    // A page object has no stem or voice, so a display flag alone can show it, unlike on the chord
    // above.
    page->anchorMode.visibility = quint8((1 << 5) << 1);
    // Expectations follow SingleFlag(2), so exactly one of the two flags must show the object,
    // whichever way it answers.
    const bool multi = score->layout.SingleFlag(2);
    EXPECT_EQ(page->IsVisible(), multi);
    page->anchorMode.visibility = quint8((1 << 6) << 1);
    EXPECT_EQ(page->IsVisible(), !multi);
}

TEST_F(AnchorModeTest, PlacementOperationsGoThroughTheRecord)
{
    TestPointObj obj;
    obj.hints = {4, 5};
    obj.defaultHint = 4;
    obj.anchorMode.vertAlign = 3;
    obj.anchorMode.horizAlign = 1;
    obj.SetPlacement(AnchorMode::PlacementSemiAuto);
    EXPECT_TRUE(obj.IsSemiAutoPlacement());
    // Semi-automatic placement sets the height itself, so the vertical alignment is reset and the
    // horizontal one kept, as when reading XML.
    EXPECT_EQ(obj.anchorMode.vertAlign, 0);
    EXPECT_EQ(obj.anchorMode.horizAlign, 1);
    obj.SetPlacementHint(7);
    EXPECT_EQ(obj.anchorMode.placementHint, -1) << "a hint the kind does not support";
    // With no hint stored, the kind's default hint applies.
    EXPECT_EQ(obj.EffectivePlacementHint(), 4);
    obj.SetPlacementHint(5);
    EXPECT_EQ(obj.EffectivePlacementHint(), 5);
    // -1 is accepted although it is not in the list of hints: it clears the stored one.
    obj.SetPlacementHint(-1);
    obj.UpdateAutoPlacementHint(false);
    EXPECT_EQ(obj.anchorMode.placementHint, -1) << "no owner";
    // With true the default hint is stored even though the object has no owner.
    obj.UpdateAutoPlacementHint(true);
    EXPECT_EQ(obj.anchorMode.placementHint, 4);
}
