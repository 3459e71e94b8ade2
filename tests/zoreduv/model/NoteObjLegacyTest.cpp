#include "LegacyStreamFixture.h"
#include "ScoreText.h"

#include "fileformat/StreamArchive.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/LyricSyllable.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/NoteObjLegacy.h"
#include "model/PageBackgroundObj.h"
#include "model/Rest.h"

#include <QBuffer>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The legacy records of note objects, written and read back with the
// revision of the stream set the way the stream entry point sets it.
class LegacyRecordTest : public LegacyStreamTest
{
protected:
    // Reads bytes into a new object of the type; damaged receives the archive's flag.
    static std::unique_ptr<NoteObj> read(const QByteArray& bytes, int type, int revision, bool* damaged = nullptr,
                                         qint64* left = nullptr)
    {
        setXmlWriteMode(revision);
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        std::unique_ptr<NoteObj> obj(NoteObj::CreateByType(type));
        StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
        obj->Serialize(ar);
        if (damaged)
            *damaged = ar.isDamaged();
        if (left)
            *left = ar.bytesLeft();
        return obj;
    }

    static std::unique_ptr<NoteObj> roundTrip(NoteObj& obj, int revision, qint64* left = nullptr)
    {
        return read(write(obj, revision), obj.Type(), revision, nullptr, left);
    }

    static QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
};

NChord* legacyTestRichChord()
{
    NChord* c = scoretext::chord(QStringLiteral("e.3:-3,0#,4b"));
    c->color = 0x00FF0000;
    c->xShift = -5;
    c->SetBeam(DurationalObj::BeamDivide);
    c->SetNotationStaff(1);
    c->SetStemDir(-1);
    c->SetDeltaStemLength(7);
    c->SetTremoloBars(3);
    c->SetArticulation(NChord::ArtStaccatissimo);
    c->SetTies(true, true);
    c->SetBeamOffset(-20);
    c->SetBeamSlope(14);
    c->SetTempo(0, 96.0f);
    c->SetTempo(1, 60.5f);
    c->dotsInvisible = true;
    c->heads[0].SetAlterDisplay(2);
    c->heads[1].SetAlterDisplay(1);
    c->heads[1].SetAlterParenth(true);
    c->heads[1].SetAlterXShift(-2);
    c->heads[1].accAutoXShift = -1;
    c->heads[2].SetSilent(true);
    c->heads[2].SetShape(NoteHead::ShapeFilledTriangle);
    LyricSyllable a;
    a.text = QStringLiteral("Grü");
    a.hyphen = true;
    a.verseNumber = QStringLiteral("2.");
    LyricSyllable b;
    b.text = QStringLiteral("ße");
    b.leftAligned = true;
    b.extender = true;
    c->SetVerse(0, a);
    c->SetVerse(2, b);
    return c;
}

} // namespace

TEST_F(LegacyRecordTest, SignaturesAndBarlinesInEveryRevision)
{
    for (int revision = 0; revision <= 3; ++revision) {
        ClefObj clef(Clef::createBass());
        clef.color = 0x000000FF;
        auto c = roundTrip(clef, revision);
        EXPECT_TRUE(clef.IsEqual(c.get())) << revision;
        EXPECT_EQ(c->color, 0x000000FFu);
        EXPECT_EQ(LegacyNoteRecords::lastClefRead(), Clef::createBass());

        KeyObj key(Key(10, Key::MINOR));
        auto k = roundTrip(key, revision);
        EXPECT_EQ(static_cast<KeyObj*>(k.get())->keyValue, Key(10, Key::MAJOR)) << "the mode is not stored";
        EXPECT_EQ(LegacyNoteRecords::lastKeyRead(), Key(10));

        MeterObj meter(Meter(6, 3));
        meter.meterValue.SetAllaBreve(true);
        auto m = roundTrip(meter, revision);
        EXPECT_EQ(static_cast<MeterObj*>(m.get())->meterValue.Word(), meter.meterValue.Word() & 0x00FFFFFFu);

        ExplicitBarline bar(ExplicitBarline::RepEndBegin, ExplicitBarline::RangeFull);
        auto e = roundTrip(bar, revision);
        EXPECT_EQ(static_cast<ExplicitBarline*>(e.get())->type, ExplicitBarline::RepEndBegin);
        EXPECT_EQ(static_cast<ExplicitBarline*>(e.get())->range, ExplicitBarline::RangeFull);
    }
}

