// Placeholder of the note objects until the note-objects issue builds them:
// the construction and destruction that a score's page-objects system and a
// new score's clef and time signature need, and a fatal "not built yet"
// report from every virtual operation, so that the classes link. The
// note-objects issue replaces this whole file.
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/PageBackgroundObj.h"

#include "core/ZoreduvTools.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/XmlNode.h"
#include "model/LyricSyllable.h"

// ---- lifetime ----------------------------------------------------------------

bool NoteObj::DeleteDrawObjs()
{
    // The result tells whether a list existed, not whether it held objects: an empty list still
    // gives true, and a second call gives false.
    if (!drawObjects)
        return false;
    // qDeleteAll deletes the objects but leaves their pointers in the list, so the list itself
    // goes next. A DrawObj destructor must not change this list while it is being walked.
    qDeleteAll(*drawObjects);
    delete drawObjects;
    drawObjects = nullptr;
    return true;
}

// Clearing linkedObj makes a repeated call do nothing, and delete accepts null, so an object
// without a chain needs no test.
void NoteObj::DeleteLinkedChain()
{
    // Each object of the chain deletes the rest of it.
    delete linkedObj;
    linkedObj = nullptr;
}

void NoteObj::DetachItems()
{
    // No scene items exist before the scene-item issue; the map is not owned.
    items.clear();
}

DurationalObj::~DurationalObj() = default;

// Accepts only an unpitched head, as PageBackgroundObj asks for with NChord(2, 0, 0, 0, 0); a
// pitch of 60, or an alteration of 1 with pitch 0, ends in the report.
NChord::NChord(int durStep, int dots, int pitch, int alteration, int headShape)
    : DurationalObj(durStep, dots)
{
    if (pitch != 0 || alteration != 0)
        Zoreduv_Tools_ERR("NChord::NChord - pitched heads not built yet");
    // The head points back to its chord, so a plain copy of heads[0] into another chord would
    // still refer to this one until the pointer is set again.
    heads[0].chord = this;
    heads[0].shape = qint8(headShape);
}

// Runs before the DurationalObj destructor, and for a PageBackgroundObj as well. The chord owns
// both the list and the syllables in it, so a syllable listed by two chords would be deleted
// twice.
NChord::~NChord()
{
    if (verses) {
        qDeleteAll(*verses);
        delete verses;
        verses = nullptr;
    }
}

// ---- virtual operations --------------------------------------------------------

void NoteObj::Serialize(StreamArchive& /*ar*/)
{
    // The report is the whole operation: the archive parameter has no name, and nothing is read
    // from it or written to it.
    Zoreduv_Tools_ERR("NoteObj::Serialize - not built yet");
}

// The body has no return statement, so it depends on Zoreduv_Tools_ERR not returning; with a
// report that came back, control would run off the end, which is undefined behaviour. The same
// holds for the other value-returning bodies below.
bool NoteObj::IsDurational() const
{
    Zoreduv_Tools_ERR("NoteObj::IsDurational - not built yet");
}

bool NoteObj::IsChord() const
{
    Zoreduv_Tools_ERR("NoteObj::IsChord - not built yet");
}

// Rest overrides this query and IsFiller, so a rest does not reach these two bodies; a class
// without an override ends here instead of getting false.
bool NoteObj::IsRest() const
{
    Zoreduv_Tools_ERR("NoteObj::IsRest - not built yet");
}

bool NoteObj::IsHarmony() const
{
    Zoreduv_Tools_ERR("NoteObj::IsHarmony - not built yet");
}

bool NoteObj::IsFiller() const
{
    Zoreduv_Tools_ERR("NoteObj::IsFiller - not built yet");
}

bool NoteObj::IsNote() const
{
    Zoreduv_Tools_ERR("NoteObj::IsNote - not built yet");
}

bool NoteObj::IsMusical() const
{
    Zoreduv_Tools_ERR("NoteObj::IsMusical - not built yet");
}

// The argument is not examined, so comparing an object with itself or with null ends in the report
// too.
bool NoteObj::IsEqual(const NoteObj* /*other*/) const
{
    Zoreduv_Tools_ERR("NoteObj::IsEqual - not built yet");
}

