#include "export/ExportChordSymbols.h"

#include "document/RecogHarmonies.h"
#include "export/RecogExportSettings.h"
#include "music/CMusicKey.h"
#include "music/CMusicTime.h"

QVector<ZoreduvDrawObj*> ExportChordSymbols::apply(const std::vector<ChordGroup>& sourceChords,
                                                   const QVector<CFraction>& sourceTimes,
                                                   std::vector<ChordGroup>& targetChords,
                                                   QVector<CFraction>& targetTimes, const RecogHarmonies& harmonies,
                                                   const CMusicKey& key, const CMusicTime& time,
                                                   CFraction pickupOffset, CFraction endTime,
                                                   const RecogExportSettings& settings, bool previewMode)
{
    Q_UNUSED(sourceChords);
    Q_UNUSED(sourceTimes);
    Q_UNUSED(harmonies);
    Q_UNUSED(key);
    Q_UNUSED(time);
    Q_UNUSED(pickupOffset);
    Q_UNUSED(endTime);
    Q_UNUSED(settings);
    Q_UNUSED(previewMode);
    return QVector<ZoreduvDrawObj*>(int(targetChords.size()), nullptr);
    Q_UNUSED(targetTimes);
}

void ExportChordSymbols::select(const RecogHarmonies& harmonies, const QVector<CFraction>& voiceTimes,
                                CFraction endTime, bool onlyChanges, QVector<int>& selected,
                                QVector<CFraction>& times)
{
    Q_UNUSED(harmonies);
    Q_UNUSED(voiceTimes);
    Q_UNUSED(endTime);
    Q_UNUSED(onlyChanges);
    selected.clear();
    times.clear();
}

void ExportChordSymbols::rewrite(const std::vector<ChordGroup>& chords, const QVector<CFraction>& chordTimes,
                                 const QVector<CFraction>& times, const CMusicTime& time, CFraction pickupOffset,
                                 std::vector<ChordGroup>& outChords, QVector<CFraction>& outTimes,
                                 QVector<int>& chordSlots)
{
    Q_UNUSED(times);
    Q_UNUSED(time);
    Q_UNUSED(pickupOffset);
    outChords = chords;
    outTimes = chordTimes;
    chordSlots = QVector<int>(int(chords.size()), -1);
}
