#pragma once

#include "model/DurationalObj.h"
#include "model/NoteHead.h"

#include <QRect>

class Interval;
class LyricSyllable;
class Score;

// A chord of one to fifteen note heads (a single note is a chord with one head).
class ZOREDUV_EXPORT NChord : public DurationalObj
{
public:
    static constexpr int MaxHeads = 15;
    static constexpr int MaxVerses = 9;

    // Bits of chordFlags.
    enum ChordFlag {
        TieEndsFlag = 0x1,
        TieBeginsFlag = 0x2,
        ArticulationMask = 0x3C,
        TremoloMask = 0x1C0,
        StemDirMask = 0xE00,
        NotationStaffMask = 0x3000
    };
    // Articulation codes.
    enum Articulation {
        ArtNone = 0, ArtStaccato, ArtTenuto, ArtStaccatoTenuto, ArtStaccatissimo, ArtNormalAccent, ArtStrongAccent,
        ArtWeakBeat, ArtStrongBeat
    };

    NChord(int durStep, int dots, int pitch, int alteration, int headShape);
    ~NChord() override;

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* source) override;
    int WriteZRDX(XmlNode parent, ZipIndex* archive, int position) override;
    NoteObj* Clone() const override;
    int Type() const override { return TypeChord; }
    bool IsChord() const override;
    QPoint GetXRefPoint(const DrawObj* drawObj) const override;
    int GetAccidentalsDx() const override;
    int GetXCenter() const override;
    int GetXRight() const override;
    int DxLeft() const override;
    int DxRight() const override;
    int DxLeftSpace() const override;
    int DxRightSpace() const override;
    void DoCreateItem(ItemBuildContext& context) override;
    void DoCreateLyricItems(ItemBuildContext& context) override;
    void RecalcMetrics() override;
    bool hasLyrics() const override;
    DurationalObj* CloneBasic() const override;
    void SetSmall(bool small) override;
    int StemDir() const override;

    // Chord settings kept in chordFlags.
    int NHeads() const { return nHeads; }
    int Articulation() const;
    void SetArticulation(int code);
    bool IsStaccato() const;
    void SetStaccato(bool on);
    bool IsTenuto() const;
    void SetTenuto(bool on);
    int TremoloBars() const;
    void SetTremoloBars(int bars);
    void SetStemDir(int dir);
    int DeltaStemLength() const { return deltaStemLength; }
    void SetDeltaStemLength(int delta);
    // The chord's ties: one that ends here (begins false) or begins here.
    // Setting a flag that was off ties every head at that end.
    bool TieFlag(bool begins) const;
    void SetTies(bool ends, bool begins);
    // Whether head h carries the chord's tie at that end (a chord may tie
    // some of its heads only, as a MusicXML file says).
    bool HeadTied(int head, bool begins) const;
    int NotationStaff() const;
    void SetNotationStaff(int staff);
    int headNotationStaff() const;
    bool normalizeNotationStaff();
    // The clef line offset and the y offset of the stave dir places from the chord's stave (the chord's
    // notation staff when dir is 0); false without such a stave in the chord's bracket group.
    bool GetNotationStave(int& line, int& y, int dir) const;
    int MinExtent() const;
    int MaxExtent() const;
    int StemLength() const;
    int RawStemLength() const;
    QPoint StemAttachPoint(bool up) const;
    // The chord's layout: head positions, stem direction (when stemStep), stem ends, displaced heads,
    // accidental columns and extents. RecalcMetrics runs it with the stem step.
    void RecalcLayout(bool stemStep);
    // Marks the heads displaced to the other side of the stem (seconds).
    void MarkSeconds();

    // Collisions with chords of other voices in the same column.
    bool UpdateVoiceCollision();
    bool UpdateAccidentalCollision();
    bool LayoutAccidentalCollision(NChord* other);
    bool CheckAccidentalRoom(int head);

    // Neighbours and ties.
    NChord* NextChord() const;
    NChord* PrevChord() const;
    NChord* NextChordAny() const;
    NChord* PrevChordAny() const;
    NChord* tiePartner(bool forward, bool* sameSystem) const;
    void RemoveIncomingTie(Score* score);

    // Copies.
    void CopyChordData(NChord* target, bool withVerses) const;
    NChord* CloneWithoutDrawObjs() const;
    // Replaces the verse list (deleting the old one with its records); null removes it.
    void SetVerses(QVector<LyricSyllable*>* list);

    // Parts of the legacy stream record: the verses and the head records.
    void SerializeLegacyVerses(StreamArchive& ar);
    void SerializeLegacyHeads(StreamArchive& ar, bool suppressionShown);

    // Heads and pitches.
    void OrderHeads();
    int PosOfPitch(int pitch) const;
    int ToggleHead(int pitch);
    int ChangeHeadPitch(int oldPitch, int newPitch, int alter);
    int ChromaticPitch(int head, bool withTransposition) const;
    int RelLine(int head) const;
    int StaffLine(int pitch) const;
    bool ValidPitch(int pitch, const Clef& clef, const Key& key) const;
    bool isHeadSmall(int head) const;
    void SetHeadSmall(int head, bool small);
    bool HasSmallHead() const;
    bool SetSmallIfAllHeadsSmall();
    void SetShapeAll(int headShape);
    void SetAlterDisplayAll(int mode);
    QRect HeadRect(int head) const;
    int HeadAt(const QPoint& scenePos) const;
    bool CanTransposeDiatonic(int steps) const;
    bool TransposeDiatonic(int steps, bool testOnly);
    bool CanTransposeChromatic(int semitones) const;
    bool TransposeChromatic(int semitones, bool testOnly);
    bool CanTransposeInterval(const Interval& interval) const;
    bool TransposeInterval(const Interval& interval, bool testOnly);

    // Lyrics.
    int NVerses() const;
    bool GetVerse(int verse, LyricSyllable& out) const;
    void SetVerse(int verse, const LyricSyllable& syllable);
    QRect LyricRect(int verse, int chars) const;
    QGraphicsItem* itemFor(QObject* viewKey, int verse) const;

    // Fields, in this order.
    QMap<QObject*, QMap<int, QGraphicsItem*>> verseItems;   // lyric syllable items per view, not owned
    qint16 yTop = 0;
    qint16 yBottom = 0;
    bool hasAccidentals = false;
    NChord* partner = nullptr;                               // not owned
    // staff positions: lowest, highest, lowest/highest on the own stave, lowest/highest on another stave,
    // cross-stave offset; then _minPitch and _maxPitch
    qint8 layoutBytes[7] = {0, 0, 0, 0, 0, 0, 0};
    qint8 _minPitch = 0;
    qint8 _maxPitch = 0;
    quint8 firstDisplacedHead = 0;
    quint8 lastDisplacedHead = 0;
    bool hasDisplacedHeads = false;
    int deltaStemLength = 0;
    qint32 chordFlags = 0;
    quint8 nHeads = 1;
    NoteHead heads[MaxHeads];
    QVector<LyricSyllable*>* verses = nullptr;                // owned, 9 entries; null while there are none
};
