// The in-memory score XML tree of a score: the full rebuild, the patches that
// keep it in step with edits, the node accessors, and the reload of the score from
// the tree.
#include "scoredoc/Score.h"

#include "base/ZoreduvTools.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

#include <QDebug>

#include <cstring>

namespace {

// Gives -1 when there is no such child. Callers use the result as an insert position, so each must
// handle the missing case or pass it on knowingly.
int scoreXmlModelIndexOf(XmlNode parent, const char* name)
{
    XmlNode node = parent.child(name);
    return node.isEmpty() ? -1 : node.indexInParent();
}

} // namespace

// Builds the tree from the score as it stands and leaves the write mode at the given value.
// WriteZRDX honours a system range, so none may be set if the tree is to be complete.
void Score::UpdateScoreNode(int mode)
{
    qDebug() << "Score::UpdateScoreNode() start";
    setXmlWriteMode(mode);
    if (!xmlTree.isEmpty()) {
        // The item model is released while the old tree still exists, before that tree is
        // replaced.
        releaseXmlModel();
        xmlTree = XmlNode();
    }
    xmlTree = XmlNode::createTopNode("score");
    WriteZRDX(xmlTree, nullptr);
    qDebug() << "Score::UpdateScoreNode() finished";
}

// Common start of every patch: false when the tree was empty and has been
// rebuilt (it then holds the change already).
static bool scoreXmlModelPrepare(Score* score)
{
    // The rebuild reads the current score, so callers change the score first and patch afterwards.
    // They must stop on false: inserting once more would put the same part into the tree twice.
    if (score->xmlTree.isEmpty()) {
        score->UpdateScoreNode(6);
        return false;
    }
    setXmlWriteMode(6);
    setCurrentXmlScore(score);
    return true;
}

void Score::UpdateInfoNode()
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode info = xmlTree.child("info");
    if (!info.isEmpty())
        info.deleteNode();
    // The information is the first child of the root, hence position 0.
    WriteInfo(xmlTree, 0);
}

void Score::UpdateEditOptionsNode()
{
    if (!scoreXmlModelPrepare(this))
        return;
    // An existing element passes its place on to the new one; otherwise the place is right behind
    // "info", or the front if that is missing too. With both options off WriteEditOptions adds
    // nothing, and the old element is simply gone.
    int at = scoreXmlModelIndexOf(xmlTree, "editOptions");
    if (at >= 0) {
        xmlTree.child(at).deleteNode();
    } else {
        const int info = scoreXmlModelIndexOf(xmlTree, "info");
        at = info >= 0 ? info + 1 : 0;
    }
    WriteEditOptions(xmlTree, at);
}

void Score::UpdateGalleryNode(ZipIndex* archive)
{
    if (!scoreXmlModelPrepare(this))
        return;
    int at = scoreXmlModelIndexOf(xmlTree, "gallery");
    if (at >= 0) {
        xmlTree.child(at).deleteNode();
    } else {
        // The gallery follows the layout. When no object can be stored, the old element is removed
        // and none takes its place.
        const int layoutAt = scoreXmlModelIndexOf(xmlTree, "layout");
        at = layoutAt >= 0 ? layoutAt + 1 : -1;
    }
    if (HasGalleryToWrite())
        WriteGalleryObjects(xmlTree.addChild("gallery", at), archive);
}

void Score::UpdateLayoutNode()
{
    if (!scoreXmlModelPrepare(this))
        return;
    int at = scoreXmlModelIndexOf(xmlTree, "layout");
    if (at >= 0) {
        xmlTree.child(at).deleteNode();
    } else {
        // A tree without its layout (taken out in the item model) gets it back at its place behind
        // the edit options or the information: otherwise the new settings would be lost and the
        // saved file could not be read again.
        int before = scoreXmlModelIndexOf(xmlTree, "editOptions");
        if (before < 0)
            before = scoreXmlModelIndexOf(xmlTree, "info");
        // With "info" at 0 and "editOptions" at 1 the layout goes to 2. If neither exists, before
        // is -1 and the layout goes to the front.
        at = before + 1;
    }
    layout.WriteZRDX(xmlTree, at);
}

