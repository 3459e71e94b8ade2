/*
 * Builds a RecogDoc from a short line-based text, so tests can state meter, key, staves, tones and
 * harmonies in readable form. fill first goes through all lines and holds back voices and
 * harmonies, then sets the layout, then adds the tones and finally the harmonies; a voice line may
 * therefore stand before the staves line it relies on. Input that cannot be read is reported as a
 * gtest failure and the rest is still processed.
 */
#include "TranscriptionText.h"

#include "document/RecogDoc.h"
#include "document/RecogHarmonies.h"
#include "document/RecogResult.h"
#include "document/VoiceTable.h"
#include "music/CChord.h"
#include "music/CTempoMap.h"
#include "recog/BeatTable.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Accepts "3/4" or a whole number such as "2". A denominator of zero or less, or a second slash,
// is refused, and out then keeps its value.
bool transcriptionTextFraction(const QString& text, CFraction& out)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    bool ok1 = false;
    // Starts as true because a whole number has no denominator to convert.
    bool ok2 = true;
    const int num = parts.value(0).toInt(&ok1);
    const int den = parts.size() > 1 ? parts.at(1).toInt(&ok2) : 1;
    if (!ok1 || !ok2 || den <= 0 || parts.size() > 2)
        return false;
    out = CFraction(num, den);
    return true;
}

// "begin-end" after the "@" of a tone or harmony.
bool transcriptionTextSpan(const QString& text, CFraction& begin, CFraction& end)
{
    // The search begins at index 1 so that a leading minus stays with the begin: "-1/4-1/2" runs
    // from -1/4 to 1/2.
    const int dash = text.indexOf(QLatin1Char('-'), 1);
    return dash > 0 && transcriptionTextFraction(text.left(dash), begin)
           && transcriptionTextFraction(text.mid(dash + 1), end) && begin < end;
}

// Reads a letter and at most one accidental at pos and moves pos past them. Without a letter it
// returns -1 and pos stays put.
int transcriptionTextPitchClass(const QString& name, int& pos)
{
    static const QString letters = QStringLiteral("CDEFGAB");
    static const int classes[] = {0, 2, 4, 5, 7, 9, 11};
    const int letter = pos < name.size() ? letters.indexOf(name.at(pos)) : -1;
    if (letter < 0)
        return -1;
    ++pos;
    int pc = classes[letter];
    if (pos < name.size() && name.at(pos) == QLatin1Char('#')) {
        ++pc;
        ++pos;
    } else if (pos < name.size() && name.at(pos) == QLatin1Char('b')) {
        --pc;
        ++pos;
    }
    // Adding 12 first keeps the result in 0 to 11: Cb gives (-1 + 12) % 12 = 11, and B# gives 24 %
    // 12 = 0.
    return (pc + 12) % 12;
}

bool transcriptionTextChord(const QString& name, CChord& chord)
{
    // The position in this list is the chord type handed to CChord, so the order must not change.
    // "Am7/E" gives type 9, root 9 and bass 4; a plain "C" has the empty suffix, type 2.
    static const QStringList suffixes = {"1", "5", "", "m", "sus2", "sus4", "6", "m6", "7", "m7", "dim7", "+"};
    int pos = 0;
    const int root = transcriptionTextPitchClass(name, pos);
    if (root < 0)
        return false;
    const int slash = name.indexOf(QLatin1Char('/'), pos);
    const QString suffix = name.mid(pos, slash < 0 ? -1 : slash - pos);
    const int type = suffixes.indexOf(suffix);
    if (type < 0)
        return false;
    int bass = root;
    if (slash >= 0) {
        int bpos = slash + 1;
        bass = transcriptionTextPitchClass(name, bpos);
        // Anything left after the bass note makes the whole name invalid.
        if (bass < 0 || bpos != name.size())
            return false;
    }
    chord = CChord(type, root, bass);
    return true;
}

// The layout text of the staves: a clef and a voice count each.
QString transcriptionTextLayout(const QStringList& staves)
{
    QString xml = QStringLiteral("<layout><distances><staffLines small='1.2' normal='1.8' pageObj='1.8'/>"
                                 "<systems top='8' between='5'/></distances><staves>");
    for (int s = 0; s < staves.size(); ++s) {
        const QStringList parts = staves.at(s).split(QLatin1Char(':'));
        // "bass:2" is a bass clef with two voices; without a colon the staff gets one voice.
        const int voices = parts.size() > 1 ? parts.at(1).toInt() : 1;
        // The first arg call puts the staff number, counted from 1, in place of every %1; the
        // second then fills %2 with the clef.
        xml += QStringLiteral("<staffLayout description='Staff %1'>"
                              "<notation defaultClef='%2'><barlines mode='internal' from='3' to='7'/></notation>"
                              "<distances top='4' bottom='4'/>"
                              "<instrument name='Staff %1' abbrev='St. %1'><name>Staff %1</name>"
                              "<abbrev>St. %1</abbrev></instrument>")
                   .arg(s + 1)
                   .arg(parts.at(0));
        for (int v = 0; v < voices; ++v)
            xml += QStringLiteral("<sound instr='1' volume='80'/>");
        xml += QStringLiteral("</staffLayout>");
    }
    xml += QStringLiteral("</staves></layout>");
    xml.replace(QLatin1Char('\''), QLatin1Char('"'));
    return xml;
}

} // namespace

