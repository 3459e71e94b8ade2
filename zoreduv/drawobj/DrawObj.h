#pragma once

#include "zoreduv_global.h"
#include "drawobj/AnchorMode.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class DrawObjProps;
class EmbeddedFile;
class ItemBuildContext;
class NoteObj;
class QGraphicsItem;
class QMimeData;
class QObject;
class StreamArchive;
class TrackerItem;
class XmlNode;
class ZipIndex;
class Score;
class ZoreduvDrawObj;
typedef struct _object PyObject;

// Abstract base of the graphic objects anchored to notes or pages: texts, lines, slurs, wedges, pictures and more.
class ZOREDUV_EXPORT DrawObj
{
public:
    // Type codes returned by objType().
    enum ObjType {
        TypeGroup = 0, TypeTransposable, TypeMetafile, TypeSimpleText, TypeRichText, TypeRectEllipse, TypeLine,
        TypePolygon, TypeWavyLine, TypeSlur, TypeNotelines, TypeWedge, TypeVolta, TypeBracket, TypeGuitar,
        TypeTrill, TypeOctaveClef, TypePixmap, TypeSvg
    };
    // Bits of flags.
    enum Flag {
        NoteRangeMask = 0x0FFF,
        BehindNotesFlag = 0x1000,
        FirstPageFlag = 0x2000,
        OddPagesExceptFirstFlag = 0x4000,
        EvenPagesFlag = 0x8000
    };

    DrawObj();
    DrawObj(const DrawObj&) = delete;
    DrawObj& operator=(const DrawObj&) = delete;

