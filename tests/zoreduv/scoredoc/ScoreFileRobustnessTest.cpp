// Hostile and damaged score files: nesting past the bound, a dangling stave
// layout name, layout values outside their ranges, long entry names, recorded
// sizes past the archive bound, truncated containers, saves that fail with
// the operating system's reason, and the rule that every file that opens
// saves to a file that opens again to the same score.
#include "../fileformat/ScoreZipSupport.h"
#include "../fileformat/XmlStateFixture.h"
#include "../model/ScoreText.h"

#include "drawobj/CSimpleTextObj.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutValueBounds.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

namespace {

// The list lives in a function so that the plain function pointer installed as message handler can
// reach it without a context object. The tests share it, so a test clears it before each load
// whose messages it counts.
QStringList& robustnessMessages()
{
    static QStringList messages;
    return messages;
}

// Installed by SetUp in place of the current handler. It only appends, so a load that reports
// twice shows up as a size of 2 where the tests demand exactly 1.
void robustnessCapture(const QString& text)
{
    robustnessMessages().append(text);
}

// A file that cannot be opened gives an empty array, the same answer as an empty file.
QByteArray robustnessRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncation matters because tests write inputs of different lengths under one name, and a longer
// predecessor would otherwise leave its tail behind. A short write counts as failure.
bool robustnessWrite(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Inserts text as the first content of the first element of that name.
QByteArray robustnessInsertInto(QByteArray xml, const char* element, const QByteArray& text)
{
    // The character class after the name keeps a longer name from matching: "info" needs a blank,
    // a slash or a bracket next, so a search for <system does not stop at <systems>.
    const QRegularExpression start(QStringLiteral("<%1[ />]").arg(QLatin1String(element)));
    // Latin-1 turns every byte into exactly one character, so the match position is also a byte
    // offset into xml, even where the text holds multi-byte characters.
    const QRegularExpressionMatch m = start.match(QString::fromLatin1(xml));
    if (!m.hasMatch())
        return QByteArray();
    // The first bracket after the start is taken as the end of the tag, so the element's attribute
    // values must not contain a raw '>'.
    const int close = xml.indexOf('>', m.capturedStart());
    // An element without content has to be opened up first: <heads/> loses its last two characters
    // and becomes <heads>text</heads>. In the other form the text goes right behind the bracket.
    if (xml.at(close - 1) == '/')
        xml.replace(close - 1, 2, ">" + text + "</" + QByteArray(element) + ">");
    else
        xml.insert(close + 1, text);
    return xml;
}

// Builds the nested elements as flat text, without recursion, so the level count is limited by
// memory only. Two levels give <n><n></n></n>, and zero levels give an empty array.
QByteArray robustnessNest(int levels)
{
    QByteArray open;
    QByteArray close;
    // Three and four bytes are the exact lengths of one opening and one closing tag, so 200000
    // levels need 1.4 MB in all and no regrowing.
    open.reserve(3 * levels);
    close.reserve(4 * levels);
    for (int i = 0; i < levels; ++i) {
        open += "<n>";
        close += "</n>";
    }
    return open + close;
}

// Levels of the first element of that name in the text (the top element is level 1).
int robustnessDepthOf(const QByteArray& xml, const char* element)
{
    // Walks the tree in document order with a loop instead of recursion, so it finds the same
    // first element that robustnessInsertInto finds in the text. Answers -1 when there is none,
    // also for text that does not parse to a node.
    const XmlNode top = XmlNode::parseString(xml);
    int depth = 1;
    XmlNode n = top;
    while (!n.isEmpty()) {
        if (std::strcmp(n.name(), element) == 0)
            return depth;
        XmlNode down = n.firstChild();
        if (!down.isEmpty()) {
            n = down;
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling, taking one level off per step. In
        // <a><b><c/></b><d/></a> the walk leaves c at level 3, climbs to b at level 2 and goes on
        // to d, also at level 2.
        while (!n.isEmpty() && n != top && n.nextSibling().isEmpty()) {
            n = n.parent();
            --depth;
        }
        // Back at the top the whole tree has been seen. The test comes before the sibling step, so
        // the walk never leaves the top element.
        if (n.isEmpty() || n == top)
            break;
        n = n.nextSibling();
    }
    return -1;
}

// Gives each test its own temporary folder and a captured message list. Most tests take the text
// from baseXml, change it, pack it with fileOf and then either expect a refusal with one message
// or call roundTrip.
class ScoreFileRobustnessTest : public XmlStateTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so the handler exchange lies inside
        // its lifetime.
        XmlStateTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        robustnessMessages().clear();
        // The exchange answers the handler that was installed before, which TearDown needs in
        // order to put it back.
        m_previous = ScoreFileContainer::setMessageHandler(&robustnessCapture);
    }
    void TearDown() override
    {
        // Without this the capture would stay installed for whatever test runs next in the same
        // process.
        ScoreFileContainer::setMessageHandler(m_previous);
        XmlStateTest::TearDown();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A saved score of two systems (two staves, lyrics, page objects) as its score.xml.
    QByteArray baseXml()
    {
        std::unique_ptr<Score> score(scoretext::score(
            {QStringLiteral("treble 4/4 c4 d8 e8 <c e g>2 | r1 || ; bass key:6 c,2 r2 | c1 |"),
             QStringLiteral("treble g2 a4 b4 |: c'1 :| ; bass c1 & r2 s2 | c1 |")}));
        // The two names are distinct and found nowhere else in the text, which lets the tests
        // below edit the saved file by plain search and replace. Each appears three times: once at
        // its layout and once per system at a staff.
        score->layout.StaveLayout(0)->description = L"Oben";
        score->layout.StaveLayout(1)->description = L"Unten";
        // The cast gives null if the first object is no chord. The score is then saved without the
        // lyric rather than failing here.
        auto* chord = dynamic_cast<NChord*>(score->systems.at(0)->GetStave(0)->GetVoice(0)->objects.at(0));
        if (chord) {
            LyricSyllable verse;
            verse.text = QStringLiteral("Lied");
            chord->SetVerse(0, verse);
        }
        const QString file = path(QStringLiteral("base.zrdx"));
        EXPECT_TRUE(score->SaveScoreFile(file, -1, -1));
        QByteArray xml = scorezip::entry(file, QStringLiteral("score.xml"));
        // The page object is added as text right before the systems. If that tag were not found,
        // nothing would be inserted and the nesting test would stop at its depth check for
        // pageObjects.
        xml.replace("<systems>", "<pageObjects><drawObj><text x=\"0\" y=\"0\"><font face=\"Times New Roman\" height=\"12\"/>"
                                   "<content>Titel</content></text></drawObj></pageObjects><systems>");
        return xml;
    }

    // Packs the text as the only entry of a new container and answers its path. Callers in loops
    // reuse one name, so the path is good only until the next call with that name.
    QString fileOf(const QString& name, const QByteArray& xml)
    {
        const QString file = path(name);
        EXPECT_TRUE(scorezip::write(file, {{QStringLiteral("score.xml"), xml}}));
        return file;
    }

    // Opens file; when it opens, saves it to a new path and opens that again:
    // it must open and hold the same score. Answers whether file opened.
    bool roundTrip(const QString& file, const std::string& what)
    {
        // The answer tells only whether the first load succeeded. A failed save, a failed second
        // load or a difference is recorded as a test failure here, and the function still answers
        // true.
        Score first;
        if (!first.LoadFile(file, QString()))
            return false;
        const QString again = path(QStringLiteral("again.zrdx"));
        // A file left by an earlier call would otherwise open in place of one that this save
        // failed to write. The new file stays in the folder afterwards, and the dangling-name test
        // reads it from there.
        QFile::remove(again);
        first.fileType = 11;   // as the library's save in the current format
        EXPECT_TRUE(first.SaveScoreFile(again, -1, -1)) << what << ": " << first.saveError.toStdString();
        Score second;
        EXPECT_TRUE(second.LoadFile(again, QString())) << what << ": " << second.lastError.toStdString() << " "
                                                       << robustnessMessages().join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(second), scoretext::compactSystems(first)) << what;
        EXPECT_EQ(second.layout.NStaveLayouts(), first.layout.NStaveLayouts()) << what;
        // The smaller count bounds both loops, so scores that differ in size are reported by the
        // comparisons above and never indexed past their end.
        for (int s = 0; s < qMin(first.NSystems(), second.NSystems()); ++s) {
            for (int t = 0; t < qMin(first.System(s)->NStaves(), second.System(s)->NStaves()); ++t)
                EXPECT_EQ(second.System(s)->GetStave(t)->layoutIndex, first.System(s)->GetStave(t)->layoutIndex)
                    << what << " system " << s << " stave " << t;
        }
        return true;
    }

    QTemporaryDir m_dir;
    // Holds the handler to restore; null until SetUp has made the exchange.
    ScoreFileContainer::MessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(ScoreFileRobustnessTest, NestingPastTheBoundAnywhereIsRefusedAndAtTheBoundSavesAndReopens)
{
    const QByteArray xml = baseXml();
    // The places lie at different depths and in different sections, so the bound has to be counted
    // from the top of the document and not from the element a section starts with.
    const char* const places[] = {"score", "info", "layout", "staffLayout", "pageObjects", "drawObj",
                                  "systems", "noteObjects", "chord", "heads"};
    for (const char* place : places) {
        const int depth = robustnessDepthOf(xml, place);
        // An element that is missing would give -1 and, further on, an empty text. That file would
        // be refused too, but for another reason than the nesting.
        ASSERT_GT(depth, 0) << place;

        // Far past the bound: refused with the element named, nothing crashes.
        robustnessMessages().clear();
        // A reader or a destructor that called itself once per level would be likely to run out of
        // stack at this depth, so the refusal has to come before such a tree is walked.
        const QString deep = fileOf(QStringLiteral("deep.zrdx"), robustnessInsertInto(xml, place, robustnessNest(200000)));
        Score refused;
        EXPECT_FALSE(refused.LoadFile(deep, QString())) << place;
        // Exactly one message is allowed: the load must stop at the first level past the bound and
        // not report every further one.
        ASSERT_EQ(robustnessMessages().size(), 1) << place;
        EXPECT_TRUE(robustnessMessages().first().startsWith(QStringLiteral("element <n> in <")))
            << place << ": " << robustnessMessages().first().toStdString();
        EXPECT_TRUE(robustnessMessages().first().contains(QStringLiteral("nested deeper than 256 levels"))) << place;
        EXPECT_TRUE(refused.systems.isEmpty()) << place;

        // One past the bound is refused as well.
        robustnessMessages().clear();
        Score past;
        // The deepest element lands at depth + (MaxDepth + 1 - depth), which is one level too many
        // for every place. For systems, at level 2, and a bound of 256 that means 255 inserted
        // levels.
        EXPECT_FALSE(past.LoadFile(fileOf(QStringLiteral("past.zrdx"),
                                          robustnessInsertInto(xml, place, robustnessNest(XmlNode::MaxDepth + 1 - depth))),
                                   QString()))
            << place;

        // At the bound: the reader may refuse the unknown element, but a file
        // that opens saves and opens again.
        robustnessMessages().clear();
        // One level fewer than above, so the deepest element stands exactly at MaxDepth. The
        // answer is ignored on purpose, since roundTrip itself reports a file that opens but does
        // not survive the save.
        roundTrip(fileOf(QStringLiteral("bound.zrdx"), robustnessInsertInto(xml, place, robustnessNest(XmlNode::MaxDepth - depth))),
                  place);
    }
    // The kept tree at the bound (inside info, which the reader keeps as it is) is written and read back.
    robustnessMessages().clear();
    const int infoDepth = robustnessDepthOf(xml, "info");
    // Here opening is required, unlike in the loop. It also proves that the save adds no level of
    // its own around the kept content, because the result would then be past the bound.
    EXPECT_TRUE(roundTrip(fileOf(QStringLiteral("info.zrdx"),
                                 robustnessInsertInto(xml, "info", robustnessNest(XmlNode::MaxDepth - infoDepth))),
                          "info at the bound"))
        << robustnessMessages().join('\n').toStdString();
}

TEST_F(ScoreFileRobustnessTest, ADanglingStaveLayoutNameSavesTheLayoutItUsed)
{
    const QByteArray xml = baseXml();
    // Both systems name their staves after the first and second stave layout.
    const QByteArray first = "layout=\"Oben\"";
    const QByteArray second = "layout=\"Unten\"";
    // Two occurrences, one per system, show that replacing the first one touches the first system
    // only and leaves the second with valid names.
    ASSERT_EQ(xml.count(first), 2);
    ASSERT_EQ(xml.count(second), 2);
    struct Case
    {
        const char* name;
        QByteArray firstName;    // of the first system's first staff
        QByteArray secondName;   // of its second staff
        int staves;              // staves of the first system after opening; 0: refused
        QByteArray saved;        // the layout names the save writes for the first system
    };
    // A name that is not found falls back to the layout at the stave's own position: in the first
    // case "gibtsnicht" at place 0 gets layout 0, "Oben". The last case has no unknown name and
    // shows that the staves are saved in the order of the layouts, not of the file.
    const QList<Case> cases = {
        {"first dangling", "gibtsnicht", "Unten", 2, "Oben Unten"},
        {"both dangling", "gibtsnicht", "auchnicht", 2, "Oben Unten"},
        // The second takes the layout at its place, which the first names: a double stave, ignored.
        {"second dangling onto the first's layout", "Unten", "gibtsnicht", 1, "Unten"},
        {"order reversed", "Unten", "Oben", 2, "Oben Unten"},
    };
    for (const Case& c : cases) {
        QByteArray text = xml;
        // The second staff stands after the first: replaced first, the first's place stays.
        const int a = text.indexOf(first);
        // Working from the back keeps offset a valid even though the new name may be longer or
        // shorter. The assertion below guards that order.
        const int b = text.indexOf(second);
        ASSERT_LT(a, b);
        text.replace(b, second.size(), "layout=\"" + c.secondName + "\"");
        text.replace(a, first.size(), "layout=\"" + c.firstName + "\"");
        robustnessMessages().clear();
        const QString file = fileOf(QStringLiteral("dangling.zrdx"), text);
        Score score;
        ASSERT_TRUE(score.LoadFile(file, QString())) << c.name << ": " << robustnessMessages().join('\n').toStdString();
        EXPECT_EQ(score.System(0)->NStaves(), c.staves) << c.name;
        // Besides checking the reopened score, this call leaves again.zrdx behind, whose text is
        // read next.
        ASSERT_TRUE(roundTrip(file, c.name)) << c.name;
        const QByteArray saved = scorezip::entry(path(QStringLiteral("again.zrdx")), QStringLiteral("score.xml"));
        const XmlNode staves = XmlNode::parseString(saved).child("systems").child("system").child("staves");
        QByteArrayList names;
        // Collects the names in file order; joined with a blank they compare against strings such
        // as "Oben Unten".
        for (XmlNode s = staves.firstChild("staff"); !s.isEmpty(); s = s.nextSibling("staff"))
            names.append(s.getAttribute("layout"));
        EXPECT_EQ(names.join(' '), c.saved) << c.name;
    }

    // A third stave with no layout left at its place: the file is refused.
    QByteArray three = xml;
    // The blank after "<system" skips the enclosing <systems> tag, so the end found is that of the
    // first system's staves.
    const int end = three.indexOf("</staves>", three.indexOf("<system "));
    const int staffStart = three.indexOf("<staff ", three.indexOf("<system "));
    // The length of the closing tag is added so that the copied piece is a complete element.
    const int staffEnd = three.indexOf("</staff>", staffStart) + int(qstrlen("</staff>"));
    QByteArray extra = three.mid(staffStart, staffEnd - staffStart);
    extra.replace(first, "layout=\"gibtsnicht\"");
    // The copy becomes the third staff, at place 2, while only layouts 0 and 1 exist. Neither its
    // name nor its position leads to a layout.
    three.insert(end, extra);
    robustnessMessages().clear();
    Score refused;
    EXPECT_FALSE(refused.LoadFile(fileOf(QStringLiteral("three.zrdx"), three), QString()));
    ASSERT_EQ(robustnessMessages().size(), 1);
    EXPECT_TRUE(robustnessMessages().first().contains(QStringLiteral("no stave layout \"gibtsnicht\"")))
        << robustnessMessages().first().toStdString();
}

TEST_F(ScoreFileRobustnessTest, LayoutValuesAtTheirBoundsOpenAndOnePastAreRefusedByName)
{
    const QByteArray xml = baseXml();
    const XmlNode probe = XmlNode::parseString(xml);
    int count = 0;
    // The limits come from the table itself, so an entry added there is tested here without
    // further work.
    const LayoutValueBounds::Range* ranges = LayoutValueBounds::ranges(&count);
    int checked = 0;
    for (int r = 0; r < count; ++r) {
        const LayoutValueBounds::Range& range = ranges[r];
        // One table row can cover several attributes, separated by blanks, and each is tried by
        // itself with the row's limits.
        for (const QByteArray& attribute : QByteArray(range.attributes).split(' ')) {
            // The step is the smallest move past a limit that is tried: 1 for whole numbers, a
            // thousandth for decimals.
            const double step = range.isFloat ? 0.001 : 1.0;
            struct Value
            {
                double value;
                bool opens;
            };
            // An integer range of 0 to 10 is tried at 0 and 10, which must open, and at -1 and 11,
            // which must not. Both limits therefore belong to the range.
            const Value values[] = {{range.low, true}, {range.high, true}, {range.low - step, false},
                                    {range.high + step, false}};
            for (const Value& v : values) {
                // The value goes to the first element of the path (made when missing).
                XmlNode top = XmlNode::parseString(xml);
                // Parsed anew for each value, so a file holds just one changed attribute and a
                // refusal can only come from that one.
                XmlNode e = top.child("layout");
                for (const QByteArray& part : QByteArray(range.path).split('/')) {
                    XmlNode next = e.child(part.constData());
                    e = next.isEmpty() ? e.addChild(part.constData()) : next;
                }
                // Ten significant digits keep the step visible. With the usual six, 1000.001 would
                // be written as 1000 and lie inside the range again.
                const QByteArray text = QByteArray::number(v.value, 'g', 10);
                e.updateAttribute(attribute.constData(), text.constData());
                const std::string what = std::string(range.path) + "@" + attribute.toStdString() + "=" + text.toStdString();
                robustnessMessages().clear();
                const QString file = fileOf(QStringLiteral("value.zrdx"), top.toByteArray(false));
                if (v.opens) {
                    EXPECT_TRUE(roundTrip(file, what)) << what << ": " << robustnessMessages().join('\n').toStdString();
                } else {
                    Score score;
                    EXPECT_FALSE(score.LoadFile(file, QString())) << what;
                    ASSERT_EQ(robustnessMessages().size(), 1) << what;
                    // The message has to quote the value exactly as it stood in the file, so the
                    // same text is used for writing and for expecting.
                    const QString expected = QStringLiteral("attribute \"%1\" value \"%2\" outside")
                                                 .arg(QString::fromLatin1(attribute), QString::fromLatin1(text));
                    EXPECT_TRUE(robustnessMessages().first().contains(expected))
                        << what << ": " << robustnessMessages().first().toStdString();
                    EXPECT_TRUE(score.systems.isEmpty()) << what;
                }
                ++checked;
            }
        }
    }
    // Four values are tried per attribute, so this demands at least 16 attributes. An empty or
    // shrunken table would otherwise let the loops pass with little or nothing checked.
    EXPECT_GE(checked, 4 * 16);
    Q_UNUSED(probe);

    // Values the integer and decimal readers cannot hold at all.
    for (const char* text : {"2147483648", "-2147483649", "1e300", "nan", "inf"}) {
        // The first two numbers lie one past either end of a 32-bit integer, and the rest are too
        // large or no finite number. A reader that wrapped or clamped them could arrive at a value
        // inside the range.
        XmlNode top = XmlNode::parseString(xml);
        top.child("layout").child("pages").updateAttribute("left", text);
        top.child("layout").child("distances").child("systems").updateAttribute("between", text);
        robustnessMessages().clear();
        Score score;
        EXPECT_FALSE(score.LoadFile(fileOf(QStringLiteral("huge.zrdx"), top.toByteArray(false)), QString())) << text;
        // Two attributes are wrong in each file but one message is expected, because the load ends
        // at the first bad value.
        EXPECT_EQ(robustnessMessages().size(), 1) << text;
    }
}

TEST_F(ScoreFileRobustnessTest, KeyCodesOutsideTheEngravableOnesAreRefused)
{
    const QByteArray xml = baseXml();
    // The replacement below depends on this text. Without it the files would stay unchanged and
    // the cases that open would prove nothing.
    ASSERT_TRUE(xml.contains("fifths=\"-1\""));
    struct Case
    {
        const char* fifths;
        bool opens;
    };
    // Both limits, -7 and 8, with their outer neighbours, and the largest 32-bit integer for a
    // value far outside.
    const Case cases[] = {{"-7", true}, {"8", true}, {"-8", false}, {"9", false}, {"2147483647", false}};
    for (const Case& c : cases) {
        QByteArray text = xml;
        text.replace("fifths=\"-1\"", QByteArray("fifths=\"") + c.fifths + "\"");
        robustnessMessages().clear();
        const QString file = fileOf(QStringLiteral("key.zrdx"), text);
        if (c.opens) {
            EXPECT_TRUE(roundTrip(file, c.fifths)) << c.fifths << robustnessMessages().join('\n').toStdString();
            continue;
        }
        Score score;
        EXPECT_FALSE(score.LoadFile(file, QString())) << c.fifths;
        ASSERT_EQ(robustnessMessages().size(), 1) << c.fifths;
        EXPECT_TRUE(robustnessMessages().first().contains(QStringLiteral("attribute \"fifths\" value \"%1\" outside -7 .. 8")
                                                            .arg(QLatin1String(c.fifths))))
            << robustnessMessages().first().toStdString();
    }
}

TEST_F(ScoreFileRobustnessTest, ContainerDirectoryIsCheckedBeforeNamesAreReadOrEntriesInflated)
{
    const QByteArray xml = baseXml();

    // A name of 60,000 bytes: refused from its recorded length; the message stays short.
    const QString longName = path(QStringLiteral("long.zrdx"));
    ASSERT_TRUE(scorezip::write(longName, {{QStringLiteral("score.xml"), xml},
                                            {QString(60000, QLatin1Char('o')) + QStringLiteral(".wmf"), "x"}}));
    Score named;
    EXPECT_FALSE(named.LoadFile(longName, QString()));
    ASSERT_EQ(robustnessMessages().size(), 1);
    // 60,000 letters and the four of ".wmf" make 60004. Comparing the whole message proves that
    // the name itself is not copied into it.
    EXPECT_EQ(robustnessMessages().first(), longName + QStringLiteral(": entry name of 60004 bytes too long"));

    // Recorded sizes patched into the directory of a small archive.
    const QString small = path(QStringLiteral("small.zrdx"));
    QList<QPair<QString, QByteArray>> entries = {{QStringLiteral("score.xml"), xml}};
    for (int i = 1; i <= 5; ++i)
        entries.append({QStringLiteral("obj____%1.wmf").arg(i), QByteArray("metafile")});
    ASSERT_TRUE(scorezip::write(small, entries));
    const QByteArray original = robustnessRead(small);
    // Answers a copy of the archive in which the first howMany directory records claim the given
    // uncompressed size. The data stays as it was, so a refusal can rest on the recorded sizes
    // alone.
    auto patched = [&](quint32 size, int howMany) {
        QByteArray bytes = original;
        int at = 0;
        int done = 0;
        while (done < howMany && (at = bytes.indexOf(QByteArray("PK\x01\x02", 4), at)) >= 0) {
            // The size field starts 24 bytes into a central directory record and is stored low
            // byte first: 300 << 20 is 0x12C00000 and is written as 00 00 C0 12.
            for (int k = 0; k < 4; ++k)
                bytes[at + 24 + k] = char((size >> (8 * k)) & 0xFF);
            // Steps past the signature just handled; the search would otherwise find the same
            // record again.
            at += 4;
            ++done;
        }
        return bytes;
    };
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    QByteArray cut = original;
    // The end record is the last thing in the archive and takes 22 bytes without a comment, so ten
    // bytes less leave it incomplete while its signature remains.
    cut.chop(10);
    QByteArray noEnd = original;
    // Changes the third byte of the signature, so that no end record can be found although the
    // length of the file is right.
    noEnd[noEnd.lastIndexOf(QByteArray("PK\x05\x06", 4)) + 2] = 'X';
    QByteArray badOffset = original;
    const int end = badOffset.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // Bytes 16 to 19 of the end record hold the offset of the directory. Setting the low two to FF
    // gives at least 65535, past the end of this small archive.
    badOffset[end + 16] = char(0xFF);
    badOffset[end + 17] = char(0xFF);
    // The first case must fail on a single size. In the second, all six records claim 250,000,000
    // bytes: each passes the entry check, and only their sum of 1,500,000,000 is refused.
    const QList<Case> cases = {
        {"one entry past the entry bound", patched(300u << 20, 1), QStringLiteral("entry too large")},
        {"five of 250 MB past the archive bound", patched(250000000u, 6), QStringLiteral("archive too large")},
        {"truncated at half", original.left(original.size() / 2), QStringLiteral("archive damaged or truncated")},
        {"truncated end record", cut, QStringLiteral("archive damaged or truncated")},
        {"damaged end record", noEnd, QStringLiteral("archive damaged or truncated")},
        {"directory outside the file", badOffset, QStringLiteral("archive damaged or truncated")},
    };
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("patched.zrdx"));
        ASSERT_TRUE(robustnessWrite(file, c.bytes));
        robustnessMessages().clear();
        Score score;
        EXPECT_FALSE(score.LoadFile(file, QString())) << c.name;
        ASSERT_EQ(robustnessMessages().size(), 1) << c.name;
        EXPECT_EQ(robustnessMessages().first(), file + QStringLiteral(": ") + c.message) << c.name;
    }

