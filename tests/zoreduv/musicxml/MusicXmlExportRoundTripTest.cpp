// MusicXML out and in again: a small MusicXML file per feature is opened,
// saved as a score file, written as MusicXML by the export script and opened
// again. The music in the score tests' text form and what the score file
// holds beyond it (drawing objects, articulations, instruments, brackets,
// page texts) must be the same before and after.
#include "MusicXmlTestSupport.h"

#include "../fileformat/ScoreZipSupport.h"
#include "../model/ScoreText.h"

#include "RequiredTools.h"
#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace musicxmlexportroundtriptest {

// Attributes that say where a thing is drawn, not what it is: the export
// writes positions as MusicXML offsets, which the import places anew.
bool isPlacement(const QString& name)
{
    static const QRegularExpression placement(QStringLiteral("^(x|y|dx|dy)[0-9]?$"));
    return placement.match(name).hasMatch() || name == QLatin1String("lineWidth") || name == QLatin1String("leftIndent");
}

// Elements whose content is layout or bookkeeping the exchange format does
// not carry: the import sets them from its own defaults.
bool isBookkeeping(const QString& name)
{
    static const QStringList names = { QStringLiteral("comment"),  QStringLiteral("encodingSoftware"),
                                       QStringLiteral("pages"),    QStringLiteral("distances"),
                                       QStringLiteral("style"),    QStringLiteral("spacing"),
                                       QStringLiteral("beamFlattening"), QStringLiteral("autoPlacement"),
                                       QStringLiteral("barCount"), QStringLiteral("lyricsSettings") };
    return names.contains(name);
}

// The content of element and everything below it beyond the placement, one
// line per element: the last names of its path, its other attributes and its
// text. The drawing objects of a note are a set: their order says nothing.
void contentOf(const QDomElement& element, QStringList path, QStringList& out)
{
    const QString name = element.tagName();
    if (isBookkeeping(name))
        return;
    path << name;
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        if (!isPlacement(a.name()))
            attributes << QStringLiteral("%1=%2").arg(a.name(), a.value());
    }
    attributes.sort();
    QString line = path.mid(qMax(0, path.size() - 3)).join(QLatin1Char('/'));
    if (!attributes.isEmpty())
        line += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText() && !child.nodeValue().trimmed().isEmpty())
            line += QStringLiteral(" \"%1\"").arg(child.nodeValue().trimmed());
    }
    out << line;
    QStringList blocks;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QStringList lines;
        contentOf(child, path, lines);
        if (name == QLatin1String("drawObjects"))
            blocks << lines.join(QLatin1Char('\n'));
        else
            out << lines;
    }
    blocks.sort();
    for (const QString& block : blocks)
        out << block.split(QLatin1Char('\n'));
}

QStringList contentOf(const QByteArray& xml)
{
    QDomDocument document;
    QStringList out;
    if (!document.setContent(xml))
        return { QStringLiteral("(no score XML)") };
    contentOf(document.documentElement(), QStringList(), out);
    return out;
}

// The lines of one list that the other lacks (each line counted), for a
// readable failure message.
QString missingLines(const QStringList& from, const QStringList& in)
{
    QStringList rest = in;
    QStringList missing;
    for (const QString& line : from) {
        if (!rest.removeOne(line))
            missing << line;
    }
    return missing.join(QLatin1Char('\n'));
}


// ---- the music of a MusicXML file, read from the file itself --------------

// A length in quarter notes as a reduced fraction.
struct Quarters
{
    qint64 n = 0, d = 1;
    static Quarters of(qint64 duration, qint64 divisions)
    {
        Quarters q;
        q.n = duration;
        q.d = qMax<qint64>(1, divisions);
        const qint64 g = std::gcd(q.n < 0 ? -q.n : q.n, q.d);
        if (g > 1) {
            q.n /= g;
            q.d /= g;
        }
        return q;
    }
    QString text() const { return d == 1 ? QString::number(n) : QStringLiteral("%1/%2").arg(n).arg(d); }
};

// What the comparison reads of one file: per part and bar (counted from 0 in
// file order, whatever the measures' numbers say) the lines of its content,
// sorted, and the slur placements apart; credits as (kind, text).
struct MusicXmlMusic
{
    int parts = 0;
    QList<int> bars;                        // per part
    QList<bool> shortFirstBar;              // per part: its first bar is shorter than its metre
    QList<QMap<int, QStringList>> lines;    // per part: bar -> lines
    QList<QMap<int, QStringList>> slurs;    // per part: bar -> "above", "below" or "" (none given)
    QStringList credits;                    // "kind|text"; kind "" where the file gives none
    QStringList faults;                     // inconsistencies of the file itself
};

QString directText(const QDomElement& e)
{
    return e.text().simplified();
}

QByteArray musicXmlBytes(const QString& path)
{
    if (!path.endsWith(QLatin1String(".mxl"), Qt::CaseInsensitive))
        return musicxmltest::readFile(path);
    QDomDocument container;
    if (!container.setContent(scorezip::entry(path, QStringLiteral("META-INF/container.xml"))))
        return QByteArray();
    const QDomElement rootfile = container.documentElement().firstChildElement(QStringLiteral("rootfiles"))
                                     .firstChildElement(QStringLiteral("rootfile"));
    return scorezip::entry(path, rootfile.attribute(QStringLiteral("full-path")));
}

// The text of an "other-dynamics" mark with the music font's dynamics
// characters (U+E520 to U+E53D) read as the letters they draw: a mark written
// either way is the same mark.
QString dynamicsAsLetters(const QString& text)
{
    static const char* const letters[] = { "p",     "m",    "f",     "r",      "s",  "z",  "n",   "pppppp",
                                           "ppppp", "pppp", "ppp",   "pp",     "mp", "mf", "pf",  "ff",
                                           "fff",   "ffff", "fffff", "ffffff", "fp", "fz", "sf",  "sfp",
                                           "sfpp",  "sfz",  "sfzp",  "sffz",   "rf", "rfz" };
    QString out;
    for (const QChar c : text) {
        const int index = int(c.unicode()) - 0xE520;
        out += index >= 0 && index < int(std::size(letters)) ? QString::fromLatin1(letters[index]) : QString(c);
    }
    return out;
}

void readDirection(const QDomElement& direction, QStringList& out)
{
    for (QDomElement type = direction.firstChildElement(QStringLiteral("direction-type")); !type.isNull();
         type = type.nextSiblingElement(QStringLiteral("direction-type"))) {
        for (QDomElement e = type.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.tagName();
            if (name == QLatin1String("dynamics")) {
                for (QDomElement k = e.firstChildElement(); !k.isNull(); k = k.nextSiblingElement()) {
                    out << (k.tagName() == QLatin1String("other-dynamics")
                                ? QStringLiteral("dynamics other-dynamics \"%1\"").arg(dynamicsAsLetters(directText(k)))
                                : QStringLiteral("dynamics %1").arg(k.tagName()));
                }
            } else if (name == QLatin1String("wedge")) {
                const QString kind = e.attribute(QStringLiteral("type"));
                if (kind != QLatin1String("continue"))
                    out << QStringLiteral("wedge %1").arg(kind);
            } else if (name == QLatin1String("words") || name == QLatin1String("rehearsal")) {
                // A rehearsal mark is a text of the score and comes back as words.
                if (!directText(e).isEmpty())
                    out << QStringLiteral("words \"%1\"").arg(directText(e));
            } else if (name == QLatin1String("metronome")) {
                out << QStringLiteral("tempo %1=%2")
                           .arg(directText(e.firstChildElement(QStringLiteral("beat-unit"))),
                                directText(e.firstChildElement(QStringLiteral("per-minute"))));
            }
        }
    }
}

