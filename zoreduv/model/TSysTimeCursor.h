#pragma once

#include "base/TTime.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

#include <QVector>

class Score;
class System;

// Finds the object sounding at a time in one system: among the voices taken
// (all shown voices, or those of one stave layout, or one voice of it) the
// object with the latest start not after the time.
class ZOREDUV_EXPORT TSysTimeCursor
{
public:
    // A layout filter or voice filter of -1 means none; an unmatched layout or voice falls back to the
    // first shown stave or voice.
    TSysTimeCursor(Score* score, int systemIndex, int layoutFilter, int voiceFilter);
    TSysTimeCursor(const TSysTimeCursor&) = delete;
    TSysTimeCursor& operator=(const TSysTimeCursor&) = delete;

    void Reset();
    // Moves the cursor to t (resetting first when t is earlier than the time it stands at); false
    // when no voice is taken or the last one has run out.
    bool SeekTime(const TTime& t);
    // (system, result stave, result voice, result object, 0, 0, 0).
    TPos GetPos() const;

    // Fields, in this order.
    Score* score = nullptr;         // not owned
    System* system = nullptr;       // not owned
    int systemIndex = 0;
    int layoutFilter = -1;
    int voiceFilter = -1;
    int voiceCount = 0;             // all voices of the system
    QVector<bool> active;           // per voice, stave order then voice order
    QVector<int> objectIndex;
    QVector<TTime> voiceTime;
    int activeCount = 0;
    TTime time;
    int resultStave = 0;
    int resultVoice = 0;
    int resultObject = 0;

private:
    // Stave and voice index of the k-th voice of the system.
    void voiceAt(int k, int& stave, int& voice) const;
};
