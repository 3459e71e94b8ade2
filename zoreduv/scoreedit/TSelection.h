/*
 * Holds a selection as two positions, anchor and cursor, plus state that narrows or replaces that
 * range: a head index, graphic objects, note positions, lyrics and context data. The inline tests
 * read the fields directly, while operations that need the score take the document and look the
 * positions up there. Type() condenses the state into a shape number, which decides how the notes
 * are walked. The build operations rewrite the fields in place, so a caller that needs the old
 * selection must copy it first.
 */
#pragma once

#include "scoreedit/SelDrawObjEntry.h"
#include "scoreedit/TPos.h"
#include "zoreduv_global.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <QVector>

class QGraphicsItem;
class QWidget;
class TSelNotesIterator;
class TSelQualification;
class ZoreduvDoc;
class ZoreduvDrawObj;

// What the user has selected in a score and where the cursor stands.
class ZOREDUV_EXPORT TSelection
{
public:
    // Shapes returned by Type().
    enum TYPE {
        // The values 3 to 5 have no names here but are in use: CreateNotesIterator() handles them
        // as plain numbers, so a new shape must not take one.
        TypeNone = 0, TypeHead = 1, TypeVoiceRange = 2, TypeSystem = 6, TypeLayoutStaves = 7, TypeBlock = 8,
        TypeSystems = 9, TypeNotesMulti = 10
    };
    // Kinds of scene items a selection can be made through.
    enum ContextKind {
        ContextNone = 0, ContextNoteObj = 1, ContextBeam = 2, ContextBarNumber = 3, ContextStaveName = 4,
        ContextBracket = 5
    };
    // Context data of a selection made through a bracket item.
    struct ContextDataBracket
    {
        // Both are plain pointers; the struct does not own them or keep their targets alive.
        QWidget* view = nullptr;
        QGraphicsItem* item = nullptr;
    };

    TSelection();

    // State.
    void SetNull();
    void Reset();
    void ResetToStart(const ZoreduvDoc* doc);
    void Reverse();
    void RemoveContext();
    // Index 0 gives the anchor and every other value the cursor, without a range check.
    TPos& GetPos(int i) { return i == 0 ? anchor : cursor; }
    const TPos& StartPos() const;
    const TPos& EndPos() const;

    // Tests.
    bool IsEmpty() const;
    bool IsEmptyWeak() const;
    bool IsNormalCursor() const;
    bool IsChordCursor(const ZoreduvDoc* doc) const;
    bool IsHarmonyCursor(const ZoreduvDoc* doc) const;
    // One end in the background is enough; ILayouts() and Voices() then return empty lists.
    bool IsBackgr() const { return anchor.IsBackgr() || cursor.IsBackgr(); }
    bool IsDrawObj() const { return !drawObjs.isEmpty(); }
    bool IsDrawObj1() const { return drawObjs.size() == 1; }
    bool IsDrawObjMulti() const { return drawObjs.size() > 1; }
    bool IsNotesMulti() const { return !notes.isEmpty(); }
    bool IsPosValid(const ZoreduvDoc* doc) const;
    bool IsReverse(const ZoreduvDoc* doc) const;

    // Shape and normalisation.
    int Type(const ZoreduvDoc* doc) const;
    void MakeValid(const ZoreduvDoc* doc);

    // Queries and changes through the document.
    TSelNotesIterator* CreateNotesIterator(const ZoreduvDoc* doc) const;
    QVector<ZoreduvDrawObj*> DrawObjs(const ZoreduvDoc* doc) const;
    void GetQualification(const ZoreduvDoc* doc, TSelQualification& out) const;
    bool GetTimeArea(const ZoreduvDoc* doc, int& firstSystem, int& lastSystem, int& startTime, int& endTime) const;
    int ILayout(const ZoreduvDoc* doc) const;
    QVector<int> ILayouts(const ZoreduvDoc* doc) const;
    QVector<TPos> Voices(const ZoreduvDoc* doc) const;
    bool ContainsAllDrawObjectsOnSameAnchor() const;
    bool ContainsMultipleDrawObjectsOnSameAnchor() const;
    void MultipleDrawObjectsOnSameAnchorCount(int& entries, int& runs) const;
    bool ContainsSignatureObjs(const ZoreduvDoc* doc) const;
    void SelectAll(const ZoreduvDoc* doc, int staveLayout);
    void SelectSystem(const ZoreduvDoc* doc, bool voiceOnly);
    void SelectNextDrawObj(const ZoreduvDoc* doc, bool backwards);
    void SetPageStart(const ZoreduvDoc* doc, int page);
    bool SwitchLyricsMode(const ZoreduvDoc* doc, bool on, bool withLyrics);

    // Stored form.
    QByteArray toByteArray() const;
    bool setFromByteArray(const QByteArray& data);

    // Fields, in this order.
    TPos anchor;                        // the fixed end
    TPos cursor;                        // the moving end
    bool allStaves = false;
    qint8 head = -1;
    // Order matters: the same-anchor tests compare neighbouring entries.
    QVector<SelDrawObjEntry> drawObjs;
    QVector<TPos> notes;
    bool lyricsMode = false;
    // Lyrics mode starts with verse and textPos at 0; leaving it puts both back to -1.
    qint32 verse = -1;
    qint32 textPos = -1;
    qint32 contextKind = ContextNone;
    QVariant context;
};

ZOREDUV_EXPORT bool operator==(const TSelection& a, const TSelection& b);
ZOREDUV_EXPORT bool operator!=(const TSelection& a, const TSelection& b);

Q_DECLARE_METATYPE(TSelection)
Q_DECLARE_METATYPE(TSelection::ContextDataBracket)
