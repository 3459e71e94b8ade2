// Lyrics exchanged as text (one voice, one verse or all verses of a stave
// layout) and the flags of the syllable under the lyrics cursor.
#include "scoreedit/ZoreduvDoc.h"

#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdScoreX.h"
#include "scoreedit/ScorePropsLyrics.h"
#include "scoreedit/TSelection.h"

#include <climits>
#include <memory>

namespace {

bool zdLyricsVoiceHasLyrics(const VozOvudo* voice)
{
    for (const NoteObj* obj : voice->objects) {
        if (obj->IsChord() && static_cast<const NChord*>(obj)->hasLyrics())
            return true;
    }
    return false;
}

// A voice without lyrics takes the placement rule of the score: automatic where the score places
// automatically, manual otherwise.
void zdLyricsFirstPlacement(const Score* score, VozOvudo* voice)
{
    if (voice && !zdLyricsVoiceHasLyrics(voice))
        voice->placement = score->useAutoPlacement ? 0 : 1;
}

// Gives null when the cursor has no voice, when no object stands at its index and when that object
// is no chord, so callers need a single null test.
NChord* zdLyricsCursorChord(const Score* score, const TSelection& sel)
{
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    NoteObj* obj = voice ? voice->GetNoteObj(sel.cursor.object) : nullptr;
    return obj && obj->IsChord() ? static_cast<NChord*>(obj) : nullptr;
}

} // namespace

bool ZoreduvDoc::canLyricsProps(const TSelection& sel) const
{
    return sel.lyricsMode;
}

// The voice scope wins over allVerses; when neither is set, a single verse is read.
void ZoreduvDoc::getLyricsProps(const TSelection& sel, ScorePropsLyrics& props) const
{
    if (!sel.lyricsMode)
        return;
    if (props.voiceScope) {
        const VozOvudo* voice = m_score->VoiceAt(sel.cursor);
        // The text is cleared only after this test, so a cursor without a voice leaves props as
        // the caller filled it.
        if (!voice)
            return;
        const TSelection copy = sel;
        props.text.clear();
        voice->LyricsText(props.text, copy, &props.selStart, &props.selEnd, -1);
    } else if (props.allVerses) {
        m_score->GetLyricsAllVerses(props.text, sel, props.selStart, props.selEnd);
    } else {
        m_score->GetLyricsVerse(props.text, sel, props.selStart, props.selEnd);
    }
}

// With direct set, the text goes into the score without prepareDocChange, a command or a closed
// undo step, and the method returns before the layout update. Otherwise the order is: prepare,
// create the command, change the score, add the command, update the display, close the step.
// Either way verseLengths starts empty and is filled from the text just entered.
void ZoreduvDoc::setLyricsProps(TSelection& sel, ScorePropsLyrics& props, bool direct)
{
    if (sel.IsBackgr())
        return;
    props.verseLengths.clear();
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    if (!voice)
        return;

    if (props.voiceScope) {
        CmdEditSelection* cmd = nullptr;
        if (!direct) {
            score->prepareDocChange(true, false);
            // Created ahead of the placement and the syllables, while the voice still holds its
            // old content.
            cmd = new CmdEditSelection(score, sel);
            // Must run before SyllablesFromText: once the voice has syllables it counts as having
            // lyrics, and the placement rule would no longer be applied.
            zdLyricsFirstPlacement(score, voice);
        }
        voice->SyllablesFromText(props.text, props.selStart, props.selEnd, &sel, &props.verseLengths, false, -1);
        if (direct)
            return;
        // The voice's own stave names the system to lay out; the cursor's system steps in when the
        // voice has no stave or the stave no system.
        const int system = voice->stave && voice->stave->system ? voice->stave->system->FindIndex() : sel.cursor.system;
        if (System* s = score->System(system))
            s->SynchVoices(false, false);
        score->AddCommand(cmd);
        score->UpdateSystemsNode(system, system);
        score->CloseUndoCmd(tr("Liedtext überarbeiten"), 0, INT_MAX, 0);
        return;
    }

    // Both indices are taken before sel is handed to the setters below. They name the voice by
    // stave layout and position rather than by pointer.
    const int layoutIndex = voice->stave ? voice->stave->layoutIndex : 0;
    const int voiceIndex = sel.cursor.voice;
    CmdScoreX* cmd = nullptr;
    if (!direct) {
        score->prepareDocChange(true, false);
        cmd = new CmdScoreX(score);
        cmd->before = sel.cursor;
        // Walks every voice of the score, not just those of the chosen layout, and does so before
        // the text is set; voices that already carry lyrics keep their placement.
        for (System* system : qAsConst(score->systems)) {
            for (Stave* stave : system->staves) {
                for (VozOvudo* v : stave->voices)
                    zdLyricsFirstPlacement(score, v);
            }
        }
    }
    QString stepName;
    if (props.allVerses) {
        score->SetLyricsAllVerses(props.text, layoutIndex, voiceIndex, props.selStart, props.selEnd, sel,
                                  props.verseLengths, false);
        stepName = tr("Liedtextstrophen überarbeiten");
    } else {
        int consumed = 0;
        score->SetLyricsVerse(props.text, layoutIndex, voiceIndex, props.selStart, props.selEnd, sel, &consumed, false);
        props.verseLengths.append(consumed);
        stepName = tr("Liedtextstrophe überarbeiten");
    }
    if (direct)
        return;
    // Unlike the voice scope, which updates one system, this path synchronises the score and
    // redraws it from system 0 to the last.
    score->Synchronize(0);
    cmd->after = sel.cursor;
    score->AddCommand(cmd);
    score->UpdateSystemsNode(0, score->NSystems() - 1);
    score->CloseUndoCmd(stepName, 0, INT_MAX, 0);
}