// Every note of a measure as a line: staff, voice, onset in the bar
// (quarters), pitch (or the position of an unpitched note), duration
// (quarters) and ties; a grace note by its onset alone. The voice is its rank
// among the voices with notes on that staff in the measure, by number: the
// numbers a file gives are its own, their order is the music's (a voice moved
// to another line, or two voices merged, change it). divisions: those in
// effect before the measure (a divisions element in the measure changes them
// from there on).
void readNoteLines(const QDomElement& measure, qint64 divisions, QStringList& out)
{
    auto staffOf = [](const QDomElement& note) {
        const QDomElement staff = note.firstChildElement(QStringLiteral("staff"));
        return staff.isNull() ? QStringLiteral("1") : directText(staff);
    };
    auto voiceOf = [](const QDomElement& note) {
        const QDomElement voice = note.firstChildElement(QStringLiteral("voice"));
        return voice.isNull() ? 1 : directText(voice).toInt();
    };
    auto sounds = [](const QDomElement& note) {
        return !note.firstChildElement(QStringLiteral("pitch")).isNull()
               || !note.firstChildElement(QStringLiteral("unpitched")).isNull();
    };
    QMap<QString, QList<int>> voicesOfStaff; // staff -> its voice numbers with notes, ascending
    for (QDomElement c = measure.firstChildElement(QStringLiteral("note")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("note"))) {
        QList<int>& voices = voicesOfStaff[staffOf(c)];
        if (sounds(c) && !voices.contains(voiceOf(c)))
            voices.insert(std::lower_bound(voices.begin(), voices.end(), voiceOf(c)), voiceOf(c));
    }
    qint64 position = 0, chordStart = 0;
    for (QDomElement c = measure.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString name = c.tagName();
        const qint64 duration = directText(c.firstChildElement(QStringLiteral("duration"))).toLongLong();
        if (name == QLatin1String("attributes")) {
            const qint64 value = directText(c.firstChildElement(QStringLiteral("divisions"))).toLongLong();
            if (value > 0) {
                // The measure goes on from where it stands, counted anew.
                position = position * value / divisions;
                chordStart = chordStart * value / divisions;
                divisions = value;
            }
        } else if (name == QLatin1String("backup")) {
            // A backup goes back to the measure's start at most.
            position = qMax<qint64>(0, position - duration);
        } else if (name == QLatin1String("forward")) {
            position += duration;
        } else if (name == QLatin1String("note")) {
            const bool chord = !c.firstChildElement(QStringLiteral("chord")).isNull();
            const bool grace = !c.firstChildElement(QStringLiteral("grace")).isNull();
            if (!chord)
                chordStart = position;
            if (!chord && !grace)
                position += duration;
            const QDomElement pitch = c.firstChildElement(QStringLiteral("pitch"));
            const QDomElement unpitched = c.firstChildElement(QStringLiteral("unpitched"));
            if (pitch.isNull() && unpitched.isNull())
                continue;
            QString sound;
            if (!pitch.isNull()) {
                const int alter = directText(pitch.firstChildElement(QStringLiteral("alter"))).toInt();
                // The score's highest octave is MusicXML's 8th: a note above
                // it comes back an octave lower (see the README).
                const int octave = qMin(8, directText(pitch.firstChildElement(QStringLiteral("octave"))).toInt());
                sound = directText(pitch.firstChildElement(QStringLiteral("step")))
                        + (alter > 0 ? QString(alter, QLatin1Char('#')) : QString(-alter, QLatin1Char('b')))
                        + QString::number(octave);
            } else {
                sound = QStringLiteral("unpitched ")
                        + directText(unpitched.firstChildElement(QStringLiteral("display-step")))
                        + directText(unpitched.firstChildElement(QStringLiteral("display-octave")));
            }
            const QString staff = staffOf(c);
            QString line = QStringLiteral("note staff %1 voice %2 at %3 %4")
                               .arg(staff)
                               .arg(voicesOfStaff.value(staff).indexOf(voiceOf(c)) + 1)
                               .arg(Quarters::of(chordStart, divisions).text(), sound);
            if (grace)
                line += QStringLiteral(" grace");
            else
                line += QStringLiteral(" lasts ") + Quarters::of(duration, divisions).text();
            QStringList ties;
            for (QDomElement tie = c.firstChildElement(QStringLiteral("tie")); !tie.isNull();
                 tie = tie.nextSiblingElement(QStringLiteral("tie")))
                ties << QStringLiteral("tie-") + tie.attribute(QStringLiteral("type"));
            ties.sort();
            out << (ties.isEmpty() ? line : line + QLatin1Char(' ') + ties.join(QLatin1Char(' ')));
        }
    }
}

// Every rest a MusicXML file shows (hidden ones and forwards left out) as
// "part P bar B staff S at O lasts D", bars counted in file order, onsets
// and lengths in quarters; sorted.
QStringList shownRests(const QByteArray& bytes)
{
    QStringList out;
    QDomDocument document;
    if (!document.setContent(bytes))
        return { QStringLiteral("not XML") };
    int p = 0;
    for (QDomElement part = document.documentElement().firstChildElement(QStringLiteral("part")); !part.isNull();
         part = part.nextSiblingElement(QStringLiteral("part")), ++p) {
        qint64 divisions = 1;
        int bar = 0;
        for (QDomElement measure = part.firstChildElement(QStringLiteral("measure")); !measure.isNull();
             measure = measure.nextSiblingElement(QStringLiteral("measure")), ++bar) {
            qint64 position = 0;
            for (QDomElement c = measure.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const qint64 duration = directText(c.firstChildElement(QStringLiteral("duration"))).toLongLong();
                if (c.tagName() == QLatin1String("attributes")) {
                    const qint64 value = directText(c.firstChildElement(QStringLiteral("divisions"))).toLongLong();
                    if (value > 0) {
                        position = position * value / divisions;
                        divisions = value;
                    }
                } else if (c.tagName() == QLatin1String("backup")) {
                    position = qMax<qint64>(0, position - duration);
                } else if (c.tagName() == QLatin1String("forward")) {
                    position += duration;
                } else if (c.tagName() == QLatin1String("note")
                           && c.firstChildElement(QStringLiteral("chord")).isNull()
                           && c.firstChildElement(QStringLiteral("grace")).isNull()) {
                    if (!c.firstChildElement(QStringLiteral("rest")).isNull()
                        && c.attribute(QStringLiteral("print-object")) != QLatin1String("no")) {
                        const QDomElement staff = c.firstChildElement(QStringLiteral("staff"));
                        out << QStringLiteral("part %1 bar %2 staff %3 at %4 lasts %5")
                                   .arg(p)
                                   .arg(bar + 1)
                                   .arg(staff.isNull() ? QStringLiteral("1") : directText(staff),
                                        Quarters::of(position, divisions).text(),
                                        Quarters::of(duration, divisions).text());
                    }
                    position += duration;
                }
            }
        }
    }
    out.sort();
    return out;
}

