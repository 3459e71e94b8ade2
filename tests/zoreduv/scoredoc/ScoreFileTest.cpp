// The score file: saving and reopening, kept page objects and harmonies,
// hostile containers, failed saves, the document level and the kept XML tree.
#include "../drawobj/UnbuiltKindGuard.h"
#include "../fileformat/ScoreZipSupport.h"
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"
#include "drawobj/DrawObj.h"

#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "model/HarmonyObj.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/TPos.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

QStringList& scoreFileTestMessages()
{
    static QStringList messages;
    return messages;
}

void scoreFileTestCapture(const QString& text)
{
    scoreFileTestMessages().append(text);
}

// A score of the given systems in the text form, with a stave layout for
// every stave.
std::unique_ptr<Score> scoreFileTestScore(const QStringList& systemTexts)
{
    std::unique_ptr<Score> score(new Score);
    for (const QString& text : systemTexts) {
        System* sys = scoretext::system(text, score.get());
        sys->score = score.get();
        score->systems.append(sys);
        while (score->layout.NStaveLayouts() < sys->NStaves())
            score->layout.staveLayouts.append(new CStaveLayout(4));
    }
    score->layout.NumberUnnamedStaves();
    return score;
}

QByteArray scoreFileTestFreshTree(Score& score)
{
    score.UpdateScoreNode(6);
    return score.xmlTree.toByteArray();
}

QString scoreFileTestShapes(const Score& score)
{
    QString out;
    for (const System* sys : score.systems) {
        for (const Stave* stave : sys->staves) {
            for (const VozOvudo* voice : stave->voices)
                out += scoretext::shape(*voice).remove(QLatin1Char('\'')) + QLatin1Char('/');
        }
        out += QLatin1Char('#');
    }
    return out;
}

// Writes a zip with the given entries; data for an entry may be produced in
// repeated chunks so that large entries need little memory.
bool scoreFileTestWriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries, qint64 repeatLast = 1)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entries.at(i).first)))
            return false;
        const qint64 times = i == entries.size() - 1 ? repeatLast : 1;
        for (qint64 t = 0; t < times; ++t)
            file.write(entries.at(i).second);
        file.close();
    }
    zip.close();
    return true;
}

class ScoreFileTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        XmlStateTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        scoreFileTestMessages().clear();
        m_previous = ScoreFileContainer::setMessageHandler(&scoreFileTestCapture);
    }
    void TearDown() override
    {
        ScoreFileContainer::setMessageHandler(m_previous);
        XmlStateTest::TearDown();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The score.xml of a saved two-system score, for crafting files.
    QByteArray savedXml()
    {
        auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c4 d e f |"), QStringLiteral("g2 a2 |")});
        const QString file = path(QStringLiteral("base.zrdx"));
        EXPECT_TRUE(score->SaveScoreFile(file, -1, -1));
        return scorezip::entry(file, QStringLiteral("score.xml"));
    }

    QTemporaryDir m_dir;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

TEST_F(ScoreFileTest, AScoreSavesAndReopensEqual)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c4 d8 e8 f2 | <c e g>2. r4 | r1*2 || ; bass key:6 3/4 c,2. & r2 s4"),
                            QStringLiteral("alto 2/2 cis'1 |: des2 e4. f8t g8t a8t :| |.")});
    score->systems.at(0)->SetTempo(92.5f, 0);
    score->author = L"Anna";
    score->comment = L"Probe";
    auto* chord = dynamic_cast<NChord*>(score->systems.at(0)->GetStave(0)->GetVoice(0)->objects.at(2));
    ASSERT_NE(chord, nullptr);
    LyricSyllable verse;
    verse.text = QStringLiteral("Lied");
    verse.hyphen = true;
    chord->SetVerse(0, verse);

    const QString file = path(QStringLiteral("probe.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(file, -1, -1));
    const QByteArray before = scoreFileTestFreshTree(*score);

    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString())) << reopened.lastError.toStdString();
    EXPECT_TRUE(scoreFileTestMessages().isEmpty()) << scoreFileTestMessages().join('\n').toStdString();
    EXPECT_EQ(reopened.fileType, 11);
    EXPECT_FALSE(reopened.fileVersionNewer);
    EXPECT_EQ(reopened.pathName, file);
    // The tree kept from the file is what the reopened score writes afresh.
    const QByteArray kept = reopened.xmlTree.toByteArray();
    EXPECT_EQ(scoreFileTestFreshTree(reopened).toStdString(), kept.toStdString());
    EXPECT_EQ(kept.toStdString(), before.toStdString());
    EXPECT_EQ(scoreFileTestShapes(reopened), scoreFileTestShapes(*score));
    EXPECT_EQ(reopened.author, L"Anna");
    ASSERT_EQ(reopened.systems.size(), 2);
    EXPECT_EQ(reopened.systems.at(0)->tempo, QVector<float>{92.5f});
}

