// The lyrics of a voice as plain text across all systems (one line per verse),
// the distribution of edited text back onto the chords, and the lyrics cursor
// of the keyboard's lyrics mode.
#include "scoredoc/Score.h"

#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <climits>

namespace {

// The voice with voiceIndex in every stave of stave layout layoutIndex, system by system.
template <typename Visit>
void scoreLyricsForVoices(const Score& score, int layoutIndex, int voiceIndex, Visit visit)
{
    for (int i = 0; i < score.NSystems(); ++i) {
        const ::System* system = score.System(i);
        for (const Stave* stave : system->staves) {
            // A system without a matching stave is skipped, and one with several matching staves
            // is visited once for each of them.
            if (stave->layoutIndex == layoutIndex && voiceIndex >= 0 && voiceIndex < stave->NVoices())
                visit(i, stave->GetVoice(voiceIndex));
        }
    }
}

// Gives -1 when the position names no existing system or stave.
int scoreLyricsLayoutOf(const Score& score, const TPos& pos)
{
    const ::System* system = pos.system >= 0 ? score.System(pos.system) : nullptr;
    if (!system || pos.stave < 0 || pos.stave >= system->NStaves())
        return -1;
    return system->GetStave(pos.stave)->layoutIndex;
}

// Null means no voice or an object that is not a chord, so callers also use this as a test for
// chords.
const NChord* scoreLyricsChordAt(const VozOvudo* voice, int i)
{
    const NoteObj* obj = voice ? voice->GetNoteObj(i) : nullptr;
    return obj && obj->IsChord() ? static_cast<const NChord*>(obj) : nullptr;
}

} // namespace

// Joins the verse's text from the matching voices in system order. If no voice reports a
// selection, both offsets stay 0.
void Score::GetLyricsVerse(QString& text, TSelection sel, int& selStart, int& selEnd) const
{
    text.clear();
    selStart = selEnd = 0;
    const int verse = qBound(0, int(sel.verse), NChord::MaxVerses - 1);
    sel.verse = verse;
    scoreLyricsForVoices(*this, scoreLyricsLayoutOf(*this, sel.cursor), sel.cursor.voice,
                         [&](int, const VozOvudo* voice) {
                             QString part;
                             int s = -1;
                             int e = -1;
                             voice->LyricsText(part, sel, &s, &e, verse);
                             if (s >= 0) {
                                 // A voice reports offsets within its own part, so the length
                                 // collected so far is added before the part is appended: after 12
                                 // characters, 3 to 5 becomes 15 to 17.
                                 selStart = s + text.size();
                                 selEnd = e + text.size();
                             }
                             text += part;
                         });
}

// First finds the highest verse count among the voices, then builds one line per verse through
// GetLyricsVerse. The offsets stay -1 when the selected verse is not among those lines.
void Score::GetLyricsAllVerses(QString& text, TSelection sel, int& selStart, int& selEnd) const
{
    int n = 0;
    scoreLyricsForVoices(*this, scoreLyricsLayoutOf(*this, sel.cursor), sel.cursor.voice,
                         [&](int, const VozOvudo* voice) { n = qMax(n, voice->NVerses()); });
    text.clear();
    selStart = selEnd = -1;
    for (int i = 0; i < n; ++i) {
        // The verse is changed in a copy because sel.verse is still compared below.
        TSelection copy = sel;
        copy.verse = i;
        QString line;
        int s = 0;
        int e = 0;
        GetLyricsVerse(line, copy, s, e);
        if (i == sel.verse && s >= 0) {
            selStart = s + text.size();
            selEnd = e + text.size();
        }
        text += line;
        // The break goes between lines only, so the text splits back into exactly n lines.
        if (i < n - 1)
            text += QLatin1Char('\n');
    }
}

