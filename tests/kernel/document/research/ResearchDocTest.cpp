// Research documents on roots the research-root writers make: opening by
// research name (spectrum and carpet read or computed, reference notes as
// voices and tones, refusals as messages) and research spectrum files.

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "document/VoiceColorPalette.h"
#include "document/research/MusicDataset.h"
#include "document/research/ResearchCurves.h"
#include "document/research/ResearchSavers.h"
#include "neural/TFModelLocation.h"
#include "neural/TFW_Onsets.h"
#include "notes/NoteLib.h"
#include "serializer/CSerializer.h"

#include "ResearchRecording.h"
#include "ResearchRootWriter.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace researchdoctest {

// Lists every file below the folder with its size, so two equal lists mean that no file was added,
// removed or resized. Changes that keep the size and empty folders do not show.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    // NoDotAndDotDot is essential: with the entry for the folder itself the recursion would not
    // end.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir())
            files += filesBelow(info.filePath());
        else
            files.append(info.filePath() + QLatin1Char(' ') + QString::number(info.size()));
    }
    files.sort();
    return files;
}

// A research root in a temporary folder, with the shipped onset networks.
class ResearchDocTest : public ::testing::Test
{
protected:
    // The root is built anew for every test, so a test may overwrite or remove its files. The
    // runner is created last; if an ASSERT before it fails, the test body does not run and never
    // meets a null runner.
    void SetUp() override
    {
        ONDIVO_REQUIRE_PRESENT(testsupport::missingOnsetNetworks());
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.filePath(QStringLiteral("root"));
        QString error;
        ASSERT_TRUE(ResearchRoot::makeRoot(m_root, ResearchRoot::RootLayout(), &error)) << error.toStdString();
        m_runner = std::make_unique<TFW_Onsets>(TFModelLocation{m_decipher.path(), QStringLiteral(ONDIVO_BIN_DIR "/models")});
    }

    // The document only gets a raw pointer to the runner. The fixture owns the runner and outlives
    // the documents, which are local to the tests.
    std::unique_ptr<RecogDoc> newDoc()
    {
        auto doc = std::make_unique<RecogDoc>();
        doc->setOnsetRecog(m_runner.get());
        return doc;
    }

    // A document of the name; null with the error set.
    std::unique_ptr<RecogDoc> load(const QString& name, QString& error)
    {
        auto doc = newDoc();
        // Cleared first, so a text found afterwards belongs to this load even when the caller uses
        // the same string again.
        error.clear();
        if (!doc->loadForschungDoc(name, m_root, &error))
            return nullptr;
        return doc;
    }

    // Where items with a plain name such as "own" are looked up, in contrast to names with a
    // dataset prefix.
    QString dataDir() const { return m_root + QStringLiteral("/data"); }

    QTemporaryDir m_dir;
    // Declared before m_runner and therefore destroyed after it, so the folder exists as long as
    // the runner that was given its path.
    QTemporaryDir m_decipher;
    QString m_root;
    std::unique_ptr<TFW_Onsets> m_runner;
};

// The programs in voice order, so that one comparison checks the number, order and instruments of
// the voices.
QVector<int> voiceInstruments(const RecogDoc& doc)
{
    QVector<int> out;
    for (const ScoreSoundSound& sound : doc.voiceTable().voiceSounds())
        out.append(sound.instr);
    return out;
}

// The written bytes serve for comparing two spectra and as content of test files. Files ending in
// .spec are written with offset codes, research spectrum files without.
QByteArray serializedSpectrum(CWaveSpectrum& spectrum, bool withOffsets)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    spectrum.serialize(ser, withOffsets, nullptr);
    return bytes;
}

QByteArray serializedCarpet(CToneCarpet& carpet)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    CSerializer ser(out, true, true);
    carpet.serialize(ser, nullptr);
    return bytes;
}