TEST_F(ScoreFileTest, PageObjectsHarmoniesGalleryAndEmbeddedFilesSurviveOpenAndSave)
{
    QByteArray xml = savedXml();
    ASSERT_FALSE(xml.isEmpty());
    const QByteArray pageObjects = "<pageObjects><drawObj><text x=\"0\" y=\"0\"><font face=\"Times New Roman\" height=\"12\"/>"
                                   "<content>Titel</content></text></drawObj><drawObj><metafile file=\"obj____1.wmf\" "
                                   "x=\"0\" y=\"0\" width=\"0\" height=\"0\"/></drawObj></pageObjects>";
    const QByteArray gallery = "<gallery><drawObj name=\"Stern\"><guitar x=\"0\" y=\"-8\" strings=\"/02220\"/></drawObj>"
                               "<drawObj name=\"Feld\"><richText file=\"obj____2.rtf\" fileHtml=\"obj____2.html\" "
                               "textFormat=\"rtf\" x=\"0\" y=\"0\" width=\"0\"/></drawObj></gallery>";
    const QByteArray harmony =
        "<harmony sourceInterpretation=\"jazz\" text=\"Dm7\"><tones base=\"2\"><tone degree=\"1\"/>"
        "<tone degree=\"3\" alteration=\"-1\"/><tone degree=\"5\"/><tone degree=\"7\" alteration=\"-1\"/></tones>"
        "<interpretation type=\"jazz\"><base degree=\"2\"/><info1>m7</info1><info2/><modulation key=\"0\" minor=\"0\"/>"
        "</interpretation><duration base=\"1/4\"/></harmony>";
    xml.replace("<systems>", gallery + pageObjects + "<systems>");
    const int objects = xml.indexOf("<noteObjects>") + int(qstrlen("<noteObjects>"));
    xml.insert(objects, harmony);
    const QString file = path(QStringLiteral("objects.zrdx"));
    ASSERT_TRUE(scoreFileTestWriteZip(file, {{QStringLiteral("score.xml"), xml},
                                {QStringLiteral("obj____1.wmf"), QByteArray("metafile")},
                                {QStringLiteral("obj____2.rtf"), QByteArray("{\\rtf}")},
                                {QStringLiteral("obj____2.html"), QByteArray("<p/>")}}));

    Score score;
    ASSERT_TRUE(score.LoadFile(file, QString())) << scoreFileTestMessages().join('\n').toStdString();
    ASSERT_EQ(score.embeddedFiles.size(), 2);
    EXPECT_EQ(score.embeddedFiles.at(1).htmlName, QStringLiteral("obj____2.html"));
    auto* harmonyObj = dynamic_cast<HarmonyObj*>(score.systems.at(0)->GetStave(0)->GetVoice(0)->objects.at(0));
    ASSERT_NE(harmonyObj, nullptr);
    EXPECT_EQ(harmonyObj->text, QStringLiteral("Dm7"));

    const QString saved = path(QStringLiteral("saved.zrdx"));
    ASSERT_TRUE(score.SaveScoreFile(saved, -1, -1));
    const QByteArray out = scorezip::entry(saved, QStringLiteral("score.xml"));
    const XmlNode savedRoot = XmlNode::parseString(out);
    const QByteArray compact = savedRoot.toByteArray(false);
    EXPECT_TRUE(compact.contains(harmony)) << compact.constData();
    // The gallery's objects are read and written by their kinds, with their names.
    const XmlNode savedGallery = savedRoot.child("gallery");
    ASSERT_EQ(savedGallery.childCount("drawObj"), 2) << compact.constData();
    EXPECT_STREQ(savedGallery.child(0).getAttribute("name"), "Stern");
    EXPECT_STREQ(savedGallery.child(0).child(0).name(), "guitar");
    EXPECT_STREQ(savedGallery.child(1).getAttribute("name"), "Feld");
    const XmlNode field = savedGallery.child(1).child("richText");
    ASSERT_FALSE(field.isEmpty()) << compact.constData();
    EXPECT_EQ(scorezip::entry(saved, QString::fromLatin1(field.getAttribute("file"))), QByteArray("{\\rtf}"));
    const XmlNode savedPageObjects = savedRoot.child("pageObjects");
    EXPECT_TRUE(savedPageObjects.toByteArray(false).contains("<content>Titel</content>")) << compact.constData();
    const XmlNode metafile = savedPageObjects.child(1).child("metafile");
    ASSERT_FALSE(metafile.isEmpty()) << compact.constData();
    EXPECT_EQ(scorezip::entry(saved, QString::fromLatin1(metafile.getAttribute("file"))), QByteArray("metafile"));

    // A full rebuild of the tree writes the same page objects, gallery and harmony.
    const QByteArray rebuilt = XmlNode::parseString(scoreFileTestFreshTree(score)).toByteArray(false);
    EXPECT_EQ(rebuilt.toStdString(), compact.toStdString());
}

