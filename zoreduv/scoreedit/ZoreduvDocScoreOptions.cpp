// Score-wide records that need no selection: the page setup, the score
// information with its statistics, the edit options and the automatic
// placement settings.
#include "scoreedit/ZoreduvDoc.h"

#include "basics/Rounding.h"
#include "layout/CStaveLayout.h"
#include "model/DurationalObj.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdScoreAutoPlacement.h"
#include "scoreedit/CmdScoreEditOptions.h"
#include "scoreedit/CmdScoreInfo.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/ScorePropsInfo.h"
#include "scoreedit/props/ScorePropsAutoPlacement.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "scoreedit/props/ScorePropsPageSetup.h"

#include <climits>

namespace {

// Adds one system to the running totals, so the caller sets the starting values and calls it once
// per system. With pageObjects set, staves, voices, objects, rests, barlines and attached drawings
// still count, but chords, notes and pitch ranges do not.
void zdOptionsCount(const System* system, bool pageObjects, ScorePropsInfoStatistics& stats,
                    QList<VoiceRange>& ranges)
{
    stats.nStaves += system->NStavesVisible();
    for (int s = 0; s < system->NStaves(); ++s) {
        if (system->IsStaveSuppressed(s))
            continue;
        const Stave* stave = system->GetStave(s);
        stats.nVoices += stave->NVoicesVisible();
        const int layoutIndex = stave->layoutIndex;
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (stave->IsVoiceSuppressed(v))
                continue;
            const VozOvudo* voice = stave->GetVoice(v);
            stats.nNoteObjs += voice->NNoteObjs();
            for (const NoteObj* obj : voice->objects) {
                const int type = obj->Type();
                if (type == NoteObj::TypeRest)
                    ++stats.nRests;
                else if (type == NoteObj::TypeExplicitBarline)
                    ++stats.nBarlines;
                // Only drawings attached to durational objects enter this total.
                if (obj->IsDurational())
                    stats.nDrawObjs += obj->NDrawObjs();
                if (type != NoteObj::TypeChord || pageObjects)
                    continue;
                const auto* chord = static_cast<const NChord*>(obj);
                ++stats.nChords;
                stats.nNotes += chord->NHeads();
                // A chord on a stave without a matching layout entry has already been counted; it
                // only widens no range. The test also keeps the index below within the list.
                if (layoutIndex < 0 || layoutIndex >= ranges.size())
                    continue;
                VoiceRange& range = ranges[layoutIndex];
                for (int h = 0; h < chord->NHeads(); ++h) {
                    const int pitch = chord->ChromaticPitch(h, false);
                    range.lowest = qMin(range.lowest, pitch);
                    range.highest = qMax(range.highest, pitch);
                }
            }
        }
    }
}

} // namespace

bool ZoreduvDoc::canPageSetupProps() const
{
    return true;
}

// The score keeps its size independent of orientation, while the record holds it as the page lies.
// A landscape score stored as 210 by 297 is reported as 297 by 210.
void ZoreduvDoc::getPageSetupProps(ScorePropsPageSetup& props) const
{
    const Score* score = m_score;
    props.firstPage = score->firstPageNumber;
    props.landscape = score->landscape ? 1 : 0;
    props.paperWidth = score->landscape ? score->paperHeight : score->paperWidth;
    props.paperHeight = score->landscape ? score->paperWidth : score->paperHeight;
    // The record has one array of eight margins: 0 to 3 for odd pages, 4 to 7 for even ones.
    // setPageSetupProps splits it the same way.
    for (int i = 0; i < 4; ++i) {
        props.margins[i] = score->marginsOdd[i];
        props.margins[4 + i] = score->marginsEven[i];
    }
}

