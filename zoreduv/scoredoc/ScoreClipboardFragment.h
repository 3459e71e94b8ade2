#pragma once

#include "fileformat/XmlNode.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/XmlFragmentBuffer.h"
#include "zoreduv_global.h"

#include <QByteArray>
#include <QString>

// One clipboard fragment being pasted: the container checked as the score file reader checks
// its archives (sizes per entry and in total, entry names as keys only, their number), then
// its document. The archive stays open while the objects are read.
struct ZOREDUV_EXPORT ClipboardFragment
{
    static constexpr int MaxEntries = 4096;
    static constexpr int MaxSystems = 4096;
    static constexpr int MaxDrawObjs = 4096;
    static const char* const DamagedText;
    static constexpr const char* TooManyText = "Zu viele Zeilen in der Zwischenablage. Bitte erst Mustersystem erweitern.";
    static constexpr const char* SystemDamagedText = "Die Systemabschnitte in der Zwischenablage sind beschädigt.";

    // False with the reason in error when the data is no sound container or lacks the root.
    bool Read(const QByteArray& data, const char* rootName);
    // False when a sections fragment holds more staves or voices than a score can.
    bool CheckSections(int staveLayouts);

    XmlFragmentBuffer buffer;   // declared first: the context's archive reads from it
    ZipIndex context;
    XmlNode root;
    QString error;
};
