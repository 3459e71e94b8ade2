// The gallery's listing and its changes, each one undo step of the score.
#include "layout/ZoreduvGallery.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdGallery.h"

#include <algorithm>

ZoreduvGallery::ZoreduvGallery(Score* score)
    : m_score(score)
{
}

ZoreduvGallery::~ZoreduvGallery() = default;

int ZoreduvGallery::numObjs() const
{
    return m_score->galleryObjects.size();
}

// An index outside the list gives null.
ZoreduvDrawObj* ZoreduvGallery::obj(int i) const
{
    const DrawObj* object = m_score->galleryObjects.value(i, nullptr);
    return object ? object->Wrapper() : nullptr;
}

QVector<ZoreduvDrawObj*> ZoreduvGallery::objs() const
{
    return m_score->galleryObjects.Wrappers();
}

QString ZoreduvGallery::objName(int i) const
{
    return m_score->galleryNames.value(i);
}

QStringList ZoreduvGallery::objNames() const
{
    return m_score->galleryNames;
}

// The name list may be shorter than the object list. With 5 objects and 3 names this appends "G4"
// and "G5", numbered from 1.
void ZoreduvGallery::completeNames()
{
    QStringList& names = m_score->galleryNames;
    while (names.size() < m_score->galleryObjects.size())
        names.append(QStringLiteral("G%1").arg(names.size() + 1));
}

// Every change to the gallery goes through here. The command is created before change() runs and
// added after it, so change must do all its work before returning. Callers check their arguments
// first, since reaching this point always closes an undo step and emits si_changed.
void ZoreduvGallery::runStep(const QString& stepName, const std::function<void()>& change)
{
    m_score->prepareDocChange(true, false);
    auto* command = new CmdGallery(m_score);
    change();
    m_score->UpdateGalleryNode(nullptr);
    m_score->AddCommand(command);
    // A gallery change redraws no page.
    m_score->CloseUndoCmd(stepName, 0, -1, 0);
    emit si_changed();
}

ZoreduvDrawObj* ZoreduvGallery::insertObj(const ZoreduvDrawObj* object, const QString& name, const QString& stepName)
{
    if (!object || !object->drawObj())
        return nullptr;
    DrawObj* copy = object->drawObj()->Clone();
    copy->SetOwner(nullptr);
    runStep(stepName.isEmpty() ? tr("Objekt in Galerie einfügen") : stepName, [&]() {
        // Without this the new name could land at a lower index than its object: with 3 objects
        // and 1 name it would become the name of the second object.
        completeNames();
        m_score->galleryObjects.append(copy);
        m_score->galleryNames.append(name);
    });
    return copy->Wrapper();
}

// Moves the chosen objects as one block, in ascending index order whatever the order of indices.
// An index out of range or given twice rejects the whole call.
bool ZoreduvGallery::moveObjs(const QVector<int>& indices, int target, int* newTarget)
{
    if (indices.isEmpty())
        return false;
    const int count = numObjs();
    QVector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.first() < 0 || sorted.last() >= count || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;

    // The new order as old indices: the taken ones out from the highest down,
    // then in at the target, lowered by the taken ones before it.
    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    // target is a gap in the old order, so count means the end. With 5 objects, indices 1 and 3
    // and target 4, both taken objects lie before the gap and at drops to 2; the new order is 0,
    // 2, 1, 3, 4.
    int at = qBound(0, target, count);
    for (int k = sorted.size() - 1; k >= 0; --k) {
        order.remove(sorted.at(k));
        if (sorted.at(k) < at)
            --at;
    }
    for (int k = 0; k < sorted.size(); ++k)
        order.insert(at + k, sorted.at(k));
    bool same = true;
    for (int i = 0; i < count && same; ++i)
        same = order.at(i) == i;
    // A move that changes nothing creates no undo step and leaves newTarget unset.
    if (same)
        return false;
    // Set before runStep(), so the value is already there when si_changed is emitted.
    if (newTarget)
        *newTarget = at;
    runStep(tr("Galerie-Objekt(e) umordnen"), [&]() {
        completeNames();
        // The old order is read from copies, because the loop overwrites positions it still has to
        // read.
        const DrawObjList objects = m_score->galleryObjects;
        const QStringList names = m_score->galleryNames;
        for (int i = 0; i < count; ++i) {
            m_score->galleryObjects[i] = objects.at(order.at(i));
            m_score->galleryNames[i] = names.at(order.at(i));
        }
    });
    return true;
}

void ZoreduvGallery::removeObjs(const QVector<int>& indices)
{
    if (indices.isEmpty())
        return;
    QVector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    // Repeated indices are merged here, not rejected as in moveObjs().
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.first() < 0 || sorted.last() >= numObjs())
        return;
    runStep(tr("Galerie-Objekt(e) löschen"), [&]() {
        // Going from the highest index down keeps the remaining indices valid. The embedded file
        // is released while the object is still in the list.
        for (int k = sorted.size() - 1; k >= 0; --k) {
            const int i = sorted.at(k);
            m_score->ReleaseEmbeddedFile(m_score->galleryObjects.at(i));
            m_score->galleryObjects.RemoveAt(i, true);
            if (i < m_score->galleryNames.size())
                m_score->galleryNames.removeAt(i);
        }
    });
}

void ZoreduvGallery::renameObj(int i, const QString& name)
{
    if (i < 0 || i >= numObjs() || objName(i) == name)
        return;
    runStep(tr("Galerie-Objekt umbenennen"), [&]() {
        // Fills the list up so that index i exists even if the object had no name yet.
        completeNames();
        m_score->galleryNames[i] = name;
    });
}