    // An entry that inflates to other than its recorded size is damaged.
    QByteArray shorter = original;
    const int firstRecord = shorter.indexOf(QByteArray("PK\x01\x02", 4));
    // Only the low two bytes are read and written back, which is enough as long as the size is
    // below 65535. Both are needed because adding one can carry: 0x01FF becomes 0x0200.
    const quint32 recorded = quint32(uchar(shorter[firstRecord + 24])) | (quint32(uchar(shorter[firstRecord + 25])) << 8);
    shorter[firstRecord + 24] = char((recorded + 1) & 0xFF);
    shorter[firstRecord + 25] = char(((recorded + 1) >> 8) & 0xFF);
    ASSERT_TRUE(robustnessWrite(path(QStringLiteral("shorter.zrdx")), shorter));
    robustnessMessages().clear();
    Score damaged;
    EXPECT_FALSE(damaged.LoadFile(path(QStringLiteral("shorter.zrdx")), QString()));
    ASSERT_EQ(robustnessMessages().size(), 1);
    EXPECT_TRUE(robustnessMessages().first().contains(QStringLiteral("damaged entry")))
        << robustnessMessages().first().toStdString();

    // The untouched archive opens, and its entries are held once at their recorded size.
    Score sound;
    ASSERT_TRUE(sound.LoadFile(small, QString())) << robustnessMessages().join('\n').toStdString();
    // Five and not six: score.xml is read as the score itself and does not count among the
    // embedded files.
    ASSERT_EQ(sound.embeddedFiles.size(), 5);
    EXPECT_EQ(sound.embeddedFiles.at(0).data, QByteArray("metafile"));
}

