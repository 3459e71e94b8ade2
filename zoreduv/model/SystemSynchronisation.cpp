// Synchronisation of a system after every change of its contents: the voice
// passes, the horizontal spacing with justification, centred bar rests,
// implicit barlines of staves with external barlines, chord collisions
// between voices and the bar numbering.
#include "model/System.h"

#include "base/ZoreduvTools.h"
#include "model/ImplicitBarline.h"
#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/TNoteObjIterator.h"

#include <QtGlobal>

// Lays out the whole system from its contents and returns true when the start time of the next
// system came out different. Times, implicit objects and beams of the voices come first, then the
// horizontal positions, then centred rests and external barlines, which both read the x values
// found before. A collision between voices repeats the work from the positions on, once.
// CalcObjectPositions hands the extent back in left and right; Justify, CenterBarRests and
// SynchImplicitExternalBars then change x in the objects themselves, so their order matters.
bool System::SynchVoices(bool editFillers, bool adjustNextSystem)
{
    hasAutoDrawObjs = false;
    hasAutoLyrics = false;
    // A system of page objects stops here, with both flags already cleared and no layout done.
    if (kind == KindPageObjects)
        return false;

    System* successor = nullptr;
    const int index = score ? score->IndexOfSystem(this, score->synchPosition) : -1;
    if (score) {
        const int i = index;
        if (i >= 0 && i + 1 < score->systems.size())
            successor = score->systems.at(i + 1);
    }
    TTime savedStart;
    // The start of the next system is nulled so that the voice passes do not build on the old
    // value, which is kept only for the comparison at the end.
    if (adjustNextSystem && successor) {
        savedStart = successor->startTime;
        successor->startTime.SetNull();
    }
    const int savedBarCount = barCount;
    const ModelLayout::Options opt = ModelLayout::options(score);

    // All voices get their times before the first one creates implicit objects, so that no voice
    // works beside another whose times are stale.
    for (Stave* stave : qAsConst(staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices))
            voice->CalcTimes();
    }
    for (Stave* stave : qAsConst(staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices)) {
            voice->ResetLayout();
            // After a true result the objects are created again, this time without editing
            // fillers. The second result is not looked at, so there is one repeat at most.
            if (voice->CreateImplicitObjects(editFillers, adjustNextSystem)) {
                voice->CalcTimes();
                voice->ResetLayout();
                voice->CreateImplicitObjects(false, adjustNextSystem);
            }
            voice->LayoutBeams(true);
        }
    }

    int unit = 32;
    int left = -1;
    int right = 0;
    CalcObjectPositions(left, right, unit);
    // naturalWidth keeps this width at unit 32; the other two are overwritten when the system is
    // compressed, justified or laid out again.
    naturalWidth = usedWidth = finalWidth = right;

    const int pageWidth = score ? score->PageContentWidth(page) : 0;
    if (score) {
        // Both notes judge the width before compression. With right = 900 this one is made when
        // fewer than 600 units remain from x to the page width.
        if (pageWidth - x < 2 * right / 3)
            score->NoteSystemOverUnderFlow(index, true);
        // With 1000 units available and justifyMinPerc at 60, contents of 600 or less are noted;
        // Justify applies the same percentage and leaves such a system unstretched.
        if ((pageWidth - x - rightMargin) * opt.justifyMinPerc / 100 >= right - left)
            score->NoteSystemOverUnderFlow(index, false);
    }
    if (score && IsJustified()) {
        const int available = pageWidth - x - rightMargin;
        static const int compressed[3] = {28, 24, 12};
        // Tighter units are tried in turn until the contents fit. If even 12 is too wide,
        // allowCompression decides in Justify whether the rest is squeezed.
        for (int k = 0; k < 3 && right > available; ++k) {
            unit = compressed[k];
            CalcObjectPositions(left, right, unit);
        }
        justifyWidth = available;
        usedWidth = finalWidth = right;
        if (Justify(left, right))
            finalWidth = justifyWidth;
    }
    CenterBarRests();
    SynchImplicitExternalBars();
    for (Stave* stave : qAsConst(staves)) {
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (!stave->IsVoiceSuppressed(v))
                stave->GetVoice(v)->LayoutBeams(false);
        }
    }

    if (!opt.noCollisionManagement) {
        bool collided = false;
        for (Stave* stave : qAsConst(staves)) {
            // Voice 0 is not asked. The others are asked even after a first collision, so that
            // none misses its update.
            for (int v = 1; v < stave->NVoices(); ++v) {
                if (!stave->IsVoiceSuppressed(v) && stave->GetVoice(v)->UpdateVoiceCollisions())
                    collided = true;
            }
        }
        if (collided) {
            for (int s = 0; s + 1 < staves.size(); ++s) {
                Stave* stave = staves.at(s);
                // SynchImplicitExternalBars has already shifted the implicit barlines of these
                // staves and nulled their overhang, so they are created again before its second
                // run. The false leaves the start of the next system alone.
                if (!(ModelLayout::barlineMode(stave) & 1) && stave->ExternalBarsToNext()) {
                    for (VozOvudo* voice : qAsConst(stave->voices))
                        voice->CreateImplicitObjects(editFillers, false);
                }
            }
            // unit still holds the step at which the compression ended, so the tighter spacing is
            // kept without going through the steps again.
            CalcObjectPositions(left, right, unit);
            usedWidth = finalWidth = right;
            if (score && IsJustified() && Justify(left, right))
                finalWidth = justifyWidth;
            CenterBarRests();
            SynchImplicitExternalBars();
            for (Stave* stave : qAsConst(staves)) {
                for (int v = 0; v < stave->NVoices(); ++v) {
                    if (stave->IsVoiceSuppressed(v))
                        continue;
                    VozOvudo* voice = stave->GetVoice(v);
                    for (NoteObj* obj : qAsConst(voice->objects)) {
                        if (obj->IsDurational())
                            obj->RecalcMetrics();
                    }
                    voice->LayoutBeams(false);
                }
            }
        }
    }

    const bool moved = adjustNextSystem && successor && successor->startTime != savedStart;
    if (score && NBars() != savedBarCount)
        score->BarCountChanged();

    for (const Stave* stave : qAsConst(staves)) {
        for (const VozOvudo* voice : qAsConst(stave->voices)) {
            if (voice->hasAutoDrawObjs)
                hasAutoDrawObjs = true;
            // The verse range is empty when lastVerse is below firstVerse; placement 0 is what the
            // voice reader stores for "auto".
            if (voice->lastVerse >= voice->firstVerse && voice->placement == 0)
                hasAutoLyrics = true;
        }
    }
    return moved;
}

