// Scripts that read a score file into the score shown in a view
// (_Score_read, _Score_replaceUndoable; the cases are in
// tests/data/scripts/score_model_cases.py): the content is replaced only when
// the file reads, every handle taken before counts as gone, and the undo
// history and the view follow.
#include "PythonTestSupport.h"

#include "../fileformat/ScoreZipSupport.h"
#include "../view/ViewTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "python/ZoreduvPyRunner.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pyscorereadtest {

using pytest::PythonLibrary;
using pytest::script;

QStringList& scoreReadMessages()
{
    static QStringList messages;
    return messages;
}

void scoreReadCapture(const QString& text)
{
    scoreReadMessages().append(text);
}

bool scoreReadWriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray scoreReadFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A score file of score.xml and the embedded files given.
bool scoreReadZip(const QString& path, const QByteArray& scoreXml, const QList<QPair<QString, QByteArray>>& more = {})
{
    QList<QPair<QString, QByteArray>> entries{ { QStringLiteral("score.xml"), scoreXml } };
    entries += more;
    return scorezip::write(path, entries);
}

// The chromatic pitches of the first chord of a voice, or none.
QVector<int> scoreReadFirstChord(const Score& score, int system, int stave)
{
    const VozOvudo* voice = score.System(system)->GetStave(stave)->GetVoice(0);
    for (int i = 0; i < voice->NNoteObjs(); ++i) {
        const NoteObj* object = voice->GetNoteObj(i);
        if (object->IsChord()) {
            const auto* chord = static_cast<const NChord*>(object);
            QVector<int> pitches;
            for (int h = 0; h < chord->NHeads(); ++h)
                pitches << chord->ChromaticPitch(h, false);
            return pitches;
        }
    }
    return {};
}

// The score shown (two systems, a G major chord first) and a score file of
// three systems in 3/4 (an A minor chord first) to read into it.
class PythonScoreReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)";
        ASSERT_TRUE(m_dir.isValid());
        scoreReadMessages().clear();
        m_previousHandler = ScoreFileContainer::setMessageHandler(&scoreReadCapture);

        m_score = viewTestScore({ QStringLiteral("treble key:8 4/4 <g b d'>4 a8 b8 r2 | ; bass 4/4 c1 |"),
                                  QStringLiteral("treble r1*2 | ; bass r1*2 |") });
        m_score->pathName = QStringLiteral("/home/anna/Noten/Lied.zrdx");
        m_score->fileType = 9;
        m_view.reset(new ZoreduvView);
        m_view->resize(400, 300);
        m_view->setDoc(m_score->zoreduvDoc);
        m_python.lib().setActiveView(m_view.get());
        ASSERT_EQ(m_score->zoreduvDoc->numPages(), 2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_view->pageRect(1) != m_view->pageRect(0); }, 10000));

        std::unique_ptr<Score> other = viewTestScore({ QStringLiteral("treble 3/4 <a c' e'>2. |"),
                                                       QStringLiteral("treble 3/4 c2. |"),
                                                       QStringLiteral("treble 3/4 d2. |") });
        m_file = m_dir.filePath(QStringLiteral("Andere.zrdx"));
        ASSERT_TRUE(other->SaveScoreFile(m_file, 0, other->NSystems() - 1));
        m_otherChord = scoreReadFirstChord(*other, 0, 0);
        ASSERT_EQ(m_otherChord.size(), 3);
        ASSERT_NE(m_otherChord, scoreReadFirstChord(*m_score, 0, 0));
    }

    void TearDown() override { ScoreFileContainer::setMessageHandler(m_previousHandler); }

    QVariant runCase(const QString& name, const QStringList& more = {})
    {
        EXPECT_TRUE(runScriptFile(script(QStringLiteral("score_model_cases.py")), m_view.get(), QStringList{ name } + more))
            << name.toStdString();
        QString errors;
        if (takeScriptErrors(errors)) {
            ADD_FAILURE() << name.toStdString() << ": " << errors.toStdString();
            return QVariant();
        }
        const QVariantList wrapped = m_python.takeJson().toList();
        return wrapped.isEmpty() ? QVariant() : wrapped.first();
    }

    // Gives the score an undo step of its own, "Stimmen färben".
    void makeUndoStep()
    {
        runCase(QStringLiteral("undoTwice"));
        QString step;
        ASSERT_TRUE(m_score->UndoName(step));
        ASSERT_EQ(step, QStringLiteral("Stimmen färben"));
    }

    // The score shown has a page for each of its two systems; the file's
    // three short systems share one page. Waits until the view shows one page.
    bool viewShowsOnePage()
    {
        return QTest::qWaitFor([&] { return !m_view->pageRect(0).isEmpty() && m_view->pageRect(1) == m_view->pageRect(0); },
                               10000);
    }

    PythonLibrary m_python;
    QTemporaryDir m_dir;
    ScoreFileContainer::MessageHandler m_previousHandler = nullptr;
    std::unique_ptr<Score> m_score;
    std::unique_ptr<ZoreduvView> m_view;
    QString m_file;
    QVector<int> m_otherChord;
};

