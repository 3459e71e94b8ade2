// The notes of a MusicXML file keep what the file says they are, each case on
// a small hand-written file: a slur that ends on a later head of a chord and
// slurs without an end in their voice,
// nested and unusual tuplets, a voice that visits the other staff and an
// empty staff, metres with symbols and composite metres, a key beyond seven
// sharps, values from a long down to below a 1/256 and the dynamics written
// before such a note, and lyric lines named by a text. What the score cannot hold is counted as lost by kind.
#include "MusicXmlTestSupport.h"

#include "../fileformat/ScoreZipSupport.h"
#include "../items/ItemTestSupport.h"

#include "api/Zoreduv.h"
#include "drawobj/DrawObj.h"
#include "items/NoteObjItem.h"
#include "items/TieSlurItem.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>

using musicxmltest::barsOf;

namespace musicxmlnotestest {

// Losses as "kind count" items, for comparisons whose failures show them.
std::string lossText(const QVector<QPair<QString, int>>& losses)
{
    QStringList items;
    for (const auto& loss : losses)
        items << QStringLiteral("%1 %2").arg(loss.first).arg(loss.second);
    return items.join(QStringLiteral(", ")).toStdString();
}

QByteArray attr(const XmlNode& node, const char* name)
{
    const char* v = node.getAttribute(name);
    return v ? QByteArray(v) : QByteArray("-");
}

std::string joined(const QByteArrayList& list)
{
    return list.join(" / ").toStdString();
}

// Each drawing object of one kind ("slur", "wedge", "bracket") on a chord of
// a converted score, as the chord's first head and the object's note range
// ("-": none, the object on that chord alone), in the order of the chords.
QByteArrayList chordMarks(const XmlNode& score, const char* kind)
{
    QByteArrayList marks;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        for (XmlNode drawObj = chord.firstChild("drawObjects").firstChild("drawObj"); !drawObj.isEmpty();
             drawObj = drawObj.nextSibling("drawObj")) {
            if (!drawObj.firstChild(kind).isEmpty())
                marks << attr(chord.firstChild("heads").firstChild("head"), "pitch") + " "
                             + attr(drawObj.firstChild("basic"), "noteRange");
        }
    }
    return marks;
}

// n/d quarters, reduced.
QByteArray quarters(qint64 n, qint64 d)
{
    const qint64 g = std::gcd(n < 0 ? -n : n, d);
    n /= g;
    d /= g;
    return d == 1 ? QByteArray::number(n) : QByteArray::number(n) + "/" + QByteArray::number(d);
}

QByteArray quarters(const TTime& t)
{
    return quarters(t.Value(), qint64(t.Divisor()) * (TTime::WHOLE / 4));
}

// Every chord and rest of a staff's voice across the systems, as "onset:length"
// in quarters ("r" before a rest, "i" before an invisible one, "~" after a
// chord tied on, "^" or "v" after a rest drawn on the staff above or below),
// each system as long as its longest voice.
QByteArrayList durationals(const Score& score, int stave, int voice)
{
    QByteArrayList out;
    TTime start;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        const TTime end = musicxmltest::longestVoiceReach(*system);
        if (stave < system->NStaves() && voice < system->GetStave(stave)->NVoices()) {
            const VozOvudo* v = system->GetStave(stave)->GetVoice(voice);
            for (int i = 0; i < v->NNoteObjs(); ++i) {
                const NoteObj* o = v->GetNoteObj(i);
                if (o->Type() != NoteObj::TypeChord && o->Type() != NoteObj::TypeRest)
                    continue;
                const auto* d = static_cast<const DurationalObj*>(o);
                QByteArray item = o->Type() == NoteObj::TypeRest ? (d->IsInvisible() ? "i" : "r") : "";
                item += quarters(start + o->time) + ":" + quarters(o->Duration());
                if (o->Type() == NoteObj::TypeChord && static_cast<const NChord*>(o)->TieFlag(true))
                    item += "~";
                if (o->Type() == NoteObj::TypeRest && static_cast<const Rest*>(o)->NotationStaff() != 0)
                    item += static_cast<const Rest*>(o)->NotationStaff() < 0 ? "^" : "v";
                out << item;
            }
        }
        start += end;
    }
    return out;
}

// Per chord of the first staff's first voice across the systems, its heads
// from the lowest by index: "~" before a head that ends the chord's tie,
// after one that begins it.
QByteArrayList headTies(const Score& score)
{
    QByteArrayList out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        if (system->NStaves() == 0 || system->GetStave(0)->NVoices() == 0)
            continue;
        const VozOvudo* v = system->GetStave(0)->GetVoice(0);
        for (int i = 0; i < v->NNoteObjs(); ++i) {
            if (v->GetNoteObj(i)->Type() != NoteObj::TypeChord)
                continue;
            const auto* chord = static_cast<const NChord*>(v->GetNoteObj(i));
            QByteArrayList heads;
            for (int h = 0; h < chord->NHeads(); ++h)
                heads << QByteArray(chord->HeadTied(h, false) ? "~" : "") + QByteArray::number(h)
                             + (chord->HeadTied(h, true) ? "~" : "");
            out << heads.join(' ');
        }
    }
    return out;
}

// The heads of every chord of a score XML as "pitch" or "pitch begin",
// "pitch end", "pitch end begin" after the ends of its tie.
QByteArrayList headLines(const XmlNode& score)
{
    QByteArrayList out;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        QByteArrayList heads;
        for (const XmlNode& head : musicxmltest::elementsAt(chord, "heads/head")) {
            const XmlNode tie = head.firstChild("tie");
            heads << attr(head, "pitch") + (attr(tie, "end") == "true" ? " end" : "")
                         + (attr(tie, "begin") == "true" ? " begin" : "");
        }
        out << heads.join(", ");
    }
    return out;
}

// The chords of every staff voice of a score XML that has some, system by
// system: "system layout voice: heads", the heads as headLines gives them
// and the chords apart by " | ".
QByteArrayList staffVoiceChords(const XmlNode& score)
{
    QByteArrayList out;
    int s = 0;
    for (const XmlNode& system : musicxmltest::elementsAt(score, "systems/system")) {
        ++s;
        for (const XmlNode& staff : musicxmltest::elementsAt(system, "staves/staff")) {
            int v = 0;
            for (const XmlNode& voice : musicxmltest::elementsAt(staff, "voices/voice")) {
                QByteArrayList chords;
                for (const XmlNode& chord : musicxmltest::elementsAt(voice, "noteObjects/chord")) {
                    QByteArrayList heads;
                    for (const XmlNode& head : musicxmltest::elementsAt(chord, "heads/head")) {
                        const XmlNode tie = head.firstChild("tie");
                        heads << attr(head, "pitch") + (attr(tie, "end") == "true" ? " end" : "")
                                     + (attr(tie, "begin") == "true" ? " begin" : "");
                    }
                    chords << heads.join(", ");
                }
                if (!chords.isEmpty())
                    out << QByteArray::number(s) + " " + attr(staff, "layout") + " " + QByteArray::number(v) + ": "
                               + chords.join(" | ");
                ++v;
            }
        }
    }
    return out;
}