// A research spectrum file: header, channel count, standard pitch, two flags,
// the spectra without offset codes, the carpet.
bool writeFspec(const QString& path, int channels, double stdPitch, CWaveSpectrum& spectrum, CToneCarpet& carpet,
                int spectraWritten = -1)
{
    QByteArray bytes;
    {
        // The inner block ends the stream before more bytes are appended to the array directly.
        // The five values written here take 24 bytes, which the shortened file of the last test
        // relies on.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CSerializer ser(out, true, true);
        int header = 7;
        bool flag = true;
        bool flag2 = false;
        ser.serInt32(header);
        ser.serInt32(channels);
        ser.serDouble(stdPitch);
        ser.serBool32(flag);
        ser.serBool32(flag2);
    }
    // A negative number means one spectrum per announced channel. Any other number makes a file
    // whose content may disagree with its header.
    const int count = spectraWritten < 0 ? channels : spectraWritten;
    // The same spectrum is written for each channel; the tests need the right number of spectra,
    // not different ones.
    for (int c = 0; c < count; ++c)
        bytes += serializedSpectrum(spectrum, false);
    bytes += serializedCarpet(carpet);
    return ResearchRoot::writeFile(path, bytes);
}

TEST_F(ResearchDocTest, SynthItemFromItsRecordingWithItsReferenceVoices)
{
    QString error;
    auto doc = load(QStringLiteral("Synth_Set1_001"), error);
    ASSERT_TRUE(doc) << error.toStdString();
    // The parts of the name become folders below the root, and the data path ends without a
    // suffix: Synth_Set1_001 gives Synth/Set1/001.
    const QString base = m_root + QStringLiteral("/Synth/Set1/001");
    EXPECT_EQ(doc->dataPath(), base);
    EXPECT_EQ(doc->recogMethod(), 5);
    EXPECT_EQ(doc->channelCount(), 1);
    EXPECT_EQ(doc->minPitch(), 21);
    EXPECT_EQ(doc->maxPitch(), 108);
    EXPECT_EQ(doc->pitchCount(), 88);
    EXPECT_DOUBLE_EQ(doc->stdPitch(), 440.0);
    EXPECT_GT(doc->sampleCount(), 300); // about 4 s at 100 samples per second
    // Duration and sample count have to agree at 100 samples per second.
    EXPECT_NEAR(doc->duration(), doc->sampleCount() / 100.0, 1e-9);

    // The file's own programs, in ascending order, with their tones.
    EXPECT_EQ(voiceInstruments(*doc), (QVector<int>{1, 40, 53}));
    EXPECT_EQ(doc->voiceTable().staffDescrs(),
              (QStringList{VezEdaviv::NoteLib::instrumentName(1), VezEdaviv::NoteLib::instrumentName(40),
                           VezEdaviv::NoteLib::instrumentName(53)}));
    ASSERT_EQ(doc->result().tones.size(), 3);
    // The tone lists follow the voice order 1, 40, 53, so index 2 is the melody with program 53.
    EXPECT_EQ(doc->result().tones.at(0).size(), 8); // piano
    EXPECT_EQ(doc->result().tones.at(1).size(), 4); // bridge
    EXPECT_EQ(doc->result().tones.at(2).size(), 8); // melody
    EXPECT_EQ(doc->result().tones.at(2).first().pitch, 72);
    // Opening a research item leaves the value settings of every voice switched off, and the
    // harmonies below as well.
    for (const VoiceValues& values : doc->voiceTable().voiceValues())
        EXPECT_FALSE(values.active);
    EXPECT_FALSE(doc->harmonies().params.active);

    // The markers follow the reference notes.
    const QVector<MusicDatasetNote> notes = MusicDataset::loadNoteFile(base + QStringLiteral(".tones"));
    // The curves store is shared by the whole process, so it shows the markers of the document
    // loaded last. They are counted against the note file, not against the tones of the document.
    EXPECT_EQ(ResearchCurves::instance().markers().size(), notes.size());
}

