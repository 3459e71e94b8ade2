// Whole systems, staves and voices put into or taken out of the kept XML tree
// at their index, for the commands that move these parts in and out of the score.
#include "document/Score.h"

#include "fileformat/XmlValues.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

namespace {

// False when the tree was empty and has been written anew from the model (it then holds the change).
bool scorePartNodesPrepare(Score* score)
{
    if (score->xmlTree.isEmpty()) {
        score->UpdateScoreNode(6);
        return false;
    }
    setXmlWriteMode(6);
    setCurrentXmlScore(score);
    return true;
}

} // namespace

bool Score::InsertSystemNode(int system)
{
    if (!scorePartNodesPrepare(this))
        return true;
    XmlNode systemsNode = xmlTree.child("systems");
    if (systemsNode.isEmpty() || !System(system) || system < 0)
        return false;
    System(system)->WriteMVNX(systemsNode, nullptr, system, -1, -1, -1, -1);
    return true;
}

void Score::InsertStaffNode(int system, int stave)
{
    if (!scorePartNodesPrepare(this))
        return;
    XmlNode staves = SystemNode(system).child("staves");
    ::System* sys = System(system);
    if (!staves.isEmpty() && sys && stave >= 0 && stave < sys->NStaves())
        sys->GetStave(stave)->WriteMVNX(staves, nullptr, stave, -1, -1);
}

void Score::DeleteStaffNode(int system, int stave)
{
    XmlNode node = SystemNode(system).child("staves").child(stave);
    if (!node.isEmpty())
        node.deleteNode();
}

void Score::InsertVoiceNode(int system, int stave, int voice)
{
    if (!scorePartNodesPrepare(this))
        return;
    XmlNode voices = StaffNode(system, stave).child("voices");
    ::System* sys = System(system);
    if (voices.isEmpty() || !sys || stave < 0 || stave >= sys->NStaves())
        return;
    const Stave* stv = sys->GetStave(stave);
    if (voice >= 0 && voice < stv->NVoices())
        stv->GetVoice(voice)->WriteMVNX(voices, nullptr, voice);
}

void Score::DeleteVoiceNode(int system, int stave, int voice)
{
    XmlNode node = StaffNode(system, stave).child("voices").child(voice);
    if (!node.isEmpty())
        node.deleteNode();
}
