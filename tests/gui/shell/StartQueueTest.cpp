// The files that wait to be opened, with the program's own application
// object, kernel and GUI (the helper start_queue_helper): a first start with
// a recording and later starts that hand theirs over while the new-project
// dialog of an earlier one is up. Each file is offered once, in the order the
// files came, whichever way the dialog before it was closed, and afterwards
// the main window takes a user's input again. A file named relative to the
// folder of a later start is that folder's file.
#include "ChildProcess.h"
#include "QtPrinters.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QString kStartQueueHelper = QStringLiteral(ONDIVO_BIN_DIR "/start_queue_helper");

// Writes seconds of a quiet 440 Hz tone as a 16-bit mono WAV file.
bool startQueueWriteWav(const QString& path, int seconds = 1)
{
    const int rate = 8000;
    QByteArray samples;
    for (int i = 0; i < rate * seconds; ++i) {
        const qint16 v = qint16(3000 * std::sin(2 * M_PI * 440.0 * i / rate));
        samples.append(char(v & 0xff));
        samples.append(char((v >> 8) & 0xff));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), samples.size());
    return out.status() == QDataStream::Ok;
}

// The program's first instance in a home of its own, and the later starts
// that hand a file over to it. Every start shares the home, so that they
// find each other.
class StartQueueRun
{
public:
    StartQueueRun()
    {
        m_env = testsupport::privateHomeEnvironment(m_home.path());
    }

    // A recording of that name (a path in the home) that lasts seconds; its
    // path.
    QString recording(const QString& name, int seconds = 1)
    {
        const QString path = m_home.filePath(name);
        EXPECT_TRUE(startQueueWriteWav(path, seconds)) << path.toStdString();
        return path;
    }

    // A folder of that name in the home, as a process started from it sees
    // it (a linked temporary folder resolved).
    QString folder(const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(m_home.filePath(name)));
        return QDir(m_home.filePath(name)).canonicalPath();
    }

    // The first start with the file, made from folder when one is given.
    ::testing::AssertionResult startWith(const QString& file, const QString& folder = QString())
    {
        if (!m_home.isValid() || !QFile::exists(kStartQueueHelper))
            return ::testing::AssertionFailure() << "no home or no helper " << kStartQueueHelper.toStdString();
        m_first.process().setWorkingDirectory(folder);
        m_first.start(kStartQueueHelper, {file}, m_env);
        if (m_first.waitForLine(QStringLiteral("FIRST")).isEmpty())
            return ::testing::AssertionFailure() << "the first start said: " << said();
        return ::testing::AssertionSuccess();
    }

    // A later start with the file, which hands it over and ends; made from
    // folder when one is given.
    ::testing::AssertionResult handOver(const QString& file, const QString& folder = QString())
    {
        testsupport::ChildProcess later;
        later.process().setWorkingDirectory(folder);
        later.start(kStartQueueHelper, {file}, m_env);
        const int code = later.finish(60000);
        if (code != 0 || !later.lines().contains(QStringLiteral("HANDED")))
            return ::testing::AssertionFailure()
                   << "the later start ended with " << code << ": " << later.lines().join('|').toStdString();
        return ::testing::AssertionSuccess();
    }

    // Waits for the new-project dialog of the recording, named in its title.
    ::testing::AssertionResult offers(const QString& name)
    {
        return saysLine(QStringLiteral("MODAL CreateRecogDocDlg Neues Projekt aus Audio-Datei \u2013 ") + name);
    }

    // Waits for the new-project dialog of the recording to go.
    ::testing::AssertionResult closes(const QString& name)
    {
        return saysLine(QStringLiteral("GONE CreateRecogDocDlg Neues Projekt aus Audio-Datei \u2013 ") + name);
    }

    // Waits for the line.
    ::testing::AssertionResult saysLine(const QString& expected)
    {
        if (m_first.waitForLine(expected, 60000) != expected)
            return ::testing::AssertionFailure() << "waited for \"" << expected.toStdString()
                                                 << "\"; the program said: " << said();
        return ::testing::AssertionSuccess();
    }

    // Waits for a dialog of the class (the prefix) to go; its title must end
    // with what.
    ::testing::AssertionResult gone(const QString& prefix, const QString& what)
    {
        const QString line = m_first.waitForLine(prefix, 60000);
        if (line.isEmpty() || !line.endsWith(what))
            return ::testing::AssertionFailure() << "waited for " << what.toStdString() << " to go, came \""
                                                 << line.toStdString() << "\"; the program said: " << said();
        return ::testing::AssertionSuccess();
    }

    void send(const QString& command)
    {
        m_first.process().write((command + QLatin1Char('\n')).toUtf8());
        m_first.process().waitForBytesWritten(5000);
    }

    QString waitForLine(const QString& prefix, int timeoutMs = 60000) { return m_first.waitForLine(prefix, timeoutMs); }

    // The lines of the first start that begin with prefix.
    QStringList linesWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : m_first.lines()) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

    std::string said() const { return m_first.lines().join(QLatin1Char('|')).toStdString(); }

    // The main window takes a user's clicks: the "Datei" menu opens, and the
    // start page's open button brings up its file dialog, which is then
    // cancelled.
    ::testing::AssertionResult takesClicks()
    {
        send(QStringLiteral("click menu"));
        if (m_first.waitForLine(QStringLiteral("TOOK menu"), 30000).isEmpty())
            return ::testing::AssertionFailure() << "the menu did not open on a click; the program said: " << said();
        send(QStringLiteral("click open"));
        if (m_first.waitForLine(QStringLiteral("TOOK open"), 30000).isEmpty())
            return ::testing::AssertionFailure() << "the open button took no click; the program said: " << said();
        const QString dialog = m_first.waitForLine(QStringLiteral("MODAL "), 30000);
        if (!dialog.startsWith(QStringLiteral("MODAL QFileDialog")))
            return ::testing::AssertionFailure() << "the open button's file dialog did not come: \""
                                                 << dialog.toStdString() << "\"; " << said();
        send(QStringLiteral("reject"));
        return gone(QStringLiteral("GONE QFileDialog"), QString());
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    testsupport::ChildProcess m_first;
};

} // namespace

