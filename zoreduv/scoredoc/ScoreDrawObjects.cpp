// Walks of the score over its drawing objects, into the members of groups
// and the variants of transposable objects.
#include "scoredoc/Score.h"

#include "base/ZoreduvTools.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QDebug>

#include <climits>

void Score::AdjustZipIndex(DrawObj* obj, QVector<EmbeddedFile>& oldFiles, XmlNode node)
{
    if (obj->IsGroup()) {
        // Each member was written in a "drawObj" frame of the group's element, in order.
        const DrawObjList members = static_cast<CGroupObj*>(obj)->Members();
        XmlNode frames = node.child("group");
        for (int i = 0; i < members.size(); ++i)
            AdjustZipIndex(members.at(i), oldFiles, frames.child(i));
        return;
    }
    if (obj->objType() == DrawObj::TypeTransposable) {
        auto* transposable = static_cast<CTransposableObj*>(obj);
        XmlNode frames = node.child("transposable");
        int written = 0;
        for (int s = transposable->FirstSlot(); s <= transposable->LastSlot(); ++s)
            if (DrawObj* variant = transposable->Variant(s))
                AdjustZipIndex(variant, oldFiles, frames.child(written++));
        return;
    }
    if (!obj->IsMemFileObj())
        return;

    const int k = obj->embeddedFileIndex;
    if (k < 0 || k >= oldFiles.size()) {
        // An index past the old entries is as unusable as a missing one.
        qWarning("Score::AdjustZipIndex(): Problem mit MemFile-Objekt - darf eigentlich nicht sein!");
        embeddedFiles.append(EmbeddedFile());
    } else {
        embeddedFiles.append(oldFiles.at(k));
        ClearEmbeddedEntry(oldFiles[k]);
    }
    const int d = embeddedFiles.size() - 1;
    if (d != k)
        obj->AdjustZipIndex(d, embeddedFiles[d], node);
    nextEmbeddedNumber = d + 1;
}

void Score::AdjustAutoSlurs()
{
    for (::System* system : qAsConst(systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices)) {
                for (NoteObj* obj : qAsConst(voice->objects)) {
                    if (!obj->DrawObjs() || !obj->IsMusical())
                        continue;
                    for (DrawObj* drawObj : qAsConst(*obj->DrawObjs())) {
                        const int type = drawObj->objType();
                        // Slurs and brackets read without their points wait with x1 at INT_MIN.
                        if ((type == DrawObj::TypeSlur || type == DrawObj::TypeBracket)
                            && drawObj->GetPos1().x() == INT_MIN)
                            drawObj->AdjustToNotes(0, nullptr);
                    }
                }
            }
        }
    }
}
