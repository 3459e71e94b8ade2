/*
 * Lays out a voice table for keyboard, with an optional singing staff on top, from the choices in
 * a template index. The default layout comes first, because the descriptions, clefs and voice
 * ranges are then written into its staves and voices by position.
 */
#include "document/PipelineTemplateStandIn.h"

#include "document/VoiceTabTemplateIndex.h"
#include "document/VoiceTable.h"

#include <QCoreApplication>
#include <QStringList>

void setPipelineTemplateStandIn(VoiceTable& table, const VoiceTabTemplateIndex& index)
{
    const int pool = index.scheme >= 2 ? 1 : 0;
    const bool singingStaff = index.singing == 2 || VoiceTabTemplateIndex::singingOwnStaff(index.singing);
    // Position of the right hand in both the staves and the voices: with a singing staff the order
    // is singing 0, right 1, left 2 and three staves are made, otherwise right 0, left 1.
    const int first = singingStaff ? 1 : 0;
    table.setDefaultLayout(pool, first + 2);

    QStringList descriptions;
    if (singingStaff)
        descriptions << QCoreApplication::translate("VoiceTable", "Gesang");
    descriptions << QCoreApplication::translate("VoiceTable", "Klavier R")
                 << QCoreApplication::translate("VoiceTable", "Klavier L");
    table.setStaffDescriptions(descriptions);
    table.setStaffClef(first, Clef::createTreble());
    table.setStaffClef(first + 1, Clef::createBass());

    QVector<VoiceValues>& values = table.voiceValues();
    if (singingStaff) {
        VoiceValues& singing = values[0];
        // Seeded with the layout's own range, which stays in force if the call leaves both values
        // alone.
        int lowest = singing.minPitch;
        int highest = singing.maxPitch;
        VoiceTabTemplateIndex::voiceRangePitches(index.voiceRange, pool == 1, lowest, highest);
        singing.minPitch = lowest;
        singing.maxPitch = highest;
        if (pool == 0) {
            singing.type = VoiceValues::Singing;
        } else {
            // The vocals class of the pop pool.
            singing.ensRecog.instrSet = 4;
        }
    }
    const bool plainPiano = index.ensemble == 0 || index.ensemble == 10;
    VoiceValues& right = values[first];
    right.minPitch = plainPiano ? 55 : 53;
    right.maxPitch = 108;
    VoiceValues& left = values[first + 1];
    if (plainPiano) {
        left.minPitch = index.ensemble == 10 ? 36 : 21;
        left.maxPitch = 60;
    } else {
        left.minPitch = index.ensemble == 11 ? 36 : 21;
        left.maxPitch = index.scheme == 2 ? 55 : 67;
    }
    // Comes last because the ensemble settings follow the ranges set above.
    for (VoiceValues& v : values)
        v.syncEnsRecog();
}
