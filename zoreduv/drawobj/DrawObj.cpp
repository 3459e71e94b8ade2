/*
 * Holds what drawing objects have in common, plus the neutral answers that subclasses override.
 * Positions are kept in units of 32 per stave space relative to an anchor, and the scaling methods
 * turn them into score units with the line distance of the owner's stave. ComputeAnchorPoint()
 * finds the anchor from the owner, or from the note at the end of the range, and most geometry
 * here builds on it. Objects owned by a page object system have their anchor at the origin. The
 * registry maps a view and a part number to the graphics item showing it, without owning the
 * items.
 */
#include "drawobj/DrawObj.h"

#include "base/ZoreduvTools.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/links/DrawObjItemLinks.h"
#include "layout/CStaveLayout.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/EmbeddedFile.h"
#include "scoredoc/Score.h"

#include <QDebug>

namespace {

// Stands in for the line distance when there is no owner or it has no stave; one stored unit then
// becomes five score units.
const int kScaleWithoutOwner = 160;

const Stave* ownerStave(const NoteObj* owner)
{
    return (owner && owner->voice) ? owner->voice->stave : nullptr;
}

const System* ownerSystem(const NoteObj* owner)
{
    const Stave* stave = ownerStave(owner);
    return stave ? stave->system : nullptr;
}

} // namespace

// ---- lifecycle --------------------------------------------------------------------------

DrawObj::DrawObj()
    : wrapper(new ZoreduvDrawObj(this))
{
}

DrawObj::~DrawObj()
{
    delete wrapper;
    wrapper = nullptr;
    // The items outlive this loop, so they are told to drop their pointer to this object before it
    // goes.
    for (auto view = itemRegistry.cbegin(); view != itemRegistry.cend(); ++view) {
        for (QGraphicsItem* item : view.value())
            drawObjItemForget(item, this);
    }
    // The embedded entry can be reached only through the owner, so an object without one leaves it
    // alone. While the score is clearing itself, the entry is left to the score. The list is not
    // shortened here, which would shift the indexes other objects hold.
    if (embeddedFileIndex >= 0 && owner) {
        Score* score = OwnerScore();
        if (score && !score->clearing && embeddedFileIndex < score->embeddedFiles.size())
            Score::ClearEmbeddedEntry(score->embeddedFiles[embeddedFileIndex]);
    }
    itemRegistry.clear();
}

// ---- base answers of the virtual operations -------------------------------------------

int DrawObj::effObjType() const { return objType(); }
DrawObj* DrawObj::EffObj() { return this; }
QString DrawObj::extraDescription() const { return QString(); }
QPoint DrawObj::GetPos2() const { return QPoint(0, 0); }
void DrawObj::SetPos2(const QPoint&) {}
bool DrawObj::IsHorizontal() const { return false; }
bool DrawObj::SnapsToPage() const { return false; }
NoteObj* DrawObj::Owner() const { return owner; }
void DrawObj::SetOwner(NoteObj* note) { owner = note; }
void DrawObj::SetAnchorMode(const AnchorMode& mode) { anchorMode = mode; }
void DrawObj::GetAnchorMode(AnchorMode& mode) const { mode = anchorMode; }
QString DrawObj::SubTypeName() const { return QString(); }
bool DrawObj::IsGroup() const { return false; }
bool DrawObj::Ungroup() { return false; }
int DrawObj::TransposeStepKind() const { return 0; }
bool DrawObj::HasNoteRange() const { return false; }
int DrawObj::GetIndex() const { return variantIndex; }

bool DrawObj::SetIndex(int index)
{
    variantIndex = index;
    return true;
}

bool DrawObj::Contains(const DrawObj* other) const { return other == this; }
void DrawObj::SetLineColor(const QColor&) {}
QColor DrawObj::GetLineColor() const { return QColor(); }
void DrawObj::SetFillColor(const QColor&) {}
QColor DrawObj::GetFillColor() const { return QColor(); }
bool DrawObj::IsFillable() const { return false; }
void DrawObj::Mirror() {}
bool DrawObj::canMirror() const { return false; }
void DrawObj::ResetScope() { anchorMode.scope = AnchorMode::ScopeVoice; }
QVector<int> DrawObj::SupportedPlacementHints() const { return QVector<int>(); }
int DrawObj::DefaultPlacementHint() const { return -1; }
bool DrawObj::IsMemFileObj() const { return false; }
void DrawObj::AdjustZipIndex(int, EmbeddedFile&, XmlNode) {}
bool DrawObj::IsStorable(bool, int) const { return true; }
void DrawObj::ToMimeData(QMimeData*) const {}
int DrawObj::SingleGlyph() const { return -1; }
bool DrawObj::IsLineBranch() const { return false; }
bool DrawObj::IsConnectorLine() const { return false; }
bool DrawObj::IsFreeWavyLine() const { return false; }
int DrawObj::TitleKind() const { return 0; }

