// Copying to the clipboard: the three fragment documents (notes of one voice,
// sections of systems, graphic objects of one anchor) in their zip container.
// Copying only reads the score: no change is opened, nothing is shortened.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvClipboard.h"
#include "drawobj/DrawObj.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/KeyObj.h"
#include "model/ScoreXmlContext.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/XmlFragmentBuffer.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDebug>
#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>

#include <climits>
#include <memory>

namespace {

// The writers' mode and code page for a fragment, put back afterwards.
class ClipboardCopyWriteMode
{
public:
    ClipboardCopyWriteMode() : m_mode(xmlWriteMode()), m_codePage(setXmlWriteMode(6))
    {
        setCodePage(65001);
    }
    // Runs on every return from clipboardData, the early ones included, so a copy that ends
    // without data also puts the writers' settings back.
    ~ClipboardCopyWriteMode()
    {
        setXmlWriteMode(m_mode);
        setCodePage(m_codePage);
    }

private:
    // Must stay declared before m_codePage. Members are initialised in declaration order, and the
    // initialiser of m_codePage already switches the mode to 6; with the two swapped, m_mode would
    // save that 6 and the destructor would restore the wrong mode.
    int m_mode;
    int m_codePage;
};

// The clef and key in effect at index of voice, written as objects of their own.
void clipboardCopySigns(XmlNode parent, ZipIndex& context, VozOvudo* voice, int index, bool withKey)
{
    // The signatures standing in front of index; the stave's defaults before any.
    Clef clef = voice->stave && voice->stave->Layout() ? voice->stave->Layout()->defaultClef : Clef::createTreble();
    // Key codes count fifths plus 7, so 7 is the key without accidentals.
    Key key = voice->stave ? voice->stave->defaultKey : Key(7);
    bool clefFound = false;
    bool keyFound = false;
    // Searches backwards, so the nearest signature before index wins, and stops once both are
    // found. With index 5, clefs at 0 and 3 and a key at 1, it takes the clef at 3, then the key
    // at 1, and never reaches the clef at 0. The qMin keeps an index behind the last object inside
    // the voice.
    for (int k = qMin(index, voice->NNoteObjs()) - 1; k >= 0 && !(clefFound && keyFound); --k) {
        const NoteObj* obj = voice->GetNoteObj(k);
        if (!clefFound && obj->Type() == NoteObj::TypeClef) {
            clef = static_cast<const ClefObj*>(obj)->clefValue;
            clefFound = true;
        } else if (!keyFound && obj->Type() == NoteObj::TypeKey) {
            key = static_cast<const KeyObj*>(obj)->keyValue;
            keyFound = true;
        }
    }
    // The signs are temporary objects that point to the voice but are not inserted into it, so the
    // score keeps its object list.
    ClefObj clefObj(clef);
    clefObj.voice = voice;
    clefObj.WriteZRDX(parent, &context, -1);
    if (withKey) {
        KeyObj keyObj(key);
        keyObj.voice = voice;
        keyObj.WriteZRDX(parent, &context, -1);
    }
}

// A filler rest of duration starting at start, as the voice would hold it, written into parent.
void clipboardCopyFiller(XmlNode parent, ZipIndex& context, VozOvudo* voice, const TTime& start,
                         const TTime& duration)
{
    // copySectionStaves passes an unset duration for an edge where no filler was cut; nothing is
    // written then.
    if (!duration.IsPositive())
        return;
    // The fillers are made in a scratch voice, since InsertFillersFiller on the real one would
    // change the score. The loop writes however many objects that call produced.
    VozOvudo scratch(voice->stave, *voice);
    scratch.InsertFillersFiller(0, duration, start);
    for (NoteObj* obj : qAsConst(scratch.objects))
        obj->WriteZRDX(parent, &context, -1);
}

} // namespace