TEST_F(PythonScoreReadTest, ReadingReplacesTheContentRetiresEveryHandleAndShowsTheNewScore)
{
    makeUndoStep();
    // A cursor on the last object of the second system, which the new score does not have.
    TSelection cursor = m_view->selection();
    cursor.anchor = cursor.cursor = TPos(1, 0, 0, 2, 0, 0, 0);
    m_view->setSelection(cursor, false, false);
    QSignalSpy changed(m_score->zoreduvDoc, &ZoreduvDoc::si_docChanged);

    const QVariantMap r = runCase(QStringLiteral("read"), { m_file }).toMap();
    EXPECT_EQ(r.value("fresh").toInt(), 3);

    // The model holds the file's music; the document keeps its path and kind.
    ASSERT_EQ(m_score->NSystems(), 3);
    EXPECT_EQ(scoreReadFirstChord(*m_score, 0, 0), m_otherChord);
    EXPECT_EQ(m_score->System(0)->NStaves(), 1);
    EXPECT_EQ(m_score->PathName(), QStringLiteral("/home/anna/Noten/Lied.zrdx"));
    EXPECT_EQ(m_score->fileType, 9);
    // Without an undo step of the run the old steps went with the old content.
    QString step;
    EXPECT_FALSE(m_score->UndoName(step)) << step.toStdString();
    EXPECT_FALSE(m_score->RedoName(step)) << step.toStdString();
    EXPECT_TRUE(m_score->zoreduvDoc->modified()) << "the document no longer matches its file";
    EXPECT_FALSE(m_score->changeOpen);
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(m_view->selection().IsPosValid(m_score->zoreduvDoc));
    EXPECT_EQ(m_score->zoreduvDoc->numPages(), 1);
    EXPECT_TRUE(viewShowsOnePage()) << "the view follows the new score";
    EXPECT_TRUE(scoreReadMessages().isEmpty()) << scoreReadMessages().join('\n').toStdString();
}

TEST_F(PythonScoreReadTest, AReadInsideTheRunsUndoStepUndoesBackToTheOldScore)
{
    const QVector<int> before = scoreReadFirstChord(*m_score, 0, 0);
    EXPECT_EQ(runCase(QStringLiteral("readWithStep"), { m_file }).toInt(), 0);
    ASSERT_EQ(m_score->NSystems(), 3);
    QString step;
    ASSERT_TRUE(m_score->UndoName(step));
    EXPECT_EQ(step, QStringLiteral("Partitur einlesen"));

    TSelection sel = m_view->selection();
    ASSERT_TRUE(m_score->Undo(sel));
    ASSERT_EQ(m_score->NSystems(), 2);
    EXPECT_EQ(m_score->System(0)->NStaves(), 2);
    EXPECT_EQ(scoreReadFirstChord(*m_score, 0, 0), before);
    ASSERT_TRUE(m_score->Redo(sel));
    EXPECT_EQ(scoreReadFirstChord(*m_score, 0, 0), m_otherChord);
}

TEST_F(PythonScoreReadTest, AHandWrittenScoreFileBringsItsEmbeddedFileAndTaggedLines)
{
    const QString file = m_dir.filePath(QStringLiteral("Markiert.zrdx"));
    const QByteArray xml = scoreReadFileBytes(QStringLiteral(ONDIVO_TEST_DATA_DIR "/scores/tagged-lines.xml"));
    ASSERT_FALSE(xml.isEmpty());
    ASSERT_TRUE(scoreReadZip(file, xml, { { QStringLiteral("bild.bin"), QByteArray("P\0\0Q\0", 5) } }));

    const QVariantMap r = runCase(QStringLiteral("taggedFile"), { file }).toMap();
    EXPECT_EQ(r.value("voices").toStringList(), QStringList{ "Melodie" });
    EXPECT_EQ(r.value("meter").toInt(), 768) << "6/8";
    const QVariantList chord = r.value("chord").toList();
    ASSERT_EQ(chord.size(), 3);
    EXPECT_EQ(chord[0].toInt(), 1) << "G major";
    EXPECT_EQ(chord[1].toList(), (QVariantList{ 6144, 16384, 0 })) << "a dotted quarter";
    EXPECT_EQ(chord[2].toString(), QStringLiteral("line"));
    EXPECT_EQ(r.value("multiBar").toList().value(2).toInt(), 3) << "the rest of three bars";
    EXPECT_EQ(r.value("file").toList(), (QVariantList{ 80, 0, 0, 81, 0 })) << "the embedded file, zero bytes included";
    // Lines on the chord, the tied eighth, its quarter and the rest; "3-5" goes from both.
    EXPECT_EQ(r.value("lines").toList(), (QVariantList{ 2, 1, 0, 0 }));
    EXPECT_EQ(r.value("afterTagged").toList(), (QVariantList{ 1, 0, 0, 0 }));
    ASSERT_EQ(m_score->NSystems(), 2);
    const NoteObj* eighth = m_score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(4);
    ASSERT_TRUE(eighth->IsChord());
    EXPECT_TRUE(static_cast<const NChord*>(eighth)->TieFlag(true)) << "the tie was read";
}