TEST_F(LegacyRecordTest, SignatureByteForms)
{
    MeterObj sixEight(Meter(6, 3));
    EXPECT_EQ(write(sixEight, 1), hex("000604"));
    MeterObj open(Meter(0, Meter::INFINITE_LOG2));
    EXPECT_EQ(write(open, 1), hex("000000"));
    auto o = read(hex("000000"), NoteObj::TypeMeter, 1);
    EXPECT_TRUE(static_cast<MeterObj*>(o.get())->meterValue.IsInfinite());
    MeterObj cut(Meter(2, 1));
    cut.meterValue.SetAllaBreve(true);
    EXPECT_EQ(write(cut, 2), hex("00000282"));   // revision 2 starts with an empty extension block

    ExplicitBarline bar(ExplicitBarline::End, ExplicitBarline::RangeInternal);
    EXPECT_EQ(write(bar, 1), hex("0012"));
    KeyObj key(Key(3));
    EXPECT_EQ(write(key, 3), hex("000003"));

    // Settings the format cannot hold are counted, not refused.
    setLostFeatureCount(0);
    MeterObj hidden;
    hidden.invisible = true;
    hidden.space = 8;
    write(hidden, 2);
    EXPECT_EQ(lostFeatureCount(), 2);
    HarmonyObj harmony(2, 0);
    EXPECT_TRUE(write(harmony, 2).isEmpty());
    EXPECT_EQ(lostFeatureCount(), 3);
    ImplicitBarline implicit{TTime()};
    EXPECT_TRUE(write(implicit, 2).isEmpty());
}

TEST_F(LegacyRecordTest, ChordRoundTripInEveryRevision)
{
    std::unique_ptr<NChord> c(legacyTestRichChord());
    for (int revision = 0; revision <= 3; ++revision) {
        qint64 left = -1;
        auto back = roundTrip(*c, revision, &left);
        EXPECT_EQ(left, 0) << revision;
        auto* d = static_cast<NChord*>(back.get());
        const bool extension = revision >= 2;
        EXPECT_EQ(d->Step(), 3);
        EXPECT_EQ(d->NDots(), 1);
        EXPECT_TRUE(d->GetTuplet().IsTriplet());
        EXPECT_EQ(d->color, 0x00FF0000u);
        EXPECT_EQ(d->HorShift(true), -5);
        EXPECT_EQ(d->Beam(), extension ? int(DurationalObj::BeamDivide) : int(DurationalObj::BeamForce)) << revision;
        EXPECT_EQ(d->NotationStaff(), 1);
        EXPECT_EQ(d->StemDir(), -1);
        EXPECT_EQ(d->DeltaStemLength(), 6);   // halved on the way
        EXPECT_EQ(d->TremoloBars(), 3);
        EXPECT_EQ(d->Articulation(), NChord::ArtStaccatissimo);
        EXPECT_TRUE(d->TieFlag(true));
        EXPECT_TRUE(d->TieFlag(false));
        EXPECT_EQ(d->BeamOffset(), -20);
        EXPECT_EQ(d->BeamSlope(), 14);
        EXPECT_EQ(d->tempo, extension ? (QVector<float>{96.0f, 60.5f}) : QVector<float>()) << revision;
        EXPECT_EQ(d->dotsInvisible, extension);
        ASSERT_EQ(d->NHeads(), 3);
        EXPECT_EQ(d->heads[0].Pitch(), -3);
        EXPECT_EQ(d->heads[0].AlterDisplay(), 2);
        EXPECT_EQ(d->heads[1].Alter(), 1);
        EXPECT_EQ(d->heads[1].AlterDisplay(), extension ? 3 : 1) << revision;
        EXPECT_EQ(d->heads[1].AlterXShift(true), extension ? -3 : 0) << revision;
        EXPECT_EQ(d->heads[1].accAutoXShift, 0);
        EXPECT_EQ(d->heads[2].Alter(), -1);
        EXPECT_TRUE(d->heads[2].IsSilent());
        EXPECT_EQ(d->heads[2].HeadShape(), NoteHead::ShapeTriangle);   // shapes 7-17 fall back
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(d->heads[i].chord, d);
        EXPECT_EQ(d->NVerses(), 3);
        LyricSyllable s;
        ASSERT_TRUE(d->GetVerse(0, s));
        EXPECT_EQ(s.text, QStringLiteral("Grü"));
        EXPECT_EQ(s.verseNumber, QStringLiteral("2."));
        EXPECT_TRUE(s.hyphen);
        EXPECT_FALSE(d->GetVerse(1, s));
        ASSERT_TRUE(d->GetVerse(2, s));
        EXPECT_EQ(s.text, QStringLiteral("ße"));
        EXPECT_TRUE(s.leftAligned);
        EXPECT_TRUE(s.noExtentControl);   // a left-aligned legacy syllable has no extent control
        EXPECT_TRUE(s.extender);
    }
}

