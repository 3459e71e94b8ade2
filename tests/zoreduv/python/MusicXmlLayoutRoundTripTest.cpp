// The systems, pages and part names of a MusicXML file through the library:
// opened, the score has the systems and pages the file's prints give; saved
// as MusicXML by saveDoc, the file begins a system or a page where the score
// does, gives each measure its width as laid out and names its parts as the
// score does; opened again, it has the same systems and pages.
#include "QuietLibraryTest.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace musicxmllayoutroundtriptest {

QString fixture(const char* name)
{
    return QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/") + QString::fromLatin1(name);
}

// The first bar of each system, page by page: "1 3 | 5 7 | 9".
QString systemStartsPerPage(const Score& score)
{
    QStringList pages;
    int first = 0;
    for (const int last : score.pageLastSystem) {
        QStringList bars;
        for (int s = first; s <= last && s < score.NSystems(); ++s)
            bars << QString::number(score.systems.at(s)->firstBarNumber);
        pages << bars.join(QLatin1Char(' '));
        first = last + 1;
    }
    return pages.join(QStringLiteral(" | "));
}

QDomDocument readXml(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        document.setContent(&file);
    return document;
}

// Each measure's width in the MusicXML file's first part (0 where none).
QVector<double> writtenWidths(const QDomDocument& document)
{
    QVector<double> widths;
    const QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part"));
    for (QDomElement m = part.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure")))
        widths << m.attribute(QStringLiteral("width"), QStringLiteral("0")).toDouble();
    return widths;
}

// The first measure of each system of a MusicXML file's first part, page
// by page as its prints begin them: "1 3 | 5 7 | 9".
QString writtenSystemStarts(const QDomDocument& document)
{
    QString out;
    const QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part"));
    bool first = true;
    for (QDomElement m = part.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure"))) {
        const QDomElement print = m.firstChildElement(QStringLiteral("print"));
        const QString number = m.attribute(QStringLiteral("number"));
        if (first)
            out = number;
        else if (print.attribute(QStringLiteral("new-page")) == QLatin1String("yes"))
            out += QStringLiteral(" | ") + number;
        else if (print.attribute(QStringLiteral("new-system")) == QLatin1String("yes"))
            out += QLatin1Char(' ') + number;
        first = false;
    }
    return out;
}

// Each part's name as a MusicXML file writes it, "(hidden)" after a name
// the file hides: "Soprano (hidden)|Alto".
QString writtenPartNames(const QDomDocument& document)
{
    QStringList names;
    const QDomElement list = document.documentElement().firstChildElement(QStringLiteral("part-list"));
    for (QDomElement p = list.firstChildElement(QStringLiteral("score-part")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("score-part"))) {
        const QDomElement name = p.firstChildElement(QStringLiteral("part-name"));
        names << name.text()
                + (name.attribute(QStringLiteral("print-object")) == QLatin1String("no") ? QStringLiteral(" (hidden)")
                                                                                         : QString());
    }
    return names.join(QLatin1Char('|'));
}

// The stave layouts' names, "(hidden)" after each when the first system
// shows no instrument names.
QString scoreNames(const Score& score)
{
    const bool hidden = score.NSystems() > 0 && (score.systems.at(0)->flags & System::InstrNotationMask) == 0;
    QStringList names;
    for (int i = 0; i < score.layout.NStaveLayouts(); ++i)
        names << QString::fromStdWString(score.layout.StaveLayout(i)->name)
                + (hidden ? QStringLiteral(" (hidden)") : QString());
    return names.join(QLatin1Char('|'));
}

// The middle line of every staff in staff spaces below the page's top
// margin, system by system ("/") and page by page ("|"):
// "19 29 / 53 63 | 17 27".
QString staffLinesPerPage(const Score& score)
{
    QStringList pages;
    int first = 0;
    for (const int last : score.pageLastSystem) {
        QStringList systems;
        for (int s = first; s <= last && s < score.NSystems(); ++s) {
            const System* system = score.systems.at(s);
            QStringList staves;
            for (int i = 0; i < system->NStaves(); ++i) {
                const Stave* stave = system->GetStave(i);
                const int d = stave->LineDist();
                staves << (d > 0 ? QString::number(double(system->y + stave->y) / d, 'g', 4) : QStringLiteral("?"));
            }
            systems << staves.join(QLatin1Char(' '));
        }
        pages << systems.join(QStringLiteral(" / "));
        first = last + 1;
    }
    return pages.join(QStringLiteral(" | "));
}

// The voices of every staff, system by system: "1 2 / 1 1" (two staves in
// two systems, the first staff with two voices in the first).
QString voicesPerSystem(const Score& score)
{
    QStringList systems;
    for (int s = 0; s < score.NSystems(); ++s) {
        const System* system = score.systems.at(s);
        QStringList staves;
        for (int i = 0; i < system->NStaves(); ++i)
            staves << QString::number(system->GetStave(i)->NVoices());
        systems << staves.join(QLatin1Char(' '));
    }
    return systems.join(QStringLiteral(" / "));
}

// The voice numbers of each measure of a MusicXML file's first part, measure
// by measure: "1 / 1 2 / 1".
QString writtenVoices(const QDomDocument& document)
{
    QStringList measures;
    const QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part"));
    for (QDomElement m = part.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure"))) {
        QStringList voices;
        for (QDomElement n = m.firstChildElement(QStringLiteral("note")); !n.isNull();
             n = n.nextSiblingElement(QStringLiteral("note"))) {
            const QString voice = n.firstChildElement(QStringLiteral("voice")).text();
            if (!voices.contains(voice))
                voices << voice;
        }
        measures << voices.join(QLatin1Char(' '));
    }
    return measures.join(QStringLiteral(" / "));
}

// The staves each measure of a MusicXML file's first part hides or shows
// again by its staff details, measure by measure ("-" where none):
// "- / 2 no / 2 yes".
QString writtenStaffDetails(const QDomDocument& document)
{
    QStringList measures;
    const QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part"));
    for (QDomElement m = part.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure"))) {
        QStringList details;
        for (QDomElement a = m.firstChildElement(QStringLiteral("attributes")); !a.isNull();
             a = a.nextSiblingElement(QStringLiteral("attributes"))) {
            for (QDomElement d = a.firstChildElement(QStringLiteral("staff-details")); !d.isNull();
                 d = d.nextSiblingElement(QStringLiteral("staff-details"))) {
                if (d.hasAttribute(QStringLiteral("print-object")))
                    details << d.attribute(QStringLiteral("number"), QStringLiteral("1")) + QLatin1Char(' ')
                                   + d.attribute(QStringLiteral("print-object"));
            }
        }
        measures << (details.isEmpty() ? QStringLiteral("-") : details.join(QStringLiteral(", ")));
    }
    return measures.join(QStringLiteral(" / "));
}

// The bar style of the right bar line of the last measure of a MusicXML
// file's first part ("" where it has none).
QString writtenClosingBarStyle(const QDomDocument& document)
{
    const QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part"));
    const QDomElement last = part.lastChildElement(QStringLiteral("measure"));
    for (QDomElement b = last.firstChildElement(QStringLiteral("barline")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("barline"))) {
        if (b.attribute(QStringLiteral("location")) == QLatin1String("right"))
            return b.firstChildElement(QStringLiteral("bar-style")).text();
    }
    return QString();
}

// The system distances a MusicXML file gives in tenths: the defaults', then
// each of the first part's prints that gives one, by its measure's number:
// "defaults 180 top 170; 3: 200; 7: top 150".
QString writtenSystemDistances(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    auto distances = [](const QDomElement& layout) {
        QString out;
        const QDomElement between = layout.firstChildElement(QStringLiteral("system-distance"));
        const QDomElement top = layout.firstChildElement(QStringLiteral("top-system-distance"));
        if (!between.isNull())
            out += QLatin1Char(' ') + QString::number(between.text().toDouble());
        if (!top.isNull())
            out += QStringLiteral(" top ") + QString::number(top.text().toDouble());
        return out;
    };
    QString out = QStringLiteral("defaults")
                  + distances(root.firstChildElement(QStringLiteral("defaults"))
                                  .firstChildElement(QStringLiteral("system-layout")));
    const QDomElement part = root.firstChildElement(QStringLiteral("part"));
    for (QDomElement m = part.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure"))) {
        const QString given = distances(
            m.firstChildElement(QStringLiteral("print")).firstChildElement(QStringLiteral("system-layout")));
        if (!given.isEmpty())
            out += QStringLiteral("; ") + m.attribute(QStringLiteral("number")) + QLatin1Char(':') + given;
    }
    return out;
}

struct Round
{
    QString opened;         // system starts per page of the opened file
    QString written;        // those the saved MusicXML file gives
    QString reopened;       // those of the saved file opened again
    QVector<double> widths; // the saved file's measure widths (tenths)
    QString names;          // the opened score's names
    QString writtenNames;
    QString reopenedNames;
    QStringList losses; // what the save reported as not kept
    QString lines;          // the staves' middle lines of the opened file
    QString reopenedLines;  // those of the saved file opened again
    QString distances;      // the system distances the saved file gives
    QString voices;         // the voices per staff and system of the opened file
    QString writtenVoices;  // the voice numbers per measure of the saved file
    QString writtenClose;   // the bar style that closes the saved file's first part
    QString writtenDetails; // the staves the saved file's measures hide or show again
    QString reopenedVoices; // the voices per staff and system of the saved file opened again
};

// Opens a MusicXML file, saves it as MusicXML through the library and
// opens that.
void roundTripFile(pytest::PythonLibrary& python, const QString& path, Round& round)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZoreduvDoc* doc = python.lib().openDoc(path);
    ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
    round.opened = systemStartsPerPage(*ZoreduvDoc::score(doc));
    round.names = scoreNames(*ZoreduvDoc::score(doc));
    round.lines = staffLinesPerPage(*ZoreduvDoc::score(doc));
    round.voices = voicesPerSystem(*ZoreduvDoc::score(doc));
    const QString target = dir.filePath(QStringLiteral("saved.musicxml"));
    ASSERT_TRUE(python.lib().saveDoc(doc, target, Zoreduv::FileMusicXml, nullptr, true, true))
        << python.lib().lastError().toStdString();
    round.losses = python.lib().lastSaveLosses();
    python.lib().closeDoc(doc);
    const QDomDocument written = readXml(target);
    ASSERT_FALSE(written.isNull());
    round.written = writtenSystemStarts(written);
    round.widths = writtenWidths(written);
    round.writtenNames = writtenPartNames(written);
    round.distances = writtenSystemDistances(written);
    round.writtenVoices = writtenVoices(written);
    round.writtenClose = writtenClosingBarStyle(written);
    round.writtenDetails = writtenStaffDetails(written);
    ZoreduvDoc* again = python.lib().openDoc(target);
    ASSERT_NE(again, nullptr) << python.lib().lastError().toStdString();
    round.reopened = systemStartsPerPage(*ZoreduvDoc::score(again));
    round.reopenedNames = scoreNames(*ZoreduvDoc::score(again));
    round.reopenedLines = staffLinesPerPage(*ZoreduvDoc::score(again));
    round.reopenedVoices = voicesPerSystem(*ZoreduvDoc::score(again));
    python.lib().closeDoc(again);
}

