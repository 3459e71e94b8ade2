/*
 * Keeps a selection as two ends, anchor and cursor, with refinements on top: whole staves, a chord
 * head, graphic objects, single notes or lyric input. The fields can be set to a combination that
 * does not fit the score or each other; MakeValid repairs it in a fixed order. StartPos and EndPos
 * order the ends by index alone, while IsReverse compares musical time inside a system.
 * toByteArray and setFromByteArray convert the selection to and from a versioned form that leaves
 * out the context.
 */
#include "scoreedit/TSelection.h"

#include "drawobj/DrawObjList.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDataStream>

#include <algorithm>
#include <utility>

namespace {

// Bytes of one stored position: the record version and seven indexes.
constexpr int kTSelectionPosBytes = 8 * 4;

void tselectionWritePos(QDataStream& out, const TPos& p)
{
    // Writes the seven indexes in the order of the TPos constructor behind a version number. The
    // head mask is not stored, so it reads back as -1. A change of this layout must be carried
    // into tselectionReadPos and kTSelectionPosBytes.
    out << qint32(1) << qint32(p.system) << qint32(p.stave) << qint32(p.voice) << qint32(p.object)
        << qint32(p.column) << qint32(p.extra) << qint32(p.page);
}

void tselectionReadPos(QDataStream& in, TPos& p)
{
    qint32 version = 0;
    qint32 v[7] = {0, 0, 0, 0, 0, 0, 0};
    in >> version;
    for (qint32& x : v)
        in >> x;
    p = TPos(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// Whether a stored count fits into the bytes left when every entry takes entryBytes.
bool tselectionCountFits(const QDataStream& in, qint32 count, int entryBytes)
{
    // With 71 bytes left, two graphic entries of 36 bytes each (72) are refused. The product is
    // formed in 64 bits, so a large count cannot overflow it.
    const qint64 left = in.device()->bytesAvailable();
    return count >= 0 && qint64(count) * entryBytes <= left;
}

NoteObj* tselectionObjAt(const Score* score, const TPos& p)
{
    if (!score || p.IsBackgr())
        return nullptr;
    const VozOvudo* v = score->VoiceAt(p);
    return v ? v->GetNoteObj(p.object) : nullptr;
}

NChord* tselectionChordAt(const Score* score, const TPos& p)
{
    NoteObj* obj = tselectionObjAt(score, p);
    return obj && obj->Type() == NoteObj::TypeChord ? static_cast<NChord*>(obj) : nullptr;
}

void tselectionLyricsOff(TSelection& sel)
{
    sel.lyricsMode = false;
    sel.verse = -1;
    sel.textPos = -1;
}

} // namespace

TSelection::TSelection()
{
    SetNull();
}

void TSelection::SetNull()
{
    allStaves = false;
    head = -1;
    anchor.SetNull();
    cursor.SetNull();
    drawObjs.clear();
    notes.clear();
    lyricsMode = false;
    contextKind = ContextNone;
    verse = -1;
    textPos = -1;
}

void TSelection::Reset()
{
    // The cursor stays and the anchor follows. Lyric input and the context kind are left as they
    // are, unlike in SetNull.
    anchor = cursor;
    allStaves = false;
    head = -1;
    drawObjs.clear();
    notes.clear();
}

void TSelection::Reverse()
{
    std::swap(anchor, cursor);
}

void TSelection::RemoveContext()
{
    // A note object context is backed by a range over that object, so the range goes too; the
    // other kinds leave the selection alone.
    if (contextKind == ContextNoteObj)
        Reset();
    contextKind = ContextNone;
}

const TPos& TSelection::StartPos() const
{
    return anchor < cursor ? anchor : cursor;
}

const TPos& TSelection::EndPos() const
{
    return anchor < cursor ? cursor : anchor;
}

bool TSelection::IsEmpty() const
{
    return anchor == cursor && !allStaves && head < 0 && drawObjs.isEmpty() && notes.isEmpty();
}

bool TSelection::IsEmptyWeak() const
{
    return anchor.isEqualWeak(cursor) && !allStaves && head < 0 && drawObjs.isEmpty() && notes.isEmpty();
}

bool TSelection::IsNormalCursor() const
{
    return IsEmpty() && !anchor.IsBackgr() && !cursor.IsBackgr() && !lyricsMode;
}

void TSelection::ResetToStart(const ZoreduvDoc* doc)
{
    // Collapses to the earlier end, which a reverse selection has in its cursor. The test needs
    // both ends, so it runs before either is overwritten.
    if (IsReverse(doc))
        anchor = cursor;
    else
        cursor = anchor;
    allStaves = false;
    head = -1;
    drawObjs.clear();
    notes.clear();
}

bool TSelection::IsChordCursor(const ZoreduvDoc* doc) const
{
    const NoteObj* obj = doc && IsNormalCursor() ? tselectionObjAt(ZoreduvDoc::score(doc), cursor) : nullptr;
    return obj && obj->Type() == NoteObj::TypeChord;
}

bool TSelection::IsHarmonyCursor(const ZoreduvDoc* doc) const
{
    const NoteObj* obj = doc && IsNormalCursor() ? tselectionObjAt(ZoreduvDoc::score(doc), cursor) : nullptr;
    return obj && obj->Type() == NoteObj::TypeHarmony;
}

bool TSelection::IsPosValid(const ZoreduvDoc* doc) const
{
    return anchor.IsValid(doc) && cursor.IsValid(doc);
}

bool TSelection::IsReverse(const ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    // Time is compared only within one system, where two voices can reach the same moment at
    // different object indexes. Across systems, on the background or with an unresolved voice, the
    // index order at the end decides.
    if (score && cursor.system == anchor.system && !cursor.IsBackgr()) {
        const VozOvudo* cv = score->VoiceAt(cursor);
        const VozOvudo* av = score->VoiceAt(anchor);
        if (cv && av) {
            if (cursor.object >= cv->NNoteObjs())
                return false;
            if (anchor.object >= av->NNoteObjs())
                return true;
            int cOrder = 7;
            int aOrder = 7;
            const TTime ct = cv->TimeAt(cursor.object, &cOrder);
            const TTime at = av->TimeAt(anchor.object, &aOrder);
            // At the same moment the object index decides inside a voice; between voices it is the
            // order value obtained through TimeAt.
            if (ct == at) {
                if (cursor.stave == anchor.stave && cursor.voice == anchor.voice)
                    return cursor.object < anchor.object;
                return cOrder < aOrder;
            }
            return ct.Value() / ct.Divisor() < at.Value() / at.Divisor();
        }
    }
    return cursor < anchor;
}

int TSelection::Type(const ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    // Background positions, graphic objects and lyric input have no type of their own here. Below,
    // the first match wins, so a set head hides notes and allStaves.
    if (!score || score->NSystems() == 0 || IsBackgr() || !drawObjs.isEmpty() || lyricsMode)
        return TypeNone;
    if (head >= 0)
        return TypeHead;
    if (!notes.isEmpty())
        return TypeNotesMulti;
    if (allStaves) {
        // A score with a single stave layout goes on to report systems, since there one stave
        // layout is all a system can show.
        if (anchor.GetILayout(doc) == cursor.GetILayout(doc) && score->layout.NStaveLayouts() > 1)
            return TypeLayoutStaves;
        return anchor.system == cursor.system ? TypeSystem : TypeSystems;
    }
    if (anchor.system != cursor.system)
        return TypeBlock;
    const auto key = [](const TPos& p) { return std::tie(p.stave, p.voice, p.object, p.column); };
    const TPos& early = key(anchor) < key(cursor) ? anchor : cursor;
    const TPos& late = &early == &anchor ? cursor : anchor;
    const bool sameVoice = anchor.stave == cursor.stave && anchor.voice == cursor.voice;
    const ::System* sys = score->System(anchor.system);
    // A range from the first voice of the first stave to the last voice of the last stave counts
    // as a system even without allStaves, whatever objects it starts and ends at.
    if (!sameVoice && sys && early.stave == 0 && early.voice == 0 && late.stave == sys->NStaves() - 1
        && late.voice == sys->GetStave(late.stave)->NVoices() - 1)
        return TypeSystem;
    if (sameVoice)
        return anchor.object == cursor.object ? TypeNone : TypeVoiceRange;
    return TypeBlock;
}

void TSelection::MakeValid(const ZoreduvDoc* doc)
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || score->NSystems() == 0) {
        SetNull();
        return;
    }
    if (head < 0)
        head = -1;
    if (verse < 0)
        verse = -1;
    if (textPos < 0)
        textPos = -1;
    anchor.MakeValid(doc);
    cursor.MakeValid(doc);
    if (anchor.IsBackgr())
        cursor = anchor;
    else if (cursor.IsBackgr())
        anchor = cursor;
    if (head >= 0)
        anchor = cursor;
    const auto spanEntries = [this](const TPos& first, const TPos& last) {
        anchor = first;
        cursor = last;
        anchor.column = cursor.column = 0;
    };
    if (!drawObjs.isEmpty())
        spanEntries(drawObjs.first().pos, drawObjs.last().pos);
    if (!notes.isEmpty())
        spanEntries(notes.first(), notes.last());
    if (cursor.IsBackgr()) {
        allStaves = false;
        head = -1;
        tselectionLyricsOff(*this);
    }
    // From here the modes are made exclusive. Each one that is set clears those tested later,
    // which gives the rank head, graphic objects, notes, allStaves, lyrics.
    if (head >= 0) {
        allStaves = false;
        drawObjs.clear();
        notes.clear();
        tselectionLyricsOff(*this);
    }
    const bool lyricsKept = lyricsMode;
    if (!drawObjs.isEmpty()) {
        allStaves = false;
        head = -1;
        notes.clear();
        tselectionLyricsOff(*this);
    }
    if (!notes.isEmpty()) {
        allStaves = false;
        head = -1;
        drawObjs.clear();
        tselectionLyricsOff(*this);
    }
    if (allStaves) {
        head = -1;
        drawObjs.clear();
        notes.clear();
        tselectionLyricsOff(*this);
    } else if (lyricsKept && lyricsMode) {
        head = -1;
        drawObjs.clear();
        notes.clear();
    }
    if (head >= 0) {
        // Heads count from 0: on a chord with 2 heads, head 2 falls back to -1.
        const NChord* chord = tselectionChordAt(score, cursor);
        if (!chord || head >= chord->NHeads())
            head = -1;
    }
    if (!drawObjs.isEmpty()) {
        // One entry that does not resolve drops the whole list and leaves a cursor, whereas notes
        // are removed one by one further down.
        bool allFound = true;
        for (const SelDrawObjEntry& e : qAsConst(drawObjs)) {
            const NoteObj* obj = e.pos.IsValid(doc) ? score->VoiceAt(e.pos) ? score->VoiceAt(e.pos)->GetNoteObj(e.pos.object)
                                                                             : nullptr
                                                    : nullptr;
            if (!obj || !obj->DrawObjs() || e.index < 0 || e.index >= obj->DrawObjs()->size()) {
                allFound = false;
                break;
            }
        }
        if (!allFound) {
            drawObjs.clear();
            cursor.MakeValid(doc);
            anchor = cursor;
        } else {
            QVector<SelDrawObjEntry> unique;
            for (const SelDrawObjEntry& e : qAsConst(drawObjs)) {
                if (!unique.contains(e))
                    unique.append(e);
            }
            // Sorting by position and then index makes the first and last entries the ends of the
            // span, which selectedDrawObjsPageRange also reads as page limits.
            std::stable_sort(unique.begin(), unique.end(), [](const SelDrawObjEntry& a, const SelDrawObjEntry& b) {
                if (a.pos < b.pos)
                    return true;
                if (b.pos < a.pos)
                    return false;
                return a.index < b.index;
            });
            drawObjs = unique;
            spanEntries(drawObjs.first().pos, drawObjs.last().pos);
        }
    }
    // Runs backwards so that a removal does not shift the entries still to be checked. The ends
    // are set again after each removal, and losing the last note leaves a cursor.
    for (int i = notes.size() - 1; i >= 0; --i) {
        const TPos& p = notes.at(i);
        if (p.IsValid(doc) && !p.IsBackgr() && tselectionObjAt(score, p))
            continue;
        notes.remove(i);
        if (!notes.isEmpty()) {
            spanEntries(notes.first(), notes.last());
        } else {
            cursor.MakeValid(doc);
            anchor = cursor;
            anchor.column = cursor.column = 0;
        }
    }
    if (lyricsMode) {
        // Lyric input needs a chord at the cursor and a verse from 0 to 8. A text position of 5 in
        // a syllable of 2 characters becomes 2; a missing syllable allows only 0.
        const NChord* chord = verse >= 0 && verse <= 8 ? tselectionChordAt(score, cursor) : nullptr;
        if (chord) {
            LyricSyllable syllable;
            const int length = chord->GetVerse(verse, syllable) ? syllable.text.length() : 0;
            textPos = qBound(0, textPos, length);
        } else {
            lyricsMode = false;
        }
    }
    if (!lyricsMode)
        tselectionLyricsOff(*this);
    switch (contextKind) {
    case ContextNoteObj:
        // This kind holds only for a range over one object, with the anchor one slot behind the
        // cursor, the form TSelIterator::itemSel gives.
        if (allStaves || lyricsMode || anchor.system != cursor.system || anchor.stave != cursor.stave
            || anchor.voice != cursor.voice || anchor.object != cursor.object + 1)
            contextKind = ContextNone;
        break;
    case ContextBeam:
        // The beam around the cursor object is looked up again by the beam item itself.
        if (!IsNormalCursor() || !tselectionChordAt(score, cursor))
            contextKind = ContextNone;
        break;
    case ContextBarNumber:
    case ContextStaveName:
        if (!IsNormalCursor())
            contextKind = ContextNone;
        break;
    case ContextBracket:
        if (!IsNormalCursor() || !context.canConvert<ContextDataBracket>()
            || !context.value<ContextDataBracket>().view || !context.value<ContextDataBracket>().item)
            contextKind = ContextNone;
        break;
    default:
        break;
    }
}

