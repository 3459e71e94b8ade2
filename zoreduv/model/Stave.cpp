/*
 * Manages one stave of a system: it owns its voices, decides which of them show, and answers
 * questions about geometry, lyrics and time. Settings are not kept here but looked up through
 * system, score and layoutIndex, so a stave without a system or score falls back to defaults.
 * Visibility depends on the score's single-part mode; outside it no voice is suppressed. Joining
 * and splitting first give both staves matching voices, then leave the work to the voices pair by
 * pair. Music fonts are shared by all staves and must be prepared before use.
 */
#include "model/Stave.h"

#include "model/ModelGeneration.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/TLogFont.h"
#include "model/ClefObj.h"
#include "model/ItemRelease.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QDebug>

#include <climits>
#include <limits>

// Makes a deep copy: each voice is a new object with this stave as its parent. The owner is only
// remembered; adding the stave to the system's list is left to the caller.
Stave::Stave(System* owner, const Stave& other)
    : lineColor(other.lineColor), layoutIndex(other.layoutIndex), system(owner),
      extraDistTop(other.extraDistTop), extraDistBottom(other.extraDistBottom), activeVoice(other.activeVoice)
{
    voices.reserve(other.voices.size());
    for (const VozOvudo* v : other.voices)
        voices.append(new VozOvudo(this, *v));
}

Stave::Stave(System* owner, bool withClef)
    : system(owner)
{
    auto* voice = new VozOvudo(this);
    voices.append(voice);
    activeVoice = 0;
    if (withClef)
        voice->InsertElem(new ClefObj(Clef::createTreble()), -1);
}

Stave::~Stave()
{
    // Raised before anything is torn down. The item release that follows still needs the voices,
    // so they are deleted last.
    raiseModelGeneration();
    // The items of views that outlive the stave forget it and its voices.
    staveReleaseItems(*this);
    qDeleteAll(voices);
    voices.clear();
}

namespace {

// Drops every entry of a view-keyed item map that holds the item.
template <typename Item>
void staveForgetItem(QMap<QObject*, Item*>& map, Item* item)
{
    for (auto it = map.begin(); it != map.end();) {
        // erase() already returns the next entry; advancing as well would skip one or run past the
        // end.
        if (it.value() == item)
            it = map.erase(it);
        else
            ++it;
    }
}

bool staveSinglePart(const Stave* stave)
{
    const Score* score = stave->system ? stave->system->score : nullptr;
    return score && score->layout.singlePart;
}

} // namespace

// Called for an item that is going away. The pointer is only compared, never followed, so this
// works even while the item is being destroyed.
void Stave::itemDestroyed(StaveSizeBarItem* item)
{
    staveForgetItem(sizeBarItems, item);
}

void Stave::itemDestroyed(StaveSizeSepItem* item)
{
    staveForgetItem(sizeSepItems, item);
}

// Any index outside 0 to size appends. The stave takes over the voice and deletes it in its
// destructor.
void Stave::InsertVoice(int i, VozOvudo* voice)
{
    if (i < 0 || i > voices.size())
        voices.append(voice);
    else
        voices.insert(i, voice);
}

// Builds a voice that opens like the first one: lyric settings, clef, then key and meter if found,
// and optionally rests to fill it. With no voice to copy from, it gets only the clef of the stave
// layout, or a treble clef without a layout.
VozOvudo* Stave::InsertVoiceWithSigns(int i, bool withSigns, bool fill)
{
    const int position = (i < 0 || i > voices.size()) ? voices.size() : i;
    VozOvudo* model = voices.isEmpty() ? nullptr : voices.first();
    auto* voice = new VozOvudo(this);
    if (model)
        voice->CopyLyricSettings(*model);
    const CStaveLayout* layout = Layout();
    Clef clef = layout ? layout->defaultClef : Clef::createTreble();
    const KeyObj* key = nullptr;
    const MeterObj* meter = nullptr;
    if (withSigns && model) {
        // The signatures that open the model voice, up to its first durational object.
        for (const NoteObj* o : qAsConst(model->objects)) {
            // Signatures after the first note or rest are later changes and do not belong to the
            // opening. If several of a kind precede it, the last one wins.
            if (o->IsDurational())
                break;
            if (o->Type() == NoteObj::TypeClef)
                clef = static_cast<const ClefObj*>(o)->clefValue;
            else if (o->Type() == NoteObj::TypeKey)
                key = static_cast<const KeyObj*>(o);
            else if (o->Type() == NoteObj::TypeMeter)
                meter = static_cast<const MeterObj*>(o);
        }
    }
    voice->InsertElem(new ClefObj(clef), -1);
    if (key)
        voice->InsertElem(new KeyObj(key->keyValue), -1);
    if (meter) {
        // The meter is built anew from its value, so the display settings have to be copied by
        // hand.
        auto* m = new MeterObj(meter->meterValue);
        m->invisible = meter->invisible;
        m->space = meter->space;
        voice->InsertElem(m, -1);
    }
    InsertVoice(position, voice);
    const LibraryContext* impl = LibraryContext::instance();
    // The user's filler setting can ask for rests even when the caller did not.
    const bool fillersOnNewVoice = impl && impl->input().fillersActive().testFlag(Zoreduv::FillerOnNewVoice);
    if (model && (fill || fillersOnNewVoice)) {
        // The inserted signatures need their times before the rests are placed.
        voice->CalcTimes();
        // Meters that open the model voice are already in place; later ones are copied by the filling.
        voice->FillRests(this, voices.indexOf(model), 1, false, false, false, TTime());
    }
    // Runs again, as the filling may have added objects.
    voice->CalcTimes();
    return voice;
}

