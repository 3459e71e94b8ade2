/*
 * Checks the names that NoteLib gives to notes, intervals, instruments, drums and clefs, in German
 * and with translated note tables. The tables are static and are filled at the first use, which
 * fixes their language for the process. Tests that install a translator therefore run in a child
 * process, which reports through its exit code and error output.
 */
#include "notes/NoteLib.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

#include <gtest/gtest.h>

using VezEdaviv::NoteLib;

namespace {

// Marks below the great octave: the first counts one octave, the second two. Note 0 lies three
// octaves below C (36) and so gets one of each.
const QChar noteLibTestLow1(0x201A);
const QChar noteLibTestLow2(0x201E);

// An English translation of the tables that the note names use.
class NoteLibEnglishTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // An empty result means "no translation" to Qt, which then keeps the source text.
        if (qstrcmp(context, "VezEdaviv::NoteLib") != 0)
            return QString();
        // A whole comma-separated list is one source text, so its entry must match the list
        // character for character and give seven names again.
        static const QHash<QString, QString> english = {
            { QStringLiteral("C,D,E,F,G,A,H"), QStringLiteral("C,D,E,F,G,A,B") },
            { QStringLiteral("Ces,Des,Es,Fes,Ges,As,B"), QStringLiteral("Cb,Db,Eb,Fb,Gb,Ab,Bb") },
            { QStringLiteral("Cis,Dis,Eis,Fis,Gis,Ais,His"), QStringLiteral("C#,D#,E#,F#,G#,A#,B#") },
        };
        return english.value(QString::fromUtf8(source));
    }
};

} // namespace

TEST(NoteLib, GermanNoteNamesWithOctaveMarks)
{
    EXPECT_EQ(NoteLib::noteName(60, 1), QStringLiteral("c'"));
    EXPECT_EQ(NoteLib::noteName(61, 1), QStringLiteral("cis'"));
    EXPECT_EQ(NoteLib::noteName(61, 0), QStringLiteral("des'"));
    // The second argument chooses the spelling: 0 flats, 1 sharps, 2 both with a slash, 3 the
    // customary one, here b, es and fis.
    EXPECT_EQ(NoteLib::noteName(61, 2), QStringLiteral("cis'/des'"));
    EXPECT_EQ(NoteLib::noteName(70, 3), QStringLiteral("b'"));
    EXPECT_EQ(NoteLib::noteName(63, 3), QStringLiteral("es'"));
    EXPECT_EQ(NoteLib::noteName(66, 3), QStringLiteral("fis'"));
    EXPECT_EQ(NoteLib::noteName(36, 1), QStringLiteral("C"));
    EXPECT_EQ(NoteLib::noteName(48, 1), QStringLiteral("c"));
    EXPECT_EQ(NoteLib::noteName(24, 1), QString(noteLibTestLow1) + QLatin1Char('C'));
    EXPECT_EQ(NoteLib::noteName(0, 1), QString(noteLibTestLow1) + noteLibTestLow2 + QLatin1Char('C'));
    // 127 lies in the octave that begins at 120, five above c' (60). Its six strokes are written
    // as three double quotes.
    EXPECT_EQ(NoteLib::noteName(127, 1), QStringLiteral("g\"\"\""));
    EXPECT_EQ(NoteLib::noteName(-13, 1),
              QString(noteLibTestLow1) + noteLibTestLow2 + noteLibTestLow2 + QLatin1Char('H'));
    // The octave from -36 has no mark any more, so only the bare name with its capital is left.
    EXPECT_EQ(NoteLib::noteName(-30, 1), QStringLiteral("Fis"));
    // Steps outside 0..6 move the octave.
    EXPECT_EQ(NoteLib::noteNameOfStep(-1, 2, 7), QStringLiteral("h"));
    // Step 7 of octave 6 is step 0 of octave 7, c'. In the same way step -1 of octave 7 above
    // became step 6 of octave 6, h.
    EXPECT_EQ(NoteLib::noteNameOfStep(7, 2, 6), QStringLiteral("c'"));
    // There is no name table 5, which gives an empty name and no error.
    EXPECT_EQ(NoteLib::noteNameOfStep(0, 5, 7), QString());
}

