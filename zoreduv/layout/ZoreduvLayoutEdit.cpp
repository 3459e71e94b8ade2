// The template edits of ZoreduvLayout: each changes the score's layout and,
// where needed, the staves of every system, records its undo step and ends
// with si_changed.
#include "layout/ZoreduvLayout.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/ZoreduvTools.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/TransposeJob.h"
#include "scoreedit/CmdNoteSize.h"
#include "scoreedit/CmdScore.h"
#include "scoreedit/CmdScoreLayout.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"

#include <QDebug>

#include <climits>
#include <cstdlib>

namespace {

// Two clefs are the same when their one-byte values match.
bool zleSameClef(const Clef& a, const Clef& b)
{
    return static_cast<unsigned char>(a) == static_cast<unsigned char>(b);
}

// Puts clef at the start of every voice of every stave of stave layout staff.
void zleInsertClefEverywhere(Score* score, int staff, const Clef& clef)
{
    // Key and meter are passed as unchanged, so that the inserted signature brings in a clef only.
    Key noKey;
    noKey.SetUnchanged();
    Meter noMeter;
    noMeter.SetUnchanged();
    for (int s = 0; s < score->NSystems(); ++s) {
        const System* system = score->System(s);
        for (int st = 0; st < system->NStaves(); ++st) {
            const Stave* stave = system->GetStave(st);
            // A system's staves are matched by layoutIndex, not by their position st, and several
            // staves of one system may share a layout.
            if (stave->layoutIndex != staff)
                continue;
            for (int v = 0; v < stave->NVoices(); ++v) {
                TPos pos(s, st, v, 0, 0, 0, 0);
                score->InsertSignature(pos, clef, noKey, noMeter, -1, -1, nullptr);
            }
        }
    }
}

} // namespace

// Shared tail of the edits that take a text. It compares the layout before and after the read, so
// callers must first bring rows and staves into their new order. It neither opens nor closes the
// document change and sends no signal; that is left to the caller.
void ZoreduvLayout::reread(const QByteArray& text, bool adjustClefs, bool forceRebuild)
{
    CScoreLayout& lay = layout();
    QVector<Clef> oldClefs;
    // Copied now, because readText overwrites the default clefs and the descriptions.
    for (int i = 0; i < lay.NStaveLayouts(); ++i)
        oldClefs.append(lay.StaveLayout(i)->defaultClef);
    const QStringList oldDescrs = staffDescrs();

    readText(text);

    if (adjustClefs) {
        // The clef objects go in while the old default clef is still in force, so
        // that the voices without a clef of their own are read, and undone, in the
        // clef they were written in; then the new default takes over.
        const int common = std::min(int(oldClefs.size()), lay.NStaveLayouts());
        // Compares by index and only as far as both lists reach: with 5 rows before and 4 after,
        // rows 0 to 3.
        for (int i = 0; i < common; ++i) {
            CStaveLayout* staff = lay.StaveLayout(i);
            const Clef clef = staff->defaultClef;
            if (zleSameClef(clef, oldClefs.at(i)))
                continue;
            staff->defaultClef = oldClefs.at(i);
            zleInsertClefEverywhere(m_score, i, clef);
            staff->defaultClef = clef;
        }
    }
    lay.CalcNameWidths();
    m_score->ArrangeSystems(true);
    m_score->Synchronize(0);
    // A changed list of descriptions calls for the full model rebuild; otherwise updating the
    // layout node is enough. Edits that move or delete rows force the rebuild, since rows with
    // equal descriptions would hide the change.
    if (forceRebuild || staffDescrs() != oldDescrs)
        m_score->UpdateScoreNode(6);
    else
        m_score->UpdateLayoutNode();
}

// Takes the undo snapshot before the first text is applied. A second start without a finish
// deletes the earlier snapshot and begins anew.
void ZoreduvLayout::setContentStart()
{
    m_score->prepareDocChange(true, false);
    delete m_pending;
    m_pending = new CmdScoreLayout(m_score);
}

// Can be called repeatedly between setContentStart and setContentFinished. Each call changes the
// score at once but adds no undo step; the snapshot from the start covers them all.
void ZoreduvLayout::setContentModified(const QByteArray& text)
{
    if (!isUsableText(text, "setContentModified"))
        return;
    m_score->prepareDocChange(true, false);
    reread(text, true, false);
    m_score->finishDocChange(0, INT_MAX, 0, false);
    emit si_changed(0);
}

void ZoreduvLayout::setContentFinished(bool cancel, const QString& stepName)
{
    // The member is cleared first, so that the snapshot has one owner: this method deletes it, or
    // the undo list takes it over.
    CmdScoreLayout* pending = m_pending;
    m_pending = nullptr;
    // Without a preceding setContentStart there is no snapshot and so no step, even when cancel is
    // false.
    if (cancel || !pending) {
        delete pending;
        return;
    }
    m_score->AddCommand(pending);
    m_score->CloseUndoCmd(stepName.isEmpty() ? tr("Mustersystem") : stepName, 0, INT_MAX, 0);
}

