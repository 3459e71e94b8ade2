#pragma once

#include "zoreduv_global.h"

#include <QList>
#include <QString>
#include <QStringList>

// The records through which staves and voices are inserted into systems
// (ZoreduvDoc::getInsertStaveParams / insertStaves and
// getInsertVoiceParams / insertVoices), and a voice's pitch range.

class ZOREDUV_EXPORT InsertStaveParams
{
public:
    int allSystems = 0;     // insert into every system, not only the cursor's
    QStringList names;      // the description of every stave layout, in layout order
    QList<bool> present;    // per stave layout: has a stave in the cursor's system / is to be inserted

    InsertStaveParams();
    InsertStaveParams(const InsertStaveParams& other);
    InsertStaveParams(InsertStaveParams&& other);
    InsertStaveParams& operator=(const InsertStaveParams& other);
    InsertStaveParams& operator=(InsertStaveParams&& other);
    ~InsertStaveParams();
};

class ZOREDUV_EXPORT InsertVoiceParams
{
public:
    int currentVoice = 0;          // becomes the stave's current voice and the cursor's voice
    QList<int> stemDirections;     // per voice of the stave: above 0 up, below 0 down, 0 automatic
    QList<int> insertAt;           // the voice indexes at which new voices go, in order

    InsertVoiceParams();
    InsertVoiceParams(const InsertVoiceParams& other);
    InsertVoiceParams(InsertVoiceParams&& other);
    InsertVoiceParams& operator=(const InsertVoiceParams& other);
    InsertVoiceParams& operator=(InsertVoiceParams&& other);
    ~InsertVoiceParams();
};

class ZOREDUV_EXPORT VoiceRange
{
public:
    static constexpr int _MIN_VALUE = 0;
    static constexpr int _MAX_VALUE = 127;

    QString name;
    int lowest = 0;
    int highest = 0;

    VoiceRange() = default;
    VoiceRange(const VoiceRange& other) = default;
    VoiceRange(VoiceRange&& other) = default;
    VoiceRange& operator=(const VoiceRange& other) = default;
    VoiceRange& operator=(VoiceRange&& other) = default;
};
