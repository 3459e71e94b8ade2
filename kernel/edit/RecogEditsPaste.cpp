/*
 * Inserts the clipboard's tones or harmonies at the cursor, or in place of the selected ones.
 * Tones are first given target voices, and all reasons to refuse are tested before the lists are
 * copied. Clipboard times are relative to the insert position, so each item is shifted by it, and
 * items that do not fit the document are left out. The pasted items become the new selection, the
 * cursor moves behind the last of them, and the result goes through the same run functions as
 * other edits.
 */
#include "edit/RecogEdits.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/Clipboard.h"
#include "edit/RecogSel.h"

#include <algorithm>

namespace {

// Null when there is no kernel instance.
const Clipboard* RecogEditsPaste_clipboard()
{
    const Kernel* kernel = Kernel::instance();
    return kernel ? kernel->clipboard() : nullptr;
}

// A missing clipboard reads as no content, so a positive answer from the paste checks also means
// that the clipboard pointer can be used.
int RecogEditsPaste_contentKind()
{
    const Clipboard* clipboard = RecogEditsPaste_clipboard();
    return clipboard ? clipboard->contentKind() : Clipboard::ContentNone;
}

} // namespace

bool RecogEdits::canPasteTones() const
{
    return !isFinishing() && RecogEditsPaste_contentKind() == Clipboard::ContentTones;
}

bool RecogEdits::canPasteHarmonies() const
{
    return !isFinishing() && RecogEditsPaste_contentKind() == Clipboard::ContentHarmonies;
}

// Chooses among three layouts: a single voice goes to the cursor's voice, several voices of one
// staff go to the cursor's staff, and voices of several staves are matched by staff name. The
// clipboard is used without a null check, so canPasteTones must have succeeded before.
bool RecogEdits::mapClipboardVoices(const RecogSel& sel, QVector<int>& targets, QString& message) const
{
    const Clipboard* clipboard = RecogEditsPaste_clipboard();
    const VoiceTable& table = m_doc->voiceTable();
    const int count = clipboard->voiceCount();
    targets.fill(-1, count);
    if (count == 1) {
        // Taken over unchecked; pasteTones tests the range of the targets afterwards.
        targets[0] = sel.anchorVoice;
    } else if (count > 1 && clipboard->staffNames().count(clipboard->staffNames().first()) == count) {
        int staff = 0;
        int n = 0;
        table.staffOfVoice(sel.anchorVoice, staff, n);
        // Voice numbers within a staff count from 0, so the highest one plus 1 is the number of
        // voices needed. Numbers 0 and 2 need three voices, even though only two are filled.
        const int needed = *std::max_element(clipboard->voiceInStaff().cbegin(), clipboard->voiceInStaff().cend()) + 1;
        const int has = table.voicesPerStaff().value(staff);
        if (has < needed) {
            message = tr("Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt %1 Stimmen pro Notenzeile, "
                         "aber die Cursor-Notenzeile besitzt nur %2 Stimme(n).")
                          .arg(needed)
                          .arg(has);
            return false;
        }
        for (int i = 0; i < count; ++i)
            targets[i] = table.voiceIndex(staff, clipboard->voiceInStaff()[i]);
    } else {
        // The first voice without a matching place ends the mapping. Entries of targets may then
        // be partly filled, so they are usable only when the answer is true.
        for (int i = 0; i < count; ++i) {
            const QString& name = clipboard->staffNames()[i];
            const int number = clipboard->voiceInStaff()[i];
            const int staff = table.staffIndex(name);
            if (staff < 0) {
                message = tr("Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt eine Notenzeile '%1', "
                             "die im Zieldokument nicht vorhanden ist.")
                              .arg(name);
                return false;
            }
            const int has = table.voicesPerStaff().value(staff);
            if (has < number + 1) {
                message = tr("Fehler beim Einfügen: Der Inhalt der Zwischenablage benötigt eine Notenzeile '%1' mit "
                             "%2 Stimmen, aber das Zieldokument besitzt nur eine solche Zeile mit %3 Stimme(n).")
                              .arg(name)
                              .arg(number + 1)
                              .arg(has);
                return false;
            }
            targets[i] = table.voiceIndex(staff, number);
        }
    }
    return true;
}

