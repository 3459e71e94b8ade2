// The MusicXML export of saveDoc on a score whose second staff starts in the
// second system: the part of that staff keeps the piece's time (a whole-bar
// rest in the first measure), and both parts have the same measures.
#include "QuietLibraryTest.h"

#include "../model/ScoreText.h"

#include "QtPrinters.h"
#include "RequiredTools.h"
#include "api/ZoreduvDocSteps.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CTrillObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using MusicXmlSaveDoc = pytest::QuietLibraryTest;

TEST_F(MusicXmlSaveDoc, AStaffThatStartsInTheSecondSystem)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("late.zrdx"));
    {
        std::unique_ptr<Score> score(scoretext::score({ QStringLiteral("treble 4/4 c4 d e f |"),
                                                        QStringLiteral("treble 4/4 g1 | ; bass 4/4 c1 |") }));
        score->layout.NumberUnnamedStaves();
        ASSERT_TRUE(score->SaveScoreFile(source, -1, -1));
    }
    ZoreduvDoc* doc = python.lib().openDoc(source);
    ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
    const QString target = dir.filePath(QStringLiteral("late.musicxml"));
    ASSERT_TRUE(python.lib().saveDoc(doc, target, Zoreduv::FileMusicXml)) << python.lib().lastError().toStdString();
    python.lib().closeDoc(doc);

    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    QProcess summary;
    summary.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON), { QStringLiteral(ONDIVO_MUSICXML_SUMMARY), target });
    ASSERT_TRUE(summary.waitForFinished(60000));
    ASSERT_EQ(summary.exitCode(), 0) << summary.readAllStandardError().toStdString();
    QStringList measures = QString::fromUtf8(summary.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    measures = measures.filter(QRegularExpression(QStringLiteral("^(?!part )")));
    // The parts' ids are the staves' names, numbered by the library; here
    // they count from P1 in their order.
    QStringList ids;
    for (QString& line : measures) {
        const QString id = line.section(QLatin1Char(' '), 0, 0);
        if (!ids.contains(id))
            ids << id;
        line = QStringLiteral("P%1").arg(ids.indexOf(id) + 1) + line.mid(id.size());
    }
    // The bass staff's part: a whole-bar rest while it is missing, already
    // in the clef it begins with (a reader would otherwise take the treble
    // clef for it until then), which its second measure does not repeat.
    // Each staff's 4/4 where the second system begins is written there
    // (again for the treble staff): the score holds it there.
    EXPECT_EQ(measures, (QStringList{ "P1 1 div=1 key=0 4/4 G2 | v1 @120 C5q:1 D5q:1 E5q:1 F5q:1",
                                      "P1 2 4/4 | v1 G5w:4",
                                      "P2 1 div=1 key=0 4/4 F4 | v1 R:4",
                                      "P2 2 4/4 | v1 C3w:4" }));

    // Its staff is hidden in the first system, which the score gives no
    // staff of it, and shown in the second: opened again, the systems hold
    // the staves they held.
    ZoreduvDoc* again = python.lib().openDoc(target);
    ASSERT_NE(again, nullptr) << python.lib().lastError().toStdString();
    const Score& reopened = *ZoreduvDoc::score(again);
    QStringList staves;
    for (int s = 0; s < reopened.NSystems(); ++s)
        staves << QString::number(reopened.System(s)->NStaves());
    python.lib().closeDoc(again);
    EXPECT_EQ(staves.join(QLatin1Char(' ')).toStdString(), "1 2");
}

namespace {

// A MusicXML file without its encoding date (the day of the export).
std::string musicXmlSaveDocUndated(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QRegularExpression(QStringLiteral("<encoding-date>[^<]*</encoding-date>")));
    return text.toStdString();
}

} // namespace

