// The clefs, keys, meters and fixed barlines of a selection: read as one
// value with markers for different values, and rewritten all at once.
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvDocSelectionWalk.h"

#include "base/Clef.h"
#include "base/Key.h"
#include "base/Meter.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSelNotesIterator.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/CmdEditNoteObj.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"

#include <climits>
#include <memory>

namespace {

// The objects of one type that the notes iterator of the ordered selection visits.
QVector<NoteObj*> zdSignPropsObjects(const ZoreduvDoc* doc, const TSelection& sel, int type, bool firstOnly)
{
    // The selection is ordered on a copy, so the finds come in forward order even when sel is
    // reversed. Without an iterator the list stays empty, which the callers read as nothing found.
    QVector<NoteObj*> found;
    std::unique_ptr<TSelNotesIterator> it(zdOrderedSelection(doc, sel).CreateNotesIterator(doc));
    if (!it)
        return found;
    for (it->Reset(); !it->IsDone(); it->Advance()) {
        NoteObj* obj = it->Item();
        if (obj && obj->Type() == type) {
            found.append(obj);
            if (firstOnly)
                break;
        }
    }
    return found;
}

// The shared test: an object of the type is there; partial tells that some stave of several voices has
// it in only some of its voices (finds grouped by stave, in walking order).
bool zdSignPropsCan(const ZoreduvDoc* doc, const TSelection& sel, int type, bool* partial)
{
    // Without partial only presence matters and the walk stops at the first find; with it, the
    // finds have to be counted.
    const QVector<NoteObj*> found = zdSignPropsObjects(doc, sel, type, partial == nullptr);
    if (!partial)
        return !found.isEmpty();
    *partial = false;
    const Stave* groupStave = nullptr;
    int count = 0;
    // Judges the run of finds just ended and starts afresh: 2 finds on a stave of 3 voices set
    // partial, 3 do not. It never clears partial, so one incomplete stave decides for the whole
    // selection.
    const auto closeGroup = [&]() {
        if (groupStave && count > 0 && count < groupStave->NVoices())
            *partial = true;
        groupStave = nullptr;
        count = 0;
    };
    for (const NoteObj* obj : found) {
        const Stave* stave = obj->voice ? obj->voice->stave : nullptr;
        // A stave of one voice cannot have the object in only some voices, so it ends the open run
        // and is not counted.
        if (!stave || stave->NVoices() < 2) {
            closeGroup();
            continue;
        }
        if (stave != groupStave) {
            closeGroup();
            groupStave = stave;
        }
        ++count;
    }
    closeGroup();
    return !found.isEmpty();
}

// Rewrites every object of the type through the score's signature insertion; the selection loses one
// object at its far end when any of them was removed.
void zdSignPropsReplace(ZoreduvDoc* doc, Score* score, TSelection& sel, int type, const Clef& clef, const Key& key,
                        const Meter& meter, int first, int second, const QString& name)
{
    score->prepareDocChange(true, false);
    bool removedAny = false;
    // Positions first: the insertion replaces the objects.
    QVector<TPos> positions;
    for (const NoteObj* obj : zdSignPropsObjects(doc, sel, type, false)) {
        TPos pos;
        obj->GetPos(pos);
        positions.append(pos);
    }
    // From the back, so that a removal does not move the positions still to come.
    for (int i = positions.size() - 1; i >= 0; --i) {
        TPos pos = positions.at(i);
        bool removed = false;
        score->InsertSignature(pos, clef, key, meter, first, second, &removed);
        removedAny = removedAny || removed;
    }
    if (removedAny) {
        // The later end moves in: anchor 2, cursor 6 becomes cursor 5, while a reversed anchor 6,
        // cursor 2 becomes anchor 5. MakeValid has to come after this, as it works on the
        // shortened selection.
        if (sel.IsReverse(doc))
            --sel.anchor.object;
        else
            --sel.cursor.object;
        sel.MakeValid(doc);
    }
    score->CloseUndoCmd(name, 0, INT_MAX, 0);
}

} // namespace