bool RecogEdits::pasteTones(RecogSel& sel, QString& message)
{
    const QString notPossible = tr("Einfügen von Tönen aus der Zwischenablage ist derzeit nicht möglich.");
    if (!canPasteTones()) {
        message = notPossible;
        return false;
    }
    const Clipboard* clipboard = RecogEditsPaste_clipboard();
    QVector<int> targets;
    if (!mapClipboardVoices(sel, targets, message))
        return false;
    // A voice outside the voice table would index past the tone lists.
    const int voices = std::min(m_doc->voiceTable().voiceCount(), int(m_doc->result().tones.size()));
    for (int v : qAsConst(targets)) {
        if (v < 0 || v >= voices) {
            message = notPossible;
            return false;
        }
    }

    // The insert position is fixed before the selected tones are removed, because it is read from
    // them.
    const CFraction p = sel.isTones() ? sel.minToneBeginQ(*m_doc) : sel.position;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    if (sel.isTones()) {
        // The replaced tones go first, from the back. Removing them after the append would shift
        // the indices collected in pasted.
        for (int i = sel.selTones.size() - 1; i >= 0; --i) {
            const RecogSelTone& t = sel.selTones[i];
            if (t.isValid(*m_doc))
                tones[t.voice].removeAt(t.index);
        }
    }
    RecogSel after = sel;
    after.clear();
    after.selTones.clear();
    after.position = p;

    const BeatTable& beats = m_doc->beatTable();
    const CFraction end = m_doc->voiceChords().scoreEnd;
    // At least 1, so that the limits of the two clamps below never cross.
    const int count = std::max(1, m_doc->sampleCount());
    QVector<RecogSelTone> pasted;
    for (int i = 0; i < clipboard->voiceCount(); ++i) {
        const int v = targets[i];
        for (const ClipboardTone& c : clipboard->tones().value(i)) {
            // Tones outside the pitch range or ending after the score are skipped without a
            // message, and the call still answers true. At position 2 with the score ending at
            // 5/2, a tone ending at 3/4 would reach 11/4 and is dropped.
            if (c.pitch < m_doc->minPitch() || c.pitch > m_doc->maxPitch() || p + c.rhythmEnd > end)
                continue;
            RecogTone tone;
            tone.pitch = c.pitch;
            tone.velocity = c.velocity;
            tone.alter = c.alter;
            tone.rhythmBegin = p + c.rhythmBegin;
            tone.rhythmEnd = p + c.rhythmEnd;
            const double pd = p.toDouble();
            // The sample positions travel as rhythm positions and go through this document's beat
            // table, so the tone follows the tempo at the place of insertion.
            tone.beginSample = m_doc->timeToSample(beats.rhythmTToTime(c.sampleBeginRhythm + pd));
            tone.endSample = m_doc->timeToSample(beats.rhythmTToTime(c.sampleEndRhythm + pd));
            // The begin is limited first because the end depends on it: the tone keeps at least
            // one sample. With 1000 samples, a begin of 1200 becomes 999 and the end becomes 1000.
            tone.beginSample = std::clamp(tone.beginSample, 0, count - 1);
            tone.endSample = std::clamp(tone.endSample, tone.beginSample + 1, count);
            tones[v].append(tone);
            insertSortedTone(pasted, RecogSelTone(v, tones[v].size() - 1), true);
            // Keeps the latest end over all voices; if nothing was pasted, the cursor stays at the
            // insert position.
            if (after.position < tone.rhythmEnd)
                after.position = tone.rhythmEnd;
        }
    }
    after.setTones(pasted);
    runTones(sel, tones, after, tr("Töne einfügen"));
    return true;
}

void RecogEdits::pasteHarmonies(RecogSel& sel)
{
    if (!canPasteHarmonies())
        return;
    const Clipboard* clipboard = RecogEditsPaste_clipboard();
    const CFraction p = sel.isHarmonies() ? sel.minHarmonyBegin(*m_doc) : sel.position;
    QVector<RecogHarmony> harmonies = m_doc->harmonies().harmonies;
    RecogSel after = sel;
    after.clear();
    after.harmonies.clear();
    after.position = p;
    if (sel.isHarmonies()) {
        // Harmonies are plain indices into one list, removed from the back for the same reason as
        // tones and checked against the shrinking copy.
        for (int i = sel.harmonies.size() - 1; i >= 0; --i) {
            const int h = sel.harmonies[i];
            if (h >= 0 && h < harmonies.size())
                harmonies.removeAt(h);
        }
    }
    const CFraction end = m_doc->voiceChords().scoreEnd;
    QVector<int> marked;
    for (const RecogHarmony& h : clipboard->harmonies()) {
        // A harmony is pasted whole or not at all; it is not shortened at the end of the score.
        if (p + h.end > end)
            continue;
        RecogHarmony pasted = h;
        pasted.begin = p + h.begin;
        pasted.end = p + h.end;
        harmonies.append(pasted);
        marked.append(harmonies.size() - 1);
        if (after.position < pasted.end)
            after.position = pasted.end;
    }
    // The new harmonies may cover existing ones. They are marked by index so that the overlaps can
    // be resolved around them, and the selection is taken from markedAfter because the earlier
    // indices need not fit the resolved list.
    if (!marked.isEmpty()) {
        QVector<int> markedAfter;
        RecogHarmonies::resolveOverlaps(marked, harmonies, markedAfter);
        after.setHarmonies(markedAfter);
    }
    runHarmonies(sel, harmonies, after, tr("Harmonien einfügen"));
}
