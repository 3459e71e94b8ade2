// The score layout and its stave layouts in the legacy binary stream, and the
// record of preferred MIDI channels in the stream's extension block.
#include "layout/CScoreLayout.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvPropsGeneral.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "layout/TLogFont.h"
#include "model/NoteObjLegacy.h"

namespace {

// What the oldest revision's layout block carries for every system.
quint8 layoutLegacyBeamGroupingSlot = 0;
// Both slots are shared by all layouts and outlive the reading: legacyBeamGrouping and legacyTempo
// answer what the last revision 0 block left, so they must be fetched before another such block is
// read.
int layoutLegacyTempoSlot = 0;

// Smallest stave-layout record: six bytes, the staff lines, three distances,
// two compact integers and five string lengths.
constexpr int kLayoutLegacyMinStaveBytes = 17;

// The stored range of a pitch map: the first pitch that is not mapped onto
// itself and how many up to the last such pitch; count 0 for the identity.
void layoutLegacyMapRange(const quint8* map, int* first, int* count)
{
    // Pitches inside the range that map onto themselves are counted too: if only 35 and 40 are
    // mapped elsewhere, lo is 35, hi is 40 and the count is 40 - 35 + 1 = 6.
    int lo = -1;
    int hi = -1;
    for (int p = 0; p < 128; ++p) {
        if (map[p] == p)
            continue;
        if (lo < 0)
            lo = p;
        hi = p;
    }
    *first = qMax(0, lo);
    *count = lo < 0 ? 0 : hi - lo + 1;
}

// Writes the first pitch, the count and then that many map bytes. The count is at most 128 and so
// fits its byte.
void layoutLegacyWriteMap(const quint8* map, StreamArchive& ar)
{
    int first = 0;
    int count = 0;
    layoutLegacyMapRange(map, &first, &count);
    quint8 b = quint8(first);
    archiveWriteByte(b, ar);
    b = quint8(count);
    archiveWriteByte(b, ar);
    ar.writeRaw(reinterpret_cast<const char*>(map + first), count);
}

// Reads first, count and the bytes; entries outside the 128 pitches are read and dropped, and a
// value that is no pitch leaves its entry as it was.
void layoutLegacyReadMap(quint8* map, StreamArchive& ar, QList<OutputAssignment>* assignments)
{
    quint8 first = 0;
    quint8 count = 0;
    archiveReadByte(first, ar);
    archiveReadByte(count, ar);
    for (int k = 0; k < count; ++k) {
        quint8 value = 0;
        archiveReadByte(value, ar);
        // The value has been read before it is judged, so a dropped entry still moves the stream
        // on. With first 120 and count 10, the entries for k 8 and 9 would be pitches 128 and 129
        // and are skipped.
        const int p = first + k;
        if (p >= 128 || value >= 128)
            continue;
        map[p] = value;
        // Only a caller that passes a list gets assignments, one for each pitch that is really
        // changed; entries that map a pitch onto itself within the stored range add none.
        if (assignments && value != p) {
            OutputAssignment a;
            a.from = p;
            a.to = value;
            assignments->append(a);
        }
    }
}

// The stave record stores a sound's instrument and volume but has no field for its panorama, so
// any value other than 0 is lost.
bool layoutLegacySoundLoses(const StaveSound& sound)
{
    return sound.panorama != 0;
}

int layoutLegacyGeneralCodePage()
{
    // Without a library context the answer is 65001, the code page number of UTF-8.
    const LibraryContext* impl = LibraryContext::instance();
    return impl ? codePageFromCharset(impl->propsGeneral().charSet, 65001) : 65001;
}

} // namespace

