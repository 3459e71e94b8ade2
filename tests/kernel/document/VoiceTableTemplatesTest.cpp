#include "document/VoiceTabTemplateIterator.h"
#include "document/VoiceTable.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {

// The set and method with which all arrangements are built.
const RecogInstrSet templatesTestAllSet(RecogInstrSet::Classical, true, 1);

QVector<int> templatesTestVolumes(const VoiceTable& table)
{
    QVector<int> volumes;
    for (const ScoreSoundSound& sound : table.voiceSounds())
        volumes.append(sound.volume);
    return volumes;
}

QVector<int> templatesTestInstrSets(const VoiceTable& table)
{
    QVector<int> sets;
    for (const VoiceValues& v : table.voiceValues())
        sets.append(v.ensRecog.instrSet);
    return sets;
}

// The first bracket element of the layout.
QDomElement templatesTestBracket(const VoiceTable& table)
{
    QDomDocument dom;
    dom.setContent(table.layoutXml());
    return dom.documentElement().firstChildElement(QStringLiteral("brackets")).firstChildElement(QStringLiteral("bracket"));
}

} // namespace

TEST(VoiceTableTemplates, EveryIndexIsBuiltAndFoundAgain)
{
    // Each of the 3157 indices has its table, and the reverse table finds the
    // index of it, or a later one with an equal table.
    int count = 0;
    int sharing = 0;
    for (VoiceTabTemplateIterator it(RecogMethodInfo(), templatesTestAllSet); !it.atEnd(); it.next()) {
        const VoiceTabTemplateIndex& x = it.index();
        const VoiceTable& table = VoiceTable::templateTable(x);
        ++count;
        ASSERT_GT(table.voiceCount(), 0);
        EXPECT_EQ(table.voiceValues().size(), table.voiceCount());
        EXPECT_EQ(table.instrPool(), x.scheme >= 2 ? 1 : 0);
        const VoiceTabTemplateIndex found = table.templateIndexOf(RecogMethodInfo(), templatesTestAllSet);
        if (found != x) {
            ++sharing;
            EXPECT_TRUE(x < found);
            EXPECT_TRUE(VoiceTable::templateTable(found) == table);
        }
    }
    EXPECT_EQ(count, 3157);
    // Every choice the pop-up offers changes the arrangement.
    EXPECT_EQ(sharing, 0);
}

TEST(VoiceTableTemplates, PianoOneVoicePerStaff)
{
    VoiceTable table;
    table.setTemplate(VoiceTabTemplateIndex(0, 1, 1, 0, 0, 1, 0));
    EXPECT_EQ(table.staffDescrs(), QStringList({ QStringLiteral("Klavier R"), QStringLiteral("Klavier L") }));
    EXPECT_EQ(table.voicesPerStaff(), QVector<int>({ 1, 1 }));
    EXPECT_EQ(table.instrPool(), 0);
    EXPECT_EQ(table.voiceColors(), QVector<QColor>({ QColor(QStringLiteral("#ff0000")),
                                                     QColor(QStringLiteral("#0070c0")) }));
    const QVector<VoiceValues>& v = table.voiceValues();
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v.at(0).minPitch, 53);
    EXPECT_EQ(v.at(0).maxPitch, 108);
    EXPECT_EQ(v.at(1).minPitch, 21);
    EXPECT_EQ(v.at(1).maxPitch, 67);
    EXPECT_EQ(v.at(1).ensRecog.minPitch, 21);
    EXPECT_EQ(v.at(1).ensRecog.maxPitch, 67);
    EXPECT_EQ(templatesTestVolumes(table), QVector<int>({ 80, 80 }));
    EXPECT_TRUE(table == VoiceTable::templateTable(VoiceTabTemplateIndex(0, 1, 1, 0, 0, 1, 0)));
}

TEST(VoiceTableTemplates, PopTenorWithMelodyStaff)
{
    VoiceTable table;
    table.setTemplate(VoiceTabTemplateIndex(2, 1, 4, 0, 3, 1, 2));
    EXPECT_EQ(table.staffDescrs(), QStringList({ QStringLiteral("Gesang"), QStringLiteral("Instr. Melodie"),
                                                 QStringLiteral("Klavier R"), QStringLiteral("Klavier L") }));
    EXPECT_EQ(table.staffClefs().at(0).toQString(), QStringLiteral("G2-"));
    EXPECT_EQ(table.voiceSounds().at(0).instr, 71);
    EXPECT_EQ(table.voiceSounds().at(1).instr, 40);
    EXPECT_EQ(table.staffDistTop(), QVector<int>({ 4, 5, 5, 4 }));
    // The added staves at full volume, the piano at 7/8 of 80.
    EXPECT_EQ(templatesTestVolumes(table), QVector<int>({ 127, 127, 70, 70 }));
    EXPECT_EQ(table.instrPool(), 1);
    const QVector<VoiceValues>& v = table.voiceValues();
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v.at(0).minPitch, 43);
    EXPECT_EQ(v.at(0).maxPitch, 74);
    EXPECT_EQ(v.at(1).minPitch, 21);
    EXPECT_EQ(v.at(1).maxPitch, 108);
    EXPECT_EQ(templatesTestInstrSets(table), QVector<int>({ 4, 2, 1, 1 }));
    const QDomElement bracket = templatesTestBracket(table);
    EXPECT_EQ(bracket.attribute(QStringLiteral("from")), QStringLiteral("2"));
    EXPECT_EQ(bracket.attribute(QStringLiteral("to")), QStringLiteral("3"));
    EXPECT_TRUE(bracket.nextSiblingElement(QStringLiteral("bracket")).isNull());
}

