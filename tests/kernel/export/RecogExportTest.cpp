#include "ExportTestPiece.h"
#include "TranscriptionText.h"

#include "ScoreText.h"
#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "base/ScoreTempoRecord.h"
#include "document/RecogDoc.h"
#include "export/RecogExport.h"
#include "fileformat/XmlNode.h"
#include "layout/FontRef.h"
#include "layout/ScoreFont.h"
#include "model/System.h"
#include "music/CTempoMap.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include "QStringPrint.h"

#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The compact text of every system of an export score, joined by " // ".
std::string recogExportTestText(ZoreduvDoc* doc)
{
    const Score* score = ZoreduvDoc::score(doc);
    return score ? scoretext::compactSystems(*score).join(QStringLiteral(" // ")).toStdString() : std::string();
}

// Settings without the texts the library cannot place yet and without
// chord symbols, so a test sees only the music it asks for.
RecogExportSettings recogExportTestPlainSettings()
{
    RecogExportSettings s;
    s.title.clear();
    s.pageNumbers = false;
    s.barNumbers = false;
    s.harmonies = false;
    return s;
}

class RecogExportTest : public ::testing::Test
{
protected:
    ZoreduvDoc* build(RecogDoc& doc, const RecogExportSettings& settings)
    {
        exporter.setSettings(settings);
        return exporter.updateExportDoc(&doc);
    }

    Zoreduv library;
    RecogExport exporter{&library};
};

} // namespace

TEST_F(RecogExportTest, ConstructionDefaults)
{
    EXPECT_EQ(exporter.exportDoc(), nullptr);
    EXPECT_TRUE(exporter.openDocs().isEmpty());
    EXPECT_FALSE(exporter.previewMode());
    EXPECT_TRUE(exporter.needsUpdate());
    EXPECT_EQ(exporter.settings(), RecogExportSettings());
    EXPECT_EQ(exporter.builtSettings(), RecogExportSettings());
    EXPECT_EQ(exporter.library(), &library);
}

TEST(RecogExportKernel, TheDefaultBuilderUsesTheKernelsLibrary)
{
    Kernel kernel;
    RecogExport exporter;
    EXPECT_EQ(exporter.library(), kernel.zoreduv());
    auto doc = transcriptiontext::doc(QStringLiteral("voice 0: 60@0-1/1"));
    exporter.setSettings(recogExportTestPlainSettings());
    ZoreduvDoc* score = exporter.updateExportDoc(doc.get());
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(recogExportTestText(score), std::string("treble 4/4 c,1 |."));
}