// One routine for both directions: the calls without Read or Write in their name follow the
// archive's direction, and only the clef, flags and pitch maps need separate branches. The order
// of the calls is the record's format, so a field moved in one branch must move in the other.
void CStaveLayout::Serialize(StreamArchive& ar, int codePage)
{
    archiveByte(barlineMode, ar);
    notelines.Serialize(ar);
    archiveByte(small, ar);
    archiveCompactInt(top, ar);
    archiveCompactInt(bottom, ar);
    archiveCompactInt(group, ar);
    archiveByte(barlineFrom, ar);
    archiveByte(barlineTo, ar);

    // The record always has an instrument and a volume, so a first sound must exist for the
    // reference below. This holds for writing too, which gives a layout without sounds a default
    // one.
    if (sounds.isEmpty())
        sounds.append(StaveSound());
    StaveSound& sound = sounds.first();
    if (ar.isStoring()) {
        // Counts what the record has no field for, one for each setting in use: a layout with two
        // sounds and one suppressed voice adds 2.
        int lost = int(type == 1) + int(suppressSingle) + int(sounds.size() > 1) + int(layoutLegacySoundLoses(sound))
                   + int(!sound.device.empty()) + int(!sound.sample.empty()) + int(!sound.genericSound.empty())
                   + int(!sound.DataID.empty());
        for (bool suppressed : voiceSuppressed)
            lost += int(suppressed);
        for (const OutputAssignment& a : qAsConst(outputAssignments))
            lost += int(!a.device.empty() || !a.sample.empty() || !a.genericSound.empty());
        addLostFeature(lost);

        quint8 clef = quint8(defaultClef);
        archiveWriteByte(clef, ar);
        int first = 0;
        int entryCount = 0;
        int outputCount = 0;
        layoutLegacyMapRange(entryMap, &first, &entryCount);
        layoutLegacyMapRange(outputMap, &first, &outputCount);
        // A map flagged as used that maps every pitch onto itself has no range to store: it goes
        // out unflagged, which reads back the same.
        const bool entry = entryMapUsed && entryCount > 0;
        const bool output = outputMapUsed && outputCount > 0;
        // Bit 1 is percussion, bit 2 the entry map, bit 4 the output map: a percussion stave with
        // only an output map stores 1 + 4 = 5. The reader finds the maps by these bits, so they
        // must match exactly what is written next.
        quint8 flags = quint8(int(percussion) | (entry ? 2 : 0) | (output ? 4 : 0));
        archiveWriteByte(flags, ar);
        if (entry)
            layoutLegacyWriteMap(entryMap, ar);
        if (output)
            layoutLegacyWriteMap(outputMap, ar);
    } else {
        // The record has no field for the type, so a layout that is read gets type 0.
        type = 0;
        quint8 clef = 0;
        quint8 flags = 0;
        archiveReadByte(clef, ar);
        archiveReadByte(flags, ar);
        defaultClef = Clef(clef);
        percussion = (flags & 1) != 0;
        entryMapUsed = (flags & 2) != 0;
        outputMapUsed = (flags & 4) != 0;
        // The stream holds only the changed range of a map, or no map at all, so both start as the
        // identity and the bytes read replace single entries.
        for (int p = 0; p < 128; ++p) {
            entryMap[p] = quint8(p);
            outputMap[p] = quint8(p);
        }
        outputAssignments.clear();
        if (entryMapUsed)
            layoutLegacyReadMap(entryMap, ar, nullptr);
        // The output map also fills outputAssignments, cleared just before, so that the list and
        // the map agree after reading.
        if (outputMapUsed)
            layoutLegacyReadMap(outputMap, ar, &outputAssignments);
        description.clear();
        name.clear();
        abbrev.clear();
        pairName.clear();
        pairAbbrev.clear();
    }
    archiveCompactInt(sound.instr, ar);
    archiveCompactInt(sound.volume, ar);
    archiveCompactInt(transpose, ar);
    for (std::wstring* text : {&description, &name, &abbrev, &pairName, &pairAbbrev})
        archiveString(*text, ar, codePage);
    if (!ar.isStoring())
        UpdateLineRange();
}