MusicXmlMusic readMusicXml(const QByteArray& bytes)
{
    MusicXmlMusic music;
    QDomDocument document;
    if (!document.setContent(bytes)) {
        music.faults << QStringLiteral("not XML");
        return music;
    }
    const QDomElement root = document.documentElement();
    for (QDomElement credit = root.firstChildElement(QStringLiteral("credit")); !credit.isNull();
         credit = credit.nextSiblingElement(QStringLiteral("credit"))) {
        QStringList words;
        for (QDomElement w = credit.firstChildElement(QStringLiteral("credit-words")); !w.isNull();
             w = w.nextSiblingElement(QStringLiteral("credit-words")))
            words << directText(w);
        const QString text = words.join(QLatin1Char(' ')).simplified();
        // Page texts of the score stand on the first page or on every page:
        // a credit of a later page has no place (see the README).
        const QString page = credit.attribute(QStringLiteral("page"), QStringLiteral("1"));
        if (!text.isEmpty() && page == QLatin1String("1"))
            music.credits << directText(credit.firstChildElement(QStringLiteral("credit-type"))) + QLatin1Char('|') + text;
    }
    for (QDomElement part = root.firstChildElement(QStringLiteral("part")); !part.isNull();
         part = part.nextSiblingElement(QStringLiteral("part"))) {
        const int p = music.parts++;
        QMap<int, QStringList> lines, slurs;
        qint64 divisions = 1;
        QString time, key = QStringLiteral("0");   // no key given: no accidentals
        int bar = 0;
        int multiRestEnd = -1;   // the bar after a multi-bar rest's last
        for (QDomElement measure = part.firstChildElement(QStringLiteral("measure")); !measure.isNull();
             measure = measure.nextSiblingElement(QStringLiteral("measure")), ++bar) {
            QStringList& out = lines[bar];
            readNoteLines(measure, divisions, out);
            qint64 position = 0, reach = 0;
            QMap<QString, int> notes;   // staff -> pitched notes
            for (QDomElement c = measure.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const QString name = c.tagName();
                const qint64 duration = directText(c.firstChildElement(QStringLiteral("duration"))).toLongLong();
                if (name == QLatin1String("attributes")) {
                    const QDomElement div = c.firstChildElement(QStringLiteral("divisions"));
                    if (!div.isNull() && directText(div).toLongLong() > 0) {
                        const qint64 value = directText(div).toLongLong();
                        position = position * value / divisions;
                        reach = reach * value / divisions;
                        divisions = value;
                    }
                    for (QDomElement t = c.firstChildElement(QStringLiteral("time")); !t.isNull();
                         t = t.nextSiblingElement(QStringLiteral("time"))) {
                        // A time without numbers (senza misura) is no metre, as none at all.
                        const QString value = t.firstChildElement(QStringLiteral("beats")).isNull()
                                                  ? QString()
                                                  : directText(t.firstChildElement(QStringLiteral("beats")))
                                                        + QLatin1Char('/')
                                                        + directText(t.firstChildElement(QStringLiteral("beat-type")));
                        if (value != time)
                            out << QStringLiteral("time %1").arg(value);
                        time = value;
                    }
                    for (QDomElement k = c.firstChildElement(QStringLiteral("key")); !k.isNull();
                         k = k.nextSiblingElement(QStringLiteral("key"))) {
                        const QString value = directText(k.firstChildElement(QStringLiteral("fifths")));
                        if (value != key)
                            out << QStringLiteral("key %1").arg(value);
                        key = value;
                    }
                    const QDomElement multi = c.firstChildElement(QStringLiteral("measure-style"))
                                                  .firstChildElement(QStringLiteral("multiple-rest"));
                    if (!multi.isNull())
                        multiRestEnd = bar + qMax(1, directText(multi).toInt());
                } else if (name == QLatin1String("backup")) {
                    position = qMax<qint64>(0, position - duration);
                } else if (name == QLatin1String("forward")) {
                    position += duration;
                    reach = qMax(reach, position);
                } else if (name == QLatin1String("direction")) {
                    readDirection(c, out);
                } else if (name == QLatin1String("note")) {
                    const bool chord = !c.firstChildElement(QStringLiteral("chord")).isNull();
                    const bool grace = !c.firstChildElement(QStringLiteral("grace")).isNull();
                    const QString staff = c.firstChildElement(QStringLiteral("staff")).isNull()
                                              ? QStringLiteral("1")
                                              : directText(c.firstChildElement(QStringLiteral("staff")));
                    if (c.firstChildElement(QStringLiteral("rest")).isNull()) {
                        ++notes[staff];
                        if (bar < multiRestEnd)
                            music.faults << QStringLiteral("part %1 bar %2: notes under a multi-bar rest").arg(p).arg(bar);
                    }
                    const QDomNodeList slurList = c.elementsByTagName(QStringLiteral("slur"));
                    for (int i = 0; i < slurList.count(); ++i) {
                        const QDomElement slur = slurList.at(i).toElement();
                        if (slur.attribute(QStringLiteral("type")) == QLatin1String("start"))
                            slurs[bar] << slur.attribute(QStringLiteral("placement"));
                    }
                    if (!grace && !chord) {
                        position += duration;
                        reach = qMax(reach, position);
                    }
                }
            }
            // The reach of the measure (its longest voice): a pickup (an
            // implicit first bar) as long as the file has it, every full bar
            // of its metre as full. A bar the file leaves short or long
            // elsewhere is filled to its metre by the import.
            const int slash = time.indexOf(QLatin1Char('/'));
            const Quarters nominal = Quarters::of(4 * time.left(slash).toLongLong(),
                                                  qMax<qint64>(1, time.mid(slash + 1).toLongLong()));
            const Quarters length = Quarters::of(reach, divisions);
            const bool pickup = bar == 0 && measure.attribute(QStringLiteral("implicit")) == QLatin1String("yes");
            if (bar == 0)
                music.shortFirstBar << (length.n * nominal.d < nominal.n * length.d);
            if (pickup || (length.n == nominal.n && length.d == nominal.d))
                out << QStringLiteral("length %1").arg(length.text());
            else
                out << QStringLiteral("length not full");
            if (pickup)
                out << QStringLiteral("implicit");
            for (auto it = notes.cbegin(); it != notes.cend(); ++it)
                out << QStringLiteral("staff %1 notes %2").arg(it.key()).arg(it.value());
            out.sort();
        }
        music.bars << bar;
        music.lines << lines;
        music.slurs << slurs;
    }
    music.credits.sort();
    return music;
}

// True when bar b of some part of the file is neither full nor a pickup: a
// bar the import mends by padding the other parts to the longest, whose
// lengths therefore differ per part from the file's.
bool faultyBar(const MusicXmlMusic& music, int b)
{
    for (const QMap<int, QStringList>& part : music.lines) {
        if (part.value(b).contains(QStringLiteral("length not full")))
            return true;
    }
    return false;
}