TEST_F(ResearchDocTest, Pop909ItemHasTheFixedThreeVoices)
{
    // Only instruments 1 and 53: the voice of 40 stays without tones.
    const QString base = m_root + QStringLiteral("/Div/Pop909-2/001");
    // The note file is rewritten without instrument 40 before the load, so that a voice without
    // any notes can be observed.
    QVector<MusicDatasetNote> notes = MusicDataset::loadNoteFile(base + QStringLiteral(".tones"));
    QVector<MusicDatasetNote> kept;
    for (const MusicDatasetNote& n : notes)
        if (n.instrument != 40)
            kept.append(n);
    ASSERT_TRUE(MusicDataset::saveNoteFile(base + QStringLiteral(".tones"), kept));

    QString error;
    auto doc = load(QStringLiteral("Div_Pop909-2_001"), error);
    ASSERT_TRUE(doc) << error.toStdString();
    // The order is fixed for this set: 53, 40, 1 and not ascending as for the Synth item.
    EXPECT_EQ(voiceInstruments(*doc), (QVector<int>{53, 40, 1}));
    EXPECT_EQ(doc->voiceTable().staffDescrs(),
              (QStringList{QStringLiteral("MELODY"), QStringLiteral("BRIDGE"), QStringLiteral("PIANO")}));
    const QVector<QColor>& palette = voiceColorPalette();
    EXPECT_EQ(doc->voiceTable().voiceColors(), (QVector<QColor>{palette.at(4), palette.at(0), palette.at(3)}));
    EXPECT_EQ(doc->voiceTable().voiceColors().at(0), QColor(QStringLiteral("#00b050")));
    ASSERT_EQ(doc->result().tones.size(), 3);
    EXPECT_EQ(doc->result().tones.at(0).size(), 8);
    // The voice stays in its place although it has no tones; otherwise the piano would move up to
    // index 1.
    EXPECT_TRUE(doc->result().tones.at(1).isEmpty());
    EXPECT_EQ(doc->result().tones.at(2).size(), 8);

    // The same item in a folder that is no Pop909 set keeps its two voices.
    const QString other = m_root + QStringLiteral("/Div/Other");
    ASSERT_TRUE(QDir().mkpath(other));
    // Recording, notes and ini file are copied unchanged, so only the folder name can make the
    // difference in the layout.
    for (const char* suffix : {".wav", ".tones", ".ini"})
        ASSERT_TRUE(QFile::copy(base + QLatin1String(suffix), other + QStringLiteral("/001") + QLatin1String(suffix)));
    auto plain = load(QStringLiteral("Div_Other_001"), error);
    ASSERT_TRUE(plain) << error.toStdString();
    // Here the voices come from the notes: the two programs that occur, in ascending order.
    EXPECT_EQ(voiceInstruments(*plain), (QVector<int>{1, 53}));
}

TEST_F(ResearchDocTest, NotesBecomeTonesOfTheirInstrumentsVoice)
{
    const QString base = dataDir() + QStringLiteral("/own");
    // The recording lasts 2.0 s, about 200 samples, which sets the end against which the notes
    // below are dropped or cut.
    ASSERT_TRUE(ResearchRoot::writeRecording(base + QStringLiteral(".wav"), {{60, 0.2, 1.0}, {64, 1.0, 1.8}}, 2.0, 22050));
    const QVector<MusicDatasetNote> notes = {
        {0.2, 1.0, 60, 90, 5},     // voice of 5
        {1.0, 1.8, 64, 70, 0},     // voice of 0
        {0.5, 0.502, 67, 80, 5},   // shorter than a sample: one sample
        {0.3, 0.9, 20, 80, 0},     // below 21: dropped
        {0.3, 0.9, 109, 80, 0},    // above 108: dropped
        {5.0, 6.0, 62, 80, 5},     // after the end: dropped
        {1.5, 9.0, 62, 80, 5},     // ends after the end: cut at the end
    };
    ASSERT_TRUE(MusicDataset::saveNoteFile(base + QStringLiteral(".tones"), notes));

    QString error;
    auto doc = load(QStringLiteral("own"), error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->dataPath(), base);
    // Voices are ordered by program although the first note in the file has program 5.
    EXPECT_EQ(voiceInstruments(*doc), (QVector<int>{0, 5}));
    const QVector<QVector<RecogTone>>& tones = doc->result().tones;
    // Of the seven notes three are dropped, which leaves one for the voice of 0 and three for the
    // voice of 5.
    ASSERT_EQ(tones.size(), 2);
    ASSERT_EQ(tones.at(0).size(), 1);
    EXPECT_EQ(tones.at(0).at(0).pitch, 64);
    EXPECT_EQ(tones.at(0).at(0).velocity, 70);
    // Seconds times 100: 1.0..1.8 becomes 100..180.
    EXPECT_EQ(tones.at(0).at(0).beginSample, 100);
    EXPECT_EQ(tones.at(0).at(0).endSample, 180);
    ASSERT_EQ(tones.at(1).size(), 3);
    // The tones are found by pitch, not by position. The counters make sure that each of the two
    // special notes was met exactly once, since the checks inside the loop would pass unnoticed if
    // one were absent.
    int shortOnes = 0;
    int cut = 0;
    for (const RecogTone& t : tones.at(1)) {
        if (t.pitch == 67) {
            ++shortOnes;
            EXPECT_EQ(t.beginSample, 50);
            // 0.5 and 0.502 s both fall on sample 50; the end is put one later so that the tone is
            // not empty.
            EXPECT_EQ(t.endSample, 51);
        }
        if (t.pitch == 62) {
            ++cut;
            // 9.0 s would be sample 900, far beyond the recording.
            EXPECT_EQ(t.endSample, doc->sampleCount());
        }
        EXPECT_EQ(t.alter, 1);
    }
    EXPECT_EQ(shortOnes, 1);
    EXPECT_EQ(cut, 1);

    // The notes saver writes them back beside the data path.
    EXPECT_EQ(forsch_notesPath(*doc), base + QStringLiteral(".tones"));
}

