#include "export/ExportRestVisibility.h"

void ExportRestVisibility::markHiddenRests(QVector<std::vector<ChordGroup>>& voiceChords,
                                           const QVector<QVector<CFraction>>& voiceTimes,
                                           const QVector<int>& voicesPerStaff, CFraction barLength,
                                           CFraction pickupOffset, CFraction endTime, Search search)
{
    Q_UNUSED(voiceChords);
    Q_UNUSED(voiceTimes);
    Q_UNUSED(voicesPerStaff);
    Q_UNUSED(barLength);
    Q_UNUSED(pickupOffset);
    Q_UNUSED(endTime);
    Q_UNUSED(search);
}

void ExportRestVisibility::chooseVisible(const CFraction* times0, int n0, const CFraction* times1, int n1,
                                         std::vector<char>& visible0, std::vector<char>& visible1, Search search)
{
    Q_UNUSED(times0);
    Q_UNUSED(n0);
    Q_UNUSED(times1);
    Q_UNUSED(n1);
    Q_UNUSED(visible0);
    Q_UNUSED(visible1);
    Q_UNUSED(search);
}