TEST_F(RecogExportTest, PickupBar)
{
    struct Case
    {
        const char* name;
        const char* upbeat;
        const char* tones;
        const char* expected;
    };
    const Case cases[] = {
        // No pickup: one pass, the music starts at the first full bar.
        {"none", "0", "60@0-1/4 62@1/4-1/2 64@1/2-3/4 65@3/4-1 67@1-2", "treble 4/4 c,4 d,4 e,4 f,4 | g,1 |."},
        // A missing quarter: a first bar of 3/4 closed by a barline.
        {"one quarter missing", "1/4", "60@0-1/4 62@1/4-1/2 64@1/2-3/4 65@3/4-1 67@1-7/4",
         "treble 4/4 c,4 d,4 e,4 bar f,4 g,2. |."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = transcriptiontext::doc(QStringLiteral("upbeat %1\nvoice 0: %2")
                                              .arg(QLatin1String(c.upbeat), QLatin1String(c.tones)));
        // The builder does not see the transcription change: its owner says so.
        exporter.invalidate();
        ZoreduvDoc* score = build(*doc, recogExportTestPlainSettings());
        EXPECT_EQ(recogExportTestText(score), std::string(c.expected));
    }
}

TEST_F(RecogExportTest, TheTranscriptionStaysAsItWas)
{
    auto doc = exporttestpiece::doc();
    const VoiceChordModel before = doc->voiceChords();
    RecogExportSettings settings = exporttestpiece::settings();
    settings.harmVoice = 1;
    build(*doc, settings);
    const VoiceChordModel& after = doc->voiceChords();
    ASSERT_EQ(after.voiceCount(), before.voiceCount());
    for (int v = 0; v < before.voiceCount(); ++v) {
        EXPECT_EQ(after.voiceTimes.at(v), before.voiceTimes.at(v));
        EXPECT_EQ(after.voiceText(v, doc->beatTable()), before.voiceText(v, doc->beatTable()));
        ASSERT_EQ(after.voiceChords.at(v).size(), before.voiceChords.at(v).size());
        for (size_t i = 0; i < before.voiceChords.at(v).size(); ++i)
            EXPECT_EQ(after.voiceChords.at(v)[i].flags, before.voiceChords.at(v)[i].flags);
    }
}

TEST_F(RecogExportTest, ChordSymbolVoice)
{
    // A harmony in the middle of a whole note splits the note of the
    // chord-symbol voice only (the symbol then begins at a chord).
    auto doc = transcriptiontext::doc(QStringLiteral("staves treble treble bass\n"
                                                     "voice 0: 72@0-1\nvoice 1: 67@0-1\nvoice 2: 48@0-1\n"
                                                     "harm C@0-1/2 G@1/2-1"));
    struct Case
    {
        int harmVoice;
        const char* expected;
    };
    const Case cases[] = {
        {7, "treble 4/4 c1 |. ; treble 4/4 g,1 |. ; bass 4/4 c2~ c2 |."},
        {-1, "treble 4/4 c2~ c2 |. ; treble 4/4 g,1 |. ; bass 4/4 c1 |."},
        {1, "treble 4/4 c1 |. ; treble 4/4 g,2~ g,2 |. ; bass 4/4 c1 |."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.harmVoice);
        RecogExportSettings s = recogExportTestPlainSettings();
        s.harmonies = true;
        s.harmOnlyChanges = false;
        s.harmVoice = c.harmVoice;
        EXPECT_EQ(recogExportTestText(build(*doc, s)), std::string(c.expected));
    }
    // Without chord symbols no voice is rewritten.
    RecogExportSettings s = recogExportTestPlainSettings();
    EXPECT_EQ(recogExportTestText(build(*doc, s)), std::string("treble 4/4 c1 |. ; treble 4/4 g,1 |. ; bass 4/4 c1 |."));
}

TEST(RecogExportValues, TemplateOfTheExportScore)
{
    auto doc = transcriptiontext::doc(QStringLiteral("meter 3/4\nkey 2\nstaves treble:2 bass"));
    RecogExportSettings s;
    s.pageWidth = 21000.4;
    s.pageHeight = 29699.5;
    s.landscape = true;
    s.margins = QMargins(16000, 1000, 16000, 3000);
    s.sysDistTop = -20;
    s.sysDistBetween = 3;
    s.harmAddDist = 7;

    ScoreLayoutTemplateParams p = RecogExport::templateParams(*doc, s, -1);
    EXPECT_EQ(p.numSystems, 1);
    EXPECT_TRUE(p.insertSignatures);
    EXPECT_EQ(p.keys, QVector<int>({2, 2}));
    EXPECT_EQ(p.meter.Numerator(), 3);
    EXPECT_EQ(p.meter.Denominator(), 4);
    EXPECT_EQ(p.voices, QVector<int>({2, 1}));
    EXPECT_EQ(p.paperSize, QSize(21000, 29700));
    EXPECT_TRUE(p.landscape);
    // Landscape: the width is 29700, so 16000 + 16000 does not fit.
    EXPECT_EQ(p.margins[0], 14750);
    EXPECT_EQ(p.margins[1], 1000);
    EXPECT_EQ(p.margins[2], 14750);
    EXPECT_EQ(p.margins[3], 3000);
    EXPECT_EQ(p.justifyMinPerc, 1);
    EXPECT_EQ(p.systemsTop, 0);       // 8 - 20, not below 0
    EXPECT_EQ(p.systemsBetween, 8);   // 5 + 3
    EXPECT_TRUE(p.staffTopDeltas.isEmpty());
    EXPECT_TRUE(p.staffBottomDeltas.isEmpty());

    // The chord-symbol staff gets the extra distance on its placement side.
    p = RecogExport::templateParams(*doc, s, 1);
    EXPECT_EQ(p.staffTopDeltas, QVector<int>({0, 7}));
    EXPECT_EQ(p.staffBottomDeltas, QVector<int>({0, 0}));
    s.harmDir = -1;
    p = RecogExport::templateParams(*doc, s, 0);
    EXPECT_EQ(p.staffTopDeltas, QVector<int>({0, 0}));
    EXPECT_EQ(p.staffBottomDeltas, QVector<int>({7, 0}));
}

TEST(RecogExportValues, StaffKeysAreWrittenForTheTransposition)
{
    auto doc = transcriptiontext::doc(QStringLiteral("key 2\nstaves treble bass"));
    doc->voiceTable().setLayoutXml(doc->voiceTable().layoutXml().replace(
        QStringLiteral("<sound instr=\"1\" volume=\"80\"/></staffLayout><staffLayout"),
        QStringLiteral("<sound instr=\"1\" volume=\"80\" transpose=\"2\"/></staffLayout><staffLayout")));
    ASSERT_EQ(doc->voiceTable().staffTransposes(), QVector<int>({2, 0}));
    const ScoreLayoutTemplateParams p = RecogExport::templateParams(*doc, RecogExportSettings(), -1);
    EXPECT_EQ(p.keys, QVector<int>({0, 2})); // D major written a tone lower: C major
}

TEST(RecogExportValues, UniformTempo)
{
    struct Case
    {
        double quartersPerMinute;
        int expected;
    };
    // Rounded half up, clamped to 10 .. 720.
    const Case cases[] = {{800.0, 720}, {720.0, 720}, {120.0, 120}, {100.5, 101}, {100.49, 100},
                          {10.0, 10}, {5.0, 10}};
    for (const Case& c : cases) {
        const CTempoMap map(240.0 / c.quartersPerMinute);
        EXPECT_EQ(RecogExport::uniformTempo(map, CFraction(3, 1)), c.expected) << c.quartersPerMinute;
    }
    // The average over a map that changes: 2 wholes at 60, then 2 at 240 per
    // minute take 8 s + 2 s for 4 wholes: 96 quarter notes per minute.
    CTempoMap changing;
    changing.setFromRhythmT({0.0, 2.0}, {4.0, 1.0});
    EXPECT_EQ(RecogExport::uniformTempo(changing, CFraction(4, 1)), 96);
    EXPECT_EQ(RecogExport::uniformTempo(changing, CFraction(0, 1)), 0);
}

TEST(RecogExportValues, TempoRecordsAtEveryBeat)
{
    CTempoMap map;
    map.setFromRhythmT({0.0, 0.25}, {2.0, 1.0}); // 120, from 1/4 on 240 quarters per minute
    const QVector<ScoreTempoRecord> records = RecogExport::tempoRecords(map, CMusicTime(3, 8), CFraction(3, 4));
    ASSERT_EQ(records.size(), 6);
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records.at(i).system, 0);
        EXPECT_EQ(records.at(i).time, 192 * i);
        EXPECT_EQ(records.at(i).slot, 0);
        EXPECT_DOUBLE_EQ(records.at(i).tempo, i < 2 ? 120.0 : 240.0) << i;
    }
    // The end itself gets no record; 5/8 ends within the fifth beat.
    EXPECT_EQ(RecogExport::tempoRecords(map, CMusicTime(3, 8), CFraction(9, 16)).size(), 5);
    EXPECT_TRUE(RecogExport::tempoRecords(map, CMusicTime(3, 8), CFraction(0, 1)).isEmpty());
}

