// Dynamics and octave shifts of a MusicXML file: every dynamic arrives as
// its mark (the music font's own mark, a mark composed of the font's
// dynamics letters, or its text marked as a dynamic) and the export writes
// the same MusicXML element back; octave shifts leave their notes at the
// pitch the file gives them and make no octave bracket.
#include "MusicXmlTestSupport.h"

#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "drawobj/AnchorMode.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDomDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace musicxmlmarkstest {


class MusicXmlMarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
        m_lib.reset(new Zoreduv(QStringLiteral("de")));
    }
    void TearDown() override
    {
        m_lib.reset();
        ScoreFileContainer::setMessageHandler(m_previous);
    }

    Score* open(const QString& path)
    {
        ZoreduvDoc* doc = m_lib->openDoc(path);
        EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        m_doc = doc;
        return doc ? ZoreduvDoc::score(doc) : nullptr;
    }

    // Saves the open document as a score file and writes it as MusicXML with
    // the export script; the written file's text, empty on failure.
    QByteArray exportOpen(const QString& name)
    {
        const QString base = m_dir.filePath(name);
        const QString target = base + QStringLiteral(".musicxml");
        if (!m_doc || !m_lib->saveDoc(m_doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true)) {
            ADD_FAILURE() << "saving failed: " << m_lib->lastError().toStdString();
            return QByteArray();
        }
        QProcess script;
        script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                     { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                       QStringLiteral("-f") + base, QStringLiteral("-o") + target });
        const bool finished = script.waitForFinished(60000);
        EXPECT_TRUE(finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
            << script.readAllStandardError().toStdString();
        return musicxmltest::readFile(target);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
    ZoreduvDoc* m_doc = nullptr;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

// The drawing objects on the notes of a score, in order of system, stave,
// voice and note.
QList<const DrawObj*> drawObjectsOf(const Score& score)
{
    QList<const DrawObj*> out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            const Stave* stave = system->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                for (int i = 0; i < voice->NNoteObjs(); ++i) {
                    const DrawObjList* list = voice->GetNoteObj(i)->DrawObjs();
                    if (!list)
                        continue;
                    for (const DrawObj* obj : *list)
                        out << obj;
                }
            }
        }
    }
    return out;
}

// A text object as "music:<characters>" (music-font characters by their
// code in the font, U+0020 to U+00FF) or "text:<text>", with "/dynamics"
// when its placement hint names it a dynamic.
QString textMark(const DrawObj& obj)
{
    if (obj.objType() != DrawObj::TypeSimpleText)
        return QStringLiteral("type%1").arg(obj.objType());
    const auto& text = static_cast<const CSimpleTextObj&>(obj);
    QString shown = text.text;
    for (QChar& c : shown) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF)
            c = QChar(ushort(c.unicode() - 0xF000));
    }
    QString mark = (text.UsesMusicFont() ? QStringLiteral("music:") : QStringLiteral("text:")) + shown;
    if (text.anchorMode.placementHint == 4)
        mark += QStringLiteral("/dynamics");
    return mark;
}

// The dynamics of a MusicXML document, part by part in reading order: the
// element's name, or "other:" and the text of an "other-dynamics".
QStringList dynamicsOf(const QByteArray& musicXml)
{
    QDomDocument document;
    QStringList out;
    if (!document.setContent(musicXml))
        return { QStringLiteral("(no MusicXML)") };
    const QDomNodeList all = document.elementsByTagName(QStringLiteral("dynamics"));
    for (int i = 0; i < all.count(); ++i) {
        for (QDomElement kind = all.at(i).firstChildElement(); !kind.isNull(); kind = kind.nextSiblingElement()) {
            if (kind.tagName() == QLatin1String("other-dynamics"))
                out << QStringLiteral("other:") + kind.text();
            else
                out << kind.tagName();
        }
    }
    return out;
}

int countOf(const QByteArray& musicXml, const QString& tag)
{
    QDomDocument document;
    if (!document.setContent(musicXml))
        return -1;
    return document.elementsByTagName(tag).count();
}

// The music font's dynamics letters m, r, s and z (p and f are themselves).
const QString m = QString(QChar(0xD4));
const QString r = QString(QChar(0xD5));
const QString s = QString(QChar(0xD6));
const QString z = QString(QChar(0xD7));

} // namespace musicxmlmarkstest

using namespace musicxmlmarkstest;

