// Placeholder of the score-wide walks until their issue builds them: without
// drawing objects (their classes do not exist yet) the embedded-file index has
// nothing to keep, and the stave-layout usage is not counted. The score-wide
// walks issue replaces this file.
#include "document/Score.h"

#include "core/ZoreduvTools.h"

void Score::RebuildZipIndex()
{
    if (!embeddedFiles.isEmpty())
        Zoreduv_Tools_ERR("Score::RebuildZipIndex - not built yet");
}

void Score::CountStaveLayoutUsage()
{
}
