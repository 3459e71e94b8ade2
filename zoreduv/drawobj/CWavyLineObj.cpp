/*
 * Keeps, stores and fits a wavy line, adding a wave length and a whole-waves flag to the points
 * and range handling of CLineObj. The readers hold the wave length to 8 to 240, which fits its
 * byte and keeps it from being zero. AdjustToNotes() lets the base line find its place first and
 * then, for an upright free line, stretches it to whole waves.
 */
#include "drawobj/CWavyLineObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NChord.h"

#include <QCoreApplication>

#include <cstdlib>

CWavyLineObj::CWavyLineObj(NoteObj* note) : CLineObj(note)
{
    point1 = QPoint(-96, -128);
    point2 = QPoint(16, -128);
}

QString CWavyLineObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Schlangenlinie");
}

DrawObj* CWavyLineObj::Clone() const
{
    auto* copy = new CWavyLineObj(owner);
    copy->CopyLine(*this);
    copy->waveLen = waveLen;
    copy->fullWaves = fullWaves;
    return copy;
}

int CWavyLineObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadLineAttributes(element);
    // The line width is fixed for this type, which is why WriteZRDX() does not store it.
    lineWidth = 1;
    // The limits apply before the narrowing to a byte: 300 becomes 240 instead of wrapping round
    // to 44.
    waveLen = quint8(qBound(8, XmlAttr::getAttributeInt(element, "waveLen", 32), 240));
    fullWaves = XmlAttr::getAttributeBool(element, "fullWaves", true);
    return 0;
}

bool CWavyLineObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("wavyLine");
    XmlAttr::addAttributeScaled(e, "x1", point1.x(), 32);
    XmlAttr::addAttributeScaled(e, "y1", point1.y(), 32);
    XmlAttr::addAttributeScaled(e, "x2", point2.x(), 32);
    XmlAttr::addAttributeScaled(e, "y2", point2.y(), 32);
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(e, "color", colorToHexString(color));
    // Left out at 32, the default that ReadZRDX() assumes; the two values must stay equal.
    if (waveLen != 32)
        XmlAttr::addAttributeInt(e, "waveLen", waveLen);
    if (!fullWaves)
        XmlAttr::addAttributeBool(e, "fullWaves", false);
    CountScopeLoss();
    return true;
}

bool CWavyLineObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    ReadLineDict(dict);
    lineWidth = 1;
    waveLen = quint8(qBound(8, DictGetScaled(dict, "waveLen", 32, 32), 240));
    fullWaves = DictGetBool(dict, "fullWaves", true);
    return true;
}

PyObject* CWavyLineObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("wavyLine"));
    WriteBasicDict(dict);
    WriteLineDict(dict, false);
    DictSetScaled(dict, "waveLen", waveLen, 32);
    if (!fullWaves)
        DictSetBool(dict, "fullWaves", false);
    return dict;
}

void CWavyLineObj::Serialize(StreamArchive& ar)
{
    // The base record comes first, then one byte each for wave length and flag; loading relies on
    // the same order.
    CLineObj::Serialize(ar);
    archiveByte(waveLen, ar);
    archiveByte(fullWaves, ar);
}

void CWavyLineObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.wavy.fullWaves = fullWaves ? 1 : 0;
    props.wavy.waveLen = waveLen;
}

void CWavyLineObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    if (props.wavy.fullWaves != -1)
        fullWaves = props.wavy.fullWaves == 1;
    if (props.wavy.waveLen != DrawObjPropsWavy::_WAVELEN_TRISTATE)
        waveLen = quint8(qBound(DrawObjPropsWavy::_MIN_WAVELEN, props.wavy.waveLen, DrawObjPropsWavy::_MAX_WAVELEN));
    // Continuing needs both a note range and a partner, so the request is ignored without them.
    // Switching it off has no such condition, and other values change nothing.
    if (props.continued == 1 && NoteRange() != 0 && HasContinuationPartner())
        SetContinued(true, true);
    else if (props.continued == 0)
        SetContinued(false, true);
}

int CWavyLineObj::AdjustToNotes(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    // For a free wavy line the line's fitting is the arpeggio placement.
    int result = AdjustLine(mode, side);
    // Lengthens an upright line to a multiple of waveLen. With length 100 and waveLen 32 the
    // missing 28 is shared as 14 at each end, giving 128; an exact multiple adds 0. For an odd
    // remainder point2 takes the extra unit, and f makes both ends move outwards whichever point
    // is lower. Mode 0 leaves the length alone.
    if (mode != 0 && IsFreeWavyLine() && point1.x() == point2.x() && fullWaves && waveLen > 0) {
        const int length = std::abs(point2.y() - point1.y());
        const int e = (waveLen - length % waveLen) % waveLen;
        const int f = point2.y() > point1.y() ? 1 : (point2.y() < point1.y() ? -1 : 0);
        point1.ry() -= (e * f) / 2;
        point2.ry() += f * (e - e / 2);
        result = qMax(result, 1);
    }
    return result;
}