TEST_F(ScoreFileRobustnessTest, AFailedSaveNamesItsCauseAndKeepsTheOriginal)
{
    const QString source = fileOf(QStringLiteral("source.zrdx"), baseXml());
    Score score;
    ASSERT_TRUE(score.LoadFile(source, QString()));
    // A page text large enough that a small file size limit stops the write.
    QString letters;
    quint32 state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // The unsigned state wraps at 32 bits, which is defined behaviour, and the fixed start
        // value gives the same letters on every run.
        state = state * 1664525u + 1013904223u;   // letters that hardly compress
        // The remainder of 90 keeps the characters between '!' and 'z'. That is about 6.5 bits
        // each, so 200,000 of them need some 160 KB even when well compressed, clearly more than
        // the 64 KB limit set below.
        letters += QChar('!' + int((state >> 24) % 90));
    }
    auto* big = new CSimpleTextObj(score.PageBackground(), nullptr);
    big->text = letters;
    score.PageBackground()->InsertDrawObj(big);
    score.UpdateNoteObjNode(score.PageBackground(), nullptr);

    // A folder that does not exist.
    EXPECT_FALSE(score.SaveScoreFile(path(QStringLiteral("nowhere/score.zrdx")), -1, -1));
    // The expected text comes from strerror, so the comparison holds in whatever language the
    // system reports its errors.
    EXPECT_EQ(score.saveError, QString::fromLocal8Bit(std::strerror(ENOENT)));

    // A full disk, as the operating system reports a write it cannot take:
    // here the file size limit.
    const QString target = path(QStringLiteral("target.zrdx"));
    ASSERT_TRUE(QFile::copy(source, target));
    // The old content is kept for comparison after the failed save.
    const QByteArray old = robustnessRead(target);
    struct rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write fail with EFBIG, which the save can then report.
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = previous;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    tiny.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is stored and judged only after limit and handler are restored. An assertion in
    // between could leave the test with the limit still in force for everything that follows.
    const bool saved = score.SaveScoreFile(target, -1, -1);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(score.saveError, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The target must hold its old bytes although the save broke off midway, so the new content
    // may not be written straight over it.
    EXPECT_EQ(robustnessRead(target), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("target*")}, QDir::Files), QStringList{QStringLiteral("target.zrdx")})
        << "no temporary file is left";

    // A place nobody may write, whoever runs the test.
    EXPECT_FALSE(score.SaveScoreFile(QStringLiteral("/proc/version"), -1, -1));
    // The cause can differ between systems here, so only its presence is checked, not its text.
    EXPECT_FALSE(score.saveError.isEmpty());

    // A save that works clears the cause.
    EXPECT_TRUE(score.SaveScoreFile(target, -1, -1));
    // saveError still held the cause of the failed save before this, so a caller may read it as
    // the result of the latest save.
    EXPECT_TRUE(score.saveError.isEmpty());
}