// The same for a fixture.
void roundTrip(pytest::PythonLibrary& python, const char* name, Round& round)
{
    roundTripFile(python, fixture(name), round);
}

// Opens a fixture with every match of what taken out of its text (a control
// without the widths or breaks the fixture gives), so that no gone is left in
// it; its system starts per page.
void openedWithout(pytest::PythonLibrary& python, const char* name, const QRegularExpression& what,
                   const QString& gone, QString& starts)
{
    QFile file(fixture(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    text.remove(what);
    ASSERT_FALSE(text.contains(gone)) << gone.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bare = dir.filePath(QStringLiteral("bare.musicxml"));
    QFile out(bare);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    ZoreduvDoc* doc = python.lib().openDoc(bare);
    ASSERT_NE(doc, nullptr) << python.lib().lastError().toStdString();
    starts = systemStartsPerPage(*ZoreduvDoc::score(doc));
    python.lib().closeDoc(doc);
}

} // namespace musicxmllayoutroundtriptest

using namespace musicxmllayoutroundtriptest;

using MusicXmlLayoutRoundTrip = pytest::QuietLibraryTest;

// The file's own system and page breaks hold when it is opened, are written
// back, and hold again when the saved file is opened.
TEST_F(MusicXmlLayoutRoundTrip, TheFilesPagesAndSystemsComeBack)
{
    // Five systems of two bars, two on the first page, two on the second,
    // one on the third: the fixture's prints (its new pages give no system
    // layout).
    Round round;
    roundTrip(python, "layout_page_breaks.musicxml", round);
    EXPECT_EQ(round.opened.toStdString(), "1 3 | 5 7 | 9");
    EXPECT_EQ(round.written.toStdString(), "1 3 | 5 7 | 9");
    EXPECT_EQ(round.reopened.toStdString(), "1 3 | 5 7 | 9");
    // Every measure has its width as laid out: a system's first measure,
    // with its clef (and in the first system the metre), is wider than the
    // second, of the same whole note, and no system is wider than the page's
    // 1030 tenths between its margins.
    ASSERT_EQ(round.widths.size(), 10);
    for (int m = 0; m < 10; m += 2) {
        SCOPED_TRACE(m + 1);
        EXPECT_GT(round.widths[m + 1], 0.0);
        EXPECT_GT(round.widths[m], round.widths[m + 1]);
        EXPECT_LE(round.widths[m] + round.widths[m + 1], 1030.0);
    }
}

// The file's distances place the staves: a staff's top line lies 2 staff
// spaces above its middle line, its bottom line 2 below; the top system's
// distance runs from the page's top margin to its top line, a system
// distance from the bottom line of the system before to the top line, a
// staff distance from the bottom line of the staff above. Three systems so
// placed fill the fixture's first page, as they do in the file; saved, the
// file gives the same distances, and opened again the staves stand where
// they stood.
TEST_F(MusicXmlLayoutRoundTrip, TheFilesSystemDistancesPlaceTheStaves)
{
    Round round;
    roundTrip(python, "layout_full_page.musicxml", round);
    EXPECT_EQ(round.opened.toStdString(), "1 3 5 | 7");
    EXPECT_EQ(round.written.toStdString(), "1 3 5 | 7");
    EXPECT_EQ(round.reopened.toStdString(), "1 3 5 | 7");
    // Top system 170 tenths: 17 + 2 = 19; staves 60 apart: 6 + 4 = 10 from
    // middle line to middle line; system distance 200 after the first
    // system's last staff at 49: 49 + 20 + 4 = 73; the defaults' 180 after
    // 103: 103 + 18 + 4 = 125; page 2's top system at 150: 15 + 2 = 17.
    const std::string lines = "19 29 39 49 / 73 83 93 103 / 125 135 145 155 | 17 27 37 47";
    EXPECT_EQ(round.lines.toStdString(), lines);
    EXPECT_EQ(round.distances.toStdString(), "defaults 180 top 170; 1: top 170; 3: 200; 7: top 150");
    EXPECT_EQ(round.reopenedLines.toStdString(), lines);
}

// A file that gives every measure's width fits its systems on its page:
// the score keeps them (compressed where it spaces the bars more widely),
// and so does the saved file opened again. Without the widths the same bars
// are too wide for the page and their systems are split.
TEST_F(MusicXmlLayoutRoundTrip, TheFilesBarWidthsKeepItsSystems)
{
    Round round;
    roundTrip(python, "laidout/layout_narrow_bars.musicxml", round);
    EXPECT_EQ(round.opened.toStdString(), "1 5");
    EXPECT_EQ(round.written.toStdString(), "1 5");
    EXPECT_EQ(round.reopened.toStdString(), "1 5");

    QString split;
    openedWithout(python, "laidout/layout_narrow_bars.musicxml", QRegularExpression(QStringLiteral(" width=\"[0-9]+\"")),
                  QStringLiteral("width="), split);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(split.count(QLatin1Char(' ')), 1) << split.toStdString();
}

// A bar line that closes no time of its own (a repeat's start at a system's
// beginning, a repeat's end and the next start around a change of clef) is
// no measure: the saved file gives every measure its width, the first of a
// system its clef and repeat sign with it, and opened again it keeps the
// file's systems.
TEST_F(MusicXmlLayoutRoundTrip, BarLinesWithoutTimeKeepEveryWidth)
{
    Round round;
    roundTrip(python, "laidout/layout_repeats_at_system_start.musicxml", round);
    EXPECT_EQ(round.opened.toStdString(), "1 5");
    EXPECT_EQ(round.written.toStdString(), "1 5");
    ASSERT_EQ(round.widths.size(), 8);
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m + 1);
        EXPECT_GT(round.widths[m], 100.0);
    }
    // The same sixteenths: the bar with the second system's clef and
    // repeat sign is wider than the next, and each system's bars stay
    // within the page's 1030 tenths.
    EXPECT_GT(round.widths[4], round.widths[5]);
    EXPECT_LE(round.widths[0] + round.widths[1] + round.widths[2] + round.widths[3], 1030.0);
    EXPECT_LE(round.widths[4] + round.widths[5] + round.widths[6] + round.widths[7], 1030.0);
    EXPECT_EQ(round.reopened.toStdString(), "1 5");
}