void Score::UpdateBarCountNode()
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode old = xmlTree.child("barCount");
    if (!old.isEmpty())
        old.deleteNode();
    // The position is looked up after the deletion because that shifts the later children: with
    // "barCount" at 3 and "systems" at 4, "systems" is at 3 afterwards, and writing there puts the
    // new element in front of it.
    WriteBarCount(xmlTree, scoreXmlModelIndexOf(xmlTree, "systems"));
}

void Score::UpdateNoteObjNodeAt(int system, int stave, int voice, int index, ZipIndex* archive)
{
    if (!scoreXmlModelPrepare(this))
        return;
    // Index -1 stands for the page objects, whose element sits directly under the root. The
    // page-objects system must exist with a first stave and voice.
    if (system == -1) {
        int at = scoreXmlModelIndexOf(xmlTree, "pageObjects");
        if (at >= 0) {
            xmlTree.child(at).deleteNode();
        } else {
            // Without an old element the new one goes in front of "barCount", or of "systems" if
            // there are no bar numbers.
            at = scoreXmlModelIndexOf(xmlTree, "barCount");
            if (at < 0)
                at = scoreXmlModelIndexOf(xmlTree, "systems");
        }
        if (NoteObj* background = pageObjectsSystem->GetStave(0)->GetVoice(0)->GetNoteObj(0))
            background->WriteZRDX(xmlTree, archive, at);
        return;
    }
    XmlNode objs = VoiceNode(system, stave, voice).child("noteObjects");
    ::System* sys = System(system);
    if (objs.isEmpty() || !sys || stave >= sys->NStaves() || voice >= sys->GetStave(stave)->NVoices())
        return;
    NoteObj* obj = sys->GetStave(stave)->GetVoice(voice)->GetNoteObj(index);
    // The old node goes first and the new one takes the same index, so the neighbours keep their
    // positions. If the voice has no object at this index, only the removal happens.
    XmlNode old = objs.child(index);
    if (!old.isEmpty())
        old.deleteNode();
    if (obj)
        obj->WriteZRDX(objs, archive, index);
}

// Works out the indices by climbing from the object to its system; an object not attached all the
// way up is ignored.
void Score::UpdateNoteObjNode(NoteObj* obj, ZipIndex* archive)
{
    if (!obj || !obj->voice || !obj->voice->stave || !obj->voice->stave->system)
        return;
    VozOvudo* voice = obj->voice;
    UpdateNoteObjNodeAt(voice->stave->system->FindIndex(), voice->stave->FindIndex(), voice->FindIndex(),
                        obj->FindIndex(), archive);
}

void Score::UpdateStaveNode(int system, int stave)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode staves = SystemNode(system).child("staves");
    ::System* sys = System(system);
    if (staves.isEmpty() || !sys || stave < 0 || stave >= sys->NStaves())
        return;
    XmlNode old = staves.child(stave);
    if (!old.isEmpty())
        old.deleteNode();
    sys->GetStave(stave)->WriteZRDX(staves, nullptr, stave, -1, -1);
}

// False means that the tree was unusable or had to be rebuilt, so no patch was made; true is also
// returned when there is no "systems" element.
bool Score::UpdateSystemsNode(int first, int last)
{
    if (!scoreXmlModelPrepare(this))
        return false;
    XmlNode systemsNode = xmlTree.child("systems");
    if (systemsNode.isEmpty())
        return true;
    for (int i = first; i <= last && i < systems.size(); ++i) {
        // The new node is inserted in front of the old one, which moves up by one: for i = 2 the
        // new node is at 2 and the old one at 3, where it is deleted.
        systems.at(i)->WriteZRDX(systemsNode, nullptr, i, -1, -1, -1, -1);
        XmlNode old = systemsNode.child(i + 1);
        if (!old.isEmpty())
            old.deleteNode();
    }
    // Surplus nodes are dropped only if the range reaches the last system. With 5 nodes for 3
    // systems, child 3 is deleted twice, since the next one moves into its place.
    if (last >= systems.size() - 1) {
        while (systemsNode.childCount() > systems.size())
            systemsNode.child(systems.size()).deleteNode();
    }
    return true;
}