// Reads or writes the score's own settings first, then the stave layouts, then the brackets. The
// revision decides on two fields of the oldest form and on the code page of the texts; writing
// leaves in the middle of the method, and the rest is reading only.
void CScoreLayout::Serialize(StreamArchive& ar)
{
    const int revision = LegacyNoteRecords::revision();
    const bool storing = ar.isStoring();
    archiveCompactInt(smallLineDist, ar);
    archiveCompactInt(normalLineDist, ar);
    archiveCompactInt(systemsTop, ar);
    archiveCompactInt(systemsBetween, ar);
    if (storing) {
        // The stream has one value where the layout keeps a second one for single parts. A
        // differing second value is reported as lost, since reading sets both to the same number.
        addLostFeature(int(smallLineDistSingle != smallLineDist) + int(normalLineDistSingle != normalLineDist)
                       + int(systemsTopSingle != systemsTop) + int(systemsBetweenSingle != systemsBetween)
                       + int(singlePart));
    } else {
        // Odd line distances are rounded to the next even number towards zero, 181 to 180, before
        // they are copied to the single-part values.
        smallLineDist -= smallLineDist % 2;
        normalLineDist -= normalLineDist % 2;
        smallLineDistSingle = smallLineDist;
        normalLineDistSingle = normalLineDist;
        systemsTopSingle = systemsTop;
        systemsBetweenSingle = systemsBetween;
        smallLineDistSingleSet = normalLineDistSingleSet = false;
        systemsTopSingleSet = systemsBetweenSingleSet = false;
    }
    archiveByte(instrumentNameAlign, ar);
    // The oldest revision keeps the systems' beam grouping where later ones keep the justification.
    if (revision == 0 && !storing)
        archiveReadByte(layoutLegacyBeamGroupingSlot, ar);
    else
        archiveByte(pageJustified, ar);
    // The byte is built from the current settings and decoded again in both directions: writing
    // gets its own values back, reading gets those of the stream. Both options on give 1 + 2 = 3.
    quint8 flags = quint8(int(noModernKeyChange) | (modernBreve ? 2 : 0));
    archiveByte(flags, ar);
    noModernKeyChange = (flags & 1) != 0;
    modernBreve = (flags & 2) != 0;
    archiveByte(systemSeparators, ar);
    archiveCompactInt(unnamedCounter, ar);
    nameFont.Serialize(ar);
    if (revision == 0) {
        quint32 tempo = quint32(layoutLegacyTempoSlot);
        archiveCompactUInt(tempo, ar);
        // The stream's number is unsigned, so a value above the largest int is cut to 0x7FFFFFFF
        // before the conversion.
        layoutLegacyTempoSlot = int(qMin<quint32>(tempo, 0x7FFFFFFF));
    }

    // From revision 3 on the texts are UTF-8. Earlier ones take their code page from the name
    // font, which must therefore have been read before this line.
    const int codePage = revision >= 3 ? 65001 : nameFont.CodePage(layoutLegacyGeneralCodePage());
    if (storing) {
        quint32 count = quint32(staveLayouts.size());
        archiveWriteCompactUInt(count, ar);
        for (CStaveLayout* layout : qAsConst(staveLayouts))
            layout->Serialize(ar, codePage);
        // The count comes before the entries, so the brackets to be stored are gathered first.
        // Only a bracket with from below to is kept: 1 to 3 is written, 2 to 2 is reported as
        // lost.
        QList<const LayoutBracket*> stored;
        for (const LayoutBracket* bracket : qAsConst(brackets)) {
            if (bracket->from < bracket->to)
                stored.append(bracket);
            else
                addLostFeature();
        }
        count = quint32(stored.size());
        archiveWriteCompactUInt(count, ar);
        for (const LayoutBracket* bracket : qAsConst(stored)) {
            qint32 from = bracket->from;
            qint32 to = bracket->to;
            archiveWriteSignedCompactInt(from, ar);
            archiveWriteSignedCompactInt(to, ar);
            quint8 curly = bracket->curly ? 1 : 0;
            archiveWriteByte(curly, ar);
            // The entry has a curly byte but none for the line form, so a line bracket is written
            // with its range and comes back as a plain one.
            if (bracket->line)
                addLostFeature();
        }
        // The automatic-placement version is no setting of the user's: only the breath marks count.
        addLostFeature(int(breathMarkDistY != 2 || !breathMarkLiftToNextNote));
        // The flags are compared with the values that resetBracketFlags sets, because reading ends
        // with that call: only a setting that differs from them would be lost.
        addLostFeature(int(suppressBracketsSpanningOneStaff || suppressLineBracketsSpanningOneStaff
                           || !suppressCurlyBracketsSpanningOneStaff || !suppressBracketsInOneStaffSystems
                           || !suppressBracketsInOneStaffSystemsSingle));
        return;
    }

    qDeleteAll(staveLayouts);
    staveLayouts.clear();
    quint32 count = 0;
    archiveReadCompactUInt(count, ar);
    // The count comes from the file and is checked against the smallest record size before
    // anything is allocated for it; a count that fails ends the reading with no stave layouts.
    if (!ar.plausibleCount(count, kLayoutLegacyMinStaveBytes))
        return;
    for (quint32 i = 0; i < count && !ar.isDamaged(); ++i) {
        auto* layout = new CStaveLayout(4);
        // The layout joins the owned list before it is read, so it is still released with the
        // others if the stream turns out damaged halfway through the record.
        staveLayouts.append(layout);
        layout->Serialize(ar, codePage);
    }
    qDeleteAll(brackets);
    brackets.clear();
    count = 0;
    archiveReadCompactUInt(count, ar);
    // A bracket takes at least 3 bytes: one for each of the two compact integers and one for the
    // curly flag.
    if (!ar.plausibleCount(count, 3))
        return;
    for (quint32 i = 0; i < count; ++i) {
        auto* bracket = new LayoutBracket;
        qint32 from = 0;
        qint32 to = 0;
        quint8 curly = 0;
        archiveReadCompactInt(from, ar);
        archiveReadCompactInt(to, ar);
        archiveReadByte(curly, ar);
        bracket->from = from;
        bracket->to = to;
        bracket->curly = curly != 0;
        brackets.append(bracket);
    }
    // Needs the complete list, since descriptions are compared with each other. The two resets
    // follow because the stream carries neither the breath-mark settings nor the suppression
    // flags, and older values would otherwise remain.
    MakeDescriptionsUnique();
    resetBreathMark();
    resetBracketFlags();
}

