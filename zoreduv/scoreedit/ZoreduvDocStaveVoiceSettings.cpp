// The format of the staves and voices that a selection touches: extra
// distances and line colour of staves; stem direction, lyrics placement and
// verse fonts of voices.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "model/Stave.h"
#include "model/System.h"
#include "model/TStavesIterator.h"
#include "model/TVoicesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdStaveFormat.h"
#include "scoreedit/CmdVoiceFormat.h"
#include "scoreedit/ScorePropsStave.h"
#include "scoreedit/ScorePropsVoice.h"
#include "scoreedit/TSelection.h"

#include <climits>
#include <memory>

namespace {

// Packs red into bits 0-7, green into bits 8-15 and blue into bits 16-23, so red 255, green 128,
// blue 0 becomes 255 + 128 * 256 = 33023. The alpha value is dropped. zdFormatColor takes the
// value apart in the same order, so the two must be changed together.
quint32 zdFormatColorRef(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// Masks each byte, so bits 24-31 have no influence. The result is a valid colour for every ref,
// which leaves the invalid QColor free to stand for "the staves differ" in getStaveProps and "keep
// the colour" in setStaveProps.
QColor zdFormatColor(quint32 ref)
{
    return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff));
}

void zdFormatReformat(Score* score, const TSelection& ordered)
{
    // The smaller and the larger index are taken, so the loop covers the same systems whichever
    // end of the selection comes first. Indices without a system are skipped.
    const int first = qMin(ordered.anchor.system, ordered.cursor.system);
    const int last = qMax(ordered.anchor.system, ordered.cursor.system);
    for (int i = first; i <= last; ++i) {
        if (System* system = score->System(i))
            system->SynchVoices(false, false);
    }
}

// The voice's verse fonts, continued with its last stored font up to the verses in use.
QList<ScoreFont> zdFormatVerseFonts(const VozOvudo* voice)
{
    // Stored fonts A and B with four verses in use give A, B, B, B. Fonts stored beyond the verses
    // in use stay in the list, and a voice without stored fonts gives an empty list, however many
    // verses it has.
    QList<ScoreFont> fonts;
    for (const FontRef& font : voice->fonts)
        fonts.append(font.ToScoreFont());
    const int inUse = voice->NVerses();
    if (!fonts.isEmpty()) {
        const ScoreFont last = fonts.last();
        while (fonts.size() < inUse)
            fonts.append(last);
    }
    return fonts;
}

} // namespace

bool ZoreduvDoc::canStaveProps(const TSelection& sel) const
{
    return !sel.IsBackgr();
}

// The first stave supplies the values and each further one can only turn a field into its
// "differs" mark: _NO_DIST for a distance, an invalid QColor for the colour. Top distances 2, 2, 5
// therefore end as _NO_DIST. If no stave is found, props keeps its defaults.
void ZoreduvDoc::getStaveProps(const TSelection& sel, ScorePropsStave& props) const
{
    props = ScorePropsStave();
    if (sel.IsBackgr())
        return;
    TStavesIterator staves;
    staves.Init(m_score, zdOrderedSelection(this, sel));
    bool first = true;
    for (; !staves.IsDone(); staves.Advance()) {
        const Stave* stave = staves.ItemStave();
        if (!stave)
            continue;
        const QColor color = zdFormatColor(stave->lineColor);
        if (first) {
            props.general.distTop = stave->ExtraDistTop();
            props.general.distBottom = stave->ExtraDistBottom();
            props.color = color;
            first = false;
            continue;
        }
        if (props.general.distTop != stave->ExtraDistTop())
            props.general.distTop = ScorePropsStaveGeneral::_NO_DIST;
        if (props.general.distBottom != stave->ExtraDistBottom())
            props.general.distBottom = ScorePropsStaveGeneral::_NO_DIST;
        if (props.color.isValid() && props.color != color)
            props.color = QColor();
    }
}

