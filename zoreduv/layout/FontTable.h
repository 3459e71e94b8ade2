#pragma once

#include "zoreduv_global.h"
#include "layout/TLogFont.h"

#include <QList>
#include <QVector>

class ScoreFont;

// One registered descriptor of the font table.
struct FontTableEntry
{
    quint16 key = 0;
    qint32 useCount = 0;      // registrations not yet released
    qint16 exportIndex = -1;  // -1: not yet written or read in the current file operation
    TLogFont descriptor;
};

// The library's shared table of font descriptors: each distinct descriptor is
// stored once with a use count; handles (FontRef) hold its key. Keys are never
// reused. GUI thread only.
class ZOREDUV_EXPORT FontTable
{
public:
    static constexpr int SlotGrowth = 100;

    FontTable();

    // Registers a descriptor and answers its key.
    quint16 Add(const TLogFont& descriptor);
    // The descriptor of `key`; the first slot's for a key no entry has.
    const TLogFont& Get(quint16 key) const;
    // One registration of `key` fewer; the entry goes at zero.
    void Release(quint16 key);

    // Export numbering of the legacy archive and the readers.
    void ResetExportIndices();
    void AssignExportIndex(quint16 key);
    int ExportIndex(quint16 key) const;
    // The index of the entry whose export index is `exportIndex`; -1 when none.
    int FindExportIndex(int exportIndex) const;

    // Each distinct font and colour once, with the number of its uses.
    QList<ScoreFont> ToScoreFonts() const;

    int EntryCount() const { return m_count; }
    int SlotCount() const { return m_slots.size(); }
    const FontTableEntry& Entry(int index) const { return m_slots.at(index); }
    // The use count of `key`; 0 when no entry has it.
    int UseCount(quint16 key) const;

private:
    int indexOfKey(quint16 key) const;   // -1 when none

    qint16 m_exportCounter = 0;
    QVector<FontTableEntry> m_slots;
    quint16 m_count = 0;
    quint16 m_nextKey = 0;
};
