/*
 * Forwards each call to the VoiceExtractionTable given to the constructor and keeps nothing but
 * that pointer, so the table must still exist whenever a method is called.
 */
#include "scoredoc/ZoreduvVoiceExtractionTable.h"

ZoreduvVoiceExtractionTable::ZoreduvVoiceExtractionTable(VoiceExtractionTable* table)
    : m_table(table)
{
}

ZoreduvVoiceExtractionTable::~ZoreduvVoiceExtractionTable() = default;

void ZoreduvVoiceExtractionTable::createAll()
{
    m_table->createAll();
}

int ZoreduvVoiceExtractionTable::numEntries() const
{
    return m_table->entries.size();
}

const ZoreduvVoiceExtractionEntry& ZoreduvVoiceExtractionTable::entry(int index) const
{
    // The reference leads into the table's entries, so it is good only while they stay unchanged.
    return m_table->entries.at(index);
}

ZoreduvVoiceExtractionProps ZoreduvVoiceExtractionTable::props() const
{
    return m_table->props;
}

bool ZoreduvVoiceExtractionTable::getEntryFilename(int index, QString& fileName) const
{
    return m_table->getEntryFilename(index, fileName);
}

bool ZoreduvVoiceExtractionTable::produceEntry(int index)
{
    return m_table->produceEntry(index);
}
