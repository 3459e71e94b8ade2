// The second pass: the measures again, row by row, written into the score's
// systems; prints (system and page breaks, distances, margins), the opening
// of a system's staves and voices for a part, lyric line settings, trailing
// extenders at system ends, and measures inside a measure-repeat region.
#include "musicxml/M2M.h"
#include "musicxml/M2MXml.h"

#include <QDebug>

namespace {

// True when the part has a note, rest or forward before this print, in its
// measure or an earlier one: the first pass breaks a system only there (a
// first measure's print before its notes begins the first system).
bool m2mNotesBeforePrint(const XmlNode& print)
{
    // Walks backward over the siblings in front of the print. MusicXML writes a rest as a note
    // element, so the test for "note" covers rests too.
    for (XmlNode c = print.previousSibling(); !c.isEmpty(); c = c.previousSibling()) {
        if (mxIs(c, "note") || mxIs(c, "forward"))
            return true;
    }
    // Earlier measures are siblings under the same part, so notes of other parts don't count here.
    for (XmlNode m = print.parent().previousSibling("measure"); !m.isEmpty(); m = m.previousSibling("measure")) {
        if (!m.firstChild("note").isEmpty() || !m.firstChild("forward").isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Looks the stave up in the current system and returns null when there is no current system or the
// index is out of range, so callers can pass -1 on from a failed layout lookup. The pointer leads
// into the system's own vector: writing through it changes the score record, and resizing that
// vector would invalidate it.
M2M::StaffEntry* M2M::staffEntry(int stave)
{
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return nullptr;
    SystemRecord& system = currentSystem();
    return stave >= 0 && stave < int(system.st.size()) ? &system.st[size_t(stave)] : nullptr;
}

// Builds on staffEntry, so a null result covers a missing system, a stave out of range and a voice
// number outside 0 to MaxStaffVoices - 1 alike.
M2M::VoiceSlot* M2M::voiceSlot(int stave, int voice)
{
    StaffEntry* entry = staffEntry(stave);
    return entry && voice >= 0 && voice < MaxStaffVoices ? &entry->voices[voice] : nullptr;
}

// Gives -1 for a missing system or stave, the value that other code here also tests for with part
// >= 0.
int M2M::partOfStave(int stave) const
{
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return -1;
    const SystemRecord& system = currentSystem();
    return stave >= 0 && stave < int(system.st.size()) ? system.st[size_t(stave)].part : -1;
}

// Resets the per-part counters, puts each part on its first measure, then handles one row of
// measures per turn and moves the parts on together. System changes happen inside the row, through
// handlePrint, which advances m_score.systemIndex.
void M2M::writeSystems(const XmlNode& root, XmlNode& score)
{
    Q_UNUSED(root);
    m_column.measureNumber = 0;
    for (PartRecord& part : m_score.parts) {
        part.measureIndex = 0;
        part.restingInColumn = false;
        part.multiRest = 0;
    }
    m_score.systemIndex = 0;
    m_score.layout.systems = score.addChild("systems");
    // systemCount is used as the highest valid system index, not as a number of systems:
    // handlePrint steps on while the index is below it, and the loop below ends once the index is
    // above it. A negative value leaves the systems element empty.
    if (m_score.systemCount < 0)
        return;
    for (int p = 0; p < m_score.partCount; ++p) {
        const XmlNode first = m_score.parts[size_t(p)].element.firstChild();
        m_score.parts[size_t(p)].measure = first;
        if (!mxIs(first, "measure"))
            break;
        // A measure without a number attribute gives -1, which keeps it apart from a measure
        // numbered 0. With several parts the last one read decides.
        m_column.measureNumber = first.hasAttribute("number") ? mxIntAttr(first, "number") : -1;
    }
    // One counter per part, kept outside the loop so that the same vector goes to handleMeasure
    // for every row.
    std::vector<int> repeatCountdown(size_t(m_score.partCount), 0);
    for (;;) {
        handleMeasure(repeatCountdown);
        bool any = false;
        for (int p = 0; p < m_score.partCount; ++p) {
            XmlNode& current = m_score.parts[size_t(p)].measure;
            if (!current.isEmpty())
                current = current.nextSibling();
            // This part has run out of measures, so the current system may get no further print to
            // finish it. Both helpers treat the whole system and may run again for other parts or
            // later rows: the averages are taken anew and the extenders removed stay removed.
            if (current.isEmpty()) {
                setLyricsSettings();
                clearTrailingExtenders();
                continue;
            }
            any = true;
            if (!mxIs(current, "measure"))
                break;
            m_column.measureNumber = current.hasAttribute("number") ? mxIntAttr(current, "number") : -1;
        }
        if (!any || m_score.systemIndex > m_score.systemCount)
            break;
    }
    // Systems that received no staff are removed.
    for (XmlNode system = m_score.layout.systems.firstChild("system"); !system.isEmpty();) {
        // The next sibling is taken before the node may be deleted, because a deleted node can't
        // lead on to it.
        XmlNode next = system.nextSibling("system");
        if (system.firstChild("staves").childCount() == 0)
            system.deleteNode();
        system = next;
    }
}

// Works in two stages: first the break, which may move the score to the next system, then the
// distances and margins, which go into whichever system is current afterwards. newSystem tells the
// caller to open the staves; false means that a wanted break could not be taken and the layout was
// not read.
bool M2M::handlePrint(const XmlNode& print, int chordState, bool& newSystem)
{
    const bool newPage = QByteArray(mxAttr(print, "new-page")).contains("yes");
    // A new page implies a new system, so new-page="yes" alone is enough.
    const bool requested = QByteArray(mxAttr(print, "new-system")).contains("yes") || newPage;
    SystemRecord* system = &currentSystem();
    // The systems are those the first pass made: a break where it made none
    // (a first measure whose attributes opened the system before its print)
    // would move every later measure into the wrong system.
    const bool honoured = requested && m2mNotesBeforePrint(print);
    XmlNode previousElement;
    if (honoured) {
        // Inside an unfinished chord state the break is refused before anything has changed, and
        // newSystem keeps the value it came with.
        if (chordState != StateNone)
            return false;
        newSystem = true;
        // The parts of a column share one step: the first print handled sets systemAdvanced, and a
        // break in another part's print then finds the index already moved. Without this test a
        // score of three parts would skip two systems.
        if (!m_column.systemAdvanced) {
            // Both helpers work on the current system, so they must run before the index moves.
            setLyricsSettings();
            clearTrailingExtenders();
            if (m_score.systemIndex >= m_score.systemCount) {
                qDebug().noquote() << QStringLiteral("M2M::handlePrint m_score.systemIndex (%1) >= m_score.systemCount (%2)")
                                          .arg(m_score.systemIndex)
                                          .arg(m_score.systemCount);
                // No further system exists, so the request is taken back and the caller doesn't
                // open staves a second time in the last one.
                newSystem = false;
                return false;
            }
            const SystemRecord& previous = m_score.systems[size_t(m_score.systemIndex)];
            ++m_score.systemIndex;
            // Time positions count from the start of a system, so all parts restart together, not
            // just the one whose print this is.
            for (PartRecord& part : m_score.parts)
                part.time = PartTime();
            SystemRecord& next = m_score.systems[size_t(m_score.systemIndex)];
            // Tempo, keys and clefs are handed on by position, which relies on row i meaning the
            // same staff in both systems. openSystemStaves reads the tempo and key from here.
            next.tempo = previous.tempo;
            for (size_t i = 0; i < next.st.size() && i < previous.st.size(); ++i) {
                next.st[i].key = previous.st[i].key;
                next.st[i].clef = previous.st[i].clef;
                // A staff missing from the system before (hidden there)
                // enters in the key its part has come to meanwhile.
                const StaffEntry& entering = next.st[i];
                if (previous.st[i].unused && !entering.unused && entering.part >= 0 && entering.staffInPart >= 0)
                    next.st[i].key = m_score.parts[size_t(entering.part)]
                                         .staves[qBound(0, entering.staffInPart, MaxStaves - 1)]
                                         .keyCurrent;
            }
            // The pointer was taken before the step. Without this the distances and margins below
            // would land in the system just finished.
            system = &next;
        }
    }
    // Set even when no break was honoured, so a later print of the same column doesn't advance the
    // system either.
    m_column.systemAdvanced = true;
    if (m_score.systemIndex > 0)
        previousElement = m_score.systems[size_t(m_score.systemIndex - 1)].element;

    const PartRecord& part = m_score.parts[size_t(m_column.part)];
    const int firstVoice = system->firstVoice.empty() ? 0 : system->firstVoice[size_t(m_column.part)];
    const VoiceMapEntry& firstEntry = system->map[size_t(m_column.part)][size_t(qBound(0, firstVoice, MaxVoices - 1))];
    // The staff of the part's first voice carries the system's distance. When that voice has no
    // staff this is -1, and the page flag, distances and margins below are skipped.
    const int reference = firstEntry.staffInPart >= 0 ? staffLayoutIndex(m_column.part, firstEntry.staffInPart) : -1;
    StaffEntry* referenceEntry = reference >= 0 && reference < int(system->st.size()) ? &system->st[size_t(reference)]
                                                                                       : nullptr;
    // A page the file begins: the system before ends its page, whether or
    // not the print gives the new page's distances.
    if (honoured && newPage && !previousElement.isEmpty()) {
        mxSet(previousElement, "pageBreak", "true");
        // openSystemStaves reads this flag to choose the page-top default and to leave the
        // previous system's last staff out of the distance.
        if (referenceEntry)
            referenceEntry->newPage = true;
    }
    const XmlNode systemLayout = print.firstChild("system-layout");
    if (!systemLayout.isEmpty() && referenceEntry) {
        if (system->element.isEmpty() || newPage) {
            // Tenths become the score's unit by dividing by 10 and rounding, plus 2: a distance of
            // 70 gives 7 + 2 = 9. Once the system is open this value counts just for a print that
            // begins a page.
            const XmlNode top = systemLayout.firstChild("top-system-distance");
            if (!top.isEmpty())
                referenceEntry->top = mxRound(mxDouble(top) / 10) + 2;
        }
        // Read after the top distance, so it wins when both are given. Here 4 is added: 121 gives
        // 12 + 4 = 16.
        const XmlNode distance = systemLayout.firstChild("system-distance");
        if (!distance.isEmpty())
            referenceEntry->top = mxRound(mxDouble(distance) / 10) + 4;
        const XmlNode margins = systemLayout.firstChild("system-margins");
        if (!margins.isEmpty()) {
            // Whole-number division cuts the fraction, so a margin of 75 gives 7 and one of -5
            // gives 0. The indents are written when openSystemStaves creates the system element,
            // so they must be stored before that.
            system->leftIndent = mxInt(margins.firstChild("left-margin")) / 10;
            system->rightIndent = mxInt(margins.firstChild("right-margin")) / 10;
        }
    }
    int n = 0;
    for (XmlNode s = print.firstChild("staff-layout"); !s.isEmpty() && n < part.staffCount;
         s = s.nextSibling("staff-layout"), ++n) {
        // A staff-layout without a number means staff 1, and numbers outside the part are skipped.
        const int h = s.hasAttribute("number") ? mxIntAttr(s, "number") : 1;
        if (h < 1 || h > part.staffCount)
            continue;
        // Staves from the second on take their distance in any case. The part's first staff does
        // so only if it isn't the top of the system and the system is already open. A distance of
        // 65 gives 7 + 2 = 9, and a missing one reads as 0 and gives 2.
        if ((!isTopStaffPart() || h > 1) && (!system->element.isEmpty() || h != 1)) {
            const int index = staffLayoutIndex(m_column.part, h - 1);
            if (index >= 0 && index < int(system->st.size()))
                system->st[size_t(index)].top = mxRound(mxDouble(s.firstChild("staff-distance")) / 10) + 2;
        }
    }
    return true;
}

// True when the part's first staff is shown and everything above it is hidden, so a part further
// down counts as top if the parts before it are hidden. If its own first staff is hidden the
// answer is false, even when its second would be the topmost one shown.
bool M2M::isTopStaffPart() const
{
    const SystemRecord& system = currentSystem();
    const int first = staffLayoutIndex(m_column.part, 0);
    if (first < 0 || first >= int(system.st.size()) || system.st[size_t(first)].unused)
        return false;
    for (int i = 0; i < first; ++i) {
        if (!system.st[size_t(i)].unused)
            return false;
    }
    return true;
}

// Runs once per part and system. The first part with a shown staff creates the system element,
// later parts add their staves to it, and each staff is created by its first voice. Prints must be
// handled beforehand, since the distances, indents and page flag they store are used up here.
void M2M::openSystemStaves()
{
    SystemRecord& system = currentSystem();
    const int p = m_column.part;
    PartRecord& part = m_score.parts[size_t(p)];
    const bool firstSystem = m_score.systemIndex == 0;
    if (system.element.isEmpty()) {
        // A part that is wholly hidden in this system leaves the element to a later part, so a
        // system isn't created without a staff to show.
        bool used = false;
        for (const StaffEntry& st : system.st)
            used = used || (st.part == p && !st.unused);
        if (!used)
            return;
        system.element = m_score.layout.systems.addChild("system");
        // Counted after the new element was added, so 1 means that this is the first system, which
        // gets the long instrument names.
        const bool onlySystem = m_score.layout.systems.childCount("system") == 1;
        // Without the attribute a system shows no instrument names.
        if (!m_score.layout.hidePartNames)
            mxAdd(system.element, "instrNotation", onlySystem ? "long" : "short");
        if (system.tempo > 0) {
            mxAdd(system.element, "tempo", mxFormatInt(qRound(system.tempo)));
        } else if (firstSystem && part.tempo > 0) {
            // Stored in the record as well, because handlePrint copies it from there into the next
            // system.
            system.tempo = part.tempo;
            mxAdd(system.element, "tempo", mxFormatInt(qRound(part.tempo)));
        }
        mxAdd(system.element, "justified", "true");
        system.staves = system.element.addChild("staves");
        if (system.leftIndent != 0)
            mxAdd(system.element, "leftIndent", mxFormatInt(system.leftIndent));
        if (system.rightIndent != 0)
            mxAdd(system.element, "rightIndent", mxFormatInt(system.rightIndent));
    }
    // One staff voice: staffInPart its staff, voiceInStaff its number there.
    auto openVoice = [&](int staffInPart, int voiceInStaff, int stem) {
        if (voiceInStaff < 0 || voiceInStaff >= MaxStaffVoices)
            return;
        const int m = staffLayoutIndex(p, qMax(0, staffInPart));
        if (m < 0 || m >= int(system.st.size()))
            return;
        StaffEntry& st = system.st[size_t(m)];
        // After the first system a stave without a description gets no staff. In the first one the
        // part's own description stands in for it below.
        if (!firstSystem && st.description.isEmpty())
            return;
        // Written before the test for hidden staves, so their entries hold the time signature text
        // too. handleRepeatedMeasure later reads the bar length from it.
        st.timeText = part.timeText;
        if (st.unused)
            return;
        const StaffRecord& staffRecord = part.staves[qBound(0, staffInPart, MaxStaves - 1)];
        // Only the first voice of a staff gets here; later voices find the staff present and are
        // just added to it.
        if (st.staff.isEmpty()) {
            st.staff = system.staves.addChild("staff");
            mxAdd(st.staff, "layout", st.description.isEmpty() ? staffRecord.description : st.description);
            mxAdd(st.staff, "defaultTime", part.timeText);
            // The distance above the staff that the prints asked for.
            int above = -1;
            // Hidden staves take up no room, so the search goes up to the nearest shown one. If
            // none is found, above stays -1 and this is the system's top staff.
            for (int i = m - 1; i >= 0; --i) {
                if (!system.st[size_t(i)].unused) {
                    above = i;
                    break;
                }
            }
            int u = st.top;
            if (above < 0 && u == 0 && !firstSystem) {
                // A system whose print gives no distance stands where the
                // defaults place every system.
                if (st.newPage && m_score.layout.topGiven)
                    u = m_score.layout.givenTop;
                else if (!st.newPage && m_score.layout.betweenGiven)
                    u = m_score.layout.givenBetween;
            }
            if (above < 0) {
                // The library's distance to this middle line: below the top
                // margin on the first page, on a later page's top only the
                // staff's own room, else from the middle line of the previous
                // system's last staff.
                int v0 = (firstSystem ? m_score.layout.systemsTop : 0) + staffRecord.top;
                if (!firstSystem && !st.newPage) {
                    v0 += m_score.layout.systemsBetween;
                    const SystemRecord& previous = m_score.systems[size_t(m_score.systemIndex - 1)];
                    // Looks for the last shown staff of the previous system, whose bottom room
                    // belongs to the distance between the two middle lines.
                    for (int i = int(previous.st.size()) - 1; i >= 0; --i) {
                        const StaffEntry& pe = previous.st[size_t(i)];
                        if (!pe.unused && pe.part >= 0) {
                            v0 += m_score.parts[size_t(pe.part)].staves[qBound(0, pe.staffInPart, MaxStaves - 1)].bottom;
                            break;
                        }
                    }
                }
                // Only the difference from the default is written. With a default of 12, a request
                // of 16 gives 4. A request of 9 gives -3, but just in a later system that doesn't
                // begin a page; elsewhere the default stands. There u == 0 means that nothing was
                // asked for, so it must not pull the system up.
                if (v0 < u || (u < v0 && !firstSystem && u != 0 && !st.newPage)) {
                    XmlNode extra = st.staff.addChild("extraDistance");
                    mxAdd(extra, "top", mxFormatInt(u - v0));
                }
            } else {
                const StaffEntry& a = system.st[size_t(above)];
                const int aboveBottom =
                    a.part >= 0 ? m_score.parts[size_t(a.part)].staves[qBound(0, a.staffInPart, MaxStaves - 1)].bottom : 4;
                // Within a system the staves can only be moved apart: if their own room adds up to
                // 9, a request of 12 gives 3 extra and one of 7 gives nothing.
                const int w = aboveBottom + staffRecord.top;
                if (w < u) {
                    XmlNode extra = st.staff.addChild("extraDistance");
                    mxAdd(extra, "top", mxFormatInt(u - w));
                }
            }
            st.staff.addChild("voices");
        }
        XmlNode voice = st.staff.firstChild("voices").addChild("voice");
        // A single voice gets no fixed stem direction. Among several, the first points up and the
        // last down whatever their own stem value says; those between follow it, 1 for up and 2
        // for down, and stay free with any other value.
        if (st.voiceCount > 1) {
            if (voiceInStaff == 0)
                mxAdd(voice, "stemDir", "up");
            else if (voiceInStaff == st.voiceCount - 1)
                mxAdd(voice, "stemDir", "down");
            else if (stem == 1)
                mxAdd(voice, "stemDir", "up");
            else if (stem == 2)
                mxAdd(voice, "stemDir", "down");
        }
        XmlNode lyrics = voice.addChild("lyricsSettings");
        // These are starting values. setLyricsSettings replaces firstLine at the system's end if
        // the voice has lyrics, and lineDist if it has more than one verse. A font size of 10
        // gives a line distance of 2.5.
        mxAdd(lyrics, "firstLine", "5");
        mxAdd(lyrics, "lineDist", mxTenth((m_score.page.lyricFont.size * 10 / 4) / 10.0));
        XmlNode font = lyrics.addChild("font");
        mxAdd(font, "face", m_score.page.lyricFont.family);
        mxAdd(font, "height", mxFormatInt(m_score.page.lyricFont.size));
        XmlNode noteObjects = voice.addChild("noteObjects");
        XmlNode clef = noteObjects.addChild("clefSign");
        mxAdd(clef, "clef", staffRecord.clefStart.isEmpty() ? QByteArray("treble") : staffRecord.clefStart);
        // A key of 0 has no accidentals, so no key sign is written for it.
        if (st.key != 0) {
            XmlNode key = noteObjects.addChild("keySign");
            mxAdd(key, "fifths", mxFormatInt(st.key));
        }
        // The opening time sign stands in the first system only; later ones begin with clef and
        // key.
        if (firstSystem) {
            XmlNode time = noteObjects.addChild("timeSign");
            mxAdd(time, "time", part.timeText);
        }
        VoiceSlot& slot = st.voices[voiceInStaff];
        // The slot is cleared so that no lyric sums or other state remain, then tied to the new
        // noteObjects. An empty noteObjects marks a voice that isn't open, which the end-of-system
        // helpers skip.
        slot = VoiceSlot();
        slot.noteObjects = noteObjects;
    };
    // A part without voices still needs a staff to show, so the first map entry opens one voice
    // for it.
    if (part.voiceCount == 0) {
        const VoiceMapEntry& entry = system.map[size_t(p)][0];
        openVoice(entry.staffInPart, entry.voiceInStaff, entry.stem);
        return;
    }
    // Staff by staff and there in the order of the staff voices' numbers,
    // so that the staves come in their order and every staff gets its
    // voices in the order of their numbers (a voice writing on two staves
    // at once opens one on each). A number no voice takes (a voice that
    // keeps its number from the system before, where a tie goes on, leaves
    // the numbers below it to the others) is an empty voice.
    for (int s = 0; s < MaxStaves; ++s) {
        std::array<int, MaxStaffVoices> stems;
        // -1 marks a number that no voice has taken; it becomes 0 when the voice is opened, which
        // is no stem direction.
        stems.fill(-1);
        int count = 0;
        for (int v = 0; v < part.voiceCount; ++v) {
            const VoiceMapEntry& entry = system.map[size_t(p)][size_t(v)];
            int slot = -1;
            // On its own staff a voice counts only if it has a target and notes. Otherwise alsoOn
            // decides whether it writes here as a second staff.
            if (entry.staffInPart == s && entry.voiceInStaff >= 0 && entry.target >= 0 && entry.notes > 0)
                slot = entry.voiceInStaff;
            else if (entry.alsoOn[s] >= 0)
                slot = entry.alsoOn[s];
            if (slot >= 0) {
                stems[size_t(slot)] = entry.stem;
                // count is the highest number plus one, not the number of voices: voices numbered
                // 0 and 2 give 3, and number 1 is opened as an empty voice.
                count = qMax(count, slot + 1);
            }
        }
        for (int slot = 0; slot < count; ++slot)
            openVoice(s, slot, qMax(0, stems[size_t(slot)]));
        // A shown staff without a voice of its own (visited by a voice of
        // another staff, or empty) gets one.
        const int m = s < part.staffCount ? staffLayoutIndex(p, s) : -1;
        // The staff element is still empty only if no voice above opened it. A hidden staff gets
        // this far too, but openVoice turns it away.
        if (m >= 0 && m < int(system.st.size()) && system.st[size_t(m)].staff.isEmpty())
            openVoice(s, 0, 0);
    }
}

// Turns the lyric heights collected per verse into line positions for each open voice of the
// current system. It must run while that system is still current and its slots hold their sums.
void M2M::setLyricsSettings()
{
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return;
    for (StaffEntry& st : currentSystem().st) {
        if (st.unused)
            continue;
        for (int v = 0; v < st.voiceCount && v < MaxStaffVoices; ++v) {
            VoiceSlot& slot = st.voices[v];
            if (slot.noteObjects.isEmpty())
                continue;
            int g = -1, h = -1;
            // g becomes the lowest and h the highest verse that has lyrics. Verses between them
            // don't affect the result, and a voice without lyrics keeps its starting values.
            for (int i = 0; i < MaxVerses; ++i) {
                if (slot.lyricCount[i] > 0) {
                    if (g < 0)
                        g = i;
                    h = i;
                }
            }
            if (g < 0)
                continue;
            XmlNode settings = slot.noteObjects.parent().firstChild("lyricsSettings");
            // The average height of the verse, with a count above 0 by the choice of g. An average
            // of -70 gives (-70 + 20) / -10 = 5.0.
            const double ag = slot.lyricY[g] / slot.lyricCount[g];
            const double first = (ag + 20) / -10;
            mxSet(settings, "firstLine", mxTenth(first));
            // The distance is spread over the verse numbers between the two. With verse 0 at 5.0
            // and verse 2 averaging -110, so at 9.0, it is (9.0 - 5.0) / 2 = 2.0. A single verse
            // leaves lineDist as it was.
            if (g < h) {
                const double ah = slot.lyricY[h] / slot.lyricCount[h];
                mxSet(settings, "lineDist", mxTenth(((ah + 20) / -10 - first) / (h - g)));
            }
        }
    }
}

// Removes the extender from the verses of the last chord in each open voice, since no later chord
// in this system is there for the line to reach.
void M2M::clearTrailingExtenders()
{
    if (m_score.systemIndex < 0 || m_score.systemIndex >= int(m_score.systems.size()))
        return;
    for (StaffEntry& st : currentSystem().st) {
        if (st.unused)
            continue;
        for (VoiceSlot& slot : st.voices) {
            if (slot.noteObjects.isEmpty())
                continue;
            // Only the last chord is looked at. If it has no lyric the loop below doesn't run, and
            // extenders on earlier chords stay.
            const XmlNode last = slot.noteObjects.lastChild("chord");
            const XmlNode lyric = last.firstChild("lyric");
            for (XmlNode verse = lyric.firstChild("verse"); !verse.isEmpty(); verse = verse.nextSibling("verse")) {
                const int i = mxIntAttr(verse, "i");
                if (i >= 0 && i <= 8 && mxAttrIs(verse, "extender", "true"))
                    verse.deleteAttribute("extender");
            }
        }
    }
}

// Stands in for the normal writing of a measure: each voice gets a hidden rest of a full bar, with
// a repeat sign where the pattern asks for one. The print comes first, because it can change the
// system that everything after it writes to.
void M2M::handleRepeatedMeasure(const XmlNode& measure, bool& newSystem, int remaining, int pattern, NoteInfo& note)
{
    Q_UNUSED(note);
    const XmlNode print = measure.firstChild("print");
    if (!print.isEmpty())
        handlePrint(print, StateNone, newSystem);
    // The flag may come from the print above or already be set by the caller. It is cleared once
    // the staves are open, so that they aren't opened twice.
    if (newSystem) {
        openSystemStaves();
        newSystem = false;
    }
    SystemRecord& system = currentSystem();
    const int p = m_column.part;
    const PartRecord& part = m_score.parts[size_t(p)];
    PartTime length;
    const VoiceMapEntry& firstEntry =
        system.map[size_t(p)][size_t(qBound(0, system.firstVoice[size_t(p)], MaxVoices - 1))];
    const int firstStave = firstEntry.staffInPart >= 0 ? staffLayoutIndex(p, firstEntry.staffInPart) : -1;
    // At least one turn is made, because openSystemStaves opens a voice from map entry 0 even for
    // a part with no voices.
    for (int v = 0; v < qMax(1, part.voiceCount); ++v) {
        const VoiceMapEntry& entry = system.map[size_t(p)][size_t(v)];
        if (entry.target < 0 || entry.voiceInStaff < 0)
            continue;
        // All voices are looked up on the staff of the part's first voice, not on their own. Those
        // without an open slot there are skipped.
        const int stave = firstStave;
        VoiceSlot* slot = voiceSlot(stave, entry.voiceInStaff);
        if (!slot || slot->noteObjects.isEmpty())
            continue;
        int numerator = 0, denominator = 1;
        readTimeSignature(staffEntry(stave)->timeText, numerator, denominator);
        // A time signature that gives no usable numbers would yield no bar length, so the voice is
        // passed over.
        if (numerator == 0 || denominator == 0)
            continue;
        length = PartTime::bar(numerator, denominator, divisionsOf(p));
        writeHiddenMeasureRest(stave, entry.voiceInStaff, length);
        // With pattern 1 each measure gets a sign; with pattern 2 just the one where remaining is
        // 2, so a pair shares one sign. It is attached to the voice's last object, so the rest
        // must be written first.
        if (pattern == 1 || (pattern == 2 && remaining == 2)) {
            XmlNode last = slot->noteObjects.lastChild();
            XmlNode drawObjects = last.firstChild("drawObjects");
            if (drawObjects.isEmpty())
                drawObjects = last.addChild("drawObjects");
            DrawInfo sign;
            sign.kind = DrawInfo::MusicText;
            sign.height = 18;
            sign.align = 0;
            sign.text = pattern == 1 ? "W" : "X";
            sign.x = pattern == 1 ? 0 : 4.0;
            writeDrawObj(sign, drawObjects);
        }
    }
    // The part's time moves once per measure, not once per voice. If all voices were skipped,
    // length is still a default PartTime.
    m_score.parts[size_t(p)].time.move(length);
    const XmlNode barline = measure.firstChild("barline");
    // Only the measure's first barline is looked at, and one on the left is not handled here. A
    // barline without a location passes on.
    if (barline.isEmpty() || mxAttrIs(barline, "location", "left"))
        return;
    // A barline with both a repeat and an ending but no bar style is left out; with a style, or
    // with just one of the two, it goes on to handleBarline.
    if (!barline.hasAttribute("bar-style") && barline.firstChild("bar-style").isEmpty()
        && !barline.firstChild("repeat").isEmpty() && !barline.firstChild("ending").isEmpty())
        return;
    NoteInfo unused;
    handleBarline(barline, unused, -1, -1);
}