// However the new-project dialog is closed (an Escape through the window
// system, which gives a key sent to any of the program's windows to the
// window with the keyboard; an Escape given to the dialog at once or through
// the event queue, as automation and accessibility tools deliver keys; or
// its reject()), the file that waited for it is offered next, a file handed
// over afterwards as well, and the main window takes clicks.
TEST(StartQueue, AClosedDialogLeavesTheNextFileOfferedAndTheWindowTakingInput)
{
    for (const char* close : {"escape-key", "escape-send", "escape-post", "reject"}) {
        SCOPED_TRACE(close);
        StartQueueRun run;
        const QString a = run.recording(QStringLiteral("a.wav"));
        const QString b = run.recording(QStringLiteral("b.wav"));
        const QString c = run.recording(QStringLiteral("c.wav"));
        ASSERT_TRUE(run.startWith(a));
        ASSERT_TRUE(run.offers(QStringLiteral("a.wav")));
        ASSERT_TRUE(run.handOver(b));
        run.send(QString::fromLatin1(close));
        ASSERT_TRUE(run.closes(QStringLiteral("a.wav")));
        ASSERT_TRUE(run.offers(QStringLiteral("b.wav")));
        run.send(QString::fromLatin1(close));
        ASSERT_TRUE(run.closes(QStringLiteral("b.wav")));
        ASSERT_TRUE(run.handOver(c));
        ASSERT_TRUE(run.offers(QStringLiteral("c.wav")));
        run.send(QString::fromLatin1(close));
        ASSERT_TRUE(run.closes(QStringLiteral("c.wav")));
        EXPECT_TRUE(run.takesClicks());
        EXPECT_TRUE(run.linesWith(QStringLiteral("ERROR")).isEmpty()) << run.said();
        EXPECT_TRUE(run.linesWith(QStringLiteral("OPENED")).isEmpty()) << run.said();
    }
}

