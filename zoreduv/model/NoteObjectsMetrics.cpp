// Placeholder of the note-object metrics, the chord layout values and the
// geometry that depends on them until the metrics issue builds them: every
// member reports "not built yet". The metrics issue replaces this file.
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"

#include "core/ZoreduvTools.h"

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

int KeyObj::DxLeft() const
{
    Zoreduv_Tools_ERR("KeyObj::DxLeft - not built yet");
}

int KeyObj::DxRight() const
{
    Zoreduv_Tools_ERR("KeyObj::DxRight - not built yet");
}

int KeyObj::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("KeyObj::DxLeftSpace - not built yet");
}

int KeyObj::DxRightSpace() const
{
    Zoreduv_Tools_ERR("KeyObj::DxRightSpace - not built yet");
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

int ExplicitBarline::DxLeft() const
{
    Zoreduv_Tools_ERR("ExplicitBarline::DxLeft - not built yet");
}

int ExplicitBarline::DxRight() const
{
    Zoreduv_Tools_ERR("ExplicitBarline::DxRight - not built yet");
}

int ExplicitBarline::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("ExplicitBarline::DxLeftSpace - not built yet");
}

int ExplicitBarline::DxRightSpace() const
{
    Zoreduv_Tools_ERR("ExplicitBarline::DxRightSpace - not built yet");
}

int ImplicitBarline::DxLeft() const
{
    Zoreduv_Tools_ERR("ImplicitBarline::DxLeft - not built yet");
}

int ImplicitBarline::DxRight() const
{
    Zoreduv_Tools_ERR("ImplicitBarline::DxRight - not built yet");
}

int ImplicitBarline::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("ImplicitBarline::DxLeftSpace - not built yet");
}

int ImplicitBarline::DxRightSpace() const
{
    Zoreduv_Tools_ERR("ImplicitBarline::DxRightSpace - not built yet");
}

int HarmonyObj::DxLeft() const
{
    Zoreduv_Tools_ERR("HarmonyObj::DxLeft - not built yet");
}

int HarmonyObj::DxRight() const
{
    Zoreduv_Tools_ERR("HarmonyObj::DxRight - not built yet");
}

int HarmonyObj::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("HarmonyObj::DxLeftSpace - not built yet");
}

int HarmonyObj::DxRightSpace() const
{
    Zoreduv_Tools_ERR("HarmonyObj::DxRightSpace - not built yet");
}

int Rest::DxLeft() const
{
    Zoreduv_Tools_ERR("Rest::DxLeft - not built yet");
}

int Rest::DxRight() const
{
    Zoreduv_Tools_ERR("Rest::DxRight - not built yet");
}

int Rest::DxLeftSpace() const
{
    Zoreduv_Tools_ERR("Rest::DxLeftSpace - not built yet");
}

int Rest::DxRightSpace() const
{
    Zoreduv_Tools_ERR("Rest::DxRightSpace - not built yet");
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

int Rest::GetAccidentalsDx() const
{
    Zoreduv_Tools_ERR("Rest::GetAccidentalsDx - not built yet");
}

int Rest::GetXCenter() const
{
    Zoreduv_Tools_ERR("Rest::GetXCenter - not built yet");
}

int Rest::GetXRight() const
{
    Zoreduv_Tools_ERR("Rest::GetXRight - not built yet");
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

QPoint NChord::GetXRefPoint(const DrawObj* /*drawObj*/) const
{
    Zoreduv_Tools_ERR("NChord::GetXRefPoint - not built yet");
}

void KeyObj::RecalcMetrics()
{
    Zoreduv_Tools_ERR("KeyObj::RecalcMetrics - not built yet");
}

void NChord::RecalcMetrics()
{
    Zoreduv_Tools_ERR("NChord::RecalcMetrics - not built yet");
}

void Rest::RecalcMetrics()
{
    Zoreduv_Tools_ERR("Rest::RecalcMetrics - not built yet");
}

int DurationalObj::HeadWidth() const
{
    Zoreduv_Tools_ERR("DurationalObj::HeadWidth - not built yet");
}

int NChord::GetNotationStave(int& /*staveIndex*/, int& /*y*/, int /*head*/) const
{
    Zoreduv_Tools_ERR("NChord::GetNotationStave - not built yet");
}

int NChord::StemLength() const
{
    Zoreduv_Tools_ERR("NChord::StemLength - not built yet");
}

int NChord::RawStemLength() const
{
    Zoreduv_Tools_ERR("NChord::RawStemLength - not built yet");
}

QPoint NChord::StemAttachPoint(bool /*up*/) const
{
    Zoreduv_Tools_ERR("NChord::StemAttachPoint - not built yet");
}

QRect NChord::HeadRect(int /*head*/) const
{
    Zoreduv_Tools_ERR("NChord::HeadRect - not built yet");
}

int NChord::HeadAt(const QPoint& /*scenePos*/) const
{
    Zoreduv_Tools_ERR("NChord::HeadAt - not built yet");
}

QRect NChord::LyricRect(int /*verse*/, int /*chars*/) const
{
    Zoreduv_Tools_ERR("NChord::LyricRect - not built yet");
}

int NChord::StaffLine(int pitch) const
{
    // The own-stave line; the offset of a cross-staff chord comes with the metrics.
    if (NotationStaff() != 0)
        Zoreduv_Tools_ERR("NChord::StaffLine - cross-staff chords not built yet");
    return clef.InputPitch() - key.DiatonicPitch() - pitch;
}
