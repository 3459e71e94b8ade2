/*
 * Checks how a chord value, built as type, root and bass with pitch classes counted from C = 0, is
 * spelled, transposed, stored, drawn and recognised from amplitudes. Small helpers collect the
 * three output strings of the text methods into one value and turn a list of pitches into the
 * amplitude vector that the recogniser reads. The chord tests compare against literal values, so
 * they pin the type numbers: 2 is major, 3 minor, 8 the dominant seventh, 9 the minor seventh. The
 * recogniser tests reuse those numbers and need init() to run before analyzeChord().
 */
#include "music/CChord.h"

#include "recog/CChordRecog.h"

#include "../recog/SerializerTestUtil.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "../FatalTest.h"

namespace {

struct CChordTest_Text {
    QString main, suffix, bass;
};

// Passes the three strings to textParts() in the order main, suffix, bass. In this form the bass
// carries its slash, so Am7 over E gives "Am", "7" and "/E".
CChordTest_Text CChordTest_text(const CChord& c, bool english, bool musicSigns, int fifths)
{
    CChordTest_Text t;
    c.textParts(english, musicSigns, fifths, t.main, t.suffix, t.bass);
    return t;
}

// Unlike textParts(), displayParts() takes no choice of music signs and returns the bass without a
// slash.
CChordTest_Text CChordTest_display(const CChord& c, bool english, int fifths)
{
    CChordTest_Text t;
    c.displayParts(english, fifths, t.main, t.suffix, t.bass);
    return t;
}

// Amplitudes over the pitches 48..83 with the given pitch classes sounding.
std::vector<double> CChordTest_ampl(std::initializer_list<int> pitches)
{
    // Three octaves starting at pitch 48, which is why the recogniser calls pass 48 as their first
    // argument. Pitch 60 lands at index 12.
    std::vector<double> a(36, 0.0);
    // Each pitch has to lie in 48..83, because the index is not checked. A pitch listed twice
    // would count double.
    for (int p : pitches)
        a[size_t(p - 48)] += 1.0;
    return a;
}

} // namespace

TEST(CChord, Basics)
{
    const CChord def;
    EXPECT_TRUE(def.isValid());
    EXPECT_EQ(def, CChord(2, 0, 0));
    EXPECT_EQ(CChord::typeName(def.type), "Dur-Dreiklang");
    EXPECT_TRUE(CChord::typeName(12).isEmpty());
    EXPECT_EQ(CChord::editorSuffix(9), "m 7");
    EXPECT_TRUE(CChord::editorSuffix(2).isEmpty());
    std::vector<int> order;
    CChord::editorTypeOrder(order);
    // Types 1 to 11 each appear once, with major and minor first; type 0, the single tone, is left
    // out.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4, 5, 8, 9, 6, 7, 10, 11}));

    // Root and bass move together and wrap within the octave: 1 - 3 = -2 becomes 10, and 4 - 3 =
    // 1. The type stays.
    CChord c(9, 1, 4);
    c.transpose(-3);
    EXPECT_EQ(c, CChord(9, 10, 1));
    c.invalidate();
    EXPECT_TRUE(c.isInvalid());
    EXPECT_EQ(c, CChord(-1, -1, -1));
}

TEST(CChord, Tones)
{
    std::vector<int> tones;
    std::vector<double> weights;
    CChord(8, 7, 7).getTones(tones, &weights);
    EXPECT_EQ(tones, (std::vector<int>{7, 11, 2, 5}));
    EXPECT_EQ(weights, std::vector<double>(4, 0.3));
    CChord(0, 2, 2).getTones(tones, &weights);
    EXPECT_EQ(tones, std::vector<int>{2});
    EXPECT_EQ(weights, std::vector<double>{0.341});
    // An invalid chord leaves both vectors as they were, so the 2 below is still the tone of the
    // previous call.
    CChord(-1, -1, -1).getTones(tones, &weights);
    EXPECT_EQ(tones, std::vector<int>{2}); // untouched
}