bool CScoreLayout::HasPreferredChannels() const
{
    for (const CStaveLayout* layout : staveLayouts) {
        for (const StaveSound& sound : layout->sounds) {
            if (sound.preferredChannel != 0)
                return true;
        }
    }
    return false;
}

int CScoreLayout::WriteChannelSection(StreamArchive& ar) const
{
    // The count is one byte: a 256th stave layout and later ones keep no channel here.
    const int n = qMin(staveLayouts.size(), 255);
    quint8 tag = 1;
    archiveWriteByte(tag, ar);
    quint8 count = quint8(n);
    archiveWriteByte(count, ar);
    for (int i = 0; i < n; ++i) {
        const CStaveLayout* layout = staveLayouts.at(i);
        // Only the first sound's channel has a place in the record. A layout without sounds writes
        // 0 to keep its position, because entries are matched to layouts by order alone.
        quint8 channel = layout->sounds.isEmpty() ? 0 : layout->sounds.first().preferredChannel;
        archiveWriteByte(channel, ar);
    }
    return n;
}

int CScoreLayout::ReadChannelSection(StreamArchive& ar)
{
    quint8 n = 0;
    archiveReadByte(n, ar);
    for (int i = 0; i < n; ++i) {
        quint8 channel = 0;
        archiveReadByte(channel, ar);
        // Entries beyond the last stave layout are read and dropped, so the stream stands behind
        // the record whatever its count.
        if (i >= staveLayouts.size())
            continue;
        CStaveLayout* layout = staveLayouts.at(i);
        if (layout->sounds.isEmpty())
            layout->sounds.append(StaveSound());
        // Channels run from 1 to 16, with 0 for no preference: 16 is kept, 17 becomes 0.
        layout->sounds.first().preferredChannel = channel > 16 ? 0 : channel;
    }
    // A record for three stave layouts answers 4, the three channels and the count byte; the tag
    // was read by the caller and is not included.
    return n + 1;
}

quint8 CScoreLayout::legacyBeamGrouping()
{
    return layoutLegacyBeamGroupingSlot;
}

int CScoreLayout::legacyTempo()
{
    return layoutLegacyTempoSlot;
}
