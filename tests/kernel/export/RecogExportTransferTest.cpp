// Delivering the export score: writing the score file (and the formats that
// cannot be written yet), and handing it to the notation program, played by
// the stand-in peer program of the inter-program message tests.
#include "../../vezEdaviv/ipc/OndIPCTestSupport.h"
#include "ScoreReadBack.h"
#include "TranscriptionText.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "drawobj/CLineObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "export/NotationProgram.h"
#include "export/RecogExport.h"
#include "ipc/OndIPCZovadavClient.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"

#include "MidiTestLockedFolder.h"
#include "QStringPrint.h"
#include "RequiredTools.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopedPointer>
#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

using VezEdaviv::OndIPCClient;
using VezEdaviv::OndIPCCommand;

namespace {

// A transcription of two bars in 4/4 on a treble and a bass staff: a melody
// of five tones over two bass tones, none tied over a barline.
const char* const kRecogExportTransferPiece = "staves treble bass\n"
                                              "voice 0: 72@0-1/4 74@1/4-1/2 76@1/2-1 77@1-3/2 79@3/2-2\n"
                                              "voice 1: 48@0-1 43@1-2";

const QVector<int> recogExportTransferMelody {72, 74, 76, 77, 79};
const QVector<int> recogExportTransferBass {48, 43};

QString recogExportTransferInternalError()
{
    return QStringLiteral("Interner Fehler: Export-Dokument ist nicht auf dem neuesten Stand.");
}

class RecogExportTransfer : public ondIPCTest::RegistryFixture
{
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Temporary folders of the transfer go to a folder of this test only.
        m_oldTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        m_tmp = m_dir.path() + QStringLiteral("/tmp");
        m_out = m_dir.path() + QStringLiteral("/out");
        m_seen = m_dir.path() + QStringLiteral("/seen");
        ASSERT_TRUE(QDir().mkpath(m_tmp));
        ASSERT_TRUE(QDir().mkpath(m_out));
        ASSERT_TRUE(QDir().mkpath(m_seen));
        qputenv("TMPDIR", m_tmp.toLocal8Bit());
        ASSERT_EQ(QDir::tempPath(), QDir::cleanPath(m_tmp));

        transcriptiontext::fill(m_doc, QString::fromLatin1(kRecogExportTransferPiece));
        RecogExportSettings settings;
        settings.fileName = m_out + QStringLiteral("/Stück");
        settings.title = QStringLiteral("Kleines Stück");
        settings.harmonies = false;
        m_export.setSettings(settings);
        ASSERT_NE(m_export.updateExportDoc(&m_doc), nullptr);
        ASSERT_FALSE(m_export.needsUpdate());
    }

    void TearDown() override
    {
        QLocalServer::removeServer(OndIPCClient::serverName(program(), m_version));
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
        RegistryFixture::TearDown();
    }

    static QString program() { return QString::fromLatin1(NotationProgram::registryName); }

    // The settings of the built document with some fields changed (and the
    // document still current when they do not change the score).
    void changeSettings(const std::function<void(RecogExportSettings&)>& change)
    {
        RecogExportSettings settings = m_export.settings();
        change(settings);
        m_export.setSettings(settings);
    }