void Score::SetLyricsVerse(const QString& text, int layoutIndex, int voiceIndex, int selStart, int selEnd,
                           TSelection& sel, int* consumed, bool keepCursor)
{
    const int verse = qBound(0, int(sel.verse), NChord::MaxVerses - 1);
    int taken = 0;
    int base = 0;
    // With keepCursor the voices may not move the caller's cursor onto the syllable it ends on.
    TSelection scratch = sel;
    TSelection* target = keepCursor ? &scratch : &sel;
    for (int i = 0; i < systems.size(); ++i) {
        QList<int> result;
        for (Stave* stave : qAsConst(systems.at(i)->staves)) {
            if (stave->layoutIndex != layoutIndex || voiceIndex < 0 || voiceIndex >= stave->NVoices())
                continue;
            result.clear();
            // Each voice receives what the earlier ones left over, and the first entry of result
            // says how much it used. If the first system's single voice takes 10 characters, the
            // next one starts at character 10 and a selection of 12 to 14 arrives there as 2 to 4.
            stave->GetVoice(voiceIndex)->SyllablesFromText(text.mid(taken), selStart - base, selEnd - base, target,
                                                           &result, false, verse);
            if (!result.isEmpty())
                taken += result.first();
        }
        if (!result.isEmpty())
            base += result.first();
    }
    if (consumed)
        *consumed = taken;
}

void Score::SetLyricsAllVerses(const QString& text, int layoutIndex, int voiceIndex, int selStart, int selEnd,
                               TSelection& sel, QList<int>& consumedList, bool keepCursor)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The loop runs over all possible verses, not just the lines present, so a verse whose line
    // was removed is handed an empty string.
    for (int verse = 0; verse < NChord::MaxVerses; ++verse) {
        TSelection copy = sel;
        copy.verse = verse;
        // -1 marks the cursor as not placed. A value of 0 or more after the call means this verse
        // took the cursor; with keepCursor the mark stays and sel is left alone.
        copy.cursor.object = -1;
        const QString line = verse < lines.size() ? lines.at(verse) : QString();
        int consumed = 0;
        SetLyricsVerse(line, layoutIndex, voiceIndex, selStart, selEnd, copy, &consumed, keepCursor);
        // The offsets are made relative to the next line, with 1 for the line break: after "abc",
        // offset 6 becomes 2. Negative values lie in an earlier line.
        selStart -= line.size() + 1;
        selEnd -= line.size() + 1;
        consumedList.append(consumed);
        // The cursor follows the edit onto the syllable it ended on.
        if (copy.cursor.object >= 0) {
            sel.anchor = copy.anchor;
            sel.cursor = copy.cursor;
            sel.verse = copy.verse;
            sel.textPos = copy.textPos;
        }
    }
}

// Without bySystem only the verse changes, held within its limits, and the result is 0 even when
// it could not move. With bySystem the position moves one system, and -1 with verse 0 reports that
// there was no system or no lyrics position to go to.
int Score::LyricsVerseStep(TPos& pos, int& charIndex, int& verse, int dir, bool bySystem, bool withLyrics)
{
    if (!bySystem) {
        verse = qBound(0, verse + (dir > 0 ? 1 : dir < 0 ? -1 : 0), NChord::MaxVerses - 1);
        return 0;
    }
    bool found = false;
    if ((dir > 0 && pos.system >= 0 && pos.system < systems.size() - 1) || (dir < 0 && pos.system > 0)) {
        CursorMove(pos, dir > 0 ? 1 : -1, 2, false);
        found = FindLyricsPos(pos, withLyrics);
    }
    charIndex = 0;
    if (!found) {
        verse = 0;
        return -1;
    }
    return 0;
}