// Changes two attributes in place and leaves the rest of the voice's nodes alone. A voice without
// a "lyricsSettings" element is not given one.
void Score::UpdateLyricsSettingsNode(int system, int stave, int voice)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode settings = VoiceNode(system, stave, voice).child("lyricsSettings");
    ::System* sys = System(system);
    if (settings.isEmpty() || !sys || stave >= sys->NStaves() || voice >= sys->GetStave(stave)->NVoices())
        return;
    const VozOvudo* v = sys->GetStave(stave)->GetVoice(voice);
    XmlAttr::setAttribute(settings, "firstLine", formatScaled(v->firstLine, 2).c_str());
    XmlAttr::setAttribute(settings, "lineDist", formatScaled(v->lineDist, 2).c_str());
}

void Score::UpdateVoiceNode(int system, int stave, int voice)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode voices = StaffNode(system, stave).child("voices");
    ::System* sys = System(system);
    if (voices.isEmpty() || !sys || stave >= sys->NStaves() || voice < 0 || voice >= sys->GetStave(stave)->NVoices())
        return;
    XmlNode old = voices.child(voice);
    if (!old.isEmpty())
        old.deleteNode();
    sys->GetStave(stave)->GetVoice(voice)->WriteZRDX(voices, nullptr, voice);
}

// A missing level yields an empty node, on which further lookups are made without a test; callers
// check the final node only.
XmlNode Score::SystemNode(int system)
{
    return xmlTree.child("systems").child("system", system);
}

XmlNode Score::StaffNode(int system, int stave)
{
    return SystemNode(system).child("staves").child("staff", stave);
}

XmlNode Score::VoiceNode(int system, int stave, int voice)
{
    return StaffNode(system, stave).child("voices").child("voice", voice);
}

// Returns false if the tree was empty and has been rebuilt, and true otherwise, even when no node
// stood at the index.
bool Score::RemoveSystemNode(int system)
{
    if (xmlTree.isEmpty()) {
        UpdateScoreNode(6);
        return false;
    }
    XmlNode node = xmlTree.child("systems").child(system);
    if (!node.isEmpty())
        node.deleteNode();
    return true;
}

// Only inserts, despite its name: the old node must already be gone, for instance through
// RemoveSystemNode, or the system appears twice.
void Score::RewriteSystemNode(int system)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode systemsNode = xmlTree.child("systems");
    if (!systemsNode.isEmpty() && System(system))
        System(system)->WriteZRDX(systemsNode, nullptr, system, -1, -1, -1, -1);
}

// Looks the node up by the given position, so that must still be the index the node has in the
// tree. An empty tree is left empty.
void Score::RemoveNoteObjNode(const TPos& pos)
{
    XmlNode old = VoiceNode(pos.system, pos.stave, pos.voice).child("noteObjects").child(pos.object);
    if (!old.isEmpty())
        old.deleteNode();
}

void Score::WriteNoteObjNode(NoteObj* obj, ZipIndex* archive)
{
    if (!obj || !obj->voice || !obj->voice->stave || !obj->voice->stave->system)
        return;
    // Mode and current score are set here because this path skips scoreXmlModelPrepare: an empty
    // tree is not rebuilt, and an existing node of the object is not removed.
    setXmlWriteMode(6);
    setCurrentXmlScore(this);
    VozOvudo* voice = obj->voice;
    XmlNode objs = VoiceNode(voice->stave->system->FindIndex(), voice->stave->FindIndex(), voice->FindIndex())
                       .child("noteObjects");
    if (!objs.isEmpty())
        obj->WriteZRDX(objs, archive, obj->FindIndex());
}