TEST_F(ScoreFileRobustnessTest, EveryMutantThatOpensSavesAndReopensToTheSameScore)
{
    const QByteArray xml = baseXml();
    QList<QPair<std::string, QByteArray>> mutants;

    // Truncations.
    for (int k = 1; k <= 12; ++k)
        mutants.append({"cut at " + std::to_string(k * xml.size() / 13), xml.left(k * xml.size() / 13)});

    // Each element removed and each element doubled, and extreme values for
    // each attribute, in document order.
    const XmlNode top = XmlNode::parseString(xml);
    // A path is the list of child indexes leading down from the top element; {2, 0} is the first
    // child of its third child. Unlike a node, it can be applied to any fresh parse of the same
    // text.
    QList<QList<int>> paths;
    QList<QList<int>> stack = {{}};
    while (!stack.isEmpty()) {
        const QList<int> p = stack.takeLast();
        XmlNode n = top;
        for (int i : p)
            n = n.child(i);
        // The empty path of the top element is not recorded, so that element is neither removed
        // nor doubled.
        if (!p.isEmpty())
            paths.append(p);
        // Children are pushed last to first because the stack hands out the newest entry first.
        // The paths therefore come out in document order.
        for (int i = n.childCount() - 1; i >= 0; --i)
            stack.append(p + QList<int>{i});
    }
    // Follows a path in the given tree. The node answered belongs to that tree, so deleting it or
    // setting its attributes changes the copy that is written out afterwards.
    auto at = [](XmlNode root, const QList<int>& p) {
        for (int i : p)
            root = root.child(i);
        return root;
    };
    const char* const extremes[] = {"2147483647", "-2147483648", "1e9", "-1", "0"};
    // Runs on across elements, so each attribute gets one extreme in turn rather than all five:
    // number 0 gets 2147483647, number 4 gets 0 and number 5 begins again.
    int attributeIndex = 0;
    for (const QList<int>& p : paths) {
        QString where;
        for (int i : p)
            where += QString::number(i) + QLatin1Char('.');
        {
            // Every mutant starts from a fresh parse, so it differs from the sound text by a
            // single change and its name tells which one.
            XmlNode copy = XmlNode::parseString(xml);
            at(copy, p).deleteNode();
            mutants.append({"remove " + where.toStdString(), copy.toByteArray(false)});
        }
        {
            XmlNode copy = XmlNode::parseString(xml);
            XmlNode e = at(copy, p);
            // Written out and parsed again, the twin is a tree of its own and can be attached
            // beside the element it was made from.
            XmlNode twin = XmlNode::parseString(e.toByteArray(false));
            e.parent().attachChild(twin, p.last());
            mutants.append({"double " + where.toStdString(), copy.toByteArray(false)});
        }
        const XmlNode original = at(top, p);
        for (int a = 0; a < original.attributeCount(); ++a, ++attributeIndex) {
            XmlNode copy = XmlNode::parseString(xml);
            XmlNode e = at(copy, p);
            const char* value = extremes[attributeIndex % 5];
            e.setAttributeValue(a, value);
            mutants.append({"attribute " + where.toStdString() + original.attributeName(a) + "=" + value,
                            copy.toByteArray(false)});
        }
    }

    int opened = 0;
    for (const auto& mutant : mutants) {
        robustnessMessages().clear();
        if (roundTrip(fileOf(QStringLiteral("mutant.zrdx"), mutant.second), mutant.first))
            ++opened;
    }
    // Most mutants still open; the property is checked on each of them.
    EXPECT_GT(opened, mutants.size() / 3) << opened << " of " << mutants.size();
}

