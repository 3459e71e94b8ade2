// The legacy stream record of a system.
#include "model/System.h"

#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObjLegacy.h"
#include "model/Stave.h"
#include "scoredoc/Score.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The tag-1 entry's length is one byte: at most 63 tempo values fit.
constexpr int systemLegacyMaxTempos = 63;

// Clamps instead of wrapping: an indent of 200 is stored as 127, where a bare cast would turn it
// into -56.
qint8 systemLegacySignedByte(int v)
{
    return qint8(qBound(-128, v, 127));
}

// Copies the bit pattern with memcpy and writes it low byte first, so the record has the same four
// bytes on any host. systemLegacyReadFloat() is the exact inverse.
void systemLegacyWriteFloat(float value, StreamArchive& ar)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[4];
    qToLittleEndian(bits, bytes);
    ar.writeRaw(bytes, 4);
}

float systemLegacyReadFloat(StreamArchive& ar)
{
    // Zeroed first, so bytes that readRaw() leaves untouched decode as 0.0, which the tempo loop
    // in Serialize() replaces by 120.
    unsigned char bytes[4] = {0, 0, 0, 0};
    ar.readRaw(bytes, 4);
    const quint32 bits = qFromLittleEndian<quint32>(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Handles both directions. The tag, nAdd and reset go through shared calls; then the storing
// branch writes the rest and returns, and the code after it reads the same fields in the same
// order. A field added or moved in one half must change in the other. The revision picks the
// layout: 0 holds x, later ones hold beamGrouping and one whole-number tempo, and from 2 on a
// length-prefixed block of tagged entries follows.
void System::Serialize(StreamArchive& ar)
{
    const int revision = LegacyNoteRecords::revision();
    quint8 tag = 'S';
    archiveByte(tag, ar);
    archiveCompactInt(nAdd, ar);
    archiveByte(reset, ar);
    if (ar.isStoring()) {
        qint8 left = systemLegacySignedByte(leftIndent);
        archiveWriteByte(left, ar);
        // The record has room for one left indent, and reading copies it into both fields, so a
        // differing leftIndentSingle cannot survive a round trip.
        if (leftIndentSingle != leftIndent)
            addLostFeature();
        if (revision == 0) {
            archiveWriteSignedCompactInt(x, ar);
        } else {
            archiveWriteByte(beamGrouping, ar);
            const float first = tempo.isEmpty() ? 0.0f : tempo.first();
            // Rounds to the nearest whole tempo: 92.5 becomes 93. An empty list, a negative value
            // or one such as 0.3 that rounds to 0 is written as 120.
            quint32 rounded = first > 0.0f ? quint32(first + 0.5f) : 0;
            if (rounded == 0)
                rounded = 120;
            archiveWriteCompactUInt(rounded, ar);
        }
        archiveWriteColor(bracketColor, ar);
        if (revision >= 2) {
            const int count = qMin(int(tempo.size()), systemLegacyMaxTempos);
            if (count < tempo.size())
                addLostFeature();
            const bool withIndent = RightIndent() != 0;
            // Counts the payload plus a tag and a length byte per entry. Two tempos with a right
            // indent give 8 + 2 + 3 = 13. The reader steps through the block by this number, so it
            // must match the bytes written below.
            quint32 length = quint32(4 * count + 2 + (withIndent ? 3 : 0));
            archiveWriteCompactUInt(length, ar);
            quint8 entryTag = 1;
            quint8 entryLength = quint8(4 * count);
            archiveWriteByte(entryTag, ar);
            archiveWriteByte(entryLength, ar);
            for (int i = 0; i < count; ++i)
                systemLegacyWriteFloat(tempo.at(i), ar);
            if (withIndent) {
                entryTag = 2;
                entryLength = 1;
                qint8 right = systemLegacySignedByte(rightIndent);
                archiveWriteByte(entryTag, ar);
                archiveWriteByte(entryLength, ar);
                archiveWriteByte(right, ar);
            }
        }
        if (rightIndentSingle != rightIndent)
            addLostFeature();
        // The first two flags keep their own bit places, which the reader tests as 0x02 and 0x04.
        // The InstrNotationMask field moves from bit 4 down to bit 3: a value of 2 is 0x20 in
        // flags and 0x10 here.
        quint8 bits = quint8((flags & JustifiedFlag) | (flags & PageBreakFlag) | (((flags & InstrNotationMask) >> 4) << 3));
        archiveWriteByte(bits, ar);
        if (bool(flags & JustifiedFlag) != bool(flags & JustifiedSingleFlag))
            addLostFeature();
        if (bool(flags & PageBreakFlag) != bool(flags & PageBreakSingleFlag))
            addLostFeature();
        quint32 n = quint32(staves.size());
        archiveWriteCompactUInt(n, ar);
        for (Stave* s : qAsConst(staves))
            s->Serialize(ar);
        return;
    }

    qint8 left = 0;
    archiveReadByte(left, ar);
    // One stored value fills both variants, as it does for the right indent and the two flag pairs
    // below.
    leftIndent = leftIndentSingle = left;
    if (revision == 0) {
        archiveReadCompactInt(x, ar);
    } else {
        archiveReadByte(beamGrouping, ar);
        quint32 value = 0;
        archiveReadCompactUInt(value, ar);
        // From revision 2 on, a tag-1 entry sets index 0 again with the unrounded value.
        SetTempo(value == 0 ? 120.0f : float(value), 0);
    }
    archiveReadColor(bracketColor, ar);
    if (revision >= 2) {
        quint32 length = 0;
        archiveReadCompactUInt(length, ar);
        // A block longer than the data left is damage: the read stops here.
        if (!ar.plausibleCount(length, 1))
            return;
        // Signed and wider than the length, because an entry may overrun the block. With a length
        // of 5 and an entry of 4 bytes the count goes to 5 - 6 = -1 and the loop ends; an unsigned
        // count would wrap to a huge number.
        qint64 remaining = length;
        while (remaining > 0 && ar.bytesLeft() > 0) {
            quint8 entryTag = 0;
            quint8 entryLength = 0;
            archiveReadByte(entryTag, ar);
            archiveReadByte(entryLength, ar);
            if (entryTag == 1) {
                const int values = entryLength / 4;
                for (int i = 0; i < values; ++i) {
                    const float t = systemLegacyReadFloat(ar);
                    SetTempo(t == 0.0f ? 120.0f : t, i);
                }
                // Consumes the bytes that do not fill a whole float: an entry length of 10 gives
                // two tempos and skips 2 bytes.
                ar.skipRaw(entryLength % 4);
            } else if (entryTag == 2 && entryLength >= 1) {
                qint8 right = 0;
                archiveReadByte(right, ar);
                rightIndent = rightIndentSingle = right;
                ar.skipRaw(entryLength - 1);
            } else {
                // Entries with an unknown tag are stepped over by their length, which keeps the
                // following entries aligned.
                ar.skipRaw(entryLength);
            }
            remaining -= qint64(entryLength) + 2;
        }
    }
    quint8 bits = 0;
    archiveReadByte(bits, ar);
    // Clears just the bits this record carries, so other flags survive and a flag set before
    // reading cannot linger.
    flags &= ~quint32(JustifiedFlag | JustifiedSingleFlag | PageBreakFlag | PageBreakSingleFlag | InstrNotationMask);
    if (bits & 0x02)
        flags |= JustifiedFlag | JustifiedSingleFlag;
    if (bits & 0x04)
        flags |= PageBreakFlag | PageBreakSingleFlag;
    flags |= quint32((bits >> 3) & 0x03) << 4;
    quint32 n = 0;
    archiveReadCompactUInt(n, ar);
    // The old staves go before the count is checked, so a damaged count leaves the system with no
    // staves.
    qDeleteAll(staves);
    staves.clear();
    // A stave record takes at least eight bytes; a larger count is damage and the read stops
    // here. A system has at least one stave.
    if (n == 0 || !ar.plausibleCount(n, 8)) {
        ar.setDamaged();
        return;
    }
    for (quint32 i = 0; i < n && !ar.isDamaged(); ++i) {
        auto* s = new Stave(this);
        // Appended before it is read, so the list already owns the stave if its record turns out
        // damaged; the loop condition then stops further staves.
        staves.append(s);
        s->Serialize(ar);
    }
}

// Does nothing for the first system or for one that is not linked to its predecessor.
void System::ConvertCodaLink()
{
    const int index = FindIndex();
    if (index <= 0 || !IsLinkedToPrev())
        return;
    // The distances this system inherits from the first system of its chain, made its own.
    QVector<QPair<int, int>> inherited;
    inherited.reserve(staves.size());
    // These accessors follow the links back to the head of the chain, so they give the distances
    // in effect, which may differ from the fields stored in this system's own staves.
    for (const Stave* s : qAsConst(staves))
        inherited.append({s->ExtraDistTop(), s->ExtraDistBottom()});
    for (int i = 0; i < staves.size(); ++i) {
        staves.at(i)->extraDistTop = qBound(-100, inherited.at(i).first, 100);
        staves.at(i)->extraDistBottom = qBound(-100, inherited.at(i).second, 100);
    }
    // Lifted onto the previous system's line.
    if (!staves.isEmpty()) {
        const System* previous = score->systems.at(index - 1);
        // Subtracts the full height of the previous system from the inherited distance: 4 with a
        // height of 30 gives -26. A height of 130 would give -126, which the bound cuts to -100.
        staves.first()->extraDistTop = qBound(-100, inherited.first().first - previous->HeightInLineDists(), 100);
    }
    if (score->layout.pageJustified != 0)
        score->UpdatePageJustifiedNode(page);
}