// A file that gives its systems but no bar widths: a system a little wider
// than the page at the score's spacing is compressed into it and kept, one
// far too wide is split (and the systems added are reported); saved, the
// file gives the widths, and opened again it has the same systems. The
// first system's four bars, in a file that does not break its systems,
// fill more than one system of the score.
TEST_F(MusicXmlLayoutRoundTrip, ASystemALittleTooWideIsCompressedAFarTooWideOneSplit)
{
    Round round;
    roundTrip(python, "layout_tight_systems.musicxml", round);
    const QStringList starts = round.opened.split(QLatin1Char(' '));
    ASSERT_GT(starts.size(), 3) << round.opened.toStdString();
    EXPECT_EQ(starts.at(0), QStringLiteral("1"));
    EXPECT_EQ(starts.at(1), QStringLiteral("5"));
    const int added = starts.size() - 2;
    EXPECT_EQ(round.losses,
              QStringList{QStringLiteral("%1 Systeme mehr (Systeme der Datei zu breit für die Seite)").arg(added)});
    EXPECT_EQ(round.written.toStdString(), round.opened.toStdString());
    EXPECT_EQ(round.widths.size(), 12);
    EXPECT_EQ(round.reopened.toStdString(), round.opened.toStdString());

    QString bare;
    openedWithout(python, "layout_tight_systems.musicxml",
                  QRegularExpression(QRegularExpression::escape(QStringLiteral("<print new-system=\"yes\"/>"))),
                  QStringLiteral("<print"), bare);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList bareStarts = bare.split(QLatin1Char(' '));
    ASSERT_GT(bareStarts.size(), 1);
    EXPECT_LT(bareStarts.at(1).toInt(), 5);
}

