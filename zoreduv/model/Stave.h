#pragma once

#include "base/Key.h"
#include "base/Meter.h"
#include "base/TTime.h"
#include "model/StaveSizeBarItemOwner.h"
#include "model/StaveSizeSepItemOwner.h"
#include "zoreduv_global.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QVector>

class CStaveLayout;
struct DeferredPlacement;
class ItemBuildContext;
class QGraphicsItem;
class QObject;
class StaveItem;
class StaveNameItem;
class StaveSizeBarItem;
class StaveSizeSepItem;
class StreamArchive;
class System;
class VozOvudo;
class XmlNode;
class ZipIndex;

// One staff of a system, carrying one or more voices.
class ZOREDUV_EXPORT Stave : public StaveSizeBarItemOwner, public StaveSizeSepItemOwner
{
public:
    // A stave of the given system with no voices; readers and clones fill it in.
    explicit Stave(System* owner) : system(owner) {}
    // The stave of a new system made from another system's stave (settings and one voice per voice).
    Stave(System* owner, const Stave& other);
    // A stave with exactly one empty voice, holding a treble clef when withClef is set.
    Stave(System* owner, bool withClef);
    Stave(const Stave&) = delete;
    Stave& operator=(const Stave&) = delete;
    // Deletes the voices, then detaches the scene items and drag handles without deleting them.
    ~Stave() override;

    void itemDestroyed(StaveSizeBarItem* item) override;
    void itemDestroyed(StaveSizeSepItem* item) override;

    // Voice list.
    int NVoices() const { return voices.size(); }
    VozOvudo* GetVoice(int i) const { return voices.at(i); }
    void InsertVoice(int i, VozOvudo* voice);
    VozOvudo* InsertVoiceWithSigns(int i, bool withSigns, bool fill);
    VozOvudo* RemoveVoice(int i);
    int FindIndex() const;
    void Join(Stave* other);
    void SplitVoices(const TTime& time, int order, Stave* target);

    // Voices shown in the live part extraction.
    bool IsVoiceSuppressed(int v) const;
    int NVoicesVisible() const;
    int VoiceNotSuppressedNext(int n) const;
    int VoiceNotSuppressedPrev(int n) const;
    int voiceLyricsSide(int v) const;
    bool HasLyricsBelow() const;
    // The stave is one of a shown two-stave brace: dir 1 asks whether it is the lower stave
    // (its partner directly above), -1 whether it is the upper one.
    bool HasBracePartner(int dir) const;
    bool isDeletable() const;

    // Geometry and layout.
    QPoint Pos() const;
    int IVoiceAt(int y) const;
    CStaveLayout* Layout() const;
    int LineDist() const;
    bool GetLinesRange(int& top, int& bottom, bool scaled) const;
    bool IsPercussion() const;
    bool ExternalBarsToNext() const;
    int ExtraDistTop() const;
    int ExtraDistBottom() const;
    int ContentTop() const;
    int ContentBottom() const;
    int ContentTopWithSystemItems(ItemBuildContext& context) const;
    void PrepareMusicFonts() const;
    // The two music fonts shared by the item builders (normal and small notes), set by PrepareMusicFonts.
    static const QFont& MusicFont(bool small);

    // Whether every voice has an object boundary at time (filler rests aside).
    bool IsTimeInVoices(const TTime& time) const;

    // The system's snaps over this stave's voices only: time moves back (forward)
    // to a boundary all of them share; the x returned is relative to the system
    // (INT_MAX when no voice has a boundary there).
    int SnapBackward(TTime& time, int& order) const;
    int SnapForward(TTime& time, int& order) const;

    // Scene items.
    // Pass 0: the drawing objects behind the notes.
    void CreateBehindItems(ItemBuildContext& context);
    // Pass 1: the name, the stave row and the voices' items.
    void CreateItems(ItemBuildContext& context);
    // Pass 2: the drawing objects in front of the notes and the lyrics, placed
    // by the stave placement. Step 1 collects the objects and runs the first
    // placement pass, handing on in deferred what the second pass places;
    // step 2 runs the second pass when something is deferred or a shown voice
    // has verses.
    void CreateFrontItems(ItemBuildContext& context, int step, QVector<DeferredPlacement>& deferred);
    // Pass 3: the verse rows of the voices.
    void CreateVerseItems(ItemBuildContext& context);

    // The stave's distance bar or separator in a view; null when it has none.
    StaveSizeBarItem* FindSizeBarItem(QObject* key) const { return sizeBarItems.value(key, nullptr); }
    StaveSizeSepItem* FindSizeSepItem(QObject* key) const { return sizeSepItems.value(key, nullptr); }

    // File forms.
    void Serialize(StreamArchive& ar);
    int ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement);
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position, int firstVoice, int lastVoice);

    // Fields, in this order.
    quint32 lineColor = 0;                              // 0x00BBGGRR
    bool pageObjStave = false;
    QMap<QObject*, StaveItem*> staveItems;              // not owned
    QMap<QObject*, StaveNameItem*> nameItems;           // not owned
    QMap<QObject*, StaveSizeBarItem*> sizeBarItems;     // not owned
    QMap<QObject*, StaveSizeSepItem*> sizeSepItems;     // not owned
    Meter defaultTime;
    Key defaultKey;
    quint8 layoutIndex = 0;
    int y = 0;                                          // middle line below the system's origin
    int innerBarlineTop = 0;
    int barlineTop = 0;
    int upperBarlineEnd = 0;
    int outerBarlineBottom = 0;
    int barlineBottom = 0;
    int nextBarlineTop = 0;
    System* system = nullptr;                           // not owned
    int topDist = 0;
    int bottomDist = 0;
    int extraDistTop = 0;
    int extraDistBottom = 0;
    bool onlySingle = false;
    int activeVoice = 0;
    QVector<VozOvudo*> voices;                          // owned
};