// Scales linearly between a, which stays fixed, and right, which lands on justifyWidth. With a =
// 100, right = 500 and justifyWidth = 900, an object at 300 moves to 100 + 200 * 800 / 400 = 500.
// justifyWidth is set even when the method returns false and moves nothing.
bool System::Justify(int left, int right)
{
    justifyWidth = (score ? score->PageContentWidth(page) : 0) - rightMargin - x;
    const int a = left < 0 ? 0 : left;
    const ModelLayout::Options opt = ModelLayout::options(score);
    // With a percentage of zero or more, the second test also catches right equal to a, so scale
    // does not divide by zero.
    if (justifyWidth - a <= 0 || justifyWidth * opt.justifyMinPerc / 100 >= right - a
        || (!opt.allowCompression && justifyWidth < right))
        return false;
    auto scale = [a, right, this](int v) { return a + mulDivRound(v - a, justifyWidth - a, right - a); };
    for (Stave* stave : qAsConst(staves)) {
        for (int v = 0; v < stave->NVoices(); ++v) {
            if (stave->IsVoiceSuppressed(v))
                continue;
            TNoteObjIterator it;
            it.Init(stave->GetVoice(v), 1);
            for (; !it.IsDone(); it.Advance()) {
                NoteObj* obj = it.Item();
                if (obj->x > a)
                    obj->x = scale(obj->x);
            }
        }
    }
    // The position table has to follow the objects, or lookups by position would give the x from
    // before.
    for (SystemPosition& p : _systemPositions)
        p.x = scale(p.x);
    return true;
}

// A window of three neighbouring objects runs through each voice, so the first and the last object
// of a voice are not centred, nor is a rest with a neighbour of order 7.
void System::CenterBarRests()
{
    const bool legacy = ModelLayout::options(score).legacyNoteSpacing;
    for (Stave* stave : qAsConst(staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices)) {
            NoteObj* before = nullptr;
            NoteObj* middle = nullptr;
            TNoteObjIterator it;
            it.Init(voice, 1);
            for (; !it.IsDone(); it.Advance()) {
                NoteObj* after = it.Item();
                if (before && middle && middle->Type() == NoteObj::TypeRest && before->Order() != 7
                    && after->Order() != 7) {
                    // The free space runs from the right edge of before to the x of after. With
                    // before at 100, its DxRight 20 and after at 400 the centre is 260, and a rest
                    // with DxLeft 0 and DxRight 30 gets x = 245.
                    int rx = (after->x + before->x + before->DxRight()) / 2 - (middle->DxRight() - middle->DxLeft()) / 2;
                    if (!legacy)
                        rx -= middle->DxLeft();
                    middle->x = rx;
                }
                before = middle;
                middle = after;
            }
        }
    }
}