TEST(CChord, SpellingInKeys)
{
    // C major: the third of A major is C#, of Ab major C; B major's third D#.
    EXPECT_EQ(CChord(2, 9, 9).noteNameOf(true, false, 0, 1), "C#");
    // The direction is 1 for a sharp, -1 for a flat and 0 for a natural.
    EXPECT_EQ(CChord(2, 9, 9).toneDirection(0, 1), 1);
    EXPECT_EQ(CChord(2, 8, 8).noteNameOf(true, false, 0, 0), "C");
    EXPECT_EQ(CChord(2, 8, 8).noteNameOf(true, false, 0, 3), "Eb");
    EXPECT_EQ(CChord(2, 8, 8).noteNameOf(true, false, 0, 8), "Ab");
    EXPECT_EQ(CChord(2, 8, 8).toneDirection(0, 8), -1);
    EXPECT_EQ(CChord(2, 8, 8).toneDirection(0, 0), 0);
    EXPECT_EQ(CChord(2, 11, 11).noteNameOf(true, false, 0, 3), "D#");
    // A minor chord three semitones above the tonic: raised second with
    // flats or none, lowered third with sharps.
    EXPECT_EQ(CChordTest_text(CChord(3, 3, 3), true, false, 0).main, "D#m");
    // With one flat the tonic is F (5), and 5 + 3 = 8 is written as the raised second, G#.
    EXPECT_EQ(CChordTest_text(CChord(3, 8, 8), true, false, -1).main, "G#m");
    EXPECT_EQ(CChordTest_text(CChord(3, 10, 10), true, false, 7 - 6).main, "Bbm");
    // Music signs.
    EXPECT_EQ(CChord(2, 9, 9).noteNameOf(true, true, 0, 1), QString("C") + QChar(0x266F));
}

TEST(CChord, Texts)
{
    CChordTest_Text t = CChordTest_text(CChord(9, 9, 4), true, false, 0);
    EXPECT_EQ(t.main, "Am");
    EXPECT_EQ(t.suffix, "7");
    EXPECT_EQ(t.bass, "/E");
    t = CChordTest_display(CChord(9, 9, 4), true, 0);
    EXPECT_EQ(t.bass, "E");
    // The German display form calls pitch class 10 "B" and 11 "H", whereas textParts() writes 10
    // as "Hb".
    EXPECT_EQ(CChordTest_display(CChord(2, 10, 10), false, 0).main, "B");
    EXPECT_EQ(CChordTest_display(CChord(2, 11, 11), false, 0).main, "H");
    EXPECT_EQ(CChordTest_text(CChord(2, 10, 10), false, false, 0).main, "Hb");
    EXPECT_EQ(CChordTest_text(CChord(2, 11, 11), false, false, 0).main, "H");
    t = CChordTest_text(CChord(-1, -1, -1), true, false, 0);
    EXPECT_EQ(t.main, "-");
    EXPECT_TRUE(t.suffix.isEmpty());
    EXPECT_EQ(CChordTest_text(CChord(10, 0, 0), true, false, 0).suffix, "dim7");
    EXPECT_EQ(CChordTest_text(CChord(7, 0, 0), true, false, 0).main, "Cm");
    EXPECT_EQ(CChordTest_text(CChord(7, 0, 0), true, false, 0).suffix, "6");
}

TEST(CChord, Variants)
{
    QStringList mains, suffixes, basses;
    int index = -1;
    CChord(8, 7, 11).rootVariants(true, mains, suffixes, basses, index);
    ASSERT_EQ(mains.size(), 12);
    // The index points at the chord's own root within the list, here G.
    EXPECT_EQ(index, 5);
    EXPECT_EQ(mains[0], "Ab");
    EXPECT_EQ(mains[5], "G");
    EXPECT_EQ(basses[5], "B");
    EXPECT_EQ(suffixes[0], "7");

    CChord(2, 1, 1).enharmonicVariants(true, 0, mains, suffixes, basses, index);
    // There are more entries than the twelve pitch classes because one pitch can appear under two
    // names, as Db and C# do here.
    ASSERT_EQ(mains.size(), 21);
    EXPECT_EQ(index, 3); // a major chord a semitone above C is D flat
    EXPECT_EQ(mains[3], "Db");
    EXPECT_EQ(mains[15], "C#"); // named in F sharp major
    EXPECT_EQ(mains[8], "C");
}