TEST(VoiceTableTemplates, IntegratedSingingVoice)
{
    for (int voiceRange = 1; voiceRange <= 4; ++voiceRange) {
        VoiceTable table;
        table.setTemplate(VoiceTabTemplateIndex(2, 1, 5, 0, voiceRange, 1, 1));
        // piano3: the singing voice above the right hand in the upper staff.
        EXPECT_EQ(table.staffDescrs(), QStringList({ QStringLiteral("Klavier R"), QStringLiteral("Klavier L") }));
        EXPECT_EQ(table.voicesPerStaff(), QVector<int>({ 2, 1 }));
        const QVector<VoiceValues>& v = table.voiceValues();
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(templatesTestInstrSets(table), QVector<int>({ 4, 1, 1 }));
        EXPECT_EQ(v.at(0).ensRecog.instrGroup, 1);
        EXPECT_EQ(v.at(0).ensRecog.oct, voiceRange >= 3) << voiceRange;
        EXPECT_EQ(v.at(0).ensRecog.octNums, voiceRange >= 3 ? 1 : 0) << voiceRange;
        EXPECT_TRUE(v.at(1).ensRecog.accLowerVoice);
        EXPECT_FALSE(v.at(2).ensRecog.accLowerVoice);
        EXPECT_EQ(table.ensemblePartners(), QVector<int>({ -1, 0, -1 }));
    }
}

TEST(VoiceTableTemplates, VariantVolumes)
{
    // The holistic pop wind quartet: flute 100, clarinet 60, horn 80,
    // bassoon 80 play at 88, 53 (52.5 rounded up), 70, 70.
    VoiceTable winds;
    winds.setTemplate(VoiceTabTemplateIndex(3, 24, 1, 3, 0, 13, 0));
    EXPECT_EQ(templatesTestVolumes(winds), QVector<int>({ 88, 53, 70, 70 }));
    // The pop band: 30 becomes 26, 40 35, 110 96.
    VoiceTable band;
    band.setTemplate(VoiceTabTemplateIndex(3, 26, 1, 4, 0, 8, 0));
    EXPECT_EQ(templatesTestVolumes(band), QVector<int>({ 26, 26, 35, 26, 26, 96, 96, 70, 96 }));
    // Pool 0 without added staves keeps the file's volumes.
    VoiceTable plain;
    plain.setTemplate(VoiceTabTemplateIndex(1, 24, 1, 3, 0, 13, 0));
    EXPECT_EQ(templatesTestVolumes(plain), QVector<int>({ 100, 60, 80, 80 }));
}

TEST(VoiceTableTemplates, IndexOfAnInstalledTable)
{
    const RecogMethodInfo neural(5);
    const RecogInstrSet pop(RecogInstrSet::Pop, true, 2);
    const VoiceTabTemplateIndex x(2, 1, 4, 0, 3, 1, 2);
    VoiceTable table;
    table.setTemplate(x);
    EXPECT_EQ(table.templateIndexOf(neural, pop), x);
    EXPECT_EQ(table.templateIndexOf(RecogMethodInfo(), templatesTestAllSet), x);
    // The pop schemes are not offered to a classical set with a neural
    // method.
    EXPECT_TRUE(table.templateIndexOf(neural, RecogInstrSet(RecogInstrSet::Classical, true, 2)).isNone());

    // Chords on the right hand with the default options: the chordal
    // variant 4 of the same arrangement.
    VoiceTable changed = table;
    changed.voiceValues()[2].ensRecog.chords = true;
    EXPECT_EQ(changed.templateIndexOf(neural, pop), VoiceTabTemplateIndex(2, 1, 4, 0, 3, 4, 2));
    // Any other change of a voice value makes it none of the arrangements.
    changed.voiceValues()[2].ensRecog.chordsMaxTones = 5;
    EXPECT_TRUE(changed.templateIndexOf(neural, pop).isNone());
    changed = table;
    changed.voiceValues()[3].acc = QStringLiteral("NUM=BASS,D=1/4,1");
    EXPECT_TRUE(changed.templateIndexOf(neural, pop).isNone());
    changed = table;
    changed.voiceValues()[0].maxPitch = 75;
    EXPECT_TRUE(changed.templateIndexOf(neural, pop).isNone());
    // Nor is the default table one of them.
    EXPECT_TRUE(VoiceTable().templateIndexOf(RecogMethodInfo(), templatesTestAllSet).isNone());

}

TEST(VoiceTableTemplates, IndexNotBuiltGetsTheDefaultTable)
{
    const VoiceTabTemplateIndex none(0, 0, 9, 0, 0, 0, 0);
    VoiceTable& added = VoiceTable::templateTable(none);
    EXPECT_TRUE(added == VoiceTable());
    EXPECT_EQ(&added, &VoiceTable::templateTable(none));
    VoiceTable table;
    table.setTemplate(VoiceTabTemplateIndex(0, 1, 1, 0, 0, 1, 0));
    table.setTemplate(none);
    EXPECT_EQ(table.staffCount(), 1);
    EXPECT_TRUE(table.templateIndexOf(RecogMethodInfo(), templatesTestAllSet).isNone());
}