QByteArray TSelection::toByteArray() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << qint32(2);
    tselectionWritePos(out, anchor);
    tselectionWritePos(out, cursor);
    out << allStaves << qint8(head) << qint32(drawObjs.size());
    for (const SelDrawObjEntry& e : drawObjs) {
        tselectionWritePos(out, e.pos);
        out << qint32(e.index);
    }
    out << lyricsMode << qint32(verse) << qint32(textPos) << qint32(notes.size());
    for (const TPos& p : notes)
        tselectionWritePos(out, p);
    return data;
}

bool TSelection::setFromByteArray(const QByteArray& data)
{
    *this = TSelection();
    QDataStream in(data);
    qint32 format = 0;
    in >> format;
    if (in.status() != QDataStream::Ok || format > 2 || format < 1)
        return false;
    // Filled aside and copied only after the last status check, so a failed read leaves the empty
    // selection set above and not a half-read one.
    TSelection read;
    tselectionReadPos(in, read.anchor);
    tselectionReadPos(in, read.cursor);
    qint8 storedHead = -1;
    qint32 count = 0;
    in >> read.allStaves >> storedHead >> count;
    read.head = storedHead;
    // Every count is bounded by the bytes left, so a damaged form cannot ask for a huge allocation.
    if (in.status() != QDataStream::Ok || !tselectionCountFits(in, count, kTSelectionPosBytes + 4))
        return false;
    for (int i = 0; i < count; ++i) {
        SelDrawObjEntry e;
        qint32 index = 0;
        tselectionReadPos(in, e.pos);
        in >> index;
        e.index = index;
        read.drawObjs.append(e);
    }
    in >> read.lyricsMode >> read.verse >> read.textPos;
    // Format 1 has no notes list, so notes stays empty for it.
    if (format >= 2) {
        in >> count;
        if (in.status() != QDataStream::Ok || !tselectionCountFits(in, count, kTSelectionPosBytes))
            return false;
        for (int i = 0; i < count; ++i) {
            TPos p;
            tselectionReadPos(in, p);
            read.notes.append(p);
        }
    }
    // Only the form of the data has been checked; whether the positions exist in a score is for
    // MakeValid to settle.
    if (in.status() != QDataStream::Ok)
        return false;
    *this = read;
    return true;
}

bool operator==(const TSelection& a, const TSelection& b)
{
    if (a.lyricsMode != b.lyricsMode)
        return false;
    // Outside lyric mode verse and textPos carry no meaning and may differ without making the
    // selections unequal.
    if (a.lyricsMode && (a.verse != b.verse || a.textPos != b.textPos))
        return false;
    return a.anchor == b.anchor && a.cursor == b.cursor && a.allStaves == b.allStaves && a.head == b.head
           && a.drawObjs == b.drawObjs && a.notes == b.notes && a.contextKind == b.contextKind;
}

bool operator!=(const TSelection& a, const TSelection& b)
{
    return !(a == b);
}
