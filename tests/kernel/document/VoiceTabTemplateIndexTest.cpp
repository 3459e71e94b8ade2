/*
 * Tests a value of seven numbers that selects a voice template: scheme, ensemble, singing, melody
 * kind, voice range, variant and instrumental melody, in field order, with -1 for unset.
 * allowedValues() lists what a field may hold, given the fields before it, the recognition method
 * and the instrument set, and also reports a default. setDefault() and normalize() have to agree
 * with these lists, so their expected values can be traced through the list tests. The rest checks
 * the small conversions and the German display texts with their translation.
 */
#include "document/VoiceTabTemplateIndex.h"
#include "document/RecogMethodInfo.h"
#include "recog/RecogInstrSet.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <climits>

namespace {

using Index = VoiceTabTemplateIndex;

QVector<int> voiceTabIndexTestRange(int from, int to)
{
    QVector<int> v;
    for (int i = from; i <= to; ++i)
        v.append(i);
    return v;
}

std::string voiceTabIndexTestText(const Index& x)
{
    std::string s;
    for (int d = 0; d < Index::FieldCount; ++d)
        s += (d ? "," : "(") + std::to_string(x.field(d));
    return s + ")";
}

// Translates the texts of one context only, marking them.
class VoiceTabIndexTestTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file reports itself empty, and installTranslator() returns
    // false for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "VoiceTabTemplateIndex") != 0)
            return QString();
        // Reached for the one context only; for others the null string above makes Qt fall back to
        // the source text.
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
};

} // namespace

TEST(VoiceTabTemplateIndex, ValueBehaviour)
{
    Index none;
    EXPECT_TRUE(none.isNone());
    for (int d = 0; d < Index::FieldCount; ++d)
        EXPECT_EQ(none.field(d), -1) << d;

    // Every field takes part in comparison and order; scheme ranks first.
    const Index a(0, 1, 1, 0, 0, 5, 0);
    EXPECT_EQ(a, Index(0, 1, 1, 0, 0, 5, 0));
    for (int d = 0; d < Index::FieldCount; ++d) {
        Index b = a;
        b.setField(d, a.field(d) + 1);
        EXPECT_NE(a, b) << d;
        EXPECT_TRUE(a < b) << d;
        EXPECT_FALSE(b < a) << d;
    }
    // The later fields are all larger on the left, yet scheme 0 against 1 decides.
    EXPECT_TRUE(Index(0, 27, 2, 6, 4, 13, 4) < Index(1, 21, 1, 3, 0, 7, 0));
}

TEST(VoiceTabTemplateIndex, SetDefault)
{
    struct Case {
        int method;
        RecogInstrSet set;
        Index expected;
    };
    // Sets are written as kind, withSinging, mask. In the third row kind 2 leads to scheme 2 with
    // ensemble 1, singing gets a staff of its own (4), mask 0 becomes voice range 1, and the
    // instrumental melody is integrated (3).
    const Case cases[] = {
        { 5, RecogInstrSet(1, false, 1), Index(0, 1, 1, 0, 0, 5, 0) },
        { 3, RecogInstrSet(1, true, 1), Index(1, 21, 2, 3, 2, 8, 0) },
        { 5, RecogInstrSet(2, true, 0), Index(2, 1, 4, 0, 1, 4, 3) },
        // Older methods: ensemble 0, chordal notation by the pool.
        { 3, RecogInstrSet(1, false, 1), Index(0, 0, 1, 0, 0, 5, 0) },
        { 3, RecogInstrSet(2, false, 1), Index(2, 0, 5, 0, 0, 4, 2) },
        // Neural, with singing in pool 0: two voices per line.
        { 5, RecogInstrSet(1, true, 3), Index(0, 1, 2, 0, 4, 2, 0) },
        // Neural piano only: the hardest chordal notation.
        { 5, RecogInstrSet(0, false, 1), Index(0, 1, 1, 0, 0, 6, 0) },
        // Any method offers all four schemes and starts in pool 1.
        { INT_MAX, RecogInstrSet(1, true, 1), Index(2, 1, 4, 0, 2, 4, 3) },
    };
    for (const Case& c : cases) {
        // No expected index contains a 7, so a field that setDefault() left alone would show up.
        Index x(7, 7, 7, 7, 7, 7, 7);
        x.setDefault(RecogMethodInfo(c.method), c.set);
        EXPECT_EQ(x, c.expected) << "method " << c.method << " set " << c.set.kind << "/" << c.set.withSinging
                                 << "/" << c.set.mask << ": " << voiceTabIndexTestText(x);
    }
}