    // The files and folders in the temporary folder: none after every transfer
    // (the local sockets of the peers that lie there too are left out).
    QStringList tmpEntries() const
    {
        return QDir(m_tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // What the peer recorded (command numbers and arguments), then ends it.
    QStringList peerRecords()
    {
        VezEdaviv::OndIPCZovadavClient client(program(), m_version);
        if (!client.tryConnect())
            return {QStringLiteral("no connection: ") + client.lastError()};
        OndIPCCommand report;
        report.command = 90;
        if (!client.sendCommand(report))
            return {QStringLiteral("no report: ") + client.lastError()};
        QStringList records;
        for (const QVariant& v : report.values)
            records << v.toString();
        OndIPCCommand quit;
        quit.command = 99;
        client.sendCommand(quit);
        return records;
    }

    void expectMusic(const ZoreduvDoc& doc)
    {
        const auto pitches = scorereadback::pitchesByVoice(doc);
        ASSERT_EQ(pitches.size(), 2) << "voices with notes";
        EXPECT_EQ(pitches.first(), recogExportTransferMelody);
        EXPECT_EQ(pitches.last(), recogExportTransferBass);
        EXPECT_EQ(doc.numBars(), 2);
    }

    Zoreduv m_library;
    RecogDoc m_doc;
    RecogExport m_export {&m_library};
    QString m_tmp;
    QString m_out;
    QString m_seen;
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};

} // namespace

TEST_F(RecogExportTransfer, RefusalsLeaveNoFileBehind)
{
    struct Case {
        const char* what;
        std::function<void(RecogExportSettings&)> change;
        QString message;
    };
    const Case cases[] = {
        {"changed title, no rebuild", [](RecogExportSettings& s) { s.title = QStringLiteral("Anders"); },
         recogExportTransferInternalError()},
        {"changed page, no rebuild", [](RecogExportSettings& s) { s.landscape = true; },
         recogExportTransferInternalError()},
        {"no file name", [](RecogExportSettings& s) { s.fileName.clear(); },
         QStringLiteral("Fehler: Keine Datei angegeben.")},
        {"file name without folder", [](RecogExportSettings& s) { s.fileName = QStringLiteral("Stück"); },
         QStringLiteral("Fehler: Der Dateiname muss eine Pfadangabe enthalten.")},
        {"folder relative to the working folder",
         [](RecogExportSettings& s) { s.fileName = QStringLiteral("noten/Stück"); },
         QStringLiteral("Fehler: Der Dateiname muss eine Pfadangabe enthalten.")},
    };
    const RecogExportSettings built = m_export.settings();
    for (const Case& c : cases) {
        m_export.setSettings(built);
        changeSettings(c.change);
        QString message;
        EXPECT_FALSE(m_export.exportScore(nullptr, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        if (c.message == recogExportTransferInternalError()) {
            message.clear();
            EXPECT_FALSE(m_export.transferScore(nullptr, message)) << c.what;
            EXPECT_EQ(message, c.message) << c.what;
        }
    }
    EXPECT_TRUE(QDir(m_out).isEmpty());
    EXPECT_TRUE(tmpEntries().isEmpty());

    // Never built: the same internal error.
    RecogExport fresh(&m_library);
    QString message;
    EXPECT_FALSE(fresh.exportScore(nullptr, message));
    EXPECT_EQ(message, recogExportTransferInternalError());
    EXPECT_FALSE(fresh.transferScore(nullptr, message));
    EXPECT_EQ(message, recogExportTransferInternalError());
}

TEST_F(RecogExportTransfer, ScoreFileIsWrittenAndReopens)
{
    // Fields that do not shape the score keep the document current.
    changeSettings([&](RecogExportSettings& s) { s.fileName = m_out + QStringLiteral("/Stück.zrdx"); });
    changeSettings([](RecogExportSettings& s) { s.takeExtension(); });
    const QString path = m_out + QStringLiteral("/Stück.zrdx");
    ASSERT_EQ(m_export.settings().filePath(), path);
    ASSERT_FALSE(m_export.needsUpdate());

    // Twice: the second export replaces the first file.
    for (int round = 0; round < 2; ++round) {
        QString message;
        ASSERT_TRUE(m_export.exportScore(nullptr, message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(QDir(m_out).entryList(QDir::Files), QStringList {QStringLiteral("Stück.zrdx")}) << round;

        ZoreduvDoc* reopened = m_library.openDoc(path);
        ASSERT_NE(reopened, nullptr) << m_library.lastError().toStdString();
        expectMusic(*reopened);
        m_library.closeDoc(reopened);
    }
    // The export document keeps its own (empty) path: it was saved as a copy.
    EXPECT_EQ(m_library.findDoc(path), nullptr);
    EXPECT_FALSE(m_export.needsUpdate());
}

TEST_F(RecogExportTransfer, LibraryFailuresGiveTheLibraryText)
{
    // A folder that does not exist.
    changeSettings([&](RecogExportSettings& s) { s.fileName = m_out + QStringLiteral("/fehlt/Stück"); });
    QString message;
    EXPECT_FALSE(m_export.exportScore(nullptr, message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(message, m_library.lastError());

    // MusicXML goes through the library's export, which fails with its own
    // text when the library has no Python (here: a Python home that does not exist).
    m_library.setSpecialDir(Zoreduv::SpecialDirPythonHome, m_out + QStringLiteral("/no-python"));
    for (int subformat = 0; subformat < 3; ++subformat) {
        changeSettings([&](RecogExportSettings& s) {
            s.fileName = m_out + QStringLiteral("/Stück");
            s.format = RecogExportSettings::MusicXmlFormat;
            s.subformats[RecogExportSettings::MusicXmlFormat] = subformat;
        });
        message.clear();
        EXPECT_FALSE(m_export.exportScore(nullptr, message)) << subformat;
        EXPECT_EQ(message, m_library.lastError()) << subformat;
        EXPECT_TRUE(message.contains(QStringLiteral("MusicXML"))) << message.toStdString();
    }
    EXPECT_TRUE(QDir(m_out).isEmpty());

    // With the runtime's own Python the same export writes its file.
    m_library.setSpecialDir(Zoreduv::SpecialDirPythonHome, QString());
    message.clear();
    EXPECT_TRUE(m_export.exportScore(nullptr, message)) << message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_export.settings().filePath())) << m_export.settings().filePath().toStdString();
}

// A MusicXML export of a score with what MusicXML has no place for (a line
// drawn at a note) is written all the same; the message says what was not
// kept. The same score without it gives no message.
TEST_F(RecogExportTransfer, MusicXmlSaysWhatItDidNotKeep)
{
    changeSettings([&](RecogExportSettings& s) {
        s.fileName = m_out + QStringLiteral("/Stück");
        s.format = RecogExportSettings::MusicXmlFormat;
        s.subformats[RecogExportSettings::MusicXmlFormat] = 0;
    });
    ASSERT_FALSE(m_export.needsUpdate());
    const QString path = m_export.settings().filePath();
    QString message = QStringLiteral("alt");
    ASSERT_TRUE(m_export.exportScore(nullptr, message)) << message.toStdString();
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    Score* score = ZoreduvDoc::score(m_export.exportDoc());
    ASSERT_NE(score, nullptr);
    NoteObj* chord = nullptr;
    for (int s = 0; s < score->NSystems() && !chord; ++s) {
        VozOvudo* voice = score->System(s)->GetStave(0)->GetVoice(0);
        for (int i = 0; i < voice->NNoteObjs() && !chord; ++i)
            if (voice->GetNoteObj(i)->IsChord())
                chord = voice->GetNoteObj(i);
    }
    ASSERT_NE(chord, nullptr);
    chord->InsertDrawObj(new CLineObj(chord));
    score->UpdateScoreNode(6);
    QFile::remove(path);
    ASSERT_TRUE(m_export.exportScore(nullptr, message)) << message.toStdString();
    EXPECT_EQ(message.toStdString(), "Die Datei wurde geschrieben; nicht übernommen: 1 Zeichenobjekt an Noten");
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST_F(RecogExportTransfer, PdfGoesThroughTheViewOnly)
{
    changeSettings([](RecogExportSettings& s) { s.format = RecogExportSettings::PdfFormat; });
    const QString path = m_export.settings().filePath();
    ASSERT_TRUE(path.endsWith(QStringLiteral(".pdf")));

    // Without a score view there is no PDF: a clear message, no file at all
    // (the score library, which would write its own format, is not asked).
    QString message;
    EXPECT_FALSE(m_export.exportScore(nullptr, message));
    EXPECT_EQ(message, QStringLiteral("Fehler: Der PDF-Export ist nicht verfügbar, weil die Partituransicht fehlt."));
    EXPECT_TRUE(QDir(m_out).isEmpty());

    // An older file of the name stays as it was.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    EXPECT_FALSE(m_export.exportScore(nullptr, message));
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files), QStringList {QFileInfo(path).fileName()});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
}

namespace recogexporttransfertest {

// The page count pdfinfo reads from a PDF file; -1 when it cannot read it.
int pdfPageCount(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(20000) || info.exitCode() != 0)
        return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace recogexporttransfertest

TEST_F(RecogExportTransfer, PdfThroughAScoreViewHasEveryPage)
{
    ONDIVO_REQUIRE_TOOLS("pdfinfo");
    changeSettings([](RecogExportSettings& s) { s.format = RecogExportSettings::PdfFormat; });
    const QString path = m_export.settings().filePath();
    ZoreduvView view;
    QString message;
    ASSERT_TRUE(m_export.exportScore(&view, message)) << message.toStdString();
    const int pages = m_export.exportDoc()->numPages();
    ASSERT_GE(pages, 1);
    EXPECT_EQ(pages, recogexporttransfertest::pdfPageCount(path));
    EXPECT_EQ(view.doc(), m_export.exportDoc());
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files), QStringList {QFileInfo(path).fileName()});
}

TEST_F(RecogExportTransfer, PdfThroughAScoreViewKeepsTheOldFileWhenTheFolderIsReadOnly)
{
    changeSettings([](RecogExportSettings& s) { s.format = RecogExportSettings::PdfFormat; });
    const QString path = m_export.settings().filePath();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    ZoreduvView view;
    QString message;
    bool ok = true;
    {
        MidiTestLockedFolder lock(m_out);
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ok = m_export.exportScore(&view, message);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(message.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
    EXPECT_EQ(QDir(m_out).entryList(QDir::Files), QStringList {QFileInfo(path).fileName()});
}

TEST_F(RecogExportTransfer, WithoutTheNotationProgram)
{
    QString message;
    EXPECT_FALSE(m_export.transferScore(nullptr, message));
    EXPECT_EQ(message, QStringLiteral("Fehler: Es ist kein Zovadav installiert (benötigt wird Version 8 oder höher)."));

    // Registered, but its executable cannot be started: the client's text.
    const QString notRunnable = m_dir.path() + QStringLiteral("/zovadav.exe");
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kein Programm");
    file.close();
    {
        QScopedPointer<QSettings> store(OndIPCClient::registrySettings(program(), QString()));
        store->setValue(QString::fromLatin1(OndIPCClient::serversKey), m_version);
        store->setValue(QString::fromLatin1(OndIPCClient::currentVersionKey), m_version);
        QScopedPointer<QSettings> versionStore(OndIPCClient::registrySettings(program(), m_version));
        versionStore->setValue(QString::fromLatin1(OndIPCClient::exePathKey), notRunnable);
    }
    message.clear();
    EXPECT_FALSE(m_export.transferScore(nullptr, message));
    EXPECT_EQ(message, QStringLiteral("Fehler beim Starten von 'zovadav %1'.").arg(m_version));
    EXPECT_TRUE(tmpEntries().isEmpty());
}

TEST_F(RecogExportTransfer, PeerGetsTheCommandOfItsProtocol)
{
    struct Case {
        int protocol;
        QString title;
        QString sentTitle;
        QString openCommand; // with "%1" for the path
    };
    const Case cases[] = {
        {17, QStringLiteral("Kleines Stück"), QStringLiteral("Kleines Stück"),
         QStringLiteral("16|QString:%1|QString:Kleines Stück")},
        {18, QStringLiteral("Kleines Stück"), QStringLiteral("Kleines Stück"),
         QStringLiteral("17|QString:%1|QString:Kleines Stück|bool:true|bool:true")},
        // No title: the program's own name stands in.
        {18, QString(), QStringLiteral("Ondivo pro-Import"),
         QStringLiteral("17|QString:%1|QString:Ondivo pro-Import|bool:true|bool:true")},
        {17, QString(), QStringLiteral("Ondivo pro-Import"), QStringLiteral("16|QString:%1|QString:Ondivo pro-Import")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        SCOPED_TRACE(c.sentTitle.toStdString());
        m_version = uniqueVersion();
        QDir(m_seen).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_seen));
        // The title shapes the score: the document is built again.
        changeSettings([&](RecogExportSettings& s) { s.title = c.title; });
        ASSERT_NE(m_export.updateExportDoc(&m_doc), nullptr);

        ondIPCTest::PeerProcess peer(m_configDir, program(), m_version,
                                     {QStringLiteral("--protocol=%1").arg(c.protocol),
                                      QStringLiteral("--copy-opened-to=") + m_seen});
        ASSERT_TRUE(peer.waitListening());

        QString message;
        ASSERT_TRUE(m_export.transferScore(nullptr, message)) << message.toStdString();
        EXPECT_TRUE(message.isEmpty());

        const QStringList records = peerRecords();
        ASSERT_EQ(records.size(), 2) << records.join(QLatin1Char('\n')).toStdString();
        const QString sentPath = records.first().section(QLatin1Char('|'), 1, 1).mid(8);
        EXPECT_EQ(records.first(), c.openCommand.arg(sentPath));
        // A file of its own in a private folder of the temporary folder.
        EXPECT_EQ(QFileInfo(sentPath).fileName(), QStringLiteral("temp0.zrdx"));
        EXPECT_EQ(QFileInfo(QFileInfo(sentPath).absolutePath()).absolutePath(), QDir::tempPath());
        // After the file was opened, the peer's window was raised.
        EXPECT_EQ(records.last(), QStringLiteral("14"));
        EXPECT_EQ(peer.finish(), 0);

        // What the peer read: the score, in a folder only its owner may enter.
        QFile perms(m_seen + QStringLiteral("/folder-permissions"));
        ASSERT_TRUE(perms.open(QIODevice::ReadOnly));
        EXPECT_EQ(perms.readAll().toInt(nullptr, 16),
                  int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                      | QFile::ExeUser));
        ZoreduvDoc* seen = m_library.openDoc(m_seen + QStringLiteral("/temp0.zrdx"));
        ASSERT_NE(seen, nullptr) << m_library.lastError().toStdString();
        expectMusic(*seen);
        m_library.closeDoc(seen);

        EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RecogExportTransfer, PeerThatRefusesOrDoesNotAnswer)
{
    struct Case {
        const char* what;
        QStringList options;
        QString message; // empty: the client's text, which names the program and version
    };
    const Case cases[] = {
        {"refusal", {QStringLiteral("--open-answer=1")},
         QStringLiteral("Unbekannter Fehler bei der Übernahme nach Zovadav.")},
        {"refusal, older protocol", {QStringLiteral("--open-answer=7"), QStringLiteral("--protocol=12")},
         QStringLiteral("Unbekannter Fehler bei der Übernahme nach Zovadav.")},
        {"no answer to the open request", {QStringLiteral("--open-answer=exit")}, QString()},
        {"no protocol version", {QStringLiteral("--protocol=-1")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_version = uniqueVersion();
        ondIPCTest::PeerProcess peer(m_configDir, program(), m_version, c.options);
        ASSERT_TRUE(peer.waitListening());

        QString message;
        EXPECT_FALSE(m_export.transferScore(nullptr, message));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler beim ")));
            EXPECT_TRUE(message.contains(QStringLiteral("'zovadav ") + m_version)) << message.toStdString();
        } else {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RecogExportTransfer, NotationProgramIsStartedThroughItsRegistration)
{
    // A file of the name the notation program gets, lying in the temporary
    // folder itself, is not touched.
    QFile foreign(m_tmp + QStringLiteral("/temp0.zrdx"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("fremd");
    foreign.close();
    {
        ondIPCTest::PeerProcess reg(m_configDir, program(), m_version, {QStringLiteral("--register-only")});
        ASSERT_EQ(reg.finish(), 0);
    }
    // The registered executable is started without arguments; the stand-in
    // takes its options from the environment it inherits.
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_configDir.toLocal8Bit());
    qputenv("ONDIVO_IPC_PEER_ARGS", QStringLiteral("--program=%1;--version=%2;--protocol=17;--quit-after-ms=30000")
                                        .arg(program(), m_version)
                                        .toLocal8Bit());
    QString message;
    const bool ok = m_export.transferScore(nullptr, message);
    qunsetenv("ONDIVO_IPC_PEER_ARGS");
    if (hadConfigHome)
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");

    ASSERT_TRUE(ok) << message.toStdString();
    const QStringList records = peerRecords();
    ASSERT_EQ(records.size(), 2) << records.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(records.first().startsWith(QStringLiteral("16|QString:"))) << records.first().toStdString();
    EXPECT_TRUE(records.first().endsWith(QStringLiteral("/temp0.zrdx|QString:Kleines Stück")));
    EXPECT_EQ(records.last(), QStringLiteral("14"));
    EXPECT_FALSE(records.first().contains(QStringLiteral("QString:") + foreign.fileName() + QLatin1Char('|')));
    EXPECT_EQ(tmpEntries(), QStringList {QStringLiteral("temp0.zrdx")});
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("fremd"));
}

TEST_F(RecogExportTransfer, NoPrivateFolderNoTransfer)
{
    ondIPCTest::PeerProcess peer(m_configDir, program(), m_version);
    ASSERT_TRUE(peer.waitListening());
    QString message;
    bool ok = true;
    {
        MidiTestLockedFolder lock(m_tmp);
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ok = m_export.transferScore(nullptr, message);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler: Der temporäre Ordner kann nicht angelegt werden: ")))
        << message.toStdString();
    EXPECT_TRUE(peerRecords().isEmpty()); // nothing was offered to the notation program
    EXPECT_TRUE(tmpEntries().isEmpty());
}

TEST_F(RecogExportTransfer, PdfTargetFolderThatCannotBeWritten)
{
    changeSettings([](RecogExportSettings& s) { s.format = RecogExportSettings::PdfFormat; });
    const QString path = m_export.settings().filePath();
    QString message;
    bool ok = true;
    {
        MidiTestLockedFolder lock(m_out);
        if (!lock.locked())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ok = m_export.exportScore(nullptr, message);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Fehler: Die Datei '%1' kann nicht geschrieben werden: ").arg(path)))
        << message.toStdString();
    EXPECT_TRUE(QDir(m_out).isEmpty());
}