bool ZoreduvDoc::canClefProps(const TSelection& sel, bool* partial) const
{
    return zdSignPropsCan(this, sel, NoteObj::TypeClef, partial);
}

bool ZoreduvDoc::canKeyProps(const TSelection& sel, bool* partial) const
{
    return zdSignPropsCan(this, sel, NoteObj::TypeKey, partial);
}

bool ZoreduvDoc::canMeterProps(const TSelection& sel, bool* partial) const
{
    return zdSignPropsCan(this, sel, NoteObj::TypeMeter, partial);
}

bool ZoreduvDoc::canFixedBarlineProps(const TSelection& sel, bool* partial) const
{
    return zdSignPropsCan(this, sel, NoteObj::TypeExplicitBarline, partial);
}

void ZoreduvDoc::getClefProps(const TSelection& sel, Clef& clef, int& invisible) const
{
    // With no clef in the selection the outputs keep what the caller put in them; the other
    // getters do the same.
    if (!canClefProps(sel, nullptr))
        return;
    Clef value;
    value.SetUnchanged();
    invisible = -1;
    for (const NoteObj* obj : zdSignPropsObjects(this, sel, NoteObj::TypeClef, false)) {
        const auto* c = static_cast<const ClefObj*>(obj);
        // value begins as unchanged, so the first clef gets in by the else branch; a later one
        // with another byte value turns the result into Clef 255.
        if (value.Form() != Clef::FORM_UNCHANGED && static_cast<unsigned char>(value) != static_cast<unsigned char>(c->clefValue))
            value = Clef(static_cast<unsigned char>(255));
        else
            value = c->clefValue;
        const int flag = c->invisible ? 1 : 0;
        // -1 means no clef read yet, -2 mixed. Flags 1, 1, 0 give 1, 1, -2, and since no flag
        // equals -2 it stays there.
        if (invisible == -1)
            invisible = flag;
        else if (invisible != flag)
            invisible = -2;
    }
    clef = value;
}

void ZoreduvDoc::setClefProps(TSelection& sel, const Clef& clef, int invisible)
{
    if (!canClefProps(sel, nullptr) || clef.Form() == Clef::FORM_UNCHANGED)
        return;
    // Key and meter go in marked unchanged, so that the clef is the only signature given a value.
    // The -1 takes the place of the space setting, which only setMeterProps supplies.
    Key noKey;
    noKey.SetUnchanged();
    Meter noMeter;
    noMeter.SetUnchanged();
    zdSignPropsReplace(this, m_score, sel, NoteObj::TypeClef, clef, noKey, noMeter, invisible, -1,
                       tr("Schlüssel ändern"));
}

void ZoreduvDoc::getKeyProps(const TSelection& sel, Key& key) const
{
    if (!canKeyProps(sel, nullptr))
        return;
    Key value;
    value.SetUnchanged();
    // The unchanged key is the marker for different keys, so it cannot also tell that nothing was
    // read yet; first does that.
    bool first = true;
    for (const NoteObj* obj : zdSignPropsObjects(this, sel, NoteObj::TypeKey, false)) {
        const Key& k = static_cast<const KeyObj*>(obj)->keyValue;
        if (first) {
            value = k;
            first = false;
        } else if (!value.IsUnchanged() && !(value == k)) {
            // Once marked, the result stays marked, because the condition asks for a value that is
            // not unchanged. Keys A, B, A therefore end as unchanged, not as A.
            value.SetUnchanged();
        }
    }
    key = value;
}

void ZoreduvDoc::setKeyProps(TSelection& sel, const Key& key)
{
    // getKeyProps gives an unchanged key for a mixed selection, so handing its result straight
    // back leaves the mixed keys as they are.
    if (!canKeyProps(sel, nullptr) || key.IsUnchanged())
        return;
    Clef noClef;
    noClef.SetUnchanged();
    Meter noMeter;
    noMeter.SetUnchanged();
    zdSignPropsReplace(this, m_score, sel, NoteObj::TypeKey, noClef, key, noMeter, -1, -1, tr("Tonart ändern"));
}