// Writes the objects from anchor up to, but not including, cursor: 3 to 6 gives objects 3, 4 and
// 5. The voice comes from the cursor alone; the anchor supplies just an index. The result counts
// the child nodes of root, clef and key among them, so it is no count of notes; 0 tells
// clipboardData that there is nothing to copy.
int Score::copyNOTES(const TSelection& sel, XmlNode root, ZipIndex& context)
{
    VozOvudo* voice = VoiceAt(sel.cursor);
    if (!voice)
        return 0;
    int u0 = sel.anchor.object;
    int u1 = sel.cursor.object;
    if (u1 < u0) {
        qDebug("Score::copyNOTES(): u0 == %d > u1 == %d!", u0, u1);
        qSwap(u0, u1);
    }
    // u1 is bounded below by the already bounded u0, so the loop gets valid indices or runs not at
    // all. In a voice of 4 objects, 2 to 9 becomes 2 to 4.
    u0 = qBound(0, u0, voice->NNoteObjs());
    u1 = qBound(u0, u1, voice->NNoteObjs());
    // Clef first, key second is a fixed order: pasteNOTES reads the key from the second object to
    // work out the transposition and inserts from index 2 onwards.
    clipboardCopySigns(root, context, voice, u0, true);
    for (int i = u0; i < u1; ++i)
        voice->GetNoteObj(i)->WriteZRDX(root, &context, -1);
    return root.childCount();
}

// The entries' indices are looked up on the one object at the cursor; an index that yields no
// object is skipped, and 0 is returned when none is left.
int Score::copyDrawObjs(const TSelection& sel, XmlNode root, ZipIndex& context)
{
    NoteObj* anchor = clipboardAnchor(sel.cursor);
    if (!anchor)
        return 0;
    // Holds the anchor's own pointers, not copies; the objects still belong to the anchor.
    DrawObjList list;
    for (const SelDrawObjEntry& entry : sel.drawObjs) {
        if (DrawObj* obj = anchor->GetDrawObj(entry.index))
            list.append(obj);
    }
    if (list.isEmpty())
        return 0;
    const bool page = sel.cursor.IsBackgr();
    // The context must match the kind of anchor while writing, as pasteDrawObjs does while
    // reading. It is set back to false rather than to an earlier value, so this must not be called
    // from within another page context.
    ScoreXml::setPageObjectContext(page);
    list.WriteZRDX(root, &context, "drawObjs", -1);
    ScoreXml::setPageObjectContext(false);
    return root.childCount();
}

// Writes the time window from low to high, one elementName node per stave with one voiceFragment
// per voice. Bounds beyond the system are cut to what exists, so INT_MAX means up to the last one.
void Score::copySectionStaves(int systemIndex, XmlNode root, const char* elementName, int firstStave,
                              int firstVoice, int lastStave, int lastVoice, const TTime& low, const TTime& high,
                              ZipIndex& context)
{
    ::System* system = System(systemIndex);
    // An empty or inverted window adds no nodes at all.
    if (!system || !(low < high))
        return;
    for (int s = qMax(0, firstStave); s <= lastStave && s < system->NStaves(); ++s) {
        Stave* stave = system->GetStave(s);
        XmlNode element = root.addChild(elementName);
        const CStaveLayout* staveLayout = stave->Layout();
        XmlAttr::addAttributeW(element, "layout", staveLayout ? staveLayout->description : std::wstring());
        // firstVoice limits the first stave and lastVoice the last; staves between are taken
        // whole. From stave 1, voice 1 to stave 3, voice 0, this gives stave 1 from voice 1, all
        // of stave 2, and voice 0 of stave 3.
        const int v0 = s == firstStave ? qMax(0, firstVoice) : 0;
        const int v1 = s == lastStave ? qMin(lastVoice, stave->NVoices() - 1) : stave->NVoices() - 1;
        for (int v = v0; v <= v1; ++v) {
            VozOvudo* voice = stave->GetVoice(v);
            XmlNode fragment = element.addChild("voiceFragment");
            if (voice->stemDir != 0)
                fragment.addAttribute("stemDir", voice->stemDir > 0 ? "up" : "down");
            int first = voice->INoteObjAt(low, 0);
            int end = voice->INoteObjAt(high, 0);
            // Fillers that straddle the window's edges are cut in the fragment only.
            TTime headFiller;
            TTime tailFiller;
            TTime tailStart;
            if (NoteObj* f = voice->GetNoteObj(first); f && f->IsFiller() && f->time < low) {
                // The part inside the window, which may end before the filler does: a filler from
                // 0 to 4 in a window from 1 to 3 leaves min(4, 3) - 1 = 2.
                headFiller = qMin(f->time + f->Duration(), high) - low;
                ++first;
            }
            // The object at end is outside the copy loop, so its part before high is written
            // separately. If one filler spans the whole window, first has already moved past it;
            // end >= first then fails and the filler is not written twice.
            if (NoteObj* f = voice->GetNoteObj(end); f && f->IsFiller() && f->time < high && end >= first) {
                tailStart = f->time;
                tailFiller = high - f->time;
            }
            // Signatures at the window's start are what the fragment's clef and key stand for.
            while (first < end && voice->GetNoteObj(first)->time == low) {
                const int type = voice->GetNoteObj(first)->Type();
                if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
                    break;
                // A skipped clef or key is still found, because clipboardCopySigns searches back
                // from the advanced first. A skipped meter is not written.
                ++first;
            }
            end = qMax(first, end);
            // Staves drawn without key signature copy none.
            clipboardCopySigns(fragment, context, voice, first, !stave->IsPercussion());
            // Head filler, objects, tail filler: this order keeps the fragment in time order.
            clipboardCopyFiller(fragment, context, voice, low, headFiller);
            for (int i = first; i < end; ++i)
                voice->GetNoteObj(i)->WriteZRDX(fragment, &context, -1);
            clipboardCopyFiller(fragment, context, voice, tailStart, tailFiller);
        }
    }
}

