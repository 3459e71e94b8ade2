// The whole-score settings (layout options, bar numbers, spacing, beams,
// compatibility switches) and the settings of the systems of a selection.
#include "scoreedit/ZoreduvDoc.h"

#include "base/LibraryContext.h"
#include "base/ScoreStyleContainer.h"
#include "base/ZoreduvStyleRegistry.h"
#include "basics/Rounding.h"
#include "layout/ZoreduvLayout.h"
#include "model/DurationalObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdBarNumbers.h"
#include "scoreedit/CmdEditSelection.h"
#include "scoreedit/CmdEditSystem.h"
#include "scoreedit/CmdScoreFormat.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/ScorePropsScore.h"
#include "scoreedit/ScorePropsSys.h"
#include "scoreedit/TSelection.h"

#include <climits>

namespace {

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 becomes
// 0x0080ff. Alpha is dropped, so callers that need it have to store it separately.
quint32 zdSettingsColorRef(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// The inverse of zdSettingsColorRef. Bits above the third byte are ignored and the colour comes
// out opaque.
QColor zdSettingsColor(quint32 ref)
{
    return QColor(int(ref & 0xff), int((ref >> 8) & 0xff), int((ref >> 16) & 0xff));
}

// Null without a library context, and callers have to allow for that. The list belongs to the
// context; the pointer only refers to it.
const ScoreStyleContainer* zdSettingsStyles()
{
    LibraryContext* impl = LibraryContext::instance();
    return impl ? &impl->styles().propsGeneral().styles : nullptr;
}

// The instrument-name mode of a system (0 automatic, 1 short, 2 long).
int zdSettingsNameMode(const System* system)
{
    // The shift has to match the one in setSysProps, which writes the mode back into the same
    // bits.
    return int((system->flags & System::InstrNotationMask) >> 4);
}

// Takes the three-way values of the records: 1 sets the bit, 0 clears it, and anything else, such
// as the -1 for differing systems, leaves it alone.
void zdSettingsSetFlag(System* system, quint32 bit, int value)
{
    if (value == 1)
        system->flags |= bit;
    else if (value == 0)
        system->flags &= ~bit;
}

// Whether a durational object of the system carries a positive tempo of its own other than value.
bool zdSettingsOtherObjectTempo(const System* system, float value)
{
    for (const Stave* stave : system->staves) {
        for (const VozOvudo* voice : stave->voices) {
            for (const NoteObj* obj : voice->objects) {
                if (!obj->IsDurational())
                    continue;
                const auto* d = static_cast<const DurationalObj*>(obj);
                for (int i = 0; i < d->NTempos(); ++i) {
                    const float t = d->Tempo(i);
                    // A tempo of 0 or less counts as not set. The first differing one settles the
                    // answer.
                    if (t > 0.0f && t != value)
                        return true;
                }
            }
        }
    }
    return false;
}

// Removes the tempos that zdSettingsOtherObjectTempo looks for, so that a tempo just given to the
// system is not contradicted by its objects.
void zdSettingsClearObjectTempos(System* system)
{
    for (Stave* stave : system->staves) {
        for (VozOvudo* voice : stave->voices) {
            for (NoteObj* obj : voice->objects) {
                if (obj->IsDurational())
                    static_cast<DurationalObj*>(obj)->tempo.clear();
            }
        }
    }
}

// The ordered selection's first and last system.
void zdSettingsSystems(const ZoreduvDoc* doc, const TSelection& sel, TSelection& ordered, int& first, int& last)
{
    // Works on a copy, so the caller's selection keeps its direction.
    ordered = sel;
    if (ordered.IsReverse(doc))
        ordered.Reverse();
    first = ordered.anchor.system;
    last = ordered.cursor.system;
    // The loops of the callers run upward from first to last and would do nothing if the two were
    // exchanged.
    if (first > last)
        std::swap(first, last);
}

} // namespace

bool ZoreduvDoc::canScoreProps() const
{
    return true;
}

// Gathers the record from two places: general, slur and legacy settings from the layout, and bar
// numbers, spacing and beams from the score itself. setScoreProps takes them apart again in the
// same way.
void ZoreduvDoc::getScoreProps(ScorePropsScore& props) const
{
    const Score* score = m_score;
    const CScoreLayout& layout = score->layout;

    ScorePropsScoreGeneral& general = props.general;
    general.systemSeparators = layout.systemSeparators;
    general.noModernKeyChange = layout.noModernKeyChange;
    general.modernBreve = layout.modernBreve;
    general.pageJustified = layout.pageJustified;
    const ScoreStyleContainer* styles = zdSettingsStyles();
    // The record names the style by its place in the library's list. Without a library it is -1,
    // which setScoreProps takes as keeping the current style.
    general.styleIndex = styles ? styles->indexOfData(layout.style) : -1;
    general.font = layout.nameFont.ToScoreFont();
    general.instrumentNameAlign = layout.instrumentNameAlign;
    general.melismDist = layout.melismDist;
    general.maySkipHyphens = layout.maySkipHyphens;

    ScorePropsScoreBarNum& barNum = props.barNum;
    barNum.atSystems = score->barNumbersAtSystems ? 1 : 0;
    barNum.atInterval = score->barIntervalOn ? 1 : 0;
    // An interval of 0 is not passed on; the record then keeps the value it came with.
    if (score->barInterval != 0)
        barNum.nBarCountInterval = score->barInterval;
    barNum.frame = score->barNumbersFrame;
    barNum.barCountLineWidth = score->barNumbersLineWidth;
    barNum.barDistX = score->barNumbersX;
    barNum.barDistY = score->barNumbersY;
    barNum.lineColor = zdSettingsColor(score->barNumbersLineColor);
    if (score->barNumbersFilled) {
        barNum.fillColor = zdSettingsColor(score->barNumbersFillColor);
        barNum.fillColor.setAlpha(score->barNumbersFillOpacity);
    } else {
        // No fill is expressed as a fully transparent colour, which setScoreProps recognises by
        // its alpha of 0.
        barNum.fillColor = QColor(0, 0, 0, 0);
    }
    barNum.font = score->barNumbersFont.ToScoreFont();

    props.metrics.nRel = score->spacingRel;
    props.metrics.nAbs = score->spacingAbs;
    props.metrics.useLyricsSize = score->useLyricsSize;
    props.metrics.useRealSize = score->useRealSize;
    props.metrics.allowCompression = score->allowCompression;
    props.metrics.nJustifyMinPerc = score->justifyMinPerc;

    props.beams.flattenFrom = score->beamFlatteningFrom;
    props.beams.flattenTo = score->beamFlatteningTo;
    props.beams.flattenFromMax = score->beamFlatteningFromMax;
    props.beams.flattenToMax = score->beamFlatteningToMax;

    props.slurTie = layout.slurTie;

    props.legacy.legacyOctaveSign = layout.legacyOctaveSign;
    props.legacy.legacyNoteSpacing = layout.legacyNoteSpacing;
    props.legacy.lyricsExtenderNoWrap = layout.lyricsExtenderNoWrap;
    props.legacy.noCollisionManagement = layout.noCollisionManagement;
    props.legacy.noStemShortening = layout.noStemShortening;
}

// Applies the record in three parts, each with its own command: bar numbers, format, layout. All
// three are closed as one undo step at the end. The first two commands carry the new values and
// apply them through Redo; the third is created before the layout is changed directly.
void ZoreduvDoc::setScoreProps(const ScorePropsScore& props, const QString& stepName)
{
    Score* score = m_score;
    CScoreLayout& layout = score->layout;
    score->prepareDocChange(true, false);
    // Both Redo calls receive these. The flags decide below whether systems are rearranged and bar
    // numbers recomputed.
    TPos cursor;
    int flags = 0;

    // Bar numbers.
    const ScorePropsScoreBarNum& barNum = props.barNum;
    auto* numbers = new CmdBarNumbers(score);
    numbers->atSystems = barNum.atSystems != 0;
    numbers->frame = quint8(barNum.frame);
    numbers->intervalOn = barNum.atInterval != 0;
    // Anything below 2 is stored as an interval of 1, so 0 and negative values do not reach the
    // narrowing cast.
    numbers->interval = quint8(barNum.nBarCountInterval < 2 ? 1 : barNum.nBarCountInterval);
    numbers->x = qint8(barNum.barDistX);
    numbers->y = qint8(barNum.barDistY);
    numbers->lineWidth = quint8(barNum.barCountLineWidth);
    numbers->lineColor = zdSettingsColorRef(barNum.lineColor);
    // If the colour is invalid or fully transparent, the fill is switched off and the command's
    // fill colour and opacity stay as they were.
    numbers->filled = barNum.fillColor.isValid() && barNum.fillColor.alpha() > 0;
    if (numbers->filled) {
        numbers->fillColor = zdSettingsColorRef(barNum.fillColor);
        numbers->fillOpacity = quint8(barNum.fillColor.alpha());
    }
    // An invalid font in the record means that no font was chosen, and the command's own is kept.
    if (barNum.font.isValid() && numbers->font.ToScoreFont() != barNum.font)
        numbers->font.SetScoreFont(barNum.font);
    numbers->Redo(cursor, &flags);
    score->AddCommand(numbers);

    // Format.
    const ScorePropsScoreGeneral& general = props.general;
    auto* format = new CmdScoreFormat(score);
    format->pageJustified = quint8(general.pageJustified & 0xff);
    format->noModernKeyChange = general.noModernKeyChange;
    format->modernBreve = general.modernBreve;
    format->systemSeparators = general.systemSeparators;
    const ScoreStyleContainer* styles = zdSettingsStyles();
    // An index outside the library's list, or a missing library, falls back to the style in use,
    // so the format command has a style in every case.
    if (general.styleIndex >= 0 && styles && general.styleIndex < styles->count())
        format->style = styles->data(general.styleIndex);
    else
        format->style = layout.style;
    // Has to be decided before Redo runs, because afterwards the layout may already carry the new
    // style and the comparison would find no change.
    const bool newStyle = !(format->style == layout.style);
    format->spacingRel = props.metrics.nRel;
    format->spacingAbs = props.metrics.nAbs;
    format->useLyricsSize = props.metrics.useLyricsSize;
    format->useRealSize = props.metrics.useRealSize;
    format->allowCompression = props.metrics.allowCompression;
    format->justifyMinPerc = props.metrics.nJustifyMinPerc;
    format->beamFlatteningFrom = props.beams.flattenFrom;
    format->beamFlatteningTo = props.beams.flattenTo;
    format->beamFlatteningFromMax = props.beams.flattenFromMax;
    format->beamFlatteningToMax = props.beams.flattenToMax;
    format->Redo(cursor, &flags);
    if (newStyle) {
        // The command keeps the old glyph boxes for its undo; the new style is measured.
        layout.UpdateGlyphBoxes();
        score->UpdateLayoutNode();
    }
    score->AddCommand(format);

    // Layout.
    const ScorePropsScoreLegacy& legacy = props.legacy;
    // The current font is compared in the form the record uses. An invalid one counts as
    // unchanged.
    const bool fontChanged = general.font.isValid() && layout.nameFont.ToScoreFont() != general.font;
    // Only a real difference leads to a layout command, new name widths and the synchronising of
    // all voices. Every setting assigned in the block below is also compared here; a new one has
    // to be added in both places, or a change to it alone would be ignored.
    const bool layoutDiffers = fontChanged || layout.instrumentNameAlign != general.instrumentNameAlign
                               || layout.legacyOctaveSign != legacy.legacyOctaveSign
                               || layout.legacyNoteSpacing != legacy.legacyNoteSpacing
                               || layout.lyricsExtenderNoWrap != legacy.lyricsExtenderNoWrap
                               || layout.noCollisionManagement != legacy.noCollisionManagement
                               || layout.noStemShortening != legacy.noStemShortening
                               || layout.melismDist != general.melismDist
                               || layout.maySkipHyphens != general.maySkipHyphens
                               || !(layout.slurTie == props.slurTie);
    if (layoutDiffers) {
        // Built before the first layout assignment, while the old values are still there.
        auto* snapshot = new CmdScoreLayout(score);
        if (fontChanged)
            layout.nameFont.SetScoreFont(general.font);
        layout.instrumentNameAlign = quint8(general.instrumentNameAlign);
        layout.legacyOctaveSign = legacy.legacyOctaveSign;
        layout.legacyNoteSpacing = legacy.legacyNoteSpacing;
        layout.lyricsExtenderNoWrap = legacy.lyricsExtenderNoWrap;
        layout.noCollisionManagement = legacy.noCollisionManagement;
        layout.noStemShortening = legacy.noStemShortening;
        layout.melismDist = general.melismDist;
        layout.maySkipHyphens = general.maySkipHyphens;
        layout.slurTie = props.slurTie;
        score->AddCommand(snapshot);
        score->UpdateLayoutNode();
        // Added to whatever the two Redo calls reported, and passed on to CloseUndoCmd with them.
        flags |= 3;
        // Font and alignment of the instrument names may have changed, so their widths are renewed
        // before any arranging below.
        layout.CalcNameWidths();
    }
    if (flags & Score::UpdateArrange)
        score->ArrangeSystems(true);
    if (flags & Score::UpdateBarNumbers)
        score->ComputeBarNumbers();
    if (layoutDiffers) {
        for (System* system : qAsConst(score->systems))
            system->SynchVoices(true, true);
    }
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Partiturformat") : stepName, 0, INT_MAX, flags);
}

bool ZoreduvDoc::canSysProps(const TSelection& sel) const
{
    return !sel.IsBackgr();
}

// Merges the selected systems into one record. The first system found fills it; each later one
// only replaces fields in which it differs with a marker for no common value. setSysProps leaves a
// field alone when it finds that marker, so a record can be read and written back without
// levelling the systems.
void ZoreduvDoc::getSysProps(const TSelection& sel, ScorePropsSys& props) const
{
    props = ScorePropsSys();
    if (sel.IsBackgr())
        return;
    const Score* score = m_score;
    TSelection ordered;
    int first = 0;
    int last = 0;
    zdSettingsSystems(this, sel, ordered, first, last);
    ScorePropsSysIndentP& normal = props.indent.normal;
    ScorePropsSysIndentP& single = props.indent.single;
    int withLeft = 0;
    int withLeftSingle = 0;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        // A gap is skipped, and so the first system is recognised by count being 0, not by its
        // index.
        const System* system = score->System(i);
        if (!system)
            continue;
        // Flags are reduced to 0 or 1, which leaves -1 free to mean that systems differ.
        const int justified = (system->flags & System::JustifiedFlag) ? 1 : 0;
        const int justifiedSingle = (system->flags & System::JustifiedSingleFlag) ? 1 : 0;
        const int pageBreak = (system->flags & System::PageBreakFlag) ? 1 : 0;
        const int pageBreakSingle = (system->flags & System::PageBreakSingleFlag) ? 1 : 0;
        // The record counts the other way round from the flags: mode 0, 1 or 2 becomes 2, 1 or 0.
        const int notation = 2 - zdSettingsNameMode(system);
        const float tempo = system->tempo.isEmpty() ? 0.0f : system->tempo.first();
        if (count == 0) {
            normal.justified = justified;
            single.justified = justifiedSingle;
            normal.pageBreak = pageBreak;
            single.pageBreak = pageBreakSingle;
            props.general.beamMode = system->beamGrouping;
            props.bracketColor = zdSettingsColor(system->bracketColor);
            props.barNum.reset = system->reset ? 1 : 0;
            props.barNum.addBarCount = system->nAdd;
            props.general.instrNotation = notation;
            props.general.tempo = roundToInt(tempo);
            // One number can stand for the system only if it has no more than one tempo and no
            // durational object sets a different positive one.
            if (system->tempo.size() > 1 || zdSettingsOtherObjectTempo(system, tempo))
                props.general.tempo = ScorePropsSysGeneral::_NO_TEMPO;
            // A system that cannot be linked to its predecessor gets -1, so writing the record
            // back does not touch its coda state.
            const int coda = system->CanLinkToPrev() ? (system->isCoda ? 1 : 0) : -1;
            normal.isCoda = coda;
            single.isCoda = coda;
            normal.leftIndent = system->leftIndent;
            single.leftIndent = system->leftIndentSingle;
            normal.rightIndent = system->rightIndent;
            single.rightIndent = system->rightIndentSingle;
        } else {
            // Once a field is -1 it stays so, because 0 and 1 both differ from it: justified
            // values 1, 0, 0 give 1, then -1, then -1.
            if (normal.justified != justified)
                normal.justified = -1;
            if (single.justified != justifiedSingle)
                single.justified = -1;
            if (normal.pageBreak != pageBreak)
                normal.pageBreak = -1;
            if (single.pageBreak != pageBreakSingle)
                single.pageBreak = -1;
            if (props.general.beamMode != system->beamGrouping)
                props.general.beamMode = -1;
            // An invalid colour stands for differing colours. Checking it first keeps a later
            // system from being compared with that marker.
            if (props.bracketColor.isValid() && props.bracketColor != zdSettingsColor(system->bracketColor))
                props.bracketColor = QColor();
            if (props.barNum.reset != (system->reset ? 1 : 0))
                props.barNum.reset = -1;
            if (props.barNum.addBarCount != system->nAdd)
                props.barNum.addBarCount = ScorePropsSysBarNum::_NO_ADD_BAR_COUNT;
            if (props.general.instrNotation != notation)
                props.general.instrNotation = -1;
            // After the systems have disagreed once, the tempo is not compared again. Until then
            // both the system's tempo and those of its objects have to match the common value.
            if (props.general.tempo != ScorePropsSysGeneral::_NO_TEMPO) {
                const float common = float(props.general.tempo);
                if (tempo != common || zdSettingsOtherObjectTempo(system, common))
                    props.general.tempo = ScorePropsSysGeneral::_NO_TEMPO;
            }
            // Coda is a property of a single system, so the record offers no value as soon as a
            // second one is selected.
            normal.isCoda = -1;
            single.isCoda = -1;
            if (normal.leftIndent != system->leftIndent)
                normal.leftIndent = ScorePropsSysIndentP::_NO_INDENT;
            if (single.leftIndent != system->leftIndentSingle)
                single.leftIndent = ScorePropsSysIndentP::_NO_INDENT;
            if (normal.rightIndent != system->rightIndent)
                normal.rightIndent = ScorePropsSysIndentP::_NO_INDENT;
            if (single.rightIndent != system->rightIndentSingle)
                single.rightIndent = ScorePropsSysIndentP::_NO_INDENT;
        }
        // A negative left indent means that the indent is off. The counts show below whether all,
        // some or none of the systems use one.
        withLeft += system->leftIndent >= 0 ? 1 : 0;
        withLeftSingle += system->leftIndentSingle >= 0 ? 1 : 0;
        ++count;
    }
    if (count == 0)
        return;
    // 1 if every system has a left indent, 0 if none has, -1 if they are mixed: two out of three
    // give -1. The counts for normal and single-part display are kept apart.
    normal.leftIndentOn = withLeft == count ? 1 : (withLeft == 0 ? 0 : -1);
    single.leftIndentOn = withLeftSingle == count ? 1 : (withLeftSingle == 0 ? 0 : -1);
    // The amount has a meaning only when all systems are indented. Otherwise it may hold a
    // negative value or the marker for differing indents, and 0 is shown instead.
    if (normal.leftIndentOn != 1)
        normal.leftIndent = 0;
    if (single.leftIndentOn != 1)
        single.leftIndent = 0;
    props.indent.singlePartInstr = (m_score->zoreduvLayout && m_score->zoreduvLayout->isSinglePartInstr()) ? 1 : 0;
}