TEST(NoteLib, IntervalInstrumentDrumAndClefNames)
{
    EXPECT_EQ(NoteLib::transposIntervalName(1, false), QStringLiteral("kl. Sekunde"));
    // The flag asks for the short form.
    EXPECT_EQ(NoteLib::transposIntervalName(11, true), QStringLiteral("gr. Sept."));
    EXPECT_EQ(NoteLib::transposIntervalName(12, false), QStringLiteral("Oktave"));
    EXPECT_EQ(NoteLib::transposIntervalName(14, false), QStringLiteral("Okt. + gr. Sekunde"));
    // 25 semitones are two octaves of 12 and one semitone; 14 above is one octave and two.
    EXPECT_EQ(NoteLib::transposIntervalName(25, false), QStringLiteral("2 Okt. + kl. Sekunde"));
    EXPECT_EQ(NoteLib::transposIntervalName(36, true), QStringLiteral("3 Oktaven"));
    // Neither four octaves nor the unison has a name.
    EXPECT_EQ(NoteLib::transposIntervalName(48, false), QString());
    EXPECT_EQ(NoteLib::transposIntervalName(0, false), QString());

    EXPECT_EQ(NoteLib::instrumentName(0), QStringLiteral("Konzertflügel"));
    EXPECT_EQ(NoteLib::instrumentName(4), QStringLiteral("E-Piano 1"));
    EXPECT_EQ(NoteLib::instrumentName(7), QStringLiteral("Clavi"));
    EXPECT_EQ(NoteLib::instrumentName(16), QStringLiteral("Zugriegelorgel"));
    EXPECT_EQ(NoteLib::instrumentName(127), QStringLiteral("Gewehrschuss"));
    EXPECT_EQ(NoteLib::instrumentName(256), QStringLiteral("MIDI-Schlagzeugkanal"));
    // From 128 on the number means a drum key, here key 35; 256 stands for the drum channel as a
    // whole.
    EXPECT_EQ(NoteLib::instrumentName(128 + 35), QStringLiteral("Acoustic Bass Drum"));
    EXPECT_EQ(NoteLib::instrumentName(128 + 20), QString());
    EXPECT_EQ(NoteLib::drumName(87), QStringLiteral("Open Surdo"));
    EXPECT_EQ(NoteLib::drumName(88), QString());

    EXPECT_EQ(NoteLib::clefName(88), QStringLiteral("Violinschlüssel"));
    EXPECT_EQ(NoteLib::clefName(255), QStringLiteral("Verschieden"));
    EXPECT_EQ(NoteLib::clefName(0), QString());

    // The members are read directly below, without a call that would fill them first, so init()
    // has to come before.
    NoteLib::init();
    // Index 7 is the key without accidentals; index 14 is the end with seven flats, as minor.
    EXPECT_EQ(NoteLib::m_keyNamesMajor.at(7), QStringLiteral("C"));
    EXPECT_EQ(NoteLib::m_keyNamesMinor.at(14), QStringLiteral("as"));
    EXPECT_EQ(NoteLib::m_clefDialogHeaders.size(), 3);
    EXPECT_EQ(NoteLib::m_octaveSymbols.size(), 15);
}

// The tables are filled once per process: the English names are tested in a
// child process that installs its translator before the first use.
TEST(NoteLibDeathTest, EnglishNoteNames)
{
    // Suites whose names end in DeathTest run before the ordinary ones. The exit code 4 tells a
    // wrong name from other failures.
    EXPECT_EXIT(
        {
            auto* tr = new NoteLibEnglishTranslator;
            QCoreApplication::installTranslator(tr);
            const bool ok = NoteLib::noteName(60, 1) == QStringLiteral("c'")
                && NoteLib::noteName(71, 1) == QStringLiteral("b'") && NoteLib::noteName(70, 0) == QStringLiteral("bb'")
                && NoteLib::noteName(61, 2) == QStringLiteral("c#'/db'") && NoteLib::noteName(47, 1) == QStringLiteral("B");
            std::exit(ok ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {

// Shortens only the list of flats, to two names instead of seven; the other lists stay
// untranslated and valid.
class NoteLibBrokenTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "VezEdaviv::NoteLib") == 0 && qstrcmp(source, "Ces,Des,Es,Fes,Ges,As,B") == 0)
            return QStringLiteral("Ces,Des");
        return QString();
    }
};

} // namespace

TEST(NoteLibDeathTest, ATranslationThatBreaksATableIsFatal)
{
    // A table of the wrong length must end the process with code 1. The last argument is a regular
    // expression matched against the error output, hence the escaped brackets.
    EXPECT_EXIT(
        {
            QCoreApplication::installTranslator(new NoteLibBrokenTranslator);
            testsupport::reportAndCloseMessageBoxes();
            NoteLib::noteName(60, 1);
        },
        ::testing::ExitedWithCode(1),
        "NoteLib: Internal string inconsistency, perhaps due to translation - m_noteNames\\[noteNamesFlat\\]");
}
