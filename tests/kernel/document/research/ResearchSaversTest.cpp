/*
 * Checks the functions that store parts of a RecogDoc as research files: spectrum, tone carpet,
 * tuning and notes. The fixture prepares a mono document whose path points into a temporary
 * folder, and each saver derives its target from that path by changing the extension. Written
 * files are read back through CSerializer, QSettings or MusicDataset and compared with the
 * document or the original bytes. Further tests check that refused and failed saves return false
 * with an error text and leave no file or folder behind.
 */
#include "document/research/ResearchSavers.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "document/RecogDoc.h"
#include "document/RecogResult.h"
#include "document/research/MusicDataset.h"
#include "document/research/ResearchNotes.h"
#include "serializer/CSerializer.h"

#include "ResearchRootWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so callers that compare bytes first assert
// that the result is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a record from the file and writes it again: the bytes must be the
// file's, so the reader took every field the saver wrote.
template <class Record, class Ser>
QByteArray readAndWriteAgain(const QString& path, Record& record, Ser serialize)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDataStream in(&file);
    // The second argument sets the direction, false for reading here and true for writing below.
    // The same callable therefore serves both passes.
    CSerializer reader(in, false, true);
    serialize(record, reader);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    // Bytes left over would mean that the reader stopped before the end of what the saver wrote.
    EXPECT_TRUE(file.atEnd());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    CSerializer writer(out, true, true);
    serialize(record, writer);
    return bytes;
}

class ResearchSaversTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second argument is the channel count. It must be 1, because the spectrum and carpet
        // savers refuse anything else.
        m_doc.setAnalysisFormat(5, 1, 10, 0.1);
        // No item.mp3 is ever created: the savers use only the path, turning item.mp3 into
        // item.spec, item.carpet and so on.
        m_doc.setFilePath(m_dir.filePath(QStringLiteral("item.mp3")));
        m_doc.setHasFilePath(true);
    }
    QString base() const { return m_dir.filePath(QStringLiteral("item")); }

    QTemporaryDir m_dir;
    RecogDoc m_doc;
};

TEST_F(ResearchSaversTest, SpectrumAndCarpetAreReadBackWhole)
{
    QString error;
    ASSERT_TRUE(forsch_saveSpec(m_doc, error)) << error.toStdString();
    ASSERT_TRUE(forsch_saveCarpet(m_doc, error)) << error.toStdString();

    CWaveSpectrum spectrum;
    const QByteArray spectrumBytes = fileBytes(base() + QStringLiteral(".spec"));
    ASSERT_FALSE(spectrumBytes.isEmpty());
    EXPECT_EQ(readAndWriteAgain(base() + QStringLiteral(".spec"), spectrum,
                                [](CWaveSpectrum& s, CSerializer& ser) { s.serialize(ser, true, nullptr); }),
              spectrumBytes);
    // Equal bytes only show that reading and writing agree with each other. The sizes tie the
    // stored record to the document it came from.
    EXPECT_EQ(spectrum.numSamples(), m_doc.spectrum(0)->numSamples());
    EXPECT_EQ(spectrum.numFrqs(), m_doc.spectrum(0)->numFrqs());

    CToneCarpet carpet;
    const QByteArray carpetBytes = fileBytes(base() + QStringLiteral(".carpet"));
    ASSERT_FALSE(carpetBytes.isEmpty());
    EXPECT_EQ(readAndWriteAgain(base() + QStringLiteral(".carpet"), carpet,
                                [](CToneCarpet& c, CSerializer& ser) { c.serialize(ser, nullptr); }),
              carpetBytes);
    EXPECT_EQ(carpet.numSamples(), m_doc.toneCarpet()->numSamples());
}

