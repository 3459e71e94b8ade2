// The heads of a chord: ordering, toggling and moving heads, pitch
// conversions and the cross-staff rule of the heads.
#include "model/NChord.h"

#include "base/LibraryContext.h"
#include "scoreedit/ZoreduvInputState.h"

#include <QDebug>

// Returns the index of the head at this staff position whatever its alteration, or -1 when there
// is none.
int NChord::PosOfPitch(int pitch) const
{
    for (int i = 0; i < nHeads; ++i) {
        if (heads[i].Pitch() == pitch)
            return i;
    }
    return -1;
}

// Sorts whole heads by ascending pitch, so that index 0 is the lowest, and refreshes the cached
// pitch range. Code that takes heads[0] as the lowest head relies on this after a pitch change.
// Without heads the cached range keeps its old values.
void NChord::OrderHeads()
{
    for (int i = 0; i + 1 < nHeads; ++i) {
        for (int j = i + 1; j < nHeads; ++j) {
            if (heads[j].Pitch() < heads[i].Pitch())
                std::swap(heads[i], heads[j]);
        }
    }
    if (nHeads > 0) {
        _minPitch = qint8(heads[0].Pitch());
        _maxPitch = qint8(heads[nHeads - 1].Pitch());
    }
}

// Removes the head at this pitch or adds one. The result is the index of the new head, -1 after a
// removal, or -2 when nothing was changed because the last head would go or MaxHeads is reached.
int NChord::ToggleHead(int pitch)
{
    const int at = PosOfPitch(pitch);
    if (at >= 0) {
        if (nHeads == 1)
            return -2;
        for (int i = at; i + 1 < nHeads; ++i)
            heads[i] = heads[i + 1];
        --nHeads;
        // The vacated slot is reset, and its chord pointer must be set again because a default
        // NoteHead has none.
        heads[nHeads] = NoteHead();
        heads[nHeads].chord = this;
        OrderHeads();
        return -1;
    }
    if (nHeads >= MaxHeads)
        return -2;
    int i = 0;
    // The heads are in ascending order and none has this pitch, so the new one lands in its sorted
    // place and i is still its index after OrderHeads.
    while (i < nHeads && heads[i].Pitch() <= pitch)
        ++i;
    for (int j = nHeads; j > i; --j)
        heads[j] = heads[j - 1];
    heads[i] = NoteHead();
    heads[i].chord = this;
    heads[i].SetPitch(pitch);
    const LibraryContext* impl = LibraryContext::instance();
    heads[i].shape = qint8(impl ? impl->input().curHeadShape() : 0);
    ++nHeads;
    OrderHeads();
    return i;
}

int NChord::ChangeHeadPitch(int oldPitch, int newPitch, int alter)
{
    const int at = PosOfPitch(oldPitch);
    if (at < 0)
        return -1;
    // Moving onto a pitch that is already taken merges the two: the moved head is removed, the one
    // in place keeps its own alteration, and -2 tells the caller so.
    if (newPitch != oldPitch && PosOfPitch(newPitch) >= 0) {
        ToggleHead(oldPitch);
        return -2;
    }
    heads[at].SetPitch(newPitch);
    heads[at].SetAlter(alter);
    OrderHeads();
    // Sorting may have put a head of another stave between heads of this one, which breaks the
    // rule for notationStaff.
    normalizeNotationStaff();
    return PosOfPitch(newPitch);
}

int NChord::ChromaticPitch(int head, bool withTransposition) const
{
    if (head < 0 || head >= nHeads)
        return 0;
    int c = NoteHead::ChromaticOf(heads[head].Pitch(), heads[head].Alter(), clef, key);
    // The marker for a position below the range has to be tested before the transposition is
    // added, because the sum would no longer equal it.
    if (c == NoteHead::ChromaticBelowRange)
        return 0;
    if (withTransposition)
        c += NoteHead::StaveTransposition(this);
    if (c < 0) {
        qWarning("NoteChord::ChromaticPitch(): chromatic < 0, corrected");
        return 0;
    }
    if (c >= 128) {
        qWarning("NoteChord::ChromaticPitch(): chromatic >= 128, corrected");
        return 127;
    }
    return c;
}

// Distance in staff steps, growing downwards as the pitch rises less. The index is not checked, so
// it has to be below nHeads.
int NChord::RelLine(int head) const
{
    return clef.InputPitch() - key.DiatonicPitch() - heads[head].Pitch();
}

bool NChord::ValidPitch(int pitch, const Clef& c, const Key& k) const
{
    // -64 to 63 is what the signed seven-bit pitch field of NoteHead can hold.
    return pitch >= -64 && pitch <= 63 && k.DiatonicPitch() + c.Base() + pitch < 70;
}

int NChord::headNotationStaff() const
{
    int staff = 0;
    for (int i = 0; i < nHeads; ++i) {
        if (heads[i].notationStaff != 0)
            staff = heads[i].notationStaff;
    }
    return staff;
}

// Keeps the rule for heads on a neighbouring stave: negative values form one run from the top head
// down, positive ones a run from the bottom up, never both and never the whole chord. Otherwise
// all are cleared. From the top, -1, -1, 0 is kept, while -1, 0, -1 becomes 0, 0, 0. True means
// something was changed.
bool NChord::normalizeNotationStaff()
{
    if (nHeads <= 1) {
        if (heads[0].notationStaff != 0) {
            heads[0].notationStaff = 0;
            return true;
        }
        return false;
    }
    bool broken = false;
    int above = 0;
    bool metNonNegative = false;
    for (int i = nHeads - 1; i >= 0; --i) {
        if (heads[i].notationStaff < 0) {
            if (metNonNegative)
                broken = true;
            ++above;
        } else {
            metNonNegative = true;
        }
    }
    int below = 0;
    bool metNonPositive = false;
    for (int i = 0; i < nHeads; ++i) {
        if (heads[i].notationStaff > 0) {
            if (metNonPositive)
                broken = true;
            ++below;
        } else {
            metNonPositive = true;
        }
    }
    if (above + below >= nHeads || (above > 0 && below > 0) || broken) {
        for (int i = 0; i < nHeads; ++i)
            heads[i].notationStaff = 0;
        return true;
    }
    return false;
}