TEST_F(ScoreFileRobustnessTest, StavesWhoseLayoutsShareANameReopenToTheSameScore)
{
    struct Case
    {
        const char* name;
        QStringList systems;
        QList<std::wstring> descriptions;
    };
    // Staves refer to their layouts by name in the file, so equal names would send both staves of
    // the first case to layout 0. In the third case the obvious substitute for the second "Stimme"
    // is already taken by another layout.
    const QList<Case> cases = {
        {"two staves of one name", {QStringLiteral("treble 4/4 c4 d4 e4 f4 | g1 | ; treble e4 f4 g4 a4 | b1 |")},
         {L"Violine", L"Violine"}},
        {"three staves, the outer two of one name",
         {QStringLiteral("treble 4/4 c1 | d1 | ; alto e1 | f1 | ; treble g1 | a1 |"),
          QStringLiteral("treble b1 | c'1 | ; alto d1 | e1 | ; treble f1 | g1 |")},
         {L"Violine", L"Viola", L"Violine"}},
        {"a name and the name the save would give the second",
         {QStringLiteral("treble 4/4 c1 | ; treble d1 | ; bass e1 |")}, {L"Stimme", L"Stimme", L"Stimme1"}},
        {"empty names", {QStringLiteral("treble 4/4 c1 | ; bass d1 |")}, {L"", L""}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Score> score(scoretext::score(c.systems));
        ASSERT_EQ(score->layout.NStaveLayouts(), c.descriptions.size()) << c.name;
        for (int i = 0; i < c.descriptions.size(); ++i)
            score->layout.StaveLayout(i)->description = c.descriptions.at(i);
        // Taken before the save, so the comparison would also show a save that altered the music.
        const QStringList music = scoretext::compactSystems(*score);
        const QString file = path(QStringLiteral("shared.zrdx"));
        QFile::remove(file);
        score->fileType = 11;
        ASSERT_TRUE(score->SaveScoreFile(file, -1, -1)) << c.name << ": " << score->saveError.toStdString();
        robustnessMessages().clear();
        Score reopened;
        ASSERT_TRUE(reopened.LoadFile(file, QString())) << c.name << ": " << robustnessMessages().join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(reopened), music) << c.name;
        ASSERT_EQ(reopened.NSystems(), score->NSystems()) << c.name;
        ASSERT_EQ(reopened.layout.NStaveLayouts(), score->layout.NStaveLayouts()) << c.name;
        // The descriptions must come back as they were set, duplicates included. Whatever tells
        // the layouts apart in the file may not show up in the reopened score.
        for (int i = 0; i < score->layout.NStaveLayouts(); ++i)
            EXPECT_EQ(reopened.layout.StaveLayout(i)->description, score->layout.StaveLayout(i)->description)
                << c.name << " layout " << i;
        // The layout index is compared besides the music, because a stave attached to the wrong
        // layout of the same name could still hold the right notes.
        for (int s = 0; s < score->NSystems(); ++s) {
            ASSERT_EQ(reopened.System(s)->NStaves(), score->System(s)->NStaves()) << c.name << " system " << s;
            for (int t = 0; t < score->System(s)->NStaves(); ++t)
                EXPECT_EQ(reopened.System(s)->GetStave(t)->layoutIndex, score->System(s)->GetStave(t)->layoutIndex)
                    << c.name << " system " << s << " stave " << t;
        }
        // And the reopened score saves and opens once more to the same score.
        EXPECT_TRUE(roundTrip(file, c.name));
    }
}

