// The project file: saved and reopened with equal content, found again when
// moved, the audio-file questions, older body versions and the refusals.

#include "PipelineTestScene.h"

#include "../export/MidiTestLockedFolder.h"
#include "../recog/SerializerTestUtil.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "tools/Tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using recogtest::writeRecord;

// The transcription that every test of this file starts from: a short
// melody over a bass line, method 3, made once.
class RecogDocProjectTest : public ::testing::Test
{
protected:
    // Runs once before the first test, so the slow recognition is done a single time. Only notes
    // starting before 4.0 s are kept, which puts every onset inside the 4.5 s of sound written
    // below.
    static void SetUpTestSuite()
    {
        s_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(s_dir->isValid());
        s_wav = s_dir->filePath(QStringLiteral("song.wav"));
        std::vector<pipetest::Note> notes;
        for (const pipetest::Note& n : pipetest::melodyOverBass())
            if (n.on < 4.0)
                notes.push_back(n);
        ASSERT_TRUE(pipetest::writeRecording(s_wav, notes, 4.5, 22050));
        // A scene of its own, because m_scene belongs to a single test's fixture object and a
        // static function has none.
        pipetest::Scene scene;
        QString error;
        s_doc = pipetest::createDoc(s_wav, error);
        ASSERT_TRUE(s_doc) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The document goes before the folder that holds its recording.
        s_doc.reset();
        s_dir.reset();
    }
    // GoogleTest builds a new fixture object for each test, so m_dir is an empty folder every
    // time; a test cannot meet project files left by another one.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The audio file copied to path.
    static bool copyAudio(const QString& to)
    {
        // QFile::copy neither creates missing folders nor overwrites an existing file. The folder
        // is therefore made first, and the target must not exist yet, or the result is false.
        QDir().mkpath(QFileInfo(to).path());
        return QFile::copy(s_wav, to);
    }
    // Saves the shared transcription as path.
    static void save(const QString& path, RecogDoc* doc = nullptr)
    {
        QString error;
        ASSERT_TRUE((doc ? doc : s_doc.get())->save(path, error)) << error.toStdString();
    }
    // A transcription of a copy of the recording at audio, made as the shared one.
    std::unique_ptr<RecogDoc> docAt(const QString& audio)
    {
        if (!copyAudio(audio))
            return nullptr;
        QString error;
        std::unique_ptr<RecogDoc> doc = pipetest::createDoc(audio, error);
        EXPECT_TRUE(doc) << error.toStdString();
        return doc;
    }
    // Opens a project into a new document; null with error set.
    std::unique_ptr<RecogDoc> open(const QString& project, QString& error)
    {
        std::unique_ptr<RecogDoc> doc(new RecogDoc);
        if (!doc->load(project, error))
            return nullptr;
        return doc;
    }
    // Results, beats and harmonies are compared as serialized bytes, so a difference in any
    // written field counts. The file reference is left out on purpose: it may differ between a
    // document and its reopened copy.
    static void expectSameTranscription(RecogDoc& a, RecogDoc& b)
    {
        EXPECT_EQ(writeRecord(a.result()), writeRecord(b.result()));
        EXPECT_EQ(a.voiceTable(), b.voiceTable());
        EXPECT_EQ(writeRecord(a.beatTable()), writeRecord(b.beatTable()));
        EXPECT_EQ(writeRecord(a.harmonies()), writeRecord(b.harmonies()));
        EXPECT_EQ(a.recogMethod(), b.recogMethod());
        EXPECT_EQ(a.sampleCount(), b.sampleCount());
        EXPECT_EQ(a.stdPitch(), b.stdPitch());
    }

    // Shared by all tests of the suite. Because saving rewrites the file reference in s_doc, a
    // test that uses s_doc's content info to work out bytes or offsets must save first and read
    // the info afterwards.
    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_wav;
    static std::unique_ptr<RecogDoc> s_doc;
    // Stands in for the user: answers and selections are queued before opening, and the questions
    // asked are collected in queries. It starts afresh with each test; within one test the lists
    // have to be cleared by hand.
    pipetest::Scene m_scene;
    QTemporaryDir m_dir;
};