void ZoreduvLayout::setContent(const QByteArray& text, const QString& stepName)
{
    // Tested here as well, because setContentModified would only return on a bad text and
    // setContentFinished would then record a step without a change.
    if (!isUsableText(text, "setContent"))
        return;
    setContentStart();
    setContentModified(text);
    setContentFinished(false, stepName);
}

void ZoreduvLayout::insertStaves(int position, int count, const QByteArray& text)
{
    if (!isUsableText(text, "insertStaves"))
        return;
    m_score->prepareDocChange(true, false);
    m_score->AddCommand(new CmdScore(m_score));
    // The rows go in before the text is read, so that reread compares each old row with itself.
    // With 2 rows inserted at 1, the former row 1 is at index 3 both before and after the read.
    layout().InsertStaves(position, count);
    reread(text, true, false);
    m_score->CloseUndoCmd(tr("Mustersystem - Zeile(n) einfügen"), 0, INT_MAX, 0);
    emit si_changed(0);
}

void ZoreduvLayout::moveStaves(int first, int last, int direction, const QByteArray& text)
{
    // Zero counts as up, like the negative directions.
    const bool up = direction <= 0;
    if (first < 0 || last < first || last >= numStaves() || (up && first == 0)
        || (!up && last == numStaves() - 1)) {
        qWarning() << "ZoreduvLayout::moveStaves - the block" << first << last << "cannot move"
                   << (up ? "up" : "down");
        return;
    }
    if (!isUsableText(text, "moveStaves"))
        return;
    m_score->prepareDocChange(true, false);
    m_score->AddCommand(new CmdScore(m_score));
    // The neighbour jumps over the block instead of the block moving. For rows 0 to 4 with first 2
    // and last 3, up takes row 1 out and inserts it at 3, giving 0, 2, 3, 1, 4; down takes row 4
    // and inserts it at 2, giving 0, 1, 4, 2, 3.
    CScoreLayout& lay = layout();
    if (up)
        lay.InsertStaveLayout(last, lay.TakeStaveLayout(first - 1));
    else
        lay.InsertStaveLayout(first, lay.TakeStaveLayout(last + 1));
    // The staves of every system must follow the same move, as they refer to their row by
    // layoutIndex.
    for (int s = 0; s < m_score->NSystems(); ++s)
        m_score->System(s)->MoveStaveLayouts(first, last, !up);
    reread(text, false, true);
    m_score->CloseUndoCmd(up ? tr("Mustersystem - Zeile(n) nach oben verschieben")
                             : tr("Mustersystem - Zeile(n) nach unten verschieben"),
                          0, INT_MAX, 0);
    emit si_changed(0);
}

void ZoreduvLayout::transposeNotes(const QList<int>& staves, const QList<int>& semitones, const QByteArray& text)
{
    if (!isUsableText(text, "transposeNotes"))
        return;
    m_score->prepareDocChange(true, false);
    m_score->AddCommand(new CmdScore(m_score));
    // Entries are paired by position; a surplus in the longer list is ignored.
    const int count = std::min(staves.size(), semitones.size());
    for (int j = 0; j < count; ++j) {
        const int staff = staves.at(j);
        const int n = semitones.at(j);
        qDebug() << "Hier zu transponieren: Zeile" << staff << "um" << n << "Halbtöne";
        // The interval of the semitones within the octave, then whole octaves, in the same direction.
        TransposeJob job;
        job.sel.SelectAll(m_score->zoreduvDoc, staff);
        job.layoutIndex = staff;
        job.mode = TransposeJob::ModeVoices;
        job.chromaticMode = 0;
        job.allVoices = true;
        job.down = n < 0;
        // Reuses the one job with its selection and direction, and only swaps the interval.
        const auto byInterval = [this, &job](int size) {
            job.semitones = size;
            Key::RadiosFromChromatic(size, &job.intervalA, &job.intervalB, &job.intervalC);
            m_score->Transpose(job, QString());
        };
        // For -14 the job runs down, first by 2 semitones and then once by 12. Both calls belong
        // to the one undo step closed below.
        byInterval(std::abs(n) % 12);
        for (int octave = 0; octave < std::abs(n) / 12; ++octave)
            byInterval(12);
    }
    reread(text, false, true);
    m_score->CloseUndoCmd(tr("Mustersystem - Transponieren"), 0, INT_MAX, 0);
    emit si_changed(0);
}

