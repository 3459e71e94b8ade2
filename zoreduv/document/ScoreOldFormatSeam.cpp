// Placeholder of Score::PrepareBarlineDrawObjs until the drawing-object
// framework issue builds VozOvudo::MoveBarlineDrawObjs: before that issue no
// drawing object can exist in memory, so a score without drawing objects on
// explicit barlines needs nothing, and anything else reports "not built yet".
// The drawing-object framework issue replaces this file with the loop over
// every voice that calls VozOvudo::MoveBarlineDrawObjs.
#include "document/Score.h"

#include "core/ZoreduvTools.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

void Score::PrepareBarlineDrawObjs()
{
    for (const ::System* sys : qAsConst(systems)) {
        for (int s = 0; s < sys->NStaves(); ++s) {
            const Stave* stave = sys->GetStave(s);
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                for (int i = 0; i < voice->NNoteObjs(); ++i) {
                    const NoteObj* obj = voice->GetNoteObj(i);
                    if (obj->Type() == 5 && obj->NDrawObjs() > 0)
                        Zoreduv_Tools_ERR("Score::PrepareBarlineDrawObjs - drawing objects on barlines: not built yet");
                }
            }
        }
    }
}