// The differences between the music of an original file and its export, one
// line each; empty when the export keeps it all.
QStringList compareMusic(const MusicXmlMusic& original, const MusicXmlMusic& exported)
{
    QStringList out;
    if (original.parts != exported.parts)
        return { QStringLiteral("parts %1 became %2").arg(original.parts).arg(exported.parts) };
    for (int p = 0; p < original.parts; ++p) {
        if (original.bars[p] != exported.bars[p])
            out << QStringLiteral("part %1: %2 bars became %3").arg(p).arg(original.bars[p]).arg(exported.bars[p]);
        const int bars = qMax(original.bars[p], exported.bars[p]);
        for (int b = 0; b < bars; ++b) {
            QStringList was = original.lines[p].value(b), is = exported.lines[p].value(b);
            if (faultyBar(original, b)) {
                was = QStringList(was).filter(QRegularExpression(QStringLiteral("^(?!length )")));
                is = QStringList(is).filter(QRegularExpression(QStringLiteral("^(?!length )")));
            }
            if (was != is) {
                out << QStringLiteral("part %1 bar %2: lost [%3] gained [%4]")
                           .arg(p)
                           .arg(b)
                           .arg(missingLines(was, is).replace(QLatin1Char('\n'), QStringLiteral("; ")),
                                missingLines(is, was).replace(QLatin1Char('\n'), QStringLiteral("; ")));
            }
            // Slurs: as many starting in each bar as before (their sides are
            // compared with the score's, see slurSides).
            const QStringList slursWas = original.slurs[p].value(b), slursIs = exported.slurs[p].value(b);
            if (slursWas.size() != slursIs.size())
                out << QStringLiteral("part %1 bar %2: %3 slurs became %4").arg(p).arg(b).arg(slursWas.size()).arg(slursIs.size());
        }
    }
    // Credits: every word of the first page's credits comes back, a typed
    // title or composer with its kind. (A credit of its own may come back
    // as several, one per line of the page text; the export adds credits of
    // the title and composer it knows from the header.)
    QStringList words;
    for (const QString& credit : exported.credits)
        words << credit.section(QLatin1Char('|'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& credit : original.credits) {
        const QString kind = credit.section(QLatin1Char('|'), 0, 0);
        const QString text = credit.section(QLatin1Char('|'), 1);
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!words.removeOne(word))
                out << QStringLiteral("credit word lost: %1 (of %2)").arg(word, credit);
        }
        if ((kind == QLatin1String("title") || kind == QLatin1String("composer"))
            && !exported.credits.contains(credit))
            out << QStringLiteral("credit lost: %1").arg(credit);
    }
    return out;
}

// ---- spanning marks of a MusicXML file, by their first and last note ------