TEST(VoiceTabTemplateIndex, DefaultVoiceRangeFromTheSet)
{
    // The set's third field is the range index 0..3 of the singing voice; a
    // value outside still gives an offered range.
    const std::pair<int, int> cases[] = { { 0, 1 }, { 1, 2 }, { 3, 4 }, { 7, 4 }, { -1, 1 } };
    for (const auto& c : cases) {
        Index x;
        x.setDefault(RecogMethodInfo(5), RecogInstrSet(2, true, c.first));
        // The voice range is the index plus one, since 0 means that there is none: 3 gives 4, 7 is
        // held at 3 and gives 4 too, and -1 is raised to 0 and gives 1.
        EXPECT_EQ(x.voiceRange, c.second) << c.first;
        EXPECT_EQ(Index::voiceRangeIndex(x.voiceRange), qBound(0, c.first, 3));
    }
    EXPECT_EQ(Index::voiceRangeIndex(0), -1);
}

TEST(VoiceTabTemplateIndex, Normalize)
{
    const RecogMethodInfo neural(5);
    const RecogInstrSet set(1, false, 1);

    // Only the fields that are not allowed change.
    Index x(0, 21, 1, 0, 0, 5, 0);
    // Ensemble 21 belongs to the holistic schemes; under scheme 0 it becomes the default 1, and
    // the other fields fit that ensemble.
    x.normalize(neural, set);
    EXPECT_EQ(x, Index(0, 1, 1, 0, 0, 5, 0));

    // Each field is checked against the list of the fields before it as
    // already corrected: variant 5 would suit ensemble 1, but the ensemble
    // became 21, which offers 7..10.
    Index y(1, 1, 1, 0, 0, 5, 0);
    y.normalize(neural, set);
    // Melody kind 0 is not offered by ensemble 21 either and becomes 3, and variant 5 becomes 8,
    // the default of the new list.
    EXPECT_EQ(y, Index(1, 21, 1, 3, 0, 8, 0));

    // A tone-by-tone variant of the pipeline: variant 1 stays.
    Index z;
    z.setDefault(neural, set);
    z.variant = 1;
    z.normalize(neural, set);
    EXPECT_EQ(z, Index(0, 1, 1, 0, 0, 1, 0));

    // No template at all becomes the default one.
    Index none;
    // A field of -1 is in no list, so each one takes its default in turn.
    none.normalize(neural, set);
    Index def;
    def.setDefault(neural, set);
    EXPECT_EQ(none, def);

    // A pool-0 index in the pop set moves to pool 1.
    Index pop(0, 1, 1, 0, 0, 5, 0);
    pop.normalize(neural, RecogInstrSet(2, true, 0));
    // Scheme 0 is not offered for kind 2 and becomes 2, which in turn changes singing to 4, the
    // voice range to 1 and the instrumental melody to 3. Variant 5 is allowed there and stays,
    // although the default would be 4.
    EXPECT_EQ(pop, Index(2, 1, 4, 0, 1, 5, 3));
}

