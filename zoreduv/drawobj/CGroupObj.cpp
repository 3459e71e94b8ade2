#include "drawobj/CGroupObj.h"

#include "base/PyDict.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/GroupItemLinks.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"

#include <QCoreApplication>

namespace {

const int kGroupHintChordSymbol = 11;
const int kGroupHintChordDiagram = 16;

void groupCountScopeLoss(const DrawObj& obj)
{
    if (obj.anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

} // namespace

CGroupObj::CGroupObj(NoteObj* note)
{
    owner = note;
}

CGroupObj::~CGroupObj()
{
    members.Clear(true);
}

QString CGroupObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Gruppe");
}

void CGroupObj::AddMember(DrawObj* obj)
{
    if (obj)
        members.append(obj);
}

DrawObjList CGroupObj::AllMembers() const
{
    DrawObjList all = members;
    for (DrawObj* m : members)
        if (m->IsGroup())
            all += static_cast<CGroupObj*>(m)->AllMembers();
    return all;
}

DrawObjList CGroupObj::TakeMembers()
{
    DrawObjList taken = members;
    members.clear();
    return taken;
}

// ---- stored forms ----------------------------------------------------------------------------

void CGroupObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(point, ar);
    if (ar.isStoring()) {
        for (DrawObj* m : qAsConst(members))
            if (!m->IsStorable(false, -1))
                addLostFeature();
        groupCountScopeLoss(*this);
    }
    members.Serialize(ar, nullptr);
    if (!ar.isStoring())
        SetOwner(nullptr);
}

int CGroupObj::ReadZRDX(XmlNode element, ZipIndex* archive)
{
    members.Clear(true);
    const bool failed = members.ReadZRDX(element, archive, nullptr, nullptr);
    if (failed || members.isEmpty()) {
        logElementReadError(1, element);
        return 1;
    }
    return 0;
}

bool CGroupObj::WriteZRDX(XmlNode drawObj, ZipIndex* archive)
{
    members.WriteZRDX(drawObj, archive, "group", -1);
    groupCountScopeLoss(*this);
    return true;
}

bool CGroupObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    QVector<PyObject*> entries;
    if (scriptDictObjectList(dict, "items", entries)) {
        if (entries.isEmpty())
            return false;
        for (PyObject* entry : qAsConst(entries)) {
            const QString type = scriptDictTypeName(entry);
            if (type.isEmpty())
                continue;
            DrawObj* obj = CreateDrawObj(type);
            if (!obj)
                continue;
            obj->ReadPyDict(entry);
            members.append(obj);
        }
    }
    SetAnchorMode(anchorMode);
    return true;
}

PyObject* CGroupObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("group"));
    WriteBasicDict(dict);
    QVector<PyObject*> entries;
    for (const DrawObj* m : members)
        entries.append(m->WritePyDict());
    scriptDictSetObjectList(dict, "items", entries);
    return dict;
}

DrawObj* CGroupObj::Clone() const
{
    auto* copy = new CGroupObj(owner);
    copy->CopyCommon(*this);
    copy->point = point;
    for (const DrawObj* m : members)
        copy->members.append(m->Clone());
    return copy;
}

// ---- geometry ------------------------------------------------------------------------------

QPoint CGroupObj::GetPos1() const
{
    return members.isEmpty() ? QPoint(0, 0) : members.first()->GetPos1();
}

void CGroupObj::SetPos1(const QPoint& p)
{
    if (members.isEmpty())
        return;
    MoveBy(ScaleToStave(p - members.first()->GetPos1()));
}

void CGroupObj::SetOwner(NoteObj* note)
{
    owner = note;
    for (DrawObj* m : qAsConst(members))
        m->SetOwner(note);
}

void CGroupObj::SetAnchorMode(const AnchorMode& mode)
{
    anchorMode = mode;
    for (DrawObj* m : qAsConst(members))
        m->SetAnchorMode(mode);
}

void CGroupObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    groupObjCreateItem(this, context, offset);
}

TrackerItem* CGroupObj::CreateTracker()
{
    return groupObjCreateTracker(this, false);
}

bool CGroupObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    int x = 0, y = 0;
    if (!groupObjTrackerTopLeft(tracker, view, x, y))
        return false;
    QRect r;
    BoundingRect(r, view);
    MoveBy(QPoint(x, y) - r.topLeft());
    return true;
}

void CGroupObj::BoundingRect(QRect& out, QObject* view) const
{
    out = QRect();
    for (const DrawObj* m : members) {
        QRect r;
        m->BoundingRect(r, view);
        out = out.isNull() ? r : out.united(r);
    }
}

void CGroupObj::MoveBy(const QPoint& sceneOffset)
{
    for (DrawObj* m : qAsConst(members))
        m->MoveBy(sceneOffset);
}

void CGroupObj::RestoreGeometry(const DrawObj& start)
{
    const auto* s = dynamic_cast<const CGroupObj*>(&start);
    if (!s || s->members.size() != members.size())
        return;
    for (int i = 0; i < members.size(); ++i) {
        if (members.at(i) && s->members.at(i))
            members.at(i)->RestoreGeometry(*s->members.at(i));
    }
}

bool CGroupObj::Ungroup()
{
    return owner && owner->UngroupDrawObj(this);
}

int CGroupObj::TransposeStepKind() const
{
    for (const DrawObj* m : members)
        if (const int kind = m->TransposeStepKind())
            return kind;
    return 0;
}

int CGroupObj::GetIndex() const
{
    for (const DrawObj* m : members)
        if (m->TransposeStepKind() != 0)
            return m->GetIndex();
    return 0;
}

bool CGroupObj::SetIndex(int index)
{
    for (DrawObj* m : qAsConst(members))
        if (m->TransposeStepKind() != 0)
            return m->SetIndex(index);
    return false;
}

bool CGroupObj::Contains(const DrawObj* other) const
{
    for (const DrawObj* m : members)
        if (m->Contains(other))
            return true;
    return other == this;
}

QVector<int> CGroupObj::SupportedPlacementHints() const
{
    return {kGroupHintChordDiagram, kGroupHintChordSymbol};
}

int CGroupObj::DefaultPlacementHint() const
{
    for (const DrawObj* m : AllMembers())
        if (m->objType() == TypeGuitar)
            return kGroupHintChordDiagram;
    return kGroupHintChordSymbol;
}

bool CGroupObj::IsStorable(bool xml, int writeMode) const
{
    for (const DrawObj* m : members)
        if (m->IsStorable(xml, writeMode))
            return true;
    return false;
}
