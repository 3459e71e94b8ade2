#pragma once

#include "drawobj/DrawObj.h"

#include <array>

// One ready-made drawing object per root spelling of a chord symbol; it shows
// the one of the current reference root. 21 variants (the roots from Fb to
// B# on the line of fifths, C in slot 8) or 12 (slots 4 to 15, Ab to C#).
// The variant index selects the shown slot: slot = index + 8.
class ZOREDUV_EXPORT CTransposableObj : public DrawObj
{
public:
    static constexpr int SlotCount = 21;
    static constexpr int CSlot = 8;
    // The root name of each slot, as the score file names it.
    static const char* RootName(int slot);
    static int SlotOfRootName(const char* name);

    explicit CTransposableObj(NoteObj* note = nullptr);
    ~CTransposableObj() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeTransposable; }
    int effObjType() const override;
    DrawObj* EffObj() override;
    QString description() const override;
    QString extraDescription() const override;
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
    int TransposeStepKind() const override { return twelve ? 1 : 2; }
    // Takes only a variant index of the form's range (-4..7 or -8..12).
    bool SetIndex(int index) override;
    bool Contains(const DrawObj* other) const override;
    int AdjustToNotes(int mode, int* side) override;
    QVector<int> SupportedPlacementHints() const override;
    int DefaultPlacementHint() const override;
    bool IsStorable(bool xml, int writeMode) const override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;
    QGraphicsItem* ItemAt(QObject* viewKey, int part) const override;
    QGraphicsItem* Item(QObject* viewKey) const override;
    QList<QGraphicsItem*> Items(QObject* viewKey) const override;

    // Stores obj in slot (0 to 20), deleting what was there; the object takes ownership.
    void SetVariant(int slot, DrawObj* obj);
    DrawObj* Variant(int slot) const;
    // The object in slot index + 8; null when that slot is empty.
    DrawObj* Shown() const;
    int FirstSlot() const { return twelve ? 4 : 0; }
    int LastSlot() const { return twelve ? 15 : 20; }
    int MinIndex() const { return FirstSlot() - CSlot; }
    int MaxIndex() const { return LastSlot() - CSlot; }

    std::array<DrawObj*, SlotCount> variants{};   // owned
    bool twelve = false;
    QPoint point;   // only the legacy record carries it
};