TEST_F(PythonScoreReadTest, AFileThatDoesNotReadLeavesTheScoreAsItWas)
{
    // A missing file, a text, a truncated container, a MusicXML file, and
    // a score text the reader refuses after parsing it (no namespace).
    const QString missing = m_dir.filePath(QStringLiteral("fehlt.zrdx"));
    const QString text = m_dir.filePath(QStringLiteral("Text.zrdx"));
    ASSERT_TRUE(scoreReadWriteFile(text, "kein Notenblatt"));
    const QString truncated = m_dir.filePath(QStringLiteral("Halb.zrdx"));
    const QByteArray whole = scoreReadFileBytes(m_file);
    ASSERT_TRUE(scoreReadWriteFile(truncated, whole.left(whole.size() / 2)));
    const QString musicXml = m_dir.filePath(QStringLiteral("Lied.musicxml"));
    ASSERT_TRUE(scoreReadWriteFile(musicXml, "<?xml version=\"1.0\"?><score-partwise/>"));
    QByteArray xml = scorezip::entry(m_file, QStringLiteral("score.xml"));
    const int ns = xml.indexOf(" xmlns=\"");
    ASSERT_GT(ns, 0);
    xml.remove(ns, xml.indexOf('"', ns + 8) + 1 - ns);
    const QString refused = m_dir.filePath(QStringLiteral("Ohne.zrdx"));
    ASSERT_TRUE(scoreReadZip(refused, xml));
    const QStringList files{ missing, text, truncated, musicXml, refused };

    makeUndoStep();
    const QList<const System*> systems{ m_score->System(0), m_score->System(1) };
    const QVector<int> chord = scoreReadFirstChord(*m_score, 0, 0);
    for (const char* function : { "read", "replace" }) {
        SCOPED_TRACE(function);
        scoreReadMessages().clear();
        ZoreduvImpl::instance()->setLastError(QString());
        const QVariantList r = runCase(QStringLiteral("readFails"), QStringList{ function } + files).toList();
        ASSERT_EQ(r.size(), files.size() + 1);
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(r[i].toList(), (QVariantList{ 0, 2 })) << files[i].toStdString();
        EXPECT_EQ(r.last().toList(), (QVariantList{ 0, 0, 0 })) << "no path, no text, no score";

        // The same system objects with the same music, the history kept.
        ASSERT_EQ(m_score->NSystems(), 2);
        EXPECT_EQ(m_score->System(0), systems[0]);
        EXPECT_EQ(m_score->System(1), systems[1]);
        EXPECT_EQ(scoreReadFirstChord(*m_score, 0, 0), chord);
        QString step;
        EXPECT_TRUE(m_score->UndoName(step));
        EXPECT_EQ(step, QStringLiteral("Stimmen färben"));
        EXPECT_FALSE(m_score->changeOpen);
        // The reason stays in the library: its last error names the last file.
        EXPECT_TRUE(ZoreduvImpl::instance()->lastError().contains(refused))
            << ZoreduvImpl::instance()->lastError().toStdString();
    }
}

TEST_F(PythonScoreReadTest, ReplacingAfterTheRunsUndoStepLeavesNoHistoryAndShowsTheNewScore)
{
    makeUndoStep();
    TSelection sel = m_view->selection();
    ASSERT_TRUE(m_score->Undo(sel));
    QString step;
    ASSERT_TRUE(m_score->RedoName(step)) << "a redo step as well";
    ASSERT_FALSE(m_score->zoreduvDoc->modified()) << "back where it was saved";
    QSignalSpy changed(m_score->zoreduvDoc, &ZoreduvDoc::si_docChanged);

    EXPECT_EQ(runCase(QStringLiteral("replace"), { m_file }).toList(), (QVariantList{ 0, 3 }));

    EXPECT_FALSE(m_score->UndoName(step)) << step.toStdString();
    EXPECT_FALSE(m_score->RedoName(step)) << step.toStdString();
    EXPECT_TRUE(m_score->UndoRedoSteps().isEmpty()) << m_score->UndoRedoSteps().join(", ").toStdString();
    EXPECT_EQ(m_score->pendingScoreCommand, nullptr);
    EXPECT_TRUE(m_score->zoreduvDoc->modified()) << "the document no longer matches its file";
    EXPECT_FALSE(m_score->changeOpen);
    EXPECT_EQ(changed.count(), 1) << "the run's end finishes the change over the whole score";
    ASSERT_EQ(m_score->NSystems(), 3);
    EXPECT_EQ(scoreReadFirstChord(*m_score, 0, 0), m_otherChord);
    EXPECT_EQ(m_score->zoreduvDoc->numPages(), 1);
    EXPECT_TRUE(viewShowsOnePage()) << "the view follows the new score";
}

} // namespace pyscorereadtest
