#pragma once

#include "scoredoc/VoiceExtractionTable.h"
#include "zoreduv_global.h"

#include <QObject>
#include <QString>

// The exported face of a score's voice extraction table; made and deleted by
// the table (users never delete it). Every method forwards to the table.
class ZOREDUV_EXPORT ZoreduvVoiceExtractionTable : public QObject
{
    Q_OBJECT

public:
    ~ZoreduvVoiceExtractionTable() override;

    // Fills the table from the score's layout.
    void createAll();
    int numEntries() const;
    // No range check: index must be valid.
    const ZoreduvVoiceExtractionEntry& entry(int index) const;
    ZoreduvVoiceExtractionProps props() const;
    bool getEntryFilename(int index, QString& fileName) const;
    bool produceEntry(int index);

protected:
    friend class VoiceExtractionTable;
    explicit ZoreduvVoiceExtractionTable(VoiceExtractionTable* table);

private:
    VoiceExtractionTable* m_table;   // not owned
};
