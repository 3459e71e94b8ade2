#pragma once

#include "base/Clef.h"
#include "drawobj/Notelines.h"
#include "layout/OutputAssignment.h"
#include "layout/StaveSound.h"
#include "zoreduv_global.h"

#include <QList>

#include <climits>
#include <string>

class CScoreLayout;
class StreamArchive;
class XmlNode;

// Settings of one stave position of a score: kind, clef, lines, barlines, distances, names and sounds.
class ZOREDUV_EXPORT CStaveLayout
{
public:
    static constexpr int NVoiceSlots = 6;

    explicit CStaveLayout(int distance);

    void UpdateLineRange();
    void MakeSingleLine();
    bool HasSuppressedVoices() const;
    // The text without the parts (lines, else slash-separated parts) of the
    // suppressed voices; a text of one part never changes.
    std::wstring VisibleVoicesName(const std::wstring& text) const;
    int ReadZRDX(XmlNode staffLayout, CScoreLayout* scoreLayout);
    int WriteZRDX(XmlNode parent, XmlNode staves) const;
    // The legacy stream form, in the archive's direction; its texts in codePage.
    void Serialize(StreamArchive& ar, int codePage);

    // Fields, in this order.
    int minLine = -2;
    int maxLine = 2;
    int type = 0;                     // 0 normal, 1 harmonic staff
    quint8 barlineMode = 1;           // 0 none, 1 internal, 2 external, 3 both
    Notelines notelines;
    bool small = false;
    int top = 0;
    int bottom = 0;
    int group = 0;
    qint16 voiceUsage[NVoiceSlots] = {0, 0, 0, 0, 0, 0};
    quint8 barlineFrom = 3;
    quint8 barlineTo = 7;
    Clef defaultClef;
    bool percussion = false;
    quint8 entryMap[128];
    quint8 outputMap[128];
    QList<OutputAssignment> outputAssignments;
    bool entryMapUsed = false;
    bool outputMapUsed = false;
    int transpose = 0;
    QList<StaveSound> sounds;
    std::wstring description;
    std::wstring name;
    std::wstring abbrev;
    std::wstring pairName;
    std::wstring pairAbbrev;
    bool suppressSingle = false;
    bool voiceSuppressed[NVoiceSlots] = {false, false, false, false, false, false};
    int keyNameMode = 0;              // 1: key names are shown

private:
    // The entry and output maps of the first sound element.
    void readMaps(XmlNode sound);
};
