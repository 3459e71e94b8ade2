// Placeholder of the voices, staves and systems until the voices issue builds
// them: the constructors that a score's page-objects system and a new score
// need, the destructor and drag-bar notifications of a stave and inserting an
// object into a voice. The voices issue replaces this whole file.
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include "model/ClefObj.h"
#include "model/NoteObj.h"

VozOvudo::VozOvudo(Stave* owner)
    : stave(owner)
{
    fonts.resize(1);
}

void VozOvudo::InsertElem(NoteObj* obj, int i)
{
    for (NoteObj* o = obj; o; o = o->LinkedObj())
        o->voice = this;
    if (i < 0 || i > objects.size())
        objects.append(obj);
    else
        objects.insert(i, obj);
}

Stave::Stave(System* owner, bool withClef)
    : system(owner)
{
    auto* voice = new VozOvudo(this);
    voices.append(voice);
    activeVoice = 0;
    if (withClef)
        voice->InsertElem(new ClefObj(Clef::createTreble()), -1);
}

Stave::~Stave()
{
    qDeleteAll(voices);
    voices.clear();
    // The scenes own these items.
    staveItems.clear();
    nameItems.clear();
    sizeBarItems.clear();
    sizeSepItems.clear();
}

namespace {

// Drops every entry of a view-keyed item map that holds the item.
template <typename Item>
void modelShellForgetItem(QMap<QObject*, Item*>& map, Item* item)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.value() == item)
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

void Stave::itemDestroyed(StaveSizeBarItem* item)
{
    modelShellForgetItem(sizeBarItems, item);
}

void Stave::itemDestroyed(StaveSizeSepItem* item)
{
    modelShellForgetItem(sizeSepItems, item);
}

System::System(Score* owner, int systemKind)
    : score(owner), kind(qint8(systemKind))
{
    if (systemKind == KindNormal) {
        staves.append(new Stave(this, true));
        CalcStavePositions();
    } else if (systemKind == KindPageObjects) {
        staves.insert(0, new Stave(this, false));
    }
}