// Escape pressed in the first file's dialog and held: its repeats do not
// close the next file's dialog, which comes while the key is down; letting
// the key go does (the X server holds a key whose release a tool sent to the
// closed dialog, and gives a new press of it only as that release). Held
// again in the main window, its repeats do not close the menu opened
// meanwhile, nor does its release; a new press does.
TEST(StartQueue, AHeldEscapeLeavesTheNextDialogUpUntilLetGo)
{
    StartQueueRun run;
    const QString a = run.recording(QStringLiteral("a.wav"));
    const QString b = run.recording(QStringLiteral("b.wav"));
    ASSERT_TRUE(run.startWith(a));
    ASSERT_TRUE(run.offers(QStringLiteral("a.wav")));
    ASSERT_TRUE(run.handOver(b));
    run.send(QStringLiteral("escape-down"));
    ASSERT_TRUE(run.closes(QStringLiteral("a.wav")));
    ASSERT_TRUE(run.offers(QStringLiteral("b.wav")));
    run.send(QStringLiteral("escape-repeat"));
    run.send(QStringLiteral("where"));
    EXPECT_TRUE(run.saysLine(QStringLiteral("UP CreateRecogDocDlg Neues Projekt aus Audio-Datei \u2013 b.wav")));
    EXPECT_TRUE(run.saysLine(QStringLiteral("POPUP none")));
    run.send(QStringLiteral("escape-up"));
    ASSERT_TRUE(run.closes(QStringLiteral("b.wav")));

    run.send(QStringLiteral("escape-down"));
    run.send(QStringLiteral("click menu-stays"));
    ASSERT_TRUE(run.saysLine(QStringLiteral("TOOK menu")));
    run.send(QStringLiteral("escape-repeat"));
    run.send(QStringLiteral("where"));
    EXPECT_TRUE(run.saysLine(QStringLiteral("POPUP QMenu")));
    run.send(QStringLiteral("escape-up"));
    run.send(QStringLiteral("where"));
    EXPECT_TRUE(run.saysLine(QStringLiteral("POPUP QMenu")));
    run.send(QStringLiteral("escape-key"));
    run.send(QStringLiteral("where"));
    EXPECT_TRUE(run.saysLine(QStringLiteral("POPUP none")));
    EXPECT_TRUE(run.linesWith(QStringLiteral("ERROR")).isEmpty()) << run.said();
}

// Several files handed over, one while the first file's dialog is up and
// two while a later one's is: every file is offered once, in the order the
// files came; the one answered opens as a project.
TEST(StartQueue, EveryFileHandedOverIsOfferedOnceInTheOrderItCame)
{
    StartQueueRun run;
    QStringList files;
    for (const char* name : {"eins.wav", "zwei.wav", "drei.wav", "vier.wav", "fuenf.wav"})
        files.append(run.recording(QString::fromLatin1(name)));
    ASSERT_TRUE(run.startWith(files.at(0)));
    ASSERT_TRUE(run.offers(QStringLiteral("eins.wav")));
    ASSERT_TRUE(run.handOver(files.at(1)));
    run.send(QStringLiteral("reject"));
    ASSERT_TRUE(run.offers(QStringLiteral("zwei.wav")));
    ASSERT_TRUE(run.handOver(files.at(2)));
    ASSERT_TRUE(run.handOver(files.at(3)));
    run.send(QStringLiteral("piano"));
    ASSERT_FALSE(run.waitForLine(QStringLiteral("OPENED ")).isEmpty()) << run.said();
    ASSERT_TRUE(run.offers(QStringLiteral("drei.wav")));
    run.send(QStringLiteral("reject"));
    ASSERT_TRUE(run.offers(QStringLiteral("vier.wav")));
    run.send(QStringLiteral("reject"));
    ASSERT_TRUE(run.closes(QStringLiteral("vier.wav")));
    // With nothing waiting a later file is offered at once.
    ASSERT_TRUE(run.handOver(files.at(4)));
    ASSERT_TRUE(run.offers(QStringLiteral("fuenf.wav")));
    run.send(QStringLiteral("reject"));
    ASSERT_TRUE(run.closes(QStringLiteral("fuenf.wav")));

    QStringList offered;
    for (const QString& line : run.linesWith(QStringLiteral("MODAL CreateRecogDocDlg ")))
        offered.append(line.section(QLatin1Char(' '), -1));
    EXPECT_EQ(offered, QStringList({QStringLiteral("eins.wav"), QStringLiteral("zwei.wav"), QStringLiteral("drei.wav"),
                                    QStringLiteral("vier.wav"), QStringLiteral("fuenf.wav")}))
        << run.said();
    EXPECT_EQ(run.linesWith(QStringLiteral("OPENED ")), QStringList(QStringLiteral("OPENED ") + files.at(1)))
        << run.said();
    EXPECT_TRUE(run.linesWith(QStringLiteral("ERROR")).isEmpty()) << run.said();
}