// Works for one-point objects too, as the base versions of GetPos2() and SetPos2() return the
// origin and do nothing.
void DrawObj::RestoreGeometry(const DrawObj& start)
{
    SetPos1(start.GetPos1());
    SetPos2(start.GetPos2());
}

int DrawObj::AdjustToNotes(int mode, int* side)
{
    // Mode 0 means no adjustment and reports 0 without touching the side.
    if (mode == 0)
        return 0;
    return PlaceVertically(mode, side, 0) ? 1 : 0;
}

int DrawObj::yStaveHintFromCoord() const
{
    if (!owner || IsPageObject())
        return 1;
    QRect r;
    BoundingRect(r, nullptr);
    // The middle of the box is compared with the anchor taken without the note's reference offset.
    // A box from -80 to -40 has its middle at -60, so with the anchor at 0 the answer is 1, above;
    // a middle level with the anchor gives -1.
    const int middle = (r.top() + r.bottom()) / 2;
    return middle < AnchorPointAlt().y() ? 1 : -1;
}

// ---- item registry ------------------------------------------------------------------------

QGraphicsItem* DrawObj::ItemAt(QObject* viewKey, int part) const
{
    // constFind() keeps a mere query from adding an empty entry for an unknown view. An unknown
    // view and an unknown part both give null.
    const auto view = itemRegistry.constFind(viewKey);
    return view == itemRegistry.cend() ? nullptr : view->value(part, nullptr);
}

QGraphicsItem* DrawObj::Item(QObject* viewKey) const
{
    const auto view = itemRegistry.constFind(viewKey);
    return (view == itemRegistry.cend() || view->isEmpty()) ? nullptr : view->first();
}

QList<QGraphicsItem*> DrawObj::Items(QObject* viewKey) const
{
    return itemRegistry.value(viewKey).values();
}

void DrawObj::RegisterItem(QObject* viewKey, int part, QGraphicsItem* item)
{
    // Replaces an earlier pointer for the same view and part; the former item is neither deleted
    // nor told.
    itemRegistry[viewKey][part] = item;
}

void DrawObj::ForgetItems(QObject* viewKey)
{
    // Drops the pointers only. Unlike the destructor, it does not make the items forget this
    // object.
    itemRegistry.remove(viewKey);
}

// ---- kind and range tests ---------------------------------------------------------------

bool DrawObj::IsTwoPointObj() const
{
    switch (objType()) {
    case TypeRectEllipse: case TypeLine: case TypeWavyLine: case TypeSlur: case TypeNotelines: case TypeWedge:
    case TypeVolta: case TypeBracket: case TypeTrill: case TypeOctaveClef:
        return true;
    default:
        return false;
    }
}

bool DrawObj::IsSpanObj() const
{
    // The two-point kinds without rectangle or ellipse, line and wavy line. A kind added here
    // normally belongs in the list above as well.
    switch (objType()) {
    case TypeSlur: case TypeNotelines: case TypeWedge: case TypeVolta: case TypeBracket: case TypeTrill:
    case TypeOctaveClef:
        return true;
    default:
        return false;
    }
}

bool DrawObj::IsPageObjectOwner(const NoteObj* note)
{
    const System* system = ownerSystem(note);
    return system && system->IsPageObjSystem();
}

bool DrawObj::IsPageObject() const
{
    return IsPageObjectOwner(owner);
}

bool DrawObj::IsNotLineOrSlur() const
{
    // Asks for the effective type, which a subclass may answer differently from objType().
    const int t = effObjType();
    return t != TypeLine && t != TypeWavyLine && t != TypeSlur;
}

bool DrawObj::NoteRangeOverruns() const
{
    // A range of 0 ends on the owner itself and so cannot overrun.
    if (NoteRange() == 0 || !owner || IsPageObject())
        return false;
    int shortfall = 0;
    RangeNote(NoteRange(), &shortfall);
    return shortfall > 0;
}

int DrawObj::LeftOfOwnerX() const
{
    if (!owner)
        return 0;
    // The result is in stave units, 20 of them to the left of the owner's accidental offset.
    return UnscaleValue(owner->GetAccidentalsDx()) - 20;
}

bool DrawObj::IsBehindNotes() const
{
    // The flag alone has no effect; it counts only while the placement is manual.
    return (flags & BehindNotesFlag) && IsManualPlacement();
}

