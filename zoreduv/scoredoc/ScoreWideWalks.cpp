// Walks over the whole score: the embedded-file index that drawing objects
// refer to by number, the release of embedded files, the stave-layout usage
// counters, and the note ranges of drawing objects around the older file forms.
#include "scoredoc/Score.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "layout/CStaveLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

namespace {

// Answers at the first non-empty list it meets, so a system without drawing objects is the only
// case that costs a full walk. A null system counts as having none, and a note object may have no
// list, hence the test of the pointer before isEmpty().
bool scoreWalksHasDrawObjs(const ::System* system)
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

// Renumbers by starting over: the counter goes back to 0, the old entries are set aside, and
// AdjustZipIndex gets each drawing object together with the old entries and the object's XML node.
// The order is fixed: gallery, page objects, then the systems from first to last.
void Score::RebuildZipIndex()
{
    nextEmbeddedNumber = 0;
    if (embeddedFiles.isEmpty())
        return;
    QVector<EmbeddedFile> oldFiles;
    // After the swap the member is empty and oldFiles holds the former entries, so an index still
    // stored in an object refers to oldFiles until that object has been handled.
    oldFiles.swap(embeddedFiles);
    XmlNode gallery = xmlTree.child("gallery");
    for (int i = 0; i < galleryObjects.size(); ++i)
        AdjustZipIndex(galleryObjects.at(i), oldFiles, gallery.child(i));
    // Model and tree are walked side by side by position: stave h pairs with child h, voice v with
    // child v, and so on. The tree must therefore be in step with the model before this runs.
    const auto walkSystem = [&](const ::System* system, XmlNode staves) {
        for (int h = 0; h < system->NStaves(); ++h) {
            const Stave* stave = system->GetStave(h);
            XmlNode voices = staves.child(h).child("voices");
            for (int v = 0; v < stave->NVoices(); ++v) {
                const VozOvudo* voice = stave->GetVoice(v);
                XmlNode objs = voices.child(v).child("noteObjects");
                for (int j = 0; j < voice->objects.size(); ++j) {
                    const NoteObj* obj = voice->objects.at(j);
                    if (!obj->DrawObjs())
                        continue;
                    XmlNode drawObjs = objs.child(j).child("drawObjects");
                    for (int k = 0; k < obj->DrawObjs()->size(); ++k)
                        AdjustZipIndex(obj->DrawObjs()->at(k), oldFiles, drawObjs.child(k));
                }
            }
        }
    };
    if (pageObjectsSystem && scoreWalksHasDrawObjs(pageObjectsSystem)) {
        // The drawing objects of the page hang on one background object, the first in the first
        // voice. It may be null, which the loop condition covers.
        const NoteObj* background = pageObjectsSystem->GetStave(0)->GetVoice(0)->GetNoteObj(0);
        XmlNode pageObjects = xmlTree.child("pageObjects");
        for (int i = 0; background && i < background->NDrawObjs(); ++i)
            AdjustZipIndex(background->GetDrawObj(i), oldFiles, pageObjects.child(i));
    }
    for (int c = 0; c < systems.size(); ++c)
        walkSystem(systems.at(c), SystemNode(c).child("staves"));
}

// Clears the entry in place and keeps its slot, because other objects refer to files by position:
// when entry 1 of 3 is released, an object with index 2 still finds its own. Setting the index to
// -1 makes a second call for the same object do nothing.
void Score::ReleaseEmbeddedFile(DrawObj* obj)
{
    if (!obj)
        return;
    const int k = obj->embeddedFileIndex;
    if (obj->IsMemFileObj() && k >= 0 && k < embeddedFiles.size()) {
        ClearEmbeddedEntry(embeddedFiles[k]);
        obj->embeddedFileIndex = -1;
    }
}

void Score::ReleaseEmbeddedFiles(DrawObjList& list)
{
    for (DrawObj* obj : qAsConst(list))
        ReleaseEmbeddedFile(obj);
}

void Score::ReleaseEmbeddedFilesOfObj(NoteObj* obj)
{
    if (obj && obj->DrawObjs())
        ReleaseEmbeddedFiles(*obj->DrawObjs());
}

void Score::ReleaseEmbeddedFilesOfVoice(VozOvudo* voice)
{
    for (NoteObj* obj : qAsConst(voice->objects))
        ReleaseEmbeddedFilesOfObj(obj);
}

void Score::ReleaseEmbeddedFilesOfStave(Stave* stave)
{
    for (VozOvudo* voice : qAsConst(stave->voices))
        ReleaseEmbeddedFilesOfVoice(voice);
}

// An index without a system is ignored. ReleaseAllEmbeddedFiles also passes -1, the index under
// which UpdateNoteObjNodeAt handles the page objects.
void Score::ReleaseEmbeddedFilesOfSystem(int index)
{
    if (::System* system = System(index)) {
        for (Stave* stave : qAsConst(system->staves))
            ReleaseEmbeddedFilesOfStave(stave);
    }
}

// Both ends are included. With first greater than last nothing happens, which is how an empty
// score passes through as the range 0 to -1.
void Score::ReleaseEmbeddedFilesOfSystems(int first, int last)
{
    for (int i = first; i <= last; ++i)
        ReleaseEmbeddedFilesOfSystem(i);
}

void Score::ReleaseAllEmbeddedFiles()
{
    ReleaseEmbeddedFiles(galleryObjects);
    ReleaseEmbeddedFilesOfSystem(-1);
    ReleaseEmbeddedFilesOfSystems(0, systems.size() - 1);
}

// The counters are zeroed and counted afresh, so calling this again does not add up. Two staves on
// one layout, with 2 voices and 1 voice, leave 2 in the first slot and 1 in the second.
void Score::CountStaveLayoutUsage()
{
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        for (qint16& c : layout.StaveLayout(i)->voiceUsage)
            c = 0;
    }
    for (const ::System* system : qAsConst(systems)) {
        for (const Stave* stave : system->staves) {
            // A stave whose layout index lies beyond the table has no counters to add to and is
            // passed over.
            if (stave->layoutIndex >= layout.NStaveLayouts())
                continue;
            CStaveLayout* sl = layout.StaveLayout(stave->layoutIndex);
            // Counters exist for the first voice slots only; later voices are not counted.
            const int n = qMin(stave->NVoices(), int(CStaveLayout::NVoiceSlots));
            for (int k = 0; k < n; ++k)
                ++sl->voiceUsage[k];
        }
    }
}

// Covers the systems in the list only; the separate page-objects system is not visited. The same
// holds for RecountDrawObjRanges.
void Score::PrepareBarlineDrawObjs()
{
    for (::System* system : qAsConst(systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices))
                voice->MoveBarlineDrawObjs();
        }
    }
}

void Score::RecountDrawObjRanges()
{
    for (::System* system : qAsConst(systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices))
                voice->RecountDrawObjRanges();
        }
    }
}