TEST_F(LegacyRecordTest, ChordByteForms)
{
    // A breve travels as step 9.
    std::unique_ptr<NChord> breve(scoretext::chord("b:0"));
    EXPECT_EQ(write(*breve, 1), hex("0009" "00" "01" "0010"));
    auto b = read(hex("0009" "00" "01" "0010"), NoteObj::TypeChord, 1);
    EXPECT_EQ(static_cast<NChord*>(b.get())->Step(), -1);

    // A suppressed accidental inverts bit 7 of the pitch byte: pitch -3 becomes 0x7D.
    std::unique_ptr<NChord> suppressed(scoretext::chord("q:-3"));
    suppressed->heads[0].SetAlterDisplay(2);
    const QByteArray bytes = write(*suppressed, 1);
    EXPECT_EQ(bytes, hex("0002" "00" "01" "7D10"));
    auto s = read(bytes, NoteObj::TypeChord, 1);
    EXPECT_EQ(static_cast<NChord*>(s.get())->heads[0].Pitch(), -3);
    EXPECT_EQ(static_cast<NChord*>(s.get())->heads[0].AlterDisplay(), 2);

    // Equal pitches read back as one head; the heads are sorted.
    auto dup = read(hex("0002" "00" "03" "0410" "0010" "0418"), NoteObj::TypeChord, 1);
    auto* d = static_cast<NChord*>(dup.get());
    ASSERT_EQ(d->NHeads(), 2);
    EXPECT_EQ(d->heads[0].Pitch(), 0);
    EXPECT_EQ(d->heads[1].Pitch(), 4);
    EXPECT_EQ(d->heads[1].Alter(), 0);   // the first of the equal heads stays

    // Beam mode 3 writes 1 in its own field and tag 4 in the extension block.
    std::unique_ptr<NChord> divide(scoretext::chord("e:0"));
    divide->SetBeam(DurationalObj::BeamDivide);
    EXPECT_EQ(write(*divide, 2), hex("04" "01040001" "00" "03" "01" "01" "01" "0010"));
}

TEST_F(LegacyRecordTest, MoreThanFifteenHeadsKeepTheFirstFifteen)
{
    QByteArray bytes = hex("0002" "00" "14");   // 20 head records
    for (int p = 19; p >= 0; --p)
        bytes += char(p) + QByteArray(1, char(0x10));
    qint64 left = -1;
    auto c = read(bytes, NoteObj::TypeChord, 1, nullptr, &left);
    auto* d = static_cast<NChord*>(c.get());
    EXPECT_EQ(left, 0);
    ASSERT_EQ(d->NHeads(), 15);
    EXPECT_EQ(d->heads[0].Pitch(), 5);
    EXPECT_EQ(d->heads[14].Pitch(), 19);
}

