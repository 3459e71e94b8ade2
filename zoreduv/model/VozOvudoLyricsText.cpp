// The verse text of a voice: one line per verse, one field per chord, each
// field followed by "/". A field is [verseNumber "#"] ["<"] text ["-"] ["_"]
// ["="] [">"]. The writer escapes the marker characters of the texts (and the
// backslash itself, so that no text loses a character on the way through the
// editor); the reader splits the fields over the chords of the voice.
#include "model/VozOvudo.h"

#include "fileformat/XmlValues.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"

namespace {

const QString& lyricsTextEscapable()
{
    static const QString chars = QStringLiteral("/<>-_#=\\");
    return chars;
}

bool lyricsTextSymbolFont(const VozOvudo* voice, int verse)
{
    const int i = voice->LyricsFontIndex(verse);
    return i >= 0 && i < voice->fonts.size() && voice->fonts.at(i).CodePage(65001) == 42;
}

// The field of one syllable in the verse text.
QString lyricsTextField(const LyricSyllable& s, bool symbolFont)
{
    QString field;
    if (!s.verseNumber.isEmpty())
        field += escapeLyricsText(s.verseNumber) + QLatin1Char('#');
    if (s.leftAligned)
        field += QLatin1Char('<');
    if (!s.text.isEmpty()) {
        QString text = s.text;
        if (symbolFont)
            fromSymbolFontChars(text);
        field += escapeLyricsText(text);
    }
    if (s.hyphen)
        field += QLatin1Char('-');
    if (s.extender)
        field += QLatin1Char('_');
    if (s.melisms)
        field += QLatin1Char('=');
    if (s.leftAligned && s.noExtentControl)
        field += QLatin1Char('>');
    return field;
}

// A field of the verse text back as a syllable record.
LyricSyllable lyricsTextParse(QString s, bool symbolFont)
{
    LyricSyllable r;
    // The verse number ends at the first "#" that is not escaped (a "#" of the number itself is).
    int hash = s.indexOf(QLatin1Char('#'));
    while (hash >= 0 && lyricsMarkerEscapedAt(s, hash))
        hash = s.indexOf(QLatin1Char('#'), hash + 1);
    if (hash >= 0) {
        r.verseNumber = unescapeLyricsText(s.left(hash));
        s = s.mid(hash + 1);
    }
    if (s.startsWith(QLatin1Char('<'))) {
        r.leftAligned = true;
        s.remove(0, 1);
    }
    if (takeLyricsMarker(s, QLatin1Char('>')))
        r.noExtentControl = r.leftAligned;
    // The writer's order from the end is "=", "_", "-": taken in that order every combination comes back.
    r.melisms = takeLyricsMarker(s, QLatin1Char('='));
    r.extender = takeLyricsMarker(s, QLatin1Char('_'));
    r.hyphen = takeLyricsMarker(s, QLatin1Char('-'));
    r.text = unescapeLyricsText(s);
    if (symbolFont)
        toSymbolFontChars(r.text);
    return r;
}

// One syllable of a line: its text and the line offsets of its first character and of the separator
// after it (the line's length when none follows).
struct LyricsTextSyllable
{
    QString text;
    int start = 0;
    int separator = 0;
};

QVector<LyricsTextSyllable> lyricsTextSplit(const QString& line)
{
    QVector<LyricsTextSyllable> out;
    int start = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line.at(i) != QLatin1Char('/') || lyricsMarkerEscapedAt(line, i))
            continue;
        out.append({line.mid(start, i - start), start, i});
        start = i + 1;
    }
    if (start < line.size())
        out.append({line.mid(start), start, int(line.size())});
    return out;
}

} // namespace

QString escapeLyricsText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (lyricsTextEscapable().contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString unescapeLyricsText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            if (++i >= text.size())
                break;
        }
        out += text.at(i);
    }
    return out;
}

int VozOvudo::NVerses() const
{
    int n = 0;
    for (const NoteObj* o : objects) {
        if (o->IsChord())
            n = qMax(n, static_cast<const NChord*>(o)->NVerses());
    }
    return n;
}

