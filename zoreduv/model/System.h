#pragma once

#include "base/TTime.h"
#include "model/SystemPosition.h"
#include "zoreduv_global.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QVector>

class BarNumberItem;
class ItemBuildContext;
class NChord;
class NoteObj;
class QGraphicsItem;
class QObject;
class Score;
class Stave;
class StreamArchive;
class TPos;
class VozOvudo;
class XmlNode;
class ZipIndex;

// One line of staves across a page.
class ZOREDUV_EXPORT System
{
public:
    // Bits of flags.
    enum Flag {
        JustifiedFlag = 0x2,
        PageBreakFlag = 0x4,
        PageBreakSingleFlag = 0x8,
        InstrNotationMask = 0x30,
        JustifiedSingleFlag = 0x40
    };
    // Kinds.
    enum Kind { KindEmpty = -1, KindNormal = 0, KindPageObjects = 2 };

    System(Score* owner, int kind);
    System(const System& model);
    System& operator=(const System&) = delete;
    // Deletes the staves and the scene item groups.
    ~System();

    System* Clone() const;
    void CopyFormatFrom(const System& other);

    // Staves.
    int NStaves() const { return staves.size(); }
    Stave* GetStave(int i) const { return staves.at(i); }
    void InsertStave(int i, Stave* stave);
    Stave* RemoveStave(int i);
    Stave* InsertNewStave(int layoutIndex, bool withKey, bool withMeter, Stave* model, bool meterFromNeighbour,
                          bool fillRests);
    int MoveStaveLayouts(int first, int last, bool down);
    Stave* StaveByLayout(int layoutIndex);
    const Stave* StaveByLayout(int layoutIndex) const;
    int CorrespondingStave(int i, const System& other) const;

    // Suppression and counts.
    bool IsStaveSuppressed(int i) const;
    int StaveNotSuppressedNext(int n) const;
    int StaveNotSuppressedPrev(int n) const;
    int NStavesVisible() const;
    int NVoices() const;
    int NVoicesVisible() const;

    // Identity and coda link.
    int FindIndex() const;
    bool IsPageObjSystem() const;
    bool CanLinkToPrev() const;
    bool IsLinkedToPrev() const;
    // Turns the link to the previous system into explicit extra distances of the staves, for the
    // older file forms that cannot store the link.
    void ConvertCodaLink();

    // Geometry and part-mode settings.
    QPoint Pos() const { return QPoint(x, y); }
    int Left() const { return x; }
    bool IsJustified() const;
    bool IsPageBreak() const;
    int RightIndent() const;
    bool IsCoda() const { return isCoda; }

    // Tempo.
    float Tempo(int i) const;
    bool SetTempo(float value, int i);
    void SetTempoAt(int num, int den, float value, int i);
    void ClearTempos();
    void EndTempos(QVector<float>& out) const;

    // Bars.
    int NBars() const;
    TTime BarTime(int bar, int layoutIndex) const;

    // Reformatting and synchronisation.
    // Re-formats the system after a change; true when adjustNextSystem is set and the next system's bar
    // phase (startTime) moved.
    bool SynchVoices(bool editFillers, bool adjustNextSystem);
    // The horizontal spacing of all columns at the spacing factor (32 full spacing): the system's x and
    // right margin, every placed object's x and the position table. Always false.
    bool CalcObjectPositions(int& firstNoteX, int& width, int spacingFactor);
    bool Justify(int left, int right);
    void CenterBarRests();
    void SynchImplicitExternalBars();
    bool FindBarlineX(const Stave* stave, const TTime& after, const TTime& upTo, int skipVoice, int& x, int n) const;
    // Chords of one column of different voices of a stave: columnFlags and columnEntries hold, per voice
    // of the system in stave-then-voice order, whether the voice has an object in the column and that
    // object.
    bool ResolveChordCollision(NChord* chord, int voicePos, int staveIndex, const bool* columnFlags,
                               NoteObj* const* columnEntries, NChord*& shared);
    bool JoinBarRests(const VozOvudo* except, const TTime& from, const TTime& to, bool apply);

    // Vertical placement.
    void CalcStavePositions();
    int Height() const;
    int HeightInLineDists() const;
    int GetVertExtent(int& top, int& bottom, bool whole) const;
    int StaveAt(int y) const;
    bool HasNegativeTop() const;
    bool HasNegativeBottom() const;
    bool BracketRange(int bracket, int& first, int& last) const;

    // Time and x queries. A voice range is four ints (first stave, first voice, last stave, last
    // voice); null means all voices. The x results are in page coordinates (the system's x added).
    int PositionIndexOf(const NoteObj* obj) const;
    int PositionIndexAtEnd(const VozOvudo* voice) const;
    bool NextNotePosition(int& i) const;
    bool PrevNotePosition(int& i) const;
    int SnapBackward(TTime& time, int& order, const int* range) const;
    int SnapForward(TTime& time, int& order, const int* range) const;
    int GetFirstX(const TTime& time, int order) const;
    bool IsTimeInVoices(const TTime& time) const;
    const SystemPosition* GetPosAt(const TTime& time, int* order = nullptr, int flag = 0) const;
    VozOvudo* LongestVoice(int* stave, int* voice, bool byBarlineMode, bool tieByFill) const;
    VozOvudo* LongestVisibleVoice(int* stave, int* voice, bool byBarlineMode, bool tieByFill) const;
    VozOvudo* FindLongestVoice(int* stave, int* voice, bool skipSuppressed, bool byBarlineMode,
                               bool tieByFill) const;
    bool MoveToAdjacentStave(TPos& pos, const TPos& other) const;

    // Scene items.
    void BuildItems(ItemBuildContext& context, bool rebuild);
    void UpdateItems(ItemBuildContext& context, int mode);
    // The bar-number items of the system's group for a view; empty without a group.
    QList<BarNumberItem*> BarNumberItems(QObject* viewKey) const;

    // File forms.
    void Serialize(StreamArchive& ar);
    bool ReadZRDX(XmlNode element, ZipIndex* source, bool noAutoPlacement);
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position, int firstStave, int firstVoice, int lastStave,
                  int lastVoice);

    // Fields, in this order.
    int nAdd = 0;
    bool reset = false;
    int firstBarNumber = 1;
    quint16 barCount = 0;
    TTime startTime;
    quint32 bracketColor = 0;                 // 0x00BBGGRR
    quint8 beamGrouping = 3;
    QVector<float> tempo{120.0f};
    QVector<SystemPosition> _systemPositions;
    QMap<QObject*, QGraphicsItem*> items;     // owned scene item groups, one per view
    Score* score = nullptr;                   // not owned
    QVector<Stave*> staves;                   // owned, top to bottom
    int leftIndent = -1;
    int leftIndentSingle = -1;
    bool isCoda = false;
    int x = 0;
    int rightIndent = 0;
    int rightIndentSingle = 0;
    int rightMargin = 0;
    int y = 0;
    int page = 0;
    int justifyWidth = 0;
    int naturalWidth = 0;
    int usedWidth = 0;
    int finalWidth = 0;
    quint32 flags = 0x20;                     // instrument names "long"
    qint8 kind = KindNormal;
    bool hasAutoDrawObjs = false;
    bool hasAutoLyrics = false;
    // The system's duration in ticks (1536 per whole note) as set from outside; -1: none, the
    // longest voice decides.
    int explDuration = -1;
};
