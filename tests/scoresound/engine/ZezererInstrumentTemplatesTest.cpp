// The staff table's instrument templates against the arrangements the
// program carries: every staff of every built-in arrangement has a template
// with its program, clef and transposition; the templates name only clefs
// the table offers and programs of the General MIDI range.
#include "ZezererInstrumentTemplates.h"

#include "base/Clef.h"
#include "document/VoiceTable.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

using namespace ZezererInstrumentTemplates;

// Each staff is reduced to program, percussion flag, clef and transposition, and one template has
// to match all four at once; a clef from one and a program from another do not count.
TEST(ZezererInstrumentTemplates, EveryInstrumentOfTheBuiltInArrangementsHasATemplate)
{
    const QDir folder(QStringLiteral(":/kernel/recogDoc/templates"));
    const QStringList files = folder.entryList({ QStringLiteral("*-de.zrdx") }, QDir::Files, QDir::Name);
    // Without files the loop would run zero times and find nothing to compare; this stops the test
    // first.
    ASSERT_GE(files.size(), 29) << "the built-in arrangements are missing from the resources";
    int staves = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(qPrintable(file));
        VoiceTable table;
        QString error;
        ASSERT_TRUE(table.loadTemplate(folder.filePath(file), 0, error)) << qPrintable(error);
        for (int s = 0; s < table.staffCount(); ++s) {
            ++staves;
            const QString clef = table.staffClefs().value(s).toQString();
            // The staff's first voice, index 0, speaks for the sound of the staff.
            const ScoreSoundSound sound = table.voiceSounds().value(table.voiceIndex(s, 0));
            const int transpose = table.staffTransposes().value(s);
            bool found = false;
            for (const Template& t : all())
                found = found || (t.program == sound.instr && t.percussion == sound.percussion &&
                                  clef == QLatin1String(t.clef) && t.transpose == transpose);
            EXPECT_TRUE(found) << "staff " << qPrintable(table.staffDescrs().value(s)) << ": program " << sound.instr
                               << ", clef " << qPrintable(clef) << ", transposition " << transpose;
        }
    }
    // Guards against arrangements that load but bring no staves, in which case no template would
    // have been compared.
    EXPECT_GT(staves, 29);
}

TEST(ZezererInstrumentTemplates, TemplatesUseOfferedClefsAndTheGeneralMidiRange)
{
    // Filled from clefs() first, since the template loop below looks its clefs up here.
    QSet<QString> offered;
    for (const ClefChoice& c : clefs()) {
        // Each clef text reads back as itself.
        Clef clef;
        clef.fromQString(QLatin1String(c.text));
        EXPECT_EQ(clef.toQString(), QLatin1String(c.text));
        offered.insert(QLatin1String(c.text));
    }
    // Each name is looked up before it is inserted, so the second of two equal names fails the
    // check.
    QSet<QString> names;
    for (const Template& t : all()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(offered.contains(QLatin1String(t.clef)));
        // Programs count from 0, so the 128 General MIDI programs are 0 to 127.
        EXPECT_GE(t.program, 0);
        EXPECT_LE(t.program, 127);
        EXPECT_TRUE(groups().contains(QString::fromUtf8(t.group)));
        EXPECT_FALSE(names.contains(QString::fromUtf8(t.name))) << "two templates of one name";
        names.insert(QString::fromUtf8(t.name));
    }
}