namespace transcriptiontext {

// Without their lines, tempo 120, key 0 major and one treble staff apply, while meter and upbeat
// keep what the document already had. Repeated voice and harm lines add up; for the other heads
// the last line counts.
void fill(RecogDoc& doc, const QString& text)
{
    BeatTable& beats = doc.beatTable();
    beats.sampleCount = 0;
    QStringList staves = {QStringLiteral("treble:1")};
    QVector<QPair<int, QStringList>> voiceLines;
    QStringList harmTokens;
    double tempo = 120.0;
    CMusicKey key(0, false);
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList tokens = line.split(blanks, Qt::SkipEmptyParts);
        const QString head = tokens.takeFirst();
        bool ok = true;
        if (head == QLatin1String("meter")) {
            const QStringList parts = tokens.value(0).split(QLatin1Char('/'));
            beats.musicTime = CMusicTime(parts.value(0).toInt(), parts.value(1).toInt());
            ok = CMusicTime::isValid(beats.musicTime.num, beats.musicTime.den);
        } else if (head == QLatin1String("upbeat")) {
            ok = transcriptionTextFraction(tokens.value(0), beats.upbeat);
        } else if (head == QLatin1String("key")) {
            QString k = tokens.value(0);
            // A trailing "m" marks minor and has to go before the number is converted: "-3m" gives
            // -3 and minor.
            const bool minor = k.endsWith(QLatin1Char('m'));
            if (minor)
                k.chop(1);
            key = CMusicKey(k.toInt(&ok), minor);
        } else if (head == QLatin1String("tempo")) {
            tempo = tokens.value(0).toDouble(&ok);
            ok = ok && tempo > 0.0;
        } else if (head == QLatin1String("staves")) {
            staves = tokens;
        } else if (head == QLatin1String("voice")) {
            // The colon after the number is optional, and voices count from 0 across all staves.
            QString number = tokens.isEmpty() ? QString() : tokens.takeFirst();
            number.remove(QLatin1Char(':'));
            voiceLines.append(qMakePair(number.toInt(&ok), tokens));
        } else if (head == QLatin1String("harm")) {
            harmTokens += tokens;
        } else {
            ok = false;
        }
        EXPECT_TRUE(ok) << "transcription text: " << line.toStdString();
    }
    // 240 / tempo is the length of four beats in seconds: at 120 it is 2.0.
    beats.tempoMap = CTempoMap(240.0 / tempo);

    VoiceTable& table = doc.voiceTable();
    table.setLayoutXml(transcriptionTextLayout(staves));
    // The voice count follows from the layout just set, so setLayoutXml has to come first; the
    // reset of the result below relies on the same count.
    table.setVoiceValues(QVector<VoiceValues>(table.voiceCount(), VoiceValues(0)));

    RecogResult& result = doc.result();
    result.reset(table.voiceCount());
    result.key = key;
    for (const auto& line : qAsConst(voiceLines)) {
        if (line.first < 0 || line.first >= table.voiceCount()) {
            ADD_FAILURE() << "transcription text: no voice " << line.first;
            continue;
        }
        for (const QString& token : line.second) {
            // "60@0-1/4" is pitch 60 from 0 to 1/4. A token with nothing before the "@" is
            // refused.
            const int at = token.indexOf(QLatin1Char('@'));
            RecogTone tone;
            bool ok = at > 0;
            tone.pitch = ok ? token.left(at).toInt(&ok) : 0;
            ok = ok && transcriptionTextSpan(token.mid(at + 1), tone.rhythmBegin, tone.rhythmEnd);
            if (!ok) {
                ADD_FAILURE() << "transcription text: tone " << token.toStdString();
                continue;
            }
            // Both pairs of times get the same values, so these tones show no difference between
            // rhythm and quantized position.
            tone.quantBegin = tone.rhythmBegin;
            tone.quantEnd = tone.rhythmEnd;
            result.tones[line.first].append(tone);
        }
    }
    // Runs after the last append so that it covers all tones.
    result.updateIndices(-1, true, true);

    RecogHarmonies& harmonies = doc.harmonies();
    harmonies.harmonies.clear();
    for (const QString& token : qAsConst(harmTokens)) {
        const int at = token.indexOf(QLatin1Char('@'));
        RecogHarmony h;
        if (at <= 0 || !transcriptionTextChord(token.left(at), h.chord)
            || !transcriptionTextSpan(token.mid(at + 1), h.begin, h.end)) {
            ADD_FAILURE() << "transcription text: harmony " << token.toStdString();
            continue;
        }
        harmonies.harmonies.append(h);
    }
    // Harmonies may be given in any order, hence the sort. The voice chords come last, when tones
    // and harmonies are both in place.
    harmonies.resort();
    doc.recalcVoiceChords();
}

// The caller owns the document, and gets one even if parts of the text were refused.
std::unique_ptr<RecogDoc> doc(const QString& text)
{
    auto d = std::make_unique<RecogDoc>();
    fill(*d, text);
    return d;
}

} // namespace transcriptiontext