// Per part, one line per spanning mark: slurs, wedges and bracket lines with
// their first and last note, endings with their first and last bar (octave
// lines are left out: the import reads the notes at their sounding pitch and
// no line). A note is named by its bar (counted from 0 in file order), its
// onset in the bar in quarters and its staff. A direction's mark begins at
// the next note of its staff, or, written after the bar's last note of its
// staff, at the note of the staff begun last in the bar, or, when its
// <offset> moves it back before that next note, at the last note of that
// note's voice read in the bar that begins at or before the place it is
// moved to (the bar's first at the most), and ends at the last note of that note's voice before
// its stop, or, when the stop's <offset> moves it, the last one of that
// voice in the bar that begins before the place it is moved to (never before
// its first note; the import reads them so), also one the file writes after
// the stop, behind a backup; marks of one kind and number
// begun again before their stops end at the stops in the order they begin; a
// slur lies on its notes.
QList<QStringList> spansOf(const QByteArray& bytes)
{
    QList<QStringList> out;
    QDomDocument document;
    if (!document.setContent(bytes))
        return out;
    const QDomElement root = document.documentElement();
    for (QDomElement part = root.firstChildElement(QStringLiteral("part")); !part.isNull();
         part = part.nextSiblingElement(QStringLiteral("part"))) {
        QStringList lines;
        struct Open
        {
            QString text, first, staff, voice;
            bool waiting = true;   // a direction's mark waits for its first note
        };
        QMap<QString, Open> open;              // kind and number (and a direction's serial) -> the mark begun
        int serial = 0;                        // the directions' marks begun so far
        struct Moved
        {
            Open mark;
            QString last;        // its last note so far
            qint64 until = 0;    // the place the stop's offset moves it to, in the bar
        };
        QMap<QString, QString> lastNote;       // staff and voice -> the last note read
        QMap<QString, QString> endings;        // number -> "bar"
        int lastEndingBar = -2, lastEndingNumber = 0;   // the bar and last number of the ending closed last
        QString numberlessOpen;                // the number given to the open ending without one
        qint64 divisions = 1;
        int bar = 0;
        for (QDomElement measure = part.firstChildElement(QStringLiteral("measure")); !measure.isNull();
             measure = measure.nextSiblingElement(QStringLiteral("measure")), ++bar) {
            qint64 position = 0, last = 0;
            QMap<QString, QPair<QString, QString>> lastInBar;   // staff -> the bar's last note begun and its voice
            QMap<QString, qint64> lastOnsetInBar;               // staff -> that note's onset
            QList<Moved> moved;   // marks whose stop an offset moves into later notes of the bar
            QMap<QString, QList<QPair<qint64, QString>>> barNotes;   // staff and voice -> the bar's notes so far
            for (QDomElement c = measure.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                const QString name = c.tagName();
                const qint64 duration = directText(c.firstChildElement(QStringLiteral("duration"))).toLongLong();
                const QString staff = c.firstChildElement(QStringLiteral("staff")).isNull()
                                          ? QStringLiteral("1")
                                          : directText(c.firstChildElement(QStringLiteral("staff")));
                if (name == QLatin1String("attributes")) {
                    const QDomElement div = c.firstChildElement(QStringLiteral("divisions"));
                    if (!div.isNull() && directText(div).toLongLong() > 0) {
                        const qint64 value = directText(div).toLongLong();
                        position = position * value / divisions;
                        last = last * value / divisions;
                        divisions = value;
                    }
                } else if (name == QLatin1String("backup")) {
                    position = qMax<qint64>(0, position - duration);
                } else if (name == QLatin1String("forward")) {
                    position += duration;
                } else if (name == QLatin1String("barline")) {
                    const QDomElement ending = c.firstChildElement(QStringLiteral("ending"));
                    QString number = ending.attribute(QStringLiteral("number")).remove(QLatin1Char(' '));
                    const QString type = ending.attribute(QStringLiteral("type"));
                    // An ending without a number follows the one that closed
                    // right before it (the first of a row is ending 1).
                    if (number.isEmpty() && !ending.isNull()) {
                        number = type == QLatin1String("start")
                                     ? QString::number(lastEndingBar == bar - 1 ? lastEndingNumber + 1 : 1)
                                     : numberlessOpen;
                        if (type == QLatin1String("start"))
                            numberlessOpen = number;
                    }
                    if (type == QLatin1String("start")) {
                        endings[number] = QString::number(bar);
                    } else if (!ending.isNull() && endings.contains(number)) {
                        lines << QStringLiteral("ending %1 bars %2-%3 %4")
                                     .arg(number, endings.take(number))
                                     .arg(bar)
                                     .arg(type);
                        lastEndingBar = bar;
                        lastEndingNumber = number.section(QLatin1Char(','), -1).toInt();
                    }
                } else if (name == QLatin1String("direction")) {
                    for (QDomElement type = c.firstChildElement(QStringLiteral("direction-type")); !type.isNull();
                         type = type.nextSiblingElement(QStringLiteral("direction-type"))) {
                        for (QDomElement e = type.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                            const QString kind = e.tagName();
                            if (kind != QLatin1String("wedge") && kind != QLatin1String("bracket"))
                                continue;
                            const QString key = kind + e.attribute(QStringLiteral("number"), QStringLiteral("1"));
                            const QString what = e.attribute(QStringLiteral("type"));
                            if (what == QLatin1String("continue"))
                                continue;
                            // Marks of one kind and number begun again before
                            // their stops end at the stops in the order they
                            // begin: each is kept under its key and a serial.
                            QString openKey;
                            const auto earliest = open.lowerBound(key + QLatin1Char('#'));
                            if (earliest != open.end() && earliest.key().startsWith(key + QLatin1Char('#')))
                                openKey = earliest.key();
                            if (what != QLatin1String("stop")) {
                                Open mark;
                                mark.staff = staff;
                                if (kind == QLatin1String("wedge"))
                                    mark.text = QStringLiteral("wedge %1").arg(what);
                                else
                                    mark.text =
                                        QStringLiteral("bracket %1 %2")
                                            .arg(e.attribute(QStringLiteral("line-type"), QStringLiteral("solid")),
                                                 e.attribute(QStringLiteral("line-end")) == QLatin1String("none")
                                                     ? QStringLiteral("open")
                                                     : QStringLiteral("hooked"));
                                // A start its <offset> moves back before the next
                                // note of its staff begins on the last note of that
                                // note's voice read in the bar that begins at or
                                // before the place (the bar's first one at the
                                // most).
                                const qint64 shift =
                                    directText(c.firstChildElement(QStringLiteral("offset"))).toLongLong();
                                if (shift < 0) {
                                    qint64 at = position;
                                    for (QDomElement n = c.nextSiblingElement(); !n.isNull(); n = n.nextSiblingElement()) {
                                        const qint64 d = directText(n.firstChildElement(QStringLiteral("duration"))).toLongLong();
                                        if (n.tagName() == QLatin1String("backup")) {
                                            at = qMax<qint64>(0, at - d);
                                        } else if (n.tagName() == QLatin1String("forward")) {
                                            at += d;
                                        } else if (n.tagName() == QLatin1String("note")
                                                   && n.firstChildElement(QStringLiteral("chord")).isNull()) {
                                            const QDomElement s = n.firstChildElement(QStringLiteral("staff"));
                                            if ((s.isNull() ? QStringLiteral("1") : directText(s)) == staff) {
                                                const QString voice = directText(n.firstChildElement(QStringLiteral("voice")));
                                                const auto notes = barNotes.value(staff + QLatin1Char('/') + voice);
                                                QString found = notes.isEmpty() ? QString() : notes.first().second;
                                                for (const auto& note : notes) {
                                                    if (note.first <= position + shift)
                                                        found = note.second;
                                                }
                                                if (!found.isEmpty() && position + shift < at) {
                                                    mark.first = found;
                                                    mark.voice = voice;
                                                    mark.waiting = false;
                                                }
                                                break;
                                            }
                                            if (n.firstChildElement(QStringLiteral("grace")).isNull())
                                                at += d;
                                        }
                                    }
                                }
                                open[key + QLatin1Char('#') + QStringLiteral("%1").arg(++serial, 8, 10, QLatin1Char('0'))] =
                                    mark;
                            } else if (!openKey.isEmpty() && open.value(openKey).waiting
                                       && lastInBar.contains(open.value(openKey).staff)) {
                                // Begun and stopped after the bar's last note: on that note alone.
                                const Open mark = open.take(openKey);
                                const QString note = lastInBar.value(mark.staff).first;
                                lines << QStringLiteral("%1 from %2 to %3").arg(mark.text, note, note);
                            } else if (!openKey.isEmpty() && !open.value(openKey).waiting) {
                                const Open mark = open.take(openKey);
                                const QString end = lastNote.value(mark.staff + QLatin1Char('/') + mark.voice);
                                const qint64 offset =
                                    directText(c.firstChildElement(QStringLiteral("offset"))).toLongLong();
                                QString back = end;   // moved back: the last note before the place
                                if (offset < 0) {
                                    const auto notes = barNotes.value(mark.staff + QLatin1Char('/') + mark.voice);
                                    int from = -1;   // the mark's first note, when it lies in this bar
                                    for (int i = 0; i < notes.size(); ++i) {
                                        if (notes[i].second == mark.first)
                                            from = i;
                                    }
                                    QString found;
                                    for (int i = qMax(0, from); i < notes.size(); ++i) {
                                        if (notes[i].first < position + offset)
                                            found = notes[i].second;
                                    }
                                    back = !found.isEmpty() ? found : (from >= 0 ? mark.first : end);
                                }
                                // Notes of its voice written after the stop (after a
                                // backup) that begin before its place still count in.
                                moved << Moved{ mark, offset > 0 ? end : back, position + offset };
                            }
                        }
                    }
                } else if (name == QLatin1String("note")) {
                    const bool chord = !c.firstChildElement(QStringLiteral("chord")).isNull();
                    const bool grace = !c.firstChildElement(QStringLiteral("grace")).isNull();
                    const qint64 onset = chord ? last : position;
                    const QString id =
                        QStringLiteral("%1:%2:%3").arg(bar).arg(Quarters::of(onset, divisions).text(), staff);
                    const QString voice = directText(c.firstChildElement(QStringLiteral("voice")));
                    if (!chord) {
                        for (auto it = open.begin(); it != open.end(); ++it) {
                            if (it->waiting && it->staff == staff) {
                                it->waiting = false;
                                it->first = id;
                                it->voice = voice;
                            }
                        }
                        lastNote[staff + QLatin1Char('/') + voice] = id;
                        // The note begun last (of the notes read, the later), not the
                        // note last in the file: a voice written after the others
                        // may end its notes earlier and go on with a forward.
                        if (!lastInBar.contains(staff) || onset >= lastOnsetInBar.value(staff)) {
                            lastInBar[staff] = qMakePair(id, voice);
                            lastOnsetInBar[staff] = onset;
                        }
                        if (!grace)
                            barNotes[staff + QLatin1Char('/') + voice] << qMakePair(onset, id);
                        for (Moved& m : moved) {
                            if (!grace && m.mark.staff == staff && m.mark.voice == voice && onset < m.until)
                                m.last = id;
                        }
                    }
                    const QDomNodeList slurs = c.elementsByTagName(QStringLiteral("slur"));
                    for (int i = 0; i < slurs.count(); ++i) {
                        const QDomElement slur = slurs.at(i).toElement();
                        const QString key =
                            QStringLiteral("slur") + slur.attribute(QStringLiteral("number"), QStringLiteral("1"));
                        const QString what = slur.attribute(QStringLiteral("type"));
                        if (what == QLatin1String("start")) {
                            Open mark;
                            mark.text = QStringLiteral("slur");
                            mark.first = id;
                            mark.waiting = false;
                            open[key] = mark;
                        } else if (what == QLatin1String("stop") && open.contains(key)) {
                            lines << QStringLiteral("slur from %1 to %2").arg(open.take(key).first, id);
                        }
                    }
                    if (!chord)
                        last = position;
                    if (!chord && !grace)
                        position += duration;
                }
            }
            for (const Moved& m : qAsConst(moved))
                lines << QStringLiteral("%1 from %2 to %3").arg(m.mark.text, m.mark.first, m.last);
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->waiting && lastInBar.contains(it->staff)) {
                    it->waiting = false;
                    it->first = lastInBar.value(it->staff).first;
                    it->voice = lastInBar.value(it->staff).second;
                }
            }
        }
        for (const Open& mark : qAsConst(open))
            lines << QStringLiteral("%1 from %2 not ended").arg(mark.text, mark.first);
        lines.sort();
        out << lines;
    }
    return out;
}

// The spanning marks that the export lost or gained, one line each.
QStringList compareSpans(const QList<QStringList>& original, const QList<QStringList>& exported)
{
    QStringList out;
    for (int p = 0; p < qMax(original.size(), exported.size()); ++p) {
        const QStringList was = original.value(p), is = exported.value(p);
        if (was == is)
            continue;
        out << QStringLiteral("part %1: lost [%2] gained [%3]")
                   .arg(p)
                   .arg(missingLines(was, is).replace(QLatin1Char('\n'), QStringLiteral("; ")),
                        missingLines(is, was).replace(QLatin1Char('\n'), QStringLiteral("; ")));
    }
    return out;
}

// Bars (as the library counts them, the figure "ondivo_score info" prints)
// and chords of an opened score.
QString barsAndChords(const Score& score)
{
    int bars = 0, chords = 0;
    for (int s = 0; s < score.NSystems(); ++s) {
        const ::System* system = score.System(s);
        bars += system->NBars();
        for (int t = 0; t < system->NStaves(); ++t) {
            const Stave* stave = system->GetStave(t);
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                for (int i = 0; i < voice->NNoteObjs(); ++i)
                    chords += voice->GetNoteObj(i)->Type() == NoteObj::TypeChord ? 1 : 0;
            }
        }
    }
    return QStringLiteral("bars %1, chords %2").arg(bars).arg(chords);
}