// Where the file gives systems but no pages, the library's own pages are
// written: each page it begins is a new page in the saved file, and the
// saved file opened again has those pages.
TEST_F(MusicXmlLayoutRoundTrip, TheLibrarysPagesAreWritten)
{
    Round round;
    roundTrip(python, "layout_library_pages.musicxml", round);
    // Twelve systems of two bars each (the fixture's prints), on more than
    // one page of the library's.
    QString systems = round.opened;
    systems.replace(QStringLiteral(" | "), QStringLiteral(" "));
    ASSERT_EQ(systems.toStdString(), "1 3 5 7 9 11 13 15 17 19 21 23");
    ASSERT_TRUE(round.opened.contains(QLatin1Char('|'))) << round.opened.toStdString();
    EXPECT_EQ(round.written.toStdString(), round.opened.toStdString());
    EXPECT_EQ(round.reopened.toStdString(), round.opened.toStdString());
}

// Part names the file hides: kept and hidden when every shown part name is
// hidden; beside a shown name, a hidden one is not kept (the score shows
// all names or none), is reported, and is written empty, not as the part's
// id.
TEST_F(MusicXmlLayoutRoundTrip, HiddenPartNames)
{
    const struct
    {
        const char* fixture;
        const char* names; // opened and opened again
        const char* writtenNames;
        QStringList losses;
    } cases[] = {
        {"parts_hidden_names.musicxml",
         "Soprano (hidden)|Alto (hidden)| (hidden)",
         "Soprano (hidden)|Alto (hidden)| (hidden)",
         {}},
        {"notkept/parts_hidden_name_beside_shown.musicxml",
         "Organ|",
         "Organ| (hidden)",
         {QStringLiteral("1 verborgener Instrumentname neben gezeigten")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Round round;
        roundTrip(python, c.fixture, round);
        EXPECT_EQ(round.names.toStdString(), c.names);
        EXPECT_EQ(round.writtenNames.toStdString(), c.writtenNames);
        EXPECT_EQ(round.reopenedNames.toStdString(), c.names);
        EXPECT_EQ(round.losses, c.losses);
    }
}

// What a system shows of a staff stays that system's: a staff's second
// voice that the file writes in one system only (a hidden rest in the middle
// system's bar) is a voice of that system alone, and a staff of a part of two
// staves that a system hides (the lower in the second of three systems, the
// upper in the last) is left out of it. Saved, the file writes the voice in
// that system only, hides each staff where a system leaves it out (resting
// there, as the file's hidden staves rest) and shows it again where one shows
// it, and closes with the file's final bar line, also where the part's first
// staff is hidden; opened again no other system has a voice of rests or a
// staff there (nor their clefs, metres and closing bar lines): its systems
// are as tall as they were.
TEST_F(MusicXmlLayoutRoundTrip, WhatASystemLeavesOutStaysOut)
{
    const struct
    {
        const char* fixture;
        const char* voices;        // per staff and system, opened and opened again
        const char* writtenVoices; // per measure of the saved file
        const char* writtenDetails;
        const char* systems; // the first bar of each system
    } cases[] = {
        {"layout_voice_of_one_system.musicxml", "1 / 2 / 1", "1 / 1 2 / 1", "- / - / -", "1 2 3"},
        // The lower staff's voice is the part's voice 5.
        {"layout_staves_hidden_by_system.musicxml", "1 1 / 1 / 1", "1 5 / 1 5 / 1 5", "- / 2 no / 1 no, 2 yes",
         "1 2 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        Round round;
        roundTrip(python, c.fixture, round);
        EXPECT_EQ(round.opened.toStdString(), c.systems);
        EXPECT_EQ(round.voices.toStdString(), c.voices);
        EXPECT_EQ(round.writtenVoices.toStdString(), c.writtenVoices);
        EXPECT_EQ(round.writtenDetails.toStdString(), c.writtenDetails);
        EXPECT_EQ(round.writtenClose.toStdString(), "light-heavy");
        EXPECT_EQ(round.reopened.toStdString(), c.systems);
        EXPECT_EQ(round.reopenedVoices.toStdString(), c.voices);
        EXPECT_TRUE(round.losses.isEmpty()) << round.losses.join(QStringLiteral("; ")).toStdString();
    }
}

// A file that gives no system breaks is laid out by the library, which
// splits its one long system. A staff's second voice that the file writes
// in one bar only (bar 12 of the fixture: a half note, or in a copy a shown
// half rest) is a voice of the system that holds that bar alone: the other
// systems the split makes have the first voice only, as the systems of a
// file that breaks them itself do. Saved, the file writes the second voice
// only in the measures of that system (no hidden rests of it elsewhere,
// where they would stand beside the two diminuendos begun at bar 3's
// chord); opened again, the systems have the same voices.
TEST_F(MusicXmlLayoutRoundTrip, ASystemTheLibrarySplitsOffHasOnlyTheVoicesItsBarsWrite)
{
    const int voiceBar = 12; // the one bar the fixture writes voice 2 in
    const int bars = 24;
    const char* name = "layout_voice_of_one_bar_unbroken.musicxml";
    QFile file(fixture(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString note = QStringLiteral("<note><pitch><step>C</step><octave>3</octave></pitch>");
    ASSERT_EQ(text.count(note), 1);
    QString restText = text;
    restText.replace(note, QStringLiteral("<note><rest/>"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString restPath = dir.filePath(QStringLiteral("rest.musicxml"));
    QFile out(restPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(restText.toUtf8());
    out.close();
    const struct
    {
        const char* what;
        QString path;
    } cases[] = { { "a note of voice 2", fixture(name) }, { "a shown rest of voice 2", restPath } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Round round;
        roundTripFile(python, c.path, round);
        const QStringList starts =
            round.opened.split(QRegularExpression(QStringLiteral("[ |]+")), Qt::SkipEmptyParts);
        ASSERT_GT(starts.size(), 2) << round.opened.toStdString();
        // The voices each system and each measure should have, by the bars
        // the systems begin with.
        QStringList voices;
        QStringList written;
        for (int s = 0; s < starts.size(); ++s) {
            const int first = starts.at(s).toInt();
            const int last = s + 1 < starts.size() ? starts.at(s + 1).toInt() - 1 : bars;
            const bool second = first <= voiceBar && voiceBar <= last;
            voices << (second ? QStringLiteral("2") : QStringLiteral("1"));
            for (int m = first; m <= last; ++m)
                written << (second ? QStringLiteral("1 2") : QStringLiteral("1"));
        }
        EXPECT_EQ(round.voices.toStdString(), voices.join(QStringLiteral(" / ")).toStdString());
        EXPECT_EQ(round.writtenVoices.toStdString(), written.join(QStringLiteral(" / ")).toStdString());
        EXPECT_EQ(round.reopened.toStdString(), round.opened.toStdString());
        EXPECT_EQ(round.reopenedVoices.toStdString(), voices.join(QStringLiteral(" / ")).toStdString());
        EXPECT_TRUE(round.losses.isEmpty()) << round.losses.join(QStringLiteral("; ")).toStdString();
    }
}