void ZoreduvLayout::scaleLineDist(double factor)
{
    // A factor of 1 would only leave an empty undo step.
    if (factor <= 0.0 || factor == 1.0)
        return;
    const bool single = isSinglePartInstr();
    // The command makes the change itself through DoCommand, whereas the other edits change the
    // layout here and add a command holding the former state.
    m_score->DoCommand(new CmdNoteSize(m_score, single, factor));
    m_score->ArrangeSystems(true);
    m_score->CloseUndoCmd(single ? tr("Notengröße verändern (Einzelstimme)") : tr("Notengröße verändern"), 0,
                          INT_MAX, 0);
    emit si_changed(1);
}

void ZoreduvLayout::enlargeSmallStaves()
{
    m_score->prepareDocChange(true, false);
    // Taken before the flags are cleared, because it has to hold the old ones for undo.
    auto* snapshot = new CmdScoreLayout(m_score);
    for (CStaveLayout* staff : qAsConst(layout().staveLayouts))
        staff->small = false;
    m_score->AddCommand(snapshot);
    m_score->ArrangeSystems(true);
    m_score->Synchronize(0);
    m_score->UpdateLayoutNode();
    m_score->CloseUndoCmd(tr("Kleine Notenzeilen vergrößern"), 0, INT_MAX, 0);
    emit si_changed(1);
}

void ZoreduvLayout::setBracketPropsNewDoc(bool newDoc)
{
    m_score->prepareDocChange(true, false);
    // For a new document no snapshot is made and the change ends without an undo step; otherwise
    // it is taken before the flags change.
    CmdScoreLayout* snapshot = newDoc ? nullptr : new CmdScoreLayout(m_score);
    layout().SetNewDocBracketFlags();
    m_score->UpdateLayoutNode();
    if (newDoc) {
        m_score->finishDocChange(0, INT_MAX, 0, false);
    } else {
        m_score->AddCommand(snapshot);
        m_score->CloseUndoCmd(tr("Mustersystem: Klammer-Optionen"), 0, INT_MAX, 0);
    }
    emit si_changed(1);
}

void ZoreduvLayout::setSinglePartMode(bool on)
{
    // No document change and no signal when the mode is already the wanted one.
    if (on == layout().singlePart)
        return;
    m_score->prepareDocChange(true, false);
    m_score->SetSinglePartMode(on);
    m_score->finishDocChange(0, INT_MAX, 0, false);
    emit si_changed(1);
}

void ZoreduvLayout::setStaffVisibleVoices(const QList<int>& masks)
{
    if (masks.size() != numStaves())
        Zoreduv_Tools_ERR(QStringLiteral("ZoreduvLayout::setStaffVisibleVoices - Invalid list size"));
    m_score->prepareDocChange(true, false);
    CScoreLayout& lay = layout();
    for (int i = 0; i < masks.size(); ++i) {
        CStaveLayout* staff = lay.StaveLayout(i);
        const int mask = masks.at(i);
        staff->suppressSingle = mask == 0;
        // A mask of 0 suppresses the whole staff and leaves its voice flags as they were.
        if (mask == 0)
            continue;
        const int all = (1 << staffNumVoices(i)) - 1;
        // With 3 voices, all is 7. Mask 7 clears the flag of every slot, also of those not yet in
        // use; mask 5 suppresses slot 1 and every slot from 3 up.
        for (int j = 0; j < CStaveLayout::NVoiceSlots; ++j)
            staff->voiceSuppressed[j] = (mask & all) == all ? false : (mask & (1 << j)) == 0;
    }
    m_score->UpdateLayoutNode();
    // The masks decide the mode, whatever it was before: it is on only if the layout now reports
    // suppressed voices.
    m_score->SetSinglePartMode(lay.AnySuppressedVoices());
    m_score->finishDocChange(0, INT_MAX, 0, false);
    emit si_changed(1);
}

void ZoreduvLayout::setStaffMeanVolumes(const QVector<int>& volumes)
{
    if (volumes.size() != numStaves())
        return;
    m_score->prepareDocChange(true, false);
    auto* snapshot = new CmdScoreLayout(m_score);
    for (int i = 0; i < volumes.size(); ++i) {
        // Must be read before the loop below changes the volumes it is computed from.
        const int mean = staffMeanVolume(i);
        CStaveLayout* staff = layout().StaveLayout(i);
        const int count = std::min(int(staff->sounds.size()), staffNumVoices(i));
        for (int k = 0; k < count; ++k) {
            int& volume = staff->sounds[k].volume;
            // Shifts each sound by the same amount, so the differences between voices remain until
            // the limits cut them. Sounds 80 and 60 have mean 70: a target of 90 gives 100 and 80,
            // a target of 120 gives 127 (from 130) and 110.
            volume = qBound(0, volumes.at(i) + volume - mean, 127);
        }
    }
    m_score->AddCommand(snapshot);
    m_score->UpdateLayoutNode();
    m_score->CloseUndoCmd(tr("Lautstärke ins Mustersystem übernehmen"), 0, -1, 0);
    emit si_changed(1);
}