// Unit 2 goes to the first or last chord of the voice, unit 0 moves by one character, and other
// units move by a whole syllable. Leaving a syllable leads to the neighbouring chord, or across to
// the next system.
void Score::LyricsCursorStep(TPos& pos, int& charIndex, int& verse, int dir, int unit, bool withLyrics)
{
    const VozOvudo* voice = VoiceAt(pos);
    if (!voice || pos.system < 0)
        return;
    if (unit == 2) {
        if (dir == -1) {
            CursorStep(pos, -1, 2);
            while (pos.object < voice->NNoteObjs() && !scoreLyricsChordAt(voice, pos.object))
                ++pos.object;
            // A voice without chords falls back to object 0.
            if (pos.object >= voice->NNoteObjs())
                pos.object = 0;
            charIndex = 0;
        } else {
            CursorStep(pos, 1, 2);
            if (voice->NNoteObjs() > 0)
                CursorStep(pos, -1, 0);
            while (pos.object > 0 && !scoreLyricsChordAt(voice, pos.object))
                --pos.object;
            // INT_MAX stands for the end of the syllable; the next step limits it to the real
            // length.
            charIndex = INT_MAX;
        }
        return;
    }

    const NChord* chord = scoreLyricsChordAt(voice, pos.object);
    if (!chord)
        return;
    // Kept before the limiting below, so that a step that leads nowhere restores the caller's
    // value exactly.
    const int saved = charIndex;
    LyricSyllable syllable;
    chord->GetVerse(verse, syllable);
    const int length = syllable.text.size();
    charIndex = qBound(0, charIndex, length);
    int leave = 0;
    if (unit == 0) {
        // Positions 0 to length are all valid: in a syllable of 3 letters, a step right from 2
        // gives 3, and the next one leaves the syllable.
        const int next = charIndex + dir;
        if (next < 0)
            leave = -1;
        else if (next > length)
            leave = 1;
        else
            charIndex = next;
    } else if (dir < 0) {
        // In the voice's first chord there is no syllable to the left, so the step goes to the
        // start of this one first; only from 0 does it try the previous system.
        if (!chord->PrevChordAny() && charIndex > 0)
            charIndex = 0;
        else
            leave = -1;
    } else {
        // Likewise in the last chord, where the end of the syllable comes before the next system.
        if (!chord->NextChordAny() && charIndex < length)
            charIndex = length;
        else
            leave = 1;
    }
    if (leave == 0)
        return;

    const NChord* neighbour = leave < 0 ? chord->PrevChordAny() : chord->NextChordAny();
    if (neighbour) {
        pos.object = voice->INoteObj(neighbour);
        // The new syllable is entered from the near side: at its end when moving left, at its
        // start when moving right.
        charIndex = leave < 0 ? INT_MAX : 0;
        return;
    }
    const bool atEdge = leave < 0 ? pos.system == 0 : pos.system >= systems.size() - 1;
    if (atEdge) {
        charIndex = saved;
        return;
    }
    // Into the neighbouring system: its voice's end (left) or start (right).
    const TPos before = pos;
    CursorMove(pos, leave, 2, false);
    // The sign is reversed because leaving to the left must arrive at the right end of the system
    // above.
    CursorStep(pos, -leave, 2);
    // When no lyrics position is found there, both position and character index go back, so the
    // cursor does not move.
    if (!FindLyricsPos(pos, withLyrics)) {
        pos = before;
        charIndex = saved;
        return;
    }
    charIndex = leave < 0 ? INT_MAX : 0;
}

QRect Score::LyricsCursorRect(const TPos& pos, int verse, int charIndex) const
{
    const VozOvudo* voice = VoiceAt(pos);
    if (!voice || pos.system < 0)
        return QRect();
    // On a chord the chord itself supplies the rectangle. Elsewhere a substitute 50 wide is placed
    // four line distances below the cursor point, or at the point itself if the voice has no
    // stave.
    if (const NChord* chord = scoreLyricsChordAt(voice, pos.object))
        return chord->LyricRect(verse, charIndex);
    const Stave* stave = voice->stave;
    const QPoint at = CursorPoint(pos, 0) + QPoint(0, 4 * (stave ? stave->LineDist() : 0));
    return QRect(at, QSize(50, 4 * layout.normalLineDist));
}