QPoint NoteObj::GetXRefPoint(const DrawObj* /*drawObj*/) const
{
    Zoreduv_Tools_ERR("NoteObj::GetXRefPoint - not built yet");
}

int NoteObj::GetAccidentalsDx() const
{
    Zoreduv_Tools_ERR("NoteObj::GetAccidentalsDx - not built yet");
}

int NoteObj::GetXCenter() const
{
    Zoreduv_Tools_ERR("NoteObj::GetXCenter - not built yet");
}

int NoteObj::GetXLeft() const
{
    Zoreduv_Tools_ERR("NoteObj::GetXLeft - not built yet");
}

int NoteObj::GetXRight() const
{
    Zoreduv_Tools_ERR("NoteObj::GetXRight - not built yet");
}

void NoteObj::Transpose(int /*semitones*/)
{
    Zoreduv_Tools_ERR("NoteObj::Transpose - not built yet");
}

// The parameter names are commented out since the body uses neither. Default arguments belong to
// the declaration, and C++ picks them by the static type of the caller's expression.
int NoteObj::XPos(bool /*withShift*/, bool /*manualOnly*/) const
{
    Zoreduv_Tools_ERR("NoteObj::XPos - not built yet");
}

int NoteObj::DxLeft() const
{
    Zoreduv_Tools_ERR("NoteObj::DxLeft - not built yet");
}

int NoteObj::DxRight() const
{
    Zoreduv_Tools_ERR("NoteObj::DxRight - not built yet");
}

int NoteObj::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("NoteObj::DxLeftSpace - not built yet");
}

int NoteObj::DxRightSpace() const
{
    Zoreduv_Tools_ERR("NoteObj::DxRightSpace - not built yet");
}

int NoteObj::Order() const
{
    Zoreduv_Tools_ERR("NoteObj::Order - not built yet");
}

TTime NoteObj::Duration() const
{
    Zoreduv_Tools_ERR("NoteObj::Duration - not built yet");
}

void NoteObj::DoCreateLyricItems(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("NoteObj::DoCreateLyricItems - not built yet");
}

int NoteObj::AdjustDrawObjs()
{
    Zoreduv_Tools_ERR("NoteObj::AdjustDrawObjs - not built yet");
}

void NoteObj::RecalcMetrics()
{
    Zoreduv_Tools_ERR("NoteObj::RecalcMetrics - not built yet");
}

bool NoteObj::hasLyrics() const
{
    Zoreduv_Tools_ERR("NoteObj::hasLyrics - not built yet");
}

// The report names the class whose body ran, not the object's own type: Rest has no override of
// this query, so asking a rest gives the text DurationalObj::IsDurational.
bool DurationalObj::IsDurational() const
{
    Zoreduv_Tools_ERR("DurationalObj::IsDurational - not built yet");
}

bool DurationalObj::IsNote() const
{
    Zoreduv_Tools_ERR("DurationalObj::IsNote - not built yet");
}

bool DurationalObj::IsMusical() const
{
    Zoreduv_Tools_ERR("DurationalObj::IsMusical - not built yet");
}

int DurationalObj::XPos(bool /*withShift*/, bool /*manualOnly*/) const
{
    Zoreduv_Tools_ERR("DurationalObj::XPos - not built yet");
}

int DurationalObj::Order() const
{
    Zoreduv_Tools_ERR("DurationalObj::Order - not built yet");
}

// Rest::Duration hands over to this body for an ordinary rest and for a bar rest under an infinite
// meter, so only the bar-count branch there avoids it.
TTime DurationalObj::Duration() const
{
    Zoreduv_Tools_ERR("DurationalObj::Duration - not built yet");
}

NoteObj* DurationalObj::NextObj() const
{
    Zoreduv_Tools_ERR("DurationalObj::NextObj - not built yet");
}

NoteObj* DurationalObj::PrevObj() const
{
    Zoreduv_Tools_ERR("DurationalObj::PrevObj - not built yet");
}

void DurationalObj::SetStep(int /*durStep*/)
{
    Zoreduv_Tools_ERR("DurationalObj::SetStep - not built yet");
}