TEST(RecogExportValues, TitleAndPageNumberPositions)
{
    RecogExportSettings s;
    EXPECT_EQ(RecogExport::titlePosition(s), QPointF(8500.0, 600.0));
    EXPECT_EQ(RecogExport::pageNumberPosition(s), QPointF(8500.0, 26300.0));
    s.landscape = true;
    s.margins = QMargins(1000, 2000, 3000, 4000);
    EXPECT_EQ(RecogExport::titlePosition(s), QPointF(12850.0, 600.0));
    EXPECT_EQ(RecogExport::pageNumberPosition(s), QPointF(12850.0, 15600.0));
}

TEST_F(RecogExportTest, DynamicTempoBuildsIn38)
{
    auto doc = transcriptiontext::doc(QStringLiteral("meter 3/8\ntempo 90\nvoice 0: 60@0-3/8 62@3/8-3/4"));
    RecogExportSettings s = recogExportTestPlainSettings();
    s.tempoDynamic = true;
    ZoreduvDoc* score = build(*doc, s);
    EXPECT_EQ(recogExportTestText(score), std::string("treble 3/8 c,4. | d,4. |."));
    // The record at 0 is the first system's tempo.
    const Score* model = ZoreduvDoc::score(score);
    ASSERT_GT(model->NSystems(), 0);
    EXPECT_FLOAT_EQ(model->systems.at(0)->Tempo(0), 90.0f);
}