// Returns true when the read failed. The read runs with record off, so the file type and version
// noted at loading stay.
bool Score::ReloadFromXmlTree(ZipIndex* archive)
{
    // The embedded files belong to the tree being read back.
    QVector<EmbeddedFile> files = embeddedFiles;
    DeleteContents(false);
    embeddedFiles = files;
    nextEmbeddedNumber = 0;
    layout.ClearStaves();
    // Needed because the read sets these options only if the tree has an "editOptions" element,
    // and WriteEditOptions leaves that out when both are off.
    ResetEditOptions();
    const int result = ReadZRDX(xmlTree, archive, false);
    // These steps derive sizes, numbers and arrangement from what was read, so they come after it.
    // They run after a failed read as well.
    UpdateSizeTable();
    layout.CalcNameWidths();
    ComputeBarNumbers();
    ValidatePaperSize();
    ArrangeSystems(true);
    Synchronize(0);
    return result != 0;
}

// Touches the tree only, not the layout's own setting. Mode 2 takes in every page, mode 1 every
// page but the last; for anything else the tree stays as it is.
void Score::UpdatePageJustifiedNode(int page)
{
    const int mode = layout.pageJustified;
    const bool lastPage = page + 1 == pageCount;
    if (!(mode == 2 || (mode == 1 && !lastPage)))
        return;
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode systemsNode = xmlTree.child("layout").child("distances").child("systems");
    if (systemsNode.isEmpty())
        return;
    // In a score of 3 pages, page 2 is the last. For it a justification other than "none" becomes
    // "exceptLast", and a missing attribute stays missing. For an earlier page the attribute is
    // removed altogether.
    if (lastPage) {
        const char* value = systemsNode.getAttribute("pageJustified");
        if (value && std::strcmp(value, "none") != 0)
            systemsNode.updateAttribute("pageJustified", "exceptLast");
    } else {
        systemsNode.deleteAttribute("pageJustified");
    }
}

// Whole systems, staves and voices put into or taken out of the kept tree at
// their index, for the commands that move these parts in and out of the score.

bool Score::InsertSystemNode(int system)
{
    // A rebuilt tree already holds the system, so this counts as success. Here false means that
    // the node could not be placed, unlike in UpdateSystemsNode.
    if (!scoreXmlModelPrepare(this))
        return true;
    XmlNode systemsNode = xmlTree.child("systems");
    if (systemsNode.isEmpty() || !System(system) || system < 0)
        return false;
    System(system)->WriteZRDX(systemsNode, nullptr, system, -1, -1, -1, -1);
    return true;
}

// Writes from the model, so the stave must already be in its system at this index.
void Score::InsertStaffNode(int system, int stave)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode staves = SystemNode(system).child("staves");
    ::System* sys = System(system);
    if (!staves.isEmpty() && sys && stave >= 0 && stave < sys->NStaves())
        sys->GetStave(stave)->WriteZRDX(staves, nullptr, stave, -1, -1);
}

// Needs only the tree, so it works before or after the stave leaves the model, as long as the
// index is the one its node has. An empty tree is not rebuilt.
void Score::DeleteStaffNode(int system, int stave)
{
    XmlNode node = SystemNode(system).child("staves").child(stave);
    if (!node.isEmpty())
        node.deleteNode();
}

void Score::InsertVoiceNode(int system, int stave, int voice)
{
    if (!scoreXmlModelPrepare(this))
        return;
    XmlNode voices = StaffNode(system, stave).child("voices");
    ::System* sys = System(system);
    if (voices.isEmpty() || !sys || stave < 0 || stave >= sys->NStaves())
        return;
    const Stave* stv = sys->GetStave(stave);
    // An index outside the stave's voices is ignored; as with staves, the voice has to be in the
    // model first.
    if (voice >= 0 && voice < stv->NVoices())
        stv->GetVoice(voice)->WriteZRDX(voices, nullptr, voice);
}

// Finds the voice by its position in the tree, so when several are taken out, each deletion lowers
// the index of those behind it.
void Score::DeleteVoiceNode(int system, int stave, int voice)
{
    XmlNode node = StaffNode(system, stave).child("voices").child(voice);
    if (!node.isEmpty())
        node.deleteNode();
}
