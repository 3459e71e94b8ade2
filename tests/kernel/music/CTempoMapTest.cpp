/*
 * Checks the conversion between musical position, counted in whole notes, and time in seconds
 * through a piecewise constant tempo, and the raster that supplies quantisation steps. A tempo is
 * seconds per whole note, so time is the sum of segment length times tempo up to the position. The
 * raster tests cover the step for a given bar, the search for a raster that fits a length, and the
 * stored record.
 */
#include "music/CTempoMap.h"
#include "music/CMusicTime.h"
#include "music/RhythmRaster.h"

#include "../recog/SerializerTestUtil.h"

#include <gtest/gtest.h>

#include "../FatalTest.h"

TEST(CTempoMap, DefaultMap)
{
    const CTempoMap m;
    EXPECT_DOUBLE_EQ(m.rhythmTToTime(1.0), 2.0);
    EXPECT_DOUBLE_EQ(m.timeToRhythmT(3.0), 1.5);
    // The plain conversions stop at zero for positions before the start; the Ext versions carry
    // the first tempo on to negative values.
    EXPECT_DOUBLE_EQ(m.timeToRhythmT(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(m.timeToRhythmTExt(-1.0), -0.5);
    EXPECT_DOUBLE_EQ(m.rhythmTToTime(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(m.rhythmTToTimeExt(-1.0), -2.0);
    EXPECT_DOUBLE_EQ(CTempoMap(3.0).rhythmTToTime(2.0), 6.0);
}

TEST(CTempoMap, SetFromRhythmT)
{
    CTempoMap m;
    // Of two points at position 1 the later one wins, so its tempo is 1 and not 3. The point at 2
    // repeats that tempo and is dropped.
    m.setFromRhythmT({0, 1, 1, 2}, {2, 3, 1, 1});
    EXPECT_EQ(m.rhythmBreakpoints(), (std::vector<double>{0, 1}));
    EXPECT_EQ(m.timeBreakpoints(), (std::vector<double>{0, 2}));
    EXPECT_EQ(m.tempi(), (std::vector<double>{2, 1}));
    // One whole note at 2 s plus two at 1 s make 4 s.
    EXPECT_DOUBLE_EQ(m.rhythmTToTime(3.0), 4.0);
    EXPECT_DOUBLE_EQ(m.timeToRhythmT(4.0), 3.0);
    EXPECT_DOUBLE_EQ(m.tempoAt(0.5), 2.0);
    EXPECT_DOUBLE_EQ(m.tempoAt(1.0), 1.0);
    // The last point goes back from 2 to 1 and is ignored.
    m.setFromRhythmT({0, 2, 1}, {2, 1, 3});
    EXPECT_EQ(m.rhythmBreakpoints(), (std::vector<double>{0, 2}));
    EXPECT_DOUBLE_EQ(m.timeToRhythmT(5.0), 2.0 + 1.0 / 1.0);
}

TEST(CTempoMap, UnitConversions)
{
    // The beat is a quarter, so the conversion is 240 / x and is its own inverse.
    EXPECT_DOUBLE_EQ(convertTempoBpm(120.0), 2.0);
    EXPECT_DOUBLE_EQ(convertTempoBpm(2.0), 120.0);
    EXPECT_DOUBLE_EQ(secsPerWholeToMidiTempo(2.0), 500000.0);
    EXPECT_DOUBLE_EQ(midiTempoToSecsPerWhole(500000.0), 2.0);
    // The first argument is ticks per quarter: 3/16 * 4 * 480 = 360.
    EXPECT_EQ(rhythmTToTicks(480, 0.25), 480);
    EXPECT_EQ(rhythmTToTicks(480, 3.0 / 16), 360);
    EXPECT_DOUBLE_EQ(ticksToRhythmT(480, 960), 0.5);
}

TEST(CTempoMapDeath, InvalidInput)
{
    EXPECT_FATAL(CTempoMap(0.0), "CTempoMap::CTempoMap - Invalid tempo value");
    CTempoMap m;
    EXPECT_FATAL(m.setFromRhythmT({0, 1}, {2}), "CTempoMap::setFromRhythmT - Invalid vector sizes");
    EXPECT_FATAL(m.setFromRhythmT({}, {}), "CTempoMap::setFromRhythmT - Invalid vector sizes");
    // The message is matched as a regular expression, hence the escaped brackets.
    EXPECT_FATAL(m.setFromRhythmT({0.5}, {2}), "CTempoMap::setFromRhythmT - dRhythmT\\[0\\] must be 0.0");
    EXPECT_FATAL(m.setFromRhythmT({0, 1}, {2, -1}), "CTempoMap::setFromRhythmT - Invalid tempo value");
}

TEST(RhythmRaster, Step)
{
    EXPECT_EQ(RhythmRaster(16, false).step(CMusicTime(4, 4), false), CFraction(1, 16));
    EXPECT_EQ(RhythmRaster(16, false).step(CMusicTime(4, 4), true), CFraction(1, 24));
    EXPECT_EQ(RhythmRaster(8, false).step(CMusicTime(5, 8), false), CFraction(1, 8));
    // The triplet step 1/12 goes 4.5 times into 3/8, so it is halved to 1/24, which goes 9 times.
    EXPECT_EQ(RhythmRaster(8, false).step(CMusicTime(3, 8), true), CFraction(1, 24));
    // A bar no binary step divides: the halving stops at the finest grid.
    EXPECT_LE(RhythmRaster(8, false).step(CMusicTime(3, 5), false), CFraction(1, 1024));
}

TEST(RhythmRaster, FitLength)
{
    RhythmRaster r;
    EXPECT_TRUE(r.fitLength(CFraction(3, 8)));
    EXPECT_EQ(r, RhythmRaster(8, false));
    EXPECT_TRUE(r.setFromOffset(CFraction(0, 1)));
    EXPECT_EQ(r, RhythmRaster(1, false));
    EXPECT_TRUE(r.fitLength(CFraction(1, 6)));
    EXPECT_EQ(r, RhythmRaster(4, true));
    EXPECT_FALSE(r.fitLength(CFraction(1, 64)));
    EXPECT_EQ(r, RhythmRaster(32, false));

    // The coarsest raster of which the length is a whole multiple.
    struct Case {
        CFraction length;
        bool fits;
        RhythmRaster raster;
    };
    const Case cases[] = {
        { CFraction(3, 8), true, RhythmRaster(8, false) },
        { CFraction(1, 12), true, RhythmRaster(8, true) }, // 1/8 x 2/3
        { CFraction(1, 5), false, RhythmRaster(32, false) },
        { CFraction(2, 1), true, RhythmRaster(1, false) },
        { CFraction(2, 3), true, RhythmRaster(1, true) },
        { CFraction(1, 48), true, RhythmRaster(32, true) },
        { CFraction(1, 96), false, RhythmRaster(32, true) },
    };
    for (const Case& c : cases) {
        // Starting with the opposite triplet flag shows that fitLength sets it itself, also when
        // nothing fits.
        RhythmRaster fitted(16, !c.raster.triplet);
        EXPECT_EQ(fitted.fitLength(c.length), c.fits) << c.length.toDouble();
        EXPECT_EQ(fitted, c.raster) << c.length.toDouble();
    }
}

TEST(RhythmRaster, StoredForm)
{
    RhythmRaster r(16, true);
    const QByteArray bytes = recogtest::writeRecord(r);
    EXPECT_EQ(bytes.size(), 9);
    RhythmRaster read;
    EXPECT_TRUE(recogtest::readRecord(read, bytes));
    EXPECT_EQ(read, r);
    // The record holds nothing but version 2, so the refusal must come from the version.
    EXPECT_THROW(recogtest::readRecord(read, recogtest::rawBytes([](QDataStream& out) { out << qint32(2); })),
                 WrongVersionException);
}