int DurationalObj::Step() const
{
    Zoreduv_Tools_ERR("DurationalObj::Step - not built yet");
}

// Rest::ReadZRDX calls this when the display element has small set to true, since Rest brings no
// override.
void DurationalObj::SetSmall(bool /*small*/)
{
    Zoreduv_Tools_ERR("DurationalObj::SetSmall - not built yet");
}

// Rest::WriteZRDX asks for the offset only when Step() is at least 3: a rest with step 2 is
// written without coming here, one with step 3 is not.
int DurationalObj::BeamOffset() const
{
    Zoreduv_Tools_ERR("DurationalObj::BeamOffset - not built yet");
}

void DurationalObj::SetBeamOffset(int /*offset*/)
{
    Zoreduv_Tools_ERR("DurationalObj::SetBeamOffset - not built yet");
}

int DurationalObj::BeamSlope() const
{
    Zoreduv_Tools_ERR("DurationalObj::BeamSlope - not built yet");
}

void DurationalObj::SetBeamSlope(int /*slope*/)
{
    Zoreduv_Tools_ERR("DurationalObj::SetBeamSlope - not built yet");
}

int DurationalObj::StemDir() const
{
    Zoreduv_Tools_ERR("DurationalObj::StemDir - not built yet");
}

void DurationalObj::SetFiller(bool /*filler*/)
{
    Zoreduv_Tools_ERR("DurationalObj::SetFiller - not built yet");
}

void NChord::Serialize(StreamArchive& /*ar*/)
{
    Zoreduv_Tools_ERR("NChord::Serialize - not built yet");
}

// The node and the archive index are left untouched, and there is no result code a caller could
// test for failure.
int NChord::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("NChord::ReadMVNX - not built yet");
}

int NChord::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("NChord::WriteMVNX - not built yet");
}

// Reports before anything is allocated, so no half-copied chord is left behind.
NoteObj* NChord::Clone() const
{
    Zoreduv_Tools_ERR("NChord::Clone - not built yet");
}

// PageBackgroundObj inherits this body, as its class declares no IsChord of its own; the same goes
// for the chord measurements that follow.
bool NChord::IsChord() const
{
    Zoreduv_Tools_ERR("NChord::IsChord - not built yet");
}

QPoint NChord::GetXRefPoint(const DrawObj* /*drawObj*/) const
{
    Zoreduv_Tools_ERR("NChord::GetXRefPoint - not built yet");
}

int NChord::GetAccidentalsDx() const
{
    Zoreduv_Tools_ERR("NChord::GetAccidentalsDx - not built yet");
}

int NChord::GetXCenter() const
{
    Zoreduv_Tools_ERR("NChord::GetXCenter - not built yet");
}

int NChord::GetXRight() const
{
    Zoreduv_Tools_ERR("NChord::GetXRight - not built yet");
}

int NChord::DxLeft() const
{
    Zoreduv_Tools_ERR("NChord::DxLeft - not built yet");
}

int NChord::DxRight() const
{
    Zoreduv_Tools_ERR("NChord::DxRight - not built yet");
}

int NChord::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("NChord::DxLeftSpace - not built yet");
}

int NChord::DxRightSpace() const
{
    Zoreduv_Tools_ERR("NChord::DxRightSpace - not built yet");
}

void NChord::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("NChord::DoCreateItem - not built yet");
}

void NChord::DoCreateLyricItems(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("NChord::DoCreateLyricItems - not built yet");
}

void NChord::RecalcMetrics()
{
    Zoreduv_Tools_ERR("NChord::RecalcMetrics - not built yet");
}

bool NChord::hasLyrics() const
{
    Zoreduv_Tools_ERR("NChord::hasLyrics - not built yet");
}

DurationalObj* NChord::CloneBasic() const
{
    Zoreduv_Tools_ERR("NChord::CloneBasic - not built yet");
}

void NChord::SetSmall(bool /*small*/)
{
    Zoreduv_Tools_ERR("NChord::SetSmall - not built yet");
}

int NChord::StemDir() const
{
    Zoreduv_Tools_ERR("NChord::StemDir - not built yet");
}