TEST_F(ResearchSaversTest, RefusalsWriteNothing)
{
    // One refused save. All four savers share a signature, so a plain function pointer can select
    // the one to call.
    struct Case
    {
        const char* what;
        int channels;
        bool hasPath;
        bool (*saver)(const RecogDoc&, QString&);
        const char* message;
    };
    // Each case breaks a single condition: the stereo ones have a path, and the ones without a
    // path are mono. The expected message therefore has one possible cause.
    const Case cases[] = {
        {"stereo spectrum", 2, true, forsch_saveSpec, "forsch_saveSpec - doc must be in mono format"},
        {"stereo carpet", 2, true, forsch_saveCarpet, "forsch_saveCarpet - doc must be in mono format"},
        {"spectrum without path", 1, false, forsch_saveSpec, "forsch_saveSpec - doc has no real file name"},
        {"carpet without path", 1, false, forsch_saveCarpet, "forsch_saveCarpet - doc has no real file name"},
        {"tuning without path", 1, false, forsch_saveStdPitchFrq,
         "forsch_saveStdPitchFrq - doc has no real file name"},
        {"notes without any path", 1, false, forsch_saveNotes, "forsch_saveNotes - doc has no valid file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document is used because the fixture's m_doc already has a path.
        RecogDoc doc;
        doc.setAnalysisFormat(5, c.channels, 10, 0.1);
        if (c.hasPath) {
            doc.setFilePath(m_dir.filePath(QStringLiteral("item.mp3")));
            doc.setHasFilePath(true);
        }
        QString error;
        EXPECT_FALSE(c.saver(doc, error));
        EXPECT_EQ(error, QLatin1String(c.message));
        // The cases share one folder, which must still be empty after each of them, so even an
        // empty file opened before the check would be noticed.
        EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(ResearchSaversTest, AFailedWriteIsReportedNotFatal)
{
    // The folder "missing" is never created, so the document passes the path and mono checks and
    // the failure comes from opening the file.
    m_doc.setFilePath(m_dir.filePath(QStringLiteral("missing/item.mp3")));
    QString error;
    EXPECT_FALSE(forsch_saveSpec(m_doc, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error opening file '") + m_dir.filePath(QStringLiteral("missing/item.spec"))))
        << error.toStdString();
    // Cleared before each further saver, so that a text left by the previous one cannot satisfy
    // the next check.
    error.clear();
    EXPECT_FALSE(forsch_saveNotes(m_doc, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("MusicDataset::saveNoteFile - Error writing file"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(forsch_saveStdPitchFrq(m_doc, error));
    EXPECT_FALSE(error.isEmpty());
    // A saver must not create the missing folder to make its write succeed.
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("missing"))).exists());
}

TEST_F(ResearchSaversTest, TheTuningIsStoredWithThreeDecimalsBesideOtherGroups)
{
    // The file starts with an old tuning, which must be replaced, and a foreign group, which must
    // be kept.
    ASSERT_TRUE(ResearchRoot::writeFile(base() + QStringLiteral(".ini"),
                                        "[alignment]\nshiftOpt=-12\n\n[info]\nstdPitchFrq=415\n"));
    QString error;
    ASSERT_TRUE(forsch_saveStdPitchFrq(m_doc, error)) << error.toStdString();
    // The test has set no pitch yet, so this is the document's initial value. The raw bytes are
    // searched because the trailing zeros matter: a number read back as 440 would hide them.
    EXPECT_TRUE(fileBytes(base() + QStringLiteral(".ini")).contains("stdPitchFrq=440.000"));

    m_doc.setStdPitch(466.16);
    ASSERT_TRUE(forsch_saveStdPitchFrq(m_doc, error)) << error.toStdString();
    QSettings ini(base() + QStringLiteral(".ini"), QSettings::IniFormat);
    // Compared as a string for the same reason: 466.16 must be stored padded as 466.160.
    EXPECT_EQ(ini.value(QStringLiteral("info/stdPitchFrq")).toString(), QStringLiteral("466.160"));
    EXPECT_EQ(ini.value(QStringLiteral("alignment/shiftOpt")).toInt(), -12);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("item.ini")}));
}

TEST_F(ResearchSaversTest, NotesGoBesideTheFileOrTheResearchItem)
{
    // The two notes overlap, samples 2 to 5 and 4 to 9, so neither may be cut or merged on the way
    // to the file.
    m_doc.result().tones[0].resize(2);
    m_doc.result().tones[0][0].pitch = 60;
    m_doc.result().tones[0][0].beginSample = 2;
    m_doc.result().tones[0][0].endSample = 5;
    m_doc.result().tones[0][1].pitch = 67;
    m_doc.result().tones[0][1].beginSample = 4;
    m_doc.result().tones[0][1].endSample = 9;
    // The expected times come from the same conversion the document's notes go through, so the
    // test need not repeat how samples become begin and end values.
    const QVector<MusicDatasetNote> expected = forsch_notesFromDoc(m_doc);
    ASSERT_EQ(expected.size(), 2);

    QString error;
    ASSERT_TRUE(forsch_saveNotes(m_doc, error)) << error.toStdString();
    QVector<MusicDatasetNote> read = MusicDataset::loadNoteFile(base() + QStringLiteral(".tones"));
    // Must be fatal, since the lines below index the second note.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].pitch, 67);
    EXPECT_DOUBLE_EQ(read[1].begin, expected[1].begin);
    EXPECT_DOUBLE_EQ(read[1].end, expected[1].end);

    // A research document has no file path but the item's base as data path.
    m_doc.setHasFilePath(false);
    m_doc.setFilePath(QStringLiteral("Synth_Set1_004"));
    m_doc.setDataPath(m_dir.filePath(QStringLiteral("004")));
    EXPECT_EQ(forsch_notesPath(m_doc), m_dir.filePath(QStringLiteral("004.tones")));
    ASSERT_TRUE(forsch_saveNotes(m_doc, error)) << error.toStdString();
    EXPECT_EQ(MusicDataset::loadNoteFile(m_dir.filePath(QStringLiteral("004.tones"))).size(), 2);
}

} // namespace