bool DrawObj::IsOnPage(int page) const
{
    // Page 1 answers to the first-page flag alone, although it is odd. With none of the three
    // flags set, the object is on no page.
    return ((flags & FirstPageFlag) && page == 1) || ((flags & OddPagesExceptFirstFlag) && page % 2 == 1 && page != 1)
           || ((flags & EvenPagesFlag) && page % 2 == 0);
}

void DrawObj::SetPageFilter(bool firstPage, bool oddPagesExceptFirst, bool evenPages)
{
    // The three page bits are cleared together before the new ones are set; the note range and the
    // other flags share this field and must survive.
    quint16 f = flags & ~(FirstPageFlag | OddPagesExceptFirstFlag | EvenPagesFlag);
    if (firstPage)
        f |= FirstPageFlag;
    if (oddPagesExceptFirst)
        f |= OddPagesExceptFirstFlag;
    if (evenPages)
        f |= EvenPagesFlag;
    flags = f;
}

void DrawObj::SetNoteRange(int range)
{
    // The range is stored unshifted in the bits of NoteRangeMask. A negative value becomes 0 and
    // one that is too large becomes the mask's maximum, so it cannot spill into the other flags.
    flags = quint16((flags & ~NoteRangeMask) | (qBound(0, range, int(NoteRangeMask)) & NoteRangeMask));
}

Score* DrawObj::OwnerScore() const
{
    const System* system = ownerSystem(owner);
    return system ? system->score : nullptr;
}

QString DrawObj::TagText() const
{
    // A tag packs two numbers, the upper one in steps of 4096: 8195 reads "2-3".
    return QStringLiteral("%1-%2").arg(tag / 4096).arg(tag % 4096);
}

void DrawObj::SetTagFromText(const char* text)
{
    if (!text)
        return;
    const QByteArray t(text);
    // Reverses TagText(): "2-3" gives 2 * 4096 + 3 = 8195. Null or a text without a dash leaves
    // the tag as it was, and a part that is not a number counts as 0.
    const int dash = t.indexOf('-');
    if (dash < 0)
        return;
    const int high = t.left(dash).trimmed().toInt();
    const int low = t.mid(dash + 1).trimmed().toInt();
    tag = high * 4096 + low;
}

// Leaves out the wrapper, the item registry and embeddedFileIndex. The destructor clears the entry
// behind that index, so a copy sharing it could wipe the data of the original. The owner pointer
// is copied, but the note is not told about the new object.
void DrawObj::CopyCommon(const DrawObj& source)
{
    continued = source.continued;
    drawNormal = source.drawNormal;
    noAdjust = source.noAdjust;
    anchorMode = source.anchorMode;
    variantIndex = source.variantIndex;
    owner = source.owner;
    flags = source.flags;
    tag = source.tag;
}

// ---- conversions ----------------------------------------------------------------------------

int DrawObj::StaveScale() const
{
    const Stave* stave = ownerStave(owner);
    return stave ? stave->LineDist() : kScaleWithoutOwner;
}

// At a scale of 160 a stored 8 becomes 40, and UnscaleValue() turns 40 back into 8.
int DrawObj::ScaleValue(int v) const { return mulDivRound(v, StaveScale(), 32); }
int DrawObj::UnscaleValue(int v) const { return mulDivRound(v, 32, StaveScale()); }

QPoint DrawObj::ScaleToStave(const QPoint& p) const
{
    return QPoint(ScaleValue(p.x()), ScaleValue(p.y()));
}

QPoint DrawObj::UnscaleFromStave(const QPoint& p) const
{
    return QPoint(UnscaleValue(p.x()), UnscaleValue(p.y()));
}

QRect DrawObj::ScaleRect(const QRect& r) const
{
    // Scales both corners, and QRect's bottom right lies one unit inside the width: at scale 160 a
    // rectangle of width 10 at 0 ends at 9, then at 45, which makes it 46 wide. ScaleRectSize()
    // scales the width itself and gives 50.
    return QRect(ScaleToStave(r.topLeft()), ScaleToStave(r.bottomRight()));
}

QRect DrawObj::UnscaleRect(const QRect& r) const
{
    return QRect(UnscaleFromStave(r.topLeft()), UnscaleFromStave(r.bottomRight()));
}

QRect DrawObj::ScaleRectSize(const QRect& r) const
{
    return QRect(ScaleToStave(r.topLeft()), QSize(ScaleValue(r.width()), ScaleValue(r.height())));
}

