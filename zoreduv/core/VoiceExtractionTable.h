#pragma once

#include "zoreduv_global.h"
#include "core/ScoreDivisionParams.h"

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
};

// Properties of a score's whole voice extraction.
struct ZOREDUV_EXPORT ZoreduvVoiceExtractionProps
{
    QString outputFolder;   // empty: a folder named after the score beside it
};

// The voice extraction table of one score; not stored in the score file.
// Filling it and producing the part files come with the voice-extraction
// issue, as does the exported wrapper.
class VoiceExtractionTable
{
public:
    explicit VoiceExtractionTable(Score* owner) : score(owner) {}
    VoiceExtractionTable(const VoiceExtractionTable&) = delete;
    VoiceExtractionTable& operator=(const VoiceExtractionTable&) = delete;

    Score* score;                                       // not owned
    ZoreduvVoiceExtractionTable* wrapper = nullptr;     // owned, made with the voice-extraction issue
    QList<ZoreduvVoiceExtractionEntry> entries;
    ZoreduvVoiceExtractionProps props;
};