// A clef can be built and destroyed, but archiving, copying, comparing, measuring and drawing it
// end in reports of the same kind.
void ClefObj::Serialize(StreamArchive& /*ar*/)
{
    Zoreduv_Tools_ERR("ClefObj::Serialize - not built yet");
}

int ClefObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("ClefObj::ReadMVNX - not built yet");
}

int ClefObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("ClefObj::WriteMVNX - not built yet");
}

NoteObj* ClefObj::Clone() const
{
    Zoreduv_Tools_ERR("ClefObj::Clone - not built yet");
}

bool ClefObj::IsEqual(const NoteObj* /*other*/) const
{
    Zoreduv_Tools_ERR("ClefObj::IsEqual - not built yet");
}

int ClefObj::DxLeft() const
{
    Zoreduv_Tools_ERR("ClefObj::DxLeft - not built yet");
}

int ClefObj::DxRight() const
{
    Zoreduv_Tools_ERR("ClefObj::DxRight - not built yet");
}

int ClefObj::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("ClefObj::DxLeftSpace - not built yet");
}

int ClefObj::DxRightSpace() const
{
    Zoreduv_Tools_ERR("ClefObj::DxRightSpace - not built yet");
}

int ClefObj::Order() const
{
    Zoreduv_Tools_ERR("ClefObj::Order - not built yet");
}

void ClefObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("ClefObj::DoCreateItem - not built yet");
}

// The meter object repeats the clef's set of operations, each with its own text, so the message
// alone tells which class was called.
void MeterObj::Serialize(StreamArchive& /*ar*/)
{
    Zoreduv_Tools_ERR("MeterObj::Serialize - not built yet");
}

int MeterObj::ReadMVNX(XmlNode /*element*/, ZipIndex* /*source*/)
{
    Zoreduv_Tools_ERR("MeterObj::ReadMVNX - not built yet");
}

int MeterObj::WriteMVNX(XmlNode /*parent*/, ZipIndex* /*archive*/, int /*position*/)
{
    Zoreduv_Tools_ERR("MeterObj::WriteMVNX - not built yet");
}

NoteObj* MeterObj::Clone() const
{
    Zoreduv_Tools_ERR("MeterObj::Clone - not built yet");
}

bool MeterObj::IsEqual(const NoteObj* /*other*/) const
{
    Zoreduv_Tools_ERR("MeterObj::IsEqual - not built yet");
}

int MeterObj::DxLeft() const
{
    Zoreduv_Tools_ERR("MeterObj::DxLeft - not built yet");
}

int MeterObj::DxRight() const
{
    Zoreduv_Tools_ERR("MeterObj::DxRight - not built yet");
}

int MeterObj::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("MeterObj::DxLeftSpace - not built yet");
}

int MeterObj::DxRightSpace() const
{
    Zoreduv_Tools_ERR("MeterObj::DxRightSpace - not built yet");
}

int MeterObj::Order() const
{
    Zoreduv_Tools_ERR("MeterObj::Order - not built yet");
}

void MeterObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("MeterObj::DoCreateItem - not built yet");
}

// Being an override, it keeps a page-objects holder from reaching NChord::Clone, whose report
// would name the chord.
NoteObj* PageBackgroundObj::Clone() const
{
    Zoreduv_Tools_ERR("PageBackgroundObj::Clone - not built yet");
}

// The header gives the defaults true and false for these two parameters; repeating them in this
// definition would be a compile error.
int PageBackgroundObj::XPos(bool /*withShift*/, bool /*manualOnly*/) const
{
    Zoreduv_Tools_ERR("PageBackgroundObj::XPos - not built yet");
}

int PageBackgroundObj::Order() const
{
    Zoreduv_Tools_ERR("PageBackgroundObj::Order - not built yet");
}

// The page pointer and pageIndex are not consulted, so the call reports whether or not a page item
// has been set.
void PageBackgroundObj::DoCreateItem(ItemBuildContext& /*context*/)
{
    Zoreduv_Tools_ERR("PageBackgroundObj::DoCreateItem - not built yet");
}
