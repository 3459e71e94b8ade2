#pragma once

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"

// A drawing object that owns other drawing objects and makes them behave as
// one: placed, moved, copied, stored and edited as a unit while each member
// keeps its own geometry. Groups nest. Chord symbols are groups of texts.
class ZOREDUV_EXPORT CGroupObj : public DrawObj
{
public:
    explicit CGroupObj(NoteObj* note = nullptr);
    ~CGroupObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeGroup; }
    QString description() const override;
    QPoint GetPos1() const override;
    void SetPos1(const QPoint& p) override;
    void SetOwner(NoteObj* note) override;
    void SetAnchorMode(const AnchorMode& mode) override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    bool IsGroup() const override { return true; }
    bool Ungroup() override;
    int TransposeStepKind() const override;
    int GetIndex() const override;
    bool SetIndex(int index) override;
    bool Contains(const DrawObj* other) const override;
    QVector<int> SupportedPlacementHints() const override;
    int DefaultPlacementHint() const override;
    bool IsStorable(bool xml, int writeMode) const override;

    // Appends an object; the group takes ownership.
    void AddMember(DrawObj* obj);
    DrawObjList Members() const { return members; }
    // The direct members in order, then for each member that is a group its
    // AllMembers (nested groups appear themselves too).
    DrawObjList AllMembers() const;
    // Hands the members over to the caller (in order); the group is left empty.
    DrawObjList TakeMembers();

    DrawObjList members;   // owned
    QPoint point;          // only the legacy record carries it
};
