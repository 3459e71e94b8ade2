// Switching the score's single-part mode (the live part extraction) and
// bringing the systems and the kept XML tree in line with it.
#include "scoredoc/Score.h"

#include "fileformat/XmlNode.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "model/VozOvudoDrawObjSteps.h"

#include <algorithm>

namespace {

bool scoreSinglePartStaveSuppressed(const Score* score, const Stave* stave)
{
    return stave->layoutIndex < score->layout.NStaveLayouts()
           && score->layout.StaveLayout(stave->layoutIndex)->suppressSingle;
}

// The automatic shapes of the slurs and brackets attached to the shown note
// objects of a system (on) or to all of them (off); the number changed.
int scoreSinglePartAdjustAutoShapes(const ::System* system, bool on)
{
    int changed = 0;
    for (int s = 0; s < system->NStaves(); ++s) {
        if (on && system->IsStaveSuppressed(s))
            continue;
        const Stave* stave = system->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (on && stave->IsVoiceSuppressed(v))
                continue;
            const VozOvudo* voice = stave->GetVoice(v);
            for (int i = 0; i < voice->NNoteObjs(); ++i)
                changed += voiceAdjustAutoShapes(voice->GetNoteObj(i));
        }
    }
    return changed;
}

// The hand-over of a stave whose voices the single-part display hides: every
// voice of a wholly suppressed stave, or each suppressed voice, copies its
// drawing objects whose scope takes in target onto target; the number of copies.
int scoreSinglePartModeMoveDrawObjs(Stave* stave, bool wholeStave, VozOvudo* target)
{
    int moved = 0;
    for (int v = 0; v < stave->NVoices(); ++v) {
        VozOvudo* voice = stave->GetVoice(v);
        if (voice != target && (wholeStave || stave->IsVoiceSuppressed(v)))
            moved += voice->MoveCrossVoiceDrawObjs(target);
    }
    return moved;
}

} // namespace

void Score::SetSinglePartMode(bool on)
{
    if (!on || layout.singlePart)
        RemoveSinglePartStaves();
    layout.singlePart = on;
    if (xmlTree.isEmpty())
        UpdateScoreNode(6);
    XmlNode layoutNode = xmlTree.child("layout");
    if (on)
        layoutNode.updateAttribute("singlePart", "true");
    else
        layoutNode.deleteAttribute("singlePart");

    if (on) {
        QVector<std::wstring> digits;
        QVector<ushort> voiceCounts;
        for (int i = 0; i < systems.size(); ++i) {
            ::System* system = systems.at(i);
            int shown = -1;
            for (int s = 0; s < system->NStaves() && shown < 0; ++s) {
                if (!scoreSinglePartStaveSuppressed(this, system->GetStave(s)))
                    shown = s;
            }
            // A system with nothing to show gets an auxiliary stave.
            const bool allSuppressed = shown < 0;
            if (allSuppressed) {
                InsertSinglePartStave(i, digits, voiceCounts, shown);
                if (shown < 0)
                    continue;
            }
            Stave* target = system->GetStave(shown);
            VozOvudo* targetVoice =
                target->GetVoice(std::min(target->VoiceNotSuppressedNext(0), target->NVoices() - 1));
            int moved = 0;
            for (int s = 0; s < system->NStaves(); ++s) {
                Stave* stave = system->GetStave(s);
                moved += scoreSinglePartModeMoveDrawObjs(stave, scoreSinglePartStaveSuppressed(this, stave),
                                                         targetVoice);
            }
            if (moved != 0 || allSuppressed)
                UpdateSystemsNode(i, i);
        }
    }

    layout.UpdateSingleFlag(1);
    layout.UpdateSingleFlag(2);
    for (::System* system : qAsConst(systems))
        system->SynchVoices(false, false);
    ArrangeSystems(true);

    for (int i = 0; i < systems.size(); ++i) {
        if (scoreSinglePartAdjustAutoShapes(systems.at(i), on) != 0)
            UpdateSystemsNode(i, i);
    }
}