QRect DrawObj::UnscaleRectSize(const QRect& r) const
{
    return QRect(UnscaleFromStave(r.topLeft()), QSize(UnscaleValue(r.width()), UnscaleValue(r.height())));
}

int DrawObj::ScaleLength(int v) const
{
    // Takes tenths of the stave scale, so 1 at scale 160 gives 16. The result is at least 1, which
    // keeps a thin line from vanishing.
    return qMax(1, mulDivRound(v, StaveScale(), 10));
}

// ---- anchors ----------------------------------------------------------------------------------

NoteObj* DrawObj::RangeNote(int offset, int* shortfall) const
{
    // Reset first, so that the early returns below report no shortfall.
    if (shortfall)
        *shortfall = 0;
    if (!owner)
        return nullptr;
    // Without a voice to walk along, or on a page object, the range collapses to the owner,
    // whatever the offset.
    if (IsPageObject() || !owner->voice)
        return owner;
    return owner->voice->GetNextNoteObj(owner, offset, shortfall);
}

NoteObj* DrawObj::EndNote() const
{
    return HasNoteRange() ? RangeNote(NoteRange(), nullptr) : nullptr;
}

QPoint DrawObj::AnchorPoint(bool atRangeEnd) const
{
    return ComputeAnchorPoint(false, atRangeEnd ? NoteRange() : 0);
}

QPoint DrawObj::AnchorPointAt(int noteOffset) const
{
    return ComputeAnchorPoint(false, noteOffset);
}

QPoint DrawObj::AnchorPointAlt() const
{
    return ComputeAnchorPoint(true, 0);
}

QPoint DrawObj::ComputeAnchorPoint(bool raw, int noteOffset) const
{
    if (!owner || IsPageObject())
        return QPoint(0, 0);
    const NoteObj* note = RangeNote(noteOffset, nullptr);
    const Stave* stave = ownerStave(note);
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return QPoint(0, 0);
    int x = note->XPos() + system->x;
    int y = stave->y + system->y;
    // The note's reference offset is left out for a raw request or while rawAnchor is set.
    // Semi-automatic placement takes its x alone, manual placement takes both coordinates.
    if (!raw && rawAnchor == 0) {
        if (IsSemiAutoPlacement()) {
            x += note->GetXRefPoint(this).x();
        } else if (IsManualPlacement()) {
            const QPoint offset = note->GetXRefPoint(this);
            x += offset.x();
            y += offset.y();
        }
    }
    if (note->IsChord()) {
        const int shift = static_cast<const NChord*>(note)->NotationStaff();
        if (shift != 0) {
            // A chord notated on a neighbouring stave moves its anchor by the distance between the
            // two staves. The move is skipped if the target lies outside the system or just one of
            // the two staves is small; a stave without a layout counts as not small.
            const int own = system->staves.indexOf(const_cast<Stave*>(stave));
            const int target = own + shift;
            if (own >= 0 && target >= 0 && target < system->NStaves()) {
                const Stave* other = system->GetStave(target);
                const CStaveLayout* a = stave->Layout();
                const CStaveLayout* b = other->Layout();
                if ((a ? a->small : false) == (b ? b->small : false))
                    y += other->y - stave->y;
            }
        }
    }
    // Snaps the anchor to whole stave units, so that it converts without a remainder: at scale
    // 160, 1003 becomes 201 units and then 1005. The scale is that of the owner's stave, also for
    // the note at the range end.
    const int scale = StaveScale();
    x = mulDivRound(mulDivRound(x, 32, scale), scale, 32);
    y = mulDivRound(mulDivRound(y, 32, scale), scale, 32);
    return QPoint(x, y);
}

QPoint DrawObj::AnchorPointForNote(NoteObj* note) const
{
    if (!note || IsPageObjectOwner(note))
        return QPoint(0, 0);
    // The anchor code reads the owner field, so the note is put there for the length of this call.
    // A return added before the owner is restored would leave the object attached to the wrong
    // note.
    DrawObj* self = const_cast<DrawObj*>(this);
    NoteObj* saved = self->owner;
    self->owner = note;
    QPoint p = AnchorPoint(false);
    const Stave* stave = ownerStave(note);
    if (stave && stave->NVoices() > 1) {
        const int voiceIndex = stave->voices.indexOf(note->voice);
        const int count = stave->NVoices();
        // Spreads the voices one stave scale apart around the anchor: with two voices at scale 160
        // the first moves by -79 and the second by 80, while the middle one of three stays put.
        p.ry() += (StaveScale() * (2 * voiceIndex - count + 1) + 1) / 2;
    }
    self->owner = saved;
    return p;
}