TEST_F(ScoreFileTest, HostileAndDamagedContainersAreRefusedWithAMessage)
{
    const QByteArray xml = savedXml();
    struct Case
    {
        const char* name;
        QList<QPair<QString, QByteArray>> entries;
        qint64 repeatLast;
        const char* message;
    };
    const QByteArray zeros(1 << 20, '\0');
    const QList<Case> cases = {
        {"traversal", {{QStringLiteral("score.xml"), xml}, {QStringLiteral("../evil.wmf"), "x"}}, 1, "Unsafe entry name"},
        {"backslash", {{QStringLiteral("score.xml"), xml}, {QStringLiteral("a\\b.wmf"), "x"}}, 1, "Unsafe entry name"},
        {"absolute", {{QStringLiteral("score.xml"), xml}, {QStringLiteral("/etc/x.wmf"), "x"}}, 1, "Unsafe entry name"},
        {"noscore", {{QStringLiteral("other.xml"), xml}}, 1, "score.xml not found in"},
        {"damaged", {{QStringLiteral("score.xml"), "<score xmlns=\"x\"><systems>"}}, 1, "in line 1 column"},
        {"bomb", {{QStringLiteral("score.xml"), xml}, {QStringLiteral("obj____1.wmf"), zeros}}, 257, "entry too large"},
    };
    for (const Case& c : cases) {
        scoreFileTestMessages().clear();
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".zrdx"));
        ASSERT_TRUE(scoreFileTestWriteZip(file, c.entries, c.repeatLast)) << c.name;
        Score score;
        EXPECT_FALSE(score.LoadFile(file, QString())) << c.name;
        ASSERT_EQ(scoreFileTestMessages().size(), 1) << c.name;
        EXPECT_TRUE(scoreFileTestMessages().first().contains(QLatin1String(c.message)))
            << c.name << ": " << scoreFileTestMessages().first().toStdString();
        EXPECT_FALSE(score.lastError.isEmpty()) << c.name;
    }

    // A truncated archive.
    QFile whole(path(QStringLiteral("base.zrdx")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(path(QStringLiteral("cut.zrdx")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    scoreFileTestMessages().clear();
    Score score;
    EXPECT_FALSE(score.LoadFile(cut.fileName(), QString()));
    EXPECT_EQ(scoreFileTestMessages().size(), 1);

    // A namespace this reader does not know: the log is shown and the score cleared.
    QByteArray foreign = xml;
    foreign.replace("https://www.ondivo.org/ZrdXML/5.2", "urn:other");
    ASSERT_TRUE(scoreFileTestWriteZip(path(QStringLiteral("foreign.zrdx")), {{QStringLiteral("score.xml"), foreign}}));
    scoreFileTestMessages().clear();
    Score other;
    EXPECT_FALSE(other.LoadFile(path(QStringLiteral("foreign.zrdx")), QString()));
    ASSERT_EQ(scoreFileTestMessages().size(), 1);
    EXPECT_TRUE(scoreFileTestMessages().first().contains(QLatin1String("required string attribute \"xmlns\" lacking")));
    EXPECT_TRUE(scoreFileTestMessages().first().contains(QLatin1String("Error reading element 1: <score>")));
    EXPECT_TRUE(other.systems.isEmpty());
}

TEST_F(ScoreFileTest, AFailedSaveLeavesTheOldFile)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c1 |")});
    // A folder nobody may write into, even the system's administrator.
    const QString locked = QStringLiteral("/proc/version");
    QFile before(locked);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    EXPECT_FALSE(score->SaveScoreFile(locked, -1, -1));
    QFile after(locked);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);

    // A read-only folder of our own (meaningful when not run as administrator).
    const QString folder = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/old.zrdx");
    ASSERT_TRUE(score->SaveScoreFile(target, -1, -1));
    const QByteArray oldBytes = scorezip::entry(target, QStringLiteral("score.xml"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    const bool writable = probe.open(QIODevice::WriteOnly);
    if (writable) {
        probe.remove();
    } else {
        score->author = L"changed";
        EXPECT_FALSE(score->SaveScoreFile(target, -1, -1));
        EXPECT_EQ(scorezip::entry(target, QStringLiteral("score.xml")), oldBytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ScoreFileTest, OlderGenerationsAndPartialSaves)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c1 |"), QStringLiteral("d1 |"), QStringLiteral("e1 |"),
                            QStringLiteral("f1 |"), QStringLiteral("g1 |")});
    score->UpdateScoreNode(6);
    const QString part = path(QStringLiteral("part.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(part, 2, 3));
    const XmlNode partTree = XmlNode::parseString(scorezip::entry(part, QStringLiteral("score.xml")));
    EXPECT_EQ(partTree.child("systems").childCount(), 2);
    EXPECT_EQ(score->xmlTree.child("systems").childCount(), 5);

    score->fileType = 8;
    const QString old = path(QStringLiteral("old.zrdx"));
    ASSERT_TRUE(score->SaveScoreFile(old, -1, -1));
    const QByteArray oldXml = scorezip::entry(old, QStringLiteral("score.xml"));
    EXPECT_TRUE(oldXml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"));
    EXPECT_TRUE(oldXml.contains("ZrdXML/2.0"));
    // The kept tree is back in the current generation.
    EXPECT_TRUE(QByteArray(score->xmlTree.getAttribute("xmlns")).endsWith("5.2"));
    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(old, QString()));
    EXPECT_EQ(reopened.fileType, 8);
    // Read from an older generation, the kept tree is rebuilt in the current one.
    EXPECT_TRUE(QByteArray(reopened.xmlTree.getAttribute("xmlns")).endsWith("5.2"));
}

TEST_F(ScoreFileTest, SlursWithoutPointsAreShapedWhenTheOpeningEnds)
{
    // A slur element without its points over the first two notes: the reader asks for its shape,
    // which the opening computes once the systems stand.
    QByteArray xml = savedXml();
    const int heads = xml.indexOf("<heads>");
    ASSERT_GT(heads, 0);
    xml.insert(heads, "<drawObjects><drawObj><slur/><basic noteRange=\"1\"/></drawObj></drawObjects>");
    const QString file = path(QStringLiteral("slur.zrdx"));
    ASSERT_TRUE(scoreFileTestWriteZip(file, {{QStringLiteral("score.xml"), xml}}));
    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(file, QString())) << reopened.lastError.toStdString();
    EXPECT_FALSE(autoSlursPending());
    const NoteObj* owner = nullptr;
    const VozOvudo* voice = reopened.System(0)->GetStave(0)->GetVoice(0);
    for (int i = 0; i < voice->NNoteObjs() && !owner; ++i)
        if (voice->GetNoteObj(i)->NDrawObjs() > 0)
            owner = voice->GetNoteObj(i);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->GetDrawObj(0)->objType(), DrawObj::TypeSlur);
    EXPECT_NE(owner->GetDrawObj(0)->GetPos1().x(), INT_MIN) << "shaped";
}

TEST_F(ScoreFileTest, NamespaceVersionsSetGenerationAndNewerFlag)
{
    struct Case
    {
        const char* xmlns;
        bool ok;
        int mode;
        int fileType;
        bool newer;
    };
    const Case cases[] = {
        {"https://www.ondivo.org/ZrdXML/5.2", true, 6, 11, false},
        {"https://www.ondivo.org/ZrdXML/5.2/", true, 6, 11, false},
        {"https://www.ondivo.org/ZrdXML/5", true, 6, 11, false},
        {"https://www.ondivo.org/ZrdXML/5.2.0", true, 6, 11, false},
        {"https://www.ondivo.org/ZrdXML/5.3", true, 6, 11, true},
        {"https://www.ondivo.org/ZrdXML/5.10", true, 6, 11, true},
        {"https://www.ondivo.org/ZrdXML/7.1", true, 6, 11, true},
        {"https://www.ondivo.org/ZrdXML/1.0", true, 2, 6, false},
        {"https://www.ondivo.org/ZrdXML/2.1", true, 3, 8, false},
        {"https://www.ondivo.org/ZrdXML/3.0", true, 4, 9, false},
        {"https://www.ondivo.org/ZrdXML/4.0", true, 5, 10, false},
        {"HTTPS://WWW.ONDIVO.ORG/zrdxml/5.2", true, 6, 11, false},
        {"https://www.ondivo.org/ZrdXML/", false, 6, 0, false},
        {"https://www.ondivo.org/ZrdXML/x", false, 6, 0, false},
        {"https://www.ondivo.org/ZrdXML/0.9", false, 6, 0, false},
        {"urn:other/ZrdXML/5.2", false, 6, 0, false},
        {nullptr, false, 6, 0, false},
    };
    for (const Case& c : cases) {
        Score score;
        setXmlWriteMode(6);
        XmlNode root = XmlNode::createTopNode("score");
        if (c.xmlns)
            root.addAttribute("xmlns", c.xmlns);
        EXPECT_EQ(score.CheckNamespace(root, true), c.ok) << (c.xmlns ? c.xmlns : "none");
        EXPECT_EQ(xmlWriteMode(), c.mode) << (c.xmlns ? c.xmlns : "none");
        EXPECT_EQ(score.fileType, c.fileType) << (c.xmlns ? c.xmlns : "none");
        EXPECT_EQ(score.fileVersionNewer, c.newer) << (c.xmlns ? c.xmlns : "none");
    }
}

TEST_F(ScoreFileTest, DocumentLevelElements)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c1 |")});
    score->barNumbersAtSystems = true;
    score->barNumbersX = -3;
    score->useAutoPlacement = true;

    setXmlWriteMode(2);
    setLostFeatureCount(0);
    XmlNode root = XmlNode::createTopNode("score");
    ASSERT_EQ(score->WriteZRDX(root, nullptr), 1);
    // Mode 2: no edit options (counted), the encoding software opens a comment.
    EXPECT_TRUE(root.child("editOptions").isEmpty());
    EXPECT_GE(lostFeatureCount(), 1);
    EXPECT_TRUE(QByteArray(root.child("info").child("comment").text()).startsWith("Encoding software: "));
    EXPECT_TRUE(root.child("info").child("encodingSoftware").isEmpty());
    EXPECT_STREQ(root.child("barCount").getAttribute("x"), "-1.5");

    // Read back: "x" -1.5 gives -3 half units; a missing "atSystems" means at systems.
    Score other;
    XmlNode bc = root.child("barCount");
    bc.deleteAttribute("atSystems");
    ASSERT_EQ(other.ReadZRDX(root, nullptr, true), 0);
    EXPECT_EQ(other.barNumbersX, -3);
    EXPECT_TRUE(other.barNumbersAtSystems);
    EXPECT_EQ(other.fileType, 6);
    EXPECT_EQ(QString::fromStdWString(other.comment).left(19), QStringLiteral("Encoding software: "));

    // "gallery" before "layout" breaks the sequence; no "systems" is lacking.
    QBuffer log;
    log.open(QIODevice::ReadWrite);
    setXmlLogDevice(&log);
    XmlNode bad = XmlNode::parseString("<score xmlns=\"https://www.ondivo.org/ZrdXML/5.2\"><gallery/><layout/></score>");
    Score third;
    EXPECT_EQ(third.ReadZRDX(bad, nullptr, false), 2);
    EXPECT_TRUE(log.data().contains("predecessor of element <gallery> lacking"));
    setXmlLogDevice(nullptr);
}

TEST_F(ScoreFileTest, SystemReaderRepairsTheTree)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c1 | ; bass c1 |")});
    score->UpdateScoreNode(6);
    XmlNode system = score->SystemNode(0);
    XmlNode staves = system.child("staves");
    // Swap the staves, repeat the first one and give odd values.
    staves.attachChild(staves.child(1), 0);
    staves.attachChild(XmlNode::parseString(staves.child(1).toByteArray()), -1);
    system.updateAttribute("tempo", "0 800");
    system.updateAttribute("instrNotation", "medium");
    XmlNode settings = staves.child(0).child("voices").child(0).child("lyricsSettings");
    settings.updateAttribute("firstLine", "60");
    settings.deleteAttribute("lineDist");

    System read(score.get(), System::KindEmpty);
    EXPECT_FALSE(read.ReadZRDX(system, nullptr, false));
    ASSERT_EQ(read.NStaves(), 2);
    EXPECT_EQ(read.GetStave(0)->layoutIndex, 0);
    EXPECT_EQ(read.GetStave(1)->layoutIndex, 1);
    EXPECT_EQ(staves.childCount(), 2);
    EXPECT_EQ(read.tempo, (QVector<float>{120.0f, 720.0f}));
    EXPECT_STREQ(system.getAttribute("tempo"), "120 720");
    EXPECT_EQ((read.flags & System::InstrNotationMask) >> 4, 2u);
    const VozOvudo* bassVoice = read.GetStave(1)->GetVoice(0);
    EXPECT_EQ(bassVoice->firstLine, 100);
    EXPECT_EQ(bassVoice->lineDist, 3);

    // The tree now holds the staves in model order: written afresh, equal.
    XmlNode again = XmlNode::createTopNode("systems");
    read.WriteZRDX(again, nullptr, -1, -1, -1, -1, -1);
    XmlNode reread = again.child(0);
    XmlNode bassSettings = staves.child(1).child("voices").child(0).child("lyricsSettings");
    EXPECT_STREQ(reread.child("staves").child(1).child("voices").child(0).child("lyricsSettings").getAttribute("firstLine"), "50");
    bassSettings.updateAttribute("firstLine", "50");
    bassSettings.updateAttribute("lineDist", "1.5");
    EXPECT_EQ(reread.child("staves").toByteArray().toStdString(), staves.toByteArray().toStdString());

    // A voice whose noteObjects precede lyricsSettings fails with result 2.
    XmlNode voice = XmlNode::parseString("<voice><noteObjects/><lyricsSettings firstLine=\"5\" lineDist=\"1.5\"/></voice>");
    VozOvudo lone(read.GetStave(0));
    EXPECT_EQ(lone.ReadZRDX(voice, nullptr, false), 2);
    // A staff naming no layout where none is left fails the system.
    XmlNode stranger = XmlNode::parseString(
        "<system><staves><staff layout=\"a\" defaultTime=\"4/4\"><voices><voice><lyricsSettings firstLine=\"5\" lineDist=\"1.5\"/><noteObjects/></voice></voices></staff>"
        "<staff layout=\"b\" defaultTime=\"4/4\"><voices><voice><lyricsSettings firstLine=\"5\" lineDist=\"1.5\"/><noteObjects/></voice></voices></staff>"
        "<staff layout=\"c\" defaultTime=\"4/4\"><voices><voice><lyricsSettings firstLine=\"5\" lineDist=\"1.5\"/><noteObjects/></voice></voices></staff></staves></system>");
    System strangers(score.get(), System::KindEmpty);
    EXPECT_TRUE(strangers.ReadZRDX(stranger, nullptr, false));
}