// The sides of the slurs of a score file's XML, as "above N, below M": a
// slur whose control points lie under its ends is below. The copy that draws
// a slur's continuation at the start of a system the library broke it at is
// no slur of its own.
QString slurSides(const QByteArray& scoreXml)
{
    QDomDocument document;
    document.setContent(scoreXml);
    const QDomNodeList slurs = document.elementsByTagName(QStringLiteral("slur"));
    int above = 0, below = 0;
    for (int i = 0; i < slurs.count(); ++i) {
        const QDomElement basic = slurs.at(i).parentNode().firstChildElement(QStringLiteral("basic"));
        if (basic.attribute(QStringLiteral("continued")) == QLatin1String("true"))
            continue;
        (slurs.at(i).toElement().attribute(QStringLiteral("y1")).toDouble() > 0 ? below : above) += 1;
    }
    return QStringLiteral("above %1, below %2").arg(above).arg(below);
}

// The same of a MusicXML file's slurs by their placement.
QString slurSides(const MusicXmlMusic& music)
{
    int above = 0, below = 0;
    for (const auto& part : music.slurs) {
        for (const QStringList& sides : part) {
            above += sides.count(QStringLiteral("above"));
            below += sides.count(QStringLiteral("below"));
        }
    }
    return QStringLiteral("above %1, below %2").arg(above).arg(below);
}

// The systems on each page of an opened score as the library arranges them,
// as "2 3" for two systems on the first page and three on the second.
QString systemsPerPage(const Score& score)
{
    QStringList counts;
    int first = 0;
    for (const int last : score.pageLastSystem) {
        counts << QString::number(last - first + 1);
        first = last + 1;
    }
    return counts.join(QLatin1Char(' '));
}

// The key and time signatures of a score file's systems as the first voice
// of each staff holds them: "system 1: P1 [key 0, 3/4]; system 2: P1 [3/4]".
QString signaturesOf(const QByteArray& scoreXml)
{
    QDomDocument document;
    if (!document.setContent(scoreXml))
        return QStringLiteral("(no score XML)");
    QStringList systems;
    const QDomElement all = document.documentElement().firstChildElement(QStringLiteral("systems"));
    int number = 0;
    for (QDomElement system = all.firstChildElement(QStringLiteral("system")); !system.isNull();
         system = system.nextSiblingElement(QStringLiteral("system"))) {
        QStringList staves;
        const QDomElement stavesElement = system.firstChildElement(QStringLiteral("staves"));
        for (QDomElement staff = stavesElement.firstChildElement(QStringLiteral("staff")); !staff.isNull();
             staff = staff.nextSiblingElement(QStringLiteral("staff"))) {
            const QDomElement objects = staff.firstChildElement(QStringLiteral("voices"))
                                            .firstChildElement(QStringLiteral("voice"))
                                            .firstChildElement(QStringLiteral("noteObjects"));
            QStringList signs;
            for (QDomElement o = objects.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
                if (o.tagName() == QLatin1String("keySign"))
                    signs << QStringLiteral("key ") + o.attribute(QStringLiteral("fifths"));
                else if (o.tagName() == QLatin1String("timeSign"))
                    signs << o.attribute(QStringLiteral("time"));
            }
            staves << QStringLiteral("%1 [%2]").arg(staff.attribute(QStringLiteral("layout")),
                                                    signs.join(QStringLiteral(", ")));
        }
        systems << QStringLiteral("system %1: %2").arg(++number).arg(staves.join(QStringLiteral(", ")));
    }
    return systems.join(QStringLiteral("; "));
}

struct Round
{
    QString slurs;   // the sides of the score's slurs
    QString pages;   // the systems per page
    QString shape;   // bars and chords as the library counts them
    QString music;
    QStringList content;
    QString signatures; // the key and time signatures by system and staff
    QString error;
};

// Opens path, saves it as the score file base.zrdx and reads both forms.
Round openAndSave(Zoreduv& library, const QString& path, const QString& base)
{
    Round round;
    ZoreduvDoc* doc = library.openDoc(path);
    if (!doc) {
        round.error = library.lastError();
        return round;
    }
    round.shape = barsAndChords(*ZoreduvDoc::score(doc));
    round.pages = systemsPerPage(*ZoreduvDoc::score(doc));
    round.music = scoretext::compactSystems(*ZoreduvDoc::score(doc)).join(QStringLiteral(" / "));
    if (!library.saveDoc(doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true))
        round.error = library.lastError();
    library.closeDoc(doc);
    const QByteArray scoreXml = scorezip::entry(base + QStringLiteral(".zrdx"), QStringLiteral("score.xml"));
    round.content = contentOf(scoreXml);
    round.slurs = slurSides(scoreXml);
    round.signatures = signaturesOf(scoreXml);
    return round;
}

QString runExport(const QString& base, const QString& target)
{
    QProcess script;
    script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 { QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                   QStringLiteral("-f") + base, QStringLiteral("-o") + target });
    if (!script.waitForFinished(60000))
        return QStringLiteral("the export did not end");
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromUtf8(script.readAllStandardError());
    return QString();
}


// The tuplets of a MusicXML file note by note: "actual:normal" of each
// shown note's time modification ("-" for none) with the tuplet starts and
// stops its notations write (hidden rests that fill a voice's time aside).
QString tupletsOfNotes(const QByteArray& musicXml)
{
    QDomDocument document;
    document.setContent(musicXml);
    QStringList notes;
    const QDomNodeList all = document.elementsByTagName(QStringLiteral("note"));
    for (int i = 0; i < all.count(); ++i) {
        const QDomElement note = all.at(i).toElement();
        if (note.attribute(QStringLiteral("print-object")) == QLatin1String("no"))
            continue;
        const QDomElement modification = note.firstChildElement(QStringLiteral("time-modification"));
        QString text = modification.isNull()
                           ? QStringLiteral("-")
                           : modification.firstChildElement(QStringLiteral("actual-notes")).text().trimmed()
                                 + QLatin1Char(':')
                                 + modification.firstChildElement(QStringLiteral("normal-notes")).text().trimmed();
        const QDomNodeList marks = note.elementsByTagName(QStringLiteral("tuplet"));
        for (int m = 0; m < marks.count(); ++m)
            text += QLatin1Char(' ') + marks.at(m).toElement().attribute(QStringLiteral("type"));
        notes << text;
    }
    return notes.join(QStringLiteral(", "));
}

// A fixture opened and saved as a score file, exported, and the export
// opened again; failure says what went wrong on the way.
struct Trip
{
    Round before;
    Round after;
    QString failure;
};

Trip exportAndReopen(Zoreduv& library, const QTemporaryDir& dir, const QString& fixture, int n)
{
    const QString first = dir.filePath(QStringLiteral("first%1").arg(n));
    const QString second = dir.filePath(QStringLiteral("second%1").arg(n));
    const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n));
    Trip trip;
    trip.before = openAndSave(library, musicxmltest::fixturePath(fixture), first);
    trip.failure = trip.before.error;
    if (trip.failure.isEmpty())
        trip.failure = runExport(first, written);
    if (trip.failure.isEmpty()) {
        trip.after = openAndSave(library, written, second);
        trip.failure = trip.after.error;
    }
    return trip;
}