void ZoreduvDoc::setPageSetupProps(const ScorePropsPageSetup& props)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // The command is built while the score still holds the old margins, size and orientation; it
    // has to stay ahead of the assignments below.
    score->AddCommand(new CmdScoreLayout(score));
    for (int i = 0; i < 4; ++i) {
        score->marginsOdd[i] = props.margins[i];
        score->marginsEven[i] = props.margins[4 + i];
    }
    // Rounded once, so that the paper name and the stored size come from the same whole numbers.
    const int width = roundHalfUp(props.paperWidth);
    const int height = roundHalfUp(props.paperHeight);
    score->setPaperNameFromSize(width, height);
    score->firstPageNumber = props.firstPage;
    // The size is stored for the orientation the score has now; the record's orientation follows.
    score->paperWidth = score->landscape ? height : width;
    score->paperHeight = score->landscape ? width : height;
    // Only the value 1 selects landscape; any other value in the record means portrait. This has
    // to follow the size assignments, which depend on the orientation the score had until now.
    score->SetLandscape(props.landscape == 1, false, false);
    score->UpdateLayoutNode();
    score->CloseUndoCmd(tr("Seite einrichten"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canScorePropsInfo() const
{
    return true;
}

// Collects the texts, then the counts and pitch ranges in passes over the systems, and last the
// names of the ranges.
void ZoreduvDoc::getScorePropsInfo(ScorePropsInfo& props) const
{
    // The counts below are built up by adding, so anything left in the record from an earlier call
    // has to go first.
    props = ScorePropsInfo();
    const Score* score = m_score;
    props.author = QString::fromStdWString(score->author);
    props.keywords = QString::fromStdWString(score->keywords);
    props.comment = QString::fromStdWString(score->comment);
    props.encodingSoftware = QString::fromStdWString(score->encodingSoftware);

    const CScoreLayout& layout = score->layout;
    // One range per stave layout, in layout order, because zdOptionsCount uses a stave's
    // layoutIndex to find its entry. The list is filled before counting starts.
    QList<VoiceRange>& ranges = props.voices.ranges;
    ranges.reserve(layout.NStaveLayouts());
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        VoiceRange range;
        // The limits start crossed over, so the first pitch replaces both. Pitches 60 and 67 give
        // 60 to 60 and then 60 to 67.
        range.lowest = 0xffff;
        range.highest = 0;
        ranges.append(range);
    }

    ScorePropsInfoStatistics& stats = props.statistics;
    // These three totals start one below zero and so end one less than what zdOptionsCount adds
    // up, the page objects' system included: 1 from there and 4 from the other systems give 4.
    stats.nStaves = -1;
    stats.nVoices = -1;
    stats.nNoteObjs = -1;
    if (score->pageObjectsSystem)
        zdOptionsCount(score->pageObjectsSystem, true, stats, ranges);
    for (const System* system : score->systems)
        zdOptionsCount(system, false, stats, ranges);
    stats.nPages = score->pageCount;
    stats.nSystems = score->NSystems();

    for (int i = 0; i < ranges.size(); ++i) {
        VoiceRange& range = ranges[i];
        range.name = QString::fromStdWString(layout.StaveLayout(i)->name);
        // A stave without any chord still has its starting value here and is reported as 0 to 0.
        if (range.lowest == 0xffff)
            range.lowest = 0;
    }
}

// Writes back only keywords, comment and author; the encoding software and the statistics are for
// reading. With direct set, the change is made without an undo command and ends in finishDocChange
// instead of CloseUndoCmd.
void ZoreduvDoc::setScorePropsInfo(const ScorePropsInfo& props, bool direct)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    // Created before the texts are replaced, but added only after the info node is updated.
    CmdScoreInfo* cmd = direct ? nullptr : new CmdScoreInfo(score);
    score->keywords = props.keywords.toStdWString();
    score->comment = props.comment.toStdWString();
    score->author = props.author.toStdWString();
    score->UpdateInfoNode();
    if (direct) {
        score->finishDocChange(0, INT_MAX, 0, false);
        return;
    }
    score->AddCommand(cmd);
    score->CloseUndoCmd(tr("Partitur-Info"), 0, INT_MAX, 0);
}

bool ZoreduvDoc::canScorePropsEditOptions() const
{
    return true;
}

void ZoreduvDoc::getScorePropsEditOptions(ScorePropsEditOptions& props) const
{
    props.useAutoPlacement = m_score->useAutoPlacement;
    props.resolveStaveCollisions = m_score->resolveStaveCollisions;
}

// Follows the same pattern as setScorePropsInfo: a direct change leaves no undo command, otherwise
// the step gets the given name or, if that is empty, the default one.
void ZoreduvDoc::setScorePropsEditOptions(const ScorePropsEditOptions& props, const QString& stepName, bool direct)
{
    Score* score = m_score;
    score->prepareDocChange(true, false);
    CmdScoreEditOptions* cmd = nullptr;
    if (!direct) {
        cmd = new CmdScoreEditOptions(score);
        // The command is given the values still in force; they would be lost after the assignments
        // below.
        cmd->useAutoPlacement = score->useAutoPlacement;
        cmd->resolveStaveCollisions = score->resolveStaveCollisions;
    }
    score->useAutoPlacement = props.useAutoPlacement;
    score->resolveStaveCollisions = props.resolveStaveCollisions;
    score->UpdateEditOptionsNode();
    if (direct) {
        score->finishDocChange(0, INT_MAX, 0, false);
        return;
    }
    score->AddCommand(cmd);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Eigenschaften Partiturbearbeitung") : stepName, 0, INT_MAX, 0);
}

bool ZoreduvDoc::canScorePropsAutoPlacement() const
{
    return true;
}

void ZoreduvDoc::getScorePropsAutoPlacement(ScorePropsAutoPlacement& props) const
{
    props.general.version = 1;
    props.breathmark.distY = 2;
    props.breathmark.liftToNextNote = true;
    const CScoreLayout& layout = m_score->layout;
    props.general.version = layout.autoPlacementVersion;
    props.breathmark.distY = layout.breathMarkDistY;
    props.breathmark.liftToNextNote = layout.breathMarkLiftToNextNote;
}

void ZoreduvDoc::setScorePropsAutoPlacement(const ScorePropsAutoPlacement& props, const QString& stepName,
                                            bool direct)
{
    Score* score = m_score;
    CScoreLayout& layout = score->layout;
    score->prepareDocChange(true, false);
    CmdScoreAutoPlacement* cmd = nullptr;
    if (!direct) {
        cmd = new CmdScoreAutoPlacement(score);
        // Old values again, read from the layout before it is overwritten.
        cmd->version = layout.autoPlacementVersion;
        cmd->breathMarkDistY = layout.breathMarkDistY;
        cmd->breathMarkLiftToNextNote = layout.breathMarkLiftToNextNote;
    }
    layout.autoPlacementVersion = props.general.version;
    layout.breathMarkDistY = props.breathmark.distY;
    layout.breathMarkLiftToNextNote = props.breathmark.liftToNextNote;
    // These settings belong to the score's layout, so it is the layout node that is brought up to
    // date, not the one for the edit options.
    score->UpdateLayoutNode();
    if (direct) {
        score->finishDocChange(0, INT_MAX, 0, false);
        return;
    }
    score->AddCommand(cmd);
    score->CloseUndoCmd(stepName.isEmpty() ? tr("Eigenschaften Auto-Platzierung") : stepName, 0, INT_MAX, 0);
}
