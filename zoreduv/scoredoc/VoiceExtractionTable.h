#pragma once

#include "base/ScoreDivisionParams.h"
#include "zoreduv_global.h"

#include <QChar>
#include <QList>
#include <QString>

class Score;
class ZoreduvVoiceExtractionTable;

// One staff of a part: the staff by its description in the score layout and
// the voices shown (bit i: voice i; -1 all).
struct ZOREDUV_EXPORT ZoreduvVoiceExtractionStaff
{
    ZoreduvVoiceExtractionStaff(const QString& description = QString(), int mask = -1)
        : staffDescription(description), voiceMask(mask)
    {}

    QString staffDescription;
    int voiceMask;
};

// One part file of the voice extraction.
struct ZOREDUV_EXPORT ZoreduvVoiceExtractionEntry
{
    QString name;
    QList<ZoreduvVoiceExtractionStaff> staves;
    ScoreDivisionParams divisionParams;
    bool resolveCollisions = false;

    // Name checks of part names, which become file names: the characters < > : " / \ | ? *
    // and every control character below 32 are forbidden.
    static bool isValidName(const QString& name);
    static bool isValidNameChar(QChar c);
    // "XXX" for an empty name, else the name with every forbidden character replaced by "-".
    static QString makeValidName(const QString& name);
};

// Properties of a score's whole voice extraction.
struct ZOREDUV_EXPORT ZoreduvVoiceExtractionProps
{
    QString outputFolder;   // empty: a folder named after the score beside it
};

// The voice extraction table of one score; not stored in the score file. Made
// with its score and destroyed with it; owns its exported wrapper. Messages go
// to the library's last error text.
class ZOREDUV_EXPORT VoiceExtractionTable
{
public:
    explicit VoiceExtractionTable(Score* owner);
    VoiceExtractionTable(const VoiceExtractionTable&) = delete;
    VoiceExtractionTable& operator=(const VoiceExtractionTable&) = delete;
    ~VoiceExtractionTable();

    // Rebuilds the entries from the score's layout: one per staff, or one per
    // instrument pair of two staves, under unique names.
    void createAll();
    // The path of the part file of entry index; false (and the last error) when
    // the name is invalid or the score is not saved under a score file name.
    bool getEntryFilename(int index, QString& fileName) const;
    // Writes the part file of entry index from the score's saved file.
    bool produceEntry(int index) const;

    Score* score;                                       // not owned
    ZoreduvVoiceExtractionTable* wrapper = nullptr;     // owned
    QList<ZoreduvVoiceExtractionEntry> entries;
    ZoreduvVoiceExtractionProps props;
};