// The part list of a MusicXML document as "id name" entries in its order.
QStringList partListOf(const QByteArray& xml)
{
    QDomDocument document;
    QStringList out;
    if (!document.setContent(xml))
        return { QStringLiteral("(not a document)") };
    const QDomNodeList parts = document.elementsByTagName(QStringLiteral("score-part"));
    for (int i = 0; i < parts.count(); ++i) {
        const QDomElement part = parts.at(i).toElement();
        out << part.attribute(QStringLiteral("id")) + QLatin1Char(' ')
                   + part.firstChildElement(QStringLiteral("part-name")).text();
    }
    return out;
}

} // namespace musicxmlexportroundtriptest

using namespace musicxmlexportroundtriptest;

// One file per feature; each must come back as it left.
TEST(MusicXmlExportRoundTrip, EveryFeatureComesBack)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const char* const fixtures[] = {
        "piano.musicxml",            // one part of two staves, voices, a clef change
        "groups.musicxml",           // part groups, names and abbreviations, a transposition
        "header.musicxml",           // title and composer credits
        "directions.musicxml",       // slur, dynamics, wedge, words, tempo, articulations, repeats, volta
        "lyrics.musicxml",           // verses
        "notes.musicxml",            // notes, chords, ties, tuplets, grace and cue notes, note heads
        "melody.musicxml",           // a melody with a pickup, names and the MIDI program
        "rests.musicxml",            // rests of every kind
        "fills.musicxml",            // voices that fill their bars with hidden rests
        "roundtrip/pickup.musicxml", // a short first bar
        "roundtrip/changes.musicxml", // metre and key changes in mid-piece
        "roundtrip/beams.musicxml",  // beams
        "roundtrip/credits.musicxml", // title, composer and copyright
        "roundtrip/chords.musicxml", // chord symbols
        "roundtrip/voltas.musicxml", // voltas of several numbers, an open one, a transposing instrument
        "roundtrip/pianomarks.musicxml", // marks, lyrics and accents in a voice part and on a piano's two staves
        "bars_pickup.musicxml",       // a pickup and its bars
        "barlines_before_backup.musicxml", // bar lines written before the lower staff's notes
        "key_change.musicxml",        // a key change in mid-piece on both staves
        "clef_change.musicxml",       // a clef change on one staff
        "clef_before_system_break.musicxml", // a clef change after a bar's last note at a system's end
        "clef_before_repeat_line.musicxml", // a clef change after a bar's last note before a repeat's end and start
        "octave_lines.musicxml",      // octave lines up and down
        "voice_in_one_bar.musicxml",  // a voice that sings in one bar only
        "piece_piano.musicxml",       // a piano piece: pickup, key change, octave line, tempo changes
        "piece_string_quartet.musicxml", // four parts in a bracket
        "piece_brass_quintet.musicxml", // transposing parts with dynamics and slurs
        "piece_string_orchestra.musicxml", // nested part groups, a key and metre change on a new system
        "roundtrip/crossing_moves.musicxml", // voices drawn on the other staff of a piano
        "roundtrip/percussion.musicxml", // a drum kit on a five-line bass clef, a one-line percussion staff
        "roundtrip/overfull_bar.musicxml", // a bar too long in one part of two
        "roundtrip/brackets.musicxml", // bracket lines, solid and dashed, beside repeat endings
        "roundtrip/rests_overfull.musicxml", // two bar rests in one measure of one part
        "roundtrip/short_last_bar.musicxml", // a part's last measure short before its final bar line
        "roundtrip/pickup_hidden_rest.musicxml", // a pickup's hidden rest typed whole, a quarter long
        "bars_key_at_system_start.musicxml", // a key back to no accidentals where a system begins
        "bars_endings_without_number.musicxml", // endings whose number the file leaves empty
        "roundtrip/tuplet_of_mixed_values.musicxml", // a triplet of sixteenths and eighths beside one of eighths
        "notkept/notes_tuplet_without_stop.musicxml", // tuplets the file never stops: brackets over their own notes
        "bars_time_restated_at_system_start.musicxml", // a metre written again where a system begins
        "percussion_staff_without_key.musicxml", // a percussion staff with a key of no accidentals, one without a key
        "layout_part_left_out_of_a_system.musicxml", // a part of one staff that the second system leaves out
        "choir_enters_later.musicxml", // two parts of one staff left out of the first system, entering in the second
    };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const Trip trip = exportAndReopen(library, dir, QString::fromLatin1(fixture), n++);
        ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
        const Round& before = trip.before;
        const Round& after = trip.after;
        EXPECT_EQ(after.music.toStdString(), before.music.toStdString());
        EXPECT_EQ(after.content.join(QLatin1Char('\n')).toStdString(),
                  before.content.join(QLatin1Char('\n')).toStdString())
            << "lost:\n" << missingLines(before.content, after.content).toStdString() << "\ngained:\n"
            << missingLines(after.content, before.content).toStdString();
    }
    ScoreFileContainer::setMessageHandler(previous);
}

// The export writes each note's tuplet as the file's ratio with the file's
// brackets, also where the tuplet leaves the notes' time as written (four
// sixteenths in the time of four, three eighths in the time of three), and
// where the file leaves a note of the tuplet out (the bracket goes on over
// the hidden rest that keeps its time).
TEST(MusicXmlExportRoundTrip, TupletsComeBackWithTheFilesRatios)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const char* const fixtures[] = {
        "roundtrip/tuplets_without_change_of_time.musicxml",
        "roundtrip/tuplet_over_open_time.musicxml",
    };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const Trip trip = exportAndReopen(library, dir, QString::fromLatin1(fixture), n);
        ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
        const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n++));
        EXPECT_EQ(tupletsOfNotes(musicxmltest::readFile(written)).toStdString(),
                  tupletsOfNotes(musicXmlBytes(musicxmltest::fixturePath(QString::fromLatin1(fixture)))).toStdString());
    }
    ScoreFileContainer::setMessageHandler(previous);
}

// The key and time signatures the file writes, each where it writes it, are
// what the score holds, before the export and after it: a metre restated
// where a system begins, and no key on a percussion staff that writes none.
// A part that the file's staff details hide in a system is not in that
// system's staves, nor are its signatures: the alto left out of the second
// of three systems, and the soprano and bass of the song whose first system
// holds the piano alone (its two staves' 4/4 are the only metres: the choir
// enters in the second system, which writes no time).
TEST(MusicXmlExportRoundTrip, SignaturesComeBackWhereTheFileWritesThem)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    struct Case
    {
        const char* fixture;
        const char* signatures;
    };
    const Case cases[] = {
        { "bars_time_restated_at_system_start.musicxml", "system 1: P1 [3/4]; system 2: P1 [3/4]" },
        { "percussion_staff_without_key.musicxml", "system 1: P1 [key 0, 2/4], P2 [2/4]" },
        { "layout_part_left_out_of_a_system.musicxml",
          "system 1: P1 [4/4], P2 [4/4], P3 [4/4]; system 2: P1 [], P3 []; "
          "system 3: P1 [], P2 [], P3 []" },
        { "choir_enters_later.musicxml",
          "system 1: P3 [key 1, 4/4], P3-2 [key 1, 4/4]; system 2: P1 [key 1], P2 [key 1], P3 [key 1], P3-2 [key 1]" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Trip trip = exportAndReopen(library, dir, QString::fromLatin1(c.fixture), n++);
        ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
        EXPECT_EQ(trip.before.signatures.toStdString(), c.signatures);
        EXPECT_EQ(trip.after.signatures.toStdString(), c.signatures);
    }
    ScoreFileContainer::setMessageHandler(previous);
}