TEST(VoiceTabTemplateIndex, EnsembleLists)
{
    struct Case {
        const char* name;
        int scheme;
        int method;
        RecogInstrSet set;
        QVector<int> ensembles;
        int def;
    };
    // In pool 0 the neural method has ensembles 1 and 11 where the older one has 0 and 10. It adds
    // 14 to 20 if the set is of kind 1 or has singing; with kind 0 and no singing the list stops
    // at 13. The holistic schemes offer 21 to 27 in both pools.
    const Case cases[] = {
        { "older pool 0", 0, 3, RecogInstrSet(1, false, 1), { 0, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13 }, 0 },
        { "neural pool 0", 0, 5, RecogInstrSet(1, false, 1),
          { 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 }, 1 },
        { "neural piano only", 0, 5, RecogInstrSet(0, false, 1), { 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13 }, 1 },
        { "neural piano and singing", 0, 5, RecogInstrSet(0, true, 1),
          { 1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 }, 1 },
        { "any pool 1", 2, INT_MAX, RecogInstrSet(1, true, 1), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, 1 },
        { "holistic", 1, 3, RecogInstrSet(1, false, 1), voiceTabIndexTestRange(21, 27), 21 },
        { "holistic pool 1", 3, 5, RecogInstrSet(2, false, 1), voiceTabIndexTestRange(21, 27), 21 },
        { "no scheme", -1, 5, RecogInstrSet(1, false, 1), {}, -1 },
        { "scheme 4", 4, 5, RecogInstrSet(1, false, 1), {}, -1 },
    };
    for (const Case& c : cases) {
        Index x;
        x.scheme = c.scheme;
        // Differs from every expected default, so the call has to write it, even the -1 that goes
        // with an empty list.
        int def = 99;
        EXPECT_EQ(x.allowedValues(1, RecogMethodInfo(c.method), c.set, &def), c.ensembles) << c.name;
        EXPECT_EQ(def, c.def) << c.name;
    }
}