// The program runs from one folder and a later start from another names its
// recording relative to its own folder, where the program's folder holds a
// recording of the same name too. The later start's recording is opened; its
// score and MIDI exports propose absolute paths beside it and write there as
// proposed; the recent files and the start page hold its absolute path.
TEST(StartQueue, ARelativeNameHandedOverOpensTheRecordingInTheFolderOfItsStart)
{
    StartQueueRun run;
    const QString x = run.folder(QStringLiteral("x"));
    const QString y = run.folder(QStringLiteral("y"));
    run.recording(QStringLiteral("x/a.wav"));
    run.recording(QStringLiteral("x/b.wav"), 1);
    run.recording(QStringLiteral("y/b.wav"), 3);
    ASSERT_TRUE(run.startWith(QStringLiteral("a.wav"), x));
    ASSERT_TRUE(run.offers(QStringLiteral("a.wav")));
    run.send(QStringLiteral("reject"));
    ASSERT_TRUE(run.closes(QStringLiteral("a.wav")));

    ASSERT_TRUE(run.handOver(QStringLiteral("b.wav"), y));
    ASSERT_TRUE(run.offers(QStringLiteral("b.wav")));
    run.send(QStringLiteral("piano"));
    EXPECT_EQ(run.waitForLine(QStringLiteral("OPENED ")), QStringLiteral("OPENED ") + y + QStringLiteral("/b.wav"))
        << run.said();
    run.send(QStringLiteral("facts"));
    ASSERT_TRUE(run.saysLine(QStringLiteral("FACTS END")));
    // The three-second recording of the later start's folder, not the
    // one-second one of the program's (the analysis may end a frame early).
    const QStringList duration = run.linesWith(QStringLiteral("DURATION "));
    ASSERT_EQ(duration.size(), 1) << run.said();
    EXPECT_GT(duration.first().section(QLatin1Char(' '), 1).toDouble(), 2.5) << run.said();
    EXPECT_LE(duration.first().section(QLatin1Char(' '), 1).toDouble(), 3.0) << run.said();
    EXPECT_EQ(run.linesWith(QStringLiteral("SCORE-EXPORT ")),
              QStringList(QStringLiteral("SCORE-EXPORT ") + y + QStringLiteral("/b.zrdx")));
    EXPECT_EQ(run.linesWith(QStringLiteral("MIDI-EXPORT ")),
              QStringList(QStringLiteral("MIDI-EXPORT ") + y + QStringLiteral("/b.mid")));
    // The recording heads the recent files (the examples follow); every
    // entry, on the start page as well, is an absolute path.
    const QStringList recent = run.linesWith(QStringLiteral("RECENT "));
    ASSERT_FALSE(recent.isEmpty()) << run.said();
    EXPECT_EQ(recent.first(), QStringLiteral("RECENT ") + y + QStringLiteral("/b.wav"));
    const QStringList startPage = run.linesWith(QStringLiteral("START-PAGE "));
    EXPECT_TRUE(startPage.contains(QStringLiteral("START-PAGE ") + y + QStringLiteral("/b.wav"))) << run.said();
    for (const QString& line : recent + startPage)
        EXPECT_TRUE(QDir::isAbsolutePath(line.section(QLatin1Char(' '), 1))) << line.toStdString();

    // "Exportieren" on the assistant's export page writes the proposed file.
    run.send(QStringLiteral("export-score"));
    EXPECT_EQ(run.waitForLine(QStringLiteral("TEXT ")), QStringLiteral("TEXT Datei 'b.zrdx' erfolgreich exportiert."))
        << run.said();
    run.send(QStringLiteral("reject"));
    run.send(QStringLiteral("where"));
    ASSERT_EQ(run.waitForLine(QStringLiteral("UP ")), QStringLiteral("UP none")) << run.said();
    EXPECT_GT(QFileInfo(y + QStringLiteral("/b.zrdx")).size(), 0);

    // The MIDI export's dialog, answered with its OK, writes the proposed file.
    run.send(QStringLiteral("export-midi"));
    ASSERT_FALSE(run.waitForLine(QStringLiteral("MODAL MidiExportDlg")).isEmpty()) << run.said();
    run.send(QStringLiteral("accept"));
    run.send(QStringLiteral("where"));
    EXPECT_EQ(run.waitForLine(QStringLiteral("UP ")), QStringLiteral("UP none")) << run.said();
    QFile midi(y + QStringLiteral("/b.mid"));
    ASSERT_TRUE(midi.open(QIODevice::ReadOnly)) << run.said();
    EXPECT_EQ(midi.read(4), QByteArray("MThd"));
    EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("/b.zrdx")));
    EXPECT_FALSE(QFileInfo::exists(x + QStringLiteral("/b.mid")));
    EXPECT_TRUE(run.linesWith(QStringLiteral("ERROR")).isEmpty()) << run.said();
}