// A field that carries its "differs" mark is replaced by the stave's own present value. The result
// of getStaveProps can thus be passed back with one field edited, and the staves still keep their
// differences in the other fields.
void ZoreduvDoc::setStaveProps(TSelection& sel, const ScorePropsStave& props)
{
    if (sel.IsBackgr())
        return;
    Score* score = m_score;
    const TSelection ordered = zdOrderedSelection(this, sel);
    // The commands change the staves, so the staves are collected first.
    QVector<Stave*> targets;
    TStavesIterator staves;
    staves.Init(score, ordered);
    for (; !staves.IsDone(); staves.Advance()) {
        if (Stave* stave = staves.ItemStave())
            targets.append(stave);
    }
    for (Stave* stave : qAsConst(targets)) {
        const int top = props.general.distTop == ScorePropsStaveGeneral::_NO_DIST ? stave->ExtraDistTop()
                                                                                 : props.general.distTop;
        const int bottom = props.general.distBottom == ScorePropsStaveGeneral::_NO_DIST
                               ? stave->ExtraDistBottom()
                               : props.general.distBottom;
        const quint32 color = props.color.isValid() ? zdFormatColorRef(props.color) : stave->lineColor;
        // The command receives a full set of values, so defaultTime is handed through unchanged.
        score->DoCommand(new CmdStaveFormat(stave, top, bottom, color, stave->defaultTime));
    }
    // A change is begun here just when none is open, for instance when the selection held no stave
    // and the loop ran no command. CloseUndoCmd below then has an open change to finish in either
    // case.
    if (!score->changeOpen)
        score->prepareDocChange(true, false);
    zdFormatReformat(score, ordered);
    score->ArrangeSystems(false);
    score->CloseUndoCmd(tr("Notenzeilenformat"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canVoiceProps(const TSelection& sel) const
{
    return !sel.IsBackgr();
}

// Works as getStaveProps does: the first voice fills the fields, a later voice that disagrees
// replaces a field by its mark, which is -1, _NO_Y0 or _NO_DY. setVoiceProps leaves a field with
// such a mark alone.
void ZoreduvDoc::getVoiceProps(const TSelection& sel, ScorePropsVoice& props) const
{
    props = ScorePropsVoice();
    if (sel.IsBackgr())
        return;
    ScorePropsVoiceLyrics& lyrics = props.lyrics;
    QList<ScoreFont> fonts;
    bool first = true;
    std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(m_score, zdOrderedSelection(this, sel)));
    for (; !voices->IsDone(); voices->Advance()) {
        const VozOvudo* voice = voices->ItemVoice();
        if (!voice)
            continue;
        // Directions 1, 0 and -1 become 0, 1 and 2. The shifted values are never negative, so -1
        // can mean that the voices differ; setVoiceProps shifts back with the same formula.
        const int stemDir = 1 - voice->StemDir(true);
        const QList<ScoreFont> own = zdFormatVerseFonts(voice);
        if (first) {
            lyrics.placement = voice->placement;
            lyrics.yPlacement = voice->yPlacement;
            // The flag is widened to 0 or 1 because a bool has no third value for voices that
            // disagree.
            lyrics.centerY = voice->centerY ? 1 : 0;
            lyrics.y0 = voice->firstLine;
            lyrics.dy = voice->lineDist;
            props.stem.stemDir = stemDir;
            fonts = own;
            first = false;
            continue;
        }
        if (lyrics.placement != voice->placement)
            lyrics.placement = -1;
        if (lyrics.yPlacement != voice->yPlacement)
            lyrics.yPlacement = -1;
        if (lyrics.centerY != (voice->centerY ? 1 : 0))
            lyrics.centerY = -1;
        if (lyrics.y0 != voice->firstLine)
            lyrics.y0 = ScorePropsVoiceLyrics::_NO_Y0;
        if (lyrics.dy != voice->lineDist)
            lyrics.dy = ScorePropsVoiceLyrics::_NO_DY;
        if (props.stem.stemDir != stemDir)
            props.stem.stemDir = -1;
        // Fonts are compared verse by verse. Lists A, B and A, C, D merge to A, a default
        // ScoreFont, D: verse 1 differs, and verse 2 is taken over from the voice that has it. A
        // verse that the later voice lacks leaves the collected font as it is.
        for (int k = 0; k < own.size(); ++k) {
            if (k >= fonts.size())
                fonts.append(own.at(k));
            else if (fonts.at(k) != own.at(k))
                fonts[k] = ScoreFont();
        }
    }
    lyrics.verseFonts = fonts;
}

void ZoreduvDoc::setVoiceProps(TSelection& sel, const ScorePropsVoice& props)
{
    if (sel.IsBackgr())
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    const TSelection ordered = zdOrderedSelection(this, sel);
    const ScorePropsVoiceLyrics& lyrics = props.lyrics;
    // Trailing repetitions of a font are dropped: the last font holds for every further verse.
    int n = lyrics.verseFonts.size();
    // A, B, B, B shrinks to n = 2, which zdFormatVerseFonts expands again when reading. At least
    // one font remains of a list that had any; an empty list leaves n at 0, and the fonts of the
    // voices are then not touched.
    while (n > 1 && lyrics.verseFonts.at(n - 1) == lyrics.verseFonts.at(n - 2))
        --n;

    std::unique_ptr<TVoicesIterator> voices(TVoicesIterator::Create(score, ordered));
    for (; !voices->IsDone(); voices->Advance()) {
        VozOvudo* voice = voices->ItemVoice();
        if (!voice)
            continue;
        // The command is created while the voice still has its old values and is handed to the
        // score after the last field is set. Changes made to the voice before this line would come
        // too early for it.
        auto* cmd = new CmdVoiceFormat(voice);
        if (lyrics.placement != -1)
            voice->placement = lyrics.placement;
        if (lyrics.yPlacement != -1)
            voice->yPlacement = lyrics.yPlacement;
        if (lyrics.centerY != -1)
            voice->centerY = lyrics.centerY != 0;
        // The value is narrowed to qint8, so it has to lie between -128 and 127; the same holds
        // for dy below.
        if (lyrics.y0 != ScorePropsVoiceLyrics::_NO_Y0)
            voice->firstLine = qint8(lyrics.y0);
        if (lyrics.dy != ScorePropsVoiceLyrics::_NO_DY)
            voice->lineDist = qint8(lyrics.dy);
        if (n > 0) {
            // A voice keeps at least one font; a shorter list gets default lyrics fonts.
            voice->fonts.resize(n);
            // The resize above gives every k below n an element to write to. An invalid font
            // leaves that verse as it is, and an equal one is not written again.
            for (int k = n - 1; k >= 0; --k) {
                const ScoreFont& font = lyrics.verseFonts.at(k);
                if (font.isValid() && voice->fonts.at(k).ToScoreFont() != font)
                    voice->fonts[k].SetScoreFont(font);
            }
        }
        // Turns 0, 1 and 2 back into the directions 1, 0 and -1. The test keeps out -1, which
        // would otherwise become a direction of 2.
        if (props.stem.stemDir >= 0)
            voice->stemDir = qint8(1 - props.stem.stemDir);
        // The iterator's position belongs to the current voice, so it has to be read before
        // Advance moves on.
        const TPos& at = voices->pos;
        score->UpdateVoiceNode(at.system, at.stave, at.voice);
        score->AddCommand(cmd);
    }
    zdFormatReformat(score, ordered);
    score->CloseUndoCmd(tr("Stimmenformat"), 0, INT_MAX, 0);
}
