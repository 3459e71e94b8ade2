// Placeholder of the score-wide walks until their issue builds them. The
// embedded-file index is rebuilt exactly as long as the score holds no drawing
// objects (none can exist before the graphic-objects issue): every entry is
// then unclaimed and dropped. A score with drawing objects reports "not built
// yet". The stave-layout usage is not counted yet. The score-wide walks issue
// replaces this file.
#include "document/Score.h"

#include "core/ZoreduvTools.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

namespace {

bool scoreWalksHasDrawObjs(const System* system)
{
    if (!system)
        return false;
    for (const Stave* stave : system->staves) {
        for (const VozOvudo* voice : stave->voices) {
            for (const NoteObj* obj : voice->objects) {
                if (obj->DrawObjs() && !obj->DrawObjs()->isEmpty())
                    return true;
            }
        }
    }
    return false;
}

} // namespace

void Score::RebuildZipIndex()
{
    nextEmbeddedNumber = 0;
    if (embeddedFiles.isEmpty())
        return;
    bool drawObjs = !galleryObjects.isEmpty() || scoreWalksHasDrawObjs(pageObjectsSystem);
    for (const ::System* system : qAsConst(systems))
        drawObjs = drawObjs || scoreWalksHasDrawObjs(system);
    if (drawObjs)
        Zoreduv_Tools_ERR("Score::RebuildZipIndex - renumbering drawing objects is not built yet");
    embeddedFiles.clear();
}

void Score::CountStaveLayoutUsage()
{
}
