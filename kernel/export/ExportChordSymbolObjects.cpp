#include "export/ExportChordSymbolObjects.h"

#include "music/CChord.h"
#include "music/CMusicKey.h"

ExportChordSymbolRequest ExportChordSymbolObjects::request(const CChord& chord, bool transposable, bool english,
                                                           bool keyDependent, const CMusicKey& key, int harmDir,
                                                           int harmSize)
{
    Q_UNUSED(chord);
    Q_UNUSED(english);
    Q_UNUSED(keyDependent);
    Q_UNUSED(key);
    ExportChordSymbolRequest r;
    r.transposable = transposable;
    r.verticalDist = harmDir * 3.5;
    r.sizeFactor = harmSize / 10.0;
    return r;
}

ZoreduvDrawObj* ExportChordSymbolObjects::create(const ExportChordSymbolRequest& request)
{
    Q_UNUSED(request);
    return nullptr;
}
