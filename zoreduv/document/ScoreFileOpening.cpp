// Placeholder of opening score files until the score-XML issue builds it.
// That issue replaces this file.
#include "document/Score.h"

#include "core/ZoreduvTools.h"

bool Score::OnOpenDocument(const QString& /*path*/, const QString& /*name*/)
{
    Zoreduv_Tools_ERR("Score::OnOpenDocument - not built yet");
}

bool Score::LoadFile(const QString& /*path*/, const QString& /*name*/)
{
    Zoreduv_Tools_ERR("Score::LoadFile - not built yet");
}
