/*
 * Checks how a plain piano table becomes a template variant: makeTemplateVariant puts a singing
 * staff, a melody staff or both above the staves of the file and adapts the rest to them. The
 * piano is built anew for each case, because the call changes the table in place. The results are
 * read partly from the table's fields and partly from its layout text, since the bracket is looked
 * up there.
 */
#include "document/VoiceColorPalette.h"
#include "document/VoiceTable.h"

#include <QDomDocument>
#include <QDomElement>

#include <gtest/gtest.h>

namespace {

// The plain piano file: right hand (volume 80), left hand (60), a third
// staff at 30; one curly bracket over the first two staves.
VoiceTable voiceTableVariantPiano()
{
    // The apostrophes only keep the literal readable. They become double quotes below, which works
    // because no attribute value contains an apostrophe.
    QString xml = QStringLiteral(
        "<layout><distances><staffLines normal='1.8'/><systems top='8' between='5'/></distances><staves>"
        "<staffLayout description='Klavier R'><notation defaultClef='treble'/><distances top='4' bottom='4'/>"
        "<sound instr='1' volume='80' _color='FF0000'/></staffLayout>"
        "<staffLayout description='Klavier L'><notation defaultClef='bass'/><distances top='4' bottom='4'/>"
        "<sound instr='1' volume='60' _color='0070C0'/></staffLayout>"
        "<staffLayout description='Leise'><notation defaultClef='bass'/><distances top='4' bottom='4'/>"
        "<sound instr='1' volume='30'/></staffLayout>"
        "</staves><brackets><bracket from='0' to='1' curly='true'/></brackets></layout>");
    xml.replace(QLatin1Char('\''), QLatin1Char('"'));
    VoiceTable table;
    table.setLayoutXml(xml);
    table.setVoiceValues(QVector<VoiceValues>(3, VoiceValues(0)));
    return table;
}

// Parses the layout text afresh, so the test sees what was written there. Without a bracket the
// element is null and its attributes read as empty strings.
QDomElement voiceTableVariantBracket(const VoiceTable& table)
{
    QDomDocument dom;
    dom.setContent(table.layoutXml());
    return dom.documentElement().firstChildElement(QStringLiteral("brackets")).firstChildElement();
}

} // namespace

TEST(VoiceTableVariant, PopTenorWithMelodyStaff)
{
    VoiceTable table = voiceTableVariantPiano();
    // Pool 1, singing range 2, with a melody staff. The singing staff comes first, the melody
    // staff second, and the file's staves follow in their old order.
    table.makeTemplateVariant(1, 2, true, false);
    EXPECT_EQ(table.staffDescrs(), QStringList({ QStringLiteral("Gesang"), QStringLiteral("Instr. Melodie"),
                                                 QStringLiteral("Klavier R"), QStringLiteral("Klavier L"),
                                                 QStringLiteral("Leise") }));
    EXPECT_EQ(table.staffClefs().at(0).toQString(), QStringLiteral("G2-"));
    // The staves that meet at an added one move apart: distances there are 5 instead of 4, also at
    // the top of the first piano staff. The outer top of the system stays 4.
    EXPECT_EQ(table.staffDistTop(), QVector<int>({ 4, 5, 5, 4, 4 }));
    EXPECT_EQ(table.staffDistBottom(), QVector<int>({ 5, 5, 4, 4, 4 }));
    EXPECT_EQ(table.voiceSounds().at(0).instr, 71);
    EXPECT_EQ(table.voiceSounds().at(0).genericSound, QStringLiteral("clarinet"));
    EXPECT_EQ(table.voiceSounds().at(1).instr, 40);
    EXPECT_EQ(table.voiceSounds().at(1).genericSound, QStringLiteral("violin"));
    // The added staves keep 127; the file's staves play at 7/8.
    QVector<int> volumes;
    for (const ScoreSoundSound& sound : table.voiceSounds())
        volumes.append(sound.volume);
    // 80 * 7/8 = 70, 60 * 7/8 = 52.5 rounded up to 53, and 30 * 7/8 = 26.25 rounded down to 26.
    EXPECT_EQ(volumes, QVector<int>({ 127, 127, 70, 53, 26 }));
    const QVector<QColor>& palette = voiceColorPalette();
    EXPECT_EQ(table.voiceColors().at(0), palette.at(4));
    EXPECT_EQ(table.voiceColors().at(1), palette.at(6));
    EXPECT_EQ(table.voiceColors().at(2), QColor(QStringLiteral("#ff0000")));
    const QDomElement bracket = voiceTableVariantBracket(table);
    // Brackets name staves by index, so both ends move by the two added staves: 0 to 1 becomes 2
    // to 3. Otherwise the bracket would enclose the new staves.
    EXPECT_EQ(bracket.attribute(QStringLiteral("from")), QStringLiteral("2"));
    EXPECT_EQ(bracket.attribute(QStringLiteral("to")), QStringLiteral("3"));
    EXPECT_EQ(table.instrPool(), 1);
    EXPECT_EQ(table.voiceValues(), QVector<VoiceValues>(5, VoiceValues(1)));
}

TEST(VoiceTableVariant, SingingOrMelodyAlone)
{
    VoiceTable singing = voiceTableVariantPiano();
    // Range 3 without a melody staff gives a bass clef, and the bracket moves by one staff only.
    singing.makeTemplateVariant(0, 3, false, true);
    EXPECT_EQ(singing.staffCount(), 4);
    EXPECT_TRUE(singing.staffClefs().at(0).IsBass());
    EXPECT_EQ(singing.voiceSounds().at(0).instr, 53);
    EXPECT_EQ(singing.voiceSounds().at(0).genericSound, QStringLiteral("voice"));
    EXPECT_EQ(singing.voiceColors().at(0), voiceColorPalette().at(13));
    EXPECT_EQ(singing.staffDistTop(), QVector<int>({ 4, 5, 4, 4 }));
    EXPECT_EQ(voiceTableVariantBracket(singing).attribute(QStringLiteral("from")), QStringLiteral("1"));
    EXPECT_EQ(singing.instrPool(), 0);
    EXPECT_EQ(singing.voiceValues().size(), 4);

    VoiceTable melody = voiceTableVariantPiano();
    // A range of -1 means no singing staff, so the melody staff becomes the first.
    melody.makeTemplateVariant(1, -1, true, false);
    EXPECT_EQ(melody.staffDescrs().at(0), QStringLiteral("Instr. Melodie"));
    EXPECT_EQ(melody.staffDistTop(), QVector<int>({ 4, 5, 4, 4 }));

    // Pool 1 without added staves: only the volumes and the values change.
    VoiceTable pop = voiceTableVariantPiano();
    pop.makeTemplateVariant(1, -1, false, false);
    EXPECT_EQ(pop.staffCount(), 3);
    EXPECT_EQ(pop.voiceSounds().at(0).volume, 70);
    // The first staff of the file gets the top distance 5 here as well, though no staff was put
    // above it.
    EXPECT_EQ(pop.staffDistTop().at(0), 5);
    EXPECT_EQ(voiceTableVariantBracket(pop).attribute(QStringLiteral("to")), QStringLiteral("1"));
    EXPECT_EQ(pop.voiceValues(), QVector<VoiceValues>(3, VoiceValues(1)));
}