TEST_F(ScoreFileRobustnessTest, AFileWhoseStaveLayoutsShareANameKeepsEveryStave)
{
    const QByteArray xml = baseXml();
    // The unchanged text, loaded once, is the reference for the music of all cases below.
    Score original;
    ASSERT_TRUE(original.LoadFile(fileOf(QStringLiteral("original.zrdx"), xml), QString()));
    ASSERT_EQ(original.NSystems(), 2);
    ASSERT_EQ(original.layout.NStaveLayouts(), 2);

    struct Case
    {
        const char* name;
        QByteArray upper, lower;     // the layout names of the file
        std::wstring lowerAfter;     // the lower layout's description once read
    };
    // These names are already equal in the file, so the reader has to make the lower one distinct,
    // and the expected names show how: "Oben" becomes "Oben1", and "Oben1" becomes "Oben11" by
    // adding a digit, not by counting up.
    const Case cases[] = {
        {"the lower named as the upper", "Oben", "Oben", L"Oben1"},
        {"both empty", "", "", L"_2"},
        {"the lower named as the upper gets it after reading", "Oben1", "Oben1", L"Oben11"},
    };
    for (const Case& c : cases) {
        QByteArray text = xml;
        // One occurrence at the layout and one in each of the two systems. The quotes belong to
        // the search text, so only whole attribute values are replaced.
        ASSERT_EQ(text.count("\"Oben\""), 3);
        ASSERT_EQ(text.count("\"Unten\""), 3);
        text.replace("\"Oben\"", "\"" + c.upper + "\"");
        text.replace("\"Unten\"", "\"" + c.lower + "\"");
        robustnessMessages().clear();
        const QString file = fileOf(QStringLiteral("shared.zrdx"), text);
        Score score;
        ASSERT_TRUE(score.LoadFile(file, QString())) << c.name << ": " << robustnessMessages().join('\n').toStdString();
        EXPECT_EQ(scoretext::compactSystems(score), scoretext::compactSystems(original)) << c.name;
        ASSERT_EQ(score.NSystems(), 2) << c.name;
        ASSERT_EQ(score.layout.NStaveLayouts(), 2) << c.name;
        EXPECT_TRUE(score.layout.StaveLayout(1)->description == c.lowerAfter) << c.name;
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(score.System(s)->NStaves(), 2) << c.name << " system " << s;
            // Both staves carry the same name here, so the right indexes can only come from their
            // order within the system.
            EXPECT_EQ(score.System(s)->GetStave(0)->layoutIndex, 0) << c.name << " system " << s;
            EXPECT_EQ(score.System(s)->GetStave(1)->layoutIndex, 1) << c.name << " system " << s;
        }
        // Saved and opened again, nothing changes.
        EXPECT_TRUE(roundTrip(file, c.name));
    }
}

