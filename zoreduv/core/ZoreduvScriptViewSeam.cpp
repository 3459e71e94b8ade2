// Scripts work on the document of a score view. The score view cannot host
// scripts yet (its core, which keeps the document's layout and selection in
// step with script edits, is not built), so no view counts for scripts:
// user scripts are refused as without a document window, and the script
// dialog of a script has no view to open on. The MusicXML export runs
// without a view and is not affected. This file gives way to the score view.
#include "core/ZoreduvImpl.h"

ZoreduvView* ZoreduvImpl::scriptView(ZoreduvView* /*view*/)
{
    return nullptr;
}