// Writes the record into every system the selection touches. Fields without a common value are
// passed over, so each system keeps its own setting there. The command is built first, then the
// systems are changed, and only then are the dependent data renewed.
void ZoreduvDoc::setSysProps(TSelection& sel, const ScorePropsSys& props, const QString& stepName)
{
    if (sel.IsBackgr())
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    TSelection ordered;
    int first = 0;
    int last = 0;
    zdSettingsSystems(this, sel, ordered, first, last);
    Command* cmd = nullptr;
    // Must come before the loop, while the systems still hold their old settings. A selection
    // within one system needs only the command for that system.
    if (ordered.anchor.system == ordered.cursor.system)
        cmd = new CmdEditSystem(score, first, ordered);
    else
        cmd = new CmdEditSelection(score, ordered);

    const ScorePropsSysIndentP& normal = props.indent.normal;
    const ScorePropsSysIndentP& single = props.indent.single;
    for (int i = first; i <= last; ++i) {
        System* system = score->System(i);
        if (!system)
            continue;
        // Off is stored as -1, the form that getSysProps counts as no indent. With -1 for mixed
        // systems, neither branch applies and each indent stays.
        if (normal.leftIndentOn == 0)
            system->leftIndent = -1;
        else if (normal.leftIndentOn == 1 && normal.leftIndent >= 0)
            system->leftIndent = normal.leftIndent;
        if (single.leftIndentOn == 0)
            system->leftIndentSingle = -1;
        else if (single.leftIndentOn == 1 && single.leftIndent >= 0)
            system->leftIndentSingle = single.leftIndent;
        if (normal.rightIndent != ScorePropsSysIndentP::_NO_INDENT)
            system->rightIndent = normal.rightIndent;
        if (single.rightIndent != ScorePropsSysIndentP::_NO_INDENT)
            system->rightIndentSingle = single.rightIndent;
        if (props.general.instrNotation >= 0) {
            // Turns the record's value back into the mode: 0 becomes 2, which is 0x20 after the
            // shift. The old mode bits are cleared first, since otherwise 1 written over 2 would
            // leave 3.
            const quint32 mode = quint32(2 - props.general.instrNotation) & 3;
            system->flags = (system->flags & ~quint32(System::InstrNotationMask)) | (mode << 4);
        }
        if (props.general.beamMode >= 0)
            system->beamGrouping = quint8(props.general.beamMode);
        if (props.general.tempo != ScorePropsSysGeneral::_NO_TEMPO) {
            // The system is left with exactly one tempo, and the objects lose theirs, so the whole
            // system follows the new value.
            system->tempo.clear();
            system->tempo.append(float(props.general.tempo));
            zdSettingsClearObjectTempos(system);
        }
        zdSettingsSetFlag(system, System::JustifiedFlag, normal.justified);
        zdSettingsSetFlag(system, System::JustifiedSingleFlag, single.justified);
        if (normal.isCoda == 0 || normal.isCoda == 1)
            system->isCoda = normal.isCoda == 1;
        // Both halves of the record write the same member, since a system has only one coda state.
        // If they differ, the single-part value wins because it is written last.
        if (single.isCoda == 0 || single.isCoda == 1)
            system->isCoda = single.isCoda == 1;
        zdSettingsSetFlag(system, System::PageBreakFlag, normal.pageBreak);
        zdSettingsSetFlag(system, System::PageBreakSingleFlag, single.pageBreak);
        if (props.bracketColor.isValid())
            system->bracketColor = zdSettingsColorRef(props.bracketColor);
        if (props.barNum.reset == 0 || props.barNum.reset == 1)
            system->reset = props.barNum.reset == 1;
        // Compared with its own marker instead of tested for a negative value, so a negative
        // addition to the bar count can be stored as well.
        if (props.barNum.addBarCount != ScorePropsSysBarNum::_NO_ADD_BAR_COUNT)
            system->nAdd = props.barNum.addBarCount;
        system->SynchVoices(false, false);
    }

    score->AddCommand(cmd);
    score->UpdateSystemsFrom(first, true);
    score->UpdateSystemsNode(first, last);
    // A changed reset or added count can also shift the numbers of later systems, so the numbering
    // is renewed for the whole score rather than for the selected systems.
    score->ComputeBarNumbers();
    // The voices were synchronised once right after each system was changed. This second pass
    // follows the system update and the new bar numbers and comes before the arranging.
    for (int i = first; i <= last; ++i) {
        if (System* system = score->System(i))
            system->SynchVoices(false, false);
    }
    // Arranging comes last, when indents, justification, page breaks and bar numbers have their
    // final values.
    score->ArrangeSystems(true);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Systemformat") : stepName, 0, INT_MAX, 0);
}
