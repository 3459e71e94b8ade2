#pragma once

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "base/TTime.h"
#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <QMap>
#include <QPoint>

class CGroupObj;
class DrawObj;
class DrawObjList;
class ItemBuildContext;
class QGraphicsItem;
class QObject;
class StreamArchive;
class TPos;
class VozOvudo;
class ZipIndex;

// Abstract base of everything that stands in a voice: clefs, keys, meters, barlines, chords, rests and harmonies.
class ZOREDUV_EXPORT NoteObj
{
public:
    // Type codes returned by Type().
    enum ObjType {
        TypeRest = 0,
        TypeChord = 1,
        TypeClef = 2,
        TypeKey = 3,
        TypeMeter = 4,
        TypeExplicitBarline = 5,
        TypeImplicitBarline = 6,
        TypePageBackground = 7,
        TypeHarmony = 8
    };

    NoteObj() = default;
    NoteObj(const NoteObj&) = delete;
    NoteObj& operator=(const NoteObj&) = delete;

    // Deletes the drawing objects with their list and the linked chain, then lets every scene item forget the object.
    virtual ~NoteObj()
    {
        DeleteDrawObjs();
        DeleteLinkedChain();
        DetachItems();
    }

    // Virtual operations, in slot order.
    virtual void Serialize(StreamArchive& ar);
    virtual int ReadZRDX(XmlNode element, ZipIndex* source) = 0;
    virtual int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) = 0;
    virtual NoteObj* Clone() const = 0;
    virtual int Type() const = 0;
    virtual bool IsDurational() const;
    virtual bool IsChord() const;
    virtual bool IsRest() const;
    virtual bool IsHarmony() const;
    virtual bool IsFiller() const;
    virtual bool IsNote() const;
    virtual bool IsMusical() const;
    virtual bool IsEqual(const NoteObj* other) const;
    virtual QPoint GetXRefPoint(const DrawObj* drawObj) const;
    virtual int GetAccidentalsDx() const;
    virtual int GetXCenter() const;
    virtual int GetXLeft() const;
    virtual int GetXRight() const;
    virtual void Transpose(int semitones);
    virtual int XPos(bool withShift = true, bool manualOnly = false) const;
    virtual int DxLeft() const;
    virtual int DxRight() const;
    virtual int DxLeftSpace() const;
    virtual int DxRightSpace() const;
    virtual int Order() const;
    virtual TTime Duration() const;
    virtual void DoCreateItem(ItemBuildContext& context) = 0;
    virtual void DoCreateLyricItems(ItemBuildContext& context);
    virtual int AdjustDrawObjs();
    virtual void RecalcMetrics();
    virtual bool hasLyrics() const;

    // Switches of the item creation that follows: drawing objects behind the notes, the notes' own
    // items, drawing objects in front (defaults false, true, true).
    static void SetItemPasses(bool drawObjsBehind, bool noteItems, bool drawObjsFront);
    static bool ItemPassBehind() { return itemPassBehind; }
    static bool ItemPassNotes() { return itemPassNotes; }
    static bool ItemPassFront() { return itemPassFront; }

    // Factory by type code.
    static NoteObj* CreateByType(int type);

    // Position in the voice and in the score.
    int FindIndex() const;
    int IVoice() const;
    void GetPos(TPos& pos, int extra = 0) const;
    QPoint Pos() const;

    // Scene items built for this object, by view key.
    QGraphicsItem* findItem(QObject* viewKey) const;

    // Chain of attached objects (implicit barlines standing after this object).
    NoteObj* LinkedObj() const { return linkedObj; }
    void SetLinkedObj(NoteObj* obj);
    void DeleteLinkedObj();
    void DeleteLinkedChain();
    void DetachItems();

    // Drawing objects anchored to this object.
    DrawObjList* DrawObjs() const { return drawObjects; }
    int NDrawObjs() const;
    DrawObj* GetDrawObj(int i) const;
    int DrawObjIndex(const DrawObj* drawObj) const;
    int DrawObjMatching(const DrawObj* key) const;
    DrawObj* NextDrawObj(const DrawObj* current, bool backwards) const;
    void InsertDrawObj(DrawObj* drawObj, const int* pos = nullptr);
    void ReplaceDrawObj(int i, DrawObj* drawObj);
    bool RemoveDrawObj(const DrawObj* drawObj);
    bool UngroupDrawObj(CGroupObj* group);
    void CreateDrawObjList();
    bool DeleteDrawObjs();
    // Drawing objects the legacy stream can hold, and their list in that stream.
    int LegacyStorableDrawObjs() const;
    void SerializeLegacyDrawObjs(StreamArchive& ar);

    // Staff step of a diatonic pitch on the object's clef, downward positive.
    int StaffStep(int pitch, bool withStaveOffset) const;

    // Copies the base fields into a clone: the linked chain and the drawing
    // objects are cloned (the copies owned by target), the scene items are not.
    void CopyBaseTo(NoteObj* target) const;
    // New variant index of a transposable chord symbol moved by semitones:
    // the pitch class of the variant is looked up on the circle of fifths.
    static int TransposedVariantIndex(int variant, int semitones);

    // Fields, in this order.
    int x = 0;
    VozOvudo* voice = nullptr;
    TTime time;
    Clef clef;
    Key key;
    Meter meter;
    quint16 index = 0;
    NoteObj* linkedObj = nullptr;          // owned chain
    quint32 color = 0;                     // 0x00BBGGRR, 0 is black
    DrawObjList* drawObjects = nullptr;    // owned; null while there are none
    QMap<QObject*, QGraphicsItem*> items;  // not owned: the scenes own their items

private:
    static bool itemPassBehind;
    static bool itemPassNotes;
    static bool itemPassFront;
};