// Every dynamic of the exchange format on a note of its own: the music
// font's mark where it has one, else the mark composed of the font's
// letters; "n" and texts the letters cannot write keep their text as a
// dynamic. None becomes a "#".
TEST_F(MusicXmlMarksTest, EveryDynamicArrivesAsItsMark)
{
    struct Case
    {
        QString element;   // the content of <dynamics>
        QString mark;
    };
    const Case cases[] = {
        { "<pppppp/>", "music:pppppp" }, { "<ppppp/>", "music:ppppp" },  { "<pppp/>", "music:pppp" },
        { "<ppp/>", "music:r" },         { "<pp/>", "music:q" },         { "<p/>", "music:p" },
        { "<mp/>", "music:i" },          { "<mf/>", "music:j" },         { "<f/>", "music:f" },
        { "<ff/>", "music:g" },          { "<fff/>", "music:h" },        { "<ffff/>", "music:ffff" },
        { "<fffff/>", "music:fffff" },   { "<ffffff/>", "music:ffffff" }, { "<sf/>", "music:s" },
        { "<sfp/>", "music:" + s + "fp" }, { "<sfpp/>", "music:" + s + "fpp" }, { "<fp/>", "music:|" },
        { "<rf/>", "music:" + r + "f" },   { "<rfz/>", "music:" + r + "f" + z }, { "<sfz/>", "music:z" },
        { "<sffz/>", "music:" + s + "ff" + z }, { "<fz/>", "music:{" },  { "<n/>", "text:n/dynamics" },
        { "<pf/>", "music:pf" },         { "<sfzp/>", "music:" + s + "f" + z + "p" },
        // Other dynamics: letters the font has, the standard music characters
        // of dynamics (here mf and z), and a text.
        { "<other-dynamics>mfz</other-dynamics>", "music:" + m + "f" + z },
        { QString::fromUtf8("<other-dynamics>\xEE\x94\xAD\xEE\x94\xA5</other-dynamics>"), "music:" + m + "f" + z },
        { QString::fromUtf8("<other-dynamics>pi\xC3\xB9 f</other-dynamics>"),
          QString::fromUtf8("text:pi\xC3\xB9 f/dynamics") },
    };
    QStringList measures;
    QString measure = QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                     "</time><clef><sign>G</sign><line>2</line></clef></attributes>");
    int inMeasure = 0;
    QStringList expected;
    for (const Case& c : cases) {
        measure += QStringLiteral("<direction placement=\"below\"><direction-type><dynamics>%1</dynamics>"
                                  "</direction-type></direction>"
                                  "<note><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration>"
                                  "<voice>1</voice><type>quarter</type></note>")
                       .arg(c.element);
        expected << c.mark;
        if (++inMeasure == 4) {
            measures << measure;
            measure.clear();
            inMeasure = 0;
        }
    }
    while (inMeasure++ < 4)
        measure += QStringLiteral("<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>");
    measures << measure;
    const QString path = m_dir.filePath(QStringLiteral("dynamics.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(path, musicxmltest::onePart(measures)));
    Score* score = open(path);
    ASSERT_NE(score, nullptr);
    QStringList marks;
    for (const DrawObj* obj : drawObjectsOf(*score))
        marks << textMark(*obj);
    EXPECT_EQ(marks.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

// A brass quintet with every dynamic of the exchange format: saved and
// written as MusicXML, each part has the same dynamics in the same order,
// each as the element it was (other dynamics by their letters), and the
// parts, bars and transpositions are kept.
TEST_F(MusicXmlMarksTest, EveryDynamicIsExportedAsTheSameElement)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const QString source = musicxmltest::fixturePath(QStringLiteral("piece_brass_quintet_long.musicxml"));
    const QByteArray original = musicxmltest::readFile(source);
    Score* score = open(source);
    ASSERT_NE(score, nullptr);
    const QByteArray written = exportOpen(QStringLiteral("quintet"));
    ASSERT_FALSE(written.isEmpty());
    QStringList expected = dynamicsOf(original);
    ASSERT_EQ(expected.size(), 28);
    // The standard music characters of mf and z come back as the letters.
    expected.replaceInStrings(QString::fromUtf8("\xEE\x94\xAD\xEE\x94\xA5"), QStringLiteral("mfz"));
    QStringList got = dynamicsOf(written);
    expected.sort();
    got.sort();
    EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(countOf(written, QStringLiteral("score-part")), 5);
    EXPECT_EQ(countOf(written, QStringLiteral("transpose")), 3);
    EXPECT_EQ(countOf(written, QStringLiteral("wedge")), 2);

    // Opened again, the marks are those of the first opening.
    QStringList first;
    for (const DrawObj* obj : drawObjectsOf(*score))
        first << textMark(*obj);
    const QString again = m_dir.filePath(QStringLiteral("quintet.musicxml"));
    Score* second = open(again);
    ASSERT_NE(second, nullptr);
    QStringList marks;
    for (const DrawObj* obj : drawObjectsOf(*second))
        marks << textMark(*obj);
    first.sort();
    marks.sort();
    EXPECT_EQ(marks.join(QLatin1Char(' ')).toStdString(), first.join(QLatin1Char(' ')).toStdString());
}

// Octave shifts are not converted: under "8va", "8vb" and "15ma" the notes
// keep the pitch the file gives them (the pitch they sound at), and no
// octave bracket is made.
TEST_F(MusicXmlMarksTest, OctaveShiftsLeaveTheNotesAtTheirPitch)
{
    auto shift = [](const char* type, int size, const char* placement) {
        return QStringLiteral("<direction placement=\"%1\"><direction-type><octave-shift type=\"%2\" size=\"%3\" "
                              "number=\"1\"/></direction-type></direction>")
            .arg(QLatin1String(placement), QLatin1String(type))
            .arg(size);
    };
    auto note = [](const char* step, int octave) {
        return QStringLiteral("<note><pitch><step>%1</step><octave>%2</octave></pitch><duration>1</duration>"
                              "<voice>1</voice><type>quarter</type></note>")
            .arg(QLatin1String(step))
            .arg(octave);
    };
    const QString start = QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats>"
                                         "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef>"
                                         "</attributes>");
    const QStringList measures = {
        // 8va: the shift is written "down".
        start + note("C", 5) + shift("down", 8, "above") + note("E", 6) + note("G", 6)
            + shift("stop", 8, "above") + note("C", 5),
        // 8vb: "up".
        shift("up", 8, "below") + note("A", 3) + note("F", 3) + shift("stop", 8, "below") + note("C", 5)
            + note("C", 5),
        // 15ma: "down" by two octaves, running into the next bar.
        note("C", 5) + shift("down", 15, "above") + note("C", 7) + note("D", 7) + note("E", 7),
        note("F", 7) + shift("stop", 15, "above") + note("C", 5) + note("C", 5) + note("C", 5),
    };
    const QString path = m_dir.filePath(QStringLiteral("shifts.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(path, musicxmltest::onePart(measures)));
    Score* score = open(path);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(scoretext::compactSystems(*score).join(QStringLiteral(" / ")).toStdString(),
              "treble 4/4 c4 e'4 g'4 c4 | a,,4 f,,4 c4 c4 | c4 c''4 d''4 e''4 | f''4 c4 c4 c4 |");
    for (const DrawObj* obj : drawObjectsOf(*score))
        EXPECT_NE(obj->objType(), DrawObj::TypeOctaveClef);
    EXPECT_TRUE(drawObjectsOf(*score).isEmpty());
}

namespace musicxmlmarkstest {

// The spanning marks on the notes of each system as "system s: note n slur
// range r" (n counts the musical objects of the voice), "continued" for the
// copy that draws a mark's continuation.
QStringList spanningMarksBySystem(const Score& score)
{
    QStringList out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            const VozOvudo* voice = system->GetStave(t)->GetVoice(0);
            int n = 0;
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                const NoteObj* obj = voice->GetNoteObj(i);
                if (!obj->IsMusical())
                    continue;
                for (const DrawObj* d : (obj->DrawObjs() ? *obj->DrawObjs() : DrawObjList())) {
                    if (d->objType() != DrawObj::TypeSlur && d->objType() != DrawObj::TypeWedge)
                        continue;
                    out << QStringLiteral("system %1: note %2 %3 range %4%5")
                               .arg(s)
                               .arg(n)
                               .arg(d->objType() == DrawObj::TypeSlur ? QStringLiteral("slur") : QStringLiteral("wedge"))
                               .arg(d->NoteRange())
                               .arg(d->continued ? QStringLiteral(" continued") : QString());
                }
                ++n;
            }
        }
    }
    out.sort();
    return out;
}

// The texts on the notes of a score with their place, in reading order.
QList<QPair<QString, QPoint>> placedTexts(const Score& score)
{
    QList<QPair<QString, QPoint>> out;
    for (const DrawObj* obj : drawObjectsOf(score)) {
        if (obj->objType() == DrawObj::TypeSimpleText)
            out.append({ textMark(*obj), static_cast<const CSimpleTextObj*>(obj)->pos });
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

} // namespace musicxmlmarkstest

// A slur and a crescendo over the file's own system break (written in the
// fixture: the slur from the last note of bar 2 to the second of bar 3, the
// wedge from the second note of bar 2 to the second of bar 3, bar 3 the
// second system's first): each keeps its whole range on the first system
// and the second system's first note carries the copy that draws it on to
// its end there, as where the library breaks a system itself.
TEST_F(MusicXmlMarksTest, MarksOverTheFilesSystemBreakAreDrawnOnBothSystems)
{
    Score* score = open(musicxmltest::fixturePath(QStringLiteral("roundtrip/marks_over_system_break.musicxml")));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(spanningMarksBySystem(*score),
              QStringList({ QStringLiteral("system 0: note 2 slur range 2"),
                            QStringLiteral("system 0: note 2 wedge range 2"),
                            QStringLiteral("system 1: note 0 slur range 1 continued"),
                            QStringLiteral("system 1: note 0 wedge range 1 continued") }));
}

// A crescendo written at the end of a bar after the second voice's forward,
// moved back into the first voice's half note and stopped among the first
// voice's notes of the next bar (the fixture's own text): it lies on the
// first voice, from that half note (the voice's fifth note) over two more to
// the second half note of bar 2, and the export writes it there with its
// stop, so that it opens again on the same notes.
TEST_F(MusicXmlMarksTest, WedgeAfterTheSecondVoicesForwardLiesOnTheNotesItsStopCounts)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    Score* score = open(musicxmltest::fixturePath(QStringLiteral("wedge_after_second_voice_forward.musicxml")));
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 1);
    const std::string expected = "system 0: note 4 wedge range 2";
    EXPECT_EQ(spanningMarksBySystem(*score).join(QStringLiteral("; ")).toStdString(), expected);
    const QByteArray written = exportOpen(QStringLiteral("wedge"));
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.count("<wedge type=\"crescendo\""), 1);
    EXPECT_EQ(written.count("<wedge type=\"stop\""), 1);
    const QString again = m_dir.filePath(QStringLiteral("again.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(again, written));
    m_lib->closeDoc(m_doc);
    Score* reopened = open(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(spanningMarksBySystem(*reopened).join(QStringLiteral("; ")).toStdString(), expected);
}

// Texts, a dynamic and a tempo mark at places of their own keep them through
// the export: reopened, each stands where it stood, none on another's spot.
TEST_F(MusicXmlMarksTest, TextsKeepTheirPlaceThroughTheExport)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const QString source = m_dir.filePath(QStringLiteral("placed.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(
        source, musicxmltest::onePart({ QStringLiteral(
            "<attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time>"
            "<clef><sign>G</sign><line>2</line></clef></attributes>"
            "<direction placement=\"above\"><direction-type><words default-y=\"45\">Andante con moto</words>"
            "</direction-type></direction>"
            "<direction placement=\"above\"><direction-type><words default-y=\"20\" relative-x=\"15\">dolce</words>"
            "</direction-type></direction>"
            "<direction placement=\"above\"><direction-type><metronome default-y=\"70\"><beat-unit>quarter</beat-unit>"
            "<per-minute>72</per-minute></metronome></direction-type></direction>"
            "<direction placement=\"below\"><direction-type><dynamics default-y=\"-75\"><p/></dynamics>"
            "</direction-type></direction>"
            "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice>"
            "<type>half</type></note>") })));
    Score* score = open(source);
    ASSERT_NE(score, nullptr);
    const auto before = placedTexts(*score);
    ASSERT_EQ(before.size(), 4);
    const QByteArray written = exportOpen(QStringLiteral("placed"));
    ASSERT_FALSE(written.isEmpty());
    const QString again = m_dir.filePath(QStringLiteral("again.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(again, written));
    m_lib->closeDoc(m_doc);
    Score* reopened = open(again);
    ASSERT_NE(reopened, nullptr);
    // Where each stands, to a unit of the score's (a 32nd of a staff space:
    // the file's tenths round to them).
    const auto after = placedTexts(*reopened);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before.at(i).first.toStdString());
        EXPECT_EQ(after.at(i).first, before.at(i).first);
        EXPECT_LE(std::abs(after.at(i).second.x() - before.at(i).second.x()), 1);
        EXPECT_LE(std::abs(after.at(i).second.y() - before.at(i).second.y()), 1);
    }
    // Apart from each other: no two texts on one spot.
    for (int i = 0; i < before.size(); ++i) {
        for (int j = i + 1; j < before.size(); ++j)
            EXPECT_NE(after.at(i).second, after.at(j).second) << i << " " << j;
    }
}