// A user's own copy of the export script below the personal "config" folder
// is run in place of the program's: it imports the modules shipped beside the
// program's copy and writes the same MusicXML. The copy leaves a mark, so
// that it is seen to run.
TEST_F(MusicXmlSaveDoc, AUsersOwnCopyOfTheScriptWritesTheSameMusicXml)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("own.zrdx"));
    {
        std::unique_ptr<Score> score(scoretext::score({ QStringLiteral("treble 4/4 c4 d e f | g2 a |"),
                                                        QStringLiteral("treble 4/4 b1 | ; bass 4/4 c1 |") }));
        score->layout.NumberUnnamedStaves();
        ASSERT_TRUE(score->SaveScoreFile(source, -1, -1));
    }
    const auto save = [&](const QString& target) {
        ZoreduvDoc* doc = python.lib().openDoc(source);
        ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
        EXPECT_TRUE(python.lib().saveDoc(doc, target, Zoreduv::FileMusicXml)) << python.lib().lastError().toStdString();
        python.lib().closeDoc(doc);
    };
    const QString shipped = dir.filePath(QStringLiteral("shipped.musicxml"));
    save(shipped);

    QFile program(pytest::binDir() + QStringLiteral("/py-ext/musicxml/export.py"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QString personalDir = python.personal() + QStringLiteral("/config/py-ext/musicxml");
    ASSERT_TRUE(QDir().mkpath(personalDir));
    const QString mark = python.personal() + QStringLiteral("/own-export-ran.txt");
    QFile own(personalDir + QStringLiteral("/export.py"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(program.readAll());
    own.write("\nopen(" + QByteArray("'") + mark.toUtf8() + "', 'w').close()\n");
    own.close();

    const QString copied = dir.filePath(QStringLiteral("copied.musicxml"));
    save(copied);
    EXPECT_TRUE(QFile::exists(mark)) << "the user's copy of the script was not run";
    const std::string expected = musicXmlSaveDocUndated(shipped);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(musicXmlSaveDocUndated(copied), expected);
}

namespace {

// The chords of the score's first voice.
QVector<NoteObj*> musicXmlSaveDocChords(Score& score)
{
    QVector<NoteObj*> chords;
    VozOvudo* voice = score.System(0)->GetStave(0)->GetVoice(0);
    for (int i = 0; i < voice->NNoteObjs(); ++i)
        if (voice->GetNoteObj(i)->IsChord())
            chords << voice->GetNoteObj(i);
    return chords;
}

} // namespace

// What the score holds and MusicXML has no place for is counted through
// lossCount and described by kind; the file is written all the same. A
// plain score counts nothing, and a later save in the score format keeps
// its own count and no descriptions.
TEST_F(MusicXmlSaveDoc, WhatMusicXmlHasNoPlaceForIsCountedByKind)
{
    QTemporaryDir dir;
    const QString plainSource = dir.filePath(QStringLiteral("plain.zrdx"));
    const QString lossySource = dir.filePath(QStringLiteral("lossy.zrdx"));
    {
        std::unique_ptr<Score> plain(scoretext::score({ QStringLiteral("treble 4/4 c4 d e f | g1 |") }));
        ASSERT_TRUE(plain->SaveScoreFile(plainSource, -1, -1));
        std::unique_ptr<Score> lossy(scoretext::score({ QStringLiteral("treble 4/4 c4 d e f | g1 |") }));
        const QVector<NoteObj*> chords = musicXmlSaveDocChords(*lossy);
        ASSERT_GE(chords.size(), 2);
        chords[0]->InsertDrawObj(new CLineObj(chords[0]));
        chords[1]->InsertDrawObj(new CTrillObj(chords[1]));
        NoteObj* page = lossy->PageBackground();
        for (const wchar_t* text : { L"Fortsetzung", L"Anhang" }) {
            auto* later = new CSimpleTextObj(page, text);
            later->SetPageFilter(false, true, true);
            page->InsertDrawObj(later);
        }
        // A page number on the later pages is the page's own, not a loss.
        auto* number = new CSimpleTextObj(page, L"Seite #");
        number->SetPageFilter(false, true, true);
        page->InsertDrawObj(number);
        page->InsertDrawObj(new CRectEllipseObj(page, 0));
        lossy->UpdateScoreNode(6);
        ASSERT_TRUE(lossy->SaveScoreFile(lossySource, -1, -1));
    }
    const struct {
        const char* source;
        int count;
        QStringList kinds;
    } cases[] = {
        { "plain.zrdx", 0, {} },
        { "lossy.zrdx", 5,
          { QStringLiteral("2 Seitentexte der Folgeseiten"),
            QStringLiteral("1 Seitenobjekt (Grafik oder formatierter Text)"),
            QStringLiteral("2 Zeichenobjekte an Noten") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ZoreduvDoc* doc = python.lib().openDoc(dir.filePath(QString::fromLatin1(c.source)));
        ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
        for (const char* extension : { ".musicxml", ".mxl" }) {
            SCOPED_TRACE(extension);
            const QString target = dir.filePath(QStringLiteral("out") + QString::fromLatin1(extension));
            const auto kind = QString::fromLatin1(extension) == QLatin1String(".mxl") ? Zoreduv::FileCompressedMusicXml
                                                                                       : Zoreduv::FileMusicXml;
            int lost = -1;
            ASSERT_TRUE(python.lib().saveDoc(doc, target, kind, &lost, true, true))
                << python.lib().lastError().toStdString();
            EXPECT_EQ(lost, c.count);
            EXPECT_EQ(python.lib().lastSaveLosses(), c.kinds);
            EXPECT_GT(QFileInfo(target).size(), 0);
        }
        // The score format keeps all of it: no count, no descriptions left over.
        int lost = -1;
        ASSERT_TRUE(python.lib().saveDoc(doc, dir.filePath(QStringLiteral("again.zrdx")), Zoreduv::FileScoreXml, &lost,
                                         true, true));
        EXPECT_EQ(lost, 0);
        EXPECT_TRUE(python.lib().lastSaveLosses().isEmpty());
        python.lib().closeDoc(doc);
    }
}

// A score opened from MusicXML: what the file held and the score could not
// keep is part of the count of its MusicXML saves, before what the export
// itself leaves out; once the score is saved under another name, the file it
// was read from no longer counts. The losses are written down from the
// fixture, directions.musicxml:
//   - the rehearsal mark "A" at the end of bar 1: the score has no rehearsal
//     marks and keeps it as a text ("1 Probenziffer (als Text)");
//   - nothing else: its metronome mark, the dynamics f and p, the crescendo
//     wedge, the words "dolce", the slur, staccato and tenuto, the fermata,
//     the trill mark, the up-bow, the segno, the coda, the pedal mark, the
//     repeat bar lines and the first and second ending are all written by the
//     export, so it adds no count of its own.
TEST_F(MusicXmlSaveDoc, WhatTheOpenedFileLostCountsAsWell)
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("directions.musicxml"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/directions.musicxml"), opened));
    ZoreduvDoc* doc = python.lib().openDoc(opened);
    ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
    int lost = -1;
    ASSERT_TRUE(python.lib().saveDoc(doc, dir.filePath(QStringLiteral("out.musicxml")), Zoreduv::FileMusicXml, &lost,
                                     true, true));
    EXPECT_EQ(python.lib().lastSaveLosses(), QStringList({ QStringLiteral("1 Probenziffer (als Text)") }));
    EXPECT_EQ(lost, 1);

    // Saved as a score file under its own name: the MusicXML file is no longer
    // its source, and the export loses nothing of the score.
    ASSERT_TRUE(python.lib().saveDoc(doc, dir.filePath(QStringLiteral("own.zrdx")), Zoreduv::FileScoreXml, &lost));
    EXPECT_EQ(lost, 0);
    ASSERT_TRUE(python.lib().saveDoc(doc, dir.filePath(QStringLiteral("again.musicxml")), Zoreduv::FileMusicXml, &lost,
                                     true, true));
    EXPECT_EQ(python.lib().lastSaveLosses(), QStringList());
    EXPECT_EQ(lost, 0);
    python.lib().closeDoc(doc);
}

// A MusicXML save of a score opened from a file names each thing of that
// file the score holds otherwise, with its count, written down from the
// fixtures' comments (tests/data/musicxml/notkept/).
TEST_F(MusicXmlSaveDoc, ASaveNamesWhatTheOpenedFileHeldOtherwise)
{
    const struct {
        const char* file;
        int count;
        QStringList kinds;
    } cases[] = {
        { "lyrics_not_kept.musicxml", 5,
          { QStringLiteral("1 zweite Silbe einer Liedtextzeile an einer Note (auf eigener Zeile)"),
            QStringLiteral("1 Liedtextsilbe unter einer Pause"),
            QStringLiteral("1 Elision im Liedtext (als Zeichen in der Silbe)"),
            QStringLiteral("1 Liedtextsilbe ohne Text"), QStringLiteral("1 Liedtextsilbe jenseits der neunten Zeile") } },
        { "notes_tuplet_without_stop.musicxml", 3,
          { QStringLiteral("3 Tolen ohne Ende in ihrer Stimme (Klammern über die Noten ihrer Verhältnisse)") } },
        { "rest_on_other_staff.musicxml", 1,
          { QStringLiteral("1 Pause auf dem anderen System ihrer Stimme (auf dem eigenen)") } },
        { "notes_not_kept.musicxml", 14,
          { QStringLiteral("1 hinzugefügter, veränderter oder ausgelassener Ton eines Akkordsymbols"),
            QStringLiteral("1 Griffbild eines Akkordsymbols"),
            QStringLiteral("1 Alteration in Vierteltönen oder über zwei Halbtöne (gerundet)"),
            QStringLiteral("1 Akkordsymbol einer unbekannten Art (nur Grundton)"),
            QStringLiteral("1 Akkordsymbol ohne Grundton (Stufenangabe)"),
            QStringLiteral("2 als Tole geschriebene Tremolonoten (als Tremolo ohne Tole)"),
            QStringLiteral("2 Taktstricharten ohne Gegenstück (als nächstliegende)"),
            QStringLiteral("1 Note mit Tonhöhe auf einem einlinigen System (als Schlagzeugnote)"),
            QStringLiteral("1 Linienzahl eines Systems außer 1 und 5 (mit 5 Linien)"),
            QStringLiteral("1 Akkordnote über 14 Köpfe hinaus"),
            QStringLiteral("1 Note über der Oktave 8 (eine Oktave tiefer)"),
            QStringLiteral("1 Zeichen über einem Taktstrich (Fermate, Segno, Coda)") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString opened = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/notkept/") + QString::fromLatin1(c.file),
                                opened));
        ZoreduvDoc* doc = python.lib().openDoc(opened);
        ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
        int lost = -1;
        ASSERT_TRUE(python.lib().saveDoc(doc, dir.filePath(QStringLiteral("out.musicxml")), Zoreduv::FileMusicXml,
                                         &lost, true, true))
            << python.lib().lastError().toStdString();
        EXPECT_EQ(python.lib().lastSaveLosses(), c.kinds);
        EXPECT_EQ(lost, c.count);
        python.lib().closeDoc(doc);
    }
}

// The export script's report: "<kind> <count>" lines; others are skipped,
// kinds add up, and a kind the library does not name keeps its key.
TEST_F(MusicXmlSaveDoc, TheReportOfTheExportScript)
{
    const struct {
        const char* report;
        int total;
        QStringList descriptions;
    } cases[] = {
        { "", 0, {} },
        { "drawing 1\n", 1, { QStringLiteral("1 Zeichenobjekt an Noten") } },
        { "chordSymbol 3\nlaterPageText 1\n", 4,
          { QStringLiteral("3 Akkordsymbole (nicht lesbar)"), QStringLiteral("1 Seitentext der Folgeseiten") } },
        { "drawing 1\ndrawing 2\n", 3, { QStringLiteral("3 Zeichenobjekte an Noten") } },
        { "drawing\ndrawing x\ndrawing -2\ndrawing 0\n drawing 1 2\n", 0, {} },
        { "newKind 2\n", 2, { QStringLiteral("2 newKind") } },
        { "courtesySignature 2\n", 2,
          { QStringLiteral("2 Vorzeichen oder Taktarten am Systemende vor ihrem Wechsel (nur am nächsten Systemanfang)") } },
        { "direction:harp-pedals 1\ndirection:pedal 2\n", 3,
          { QStringLiteral("1 Vortragsangabe <harp-pedals>"), QStringLiteral("2 Vortragsangaben <pedal>") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const MusicXmlLosses losses = MusicXmlLosses::fromReport(QByteArray(c.report));
        EXPECT_EQ(losses.total(), c.total);
        EXPECT_EQ(losses.descriptions(), c.descriptions);
    }
}