TEST(VoiceTabTemplateIndex, SchemeSingingAndInstrMelodyLists)
{
    int def = 0;
    Index x;
    // Methods 3 and 5 offer the same two schemes here and differ in the default: with singing, the
    // older method starts with the holistic scheme 1, the neural one with 0.
    EXPECT_EQ(x.allowedValues(0, RecogMethodInfo(3), RecogInstrSet(1, true, 1), &def), (QVector<int>{ 0, 1 }));
    EXPECT_EQ(def, 1);
    EXPECT_EQ(x.allowedValues(0, RecogMethodInfo(5), RecogInstrSet(1, true, 1), &def), (QVector<int>{ 0, 1 }));
    EXPECT_EQ(def, 0);
    EXPECT_EQ(x.allowedValues(0, RecogMethodInfo(3), RecogInstrSet(2, true, 1), &def), (QVector<int>{ 2, 3 }));
    EXPECT_EQ(def, 2);
    EXPECT_EQ(x.allowedValues(0, RecogMethodInfo(), RecogInstrSet(1, false, 1), &def),
              (QVector<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ(def, 2);

    struct Case {
        int scheme, ensemble, method;
        bool flag;
        QVector<int> singing;
        int def;
    };
    const Case cases[] = {
        { 0, 13, 5, true, { 0 }, 0 },          // one voice: no singing choice
        { 0, 1, 5, false, { 1 }, 1 },
        { 0, 1, 5, true, { 1, 2 }, 2 },
        { 1, 21, 5, false, { 1 }, 1 },
        { 1, 21, 3, false, { 1, 2 }, 1 },      // older methods offer it without the flag
        { 3, 21, INT_MAX, false, { 1, 2 }, 1 }, // so does any method
        { 2, 1, 5, true, { 3, 4, 5, 6 }, 4 },
        { 2, 1, 5, false, { 5 }, 5 },
    };
    for (const Case& c : cases) {
        Index y;
        y.scheme = c.scheme;
        y.ensemble = c.ensemble;
        // The set is of kind 1 even for schemes 2 and 3, so the pool-1 values 3 to 6 follow from
        // the scheme in the index and not from the kind of the set.
        EXPECT_EQ(y.allowedValues(2, RecogMethodInfo(c.method), RecogInstrSet(1, c.flag, 1), &def), c.singing)
            << c.scheme << "/" << c.ensemble << "/" << c.method;
        EXPECT_EQ(def, c.def) << c.scheme << "/" << c.ensemble << "/" << c.method;
    }

    // The instrumental melody is a choice of pool-1 tone by tone only.
    Index pop(2, 1, 4, 0, 1, 4, -1);
    EXPECT_EQ(pop.allowedValues(6, RecogMethodInfo(5), RecogInstrSet(2, true, 0), &def),
              (QVector<int>{ 1, 2, 3, 4 }));
    // With singing in the set the default is integrated (3), without it a staff of its own (2);
    // the four choices stay the same.
    EXPECT_EQ(def, 3);
    EXPECT_EQ(pop.allowedValues(6, RecogMethodInfo(5), RecogInstrSet(2, false, 0), &def),
              (QVector<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ(def, 2);
    Index holistic(3, 21, 1, 3, 0, 8, -1);
    EXPECT_EQ(holistic.allowedValues(6, RecogMethodInfo(5), RecogInstrSet(2, true, 0), &def), (QVector<int>{ 0 }));
    EXPECT_EQ(def, 0);
}

TEST(VoiceTabTemplateIndex, MelodyKindsVoiceRangesAndVariants)
{
    int def = 0;
    // Ensemble 18 offers melody kinds 1 and 2 only with tone-by-tone schemes.
    for (int scheme : { 0, 2 }) {
        // The melody kind and the fields after it are unset, as its list depends on the scheme,
        // ensemble and singing before it.
        Index x(scheme, 18, 1, -1, -1, -1, -1);
        EXPECT_EQ(x.allowedValues(3, RecogMethodInfo(5), RecogInstrSet(1, false, 1), &def), (QVector<int>{ 1, 2 }));
        EXPECT_EQ(def, 1);
        x.ensemble = 12;
        EXPECT_EQ(x.allowedValues(3, RecogMethodInfo(5), RecogInstrSet(1, false, 1)), (QVector<int>{ 0 }));
    }
    // Every holistic ensemble: 3, 5, 6 in pool 0 and 3, 4, 5, 6 in pool 1;
    // 5 only with singing or an older or any method.
    struct Case {
        int scheme, method;
        bool flag;
        QVector<int> kinds;
        int def;
    };
    // Without the singing flag the neural method loses kind 5, while the older and the any method
    // keep it. The default is 3 in pool 0; in pool 1 it is 3 with the flag and 4 without.
    const Case holistic[] = {
        { 1, 5, true, { 3, 5, 6 }, 3 },         { 1, 3, false, { 3, 5, 6 }, 3 },
        { 1, INT_MAX, false, { 3, 5, 6 }, 3 },  { 1, 5, false, { 3, 6 }, 3 },
        { 3, 5, true, { 3, 4, 5, 6 }, 3 },      { 3, 5, false, { 3, 4, 6 }, 4 },
        { 3, INT_MAX, false, { 3, 4, 5, 6 }, 4 },
    };
    for (const Case& c : holistic) {
        for (int ensemble = 21; ensemble <= 27; ++ensemble) {
            Index x(c.scheme, ensemble, 1, -1, -1, -1, -1);
            EXPECT_EQ(x.allowedValues(3, RecogMethodInfo(c.method), RecogInstrSet(1, c.flag, 1), &def), c.kinds)
                << c.scheme << "/" << ensemble << "/" << c.method << "/" << c.flag;
            EXPECT_EQ(def, c.def);
        }
    }

    // The voice range is offered for a singing voice of its own, a sung
    // melody, or singing integrated into an accompaniment that octaves it.
    const RecogInstrSet set(1, true, 2);
    // Singing 2, 4 and 6 have a voice of their own, and melody kind 5 is sung. Singing 5 is merely
    // integrated and counts only where the accompaniment is octaved, which holds for ensembles 3
    // and 11 of scheme 2 but not for ensemble 2 or scheme 0. Mask 2 makes 3 the default.
    const std::pair<Index, bool> ranges[] = {
        { Index(0, 1, 2, 0, -1, -1, -1), true },  { Index(0, 1, 1, 0, -1, -1, -1), false },
        { Index(2, 1, 4, 0, -1, -1, -1), true },  { Index(2, 1, 3, 0, -1, -1, -1), false },
        { Index(2, 1, 6, 0, -1, -1, -1), true },  { Index(1, 21, 1, 5, -1, -1, -1), true },
        { Index(2, 3, 5, 0, -1, -1, -1), true },  { Index(2, 11, 5, 0, -1, -1, -1), true },
        { Index(2, 2, 5, 0, -1, -1, -1), false }, { Index(0, 1, 5, 0, -1, -1, -1), false },
    };
    for (const auto& r : ranges) {
        const QVector<int> list = r.first.allowedValues(4, RecogMethodInfo(5), set, &def);
        const QVector<int> expected = r.second ? QVector<int>{ 1, 2, 3, 4 } : QVector<int>{ 0 };
        EXPECT_EQ(list, expected) << voiceTabIndexTestText(r.first);
        EXPECT_EQ(def, r.second ? 3 : 0);
    }

    struct Variant {
        Index index;
        int method;
        RecogInstrSet set;
        QVector<int> variants;
        int def;
    };
    // Variants fall into groups: 1 to 6 for notation, 7 to 10 for difficulty, 11 to 13 for
    // movement, and a lone 0 where there is nothing to choose. In the first group the default is 5
    // in pool 0, 4 in pool 1 and 6 for the piano-only set. Neural ensembles 2 and 17 leave out
    // variant 2.
    const Variant variants[] = {
        { Index(0, 0, 1, 0, 0, -1, -1), 3, RecogInstrSet(1, true, 1), { 1, 2, 3, 4, 5, 6 }, 5 },
        { Index(2, 10, 5, 0, 0, -1, -1), 3, RecogInstrSet(2, false, 1), { 1, 2, 3, 4, 5, 6 }, 4 },
        { Index(2, 11, 5, 0, 0, -1, -1), 5, RecogInstrSet(2, true, 1), { 1, 2, 3, 4, 5, 6 }, 4 },
        { Index(0, 3, 1, 0, 0, -1, -1), 5, RecogInstrSet(0, false, 1), { 1, 2, 3, 4, 5, 6 }, 6 },
        { Index(0, 2, 1, 0, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 1, 3, 4, 5, 6 }, 5 },
        { Index(2, 2, 5, 0, 0, -1, -1), 5, RecogInstrSet(2, false, 1), { 1, 3, 4, 5, 6 }, 4 },
        { Index(0, 9, 1, 0, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 7, 8, 10 }, 8 },
        { Index(0, 17, 1, 0, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 1, 3, 4, 5, 6 }, 5 },
        { Index(0, 5, 1, 0, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 0 }, 0 },
        { Index(1, 25, 1, 3, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 0 }, 0 },
        { Index(1, 27, 1, 3, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 0 }, 0 },
        { Index(1, 23, 1, 3, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 11, 12, 13 }, 13 },
        { Index(3, 24, 1, 3, 0, -1, -1), 5, RecogInstrSet(2, false, 1), { 11, 12, 13 }, 13 },
        { Index(1, 26, 1, 3, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 7, 8, 9, 10 }, 8 },
        { Index(1, 22, 1, 6, 0, -1, -1), 5, RecogInstrSet(1, false, 1), { 7, 8, 10 }, 8 },
    };
    for (const Variant& v : variants) {
        EXPECT_EQ(v.index.allowedValues(5, RecogMethodInfo(v.method), v.set, &def), v.variants)
            << voiceTabIndexTestText(v.index);
        EXPECT_EQ(def, v.def) << voiceTabIndexTestText(v.index);
    }
}

TEST(VoiceTabTemplateIndex, Checks)
{
    // (own staff, integrated) -> value -> (own staff, integrated)
    const bool pairs[4][2] = { { false, false }, { true, false }, { false, true }, { true, true } };
    const int singing[4] = { 3, 4, 5, 6 };
    const int instr[4] = { 1, 2, 3, 4 };
    // Both values are a base plus 1 for the own staff plus 2 for integrated, with base 3 for
    // singing and 1 for the instrumental melody. Both checks set give 3 + 1 + 2 = 6 and 1 + 1 + 2
    // = 4.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Index::singingFromChecks(pairs[i][0], pairs[i][1]), singing[i]);
        EXPECT_EQ(Index::singingOwnStaff(singing[i]), pairs[i][0]);
        EXPECT_EQ(Index::singingIntegrated(singing[i]), pairs[i][1]);
        EXPECT_EQ(Index::instrMelodyFromChecks(pairs[i][0], pairs[i][1]), instr[i]);
        EXPECT_EQ(Index::instrMelodyOwnStaff(instr[i]), pairs[i][0]);
        EXPECT_EQ(Index::instrMelodyIntegrated(instr[i]), pairs[i][1]);
    }
    EXPECT_FALSE(Index::singingOwnStaff(2));

    for (int s = -1; s <= 4; ++s) {
        EXPECT_EQ(Index::isTonePerTone(s), s == 0 || s == 2) << s;
        EXPECT_EQ(Index::isHolistic(s), s == 1 || s == 3) << s;
    }
    for (int e = 0; e <= 27; ++e) {
        EXPECT_EQ(Index::separatorBeforeEnsemble(e), e == 4 || e == 7 || e == 9) << e;
        // These are the ensembles for which integrated singing brings a voice range with it in the
        // list test above.
        EXPECT_EQ(Index::octavedIntegration(2, e), e == 1 || e == 3 || e == 11) << e;
        EXPECT_FALSE(Index::octavedIntegration(0, e)) << e;
    }
    EXPECT_TRUE(Index::separatorBeforeVariant(3));
    EXPECT_FALSE(Index::separatorBeforeVariant(4));

    // Columns are the range, the flag, and the lowest and highest pitch. The flag widens range 3
    // by five semitones on either side, from 48-69 to 43-74.
    const int pitches[5][4] = { { 1, 0, 60, 81 }, { 2, 0, 55, 76 }, { 3, 0, 48, 69 }, { 4, 0, 40, 64 },
                                { 3, 1, 43, 74 } };
    for (const auto& p : pitches) {
        int low = 0;
        int high = 0;
        Index::voiceRangePitches(p[0], p[1] != 0, low, high);
        EXPECT_EQ(low, p[2]) << p[0];
        EXPECT_EQ(high, p[3]) << p[0];
    }
    // A range outside 1 to 4 leaves both outputs untouched, so callers have to give them a value
    // beforehand.
    for (int range : { 0, 5, -1 }) {
        int low = 11;
        int high = 22;
        Index::voiceRangePitches(range, true, low, high);
        EXPECT_EQ(low, 11);
        EXPECT_EQ(high, 22);
    }
}

TEST(VoiceTabTemplateIndex, Texts)
{
    // The source texts are German and are what appears while no translator is installed. Several
    // numbers may share a text, as 0 and 22 do here.
    EXPECT_EQ(Index::ensembleText(0), "Klavier");
    EXPECT_EQ(Index::ensembleText(22), "Klavier");
    EXPECT_EQ(Index::ensembleText(21), "Klavier / Akkorde / Bass");
    EXPECT_EQ(Index::ensembleText(2), QString::fromUtf8("Klavier vierhändig"));
    EXPECT_EQ(Index::ensembleText(15), QString::fromUtf8("Klavier + 5 Streicher + 5 Bläser"));
    EXPECT_EQ(Index::ensembleText(26), "Band");
    for (int e = 0; e <= 27; ++e)
        EXPECT_FALSE(Index::ensembleText(e).isEmpty()) << e;
    EXPECT_TRUE(Index::ensembleText(28).isEmpty());
    EXPECT_TRUE(Index::ensembleText(-1).isEmpty());

    EXPECT_EQ(Index::melodyKindText(5), "Gesang (ggf. oktaviert)");
    EXPECT_EQ(Index::melodyKindText(6), QString::fromUtf8("Harmonietöne"));
    EXPECT_TRUE(Index::melodyKindText(0).isEmpty());
    EXPECT_TRUE(Index::melodyKindText(7).isEmpty());
    EXPECT_EQ(Index::voiceRangeText(4), "Basslage");
    EXPECT_TRUE(Index::voiceRangeText(5).isEmpty());
    // Variants 8 and 12 share a text although one is a difficulty and the other a movement; the
    // label from variantLabel() tells them apart.
    EXPECT_EQ(Index::variantText(8), "Mittel");
    EXPECT_EQ(Index::variantText(12), "Mittel");
    EXPECT_EQ(Index::variantText(13), "Schnell");
    EXPECT_TRUE(Index::variantText(0).isEmpty());
    EXPECT_TRUE(Index::variantText(14).isEmpty());

    const std::pair<int, const char*> melodyLabels[] = {
        { 18, "Violine:" },      { 23, "Erste Violine spielt:" }, { 25, "Erste Violine spielt:" },
        { 24, "Flöte spielt:" }, { 27, "Sopran singt:" },         { 21, "Re. Klav.hand spielt:" },
    };
    for (const auto& l : melodyLabels) {
        Index x;
        x.ensemble = l.first;
        EXPECT_EQ(x.melodyKindLabel(), QString::fromUtf8(l.second)) << l.first;
    }
    // The label has to match the variants the ensemble offers: 23 and 24 list 11 to 13 and are
    // labelled as movement, 9 and 21 list values from 7 to 10 and are labelled as difficulty.
    const std::pair<int, const char*> variantLabels[] = {
        { 0, "Notation:" },  { 2, "Notation:" },  { 11, "Notation:" },
        { 3, "Klavier:" },   { 14, "Klavier:" },  { 20, "Klavier:" },
        { 23, "Bewegung:" }, { 24, "Bewegung:" }, { 9, "Schwierigkeitsgrad:" },
        { 21, "Schwierigkeitsgrad:" },
    };
    for (const auto& l : variantLabels) {
        Index x;
        x.ensemble = l.first;
        EXPECT_EQ(x.variantLabel(), QString::fromUtf8(l.second)) << l.first;
    }

    // Headings only for neural methods with a timbre-recognising set.
    struct Section {
        int ensemble, method;
        RecogInstrSet set;
        const char* text;
    };
    // A heading goes with the ensemble that opens a group: 1 and 21 come first in their lists, and
    // 14 is the first one added for timbre recognition. Ensemble 2 has the same method and set as
    // 1 but gets no text. The last three rows each miss one condition: an older method, piano
    // only, the pop set.
    const Section sections[] = {
        { 1, 5, RecogInstrSet(1, false, 1), "Ohne Klangfarben-Erkennung:" },
        { 21, INT_MAX, RecogInstrSet(1, false, 1), "Ohne Klangfarben-Erkennung:" },
        { 14, 5, RecogInstrSet(0, true, 1), "Mit Klangfarben-Erkennung:" },
        { 2, 5, RecogInstrSet(1, false, 1), "" },
        { 14, 3, RecogInstrSet(1, false, 1), "" },
        { 14, 5, RecogInstrSet(0, false, 1), "" },
        { 1, 5, RecogInstrSet(2, true, 1), "" },
    };
    for (const Section& s : sections)
        EXPECT_EQ(Index::ensembleSectionText(s.ensemble, RecogMethodInfo(s.method), s.set), s.text)
            << s.ensemble << "/" << s.method;
}

TEST(VoiceTabTemplateIndex, TextsAreTranslatedInTheirContext)
{
    VoiceTabIndexTestTranslator translator;
    // Needs an existing QCoreApplication. From here on the translator acts on every text looked up
    // in the process, so other tests would see the bracketed texts if it stayed installed.
    QCoreApplication::installTranslator(&translator);
    Index x;
    x.ensemble = 18;
    EXPECT_EQ(Index::ensembleText(9), "<Gitarre>");
    EXPECT_EQ(x.melodyKindLabel(), "<Violine:>");
    EXPECT_EQ(x.variantLabel(), "<Klavier:>");
    EXPECT_EQ(Index::voiceRangeText(1), "<Sopranlage>");
    EXPECT_EQ(Index::ensembleSectionText(14, RecogMethodInfo(5), RecogInstrSet(1, false, 1)),
              "<Mit Klangfarben-Erkennung:>");
    QCoreApplication::removeTranslator(&translator);
    // The plain text is back at once, so the texts are looked up on each call and not kept from
    // the first one.
    EXPECT_EQ(Index::ensembleText(9), "Gitarre");
}
