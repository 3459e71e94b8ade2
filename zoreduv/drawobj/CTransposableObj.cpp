/*
 * Holds one owned drawing object per chord root and lets the variant index pick the one that
 * stands for the whole. Questions about position, bounds, effective type and graphics items go to
 * the shown object, while moves, owner and anchor mode go to every filled slot, so that a change
 * of index finds the next object in the matching place. The stored forms differ in how they name
 * slots: XML writes the root name, while the archive and the script dictionary rely on order
 * alone. In all of them the form, 12 or 21, must be settled before the index is clamped to its
 * range.
 */
#include "drawobj/CTransposableObj.h"

#include "base/PyDict.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/DrawObjList.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/GroupItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The position in this table is the slot number, so the order must agree with CSlot: "C" stands at
// 8, "F" a fifth below at 7, "G" at 9.
const char* const kTransposableRootNames[CTransposableObj::SlotCount] = {
    "Fb", "Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#", "G#", "D#", "A#", "E#",
    "B#"};

void transposableCountScopeLoss(const DrawObj& obj)
{
    // A scope other than 0 counts as a lost feature in write modes up to 2. Both the archive and
    // the XML writer call this once per object.
    if (obj.anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

} // namespace

const char* CTransposableObj::RootName(int slot)
{
    // A slot out of range gives an empty string, not null, so the result can go straight into an
    // attribute.
    return slot >= 0 && slot < SlotCount ? kTransposableRootNames[slot] : "";
}

int CTransposableObj::SlotOfRootName(const char* name)
{
    // A null name skips the loop and gives -1, so ReadZRDX can pass a missing attribute directly.
    // The match is exact: "Bb" gives 6, "bb" gives -1.
    for (int i = 0; name && i < SlotCount; ++i)
        if (std::strcmp(name, kTransposableRootNames[i]) == 0)
            return i;
    return -1;
}

CTransposableObj::CTransposableObj(NoteObj* note)
{
    owner = note;
}

CTransposableObj::~CTransposableObj()
{
    for (DrawObj*& v : variants) {
        delete v;
        v = nullptr;
    }
}

QString CTransposableObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Transponierbares Objekt");
}

QString CTransposableObj::extraDescription() const
{
    return twelve ? QCoreApplication::translate("CTransposableObj", "(12 Stufen)")
                  : QCoreApplication::translate("CTransposableObj", "(21 Stufen)");
}

void CTransposableObj::SetVariant(int slot, DrawObj* obj)
{
    // Ownership passes even when the slot is refused: obj is deleted here and the caller must not
    // use it afterwards.
    if (slot < 0 || slot >= SlotCount) {
        delete obj;
        return;
    }
    // The old object goes first, so obj must not be the one already in this slot. A null obj just
    // empties the slot.
    delete variants[slot];
    variants[slot] = obj;
}

DrawObj* CTransposableObj::Variant(int slot) const
{
    return slot >= 0 && slot < SlotCount ? variants[slot] : nullptr;
}

DrawObj* CTransposableObj::Shown() const
{
    // Index 0 shows slot 8 (C), index -3 slot 5 (Eb).
    return Variant(variantIndex + CSlot);
}

int CTransposableObj::effObjType() const
{
    const DrawObj* shown = Shown();
    return shown ? shown->effObjType() : int(TypeTransposable);
}

DrawObj* CTransposableObj::EffObj()
{
    DrawObj* shown = Shown();
    return shown ? shown->EffObj() : this;
}

bool CTransposableObj::SetIndex(int index)
{
    // Refuses an index outside the form and keeps the old one, where the readers and setProps
    // clamp instead. An empty slot within the range is accepted.
    if (index < MinIndex() || index > MaxIndex())
        return false;
    variantIndex = index;
    return true;
}

// ---- stored forms ----------------------------------------------------------------------------

void CTransposableObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(point, ar);
    quint8 count = twelve ? 12 : 21;
    archiveByte(count, ar);
    DrawObjList list;
    if (ar.isStoring()) {
        // No slot numbers are stored and empty slots are skipped, so the reader can restore the
        // slots only from a completely filled form, which is what IsStorable demands.
        for (int s = FirstSlot(); s <= LastSlot(); ++s)
            if (variants[s])
                list.append(variants[s]);
        list.Serialize(ar, nullptr);
        transposableCountScopeLoss(*this);
    } else {
        // Must come before the loop, since FirstSlot and LastSlot depend on it. Any count other
        // than 12 means the 21 form.
        twelve = count == 12;
        list.Serialize(ar, nullptr);
        for (int i = 0; i < list.size(); ++i) {
            const int slot = FirstSlot() + i;
            // Entries beyond the last slot have nothing to own them and are deleted.
            if (slot <= LastSlot())
                SetVariant(slot, list.at(i));
            else
                delete list.at(i);
        }
        SetOwner(nullptr);
    }
    qint32 index = variantIndex;
    archiveCompactInt(index, ar);
    // A stored index of 9 in the 12 form becomes 7, the C# slot.
    if (!ar.isStoring())
        variantIndex = qBound(MinIndex(), int(index), MaxIndex());
}

int CTransposableObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    const int shown = SlotOfRootName(element.getAttribute("base"));
    if (shown < 0) {
        XmlAttr::reportLackingAttribute(element, "base", nullptr);
        return 1;
    }
    variantIndex = shown - CSlot;
    int d = 0;
    for (XmlNode frame = element.firstChild("drawObj"); !frame.isEmpty(); frame = frame.nextSibling("drawObj")) {
        ++d;
        const char* base = frame.getAttribute("base");
        if (!base) {
            XmlAttr::reportLackingAttribute(frame, "base", nullptr);
            logElementReadError(d, element);
            return 1;
        }
        const int slot = SlotOfRootName(base);
        // An unknown root name only skips its frame, whereas a missing one above ends the reading
        // with an error.
        if (slot < 0)
            continue;
        DrawObj* last = nullptr;
        int f = 0;
        for (XmlNode kind = frame.firstChild(); !kind.isEmpty(); kind = kind.nextSibling()) {
            ++f;
            if (std::strcmp(kind.name(), "basic") == 0) {
                // A "basic" element belongs to the object read just before it in the same frame;
                // with none before it, it is ignored.
                if (last && last->ReadBasic(kind) != 0) {
                    logElementReadError(f, frame);
                    return 1;
                }
                continue;
            }
            DrawObj* obj = CreateDrawObj(QString::fromUtf8(kind.name()));
            if (!obj) {
                logElementReadError(f, kind);
                logElementReadError(d, element);
                return 1;
            }
            obj->ReadZRDX(kind, archive);
            // A second object in one frame replaces and deletes the first, so last has to move on
            // at once.
            SetVariant(slot, obj);
            last = obj;
        }
    }
    // The XML carries no count: an empty Fb slot is taken as the 12 form. The index may then lie
    // outside it, so a base of "Fb" (-8) is clamped to -4, Ab.
    twelve = variants[0] == nullptr;
    if (twelve)
        variantIndex = qBound(MinIndex(), variantIndex, MaxIndex());
    return 0;
}

bool CTransposableObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    XmlNode e = drawObj.addChild("transposable");
    e.addAttribute("base", RootName(variantIndex + CSlot));
    for (int s = FirstSlot(); s <= LastSlot(); ++s) {
        if (!variants[s])
            continue;
        XmlNode frame = e.addChild("drawObj");
        frame.addAttribute("base", RootName(s));
        // Content goes before the basic data because ReadZRDX applies "basic" to the object it has
        // already created.
        variants[s]->WriteZRDX(frame, archive);
        variants[s]->WriteBasic(frame);
    }
    transposableCountScopeLoss(*this);
    return true;
}

bool CTransposableObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    QVector<PyObject*> entries;
    if (scriptDictObjectList(dict, "items", entries)) {
        // Exactly 12 entries select the 12 form, whose first entry goes to slot 4; any other
        // number fills from slot 0. Without a list, form and variants stay as they are.
        twelve = entries.size() == 12;
        // A list longer than the form's slots has no place for its surplus.
        for (int i = 0; i < entries.size(); ++i) {
            const int slot = (twelve ? 4 : 0) + i;
            if (slot >= SlotCount)
                break;
            const QString type = scriptDictTypeName(entries.at(i));
            // Skipped entries still use up their position, so those after them keep their slots.
            if (type.isEmpty())
                continue;
            DrawObj* obj = CreateDrawObj(type);
            if (!obj)
                continue;
            obj->ReadPyDict(entries.at(i));
            SetVariant(slot, obj);
        }
    }
    qint64 index = 0;
    scriptDictInteger(dict, "nRefNote", index);
    variantIndex = qBound(MinIndex(), int(index), MaxIndex());
    // Hands this object's own mode on to the variants, which were created after it was read.
    SetAnchorMode(anchorMode);
    return true;
}

PyObject* CTransposableObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("transposable"));
    WriteBasicDict(dict);
    DictSetInt(dict, "nRefNote", variantIndex);
    QVector<PyObject*> entries;
    // ReadPyDict tells the form from the number of entries, so a full form comes back unchanged.
    for (int s = FirstSlot(); s <= LastSlot(); ++s)
        if (variants[s])
            entries.append(variants[s]->WritePyDict());
    scriptDictSetObjectList(dict, "items", entries);
    return dict;
}

DrawObj* CTransposableObj::Clone() const
{
    auto* copy = new CTransposableObj(owner);
    copy->anchorMode = anchorMode;
    copy->flags = flags;
    copy->variantIndex = variantIndex;
    copy->tag = tag;
    copy->twelve = twelve;
    copy->point = point;
    // Copies all 21 slots, not just those of the form, each as a deep copy owned by the new
    // object.
    for (int s = 0; s < SlotCount; ++s)
        if (variants[s])
            copy->variants[s] = variants[s]->Clone();
    return copy;
}

// ---- geometry and placement ----------------------------------------------------------------

QPoint CTransposableObj::GetPos1() const
{
    const DrawObj* shown = Shown();
    return shown ? shown->GetPos1() : QPoint(0, 0);
}