TEST_F(ScoreFileTest, KeptTreeFollowsEditsLikeAFreshRebuild)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c4 d e f | ; bass c1 |"), QStringLiteral("g1 |"),
                            QStringLiteral("a1 |")});
    score->UpdateScoreNode(6);

    // A note object changes.
    VozOvudo* voice = score->systems.at(0)->GetStave(0)->GetVoice(0);
    auto* chord = dynamic_cast<NChord*>(voice->objects.at(3));
    ASSERT_NE(chord, nullptr);
    chord->SetArticulation(NChord::ArtStaccato);
    chord->color = 0x0000FF;
    score->UpdateNoteObjNode(chord, nullptr);
    // A voice, a stave and the lyrics settings change.
    voice->stemDir = 1;
    score->UpdateVoiceNode(0, 0, 0);
    score->systems.at(0)->GetStave(1)->lineColor = 0x00FF00;
    score->UpdateStaveNode(0, 1);
    VozOvudo* bass = score->systems.at(0)->GetStave(1)->GetVoice(0);
    bass->firstLine = 12;
    score->UpdateLyricsSettingsNode(0, 1, 0);
    // The information, edit options and bar numbers change.
    score->author = L"B";
    score->UpdateInfoNode();
    score->resolveStaveCollisions = true;
    score->UpdateEditOptionsNode();
    score->barIntervalOn = true;
    score->UpdateBarCountNode();
    // A whole system changes and the last one goes.
    score->systems.at(1)->beamGrouping = 2;
    delete score->RemoveSystem(2);
    ASSERT_TRUE(score->UpdateSystemsNode(1, 1));
    // An object goes.
    TPos pos(0, 0, 0, 1, 0, 0, 0);
    delete voice->objects.takeAt(1);
    score->RemoveNoteObjNode(pos);

    const QByteArray patched = score->xmlTree.toByteArray();
    EXPECT_EQ(patched.toStdString(), scoreFileTestFreshTree(*score).toStdString());
    EXPECT_EQ(QByteArray(score->xmlTree.child(0).name()), QByteArray("info"));
    EXPECT_EQ(QByteArray(score->xmlTree.child(1).name()), QByteArray("editOptions"));

    // Switching the options off removes the element; a patch of an empty tree rebuilds it.
    score->resolveStaveCollisions = false;
    score->UpdateEditOptionsNode();
    EXPECT_TRUE(score->xmlTree.child("editOptions").isEmpty());
    score->xmlTree = XmlNode();
    score->UpdateVoiceNode(0, 0, 0);
    EXPECT_EQ(score->xmlTree.child("systems").childCount(), 2);

    // Page justification: the last page keeps "exceptLast", others lose it.
    score->layout.pageJustified = 2;
    score->UpdateLayoutNode();
    score->pageCount = 2;
    XmlNode justified = score->xmlTree.child("layout").child("distances").child("systems");
    ASSERT_STREQ(justified.getAttribute("pageJustified"), "all");
    score->UpdatePageJustifiedNode(1);
    EXPECT_STREQ(justified.getAttribute("pageJustified"), "exceptLast");
    score->UpdatePageJustifiedNode(0);
    EXPECT_FALSE(justified.hasAttribute("pageJustified"));
    score->UpdateLayoutNode();

    // Reading the tree back gives the same score.
    const QByteArray tree = score->xmlTree.toByteArray();
    EXPECT_FALSE(score->ReloadFromXmlTree(nullptr));
    EXPECT_EQ(scoreFileTestFreshTree(*score).toStdString(), tree.toStdString());
}