// Expects a selection already turned forward and splits it into up to three parts. From object 3
// of system 2 to object 5 of 9 in system 4, it writes staveFragment1 for the rest of system 2,
// system 3 under systems, and staveFragment2 for the start of system 4. Within one system, a
// partial range gives staveFragment1 alone.
int Score::copySections(const TSelection& forward, XmlNode root, ZipIndex& context)
{
    const TPos& a = forward.anchor;
    const TPos& c = forward.cursor;
    ::System* sysA = System(a.system);
    ::System* sysC = System(c.system);
    VozOvudo* voiceA = VoiceAt(a);
    VozOvudo* voiceC = VoiceAt(c);
    if (!sysA || !sysC || !voiceA || !voiceC || a.system > c.system)
        return 0;
    const int countC = voiceC->NNoteObjs();
    // Stave and voice bounds: every stave for whole-system shapes, else those between the ends.
    int firstStave = a.stave;
    int firstVoice = a.voice;
    int lastStave = c.stave;
    int lastVoice = c.voice;
    if (forward.allStaves || firstStave > lastStave) {
        // A forward selection may still end on a higher stave than it began; it then covers all
        // staves too.
        firstStave = 0;
        firstVoice = 0;
        lastStave = INT_MAX;
        lastVoice = INT_MAX;
    } else if (firstStave == lastStave && firstVoice > lastVoice) {
        qSwap(firstVoice, lastVoice);
    }
    const auto systemEnd = [](const ::System* system) {
        TTime end;
        for (int s = 0; s < system->NStaves(); ++s) {
            for (int v = 0; v < system->GetStave(s)->NVoices(); ++v)
                end = qMax(end, system->GetStave(s)->GetVoice(v)->endTime);
        }
        return end;
    };
    // An index behind the last object stands for the end of the voice.
    const auto timeOf = [](const VozOvudo* voice, int index) {
        const NoteObj* obj = voice->GetNoteObj(index);
        return obj ? obj->time : voice->endTime;
    };
    const bool sameSystem = a.system == c.system;
    const bool atVoiceEnd = c.object >= countC;

    // A partly covered first system.
    if (!(a.object == 0 && (!sameSystem || atVoiceEnd))) {
        const TTime low = timeOf(voiceA, a.object);
        const TTime high = sameSystem ? timeOf(voiceC, c.object) : systemEnd(sysA);
        // When the selection runs on into another system, the first part extends to the last stave
        // and voice of its own system; the cursor's bounds apply to the cursor's system.
        const int lastS = sameSystem ? lastStave : INT_MAX;
        const int lastV = sameSystem ? lastVoice : INT_MAX;
        copySectionStaves(a.system, root, "staveFragment1", firstStave, firstVoice, lastS, lastV, low, high,
                          context);
    }
    // Whole systems.
    if (!sameSystem || (a.object == 0 && atVoiceEnd)) {
        // Partly covered end systems are left out. With two neighbouring systems both partly
        // covered, from exceeds to and no systems node is added.
        const int from = a.system + (a.object != 0 ? 1 : 0);
        const int to = c.system - (atVoiceEnd ? 0 : 1);
        if (from <= to) {
            XmlNode list = root.addChild("systems");
            const bool whole = firstStave == 0 && firstVoice == 0 && lastStave == INT_MAX;
            for (int k = from; k <= to; ++k) {
                if (whole)
                    System(k)->WriteZRDX(list, &context, -1, -1, -1, -1, -1);
                else
                    System(k)->WriteZRDX(list, &context, -1, firstStave, firstVoice, lastStave, lastVoice);
            }
        }
    }
    // A partly covered last system.
    if (!sameSystem && !atVoiceEnd) {
        const TTime high = timeOf(voiceC, c.object);
        copySectionStaves(c.system, root, "staveFragment2", forward.allStaves ? 0 : firstStave,
                          forward.allStaves ? 0 : firstVoice, lastStave, lastVoice, TTime(), high, context);
    }
    return root.childCount();
}