void CTransposableObj::SetPos1(const QPoint& p)
{
    // Moves by the difference instead of setting the position, so all variants shift alike and
    // keep their offsets to each other. MoveBy takes scene units, hence the scaling. Without a
    // shown object nothing happens.
    const DrawObj* shown = Shown();
    if (shown)
        MoveBy(ScaleToStave(p - shown->GetPos1()));
}

void CTransposableObj::SetOwner(NoteObj* note)
{
    owner = note;
    for (DrawObj* v : variants)
        if (v)
            v->SetOwner(note);
}

void CTransposableObj::SetAnchorMode(const AnchorMode& mode)
{
    anchorMode = mode;
    for (DrawObj* v : variants)
        if (v)
            v->SetAnchorMode(mode);
}

TrackerItem* CTransposableObj::CreateTracker()
{
    return groupObjCreateTracker(this, true);
}

bool CTransposableObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    int x = 0, y = 0;
    if (!groupObjTrackerTopLeft(tracker, view, x, y))
        return false;
    QRect r;
    BoundingRect(r, view);
    // The offset runs from the present top left to the tracker's: from (100, 50) to (130, 40)
    // moves by (30, -10).
    MoveBy(QPoint(x, y) - r.topLeft());
    return true;
}

void CTransposableObj::BoundingRect(QRect& out, QObject* view) const
{
    const DrawObj* shown = Shown();
    if (shown)
        shown->BoundingRect(out, view);
    else
        out = QRect();
}

void CTransposableObj::MoveBy(const QPoint& sceneOffset)
{
    for (DrawObj* v : variants)
        if (v)
            v->MoveBy(sceneOffset);
}

void CTransposableObj::RestoreGeometry(const DrawObj& start)
{
    const auto* s = dynamic_cast<const CTransposableObj*>(&start);
    if (!s)
        return;
    // Restores slot by slot, and only where both objects have a variant. A start of another type
    // changes nothing.
    for (size_t i = 0; i < variants.size(); ++i) {
        if (variants[i] && s->variants[i])
            variants[i]->RestoreGeometry(*s->variants[i]);
    }
}

bool CTransposableObj::Contains(const DrawObj* other) const
{
    // Searches the hidden variants too, not just the shown one.
    for (const DrawObj* v : variants)
        if (v && v->Contains(other))
            return true;
    return other == this;
}

int CTransposableObj::AdjustToNotes(int mode, int* side)
{
    if (mode == 0)
        return 0;
    // A null side or 0 means the default side. The side the shown object settles on is passed back
    // to the caller.
    int localSide = side ? *side : 0;
    if (localSide == 0)
        localSide = DefaultSide();
    DrawObj* shown = Shown();
    if (!shown)
        return 0;
    const QPoint before = shown->GetPos1();
    const int result = shown->AdjustToNotes(mode, &localSide);
    if (side)
        *side = localSide;
    // Only the shown object is fitted to the notes. The others follow by the same shift, converted
    // to scene units; shown is left out because it has already moved.
    const QPoint moved = shown->GetPos1() - before;
    if (!moved.isNull()) {
        const QPoint scene = ScaleToStave(moved);
        for (DrawObj* v : variants)
            if (v && v != shown)
                v->MoveBy(scene);
    }
    return result;
}

QVector<int> CTransposableObj::SupportedPlacementHints() const
{
    return {16, 11};
}

int CTransposableObj::DefaultPlacementHint() const
{
    const DrawObj* shown = Shown();
    // Any default of the shown object other than 16 becomes 11, so the answer is one of the two
    // supported hints.
    return shown && shown->DefaultPlacementHint() == 16 ? 16 : 11;
}

bool CTransposableObj::IsStorable(bool xml, int writeMode) const
{
    // One empty slot in the form's range is enough to make the whole object unstorable.
    for (int s = FirstSlot(); s <= LastSlot(); ++s)
        if (!variants[s] || !variants[s]->IsStorable(xml, writeMode))
            return false;
    return true;
}

void CTransposableObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.transp.twelveSteps = twelve ? 1 : 0;
    props.transp.refNote = variantIndex;
}

void CTransposableObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    // The tristate value leaves the index alone. The form itself is reported by getProps but not
    // changed here.
    if (props.transp.refNote != DrawObjPropsTransp::_REFNOTE_TRISTATE)
        variantIndex = qBound(MinIndex(), props.transp.refNote, MaxIndex());
}

QGraphicsItem* CTransposableObj::ItemAt(QObject* viewKey, int part) const
{
    const DrawObj* shown = Shown();
    // Hidden variants are not consulted, so an empty shown slot means no item.
    return shown ? shown->ItemAt(viewKey, part) : nullptr;
}

QGraphicsItem* CTransposableObj::Item(QObject* viewKey) const
{
    const DrawObj* shown = Shown();
    return shown ? shown->Item(viewKey) : nullptr;
}

QList<QGraphicsItem*> CTransposableObj::Items(QObject* viewKey) const
{
    const DrawObj* shown = Shown();
    return shown ? shown->Items(viewKey) : QList<QGraphicsItem*>();
}