void VozOvudo::LyricsText(QString& out, const TSelection& sel, int* caretStart, int* caretEnd, int verse) const
{
    out.clear();
    int start = -1;
    int end = -1;
    const TPos& at = sel.EndPos();
    const NoteObj* cursorChord = GetNoteObj(at.object);
    if (cursorChord && !cursorChord->IsChord())
        cursorChord = nullptr;

    // Whether the cursor stands in this voice: always for all verses, else by system, stave layout and voice.
    bool cursorHere = verse < 0;
    if (!cursorHere && stave && stave->system && stave->system->score) {
        const Score* score = stave->system->score;
        const int sys = stave->system->FindIndex();
        if (sys >= 0 && sys == at.system && at.stave >= 0 && at.stave < stave->system->NStaves()) {
            const Stave* selStave = score->systems.at(sys)->GetStave(at.stave);
            cursorHere = selStave->layoutIndex == stave->layoutIndex && stave->voices.indexOf(const_cast<VozOvudo*>(this)) == at.voice;
        }
    }

    const int first = verse < 0 ? 0 : verse;
    const int last = verse < 0 ? NVerses() - 1 : verse;
    for (int v = first; v <= last; ++v) {
        const bool symbolFont = lyricsTextSymbolFont(this, v);
        const bool caretVerse = cursorHere && sel.verse == v;
        for (const NoteObj* o : objects) {
            if (!o->IsChord())
                continue;
            const auto* chord = static_cast<const NChord*>(o);
            const bool atCursor = caretVerse && chord == cursorChord;
            LyricSyllable s;
            if (chord->GetVerse(v, s)) {
                if (atCursor)
                    start = out.size();
                out += lyricsTextField(s, symbolFont);
                if (atCursor)
                    end = out.size();
            } else if (atCursor) {
                start = end = out.size();
            }
            out += QLatin1Char('/');
        }
        if (verse < 0 && v < last)
            out += QLatin1Char('\n');
    }
    if (start < 0 && cursorHere)
        start = end = out.size();
    if (caretStart)
        *caretStart = start;
    if (caretEnd)
        *caretEnd = end;
}

bool VozOvudo::SyllablesFromText(const QString& text, int /*caretStart*/, int caretEnd, TSelection* sel,
                                 QList<int>* consumed, bool dryRun, int verse)
{
    // 1. The verses that the text replaces are cleared.
    if (!dryRun) {
        for (NoteObj* o : qAsConst(objects)) {
            if (!o->IsChord())
                continue;
            auto* chord = static_cast<NChord*>(o);
            for (int v = verse < 0 ? 0 : verse; v <= (verse < 0 ? NChord::MaxVerses - 1 : verse); ++v)
                chord->SetVerse(v, LyricSyllable());
        }
    }

    // 2. At most nine lines, from the last one back to the first.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int used = qMin(int(lines.size()), NChord::MaxVerses);
    QVector<int> offsets(used, 0);
    for (int k = 1; k < used; ++k)
        offsets[k] = offsets.at(k - 1) + lines.at(k - 1).size() + 1;

    bool placed = false;
    for (int k = used - 1; k >= 0; --k) {
        const int lineVerse = verse < 0 ? k : verse;
        const bool symbolFont = lyricsTextSymbolFont(this, lineVerse);
        const QVector<LyricsTextSyllable> syllables = lyricsTextSplit(lines.at(k));
        const int caret = caretEnd - offsets.at(k);
        int count = 0;
        int next = 0;
        for (int i = 0; i < objects.size() && next < syllables.size(); ++i) {
            if (!objects.at(i)->IsChord())
                continue;
            auto* chord = static_cast<NChord*>(objects.at(i));
            const LyricsTextSyllable& syllable = syllables.at(next++);
            count += syllable.text.size() + 1;
            placed = true;
            if (sel && caret >= 0 && caret >= syllable.start && caret <= syllable.separator) {
                if (verse >= 0) {
                    sel->cursor.voice = stave ? stave->voices.indexOf(this) : -1;
                    sel->cursor.stave = stave && stave->system ? stave->system->staves.indexOf(stave) : -1;
                    sel->cursor.system = stave && stave->system ? stave->system->FindIndex() : -1;
                }
                sel->cursor.object = i;
                sel->Reset();
                sel->verse = lineVerse;
                sel->textPos = 0;
            }
            if (!dryRun)
                chord->SetVerse(lineVerse, lyricsTextParse(syllable.text, symbolFont));
        }
        if (consumed)
            consumed->prepend(count);
    }
    return placed;
}