// Gives implicit barlines with an overhang their real time and x, copied from a barline in another
// voice or stave or else interpolated. Staves are taken from the bottom up, so bars settled in a
// lower stave can serve those above it.
void System::SynchImplicitExternalBars()
{
    for (int s = staves.size() - 2; s >= 0; --s) {
        Stave* stave = staves.at(s);
        if ((ModelLayout::barlineMode(stave) & 1) || !stave->ExternalBarsToNext())
            continue;
        for (int v = 0; v < stave->NVoices(); ++v) {
            const NoteObj* prev = nullptr;
            // Counts the settled implicit barlines since the last durational object. FindBarlineX
            // passes over that many hits, so that the second barline within one long note takes
            // the second hit.
            int count = 0;
            TNoteObjIterator it;
            it.Init(stave->GetVoice(v), 1);
            for (; !it.IsDone(); it.Advance()) {
                NoteObj* obj = it.Item();
                if (obj->IsDurational()) {
                    prev = obj;
                    count = 0;
                    continue;
                }
                if (obj->Type() != NoteObj::TypeImplicitBarline)
                    continue;
                auto* bar = static_cast<ImplicitBarline*>(obj);
                if (!bar->overhang.IsNull()) {
                    const TTime barTime = bar->time - bar->overhang;
                    const TTime from = prev ? prev->time : TTime();
                    int found = 0;
                    bool ok = FindBarlineX(stave, from, barTime, v, found, count);
                    for (int o = staves.size() - 1; o >= 0 && !ok; --o) {
                        if (o != s)
                            ok = FindBarlineX(staves.at(o), from, barTime, -1, found, count);
                    }
                    if (ok) {
                        bar->time = barTime;
                        bar->overhang.SetNull();
                        bar->x = found;
                    } else if (prev) {
                        const TTime span = bar->time - prev->time;
                        const double spanWhole = span.ToDouble(1);
                        // A span of zero cannot be divided by; the bar then keeps its overhang, is
                        // not counted, and FindBarlineX goes on ignoring it.
                        if (spanWhole > 0) {
                            // The share of the overhang in the span is taken off the distance to
                            // prev. With prev at x 100, the bar at 500, a span of 1 and an
                            // overhang of 1/4, x becomes 500 - 100 = 400. The overhang may be
                            // nulled only after this.
                            bar->x = int(bar->x - (bar->x - prev->x) * bar->overhang.ToDouble(1) / spanWhole);
                            bar->time = barTime;
                            bar->overhang.SetNull();
                        } else {
                            qWarning("System::SynchImplicitExternalBars(): Fehler");
                        }
                    } else {
                        qWarning("System::SynchImplicitExternalBars(): pPrev = NULL");
                    }
                }
                if (bar->overhang.IsNull())
                    ++count;
            }
        }
    }
}

// Looks for a barline later than after and not later than upTo, passing over the first n hits. x
// is written only on success, and skipVoice -1 leaves out no voice. Implicit barlines count only
// once their overhang is null, because until then their time and x are not settled.
bool System::FindBarlineX(const Stave* stave, const TTime& after, const TTime& upTo, int skipVoice, int& x,
                          int n) const
{
    int counter = n;
    for (int v = 0; v < stave->NVoices(); ++v) {
        if (v == skipVoice)
            continue;
        TNoteObjIterator it;
        it.Init(stave->GetVoice(v), 1);
        for (; !it.IsDone(); it.Advance()) {
            const NoteObj* obj = it.Item();
            const int type = obj->Type();
            const bool candidate =
                (type == NoteObj::TypeExplicitBarline
                 || (type == NoteObj::TypeImplicitBarline && static_cast<const ImplicitBarline*>(obj)->overhang.IsNull()))
                && ModelLayout::compareTimes(after, obj->time) < 0 && ModelLayout::compareTimes(obj->time, upTo) <= 0;
            if (!candidate)
                continue;
            if (counter == 0) {
                x = obj->XPos(false, false);
                return true;
            }
            --counter;
        }
    }
    return false;
}