// Hands the voice over to the caller, who must delete or reinsert it. The index has to be valid,
// since takeAt() does not check it in release builds.
VozOvudo* Stave::RemoveVoice(int i)
{
    raiseModelGeneration();
    VozOvudo* v = voices.takeAt(i);
    // With three voices and the last one active, removing a voice leaves two, so index 2 becomes
    // 1.
    if (!voices.isEmpty() && activeVoice >= voices.size())
        activeVoice = voices.size() - 1;
    return v;
}

// Gives -1 with a warning when the stave is not in the list, and also when it has no system.
int Stave::FindIndex() const
{
    const int i = system ? system->staves.indexOf(const_cast<Stave*>(this)) : -1;
    if (i < 0)
        qWarning("Stave::FindIndex(): Stave not found in System");
    return i;
}

namespace {

// The layout has a fixed number of slots; voices beyond them have no flag and count as not
// suppressed.
bool staveVoiceFlagged(const Stave* stave, int v)
{
    const CStaveLayout* l = stave->Layout();
    return l && v >= 0 && v < CStaveLayout::NVoiceSlots && l->voiceSuppressed[v];
}

} // namespace

// Walks up from n to the first unflagged voice. With voices 0 and 1 of three flagged, 0 gives 2.
// If none is left, the result is the voice count, which is no valid index.
int Stave::VoiceNotSuppressedNext(int n) const
{
    int i = qMax(n, 0);
    if (!staveSinglePart(this))
        return i;
    while (i < voices.size() && staveVoiceFlagged(this, i))
        ++i;
    return i;
}

// The downward counterpart; -1 means that no unflagged voice lies at or below n.
int Stave::VoiceNotSuppressedPrev(int n) const
{
    int i = qMin(n, voices.size() - 1);
    if (!staveSinglePart(this))
        return i;
    while (i >= 0 && staveVoiceFlagged(this, i))
        --i;
    return i;
}

// Turns a height on the stave, growing downwards from its middle, into a voice index. The height
// is first cut into bands for the visible voices, then the band is translated into an index among
// all voices.
int Stave::IVoiceAt(int yPos) const
{
    if (voices.size() == 1)
        return 0;
    const int d = LineDist();
    const int n = NVoicesVisible();
    int e = 0;
    if (n == 2)
        e = yPos > 0 ? 1 : 0;
    else if (n == 6)
        e = (yPos + 3 * d) / d;
    else
        e = (yPos + n * d) / (2 * d);
    // Heights beyond the outer bands belong to the first or last visible voice.
    const int b = qMax(0, qMin(n - 1, e));
    if (!staveSinglePart(this))
        return b;
    const CStaveLayout* layout = Layout();
    if (layout && layout->suppressSingle) {
        qWarning("Stave::IVoiceAt(): Layout()->_suppressSingle is true");
        return -1;
    }
    int seen = 0;
    for (int v = 0; v < voices.size(); ++v) {
        // The band number counts unflagged voices only: with voice 0 flagged, band 0 is voice 1.
        // The counter stands behind && so that flagged voices do not advance it.
        if (!staveVoiceFlagged(this, v) && seen++ == b)
            return v;
    }
    return voices.size() - 1;
}

// Applies the flags in single-part mode, with one exception: the last voice is spared when all
// voices before it are flagged too. With two voices both flagged, voice 0 is suppressed and voice
// 1 is not. suppressSingle overrides this and hides them all.
bool Stave::IsVoiceSuppressed(int v) const
{
    if (!staveSinglePart(this))
        return false;
    const CStaveLayout* layout = Layout();
    if (!layout)
        return false;
    if (layout->suppressSingle)
        return true;
    auto flagged = [layout](int k) { return k < CStaveLayout::NVoiceSlots && layout->voiceSuppressed[k]; };
    if (!flagged(v))
        return false;
    if (v != voices.size() - 1)
        return true;
    for (int k = 0; k < v; ++k) {
        if (!flagged(k))
            return true;
    }
    return false;
}

