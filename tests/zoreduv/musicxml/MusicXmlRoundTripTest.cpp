// Our own export read back: scores built in the score tests' text form are
// saved, written as MusicXML by the export script and imported again; the
// music and the lyrics arrive as they left.
#include "MusicXmlTestSupport.h"

#include "../scoreedit/ScoreCommandTestSupport.h"
#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace musicxmlroundtriptest {

// Every verse of every chord of a score: "system.stave.voice.object:verse=text"
// with "-" for a hyphen and "__" for an extender.
QStringList lyricsOf(const Score& score)
{
    // An entry is built only where GetVerse succeeds and the syllable isn't empty, so a missing
    // verse and an empty one compare as equal. Entries come in order of system, stave, voice,
    // chord and verse, which makes two lists comparable with a plain ==. Verses 0 to 8 are looked
    // at; a higher one would go unnoticed.
    QStringList out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const System* system = score.System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            const Stave* stave = system->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                int chords = 0;
                for (int i = 0; i < voice->NNoteObjs(); ++i) {
                    const NChord* chord = dynamic_cast<const NChord*>(voice->GetNoteObj(i));
                    if (!chord)
                        continue;
                    for (int verse = 0; verse < 9; ++verse) {
                        LyricSyllable syllable;
                        // The last three values go into a single arg() call, which replaces them
                        // in one pass, so a percent sign followed by a digit in the lyric text
                        // isn't taken for a placeholder.
                        if (chord->GetVerse(verse, syllable) && !syllable.IsEmpty())
                            out << QStringLiteral("%1.%2.%3.%4:%5=%6%7%8")
                                       .arg(s).arg(t).arg(v).arg(chords).arg(verse)
                                       .arg(syllable.text, syllable.hyphen ? QStringLiteral("-") : QString(),
                                            syllable.extender ? QStringLiteral("__") : QString());
                    }
                    // Counts chords alone, so a note object of another kind, such as a rest,
                    // doesn't shift the numbers. setSyllable counts in the same way.
                    ++chords;
                }
            }
        }
    }
    return out;
}

// Reaches only the first voice of a stave in the first system. When that voice has no chord with
// the given index, the score stays unchanged and nothing is reported.
void setSyllable(Score& score, int stave, int chordIndex, int verse, const char* text, bool hyphen, bool extender)
{
    VozOvudo* voice = score.System(0)->GetStave(stave)->GetVoice(0);
    int chords = 0;
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        NChord* chord = dynamic_cast<NChord*>(voice->GetNoteObj(i));
        if (!chord)
            continue;
        // Compares before counting, so the index starts at 0: in the first case index 2 is the e8,
        // after c4 and d8.
        if (chords++ == chordIndex) {
            LyricSyllable syllable;
            syllable.text = QString::fromUtf8(text);
            syllable.hyphen = hyphen;
            syllable.extender = extender;
            chord->SetVerse(verse, syllable);
            return;
        }
    }
}

void roundTripQuiet(const QString&) {}

TEST(MusicXmlRoundTrip, OurExportComesBackAsItLeft)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&roundTripQuiet);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each case is a list of systems, here one string per score. In the first case the two
    // adjacent literals join into one string, in which the semicolon separates the staves.
    const QStringList cases[] = {
        // Notes, rests, a chord, ties and triplets on two staves.
        { QStringLiteral("treble 4/4 c4 d8 e8 f4~ f4 | <c e g>2 r4 g4 | e8t f8t g8t a8t g8t f8t e2 | "
                         "; bass 4/4 c1 | g,2 r2 | c2 c2 |") },
        // Key, metre and clef changes in mid-score.
        { QStringLiteral("treble key:8 3/4 d4 e4 fis4 | g2. | key:6 4/4 bes4 a4 g4 f4 | bass c2 r2 |") },
    };
    Zoreduv library(QStringLiteral("de"));
    int n = 0;
    for (const QStringList& systems : cases) {
        SCOPED_TRACE(systems.join(QStringLiteral(" / ")).toStdString());
        // The increment happens here, so the first case writes piece0 and is seen as n == 1
        // further down.
        const QString base = dir.filePath(QStringLiteral("piece%1").arg(n++));
        QStringList before;
        QStringList lyricsBefore;
        {
            // The inner scope destroys the original score before the export starts; only its text
            // forms remain for the comparison.
            std::unique_ptr<Score> score = scoreCommandTestScore(systems);
            if (n == 1) {
                setSyllable(*score, 0, 0, 0, "Hal", true, false);
                setSyllable(*score, 0, 1, 0, "le", true, false);
                setSyllable(*score, 0, 2, 0, "lu", false, true);
                setSyllable(*score, 0, 0, 1, "so", false, false);
            }
            score->UpdateScoreNode(6);
            score->ArrangeSystems(true);
            score->fileType = Zoreduv::FileScoreXml;
            ASSERT_TRUE(score->SaveScoreFile(base + QStringLiteral(".zrdx"), -1, -1));
            // Taken after the arranging and saving above, so the expected text describes the score
            // in the state that was written to disk.
            before = scoretext::compactSystems(*score);
            lyricsBefore = lyricsOf(*score);
        }
        QProcess script;
        // The script gets the input path without its ending but the output path with it. Arguments
        // go over as a list without a shell, so blanks in the temporary path do no harm.
        script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                     { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                       QStringLiteral("-f") + base, QStringLiteral("-o") + base + QStringLiteral(".musicxml") });
        // Waits up to one minute; a script that can't be started ends here too. The exit code
        // means something only once the process has finished.
        ASSERT_TRUE(script.waitForFinished(60000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

        ZoreduvDoc* doc = library.openDoc(base + QStringLiteral(".musicxml"));
        ASSERT_NE(doc, nullptr) << library.lastError().toStdString();
        const Score& imported = *ZoreduvDoc::score(doc);
        // Both checks are EXPECTs, so a difference in the music still lets the lyrics be compared
        // and the document be closed.
        EXPECT_EQ(scoretext::compactSystems(imported).join(QStringLiteral(" / ")).toStdString(),
                  before.join(QStringLiteral(" / ")).toStdString());
        EXPECT_EQ(lyricsOf(imported), lyricsBefore);
        // The imported score is a reference into this document, so closing has to come after the
        // last comparison.
        library.closeDoc(doc);
    }
    ScoreFileContainer::setMessageHandler(previous);
}

} // namespace musicxmlroundtriptest
