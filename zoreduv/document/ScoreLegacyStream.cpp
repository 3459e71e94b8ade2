// Placeholder of the legacy native score stream until its issue builds it.
// The legacy-stream issue replaces this file.
#include "document/Score.h"

#include "core/ZoreduvTools.h"

int Score::Serialize(StreamArchive& /*ar*/)
{
    Zoreduv_Tools_ERR("Score::Serialize - not built yet");
}