// Counts by the flags alone; voices past the flag slots are counted as visible.
int Stave::NVoicesVisible() const
{
    if (!staveSinglePart(this))
        return voices.size();
    const CStaveLayout* layout = Layout();
    if (!layout)
        return voices.size();
    if (layout->suppressSingle)
        return 0;
    int n = 0;
    for (int k = 0; k < voices.size(); ++k) {
        if (!(k < CStaveLayout::NVoiceSlots && layout->voiceSuppressed[k]))
            ++n;
    }
    return n;
}

// The stave's y is relative to its system, while x is the system's own.
QPoint Stave::Pos() const
{
    return system ? QPoint(system->x, system->y + y) : QPoint(0, y);
}

// Gives null without a score or when the index is past the layouts, so callers have to check. The
// layout belongs to the score.
CStaveLayout* Stave::Layout() const
{
    const Score* score = system ? system->score : nullptr;
    if (!score || layoutIndex >= score->layout.NStaveLayouts())
        return nullptr;
    return score->layout.StaveLayout(layoutIndex);
}

int Stave::LineDist() const
{
    const Score* score = system ? system->score : nullptr;
    if (!score)
        return 180;
    const CScoreLayout& layout = score->layout;
    // A page-object distance of 0 means not set and falls through to the ordinary choice by stave
    // size and part mode.
    if (pageObjStave && layout.pageObjLineDist != 0)
        return layout.pageObjLineDist;
    const CStaveLayout* own = Layout();
    const bool multiPart = layout.SingleFlag(2);
    if (own && own->small)
        return multiPart ? layout.smallLineDist : layout.smallLineDistSingle;
    return multiPart ? layout.normalLineDist : layout.normalLineDistSingle;
}

// Line numbers grow upwards but heights downwards, hence the minus sign. Lines -2 to 2 give -64 to
// 64 unscaled. Without any line the result is false and the limits stay at INT_MAX and INT_MIN, so
// check the result before using them.
bool Stave::GetLinesRange(int& top, int& bottom, bool scaled) const
{
    const int unit = scaled ? LineDist() : 32;
    top = INT_MAX;
    bottom = INT_MIN;
    const CStaveLayout* layout = Layout();
    const Notelines lines = layout ? layout->notelines : Notelines();
    bool any = false;
    for (int i = Notelines::FIRST; i <= Notelines::LAST; ++i) {
        if (lines.Line(i) == 0)
            continue;
        top = qMin(top, -i * unit);
        bottom = qMax(bottom, -i * unit);
        any = true;
    }
    return any;
}

bool Stave::IsPercussion() const
{
    const CStaveLayout* layout = Layout();
    return layout
           && (layout->percussion || layout->defaultClef.Form() == Clef::FORM_PERCUSSION
               || layout->notelines.IsSingleLine());
}

// ---- Lyrics side, deletion and content extent ---------------------------------

namespace {

// A first verse above the last one is an empty range, meaning no lyrics.
bool staveVoiceHasLyrics(const VozOvudo* voice)
{
    return voice->firstVerse <= voice->lastVerse;
}

} // namespace

// Answers -1 for below and 1 for the other side. Lyrics move away from below only if at least two
// visible voices have them, and then only for voices with a positive stem direction.
int Stave::voiceLyricsSide(int v) const
{
    int withLyrics = 0;
    for (int k = 0; k < voices.size(); ++k) {
        if (!IsVoiceSuppressed(k) && staveVoiceHasLyrics(voices.at(k)))
            ++withLyrics;
    }
    if (withLyrics < 2)
        return -1;
    const CStaveLayout* layout = Layout();
    if (voices.size() > 1 && staveSinglePart(this) && layout && !layout->suppressSingle && NVoicesVisible() == 1)
        return -1;
    return (v >= 0 && v < voices.size() && voices.at(v)->stemDir > 0) ? 1 : -1;
}

// With placement 0, yPlacement 2 means below, 1 rules it out, and other values leave it to
// voiceLyricsSide(). With other placements, a first line of 0 or more counts as below.
bool Stave::HasLyricsBelow() const
{
    for (int k = 0; k < voices.size(); ++k) {
        const VozOvudo* voice = voices.at(k);
        if (IsVoiceSuppressed(k) || !staveVoiceHasLyrics(voice))
            continue;
        if (voice->placement == 0) {
            if (voice->yPlacement == 2 || (voice->yPlacement != 1 && voiceLyricsSide(k) == -1))
                return true;
        } else if (voice->firstLine >= 0) {
            return true;
        }
    }
    return false;
}