// Tuplets the score has no count for (17 and 23 32nds in the time of 16, 8
// 16ths in the time of 7, 23 32nds made up by forwards), each filling a 2/4
// bar: the export has the file's bars, each with the file's metre and full,
// and the same notes per bar.
TEST(MusicXmlExportRoundTrip, TupletsWithoutACountOfTheScoreKeepTheirBars)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const QString fixture = QStringLiteral("notkept/notes_tuplets_split.musicxml");
    const Trip trip = exportAndReopen(library, dir, fixture, 0);
    ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
    const MusicXmlMusic original = readMusicXml(musicXmlBytes(musicxmltest::fixturePath(fixture)));
    const MusicXmlMusic exported = readMusicXml(musicxmltest::readFile(dir.filePath(QStringLiteral("written0.musicxml"))));
    ASSERT_EQ(original.bars, QList<int>({ 5 }));
    EXPECT_EQ(exported.bars, original.bars);
    ASSERT_EQ(exported.lines.size(), 1);
    const auto barLines = [](const QStringList& lines) {
        QStringList out;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("time ")) || line.startsWith(QLatin1String("length "))
                || line.startsWith(QLatin1String("staff ")) || line == QLatin1String("implicit"))
                out << line;
        }
        return out.join(QLatin1String(", "));
    };
    for (int b = 0; b < original.bars.first(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(barLines(exported.lines.first().value(b)).toStdString(),
                  barLines(original.lines.first().value(b)).toStdString());
    }
    EXPECT_TRUE(trip.after.shape.startsWith(QStringLiteral("bars 5,"))) << trip.after.shape.toStdString();
    ScoreFileContainer::setMessageHandler(previous);
}

// The export shows the rests the file shows, each on the staff the file puts
// it on (a voice's rest on the other staff stays there), and no others.
TEST(MusicXmlExportRoundTrip, RestsComeBackOnTheStaffTheFileWritesThem)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const char* const fixtures[] = {
        "notes_rest_on_other_staff.musicxml",
    };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const Trip trip = exportAndReopen(library, dir, QString::fromLatin1(fixture), n);
        ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
        const QStringList original = shownRests(musicXmlBytes(musicxmltest::fixturePath(QString::fromLatin1(fixture))));
        ASSERT_FALSE(original.isEmpty());
        const QStringList exported =
            shownRests(musicxmltest::readFile(dir.filePath(QStringLiteral("written%1.musicxml").arg(n))));
        EXPECT_EQ(exported.join(QLatin1Char('\n')).toStdString(), original.join(QLatin1Char('\n')).toStdString());
        ++n;
    }
    ScoreFileContainer::setMessageHandler(previous);
}

// The export writes its parts in the order of the file's part list, whichever
// system each of them enters in: the choir above the piano also where the
// first system holds the piano alone and the choir enters in a system that
// hides the piano (sung alone), and where the choir enters beside it.
TEST(MusicXmlExportRoundTrip, PartsKeepTheFilesOrderWhereverTheyEnter)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    const char* const fixtures[] = { "choir_enters_unaccompanied.musicxml", "choir_enters_later.musicxml" };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        const QStringList original = partListOf(musicXmlBytes(musicxmltest::fixturePath(QString::fromLatin1(fixture))));
        ASSERT_EQ(original.size(), 3);
        const Trip trip = exportAndReopen(library, dir, QString::fromLatin1(fixture), n);
        ASSERT_TRUE(trip.failure.isEmpty()) << trip.failure.toStdString();
        const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n++));
        EXPECT_EQ(partListOf(musicxmltest::readFile(written)).join(QStringLiteral(", ")).toStdString(),
                  original.join(QStringLiteral(", ")).toStdString());
    }
    ScoreFileContainer::setMessageHandler(previous);
}

// Every MusicXML file of the fixtures' folder and its sub-folders, saved as a
// score file, exported and compared with the original file by what the
// MusicXML files say: parts, bars (a pickup as a short implicit first bar),
// bar lengths, metre and key changes by bar, notes per bar and staff, every
// note by its staff, voice, onset, pitch, duration and ties, slurs
// with their side, dynamics by kind, wedges, words, tempo marks and credits.
// The export opened again has the bars and chords of the original, and the
// bars the library counts are the bars of the file.
TEST(MusicXmlExportRoundTrip, EveryFixtureKeepsItsMusic)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Zoreduv library(QStringLiteral("de"));
    QStringList fixtures;
    QDirIterator it(musicxmltest::fixturePath(QString()),
                    { QStringLiteral("*.musicxml"), QStringLiteral("*.xml"), QStringLiteral("*.mxl") }, QDir::Files,
                    QDirIterator::Subdirectories);
    // The files in "notkept/" hold what the score has no place for (their
    // own tests judge what comes back and what the import names as lost).
    // Those in "laidout/" keep their systems only with the bars' widths as
    // the library lays them out, which it names when it runs the export
    // itself (their own test saves them through the library).
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.contains(QLatin1String("/notkept/")) && !path.contains(QLatin1String("/laidout/")))
            fixtures << path;
    }
    fixtures.sort();
    ASSERT_GE(fixtures.size(), 28);
    int n = 0;
    for (const QString& source : fixtures) {
        SCOPED_TRACE(source.toStdString());
        const QString first = dir.filePath(QStringLiteral("first%1").arg(n));
        const QString second = dir.filePath(QStringLiteral("second%1").arg(n));
        const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n));
        ++n;
        const MusicXmlMusic original = readMusicXml(musicXmlBytes(source));
        ASSERT_TRUE(original.faults.isEmpty()) << original.faults.join(QLatin1Char('\n')).toStdString();
        ASSERT_GE(original.parts, 1);
        const Round before = openAndSave(library, source, first);
        ASSERT_TRUE(before.error.isEmpty()) << before.error.toStdString();
        // The library counts the bars from the first full one: a short
        // first bar (a pickup) is bar 0.
        const bool pickup = std::all_of(original.shortFirstBar.cbegin(), original.shortFirstBar.cend(),
                                        [](bool b) { return b; });
        const int fileBars = *std::max_element(original.bars.cbegin(), original.bars.cend()) - (pickup ? 1 : 0);
        EXPECT_TRUE(before.shape.startsWith(QStringLiteral("bars %1,").arg(fileBars)))
            << before.shape.toStdString() << " for " << fileBars << " bars in the file";
        const QString failure = runExport(first, written);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const MusicXmlMusic exported = readMusicXml(musicxmltest::readFile(written));
        EXPECT_TRUE(exported.faults.isEmpty()) << exported.faults.join(QLatin1Char('\n')).toStdString();
        // The export writes each slur on the side the score has it, and the
        // import puts it there again.
        EXPECT_EQ(slurSides(exported).toStdString(), before.slurs.toStdString());
        const QStringList differences = compareMusic(original, exported);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
        // Each slur, wedge and bracket line once, on the notes
        // it had, each ending on its bars, and a bracket line as a bracket.
        const QStringList spans =
            compareSpans(spansOf(musicXmlBytes(source)), spansOf(musicxmltest::readFile(written)));
        EXPECT_TRUE(spans.isEmpty()) << spans.join(QLatin1Char('\n')).toStdString();
        const Round after = openAndSave(library, written, second);
        ASSERT_TRUE(after.error.isEmpty()) << after.error.toStdString();
        EXPECT_EQ(after.shape.toStdString(), before.shape.toStdString());
        EXPECT_EQ(after.slurs.toStdString(), before.slurs.toStdString());
        // The export opened again lays its systems out on the pages as the
        // original did.
        EXPECT_EQ(after.pages.toStdString(), before.pages.toStdString());
    }
    ScoreFileContainer::setMessageHandler(previous);
}