TEST_F(ScoreFileTest, SystemListChangeRangeAndWalks)
{
    auto score = scoreFileTestScore({QStringLiteral("treble 4/4 c1 |"), QStringLiteral("c1 |"), QStringLiteral("c1 |"),
                            QStringLiteral("c1 |"), QStringLiteral("c1 |"), QStringLiteral("c1 |"),
                            QStringLiteral("c1 |"), QStringLiteral("c1 |")});
    score->MarkSystemChanged(5, 0);
    score->MarkSystemChanged(2, 1);
    score->MarkSystemChanged(7, 0);
    EXPECT_EQ(score->changeMinSystem, 2);
    EXPECT_EQ(score->changeMaxSystem, 7);
    EXPECT_EQ(score->changeLastSystem, 7);
    EXPECT_EQ(score->UpdateSystemsFrom(8, false), 0);
    EXPECT_EQ(score->changeMinSystem, 2);
    EXPECT_GE(score->UpdateSystemsFrom(2, false), 7);
    EXPECT_EQ(score->changeMinSystem, -1);
    EXPECT_EQ(score->changeMaxSystem, -1);
    EXPECT_EQ(score->NumBars(), 8);

    // Stave-layout usage: two staves of one layout with two and three voices.
    auto usage = scoreFileTestScore({QStringLiteral("c1 & c1 ; c1 & c1 & c1")});
    usage->systems.at(0)->GetStave(1)->layoutIndex = 0;
    usage->CountStaveLayoutUsage();
    const CStaveLayout* layout = usage->layout.StaveLayout(0);
    EXPECT_EQ(layout->voiceUsage[0], 2);
    EXPECT_EQ(layout->voiceUsage[1], 2);
    EXPECT_EQ(layout->voiceUsage[2], 1);
    EXPECT_EQ(layout->voiceUsage[3], 0);

    // Empty voices: a voice of only filler rests goes, the other becomes automatic.
    auto empty = scoreFileTestScore({QStringLiteral("c1 & s1 ; s1")});
    empty->systems.at(0)->GetStave(0)->GetVoice(0)->stemDir = 1;
    empty->RemoveEmptyVoices(false);
    ASSERT_EQ(empty->systems.at(0)->NStaves(), 1);
    EXPECT_EQ(empty->systems.at(0)->GetStave(0)->NVoices(), 1);
    EXPECT_EQ(empty->systems.at(0)->GetStave(0)->GetVoice(0)->stemDir, 0);
}

TEST(EmbeddedObjName, DigitsFillFromTheRight)
{
    EXPECT_EQ(embeddedObjName(1, QStringLiteral("wmf")), QStringLiteral("obj____1.wmf"));
    EXPECT_EQ(embeddedObjName(12, QStringLiteral("rtf")), QStringLiteral("obj___12.rtf"));
    EXPECT_EQ(embeddedObjName(12345, QStringLiteral("wmf")), QStringLiteral("obj12345.wmf"));
    EXPECT_EQ(embeddedObjName(0, QStringLiteral("png")), QStringLiteral("obj_____.png"));
    ZipIndex index;
    EXPECT_EQ(index.AddEntry(QStringLiteral("rtf"), "a", 1, false), QStringLiteral("obj____1.rtf"));
    EXPECT_EQ(index.AddEntry(QStringLiteral("html"), "b", 1, true), QStringLiteral("obj____1.html"));
    EXPECT_EQ(index.AddEntry(QStringLiteral("wmf"), "c", 1, false), QStringLiteral("obj____2.wmf"));
    EXPECT_EQ(index.entryCount, 3);
    EXPECT_EQ(index.numberedCount, 2);
}

} // namespace