// True if another visible stave or voice would remain, or if this is the only voice of the only
// stave. It is false, for example, when the one visible voice has only hidden companions.
bool Stave::isDeletable() const
{
    const int staveCount = system ? system->staves.size() : 1;
    return (system && system->NStavesVisible() > 1) || NVoicesVisible() > 1
           || (voices.size() <= 1 && staveCount <= 1);
}

// Starts at 0, so the result is never positive, even if all content lies lower or no voice is
// visible.
int Stave::ContentTop() const
{
    int top = 0;
    for (int k = 0; k < voices.size(); ++k) {
        if (!IsVoiceSuppressed(k))
            top = qMin(top, voices.at(k)->itemTop);
    }
    return top;
}

// Likewise never negative.
int Stave::ContentBottom() const
{
    int bottom = 0;
    for (int k = 0; k < voices.size(); ++k) {
        if (!IsVoiceSuppressed(k))
            bottom = qMax(bottom, voices.at(k)->itemBottom);
    }
    return bottom;
}

void Stave::Join(Stave* other)
{
    // At most one of the two loops runs. It adds voices filled with rests to the shorter stave, so
    // the pairing below finds a partner for every voice. The other stave may thus change, but is
    // not deleted.
    while (voices.size() < other->voices.size())
        InsertVoiceWithSigns(voices.size(), true, true);
    while (other->voices.size() < voices.size())
        other->InsertVoiceWithSigns(other->voices.size(), true, true);
    for (int k = 0; k < voices.size(); ++k)
        voices.at(k)->Join(other->voices.at(k));
}

void Stave::SplitVoices(const TTime& time, int order, Stave* target)
{
    // A target short of voices gets empty ones with the settings of this stave's voices.
    for (int k = target->voices.size(); k < voices.size(); ++k)
        target->InsertVoice(k, new VozOvudo(target, *voices.at(k)));
    for (int k = 0; k < voices.size(); ++k)
        voices.at(k)->Split(time, order, target->voices.at(k));
}

namespace {

QFont& staveSharedMusicFont(bool small)
{
    // Kept for the library's lifetime, like the fonts they stand for.
    static QFont normalFont;
    static QFont smallFont;
    return small ? smallFont : normalFont;
}

} // namespace

// The reference stays valid, but its font is whatever the last PrepareMusicFonts() call of any
// stave put there. Prepare the fonts again before using them for a stave of another size.
const QFont& Stave::MusicFont(bool small)
{
    return staveSharedMusicFont(small);
}

void Stave::PrepareMusicFonts() const
{
    const Score* score = system ? system->score : nullptr;
    TLogFont font(TLogFont::MusicFont, score ? &score->layout.style : nullptr);
    // Four line distances, in thousandths of a point.
    const int height = mulDivRound(LineDist(), 28800, 254);
    font.SetHeight(height);
    staveSharedMusicFont(false) = font.ToQFont(true);
    // The small font is two thirds of the normal one: 20409 gives 13606.
    font.SetHeight(mulDivRound(height, 2, 3));
    staveSharedMusicFont(true) = font.ToQFont(true);
}

namespace {

// Converts a system result to stave coordinates. The largest int is a marker and passes unchanged;
// subtracting from it would make it look like a real position.
int staveSnapRelative(int systemResult, int systemX)
{
    return systemResult == std::numeric_limits<int>::max() ? systemResult : systemResult - systemX;
}

} // namespace

// Limits the system's search to this stave and all of its voices. Time and order go in by
// reference. A stave outside a system, or without voices, gives 0 and leaves both untouched.
int Stave::SnapBackward(TTime& time, int& order) const
{
    const int s = FindIndex();
    // A valid index also proves that system is not null, which the calls below depend on.
    if (s < 0 || voices.isEmpty())
        return 0;
    const int range[4] = { s, 0, s, voices.size() - 1 };
    return staveSnapRelative(system->SnapBackward(time, order, range), system->x);
}

int Stave::SnapForward(TTime& time, int& order) const
{
    const int s = FindIndex();
    if (s < 0 || voices.isEmpty())
        return 0;
    // First stave, first voice, last stave, last voice, with both ends included.
    const int range[4] = { s, 0, s, voices.size() - 1 };
    return staveSnapRelative(system->SnapForward(time, order, range), system->x);
}

// Tests whether the time falls on an object boundary in every voice. Fillers are exempt, as a time
// inside one does not count against the voice. A stave without voices answers true.
bool Stave::IsTimeInVoices(const TTime& time) const
{
    for (const VozOvudo* v : voices) {
        const int k = v->INoteObjAt(time, -1);
        // An index equal to the object count means past the last object, where the voice's end
        // time is compared instead.
        const TTime t = k < v->objects.size() ? v->objects.at(k)->time : v->endTime;
        if (t != time && (k == v->objects.size() || !v->objects.at(k)->IsFiller()))
            return false;
    }
    return true;
}