TEST_F(RecogExportTest, TempoAndBarNumbersReachTheSavedScoreFile)
{
    // A steady tempo of 90 over many bars, so that the score is divided into several systems.
    QString notes;
    for (int bar = 0; bar < 24; ++bar)
        notes += QStringLiteral(" %1@%2-%3").arg(60 + bar % 5).arg(bar).arg(bar + 1);
    auto doc = transcriptiontext::doc(QStringLiteral("meter 4/4\ntempo 90\nvoice 0:") + notes);
    RecogExportSettings s = recogExportTestPlainSettings();
    s.tempoDynamic = false;
    s.barNumbers = true;
    ZoreduvDoc* score = build(*doc, s);
    ASSERT_NE(score, nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tempo.zrdx"));
    ASSERT_TRUE(library.saveDoc(score, path, Zoreduv::FileScoreXml4, nullptr, true, true))
        << library.lastError().toStdString();
    ZoreduvDoc* reopened = library.openDoc(path);
    ASSERT_NE(reopened, nullptr) << library.lastError().toStdString();
    const Score* model = ZoreduvDoc::score(reopened);
    ASSERT_GT(model->NSystems(), 1);
    for (const System* system : model->systems)
        EXPECT_EQ(system->tempo, QVector<float>{90.0f});
    EXPECT_TRUE(model->barNumbersAtSystems);
    EXPECT_EQ(model->barNumbersY, 8);
    EXPECT_EQ(model->barNumbersFont.ToScoreFont().font.pointSize(), 11);

    // The score XML as the file holds it.
    const QByteArray xml = model->xmlTree.toByteArray();
    const XmlNode barCount = model->xmlTree.child("barCount");
    ASSERT_FALSE(barCount.isEmpty()) << xml.toStdString();
    EXPECT_STREQ(barCount.getAttribute("y"), "4");
    EXPECT_EQ(barCount.getAttribute("atSystems"), nullptr);
    const XmlNode systems = model->xmlTree.child("systems");
    for (XmlNode system = systems.firstChild("system"); !system.isEmpty(); system = system.nextSibling("system"))
        EXPECT_STREQ(system.getAttribute("tempo"), "90");
    library.closeDoc(reopened);
}

TEST_F(RecogExportTest, CachedDocument)
{
    auto doc = transcriptiontext::doc(QStringLiteral("voice 0: 60@0-1/1"));
    RecogExportSettings s = recogExportTestPlainSettings();
    ZoreduvDoc* first = build(*doc, s);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exporter.needsUpdate());
    // Nothing changed: the same document, no new one.
    EXPECT_EQ(exporter.updateExportDoc(doc.get()), first);
    EXPECT_EQ(exporter.openDocs().size(), 1);
    // The target file and format do not shape the score.
    s.fileName = QStringLiteral("/tmp/other");
    s.format = RecogExportSettings::PdfFormat;
    exporter.setSettings(s);
    EXPECT_FALSE(exporter.needsUpdate());
    EXPECT_EQ(exporter.updateExportDoc(doc.get()), first);
    // A setting of the score does; setSettings itself builds nothing.
    s.barsPerSystem = 2;
    exporter.setSettings(s);
    EXPECT_TRUE(exporter.needsUpdate());
    EXPECT_EQ(exporter.exportDoc(), first);
    ZoreduvDoc* second = exporter.updateExportDoc(doc.get());
    EXPECT_NE(second, first);
    EXPECT_EQ(exporter.builtSettings(), s);
    // invalidate forgets the document; the next request builds again.
    exporter.invalidate();
    EXPECT_EQ(exporter.exportDoc(), nullptr);
    EXPECT_TRUE(exporter.needsUpdate());
    ZoreduvDoc* third = exporter.updateExportDoc(doc.get());
    EXPECT_NE(third, nullptr);
    EXPECT_NE(third, second);
}

