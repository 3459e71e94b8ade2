// The older binary format's lyrics: one text per voice, a line per verse, the
// syllables separated by blanks, hyphens, underscores and tildes (a tilde
// stretches a syllable over one more chord).
#include "scoredoc/ScoreOlderBinaryReader.h"

#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/VozOvudo.h"

namespace {

bool olderBinaryLyricSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('~');
}

// Accepts ASCII digits only; QChar::isDigit() would also take digits of other scripts.
bool olderBinaryDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first chord of voice from index from on; from moves behind it. Null when there is none.
NChord* olderBinaryNextChord(VozOvudo* voice, int& from)
{
    while (from < voice->NNoteObjs()) {
        NoteObj* obj = voice->GetNoteObj(from++);
        if (obj->Type() == NoteObj::TypeChord)
            return static_cast<NChord*>(obj);
    }
    return nullptr;
}

// Splits at CR LF and stops at MaxVerses lines. An empty line in between is kept, so later lines
// keep their verse index; a line break at the very end adds no further line.
QStringList olderBinaryLyricLines(const QString& text)
{
    QStringList lines;
    int from = 0;
    while (lines.size() < NChord::MaxVerses) {
        const int end = text.indexOf(QLatin1String("\r\n"), from);
        if (end < 0) {
            if (from < text.size())
                lines << text.mid(from);
            break;
        }
        lines << text.mid(from, end - from);
        from = end + 2;
    }
    return lines;
}

} // namespace

// Applied after the line has been split, so a substitute stands for a blank or hyphen inside a
// syllable without separating it.
QString OlderBinaryReader::substituted(const QString& syllable) const
{
    QString text = syllable;
    for (QChar& c : text) {
        if (c == spaceSubstitute)
            c = QLatin1Char(' ');
        else if (c == hyphenSubstitute)
            c = QLatin1Char('-');
    }
    return text;
}

// Distributes each line over the voice's chords, starting again at the first chord for each verse.
// Objects that are not chords are passed over.
void OlderBinaryReader::assignLyrics(VozOvudo* voice, const QByteArray& bytes)
{
    const QStringList lines = olderBinaryLyricLines(olderBinaryText(bytes));
    for (int verse = 0; verse < lines.size(); ++verse) {
        const QString& line = lines.at(verse);
        int pos = 0;
        while (pos < line.size() && olderBinaryDigit(line.at(pos)))
            ++pos;
        // In "1. Glo-ri-a" the number becomes "1. " with its blank, and the syllables start at
        // "Glo". It is stored with the first syllable only.
        if (pos > 0 && pos < line.size() && line.at(pos) == QLatin1Char('.')) {
            ++pos;
            while (pos < line.size() && line.at(pos) == QLatin1Char(' '))
                ++pos;
        }
        const QString number = line.left(pos);
        bool first = true;
        int next = 0;
        while (pos < line.size()) {
            int end = pos;
            while (end < line.size() && !olderBinaryLyricSeparator(line.at(end)))
                ++end;
            int runEnd = end;
            // The whole run of separators counts as one gap, so two blanks do not skip a chord.
            // Each round consumes at least one character, which ends the loop.
            while (runEnd < line.size() && olderBinaryLyricSeparator(line.at(runEnd)))
                ++runEnd;
            const QString syllable = substituted(line.mid(pos, end - pos));
            const QStringRef run = line.midRef(end, runEnd - end);
            pos = runEnd;
            const int chords = 1 + run.count(QLatin1Char('~'));
            const bool extender = run.contains(QLatin1Char('_'));
            const bool hyphen = run.contains(QLatin1Char('-'));

            NChord* chord = olderBinaryNextChord(voice, next);
            // With no chord left, the rest of this verse is dropped and the next verse starts
            // afresh.
            if (!chord)
                break;
            LyricSyllable record;
            record.text = syllable;
            if (first)
                record.verseNumber = number;
            record.leftAligned = chords > 1;
            record.hyphen = hyphen;
            chord->SetVerse(verse, record);
            first = false;
            // A stretched syllable marks the chords it covers; the chord reached last is passed over.
            NChord* current = chord;
            // For "A~~ men" chords is 3: "A" goes to the first chord, the first and second are
            // marked, the third is used up unmarked, and "men" lands on the fourth. GetVerse()
            // comes first so that the text just set on the first chord is kept.
            for (int k = 1; k < chords && current; ++k) {
                LyricSyllable mark;
                current->GetVerse(verse, mark);
                mark.leftAligned = true;
                mark.extender = extender;
                mark.hyphen = hyphen;
                current->SetVerse(verse, mark);
                current = olderBinaryNextChord(voice, next);
            }
        }
    }
}