std::unique_ptr<QTemporaryDir> RecogDocProjectTest::s_dir;
QString RecogDocProjectTest::s_wav;
std::unique_ptr<RecogDoc> RecogDocProjectTest::s_doc;

// A file that cannot be opened reads as empty, just like a file without content; tests that depend
// on the bytes check the size or compare with known content.
QByteArray recogDocProjectTestRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly truncates, so one name can be reused for several contents. True means
// that write() accepted all the bytes.
bool recogDocProjectTestWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST_F(RecogDocProjectTest, SavedAndReopenedIsTheSameTranscription)
{
    const QString project = path(QStringLiteral("song.ondprj"));
    // The copy beside the project lets the document open without a question, and its folder
    // differs from the one s_doc refers to.
    ASSERT_TRUE(copyAudio(path(QStringLiteral("song.wav"))));
    save(project);
    // Saving anchors the audio file at the project: the recording's own
    // folder, relative to the project's.
    EXPECT_EQ(s_doc->contentInfo().file.relFolder, QDir(m_dir.path()).relativeFilePath(s_dir->path()));

    QString error;
    const std::unique_ptr<RecogDoc> doc = open(project, error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_TRUE(m_scene.queries.empty());
    // No finishing run: tones, voices and harmonies come from the file.
    EXPECT_FALSE(doc->editor()->isFinishing());
    expectSameTranscription(*s_doc, *doc);
    EXPECT_EQ(writeRecord(doc->toneAreaData()), writeRecord(s_doc->toneAreaData()));
    EXPECT_EQ(doc->contentInfo().spec, s_doc->contentInfo().spec);
    EXPECT_EQ(doc->contentInfo().file.checksum, s_doc->contentInfo().file.checksum);
    // Empty although the content info is valid: the path is given only once the document is also
    // marked as having a file path, which opening alone does not do.
    EXPECT_EQ(doc->contentFilePath(), QString());

    // Saved again, the file is the same byte for byte after the audio file's
    // reference (the copy beside the project was found first).
    EXPECT_EQ(doc->contentInfo().file.folder, m_dir.path());
    const QString again = path(QStringLiteral("again.ondprj"));
    ASSERT_TRUE(doc->save(again, error)) << error.toStdString();
    // The two info records may differ in length, since they hold different folder names. Each file
    // is therefore cut after its own record: 8 bytes for magic and version (4 each), then infoA or
    // infoB bytes. What remains has to match exactly.
    const int infoA = writeRecord(s_doc->contentInfo()).size();
    const int infoB = writeRecord(doc->contentInfo()).size();
    EXPECT_EQ(recogDocProjectTestRead(again).mid(8 + infoB), recogDocProjectTestRead(project).mid(8 + infoA));
}

TEST_F(RecogDocProjectTest, MovedWithItsAudioOpensWithoutAQuestion)
{
    struct Case {
        const char* name;
        QString audio; // relative to the project folder
        QString relFolder;
    };
    for (const Case& c : {Case{"beside (mode 0)", QStringLiteral("song.wav"), QStringLiteral(".")},
                          Case{"audio subfolder (mode 1)", QStringLiteral("audio/song.wav"), QStringLiteral("audio")}}) {
        SCOPED_TRACE(c.name);
        // Separate folders for each case, because the first one is deleted halfway through.
        QTemporaryDir first;
        QTemporaryDir second;
        const std::unique_ptr<RecogDoc> made = docAt(first.filePath(c.audio));
        ASSERT_TRUE(made);
        const QString project = first.filePath(QStringLiteral("p.ondprj"));
        save(project, made.get());
        EXPECT_EQ(made->contentInfo().file.relFolder, c.relFolder);
        // Both moved together; the old places are gone.
        ASSERT_TRUE(copyAudio(second.filePath(c.audio)));
        ASSERT_TRUE(QFile::copy(project, second.filePath(QStringLiteral("p.ondprj"))));
        // With the first folder gone, the absolute folder stored in the project leads nowhere;
        // only the place relative to the project can still find the audio. The document made from
        // it stays in memory for the comparison.
        ASSERT_TRUE(first.remove());

        QString error;
        const std::unique_ptr<RecogDoc> doc = open(second.filePath(QStringLiteral("p.ondprj")), error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_TRUE(m_scene.queries.empty());
        EXPECT_EQ(doc->contentInfo().file.folder, QFileInfo(second.filePath(c.audio)).path());
        expectSameTranscription(*made, *doc);
    }
}

TEST_F(RecogDocProjectTest, MissingAudioReplacedByAnotherRecording)
{
    const QString project = path(QStringLiteral("p.ondprj"));
    const QString audio = path(QStringLiteral("sub/song.wav"));
    const std::unique_ptr<RecogDoc> made = docAt(audio);
    ASSERT_TRUE(made);
    save(project, made.get());
    // Removed only after saving, so the project refers to a file that existed and whose checksum
    // is known.
    ASSERT_TRUE(QFile::remove(audio));

    // Equal format, other content and length: offered and taken with FORCE.
    const QString other = path(QStringLiteral("other.wav"));
    ASSERT_TRUE(pipetest::writeRecording(other, {{62, 0.3, 1.0}}, 3.0, 22050, 1, 7));
    // One answer per question: the empty one leads on to the file selection, which returns
    // other.wav; FORCE then accepts that file in spite of its different content.
    m_scene.answers = QStringList{QString(), QStringLiteral("FORCE")};
    m_scene.selections = QStringList{other};
    QString error;
    const std::unique_ptr<RecogDoc> doc = open(project, error);
    ASSERT_TRUE(doc) << error.toStdString();
    ASSERT_EQ(m_scene.queries.size(), 2u);
    const RecogDocComQueryAudioFile& missing = m_scene.queries[0];
    EXPECT_TRUE(missing.title.contains(QStringLiteral("<b>song.wav</b>")));
    EXPECT_TRUE(missing.text.contains(QStringLiteral("Im Verzeichnis der Projektdatei")));
    EXPECT_TRUE(missing.text.contains(QStringLiteral("Im relativen Pfad zur Projektdatei: 'sub'")));
    EXPECT_TRUE(missing.text.contains(QStringLiteral("Im absoluten Pfad: '%1'").arg(path(QStringLiteral("sub")))));
    // Nothing has been found yet, so there is nothing that could be accepted as it is.
    EXPECT_FALSE(missing.acceptAllowed);
    // The file selection starts at the place where the audio was last known to be.
    EXPECT_EQ(m_scene.selectStarts.value(0), audio);
    const RecogDocComQueryAudioFile& differs = m_scene.queries[1];
    EXPECT_TRUE(differs.acceptAllowed);
    EXPECT_TRUE(differs.text.contains(QStringLiteral("Inhaltliche Unterschiede")));
    // 3 s at 22050 Hz are 66150 samples, while the project was made from 4.5 s. The rate is equal,
    // so the text must not mention it.
    EXPECT_TRUE(differs.text.contains(QStringLiteral("gefunden: %1 Samples").arg(3 * 22050)));
    EXPECT_FALSE(differs.text.contains(QStringLiteral("Sample-Rate")));
    // The new file's identity is kept, the analysis counts are the stored ones.
    EXPECT_EQ(doc->contentInfo().file.checksum, fileMd5Hex(other));
    EXPECT_EQ(doc->contentInfo().file.sampleCount, 3 * 22050);
    EXPECT_EQ(doc->contentInfo().file.fileName, QStringLiteral("other.wav"));
    // The analysis still describes the 4.5 s recording. So the document's sample count and the one
    // in its file reference belong to different recordings here.
    EXPECT_EQ(doc->sampleCount(), made->sampleCount());
    EXPECT_EQ(writeRecord(doc->result()), writeRecord(made->result()));

    // Cancelling the first question gives up.
    m_scene.queries.clear();
    // With no answer queued, the question counts as cancelled, and load() reports that as the bare
    // word CANCEL, without the usual message about the file.
    m_scene.answers.clear();
    EXPECT_FALSE(open(project, error));
    EXPECT_EQ(error, QStringLiteral("CANCEL"));
}

TEST_F(RecogDocProjectTest, AudioOfAnotherSampleRateCanOnlyBeReplaced)
{
    const QString project = path(QStringLiteral("p.ondprj"));
    const std::unique_ptr<RecogDoc> made = docAt(path(QStringLiteral("song.wav")));
    ASSERT_TRUE(made);
    save(project, made.get());
    // The same place now holds a recording at another rate.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("song.wav"))));
    // Same name, place and length, so the file is found at once and the differing rate, 16000
    // against 22050 Hz, is what rules out acceptance.
    ASSERT_TRUE(pipetest::writeRecording(path(QStringLiteral("song.wav")), {{60, 0.2, 0.9}}, 4.5, 16000));
    // FORCE is not taken for it: the user is asked for another file, and
    // gives none.
    m_scene.answers = QStringList{QStringLiteral("FORCE")};
    QString error;
    EXPECT_FALSE(open(project, error));
    EXPECT_EQ(error, QStringLiteral("CANCEL"));
    ASSERT_EQ(m_scene.queries.size(), 1u);
    EXPECT_FALSE(m_scene.queries[0].acceptAllowed);
    EXPECT_TRUE(m_scene.queries[0].text.contains(QStringLiteral("erwartet: 22050 Hz, gefunden: 16000 Hz")));
    // The selection was opened once, at the unsuitable file, and returned nothing because no
    // selection was queued.
    EXPECT_EQ(m_scene.selectStarts, QStringList{path(QStringLiteral("song.wav"))});

    // Replaced by the right recording, it opens.
    m_scene.queries.clear();
    m_scene.answers = QStringList{QString()};
    // The shared recording has the same bytes as the copy removed above. It lies outside the
    // project's folder, so the reference moves to its folder.
    m_scene.selections = QStringList{s_wav};
    const std::unique_ptr<RecogDoc> doc = open(project, error);
    ASSERT_TRUE(doc) << error.toStdString();
    EXPECT_EQ(doc->contentInfo().file.folder, s_dir->path());
}

TEST_F(RecogDocProjectTest, OlderBodyVersionsReadWithDefaults)
{
    ASSERT_TRUE(copyAudio(path(QStringLiteral("song.wav"))));
    save(path(QStringLiteral("new.ondprj")));
    RecogDoc& d = *s_doc;
    // The records of the shared transcription written as the older versions
    // wrote them: version 3 without the method, version 1 also without
    // harmonies and MIDI export settings.
    for (const int version : {1, 3}) {
        SCOPED_TRACE(version);
        // Files without a stored method are expected to open as method 3, so the records written
        // here must come from that method for the comparison to hold.
        ASSERT_EQ(d.recogMethod(), 3);
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            // Qt encodes its own types differently from one stream version to another, so the
            // version is fixed instead of being left to the default of the Qt in use.
            stream.setVersion(17);
            CSerializer ser(stream, true, true);
            ser.serInt32O(0x50444E4F);
            ser.serInt32O(version);
            RecogAudioSource info = d.contentInfo();
            info.serialize(ser);
            int channels = d.channelCount();
            int samples = d.sampleCount();
            double duration = d.duration();
            int minPitch = d.minPitch();
            int maxPitch = d.maxPitch();
            int pitchCount = d.pitchCount();
            double stdPitch = d.stdPitch();
            // These numbers are written bare, one after the other. Only their order tells them
            // apart, so a value added, dropped or moved here would shift everything read after it.
            ser.serInt32(channels);
            ser.serInt32(samples);
            ser.serDouble(duration);
            ser.serInt32(minPitch);
            ser.serInt32(maxPitch);
            ser.serInt32(pitchCount);
            ser.serDouble(stdPitch);
            d.toneAreaData().serialize(ser);
            d.beatTable().serialize(ser);
            d.voiceTable().serialize(ser);
            d.result().serialize(ser);
            if (version > 1)
                d.harmonies().serialize(ser);
            d.exportSettings().serialize(ser);
            MidiExportSettings midi = d.midiExportSettings();
            // Chosen to differ from the default of 96, so that the check below can tell a value
            // that was read from one that was filled in.
            midi.ticksPerQuarter = 480;
            if (version > 2)
                midi.serialize(ser);
            // Both positions differ from the initial 0 and lie within the 4.5 s, so they are not
            // clamped; as binary fractions they also compare exactly.
            double cursor = 1.5;
            double start = 0.5;
            ser.serDouble(cursor);
            ser.serDouble(start);
            QVariant gui(QStringLiteral("view"));
            ser.serVariant(gui);
        }
        // The other project suffix, which goes to the same reader as "ondprj".
        const QString project = path(QStringLiteral("v%1.ondpr").arg(version));
        ASSERT_TRUE(recogDocProjectTestWrite(project, bytes));
        QString error;
        const std::unique_ptr<RecogDoc> doc = open(project, error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_EQ(doc->recogMethod(), 3);
        EXPECT_EQ(writeRecord(doc->result()), writeRecord(d.result()));
        EXPECT_EQ(doc->voiceTable(), d.voiceTable());
        EXPECT_EQ(doc->playCursor(), 1.5);
        EXPECT_EQ(doc->playStart(), 0.5);
        EXPECT_EQ(doc->guiData(), QVariant(QStringLiteral("view")));
        EXPECT_EQ(doc->midiExportSettings().ticksPerQuarter, version == 3 ? 480 : 96);
        if (version == 3) {
            EXPECT_EQ(writeRecord(doc->harmonies()), writeRecord(d.harmonies()));
        } else {
            // A reset track is active and empty: recognised on opening.
            EXPECT_TRUE(doc->harmonies().params.active);
            EXPECT_FALSE(doc->harmonies().harmonies.isEmpty());
        }
    }
}

TEST_F(RecogDocProjectTest, RefusedFiles)
{
    ASSERT_TRUE(copyAudio(path(QStringLiteral("song.wav"))));
    const QString project = path(QStringLiteral("p.ondprj"));
    save(project);
    const QByteArray good = recogDocProjectTestRead(project);
    // Keeps the patches below from being tried on an empty or stunted file.
    ASSERT_GT(good.size(), 100);
    // Byte offsets: magic 0, body version 4, then the content info record,
    // after which comes the method.
    QByteArray infoBytes = writeRecord(s_doc->contentInfo());
    // The 8 bytes are magic and version. The method follows the info record, then the channel
    // count at methodAt + 4 and the sample count at methodAt + 8.
    const int methodAt = 8 + infoBytes.size();
    const int samplesAt = methodAt + 8;

    const QString newer = QStringLiteral("Die Datei wurde mit einer neueren Programmversion erstellt");
    const QString damaged = QStringLiteral("Die Datei ist beschädigt.");
    // Works on a copy, so each case has exactly one defect. The four bytes are stored lowest
    // first: 5 becomes 05 00 00 00 and -5 becomes FB FF FF FF.
    const auto patched = [&good](int at, qint32 value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    // Stored spectrum counts that the recording does not give.
    RecogAudioSource otherCounts = s_doc->contentInfo();
    // The file stays well formed throughout; the count is wrong only when measured against the
    // recording, so this case needs a comparison and not just a complete read.
    otherCounts.spec.freqCount += 1;
    QByteArray otherCountsFile = good;
    otherCountsFile.replace(8, infoBytes.size(), writeRecord(otherCounts));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // An empty file has no magic and is reported as unknown, not as damaged. Numbers above the
    // known range, version 5 or method 6, are blamed on a newer program. A cut of a single byte
    // shows that the end of the file is checked too.
    const Case cases[] = {
        {"other magic", patched(0, 0x30ABFD55), QStringLiteral("Unbekanntes Dateiformat.")},
        {"empty", QByteArray(), QStringLiteral("Unbekanntes Dateiformat.")},
        {"body version 5", patched(4, 5), newer},
        {"method 6", patched(methodAt, 6), newer},
        {"truncated", good.left(good.size() / 2), damaged},
        {"cut before the last byte", good.left(good.size() - 1), damaged},
        {"negative sample count", patched(samplesAt, -5), damaged},
        {"sample count off by one", patched(samplesAt, s_doc->sampleCount() + 1), damaged},
        {"huge count", patched(methodAt + 4, 0x7FFFFFFF), damaged},
        {"spectrum counts of another recording", otherCountsFile, damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("bad.ondprj"));
        ASSERT_TRUE(recogDocProjectTestWrite(file, c.bytes));
        // A new document per case, so the placeholder's 10 samples are the state that a refused
        // load must leave behind.
        RecogDoc doc;
        const QByteArray before = writeRecord(doc.voiceTable());
        QString error;
        EXPECT_FALSE(doc.load(file, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Öffnen von Datei '%1': ").arg(file)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        // Nothing half-read is kept.
        EXPECT_EQ(writeRecord(doc.voiceTable()), before);
        EXPECT_EQ(doc.sampleCount(), 10);
        // Spectrum and carpet are objects with sizes of their own, so an intact sample count alone
        // would not show that they were left in place.
        EXPECT_EQ(doc.spectrum(0)->numSamples(), 10);
        EXPECT_EQ(doc.toneCarpet()->numSamples(), 10);
        // The matching audio lies beside the project, and a refused file must not lead to a
        // question about it either.
        EXPECT_TRUE(m_scene.queries.empty());
    }
}

TEST_F(RecogDocProjectTest, SaveRefusals)
{
    QString error;
    // A document without content info (research data) cannot be saved.
    RecogDoc empty;
    EXPECT_FALSE(empty.save(path(QStringLiteral("e.ondprj")), error));
    EXPECT_EQ(error, QStringLiteral("Es liegt eine spezielle (alte) Datei vor, die nicht gespeichert werden kann."));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("e.ondprj"))));

    // Not while a finishing run is busy.
    ASSERT_TRUE(copyAudio(path(QStringLiteral("song.wav"))));
    const QString project = path(QStringLiteral("p.ondprj"));
    save(project);
    // A reopened document is used so that the finishing run and the changes below do not touch the
    // shared one.
    std::unique_ptr<RecogDoc> doc = open(project, error);
    ASSERT_TRUE(doc) << error.toStdString();
    // Holds the run in its first step for 300 ms. Without this, such a short piece might be
    // finished before save() is called, and the refusal would not be seen.
    doc->editor()->setFinishingStepHook([](int step, CBackgrWorkProt*, RecogEditor::FinishingResult&) {
        if (step == 0)
            QThread::msleep(300);
    });
    doc->editor()->startFinishing();
    ASSERT_TRUE(doc->editor()->isFinishing());
    EXPECT_FALSE(doc->save(path(QStringLiteral("busy.ondprj")), error));
    EXPECT_EQ(error, QStringLiteral("Erkennung läuft - Speichern nicht möglich"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("busy.ondprj"))));
    // The run has to end here, since the next save would otherwise be refused as busy and not
    // because of the folder.
    doc->editor()->stopFinishing();

    // A failed save into a read-only folder leaves the old file and the
    // file reference as they were.
    const QByteArray old = recogDocProjectTestRead(project);
    const RecogAudioFile reference = doc->contentInfo().file;
    // Makes the document differ from the saved file; if the failed save wrote anything, the byte
    // comparison below would notice.
    doc->setPlayCursor(1.0);
    {
        MidiTestLockedFolder lock(m_dir.path());
        // Some accounts, such as an administrator's, can write in spite of the folder's
        // permissions. Skipping leaves the whole test, so the checks after the block are not run
        // then.
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        EXPECT_FALSE(doc->save(project, error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Fehler beim Speichern von Datei '%1': ").arg(project)))
            << error.toStdString();
    }
    EXPECT_EQ(recogDocProjectTestRead(project), old);
    EXPECT_EQ(doc->contentInfo().file, reference);
    // The two are song.wav and p.ondprj. Hidden files are listed as well, so a temporary file left
    // behind by the failed save would be counted.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