TEST_F(RecogExportTest, TransposableChordSymbolsDoNotRebuildThePreview)
{
    auto doc = exporttestpiece::doc();
    RecogExportSettings s = exporttestpiece::settings();
    s.harmTransposed = true;
    exporter.setPreviewMode(true);
    ZoreduvDoc* preview = build(*doc, s);
    // The preview is built without transposable symbols.
    EXPECT_FALSE(exporter.builtSettings().harmTransposed);
    s.harmTransposed = false;
    exporter.setSettings(s);
    EXPECT_FALSE(exporter.needsUpdate());
    s.harmTransposed = true;
    exporter.setSettings(s);
    EXPECT_FALSE(exporter.needsUpdate());
    EXPECT_EQ(exporter.updateExportDoc(doc.get()), preview);
    // A real export with transposable symbols builds anew ...
    exporter.setPreviewMode(false);
    EXPECT_TRUE(exporter.needsUpdate());
    ZoreduvDoc* real = exporter.updateExportDoc(doc.get());
    EXPECT_NE(real, preview);
    EXPECT_TRUE(exporter.builtSettings().harmTransposed);
    // ... and back in the preview that score stays.
    exporter.setPreviewMode(true);
    EXPECT_FALSE(exporter.needsUpdate());
    EXPECT_EQ(exporter.updateExportDoc(doc.get()), real);

    // Without chord symbols the flag is kept as it is.
    s.harmonies = false;
    exporter.setSettings(s);
    build(*doc, s);
    EXPECT_TRUE(exporter.builtSettings().harmTransposed);
}

TEST_F(RecogExportTest, TenRebuildsLeaveTwoDocumentsOpen)
{
    auto doc = transcriptiontext::doc(QStringLiteral("voice 0: 60@0-1/1"));
    RecogExportSettings s = recogExportTestPlainSettings();
    // A closed document is deleted with its score: the guards become null.
    QVector<QPointer<ZoreduvDoc>> built;
    auto openCount = [&built]() {
        return int(std::count_if(built.cbegin(), built.cend(), [](const QPointer<ZoreduvDoc>& d) { return !d.isNull(); }));
    };
    for (int i = 1; i <= 10; ++i) {
        s.barsPerSystem = i;
        ZoreduvDoc* current = build(*doc, s);
        ASSERT_NE(current, nullptr);
        ASSERT_FALSE(built.contains(current));
        built.append(current);
        // The previous build's document stays: its owner may still show it.
        if (i > 1) {
            EXPECT_FALSE(built.at(i - 2).isNull()) << i;
        }
        EXPECT_EQ(openCount(), std::min(i, 2)) << i;
        EXPECT_EQ(exporter.openDocs().size(), std::min(i, 2)) << i;
        EXPECT_EQ(exporter.openDocs().last(), current);
    }
    {
        RecogExport other(&library);
        other.setSettings(s);
        built.append(other.updateExportDoc(doc.get()));
        other.invalidate();
        built.append(other.updateExportDoc(doc.get()));
        EXPECT_EQ(openCount(), 4);
    }
    // The destructor closes the rest.
    EXPECT_EQ(openCount(), 2);
}

TEST_F(RecogExportTest, EmptyTranscriptionGivesTheTemplateOnly)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"no tones", "staves treble bass", "treble 4/4 ; bass 4/4"},
        {"no staves: the library's own template", "staves", "treble key:7 4/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = transcriptiontext::doc(QLatin1String(c.text));
        EXPECT_EQ(doc->voiceChords().endTime, CFraction(0, 1));
        exporter.invalidate();
        RecogExportSettings s = recogExportTestPlainSettings();
        s.harmonies = true;
        s.tempoDynamic = true;
        ZoreduvDoc* score = build(*doc, s);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(recogExportTestText(score), std::string(c.expected));
    }
}

TEST_F(RecogExportTest, PieceEndToEndThroughAScoreFile)
{
    // Two voices on the upper staff (their rests hidden where the other voice
    // sounds), a pickup closed by a barline, a tie over the first full bar's
    // barline, a triplet, the final barline; the harmonies begin at chords of
    // voice 0, which therefore keeps its notes.
    const std::string expected =
        "treble 4/4 g,4 bar c2 d2~ | d4 e8t f8t g8t c2 |. & treble 4/4 x4 bar e,1 | x2 g,2 |. ; "
        "bass 4/4 r4 bar c1 | g,1 |.";
    auto piece = exporttestpiece::doc();
    exporter.setSettings(exporttestpiece::settings());
    EXPECT_EQ(recogExportTestText(exporter.updateExportDoc(piece.get())), expected);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("piece.zrdx"));
    QString error;
    ASSERT_TRUE(exporttestpiece::writeScoreFile(library, path, error)) << error.toStdString();
    ZoreduvDoc* reopened = library.openDoc(path);
    ASSERT_NE(reopened, nullptr) << library.lastError().toStdString();
    EXPECT_EQ(recogExportTestText(reopened), expected);
    library.closeDoc(reopened);
}