// A score XML whose chords' heads edit changes, called per chord in order
// with the chord's index and its "head" elements.
QByteArray editedHeads(const QByteArray& scoreXml, const std::function<void(int, QList<QDomElement>&)>& edit)
{
    QDomDocument document;
    if (!document.setContent(scoreXml))
        return QByteArray();
    const QDomNodeList chords = document.elementsByTagName(QStringLiteral("chord"));
    for (int c = 0; c < chords.size(); ++c) {
        QList<QDomElement> heads;
        const QDomNodeList found = chords.at(c).toElement().elementsByTagName(QStringLiteral("head"));
        for (int h = 0; h < found.size(); ++h)
            heads << found.at(h).toElement();
        edit(c, heads);
    }
    return document.toByteArray();
}

int stavesOf(const Score& score)
{
    return score.NSystems() > 0 ? score.System(0)->NStaves() : 0;
}

class MusicXmlImportNotesTest : public ::testing::Test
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

    // The converter's score XML of a fixture.
    musicxmltest::Conversion convert(const char* fixture)
    {
        const QString out = m_dir.filePath(QString::fromLatin1(fixture) + QStringLiteral(".out"));
        QDir().mkpath(out);
        return musicxmltest::convert(musicxmltest::fixturePath(QString::fromLatin1(fixture)), out);
    }

    // The fixture opened through the library, open until the test ends.
    const Score* open(const char* fixture)
    {
        ZoreduvDoc* doc = m_lib->openDoc(musicxmltest::fixturePath(QString::fromLatin1(fixture)));
        EXPECT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        return doc ? ZoreduvDoc::score(doc) : nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Zoreduv> m_lib;
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

// A slur that ends on the second or third head of a chord (a note with
// <chord/>) ends on that chord: one chord after its start, and two.
TEST_F(MusicXmlImportNotesTest, ASlurEndingOnALaterHeadOfAChordEndsOnThatChord)
{
    const musicxmltest::Conversion conversion = convert("notes_slur_to_chord_head.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList ranges;
    for (const XmlNode& drawObj : musicxmltest::elementsAt(
             conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord/drawObjects/drawObj")) {
        if (!drawObj.firstChild("slur").isEmpty())
            ranges << attr(drawObj.firstChild("basic"), "noteRange");
    }
    EXPECT_EQ(joined(ranges), joined({ "1", "2" }));
    EXPECT_EQ(lossText(conversion.losses), "");
}

// A direction between two heads of a chord (a segno, a dynamic mark) does
// not end the chord: the three heads stay one chord, and the bar keeps its
// length with the rests after it. The marks stand after the chord in the
// file: they belong to the rest that follows it.
TEST_F(MusicXmlImportNotesTest, ADirectionBetweenTheHeadsOfAChordLeavesItOneChord)
{
    const auto head = [](const char* step, int alter, bool member) {
        return QStringLiteral("<note>%1<pitch><step>%2</step>%3<octave>4</octave></pitch><duration>1</duration>"
                              "<voice>1</voice><type>quarter</type></note>")
            .arg(member ? QStringLiteral("<chord/>") : QString(), QString::fromLatin1(step),
                 alter ? QStringLiteral("<alter>%1</alter>").arg(alter) : QString());
    };
    const QString measure =
        QStringLiteral("<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                       "<clef><sign>G</sign><line>2</line></clef></attributes>")
        + head("A", 0, false) + QStringLiteral("<direction><direction-type><segno/></direction-type></direction>")
        + head("F", 1, true)
        + QStringLiteral("<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>")
        + head("D", 0, true)
        + QStringLiteral("<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>"
                         "<note><rest/><duration>2</duration><voice>1</voice><type>half</type></note>");
    const QString input = m_dir.filePath(QStringLiteral("chord_with_directions.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(input, musicxmltest::onePart({ measure })));
    const QString out = m_dir.filePath(QStringLiteral("chord_with_directions.out"));
    QDir().mkpath(out);
    const musicxmltest::Conversion conversion = musicxmltest::convert(input, out);
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    const QList<XmlNode> chords = musicxmltest::elementsAt(
        conversion.score, QStringLiteral("systems/system/staves/staff/voices/voice/noteObjects/chord"));
    ASSERT_EQ(chords.size(), 1);
    EXPECT_EQ(musicxmltest::elementsAt(chords.first(), QStringLiteral("heads/head")).size(), 3);
    EXPECT_TRUE(musicxmltest::elementsAt(chords.first(), QStringLiteral("drawObjects/drawObj")).isEmpty());
    const QList<XmlNode> rests = musicxmltest::elementsAt(
        conversion.score, QStringLiteral("systems/system/staves/staff/voices/voice/noteObjects/rest"));
    ASSERT_EQ(rests.size(), 2);
    EXPECT_EQ(musicxmltest::elementsAt(rests.first(), QStringLiteral("drawObjects/drawObj")).size(), 2);
    EXPECT_EQ(lossText(conversion.losses), "");

    ZoreduvDoc* doc = m_lib->openDoc(input);
    ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
    const Score* score = ZoreduvDoc::score(doc);
    EXPECT_EQ(barsOf(*score), 1);
    EXPECT_EQ(joined(durationals(*score, 0, 0)), joined({ "0:1", "r1:1", "r2:2" }));
}

// A chord symbol and a text before a forward over a whole bar stand at the
// bar's start: they go to the first of the forward's hidden rests, not to
// its last one.
TEST_F(MusicXmlImportNotesTest, MarksBeforeAForwardStandAtItsStart)
{
    const QString whole = QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>8</duration>"
                                         "<voice>1</voice><type>whole</type></note>");
    const QStringList measures = {
        QStringLiteral("<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                       "<clef><sign>G</sign><line>2</line></clef></attributes>")
            + whole,
        QStringLiteral("<harmony><root><root-step>A</root-step></root><kind text=\"m\">minor</kind></harmony>"
                       "<direction><direction-type><words>dolce</words></direction-type></direction>"
                       "<forward><duration>8</duration><voice>1</voice></forward>"),
        whole,
    };
    const QString input = m_dir.filePath(QStringLiteral("forward_marks.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(input, musicxmltest::onePart(measures)));
    const QString out = m_dir.filePath(QStringLiteral("forward_marks.out"));
    QDir().mkpath(out);
    const musicxmltest::Conversion conversion = musicxmltest::convert(input, out);
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList marks;   // per rest: the number of its drawing objects
    for (const XmlNode& rest : musicxmltest::elementsAt(
             conversion.score, QStringLiteral("systems/system/staves/staff/voices/voice/noteObjects/rest")))
        marks << QByteArray::number(musicxmltest::elementsAt(rest, QStringLiteral("drawObjects/drawObj")).size());
    ASSERT_FALSE(marks.isEmpty());
    EXPECT_EQ(marks.first(), "2") << joined(marks);
    EXPECT_EQ(marks.count("0"), marks.size() - 1) << joined(marks);
}

// A slur the file never stops in its own voice (begun again before a stop,
// stopped on an earlier note of another voice) is drawn nowhere and counted
// as lost, and does not run on to the stop of a later slur of its number;
// one stopped on a note of another voice joins two voices, which the
// score's slurs do not: counted apart.
TEST_F(MusicXmlImportNotesTest, ASlurWithoutAnEndInItsVoiceIsLost)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_slur_without_end.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(chordMarks(conversion.score, "slur")), joined({ "E6 1" }));   // the score names E5 of the file E6
    EXPECT_EQ(lossText(conversion.losses), "slurEndNotInVoice 2, slurJoinsVoices 1");
}

// Each slur of an opened score by the notes it begins and ends on, as
// "system:voice@onset" (the onset in quarters from the system's start, the
// first staff's voices only), its end found as the library finds it: in its
// voice, and past the system's end in the continued copy on the next
// system's first note of that voice.
QByteArrayList slurEnds(const Score& score)
{
    auto place = [](int s, int v, const VozOvudo*, const NoteObj* note) {
        return QByteArray::number(s) + ":" + QByteArray::number(v) + "@" + quarters(note->time);
    };
    auto firstMusical = [](const VozOvudo* voice) -> const NoteObj* {
        for (int i = 0; i < voice->NNoteObjs(); ++i) {
            if (voice->GetNoteObj(i)->IsMusical())
                return voice->GetNoteObj(i);
        }
        return nullptr;
    };
    QByteArrayList out;
    for (int s = 0; s < score.NSystems(); ++s) {
        const Stave* stave = score.System(s)->GetStave(0);
        for (int v = 0; v < stave->NVoices(); ++v) {
            const VozOvudo* voice = stave->GetVoice(v);
            for (int i = 0; i < voice->NNoteObjs(); ++i) {
                const NoteObj* obj = voice->GetNoteObj(i);
                for (int k = 0; k < obj->NDrawObjs(); ++k) {
                    const DrawObj* d = obj->GetDrawObj(k);
                    if (d->objType() != DrawObj::TypeSlur || d->continued)
                        continue;
                    int shortfall = 0;
                    const NoteObj* end = d->RangeNote(d->NoteRange(), &shortfall);
                    int endSystem = s;
                    const VozOvudo* endVoice = voice;
                    // Over the system break: the continued copy goes on.
                    while (shortfall > 0 && endSystem + 1 < score.NSystems()
                           && v < score.System(endSystem + 1)->GetStave(0)->NVoices()) {
                        ++endSystem;
                        endVoice = score.System(endSystem)->GetStave(0)->GetVoice(v);
                        const NoteObj* first = firstMusical(endVoice);
                        const DrawObj* copy = nullptr;
                        for (int c = 0; first && c < first->NDrawObjs(); ++c) {
                            if (first->GetDrawObj(c)->objType() == DrawObj::TypeSlur && first->GetDrawObj(c)->continued)
                                copy = first->GetDrawObj(c);
                        }
                        if (!copy)
                            break;
                        end = copy->RangeNote(copy->NoteRange(), &shortfall);
                    }
                    out << place(s, v, voice, obj) + "-" + (shortfall > 0 ? QByteArray("?") : place(endSystem, v, endVoice, end));
                }
            }
        }
    }
    return out;
}

// A slur ends on the note the file stops it on, counted in its voice as the
// score holds it: over the hidden rests that fill its voice where the file
// writes none of its notes (A4 to B4 of the next bar), over a forward
// (D5 to F5), and from the first system's voice 2 into the voice 3 that the
// next system writes in its place (E4 to F4).
TEST_F(MusicXmlImportNotesTest, ASlurEndsOnItsStopInTheVoiceTheScoreHolds)
{
    const Score* score = open("notes_slur_ends_in_score_voice.musicxml");
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    EXPECT_EQ(joined(slurEnds(*score)), joined({
                                            "0:0@1-0:0@3",   // D5 to F5 in bar 1
                                            "0:1@0-0:1@6",   // A4 of bar 1 to B4 of bar 2
                                            "0:1@7-1:1@0",   // E4 of bar 2 to F4 of bar 3
                                        }));
}

// A wedge written after a bar's last note hangs on that note and spans to
// the note its stop follows: into the next bar, or that note alone.
TEST_F(MusicXmlImportNotesTest, AWedgeAfterABarsLastNoteSpansFromThatNote)
{
    const musicxmltest::Conversion conversion = convert("notes_wedge_after_last_note.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // The second wedge on its note alone: no range.
    EXPECT_EQ(joined(chordMarks(conversion.score, "wedge")), joined({ "D6 1", "G6 -" }));
    EXPECT_EQ(lossText(conversion.losses), "");
}

// Per voice of a converted one-system score, each slur and wedge by its
// first and its last object (pitch, or "rest"), in the order of the voices;
// with lines, the bracket lines too ("line").
QByteArrayList marksByEnds(const XmlNode& score, bool lines = false)
{
    QByteArrayList marks;
    for (const XmlNode& objects :
         musicxmltest::elementsAt(score, "systems/system/staves/staff/voices/voice/noteObjects")) {
        QList<XmlNode> musical;
        for (XmlNode o = objects.firstChild(); !o.isEmpty(); o = o.nextSibling()) {
            if (QByteArray(o.name()) == "chord" || QByteArray(o.name()) == "rest")
                musical << o;
        }
        auto name = [](const XmlNode& o) {
            return QByteArray(o.name()) == "rest" ? QByteArray("rest")
                                                  : attr(o.firstChild("heads").firstChild("head"), "pitch");
        };
        for (int i = 0; i < musical.size(); ++i) {
            for (XmlNode d = musical[i].firstChild("drawObjects").firstChild("drawObj"); !d.isEmpty();
                 d = d.nextSibling("drawObj")) {
                const bool line = lines && !d.firstChild("volta").isEmpty();
                if (d.firstChild("slur").isEmpty() && d.firstChild("wedge").isEmpty() && !line)
                    continue;
                const int end = i + attr(d.firstChild("basic"), "noteRange").toInt();
                const QByteArray kind = line ? "line " : d.firstChild("slur").isEmpty() ? "wedge " : "slur ";
                marks << kind + name(musical[i]) + "-" + (end < musical.size() ? name(musical[end]) : QByteArray("?"));
            }
        }
    }
    return marks;
}

// A slur and a wedge over a bar that is shorter than its metre end on the
// note the file ends them at: the rest that makes up the short bar, which
// the file does not write, lies inside them and is counted in their ranges.
// The first staff's marks (the cello's whole notes carry none).
TEST_F(MusicXmlImportNotesTest, MarksOverAShortBarEndOnTheirOwnNote)
{
    const musicxmltest::Conversion conversion = convert("notes_slur_over_short_bar.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(marksByEnds(conversion.score)), joined({ "wedge D5-F5", "slur E5-F5" }));
}

// Wedges of one number begun again before their stops end at their own
// stops, in the order they begin: two after a bar's last note (one above,
// one below) at the two stops after them, one begun while another is open at
// the stop after the first's.
TEST_F(MusicXmlImportNotesTest, WedgesBegunAgainEndAtTheirOwnStops)
{
    const musicxmltest::Conversion conversion = convert("notes_wedges_begun_twice.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // The score names D5 of the file D6; on D6 the second wedge comes first.
    EXPECT_EQ(joined(chordMarks(conversion.score, "wedge")), joined({ "D6 1", "D6 -", "A6 1", "B6 2", "C7 2" }));
    EXPECT_EQ(lossText(conversion.losses), "");
}

// A wedge whose stop the next bar moves back to its bar line ends on the
// last note before it: one written after the bar's last note on that note
// alone, one begun before a note of the bar at the bar's last note.
TEST_F(MusicXmlImportNotesTest, AWedgeStopMovedBackToTheBarLineEndsBeforeIt)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_wedge_stop_at_bar_line.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(marksByEnds(conversion.score)), joined({ "wedge D6-D6", "wedge F6-G6" }));
}

// A wedge whose stop the file moves by an <offset> past the onset of the
// next note of its voice is drawn on to that note, one moved back to the
// onset of the note before it ends before that note; an offset that reaches
// no further note, and the notes of another voice, change nothing.
TEST_F(MusicXmlImportNotesTest, AWedgeStopMovedIntoANoteEndsOnThatNote)
{
    const musicxmltest::Conversion conversion = convert("notes_wedge_stop_offset.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(marksByEnds(conversion.score)), joined({ "wedge C6-E6", "wedge C6-D6", "wedge A6-F6", "wedge F6-G6", "wedge A5-B5" }));
}

// A wedge or bracket line whose start the file moves back by an <offset>
// into a note written before it begins on that note (the note of its voice
// at or around the place the offset names), not on the note after the
// direction: on a half note the start is moved back into, on the upper
// voice's note a start written among the lower voice's notes is moved back
// to. A start moved back past the bar's first note begins at that note.
TEST_F(MusicXmlImportNotesTest, AWedgeStartMovedBackBeginsOnTheNoteItIsMovedInto)
{
    const musicxmltest::Conversion conversion = convert("notes_wedge_start_offset.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // The score names E5 of the file E6; the voices in order, bar by bar.
    EXPECT_EQ(joined(marksByEnds(conversion.score, true)),
              joined({ "wedge E6-E6", "wedge D6-E6", "wedge C6-D6", "line C6-D6" }));
    EXPECT_EQ(lossText(conversion.losses), "");
}

// A wedge stop written among another voice's notes, before a <backup> to
// its own voice's later notes, ends on the last note of its voice that
// begins before the stop's place (moved by its <offset>), not on the last
// one the file writes before it.
TEST_F(MusicXmlImportNotesTest, AWedgeStopInAnotherVoiceEndsByItsPlace)
{
    const musicxmltest::Conversion conversion = convert("notes_wedge_stop_in_other_voice.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(marksByEnds(conversion.score)), joined({ "wedge C6-F6", "wedge A6-D7" }));
}

// A wedge spans the notes its voice writes on the other staff, which the
// score keeps in the voice: from C4 over B4 of the upper staff to G3, and
// from G3 over B4 and C5 to A3 (the score names C4 of the file C5).
TEST_F(MusicXmlImportNotesTest, AWedgeSpansItsVoicesNotesOnTheOtherStaff)
{
    const musicxmltest::Conversion conversion = convert("notes_wedge_over_notes_on_other_staff.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(marksByEnds(conversion.score)), joined({ "wedge C5-G4", "wedge G4-A4" }));
}

// A slur or wedge that runs over a system break the file gives is drawn on
// every system it reaches: the next system's first note of its staff and
// voice holds a continued copy over the rest of the mark, as where the
// library breaks a system itself. A mark that ends before the break gets
// none. One line per slur or wedge: system, staff, the note's index in its
// voice, kind, range, and "+" for a continued copy.
TEST_F(MusicXmlImportNotesTest, MarksOverTheFilesSystemBreakContinueOnTheNextSystem)
{
    const Score* score = open("notes_marks_over_file_system_break.musicxml");
    ASSERT_NE(score, nullptr);
    ASSERT_EQ(score->NSystems(), 2);
    QByteArrayList marks;
    for (int s = 0; s < score->NSystems(); ++s) {
        const ::System* system = score->System(s);
        for (int t = 0; t < system->NStaves(); ++t) {
            const VozOvudo* voice = system->GetStave(t)->GetVoice(0);
            for (int i = 0, note = 0; i < voice->NNoteObjs(); ++i) {
                const NoteObj* obj = voice->GetNoteObj(i);
                if (!obj->IsMusical())
                    continue;
                for (int k = 0; k < obj->NDrawObjs(); ++k) {
                    const DrawObj* d = obj->GetDrawObj(k);
                    const int type = d->objType();
                    if (type != DrawObj::TypeSlur && type != DrawObj::TypeWedge)
                        continue;
                    marks << QByteArray::number(s) + ":" + QByteArray::number(t) + ":" + QByteArray::number(note)
                                 + (type == DrawObj::TypeSlur ? " slur " : " wedge ")
                                 + QByteArray::number(d->NoteRange()) + (d->continued ? "+" : "");
                }
                ++note;
            }
        }
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(joined(marks), joined({
                                 "0:0:2 slur 2", "0:0:2 wedge 2",    // the violin's E to G
                                 "0:1:1 slur 1",                     // the cello's D to E, before the break
                                 "0:1:2 wedge 3",                    // the cello's E to A
                                 "1:0:0 slur 1+", "1:0:0 wedge 1+",  // the violin's F to G
                                 "1:1:0 wedge 2+",                   // the cello's F to A
                             }));
}

// Tuplet notes last what their durations say: an eighth triplet holding a
// sixteenth triplet, its inner notes written with the product 9:4 and with
// their own 3:2 alone; a triplet whose bracket shows "7:5". The score's
// notes hold one tuplet each: the inner tuplets (as one tuplet of both
// ratios, nine 32nds in the time of eight), their notes' written values and
// the shown 7:5 are counted as lost.
TEST_F(MusicXmlImportNotesTest, TupletNotesLastWhatTheirDurationsSay)
{
    const Score* score = open("notes_nested_tuplets.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList expected = {
        "0:1/3", "1/3:1/3", "2/3:1/9", "7/9:1/9",  "8/9:1/9",   // a triplet holding a triplet (9:4)
        "1:1/3", "4/3:1/3", "5/3:1/9", "16/9:1/9", "17/9:1/9",  // the same, the inner notes saying 3:2
        "2:1/3", "7/3:1/3", "8/3:1/3", "3:1",                   // a triplet shown as 7:5
        "4:2",
    };
    EXPECT_EQ(joined(durationals(*score, 0, 0)), joined(expected));
    EXPECT_EQ(barsOf(*score), 3);

    const musicxmltest::Conversion conversion = convert("notes_nested_tuplets.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses), "nestedTuplet 2, tupletRatio 6, tupletDisplay 1");
}

// 17 eighths in the time of 3 in the second bar, which the score has no
// tuplet for: each is counted as lost and written as one of two tuplets the
// score holds that fill the three eighths together, without hidden rests,
// so that the eighth after them and the next bar begin where the file puts
// them, without a bar line of their own.
TEST_F(MusicXmlImportNotesTest, ATupletOfMoreThanFifteenNotesKeepsItsBar)
{
    const Score* score = open("notkept/notes_tuplet_of_17.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList notes = durationals(*score, 0, 0);
    ASSERT_EQ(notes.size(), 1 + 17 + 1 + 1) << joined(notes);
    for (const QByteArray& n : notes)
        EXPECT_FALSE(n.startsWith('i') || n.startsWith('r')) << n.constData();
    EXPECT_TRUE(notes[1].startsWith("2:")) << notes[1].constData();
    EXPECT_EQ(notes[18], QByteArray("7/2:1/2"));
    EXPECT_EQ(notes[19], QByteArray("4:2"));
    EXPECT_EQ(barsOf(*score), 3);

    const musicxmltest::Conversion conversion = convert("notkept/notes_tuplet_of_17.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses), "tupletNotKept 17");
    // No bar line but the file's.
    QByteArrayList seen;
    for (const XmlNode& objects :
         musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff/voices/voice/noteObjects").mid(0, 1)) {
        for (XmlNode o = objects.firstChild(); !o.isEmpty(); o = o.nextSibling()) {
            if (o.name() == QByteArray("barline"))
                seen << "|";
        }
    }
    EXPECT_EQ(joined(seen), joined({}));
}

// Tuplets whose ratio the score has no count for, their durations rounded to
// the divisions as files write them: 17 32nds in the time of 16, 8 16ths in
// the time of 7 and a 16th, 23 32nds in the time of 16, and 23 again whose
// durations are rounded down and made up by forwards of one division amid
// them, each filling its 2/4 bar. Their notes are written as tuplets the
// score holds, which fill the tuplet's span exactly: every bar is as long
// as its metre, without hidden rests, and the notes after them begin where
// the file puts them.
TEST_F(MusicXmlImportNotesTest, TupletsWithoutACountOfTheScoreKeepTheirBarsLengths)
{
    const Score* score = open("notkept/notes_tuplets_split.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList notes = durationals(*score, 0, 0);
    ASSERT_EQ(notes.size(), 17 + 9 + 23 + 23 + 1) << joined(notes);
    for (const QByteArray& n : notes)
        EXPECT_FALSE(n.startsWith('i') || n.startsWith('r')) << n.constData();
    EXPECT_TRUE(notes[0].startsWith("0:")) << notes[0].constData();
    EXPECT_TRUE(notes[17].startsWith("2:")) << notes[17].constData();
    EXPECT_EQ(notes[25], QByteArray("15/4:1/4"));
    EXPECT_TRUE(notes[26].startsWith("4:")) << notes[26].constData();
    EXPECT_TRUE(notes[49].startsWith("6:")) << notes[49].constData();
    EXPECT_EQ(notes[72], QByteArray("8:2"));
    EXPECT_EQ(barsOf(*score), 5);

    const musicxmltest::Conversion conversion = convert("notkept/notes_tuplets_split.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses), "tupletNotKept 71");
}

// Tuplets whose ratio the score holds only at a shorter written value
// (four quarters in the time of two, three quarters in the time of one)
// keep their notes' time and each such note is counted as lost; a tuplet
// of one dotted note (six eighths in the time of four, three in the time
// of two) is the score's own tuplet of that count at the written value,
// its bracket over that note alone.
TEST_F(MusicXmlImportNotesTest, TupletsHeldOnlyAtAShorterValueKeepTheirTimeAndAreCounted)
{
    const Score* score = open("notkept/notes_tuplet_ratios.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList expected = {
        "0:1/2", "1/2:1/2", "1:1/2", "3/2:1/2",   // four in the time of two
        "2:1/3", "7/3:1/3", "8/3:1/3",             // three in the time of one
        "3:1",  "4:2",     "6:1",   "7:1",
    };
    EXPECT_EQ(joined(durationals(*score, 0, 0)), joined(expected));
    EXPECT_EQ(barsOf(*score), 2);

    const musicxmltest::Conversion conversion = convert("notkept/notes_tuplet_ratios.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses), "tupletRatio 7");
    // The dotted notes of the second bar: their written value and count.
    QByteArrayList dotted;
    for (const XmlNode& duration : musicxmltest::elementsAt(
             conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord/duration")) {
        if (attr(duration, "dots") != "-")
            dotted << attr(duration, "base") + "." + " " + attr(duration.firstChild("tuplet"), "count");
    }
    EXPECT_EQ(joined(dotted), joined({ "1/2. 6", "1/4. 3" }));
    // Each bracket spans its tuplet's notes: four, three, and the two
    // tuplets of one note each their note alone (no range: "-").
    QByteArrayList ranges;
    for (const XmlNode& drawObj : musicxmltest::elementsAt(
             conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord/drawObjects/drawObj")) {
        if (!drawObj.firstChild("bracket").isEmpty())
            ranges << attr(drawObj.firstChild("basic"), "noteRange");
    }
    EXPECT_EQ(joined(ranges), joined({ "3", "2", "-", "-" }));
}

// Two-note tremolos in a triplet (quarters three in the time of one: the
// tremolo's two in the time of one and the triplet's three in the time of
// two) are the score's tremolos in a triplet: eighths with their strokes,
// three in the time of two, under the triplet's bracket; each note counted
// as a tremolo written as a tuplet.
TEST_F(MusicXmlImportNotesTest, TwoNoteTremolosInATripletAreTremolosInATriplet)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_tremolo_in_triplet.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList chords;   // per chord: value, tuplet count, strokes, bracket range
    for (const XmlNode& chord :
         musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        const XmlNode duration = chord.firstChild("duration");
        const XmlNode bracket = chord.firstChild("drawObjects").firstChild("drawObj");
        chords << attr(duration, "base") + " " + attr(duration.firstChild("tuplet"), "count") + " "
                      + attr(chord.firstChild("stem"), "tremoloBars") + " "
                      + (bracket.firstChild("bracket").isEmpty() ? QByteArray("-")
                                                                  : attr(bracket.firstChild("basic"), "noteRange"));
    }
    EXPECT_EQ(joined(chords), joined({ "1/8 3 3 5", "1/8 3 3 -", "1/8 3 3 -", "1/8 3 3 -", "1/8 3 3 -",
                                       "1/8 3 3 -", "1/2 - - -" }));
    EXPECT_EQ(lossText(conversion.losses), "tremoloTimeModification 6");

    const Score* score = open("notkept/notes_tremolo_in_triplet.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList expected = { "0:1/3", "1/3:1/3", "2/3:1/3", "1:1/3", "4/3:1/3", "5/3:1/3", "2:2" };
    EXPECT_EQ(joined(durationals(*score, 0, 0)), joined(expected));
    EXPECT_EQ(barsOf(*score), 1);
}

// A tuplet the file never stops in its voice, or begins again before its
// stop, brackets the notes of its ratio that follow it (until they fill
// the ratio, or up to where it is begun again), not every note up to the
// stop of a later tuplet of its number; a start on a grace note begun again
// on the next note draws no bracket of its own. Each is counted as lost.
TEST_F(MusicXmlImportNotesTest, ATupletWithoutItsStopBracketsTheNotesOfItsRatio)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_tuplet_without_stop.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // Per bracket its chord's first head and the notes after it; the score
    // names E5 of the file E6.
    EXPECT_EQ(joined(chordMarks(conversion.score, "bracket")), joined({ "E6 2", "B6 2", "C6 1", "G6 2" }));
    EXPECT_EQ(lossText(conversion.losses), "tupletWithoutStop 3");

    const Score* score = open("notkept/notes_tuplet_without_stop.musicxml");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(barsOf(*score), 3);
}

// A voice that visits the other staff of its part for a note keeps that
// staff (its notes are drawn there), and a part's second staff without any
// note stays as well.
TEST_F(MusicXmlImportNotesTest, AStaffThatAVoiceOnlyVisitsOrThatStaysEmptyIsKept)
{
    const musicxmltest::Conversion conversion = convert("notes_staff_visits.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList staves;
    for (const XmlNode& staff : musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff")) {
        QByteArray line = attr(staff, "layout");
        for (const XmlNode& chord : musicxmltest::elementsAt(staff, "voices/voice/noteObjects/chord")) {
            const QByteArray drawn = attr(chord.firstChild("display"), "notationStaff");
            line += " " + attr(chord.firstChild("heads").firstChild("head"), "pitch") + (drawn == "down" ? "v" : "");
        }
        staves << line;
    }
    EXPECT_EQ(joined(staves), joined({ "P1 E6 G4v C6 D6 B5 D4v C6", "P1-2", "P2 A5 G5", "P2-2" }));
    EXPECT_EQ(lossText(conversion.losses), "");

    const Score* score = open("notes_staff_visits.musicxml");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(stavesOf(*score), 4);
    EXPECT_EQ(barsOf(*score), 2);
}

// A metre keeps its numbers: the common-time symbol over 3/4 and the cut-time
// symbol over 3/8 are not kept, over 4/4 and 2/2 they are; a composite metre
// (3+2 eighths, 3 eighths and 2 quarters) is written as its sum. A key of
// eight sharps becomes seven. Each such loss is counted.
TEST_F(MusicXmlImportNotesTest, MetresKeepTheirNumbersAndCompositeOnesTheirSum)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_signatures.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList times, keys;
    for (const XmlNode& voice :
         musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff/voices/voice")) {
        for (const XmlNode& sign : musicxmltest::elementsAt(voice, "noteObjects/timeSign"))
            times << attr(sign, "time");
        for (const XmlNode& sign : musicxmltest::elementsAt(voice, "noteObjects/keySign"))
            keys << attr(sign, "fifths");
    }
    EXPECT_EQ(joined(times), joined({ "3/4", "C", "allaBreve", "3/8", "5/8", "7/8" }));
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(keys.first(), "7");
    EXPECT_EQ(lossText(conversion.losses), "keyBeyondSeven 1, timeSymbol 2, compositeMeter 2");

    const Score* score = open("notkept/notes_signatures.musicxml");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(barsOf(*score), 6);
}

// Values at both ends: a long becomes two tied breves (counted, as the score
// has no long), a 256th stays a 256th (notes and rests), and a 512th note and
// rest, which the score cannot hold, pass their time as an invisible 256th
// rest so that the bar keeps its length.
TEST_F(MusicXmlImportNotesTest, ValuesFromALongToBelowA256thKeepTheirBars)
{
    const Score* score = open("notkept/notes_short_and_long.musicxml");
    ASSERT_NE(score, nullptr);
    const QByteArrayList expected = {
        "0:8~", "8:8",                                                               // a long
        "16:1", "17:1/2", "35/2:1/4", "71/4:1/8", "143/8:1/16", "287/16:1/32",       // quarter to 128th
        "575/32:1/64", "i1151/64:1/64",                                              // a 256th, two 512ths
        "r18:1", "r19:1/2", "r39/2:1/4", "r79/4:1/8", "r159/8:1/16", "r319/16:1/32", // rests
        "r639/32:1/64", "r1279/64:1/64",                                             // two 256th rests
        "20:2",
    };
    EXPECT_EQ(joined(durationals(*score, 0, 0)), joined(expected));
    EXPECT_EQ(barsOf(*score), 4);

    const musicxmltest::Conversion conversion = convert("notkept/notes_short_and_long.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses), "longValueAsBreves 1, noteBelow256th 2");
}

// The dynamics on each chord of a converted score, in the order of the
// chords ("-": none, several on one chord joined by "+"): the texts of its
// drawing objects written in the dynamics letters alone (p, m, f, r, s, z;
// a trill's mark is another letter).
QByteArrayList chordDynamics(const XmlNode& score)
{
    QByteArrayList dynamics;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        QByteArrayList own;
        for (const XmlNode& content : musicxmltest::elementsAt(chord, "drawObjects/drawObj/text/content")) {
            const QByteArray text = content.text() ? QByteArray(content.text()) : QByteArray();
            if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return std::strchr("pmfrsz", c); }))
                own << text;
        }
        dynamics << (own.isEmpty() ? QByteArray("-") : own.join("+"));
    }
    return dynamics;
}

// A dynamic written before a rest of 1/1024, which the score does not hold
// (its time kept), stays where the file places it: moved back by its
// <offset> into the bar's half note before the rest, which then holds it,
// or, before a rest 3 divisions short of the next quarter, on that quarter.
TEST_F(MusicXmlImportNotesTest, DynamicsBeforeANoteBelowA256thStayInTheirBar)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_dynamics_before_note_below_256th.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // Bar 1: G flat, F, F (the half); bar 2: C, D, E.
    EXPECT_EQ(joined(chordDynamics(conversion.score)), joined({ "f", "-", "f", "f", "p", "-" }));
    EXPECT_EQ(lossText(conversion.losses), "noteWithoutType 2, noteBelow256th 2");
}

// Lyric lines numbered 1 and 2 and a line named "ii" come back as three
// lines, the named one after the numbered ones; a lyric the file hides (its
// note prints no lyrics) is not written and is counted as lost, while one
// that asks to be printed on that note is kept.
TEST_F(MusicXmlImportNotesTest, ALyricLineNamedByATextGetsALineOfItsOwn)
{
    const musicxmltest::Conversion conversion = convert("notes_lyric_lines.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    QByteArrayList chords;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        QByteArrayList verses;
        for (const XmlNode& verse : musicxmltest::elementsAt(chord, "lyric/verse"))
            verses << attr(verse, "i") + ":" + QByteArray(verse.text() ? verse.text() : "");
        chords << verses.join(' ');
    }
    EXPECT_EQ(joined(chords), joined({ "0:Eins 1:Zwei 2:Drei", "0:vier 2:fünf", "1:sechs", "1:laut" }));
    EXPECT_EQ(lossText(conversion.losses), "hiddenLyric 1");
}

// The syllables of the chords, line by line ("line:text"), one item a chord.
QByteArrayList chordVerses(const XmlNode& score)
{
    QByteArrayList chords;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(score, "systems/system/staves/staff/voices/voice/noteObjects/chord")) {
        QByteArrayList verses;
        for (const XmlNode& verse : musicxmltest::elementsAt(chord, "lyric/verse"))
            verses << attr(verse, "i") + ":" + QByteArray(verse.text() ? verse.text() : "");
        chords << verses.join(' ');
    }
    return chords;
}

// A note holds one syllable per lyric line: a second syllable of line 1 on a
// note that line 2 holds as well takes the next line no lyric of the note
// names (3), and keeps its text. A syllable under a rest, a syllable without
// text, one of line 10 and an elision (kept as a space inside the syllable)
// have no place in the score as the file writes them; each is counted.
TEST_F(MusicXmlImportNotesTest, ALyricWithoutItsPlaceInTheScoreIsCounted)
{
    const musicxmltest::Conversion conversion = convert("notkept/lyrics_not_kept.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(chordVerses(conversion.score)), joined({ "0:Eins 1:Drei 2:Zwei", "0:Ky rie", "", "0:Ende" }));
    EXPECT_EQ(lossText(conversion.losses),
              "lyricOwnLine 1, lyricOnRest 1, lyricElision 1, emptyLyric 1, lyricLineBeyondNine 1");
}

// An elision keeps its own text between the syllables it joins: a no-break
// space, an undertie (also after an empty syllable, before the next one);
// an elision that gives no text (or a plain space) joins them with a space.
// Each is counted, as the score has no elision.
TEST_F(MusicXmlImportNotesTest, AnElisionKeepsItsOwnTextInsideTheSyllable)
{
    const auto note = [](const char* elision) {
        return QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                              "<voice>1</voice><type>quarter</type><lyric number=\"1\"><syllabic>single</syllabic>"
                              "<text>do</text>%1<syllabic>single</syllabic><text>a</text></lyric></note>")
            .arg(QString::fromUtf8(elision));
    };
    const QString measure =
        QStringLiteral("<attributes><divisions>1</divisions><time><beats>5</beats><beat-type>4</beat-type></time>"
                       "<clef><sign>G</sign><line>2</line></clef></attributes>")
        + note("<elision>\u00a0</elision>") + note("<elision>\u203f</elision>") + note("<elision/>")
        + note("<elision> </elision>")
        + QStringLiteral("<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration>"
                         "<voice>1</voice><type>quarter</type><lyric number=\"1\"><syllabic>single</syllabic>"
                         "<text/><elision>\u203f</elision><syllabic>begin</syllabic><text>u</text></lyric></note>");
    const QString input = m_dir.filePath(QStringLiteral("elisions.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(input, musicxmltest::onePart({ measure })));
    const QString out = m_dir.filePath(QStringLiteral("elisions.out"));
    QDir().mkpath(out);
    const musicxmltest::Conversion conversion = musicxmltest::convert(input, out);
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(chordVerses(conversion.score)),
              joined({ "0:do\u00a0a", "0:do\u203fa", "0:do a", "0:do a", "0:\u203fu" }));
    EXPECT_EQ(lossText(conversion.losses), "lyricElision 5");
}

// A rest that a voice writes on the staff next to its own is drawn there:
// voice 1's half rest of bar 1 and its bar rest of bar 3 below the upper
// staff, voice 5's quarter rest of bar 2 above the lower staff. One two staves away (an organ's upper voice
// on the pedal staff) stays on its voice's staff and is counted.
TEST_F(MusicXmlImportNotesTest, ARestOnTheOtherStaffOfItsVoiceIsDrawnThere)
{
    struct Case
    {
        const char* fixture;
        QByteArrayList upper, lower;
        const char* losses;
    };
    const Case cases[] = {
        { "notes_rest_on_other_staff.musicxml", { "0:2", "r2:2v", "4:4", "r8:4v" },
          { "0:4", "4:2", "r6:1^", "7:1", "8:4" }, "" },
        { "notkept/rest_on_other_staff.musicxml", { "0:2", "r2:2", "4:4" }, { "0:4", "4:4" },
          "restOnOtherStaff 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Score* score = open(c.fixture);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(joined(durationals(*score, 0, 0)), joined(c.upper));
        EXPECT_EQ(joined(durationals(*score, 1, 0)), joined(c.lower));

        const musicxmltest::Conversion conversion = convert(c.fixture);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(lossText(conversion.losses), c.losses);
    }
}

// Notes, staves and chord symbols the score holds otherwise than the file
// writes them, each counted where it is read (see the fixture's comment):
// chord symbols by their added tone, fingering frame, unknown kind and
// missing root; a quarter-tone alteration; the two notes of a tremolo
// written as a tuplet; the notes of a one-line staff, which is a percussion
// staff; a staff of four lines; the fifteenth head of a chord; a note above
// octave 8; a dashed and a heavy bar line and a fermata over a bar line.
TEST_F(MusicXmlImportNotesTest, NotesAndChordSymbolsWithoutTheirPlaceInTheScoreAreCounted)
{
    const musicxmltest::Conversion conversion = convert("notkept/notes_not_kept.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(lossText(conversion.losses),
              "chordSymbolDegree 1, chordSymbolFrame 1, alterRounded 1, chordSymbolKind 1, chordSymbolWithoutRoot 1, "
              "tremoloTimeModification 2, barlineStyle 2, pitchOnOneLineStaff 1, staffLines 1, "
              "chordHeadBeyondFourteen 1, octaveAboveEight 1, barlineSign 1");
    // Every note is kept, the chord with its first fourteen heads.
    QByteArrayList heads;
    for (const XmlNode& chord :
         musicxmltest::elementsAt(conversion.score, "systems/system/staves/staff/voices/voice/noteObjects/chord"))
        heads << QByteArray::number(musicxmltest::elementsAt(chord, "heads/head").size());
    EXPECT_EQ(joined(heads), joined({ "1", "1", "1", "1", "14", "1", "1" }));
}

// A tie on one head of a chord stays on that head when the next chord
// strikes the other head again: in the converted score XML, in the opened
// score, and in the score file the library saves and opens again.
TEST_F(MusicXmlImportNotesTest, ATieOnOneHeadOfAChordStaysOnThatHead)
{
    const musicxmltest::Conversion conversion = convert("notes_tie_one_head.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    // B-flat 2 and G3 (the score's octaves count from one higher), then D3
    // and F3 with the tie on F3 over the bar line.
    EXPECT_EQ(joined(headLines(conversion.score)),
              joined({ "B3, G4 begin", "B3, G4 end", "D4, F4 begin", "D4, F4 end" }));
    EXPECT_EQ(lossText(conversion.losses), "");

    const QByteArrayList expected = { "0 1~", "0 ~1", "0 1~", "0 ~1" };
    const QString saved = m_dir.filePath(QStringLiteral("saved.zrdx"));
    {
        ZoreduvDoc* doc = m_lib->openDoc(musicxmltest::fixturePath(QStringLiteral("notes_tie_one_head.musicxml")));
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        EXPECT_EQ(joined(headTies(*ZoreduvDoc::score(doc))), joined(expected));
        ASSERT_TRUE(m_lib->saveDoc(doc, saved, Zoreduv::FileScoreXml, nullptr, true, true))
            << m_lib->lastError().toStdString();
        m_lib->closeDoc(doc);
    }
    ZoreduvDoc* reopened = m_lib->openDoc(saved);
    ASSERT_NE(reopened, nullptr) << m_lib->lastError().toStdString();
    EXPECT_EQ(joined(headTies(*ZoreduvDoc::score(reopened))), joined(expected));
    m_lib->closeDoc(reopened);
}

// Score files written before heads kept their own ties: a tied chord's tie on
// every head ties every head, and a chord whose heads carry different ends
// of its ties keeps both ends.
TEST_F(MusicXmlImportNotesTest, ScoreFilesThatTieEveryHeadOfAChordStillDo)
{
    const musicxmltest::Conversion conversion = convert("notes_tie_one_head.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    const QByteArray scoreXml = scorezip::entry(
        m_dir.filePath(QStringLiteral("notes_tie_one_head.musicxml.out/notes_tie_one_head.zrdx")),
        QStringLiteral("score.xml"));
    ASSERT_FALSE(scoreXml.isEmpty());
    struct Case
    {
        const char* name;
        std::function<void(int, QList<QDomElement>&)> edit;
        QByteArrayList ties;
    };
    const Case cases[] = {
        // As older versions wrote a tie: on every head of the chord.
        { "every head", [](int, QList<QDomElement>& heads) {
              QDomElement tied;
              for (const QDomElement& head : heads)
                  tied = head.firstChildElement(QStringLiteral("tie")).isNull() ? tied : head;
              if (tied.isNull())
                  return;
              for (QDomElement& head : heads) {
                  if (head.firstChildElement(QStringLiteral("tie")).isNull())
                      head.appendChild(tied.firstChildElement(QStringLiteral("tie")).cloneNode());
              }
          },
          { "0~ 1~", "~0 ~1", "0~ 1~", "~0 ~1" } },
        // The second chord's lower head begins a tie, its upper one ends one.
        { "ends on different heads", [](int chord, QList<QDomElement>& heads) {
              if (chord != 1)
                  return;
              QDomElement tie = heads[0].ownerDocument().createElement(QStringLiteral("tie"));
              tie.setAttribute(QStringLiteral("begin"), QStringLiteral("true"));
              heads[0].appendChild(tie);
          },
          { "0 1~", "0~ ~1", "0 1~", "0 ~1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QStringLiteral("%1.zrdx").arg(QString::fromLatin1(c.name)));
        ASSERT_TRUE(scorezip::write(path, { { QStringLiteral("score.xml"), editedHeads(scoreXml, c.edit) } }));
        ZoreduvDoc* doc = m_lib->openDoc(path);
        ASSERT_NE(doc, nullptr) << m_lib->lastError().toStdString();
        EXPECT_EQ(joined(headTies(*ZoreduvDoc::score(doc))), joined(c.ties));
        m_lib->closeDoc(doc);
    }
}

// Ties a file leaves open at one end are kept open (the export writes them
// so); a tie into a chord that ties other heads but lacks the tied pitch is
// drawn nowhere and counted as lost, and so is a tie end whose pitch the
// voice's chord before does not tie while it ties another (the tie of the
// other voice's C into the upper voice's chord: the score keeps both ends
// as the file writes them, and draws the E-flat's tie alone).
TEST_F(MusicXmlImportNotesTest, OnlyATieIntoOrFromAChordWithoutItsPitchIsLost)
{
    struct Case
    {
        const char* fixture;
        QByteArrayList heads;
        const char* losses;
    };
    const Case cases[] = {
        { "notes_ties_unpaired.musicxml",
          { "C6 begin", "C6", "D6 begin", "E6", "F6 end", "G5 end begin", "G5 end", "A5" }, "" },
        { "notkept/notes_tie_into_other_pitch.musicxml", { "D5 begin, C6 begin", "D5, C6 end", "B5" },
          "tieIntoOtherPitch 1" },
        { "notes_tie_one_head.musicxml", { "B3, G4 begin", "B3, G4 end", "D4, F4 begin", "D4, F4 end" }, "" },
        { "notkept/notes_tie_from_other_voice.musicxml", { "G6", "E6 begin", "C6 end, E6 end", "D6", "C6 begin", "A5" },
          "tieFromOtherPitch 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const musicxmltest::Conversion conversion = convert(c.fixture);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(joined(headLines(conversion.score)), joined(c.heads));
        EXPECT_EQ(lossText(conversion.losses), c.losses);
    }
}

// The score ties a system's last chord of a staff voice to the next system's
// first chord of the same staff voice. Voice 5 keeps its staff voice over the
// break, where its D tie goes on, although voice 2 (which had the first staff
// voice before it) moves to the upper staff: the lower staff's first voice
// stays empty in the second system. Nothing is counted.
TEST_F(MusicXmlImportNotesTest, AVoiceKeepsItsStaffVoiceWhereItsTieGoesOverASystemBreak)
{
    const musicxmltest::Conversion conversion = convert("notes_ties_over_system_break.musicxml");
    ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
    EXPECT_EQ(joined(staffVoiceChords(conversion.score)),
              joined({ "1 P1 0: C6", "1 P1-2 0: B3 begin", "1 P1-2 1: D4 begin", "2 P1 0: D6 | E6",
                       "2 P1 1: B3 end | G5 | A5 | B5 | C6", "2 P1-2 1: D4 end | E4" }));
    EXPECT_EQ(lossText(conversion.losses), "");
}

// A note the file starts inside its own voice's note before it (a backup
// into that voice) follows that note in the voice, and the save names it:
// the turn's third and fourth sixteenths. A backup of one division after
// notes of a septuplet written a division long each takes back the file's
// rounding: the score's values say their time, nothing is lost.
TEST_F(MusicXmlImportNotesTest, ANoteStartedInsideItsVoicesNoteIsCounted)
{
    QString septuplet = QStringLiteral(
        "<attributes><divisions>480</divisions><time><beats>1</beats><beat-type>4</beat-type></time>"
        "<clef><sign>G</sign><line>2</line></clef></attributes>");
    for (int i = 0; i < 7; ++i) {
        septuplet += QStringLiteral("<note><pitch><step>%1</step><octave>5</octave></pitch><duration>69</duration>"
                                    "<voice>1</voice><type>16th</type><time-modification><actual-notes>7</actual-notes>"
                                    "<normal-notes>4</normal-notes></time-modification></note>")
                         .arg(QLatin1Char("DCBAGFE"[i]));
        if (i % 2 == 1)
            septuplet += QStringLiteral("<backup><duration>1</duration></backup>");
    }
    const QString septupletFile = m_dir.filePath(QStringLiteral("septuplet.musicxml"));
    ASSERT_TRUE(musicxmltest::writeFile(septupletFile, musicxmltest::onePart({ septuplet })));
    struct Case
    {
        QString path;
        QByteArrayList heads;
        const char* losses;
    };
    const Case cases[] = {
        { musicxmltest::fixturePath(QStringLiteral("notkept/notes_backup_into_own_voice.musicxml")),
          { "A5", "G5", "A5", "B5", "A5", "G5" }, "noteInsideVoice 2" },
        { septupletFile, { "D6", "C6", "B6", "A6", "G6", "F6", "E6" }, "" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString out = m_dir.filePath(QStringLiteral("inside%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(out));
        const musicxmltest::Conversion conversion = musicxmltest::convert(c.path, out);
        ASSERT_EQ(conversion.result, 0) << conversion.error.toStdString();
        EXPECT_EQ(joined(headLines(conversion.score)), joined(c.heads));
        EXPECT_EQ(lossText(conversion.losses), c.losses);
    }
}

// A chord that ties one head of two draws that head's tie alone; a tie set
// anew on the chord reaches every head again.
TEST(MusicXmlImportTieDrawing, AChordDrawsTheTiesOfItsTiedHeadsOnly)
{
    ItemFixture f({ QStringLiteral("treble 2/4 <c e>4~ <c e>4") });
    auto* first = dynamic_cast<NChord*>(f.object(2));
    auto* second = dynamic_cast<NChord*>(f.object(3));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->NHeads(), 2);
    f.build();
    ASSERT_EQ(childCount<TieItem>(f.item(2)), 2);
    first->heads[0].untied = NoteHead::UntiedBegin;
    second->heads[0].untied = NoteHead::UntiedEnd;
    f.build();
    EXPECT_EQ(childCount<TieItem>(f.item(2)), 1);
    EXPECT_EQ(childCount<TieItem>(f.item(3)), 0);
    first->SetTies(false, false);
    first->SetTies(false, true);
    EXPECT_TRUE(first->HeadTied(0, true));
    f.build();
    EXPECT_EQ(childCount<TieItem>(f.item(2)), 2);
}

} // namespace musicxmlnotestest
