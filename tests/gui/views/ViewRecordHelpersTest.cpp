// The research settings' two choice helpers: the semitone sample data
// entries (under both of its names) and the raw-tone matrix per instrument
// class.

#include "ViewTestDoc.h"

#include "settings/RecogViewForschSettings.h"

#include <gtest/gtest.h>

// Two string-coded choices are turned into answers here: one flag per index for the sample data,
// and a matrix of two flags per row for the raw tones. Both tests write the string straight into
// the record and then ask the helper, so no setter or stored form is involved.
TEST(ViewRecordHelpers, SemitoneSampleDataSelection)
{
    RecogViewForschSettings f;
    f.semitoneSampleDataSel = QStringLiteral("1011x");
    struct Case
    {
        int i;
        bool selected;
    };
    // The string has five characters, so 0 to 4 are real positions. The indexes -1, 5 and 100 lie
    // outside it and must answer false instead of reading past the ends.
    const Case cases[] = { { -1, false }, { 0, true }, { 1, false }, { 2, true }, { 3, true },
                           { 4, false }, // not a '1'
                           { 5, false }, // the string's length
                           { 100, false } };
    for (const Case& c : cases) {
        EXPECT_EQ(f.isSemitoneSampleDataSelected(c.i), c.selected) << c.i;
        EXPECT_EQ(f.isSemitoneSel(c.i), c.selected) << c.i;
    }
    // The default string has ten '1's, so 0 to 9 are selected and 10 is the first index past the
    // end.
    const RecogViewForschSettings defaults;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(defaults.isSemitoneSampleDataSelected(i)) << i;
    EXPECT_FALSE(defaults.isSemitoneSampleDataSelected(10));
}

TEST(ViewRecordHelpers, RawToneMatrix)
{
    auto doc = viewtest::makeDoc();
    // The matrix has one row per instrument plus an extra one, so the four-row expectations below
    // hold for exactly three instruments.
    ASSERT_EQ(doc->instrCount(), 3);
    using Matrix = QVector<QVector<bool>>;
    struct Case
    {
        const char* sel;
        Matrix expected;
    };
    // Flags are taken in pairs, row by row. "0110x1" splits into 01, 10 and x1, giving {false,
    // true}, {true, false}, {false, true}; the fourth row has no characters left and stays false.
    const Case cases[] = {
        { "11111111", { { true, true }, { true, true }, { true, true }, { true, true } } },
        { "10", { { true, false }, { false, false }, { false, false }, { false, false } } },
        { "0110x1", { { false, true }, { true, false }, { false, true }, { false, false } } },
        { "0000000011", { { false, false }, { false, false }, { false, false }, { false, false } } }, // surplus ignored
        { "", { { false, false }, { false, false }, { false, false }, { false, false } } },
    };
    for (const Case& c : cases) {
        RecogViewForschSettings f;
        f.rawToneSel = QLatin1String(c.sel);
        EXPECT_EQ(f.rawToneSelMatrix(doc.get()), c.expected) << c.sel;
    }
    // Without a document only the extra row.
    RecogViewForschSettings f;
    // The extra row takes the first two flags of the default string, both '1'.
    EXPECT_EQ(f.rawToneSelMatrix(nullptr), Matrix({ { true, true } }));
}