    // Virtual operations, in slot order.
    virtual ~DrawObj();
    virtual void Serialize(StreamArchive& ar) = 0;
    virtual int ReadZRDX(XmlNode element, ZipIndex* archive) = 0;
    virtual bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) = 0;
    virtual bool ReadPyDict(PyObject* dict) = 0;
    virtual PyObject* WritePyDict() const;
    virtual DrawObj* Clone() const = 0;
    virtual int objType() const = 0;
    virtual int effObjType() const;
    virtual DrawObj* EffObj();
    virtual QString description() const = 0;
    virtual QString extraDescription() const;
    virtual QPoint AnchorPoint(bool atRangeEnd) const;
    virtual QPoint AnchorPointAt(int noteOffset) const;
    virtual QPoint AnchorPointAlt() const;
    virtual QPoint ComputeAnchorPoint(bool raw, int noteOffset) const;
    virtual QPoint AnchorPointForNote(NoteObj* note) const;
    virtual QPoint GetPos1() const = 0;
    virtual void SetPos1(const QPoint& p) = 0;
    virtual QPoint GetPos2() const;
    virtual void SetPos2(const QPoint& p);
    virtual bool IsHorizontal() const;
    virtual bool SnapsToPage() const;
    virtual NoteObj* Owner() const;
    virtual NoteObj* RangeNote(int offset, int* shortfall) const;
    virtual NoteObj* EndNote() const;
    virtual void SetOwner(NoteObj* note);
    virtual void SetAnchorMode(const AnchorMode& mode);
    virtual void GetAnchorMode(AnchorMode& mode) const;
    virtual void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) = 0;
    virtual TrackerItem* CreateTracker() = 0;
    virtual bool ApplyTracker(TrackerItem* tracker, QObject* view) = 0;
    virtual void BoundingRect(QRect& out, QObject* view) const = 0;
    virtual int yStaveHintFromCoord() const;
    virtual QPoint GetPos1Scaled() const;
    virtual QPoint GetPos2Scaled() const;
    virtual void MoveBy(const QPoint& sceneOffset) = 0;
    virtual QString SubTypeName() const;
    virtual bool IsGroup() const;
    virtual bool Ungroup();
    virtual int TransposeStepKind() const;
    virtual bool HasNoteRange() const;
    virtual int GetIndex() const;
    virtual bool SetIndex(int index);
    virtual bool Contains(const DrawObj* other) const;
    virtual void SetLineColor(const QColor& color);
    virtual QColor GetLineColor() const;
    virtual void SetFillColor(const QColor& color);
    virtual QColor GetFillColor() const;
    virtual bool IsFillable() const;
    virtual void Mirror();
    virtual bool canMirror() const;
    virtual void ResetScope();
    virtual int AdjustToNotes(int mode, int* side);
    virtual QVector<int> SupportedPlacementHints() const;
    virtual int DefaultPlacementHint() const;
    virtual bool IsMemFileObj() const;
    virtual void AdjustZipIndex(int index, EmbeddedFile& entry, XmlNode element);
    virtual bool IsStorable(bool xml, int writeMode) const;
    virtual void getProps(DrawObjProps& props) const;
    virtual void setProps(const DrawObjProps& props);
    virtual void ToMimeData(QMimeData* mime) const;
    virtual QGraphicsItem* ItemAt(QObject* viewKey, int part) const;
    virtual QGraphicsItem* Item(QObject* viewKey) const;
    virtual QList<QGraphicsItem*> Items(QObject* viewKey) const;

    // Answers of the kind branches that the placement rules ask, after the
    // operations above: the single music glyph a simple text draws (-1
    // otherwise), the line branch and its connector and free wavy-line tests,
    // and the title kind of a simple text (0 otherwise).
    virtual int SingleGlyph() const;
    virtual bool IsLineBranch() const;
    virtual bool IsConnectorLine() const;
    virtual bool IsFreeWavyLine() const;
    virtual int TitleKind() const;
    // Takes back the geometry a move or a tracker changes (in drawing units,
    // unscaled) from start, a Clone() of this object taken earlier: the
    // object then lies exactly where start lies. The default restores the
    // two reference points.
    virtual void RestoreGeometry(const DrawObj& start);

    // Kind and range tests.
    bool IsTwoPointObj() const;
    bool IsSpanObj() const;
    bool IsPageObject() const;
    bool IsNotLineOrSlur() const;
    bool NoteRangeOverruns() const;
    // The owner's left extent (accidentals included) in drawing units, less 20: where an
    // object standing left of its note begins; 0 without an owner.
    int LeftOfOwnerX() const;
    bool IsBehindNotes() const;
    bool IsOnPage(int page) const;
    void SetPageFilter(bool firstPage, bool oddPagesExceptFirst, bool evenPages);
    void SetContinued(bool isContinued, bool adjustPartner);
    DrawObj* ContinuationPartner() const;
    bool HasContinuationPartner() const;
    void ReleaseRawAnchor();
    void CopyCommon(const DrawObj& source);
    int NoteRange() const { return flags & NoteRangeMask; }
    void SetNoteRange(int range);
    // True when the owner lies in the score's page-objects system.
    static bool IsPageObjectOwner(const NoteObj* owner);
    // Score of the owner; null without owner.
    Score* OwnerScore() const;
    // Tag as its text "high-low" and back (a text without "-" leaves the tag).
    QString TagText() const;
    void SetTagFromText(const char* text);
    // Item registry.
    void RegisterItem(QObject* viewKey, int part, QGraphicsItem* item);
    void ForgetItems(QObject* viewKey);

    // Common attributes in the score XML, the legacy stream and the script dictionary.
    int ReadBasic(XmlNode basic);
    bool WriteBasic(XmlNode drawObj) const;
    void SerializeCommon(StreamArchive& ar);
    void ReadBasicDict(PyObject* dict);
    void WriteBasicDict(PyObject* dict) const;

    // Accessors of the kinds' dictionary forms. A missing key, or a value of another type or out
    // of range, gives the default. DictGetBool takes any number (non-zero is true), DictGetScaled
    // a number times factor, truncated; DictSetScaled stores value / divisor as a float,
    // DictSetColor the colour's low 24 bits unless they equal the default's.
    static bool DictGetBool(PyObject* dict, const char* key, bool def);
    static QString DictGetString(PyObject* dict, const char* key, const QString& def);
    static int DictGetScaled(PyObject* dict, const char* key, int factor, int def);
    static void DictSetBool(PyObject* dict, const char* key, bool value);
    static void DictSetInt(PyObject* dict, const char* key, int value);
    static void DictSetString(PyObject* dict, const char* key, const QString& value);
    static void DictSetScaled(PyObject* dict, const char* key, int value, int divisor);
    static void DictSetColor(PyObject* dict, const char* key, int color, int def);

    // Placement.
    int GetPlacement() const;
    bool IsAutoPlacement() const;
    bool IsSemiAutoPlacement() const;
    bool IsManualPlacement() const;
    int GetPlacementFlags() const;
    int EffectivePlacementHint() const;
    void SetPlacement(int mode);
    void SetPlacementHint(int hint);
    void UpdateAutoPlacementHint(bool force);
    bool IsVisible() const;
    QRect PlacementMargins() const;
    bool IsWithinMinDistY(int y1, int y2) const;
    bool KeepsManualPlacement() const;
    bool IsLineAligned() const;
    bool PlaceVertically(int mode, int* side, int how);
    int DefaultSide() const;
    bool InBracePair(int dir) const;
    void ApplyMinDistY(int& y, bool above) const;
    void ApplyMinDistY(QRect& rect, bool above) const;
    void ApplyMinDistY(QPoint* points, int count, bool above) const;
    int AutoPlacementClass() const;
    static int AutoPlacementClassCount() { return 37; }
    struct LevelKeyValue
    {
        int a = 0, b = 0, c = 0, d = 0;
        bool operator==(const LevelKeyValue& o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
    };
    LevelKeyValue LevelKey() const;
    int LevelIndex(int dir) const;
    bool MoveLevel(int dir);
    bool IsTopLevel() const;
    bool IsBottomLevel() const;
    int LevelEffect() const;

    // Conversions with the owner's stave scale.
    int ScaleValue(int v) const;
    int UnscaleValue(int v) const;
    QPoint ScaleToStave(const QPoint& p) const;
    QPoint UnscaleFromStave(const QPoint& p) const;
    QRect ScaleRect(const QRect& r) const;
    QRect UnscaleRect(const QRect& r) const;
    QRect ScaleRectSize(const QRect& r) const;
    QRect UnscaleRectSize(const QRect& r) const;
    int ScaleLength(int v) const;
    // The owner stave's scale (one stave space in scene units); 160 without owner.
    int StaveScale() const;

    ZoreduvDrawObj* Wrapper() const { return wrapper; }

    // Fields, in this order.
    int embeddedFileIndex = -1;
    QMap<QObject*, QMap<int, QGraphicsItem*>> itemRegistry;   // not owned
    bool continued = false;
    bool drawNormal = false;
    bool noAdjust = false;
    AnchorMode anchorMode;
    int variantIndex = 0;
    NoteObj* owner = nullptr;                                  // not owned
    quint16 flags = 0xE000;
    quint8 rawAnchor = 0;
    ZoreduvDrawObj* wrapper = nullptr;                         // owned
    int tag = 0;                                               // high * 4096 + low
};
