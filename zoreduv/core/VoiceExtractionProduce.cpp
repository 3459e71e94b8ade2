// Producing one part file of the voice extraction. The document entry points it
// opens, saves and closes the part with come with the entry-points work; until
// they are merged, production refuses after the checks of the file name.
#include "core/VoiceExtractionTable.h"

#include "core/ZoreduvImpl.h"

bool VoiceExtractionTable::produceEntry(int index) const
{
    QString fileName;
    if (!getEntryFilename(index, fileName))
        return false;
    if (ZoreduvImpl* impl = ZoreduvImpl::instance())
        impl->setLastError(QStringLiteral("VoiceExtractionTable::produceEntry - the document entry points are missing"));
    return false;
}