NoteObj* Score::clipboardAnchor(const TPos& pos) const
{
    if (pos.IsBackgr())
        return PageBackground();
    VozOvudo* voice = VoiceAt(pos);
    return voice ? voice->GetNoteObj(pos.object) : nullptr;
}

// Returns null both when there is nothing to copy and when the container cannot be written; failed
// is set to true in the second case alone. The caller owns the result.
QMimeData* Score::clipboardData(const TSelection& selection, bool* failed)
{
    if (failed)
        *failed = false;
    const ZoreduvDoc* doc = zoreduvDoc;
    TSelection sel = selection;
    if (!sel.IsDrawObj() && sel.IsReverse(doc))
        sel.Reverse();

    // Must exist before the first node is written, since the object writers depend on these
    // settings.
    const ClipboardCopyWriteMode mode;
    ZipIndex context;
    QString format;
    const char* rootName = nullptr;
    int written = 0;
    XmlNode root;
    if (sel.IsDrawObj()) {
        format = ZoreduvClipboard::drawObjsFormat();
        root = XmlNode::createTopNode(rootName = "drawObjParent");
        written = copyDrawObjs(sel, root, context);
    } else {
        const int type = sel.Type(doc);
        if (type == TSelection::TypeVoiceRange) {
            format = ZoreduvClipboard::notesFormat();
            root = XmlNode::createTopNode(rootName = "voiceFragment");
            written = copyNOTES(sel, root, context);
        } else if (type >= 5 && type <= TSelection::TypeSystems) {
            format = ZoreduvClipboard::sectionsFormat();
            root = XmlNode::createTopNode(rootName = "scoreFragment");
            written = copySections(sel, root, context);
        } else {
            return nullptr;
        }
    }
    if (written <= 0)
        return nullptr;
    XmlFragmentBuffer buffer;
    if (!buffer.Write(context, root)) {
        if (failed)
            *failed = true;
        return nullptr;
    }
    auto* mime = new QMimeData;
    mime->setData(format, buffer.Data());
    // A single graphic object also adds its own data to the same mime object, next to the
    // fragment. Its drawObjs list has an entry here, as copyDrawObjs would otherwise have returned
    // 0.
    if (sel.IsDrawObj1()) {
        if (NoteObj* anchor = clipboardAnchor(sel.cursor)) {
            if (const DrawObj* obj = anchor->GetDrawObj(sel.drawObjs.first().index))
                obj->ToMimeData(mime);
        }
    }
    return mime;
}

bool Score::editCopy(const TSelection& sel)
{
    bool failed = false;
    QMimeData* mime = clipboardData(sel, &failed);
    if (!mime) {
        // An error is recorded for a failed write; a selection with nothing to copy returns false
        // silently.
        if (failed) {
            lastError = QCoreApplication::translate("Score", "Fehler beim Kopieren in die Zwischenablage.");
            if (LibraryContext* impl = LibraryContext::instance())
                impl->setLastError(lastError);
        }
        return false;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete mime;
        return false;
    }
    // The clipboard takes ownership of mime here, so it must not be deleted afterwards, unlike on
    // the return above.
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    return true;
}