// The spectrum and the carpet are computed once and kept as bytes. The item is then loaded with
// every combination of the two files present or absent, and each load has to give the same bytes.
TEST_F(ResearchDocTest, SpectrumAndCarpetReadWhenPresentElseComputed)
{
    QString error;
    auto computed = load(QStringLiteral("Synth_Set1_001"), error);
    ASSERT_TRUE(computed) << error.toStdString();
    const QString base = m_root + QStringLiteral("/Synth/Set1/001");
    // Written by the savers, as a research action does.
    computed->setFilePath(base + QStringLiteral(".wav"));
    computed->setHasFilePath(true);
    ASSERT_TRUE(forsch_saveSpec(*computed, error)) << error.toStdString();
    ASSERT_TRUE(forsch_saveCarpet(*computed, error)) << error.toStdString();
    // These bytes are both the expected result and the content of the files written for the cases.
    const QByteArray spec = serializedSpectrum(*computed->spectrum(0), true);
    const QByteArray carpet = serializedCarpet(*computed->toneCarpet());
    const QString specPath = base + QStringLiteral(".spec");
    const QString carpetPath = base + QStringLiteral(".carpet");
    const QString wavPath = base + QStringLiteral(".wav");

    struct Case
    {
        bool spec;
        bool carpet;
        // False hides the recording during the load. That is possible only where the spectrum file
        // is present; the carpet can then still be computed from the spectrum.
        bool wav;
    };
    for (const Case& c : {Case{true, true, false}, Case{true, false, false}, Case{false, true, true},
                          Case{false, false, true}}) {
        SCOPED_TRACE(std::string("spec ") + (c.spec ? "present" : "missing") + ", carpet " +
                     (c.carpet ? "present" : "missing"));
        // Removes what the savers or the case before left. A file that is already gone is no
        // failure, so the result is not checked.
        QFile::remove(specPath);
        QFile::remove(carpetPath);
        if (c.spec)
            ASSERT_TRUE(ResearchRoot::writeFile(specPath, spec));
        if (c.carpet)
            ASSERT_TRUE(ResearchRoot::writeFile(carpetPath, carpet));
        const QString hiddenWav = base + QStringLiteral(".hidden");
        if (!c.wav)
            ASSERT_TRUE(QFile::rename(wavPath, hiddenWav)); // no recording: the spectrum must come from its file
        auto doc = load(QStringLiteral("Synth_Set1_001"), error);
        // The recording is put back before the document is checked, as the next cases need it
        // under its own name.
        if (!c.wav)
            ASSERT_TRUE(QFile::rename(hiddenWav, wavPath));
        ASSERT_TRUE(doc) << error.toStdString();
        // Read or computed, spectrum and carpet have to be identical to the last byte, offset
        // codes included.
        EXPECT_EQ(serializedSpectrum(*doc->spectrum(0), true), spec);
        EXPECT_EQ(serializedCarpet(*doc->toneCarpet()), carpet);
        EXPECT_EQ(doc->sampleCount(), computed->sampleCount());
        EXPECT_EQ(voiceInstruments(*doc), (QVector<int>{1, 40, 53}));
    }

    // Unusable files end the load with a message.
    ASSERT_TRUE(ResearchRoot::writeFile(specPath, spec.left(40)));
    EXPECT_FALSE(load(QStringLiteral("Synth_Set1_001"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("Error reading file"))) << error.toStdString();
    EXPECT_TRUE(error.contains(specPath));
    // The whole spectrum is put back first, so the next failure can only come from the shortened
    // carpet.
    ASSERT_TRUE(ResearchRoot::writeFile(specPath, spec));
    ASSERT_TRUE(ResearchRoot::writeFile(carpetPath, carpet.left(30)));
    EXPECT_FALSE(load(QStringLiteral("Synth_Set1_001"), error));
    EXPECT_TRUE(error.contains(carpetPath)) << error.toStdString();
}

TEST_F(ResearchDocTest, RefusalsAndFailuresLeaveTheRootUntouched)
{
    // Taken before the first load and compared at the end, so that a failed load which leaves or
    // changes a file is noticed.
    const QStringList before = filesBelow(m_dir.path());
    QString error;
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The first three names would lead out of the root and are refused as names. The other two are
    // well formed but have no data: one fails at the recording, the other at the search for its
    // folder.
    for (const Case& c : {Case{"../x", "ungültig"}, Case{"Div_../../x", "ungültig"}, Case{"/etc/passwd", "ungültig"},
                          Case{"Synth_Set1_missing", "Error loading audio file"},
                          Case{"MusicNet_999", "No dir for ID"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(load(QLatin1String(c.name), error));
        // The expected texts contain umlauts, so they are converted from UTF-8.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
    }
    // Without a root every name is refused.
    auto doc = newDoc();
    // An empty root is refused with a text that names the ini key to be set.
    EXPECT_FALSE(doc->loadForschungDoc(QStringLiteral("Synth_Set1_001"), QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("datasetRoot"))) << error.toStdString();

    // An invalid note file.
    const QString tones = m_root + QStringLiteral("/Synth/Set1/001.tones");
    QFile original(tones);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    // Seven bytes less leave the last 32-byte note incomplete while the count still includes it.
    ASSERT_TRUE(ResearchRoot::writeFile(tones, bytes.left(bytes.size() - 7)));
    EXPECT_FALSE(load(QStringLiteral("Synth_Set1_001"), error));
    EXPECT_FALSE(error.isEmpty());
    // "CANCEL" would be the wrong text here: a damaged file has to be reported as an error.
    EXPECT_NE(error, QStringLiteral("CANCEL"));
    // The original bytes go back so that the final comparison of the file lists can succeed.
    ASSERT_TRUE(ResearchRoot::writeFile(tones, bytes));

    // A failed onset-network run ends with its message.
    QTemporaryDir empty;
    // Both paths lead to an empty folder, so the runner finds no network. It is declared before
    // the document that uses it and so outlives it.
    TFW_Onsets noNetworks(TFModelLocation{empty.path(), empty.path()});
    RecogDoc failing;
    failing.setOnsetRecog(&noNetworks);
    EXPECT_FALSE(failing.loadForschungDoc(QStringLiteral("Synth_Set1_001"), m_root, &error));
    EXPECT_FALSE(error.isEmpty());
    // The document passes on the runner's own text unchanged.
    EXPECT_EQ(error, noNetworks.lastError());

    EXPECT_EQ(filesBelow(m_dir.path()), before);
}

TEST_F(ResearchDocTest, MusicNetItemsTakeTheirLabelsOrTheirNoteFile)
{
    QString error;
    auto doc = load(QStringLiteral("MusicNet_1001"), error);
    ASSERT_TRUE(doc) << error.toStdString();
    // The data path follows the folder where the audio was found, train_data for 1001 and
    // test_data for 2002.
    EXPECT_EQ(doc->dataPath(), m_root + QStringLiteral("/MusicNet/musicnet/train_data/1001"));
    // Programs 1 and 41 counted from 1.
    EXPECT_EQ(voiceInstruments(*doc), (QVector<int>{0, 40}));

    // The EM name reads only its own note file: none, one voice and no tones.
    auto em = load(QStringLiteral("MusicNetEM_2002"), error);
    ASSERT_TRUE(em) << error.toStdString();
    EXPECT_EQ(em->dataPath(), m_root + QStringLiteral("/MusicNet/musicnet/test_data/2002"));
    // Missing notes are no failure under the EM name: the load succeeds, and the document still
    // has one voice.
    ASSERT_EQ(em->result().tones.size(), 1);
    EXPECT_TRUE(em->result().tones.at(0).isEmpty());
}

TEST_F(ResearchDocTest, ResearchRecordsAreFiledAfterTheFinishingRun)
{
    auto doc = newDoc();
    // Has to be set before the load. The record exists from then on, but becomes valid only when
    // the load has run to its end.
    doc->setKeepResearchData(true);
    ASSERT_NE(doc->researchData(), nullptr);
    EXPECT_FALSE(doc->isResearchDataValid());
    QString error;
    ASSERT_TRUE(doc->loadForschungDoc(QStringLiteral("Div_Pop909-2_001"), m_root, &error)) << error.toStdString();
    EXPECT_TRUE(doc->isResearchDataValid());

    // User action 2 fills the semitone series "aAp" of the research curves.
    ResearchCurves& curves = ResearchCurves::instance();
    // Loading may fill the shared curves, so they are emptied first, and the spy is connected
    // afterwards to count only the signal of the action.
    curves.clear();
    QSignalSpy changed(&curves, &ResearchCurves::si_changed);
    forsch_userAction2(*doc);
    EXPECT_EQ(changed.count(), 1);
    for (int kind : {int(NetInputFeatures::Ampl), int(NetInputFeatures::RAmpl), int(NetInputFeatures::Pitch)})
        EXPECT_NE(curves.semitoneSeries(kind), nullptr) << kind;
    // A series that the action does not compute stays null, which shows that the pointers above
    // were not filled for every kind.
    EXPECT_EQ(curves.semitoneSeries(int(NetInputFeatures::HsAmpl)), nullptr);
}

TEST_F(ResearchDocTest, DocManagerOpensByNameAndReportsFailures)
{
    DocManager manager(nullptr);
    TFW_Onsets* runner = m_runner.get();
    // Only kind 0 yields a document. The factory gives it the runner, without which the onset
    // recognition of the load could not run.
    manager.setDocFactory([runner](int kind) -> AbstractDoc* {
        if (kind != 0)
            return nullptr;
        auto* doc = new RecogDoc;
        doc->setOnsetRecog(runner);
        return doc;
    });
    ResearchConfig config;
    config.enabled = true;
    config.datasetRoot = m_root;
    // The manager gets the root from this configuration; openResearchDoc() is given only the name.
    manager.setResearchConfig(config);

    AbstractDoc* doc = manager.openResearchDoc(QStringLiteral("Synth_Set1_001"));
    ASSERT_NE(doc, nullptr) << manager.lastError().toStdString();
    // The research name stands in for the path, but the document counts as having no file.
    EXPECT_EQ(doc->filePath(), QStringLiteral("Synth_Set1_001"));
    EXPECT_FALSE(doc->hasFilePath());
    EXPECT_EQ(manager.currDoc(), doc);
    EXPECT_EQ(manager.docs().size(), 1);

    EXPECT_EQ(manager.openResearchDoc(QStringLiteral("Synth_Set1_nothing")), nullptr);
    EXPECT_TRUE(manager.lastError().contains(QStringLiteral("Error loading audio file")));
    // A failed open adds nothing to the list and keeps the document opened before as the current
    // one.
    EXPECT_EQ(manager.docs().size(), 1);
    EXPECT_EQ(manager.currDoc(), doc);
}

TEST_F(ResearchDocTest, ResearchSpectrumFiles)
{
    QString error;
    auto source = load(QStringLiteral("Synth_Set1_001"), error);
    ASSERT_TRUE(source) << error.toStdString();
    CWaveSpectrum& spectrum = *source->spectrum(0);
    CToneCarpet& carpet = *source->toneCarpet();

    // One semitone above 440 Hz: analysed at 440, kept for the document.
    const double raised = 440.0 * std::pow(2.0, 1.0 / 12.0);
    const QString mono = m_dir.filePath(QStringLiteral("mono.fspec"));
    ASSERT_TRUE(writeFspec(mono, 1, raised, spectrum, carpet));
    auto doc = newDoc();
    ASSERT_TRUE(doc->load(mono, error)) << error.toStdString();
    EXPECT_EQ(doc->channelCount(), 1);
    // Two pitches are kept apart: the document reports the one from the file, while the tone areas
    // stay at 440.
    EXPECT_NEAR(doc->stdPitch(), raised, 1e-9);
    EXPECT_NEAR(doc->toneAreaData().stdPitchFrq(), 440.0, 1e-6);
    EXPECT_EQ(doc->sampleCount(), spectrum.numSamples());
    EXPECT_EQ(doc->pitchCount(), 88);
    EXPECT_EQ(doc->exportSettings().title, QStringLiteral("mono"));
    // Export title and file name are taken from the path without its suffix.
    EXPECT_EQ(doc->exportSettings().fileName, m_dir.filePath(QStringLiteral("mono")));
    // The offset codes derived again equal the ones the spectrum had.
    EXPECT_EQ(serializedSpectrum(*doc->spectrum(0), true), serializedSpectrum(spectrum, true));
    // The default layout of the method, recognised by the finishing run.
    EXPECT_GE(doc->voiceTable().voiceCount(), 1);
    EXPECT_EQ(doc->result().tones.size(), doc->voiceTable().voiceCount());

    // Two channels: two spectra and a carpet of two channels (without
    // entries).
    CToneCarpet stereoCarpet;
    // The channel count of the carpet has to match the header. A carpet of one channel in a file
    // of two is refused, as the monocarpet case below shows.
    stereoCarpet.setNumChan(2);
    stereoCarpet.setNumSamples(spectrum.numSamples());
    // The suffix in capitals has to be recognised as well.
    const QString stereo = m_dir.filePath(QStringLiteral("stereo.FSPEC"));
    ASSERT_TRUE(writeFspec(stereo, 2, 440.0, spectrum, stereoCarpet));
    auto two = newDoc();
    ASSERT_TRUE(two->load(stereo, error)) << error.toStdString();
    EXPECT_EQ(two->channelCount(), 2);
    // Checked with an ASSERT because the next line uses the pointer.
    ASSERT_NE(two->spectrum(1), nullptr);
    EXPECT_EQ(two->spectrum(1)->numSamples(), spectrum.numSamples());

    // Refused: three channels, a missing file, a short one.
    struct Case
    {
        QString path;
        int channels;
        // The number of spectra put into the file. -2 means that no file is written at all, and 1
        // also has the file cut below.
        int written;
        const char* expected;
    };
    const QString missing = m_dir.filePath(QStringLiteral("none.fspec"));
    // Three and zero channels are refused for their number. The other files name a valid number
    // but then lack a spectrum, have a carpet for one channel only, or do not exist.
    for (const Case& c : {Case{m_dir.filePath(QStringLiteral("three.fspec")), 3, 3, "Ungültige Kanalzahl"},
                          Case{m_dir.filePath(QStringLiteral("zero.fspec")), 0, 0, "Ungültige Kanalzahl"},
                          Case{m_dir.filePath(QStringLiteral("short.fspec")), 2, 1, "Ungültige Daten"},
                          Case{m_dir.filePath(QStringLiteral("monocarpet.fspec")), 2, 2, "Ungültige Daten"},
                          Case{missing, 1, -2, "Fehler beim Öffnen von Datei"}}) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.written >= 0)
            ASSERT_TRUE(writeFspec(c.path, c.channels, 440.0, spectrum, carpet, c.written));
        if (c.written == 1) {
            // Two channels announced, one spectrum and no carpet after it.
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // 24 bytes of header values and one spectrum stay, so the file ends where the second
            // spectrum should begin.
            ASSERT_TRUE(file.resize(24 + serializedSpectrum(spectrum, false).size()));
        }
        // A new document for each case, so nothing from an earlier refusal can influence the next.
        auto refused = newDoc();
        error.clear();
        EXPECT_FALSE(refused->load(c.path, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        // Each message has to name the file, whichever check refused it.
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
    }
}

} // namespace researchdoctest