TEST(CChord, StoredForm)
{
    CChord c(9, 9, 4);
    const QByteArray bytes = recogtest::writeRecord(c);
    // Four 32-bit numbers: the version, then type, root and bass.
    EXPECT_EQ(bytes.size(), 16);
    CChord r;
    EXPECT_TRUE(recogtest::readRecord(r, bytes));
    EXPECT_EQ(r, c);
    // An unknown version throws, while a bad value under version 1 only makes the read return
    // false.
    EXPECT_THROW(recogtest::readRecord(r, recogtest::rawBytes([](QDataStream& out) { out << qint32(2); })),
                 WrongVersionException);
    // A rejected record must leave the target unchanged, so it starts with a value that neither
    // record contains.
    CChord keep(3, 2, 2);
    EXPECT_FALSE(recogtest::readRecord(
        keep, recogtest::rawBytes([](QDataStream& out) { out << qint32(1) << qint32(40) << qint32(0) << qint32(0); })));
    EXPECT_EQ(keep, CChord(3, 2, 2));
    EXPECT_FALSE(recogtest::readRecord(
        keep, recogtest::rawBytes([](QDataStream& out) { out << qint32(1) << qint32(2) << qint32(12) << qint32(0); })));
    EXPECT_EQ(keep, CChord(3, 2, 2));
    // The invalid chord is a legal stored value: -1 passes the range check that refuses type 40
    // and root 12.
    CChord invalid(-1, -1, -1);
    CChord read;
    EXPECT_TRUE(recogtest::readRecord(read, recogtest::writeRecord(invalid)));
    EXPECT_TRUE(read.isInvalid());
}

TEST(CChord, DrawsItsSymbol)
{
    QImage image(200, 60, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so without the fill the count of dark pixels would
    // mean nothing.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        CChord(9, 9, 4).draw(&p, QRectF(0, 0, 200, 60), Qt::black, true, true, 0);
    }
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 50);
    QImage empty(200, 60, QImage::Format_ARGB32);
    empty.fill(Qt::white);
    {
        QPainter p(&empty);
        // The default chord is a valid C major, so it is the zero height of the rectangle that
        // keeps the image blank.
        CChord().draw(&p, QRectF(0, 0, 200, 0), Qt::black, true, true, 0);
    }
    EXPECT_EQ(empty.pixel(10, 10), QColor(Qt::white).rgba());
}

TEST(CChordRecog, NamesChordsFromAmplitudes)
{
    CChordRecog recog;
    recog.init();
    const std::vector<double> ones(36, 1.0);
    CChord result;
    struct Case { std::vector<double> ampl; int bass; CChord expected; };
    // A bass of -1 means none is given, and the expected bass then equals the root. Otherwise it
    // is a MIDI pitch whose pitch class is kept: 64 gives 4. Doubled octaves do not change the
    // chord.
    const Case cases[] = {
        {CChordTest_ampl({60, 64, 67}), -1, CChord(2, 0, 0)},
        {CChordTest_ampl({48, 60, 64, 67, 72}), -1, CChord(2, 0, 0)},
        {CChordTest_ampl({57, 60, 64, 67}), 57, CChord(9, 9, 9)},       // A minor seventh, A in the bass
        {CChordTest_ampl({55, 59, 62, 65}), -1, CChord(8, 7, 7)},       // G dominant seventh
        {CChordTest_ampl({60, 67}), -1, CChord(1, 0, 0)},               // power chord
        {CChordTest_ampl({60, 64, 67}), 64, CChord(2, 0, 4)},           // bass E: C major stays
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(recog.analyzeChord(48, c.ampl, ones, c.bass, result));
        EXPECT_EQ(result, c.expected) << result.type << " " << result.root << " " << result.bass;
    }
    // A single tone or silence is not named. The result is also set to invalid, so the chord found
    // by the last case does not survive.
    EXPECT_FALSE(recog.analyzeChord(48, CChordTest_ampl({62}), ones, -1, result));
    EXPECT_TRUE(result.isInvalid());
    EXPECT_FALSE(recog.analyzeChord(48, std::vector<double>(36, 0.0), ones, -1, result));
    EXPECT_TRUE(result.isInvalid());
}

TEST(CChordRecogDeath, Misuse)
{
    CChordRecog recog;
    CChord result;
    // Both vectors have the same length here, so only the missing init() can stop the call.
    EXPECT_FATAL(recog.analyzeChord(48, {1.0}, {1.0}, -1, result), "CChordRecog::analyzeChord - Not init");
    recog.init();
    EXPECT_FATAL(recog.analyzeChord(48, {1.0}, {}, -1, result),
                 "CChordRecog::analyzeChord - Inconsistent vector length");
}