TEST_F(LegacyRecordTest, ChordWithoutHeadsIsDamagedButKeepsAHead)
{
    bool damaged = false;
    auto c = read(hex("0002" "00" "00"), NoteObj::TypeChord, 1, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(static_cast<NChord*>(c.get())->NHeads(), 1);
    // A head count larger than the stream can hold reads no heads.
    c = read(hex("0002" "00" "FE" "FFFF"), NoteObj::TypeChord, 1, &damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(static_cast<NChord*>(c.get())->NHeads(), 1);
}

TEST_F(LegacyRecordTest, OversizedExtensionBlockIsRefused)
{
    // A block announced with 81 bytes: the archive is flagged, the block skipped
    // and nothing of it applied; the record after it still reads.
    QByteArray block(81, '\0');
    block[0] = 1;
    block[1] = 3;   // dots invisible
    block[2] = 0;
    block[3] = 4;   // divide
    block[4] = 0;
    QByteArray bytes = hex("51") + block + hex("0002" "00" "01" "0210");
    bool damaged = false;
    qint64 left = -1;
    auto c = read(bytes, NoteObj::TypeChord, 2, &damaged, &left);
    auto* d = static_cast<NChord*>(c.get());
    EXPECT_TRUE(damaged);
    EXPECT_EQ(left, 0);
    EXPECT_FALSE(d->dotsInvisible);
    EXPECT_EQ(d->Beam(), 0);
    EXPECT_EQ(d->heads[0].Pitch(), 2);

    // The same records in a block that fits are applied.
    QByteArray fits = hex("06" "010300040001" "0002" "00" "01" "0210");
    c = read(fits, NoteObj::TypeChord, 2, &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_TRUE(static_cast<NChord*>(c.get())->dotsInvisible);
    EXPECT_EQ(static_cast<NChord*>(c.get())->Beam(), int(DurationalObj::BeamDivide));
}

TEST_F(LegacyRecordTest, TruncatedAndUnknownExtensionRecordsStayInsideTheBlock)
{
    // An unknown tag 9 with two bytes is skipped; a tag 1 naming head 5 of a
    // one-head chord is ignored; a tempo record cut short by the block's end ends the parse.
    QByteArray fits = hex("0D" "01" "0902AAAA" "010205FF" "0508" "0000") + hex("0002" "00" "01" "0010");
    bool damaged = false;
    auto c = read(fits, NoteObj::TypeChord, 2, &damaged);
    auto* d = static_cast<NChord*>(c.get());
    EXPECT_FALSE(damaged);
    EXPECT_EQ(d->heads[0].AlterXShift(true), 0);
    EXPECT_TRUE(d->tempo.isEmpty());
}

TEST_F(LegacyRecordTest, WriterDropsExtensionRecordsThatPassTheBuffer)
{
    // Fifteen heads each with an accidental shift and parentheses need 105
    // bytes of records: what does not fit is dropped whole and counted.
    std::unique_ptr<NChord> c(scoretext::chord("q:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14"));
    for (int i = 0; i < 15; ++i) {
        c->heads[i].SetAlterXShift(2);
        c->heads[i].SetAlterDisplay(1);
        c->heads[i].SetAlterParenth(true);
    }
    setLostFeatureCount(0);
    const QByteArray bytes = write(*c, 3);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_LE(quint8(bytes.at(0)), 80);
    // 1 + 11 heads * 7 bytes = 78, then the closing byte: four heads' records are lost.
    EXPECT_EQ(quint8(bytes.at(0)), 79);
    EXPECT_EQ(lostFeatureCount(), 8);
    bool damaged = true;
    auto back = read(bytes, NoteObj::TypeChord, 3, &damaged);
    EXPECT_FALSE(damaged);
    auto* d = static_cast<NChord*>(back.get());
    EXPECT_EQ(d->heads[10].AlterXShift(true), 2);
    EXPECT_TRUE(d->heads[10].AlterParenth());
    EXPECT_EQ(d->heads[11].AlterXShift(true), 0);
    EXPECT_EQ(d->heads[11].AlterDisplay(), 1);   // forced: the parentheses were dropped
}

TEST_F(LegacyRecordTest, RestRoundTripsAndByteForms)
{
    for (int revision = 0; revision <= 3; ++revision) {
        std::unique_ptr<Rest> r(scoretext::rest("r:h."));
        r->verticalPos = 0x80 | (64 - 3);
        r->SetBeamOffset(-30);
        r->SetBeamSlope(8);
        r->SetTempo(0, 72.0f);
        auto back = roundTrip(*r, revision);
        auto* d = static_cast<Rest*>(back.get());
        const bool extension = revision >= 2;
        EXPECT_EQ(d->Step(), 1);
        EXPECT_EQ(d->NDots(), 1);
        EXPECT_EQ(d->verticalPos, 0x80 | (64 - 3));
        EXPECT_EQ(d->BeamOffset(), extension ? -30 : 0) << revision;
        EXPECT_EQ(d->BeamSlope(), extension ? 8 : 0) << revision;
        EXPECT_EQ(d->tempo, extension ? QVector<float>{72.0f} : QVector<float>()) << revision;
    }

    // A multi-bar rest keeps its step byte 9 (bar style, number below) and loses its dots.
    auto m = read(hex("01" "09" "01" "05"), NoteObj::TypeRest, 1);
    auto* multi = static_cast<Rest*>(m.get());
    EXPECT_EQ(multi->NBars(), 5);
    EXPECT_EQ(multi->step, 9);
    EXPECT_EQ(multi->NDots(), 0);
    EXPECT_FALSE(multi->CommonDuration());
    EXPECT_EQ(multi->NumberPlacement(), -1);
    // An ordinary breve rest reads back as step -1; bit 3 makes a filler.
    auto f = read(hex("00" "09" "08"), NoteObj::TypeRest, 1);
    EXPECT_EQ(static_cast<Rest*>(f.get())->Step(), -1);
    EXPECT_TRUE(f->IsFiller());

    setLostFeatureCount(0);
    Rest filler(2, 0);
    filler.SetFiller(true);
    filler.SetBeam(DurationalObj::BeamForce);
    EXPECT_EQ(write(filler, 2), hex("00" "00" "02" "00"));
    EXPECT_EQ(lostFeatureCount(), 2);
}

TEST_F(LegacyRecordTest, PageBackgroundHasNoBasePart)
{
    PageBackgroundObj page;
    page.SetTempo(0, 80.0f);
    const QByteArray bytes = write(page, 3);
    EXPECT_EQ(bytes, hex("00" "02" "00" "01" "0010"));
    auto back = read(bytes, NoteObj::TypePageBackground, 3);
    EXPECT_EQ(back->Type(), NoteObj::TypePageBackground);
    // The switch is off again for the next object.
    ClefObj clef;
    EXPECT_EQ(write(clef, 3), hex("0000") + QByteArray(1, char(static_cast<unsigned char>(clef.clefValue))));
}
