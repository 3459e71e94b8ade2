/*
 * Keeps distinct font descriptors in an array whose first m_count slots are live and the rest
 * spare, found by linear search. Adding an equal descriptor raises the use count of the existing
 * entry, so each Add needs its own Release before the entry goes. Removal shifts later entries
 * down, so indices change while keys stay. Export numbers follow the order of AssignExportIndex
 * calls since the last reset.
 */
#include "layout/FontTable.h"

#include "layout/ScoreFont.h"

FontTable::FontTable()
    : m_slots(SlotGrowth)
{
}

int FontTable::indexOfKey(quint16 key) const
{
    // Stops at m_count because a spare slot has key 0 and would otherwise answer a lookup of key
    // 0.
    for (int i = 0; i < m_count; ++i)
        if (m_slots.at(i).key == key)
            return i;
    return -1;
}

quint16 FontTable::Add(const TLogFont& descriptor)
{
    for (int i = 0; i < m_count; ++i) {
        FontTableEntry& entry = m_slots[i];
        if (entry.descriptor == descriptor) {
            ++entry.useCount;
            return entry.key;
        }
    }
    if (m_count >= m_slots.size())
        m_slots.resize(m_slots.size() + SlotGrowth);
    // Keys stay unique while in use: after the 16-bit counter wraps, a key
    // that an entry still holds is skipped.
    while (indexOfKey(m_nextKey) >= 0)
        ++m_nextKey;
    // Taken only after the resize, which may move the slots and leave an earlier reference
    // dangling.
    FontTableEntry& entry = m_slots[m_count];
    entry.key = m_nextKey;
    entry.useCount = 1;
    entry.exportIndex = -1;
    entry.descriptor = descriptor;
    ++m_nextKey;
    ++m_count;
    return entry.key;
}

const TLogFont& FontTable::Get(quint16 key) const
{
    const int i = indexOfKey(key);
    // Slot 0 exists even in an empty table, as the constructor allocates the first block and the
    // array never shrinks.
    return m_slots.at(i < 0 ? 0 : i).descriptor;
}

void FontTable::Release(quint16 key)
{
    if (m_count == 0)
        return;
    int i = indexOfKey(key);
    if (i < 0)
        i = 0;
    if (--m_slots[i].useCount > 0)
        return;
    // Closes the gap in order: with 4 entries, removing index 1 moves 2 and 3 to 1 and 2, and slot
    // 3 is then cleared.
    for (int j = i; j + 1 < m_count; ++j)
        m_slots[j] = m_slots[j + 1];
    --m_count;
    m_slots[m_count] = FontTableEntry();
}

void FontTable::ResetExportIndices()
{
    m_exportCounter = 0;
    for (int i = 0; i < m_count; ++i)
        m_slots[i].exportIndex = -1;
}

void FontTable::AssignExportIndex(quint16 key)
{
    const int i = indexOfKey(key);
    if (i < 0)
        return;
    m_slots[i].exportIndex = m_exportCounter++;
}

int FontTable::ExportIndex(quint16 key) const
{
    const int i = indexOfKey(key);
    return i < 0 ? -1 : m_slots.at(i).exportIndex;
}

int FontTable::FindExportIndex(int exportIndex) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_slots.at(i).exportIndex == exportIndex)
            return i;
    return -1;
}

int FontTable::UseCount(quint16 key) const
{
    const int i = indexOfKey(key);
    return i < 0 ? 0 : m_slots.at(i).useCount;
}

QList<ScoreFont> FontTable::ToScoreFonts() const
{
    QList<ScoreFont> entries;
    for (int i = 0; i < m_count; ++i) {
        const FontTableEntry& entry = m_slots.at(i);
        entries.append(ScoreFont(entry.descriptor.ToQFont(false), ScoreFont::colorFromRef(int(entry.descriptor.color)),
                                 entry.useCount));
    }
    // Different descriptors can give an equal font and colour, so fontCache merges them and adds
    // their use counts.
    return ScoreFont::fontCache(entries);
}