void ZoreduvDoc::getMeterProps(const TSelection& sel, Meter& meter, int& invisible, int& space) const
{
    if (!canMeterProps(sel, nullptr))
        return;
    // The marker for different meters. setMeterProps returns early on a word whose low 15 bits are
    // all set, so this value handed back rewrites nothing.
    Meter undefined = Meter::FromWord(0x7FFFu);
    Meter value = undefined;
    invisible = -1;
    space = -3;
    bool first = true;
    bool differs = false;
    for (const NoteObj* obj : zdSignPropsObjects(this, sel, NoteObj::TypeMeter, false)) {
        const auto* m = static_cast<const MeterObj*>(obj);
        const int flag = m->invisible ? 1 : 0;
        if (first) {
            value = m->meterValue;
            invisible = flag;
            space = m->space;
            first = false;
            continue;
        }
        // Only the low 24 bits count: 0x01000304 and 0x02000304 pass as equal, and the first word
        // is kept.
        if (!differs && (value.Word() & 0x00FFFFFFu) != (m->meterValue.Word() & 0x00FFFFFFu)) {
            differs = true;
            value = undefined;
        }
        if (invisible != flag)
            invisible = -2;
        if (space != m->space)
            space = -2;
    }
    meter = value;
}

void ZoreduvDoc::setMeterProps(TSelection& sel, const Meter& meter, int invisible, int space)
{
    if (!canMeterProps(sel, nullptr) || (meter.Word() & 0x7FFFu) == 0x7FFFu)
        return;
    Clef noClef;
    noClef.SetUnchanged();
    Key noKey;
    noKey.SetUnchanged();
    zdSignPropsReplace(this, m_score, sel, NoteObj::TypeMeter, noClef, noKey, meter, invisible, space,
                       tr("Takt ändern"));
}

void ZoreduvDoc::getFixedBarlineProps(const TSelection& sel, ScorePropsFixedBarline& props) const
{
    if (!canFixedBarlineProps(sel, nullptr))
        return;
    props.barType = -1;
    props.barMode = -1;
    for (const NoteObj* obj : zdSignPropsObjects(this, sel, NoteObj::TypeExplicitBarline, false)) {
        const auto* bar = static_cast<const ExplicitBarline*>(obj);
        // Types 2, 2, 3, 2 give 2, 2, -2, -2: only -1 or an equal type lets the barline's own
        // value through, so a mixed result cannot turn back.
        props.barType = props.barType == -1 || props.barType == bar->type ? int(bar->type) : -2;
        props.barMode = props.barMode == -1 || props.barMode == bar->range ? int(bar->range) : -2;
    }
}

void ZoreduvDoc::setFixedBarlineProps(const TSelection& sel, const ScorePropsFixedBarline& props)
{
    // The barlines are altered in place, so no object index moves and sel, unlike in the other
    // setters, needs no adjusting.
    if (!canFixedBarlineProps(sel, nullptr))
        return;
    Score* score = m_score;
    score->prepareDocChange(true, false);
    for (NoteObj* obj : zdSignPropsObjects(this, sel, NoteObj::TypeExplicitBarline, false)) {
        auto* bar = static_cast<ExplicitBarline*>(obj);
        // Negative values, such as the -1 and -2 of getFixedBarlineProps, leave a field alone. The
        // skip needs both values given and both already matching.
        if (props.barType >= 0 && props.barType == bar->type && props.barMode >= 0 && props.barMode == bar->range)
            continue;
        VozOvudo* voice = bar->voice;
        const int index = voice->INoteObj(bar);
        // The command is built and added while bar still holds its old type and range; changing
        // the fields first would leave it only the new ones to see.
        score->AddCommand(new CmdEditNoteObj(score, voice, bar, index));
        if (props.barType >= 0)
            bar->type = quint8(props.barType);
        if (props.barMode >= 0)
            bar->range = quint8(props.barMode);
        score->UpdateNoteObjNode(bar, nullptr);
    }
    score->CloseUndoCmd(tr("Feste Taktstriche bearbeiten"), 0, INT_MAX, 0);
}