QPoint DrawObj::GetPos1Scaled() const
{
    return AnchorPoint(false) + ScaleToStave(GetPos1());
}

QPoint DrawObj::GetPos2Scaled() const
{
    // The second point is measured from the anchor at the range end, not from the owner's.
    return AnchorPoint(true) + ScaleToStave(GetPos2());
}

// ---- continuation -------------------------------------------------------------------------------

DrawObj* DrawObj::ContinuationPartner() const
{
    if (!owner || IsPageObject() || !owner->voice)
        return nullptr;
    const VozOvudo* voice = owner->voice;
    const Stave* stave = voice->stave;
    const System* system = stave ? stave->system : nullptr;
    Score* score = system ? system->score : nullptr;
    // An owner at a time other than zero cannot continue anything from the system before.
    if (!score || !owner->time.IsNull())
        return nullptr;
    // Positions before the owner in its own voice, then the previous system's voice back to its
    // second object; the first object with drawing objects of this type decides.
    QVector<const NoteObj*> positions;
    // Nearest position first, as the search below stops at the first match.
    for (int i = owner->FindIndex() - 1; i >= 0; --i)
        positions.append(voice->GetNoteObj(i));
    const int systemIndex = system->FindIndex();
    const System* previous = systemIndex > 0 ? score->System(systemIndex - 1) : nullptr;
    // The stave is matched by its layout index, since its position in the previous system may
    // differ.
    const Stave* prevStave = previous ? previous->StaveByLayout(stave->layoutIndex) : nullptr;
    const int voiceIndex = stave->voices.indexOf(const_cast<VozOvudo*>(voice));
    if (prevStave && voiceIndex >= 0 && voiceIndex < prevStave->NVoices()) {
        const VozOvudo* prevVoice = prevStave->GetVoice(voiceIndex);
        for (int i = prevVoice->NNoteObjs() - 1; i > 0; --i)
            positions.append(prevVoice->GetNoteObj(i));
    }
    for (const NoteObj* obj : qAsConst(positions)) {
        for (int k = 0; k < obj->NDrawObjs(); ++k) {
            const DrawObj* d = obj->GetDrawObj(k);
            // The first object of the same type settles the answer. If its range ends before the
            // last note of its voice the result is null, even when an object further back would
            // reach that far.
            if (d->objType() != objType())
                continue;
            int shortfall = 0;
            const NoteObj* end = d->RangeNote(d->NoteRange(), &shortfall);
            if (!end || !end->voice)
                return nullptr;
            qDebug() << "index:" << end->FindIndex() << "NNoteObjs" << end->voice->NNoteObjs();
            if (shortfall >= 1 || end->FindIndex() == end->voice->NNoteObjs() - 1)
                return const_cast<DrawObj*>(d);
            return nullptr;
        }
    }
    return nullptr;
}

bool DrawObj::HasContinuationPartner() const
{
    return HasNoteRange() && ContinuationPartner() != nullptr;
}

void DrawObj::SetContinued(bool isContinued, bool adjustPartner)
{
    // Without this return, a repeated call would lengthen the partner a second time.
    if (isContinued == continued)
        return;
    DrawObj* partner = adjustPartner ? ContinuationPartner() : nullptr;
    continued = isContinued;
    if (!partner)
        return;
    if (isContinued) {
        // The extra 1 is the step onto this object's owner: a partner range of 3 and an own range
        // of 2 make 6.
        partner->SetNoteRange(partner->NoteRange() + NoteRange() + 1);
        return;
    }
    int shortfall = 0;
    // Cuts the partner back to the last note its voice offers: a range of 6 that falls 3 short
    // becomes 3.
    if (partner->RangeNote(partner->NoteRange(), &shortfall))
        partner->SetNoteRange(partner->NoteRange() - shortfall);
}

void DrawObj::ReleaseRawAnchor()
{
    if (rawAnchor == 0)
        return;
    const bool range = HasNoteRange();
    // Both anchors must be read before rawAnchor is cleared, because clearing it lets the note's
    // reference offset count again. The positions then take up the difference and the object stays
    // where it was: an anchor moving from 100 to 150 at scale 160 lowers the stored x by 10.
    const QPoint start = AnchorPoint(false);
    const QPoint end = range ? AnchorPoint(true) : QPoint();
    rawAnchor = 0;
    const QPoint newStart = AnchorPoint(false);
    const QPoint newEnd = range ? AnchorPoint(true) : QPoint();
    if (newStart != start)
        SetPos1(GetPos1() - UnscaleFromStave(newStart - start));
    if (range && newEnd != end)
        SetPos2(GetPos2() - UnscaleFromStave(newEnd - end));
}