TEST_F(ScoreFileRobustnessTest, AnOpenedScoreWhoseLayoutIsRenamedToAnotherOnesNameReopensToTheSameScore)
{
    const QString file = fileOf(QStringLiteral("renamed.zrdx"), baseXml());
    Score score;
    ASSERT_TRUE(score.LoadFile(file, QString()));
    ASSERT_EQ(score.layout.NStaveLayouts(), 2);
    // Unlike the scores built in memory above, this one was read from a file with two different
    // names, and the clash arises only afterwards. The save has to follow the changed description
    // and not the name that was read.
    score.layout.StaveLayout(1)->description = score.layout.StaveLayout(0)->description;
    const QStringList music = scoretext::compactSystems(score);
    const QString saved = path(QStringLiteral("renamed-saved.zrdx"));
    score.fileType = 11;
    ASSERT_TRUE(score.SaveScoreFile(saved, -1, -1)) << score.saveError.toStdString();
    robustnessMessages().clear();
    Score reopened;
    ASSERT_TRUE(reopened.LoadFile(saved, QString())) << robustnessMessages().join('\n').toStdString();
    EXPECT_EQ(scoretext::compactSystems(reopened), music);
    // These counts are asserted, not just expected, because the loops index both scores by the
    // counts of the first.
    ASSERT_EQ(reopened.NSystems(), score.NSystems());
    for (int s = 0; s < score.NSystems(); ++s) {
        ASSERT_EQ(reopened.System(s)->NStaves(), score.System(s)->NStaves()) << "system " << s;
        for (int t = 0; t < score.System(s)->NStaves(); ++t)
            EXPECT_EQ(reopened.System(s)->GetStave(t)->layoutIndex, score.System(s)->GetStave(t)->layoutIndex)
                << "system " << s << " stave " << t;
    }
}

