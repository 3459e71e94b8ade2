// Switching the score's single-part mode (the live part extraction) and
// bringing the systems and the kept XML tree in line with it.
#include "document/Score.h"

#include "document/ScoreSinglePartModeSeams.h"
#include "fileformat/XmlNode.h"
#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"

#include <algorithm>

namespace {

// A stave whose layout index lies past the stave layouts counts as shown.
bool scoreSinglePartStaveSuppressed(const Score* score, const Stave* stave)
{
    return stave->layoutIndex < score->layout.NStaveLayouts()
           && score->layout.StaveLayout(stave->layoutIndex)->suppressSingle;
}

} // namespace

void Score::SetSinglePartMode(bool on)
{
    // Set before the tree may be written anew below, so that UpdateScoreNode already finds the new
    // mode.
    layout.singlePart = on;
    if (xmlTree.isEmpty())
        UpdateScoreNode(6);
    XmlNode layoutNode = xmlTree.child("layout");
    // Off is kept as a missing attribute, not as "false".
    if (on)
        layoutNode.updateAttribute("singlePart", "true");
    else
        layoutNode.deleteAttribute("singlePart");

    if (on) {
        for (int i = 0; i < systems.size(); ++i) {
            ::System* system = systems.at(i);
            // Stays -1 when every stave of the system is suppressed.
            int shown = -1;
            for (int s = 0; s < system->NStaves() && shown < 0; ++s) {
                if (!scoreSinglePartStaveSuppressed(this, system->GetStave(s)))
                    shown = s;
            }
            const bool allSuppressed = shown < 0;
            // Without a shown stave there is no voice to take the objects over, so the system is
            // passed by.
            if (allSuppressed)
                continue;
            Stave* target = system->GetStave(shown);
            // Capped at the last voice: in a stave of 2 voices a result of 2 becomes 1.
            VozOvudo* targetVoice =
                target->GetVoice(std::min(target->VoiceNotSuppressedNext(0), target->NVoices() - 1));
            int moved = 0;
            for (int s = 0; s < system->NStaves(); ++s) {
                Stave* stave = system->GetStave(s);
                moved += scoreSinglePartModeMoveDrawObjs(stave, scoreSinglePartStaveSuppressed(this, stave),
                                                         targetVoice);
            }
            if (moved != 0)
                UpdateSystemsNode(i, i);
        }
    }

    layout.UpdateSingleFlag(1);
    layout.UpdateSingleFlag(2);
    for (::System* system : qAsConst(systems))
        system->SynchVoices(false, false);
    ArrangeSystems(true);

    // Unlike the move above, this runs in both directions, and only after the voices are
    // synchronised and the systems arranged. Only systems that report a change get their nodes
    // updated.
    for (int i = 0; i < systems.size(); ++i) {
        if (scoreSinglePartModeAdjustAutoShapes(systems.at(i), on) != 0)
            UpdateSystemsNode(i, i);
    }
}
