// Placeholder of the voice and stave queries that the note objects call,
// until the voices and staves issues build them: the least forms, by plain
// search over the owner chain. Stem-direction suppression is taken as never
// in effect and a stave's line distance as the normal default. The voices
// issue replaces this whole file.
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include "document/Score.h"
#include "layout/CScoreLayout.h"
#include "model/DurationalObj.h"

#include <QDebug>

int VozOvudo::FindIndex() const
{
    const int i = stave ? stave->voices.indexOf(const_cast<VozOvudo*>(this)) : -1;
    if (i < 0)
        qWarning("VozOvudo::FindIndex(): Voice not found in Stave, returning -1");
    return i;
}

DurationalObj* VozOvudo::FirstDurationalObj() const
{
    for (NoteObj* o : objects) {
        if (o->IsDurational())
            return static_cast<DurationalObj*>(o);
    }
    return nullptr;
}

DurationalObj* VozOvudo::LastDurationalObj() const
{
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (objects.at(i)->IsDurational())
            return static_cast<DurationalObj*>(objects.at(i));
    }
    return nullptr;
}

DurationalObj* VozOvudo::LastDurationalInPreviousSystem() const
{
    const ::System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    if (!score)
        return nullptr;
    const int s = score->systems.indexOf(const_cast<::System*>(system));
    if (s <= 0)
        return nullptr;
    const int v = FindIndex();
    for (const Stave* other : qAsConst(score->systems.at(s - 1)->staves)) {
        if (other->layoutIndex != stave->layoutIndex)
            continue;
        return (v >= 0 && v < other->voices.size()) ? other->voices.at(v)->LastDurationalObj() : nullptr;
    }
    return nullptr;
}

bool VozOvudo::StemDirSuppressed() const
{
    return false;
}

CStaveLayout* Stave::Layout() const
{
    const Score* score = system ? system->score : nullptr;
    if (!score || layoutIndex >= score->layout.NStaveLayouts())
        return nullptr;
    return score->layout.StaveLayout(layoutIndex);
}

int Stave::LineDist() const
{
    return 180;
}