bool ZoreduvDoc::canLyricsSyllableProps(const TSelection& sel) const
{
    if (!sel.lyricsMode)
        return false;
    const NChord* chord = zdLyricsCursorChord(m_score, sel);
    return chord && chord->hasLyrics();
}

void ZoreduvDoc::getLyricsSyllableProps(const TSelection& sel, bool& alignLeft, bool& noExtentControl, bool& extender,
                                        bool& hyphen, bool& melisms) const
{
    // On failure the five outputs keep their old values, so the caller has to initialise them.
    if (!canLyricsSyllableProps(sel))
        return;
    LyricSyllable syllable;
    // Needs no null test: canLyricsSyllableProps has just found the chord with the same selection.
    zdLyricsCursorChord(m_score, sel)->GetVerse(sel.verse, syllable);
    alignLeft = syllable.leftAligned;
    noExtentControl = syllable.noExtentControl;
    extender = syllable.extender;
    hyphen = syllable.hyphen;
    melisms = syllable.melisms;
}

void ZoreduvDoc::setLyricsSyllableProps(const TSelection& sel, bool alignLeft, bool noExtentControl, bool extender,
                                        bool hyphen, bool melisms)
{
    if (!canLyricsSyllableProps(sel))
        return;
    Score* score = m_score;
    VozOvudo* voice = score->VoiceAt(sel.cursor);
    NChord* chord = zdLyricsCursorChord(score, sel);
    score->prepareDocChange(true, false);
    auto* cmd = new CmdEditNoteObj(score, voice, chord, sel.cursor.object);
    cmd->SetCursors(sel.cursor, sel.cursor);
    LyricSyllable syllable;
    // Fetched first so that whatever else the syllable holds goes back with SetVerse; the five
    // flags are the part replaced.
    chord->GetVerse(sel.verse, syllable);
    syllable.leftAligned = alignLeft;
    syllable.noExtentControl = noExtentControl;
    syllable.extender = extender;
    syllable.hyphen = hyphen;
    syllable.melisms = melisms;
    chord->SetVerse(sel.verse, syllable);
    score->AddCommand(cmd);
    score->UpdateNoteObjNode(chord, nullptr);
    score->CloseUndoCmd(tr("Eigenschaften Liedtextsilbe"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canVoiceLyricsProps(const TSelection& sel) const
{
    if (sel.IsBackgr() || sel.IsDrawObj() || sel.head >= 0)
        return false;
    // The selection is const, so a copy is turned round to hand the iterator a range that runs
    // forwards.
    TSelection ordered = sel;
    if (ordered.IsReverse(this))
        ordered.Reverse();
    std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(m_score, ordered));
    for (; voices && !voices->IsDone(); voices->Advance()) {
        const VozOvudo* voice = voices->ItemVoice();
        if (voice && zdLyricsVoiceHasLyrics(voice))
            return true;
    }
    return false;
}
