// Trill lines and stave-line pieces: their extent, anchors and stored forms.
#include "drawobj/CTrillObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/RangeItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "model/NoteObj.h"

#include <QCoreApplication>

#include <cstdlib>

// ---- trill ----------------------------------------------------------------------------------

CTrillObj::CTrillObj(NoteObj* note)
{
    owner = note;
    // Offsets are kept unscaled and relative to the anchors; BoundingRect scales them. A negative
    // y puts the line above its anchor.
    x2 = 128;
    y = -128;
    noAdjust = false;
}

QString CTrillObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Trillerschlange");
}

void CTrillObj::Serialize(StreamArchive& ar)
{
    SerializeRange(ar);
    // Filled before the call because storing writes it; loading overwrites it, and any value but 0
    // turns the sign on. The byte follows the range data in both directions.
    quint8 sign = tr ? 1 : 0;
    archiveByte(sign, ar);
    if (ar.isStoring())
        CountScopeLoss();
    else
        tr = sign != 0;
}

int CTrillObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadRangeAttributes(element);
    // The default of true matches WriteZRDX, which writes the attribute only when the sign is off.
    // Changing one side alone would alter the meaning of files without it.
    tr = XmlAttr::getAttributeBool(element, "tr", true);
    return 0;
}

bool CTrillObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("trill");
    WriteRangeAttributes(e);
    WriteColorAttribute(e);
    if (!tr)
        XmlAttr::addAttributeBool(e, "tr", false);
    CountScopeLoss();
    return true;
}

bool CTrillObj::ReadPyDict(PyObject* dict)
{
    ReadRangeDict(dict);
    // Same convention as in the XML: a missing key means the sign is shown.
    tr = DictGetBool(dict, "tr", true);
    return true;
}

PyObject* CTrillObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("trill"));
    WriteRangeDict(dict);
    if (!tr)
        DictSetBool(dict, "tr", false);
    return dict;
}

DrawObj* CTrillObj::Clone() const
{
    auto* copy = new CTrillObj(owner);
    // CopyRange takes over the range data; tr belongs to this class and has to be copied
    // separately.
    copy->CopyRange(*this);
    copy->tr = tr;
    return copy;
}

void CTrillObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    trillObjCreateItem(this, context, offset);
}

void CTrillObj::BoundingRect(QRect& out, QObject*) const
{
    const QPoint a = AnchorPoint(false);
    const QPoint b = AnchorPoint(true);
    // The start anchor alone sets the height, while each end takes its x from its own anchor.
    // Unscaled, with anchors (100, 200) and (300, 200), x1 0, x2 -20 and y -128, the box spans x
    // 100 to 280 and y 40 to 72. Ends that have crossed over are put in order by qMin and abs.
    const int bottom = a.y() + ScaleValue(y);
    const int left = a.x() + ScaleValue(x1), right = b.x() + ScaleValue(x2);
    out = QRect(qMin(left, right), bottom - ScaleValue(32), std::abs(right - left), ScaleValue(32));
}

int CTrillObj::AdjustToNotes(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    const bool placed = PlaceVertically(mode, side, 0);
    // Mode 2 stops after the vertical placement and reports whether it took place. The other modes
    // also reset the ends and return 1 regardless.
    if (mode == 2)
        return placed ? 1 : 0;
    x1 = 0;
    // x2 is an offset from the end note, so a line end at 480 before a note at 500 gives -20,
    // converted back to unscaled units. Without an end note x2 stays as it was.
    if (const NoteObj* end = RangeEnd())
        x2 = UnscaleValue(LineEndBefore(end) - end->XPos());
    return 1;
}

void CTrillObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    // Set after the base call so that it replaces whatever line width the base filled in.
    props.lineWidth = DrawObjProps::LW_INVALID;
    props.wavy.trillSign = tr ? 1 : 0;
}

void CTrillObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    // -1 leaves the sign as it is; of the other values only 1 turns it on.
    if (props.wavy.trillSign != -1)
        tr = props.wavy.trillSign == 1;
    ApplyContinued(props.continued);
}

// ---- stave lines ------------------------------------------------------------------------------

CNotelinesObj::CNotelinesObj(NoteObj* note)
{
    owner = note;
    x2 = 64;
    y = -128;
}

QString CNotelinesObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Notenlinien");
}

void CNotelinesObj::Serialize(StreamArchive& ar)
{
    SerializeRange(ar);
    // The line pattern handles both directions itself, so loading needs no branch of its own.
    lines.Serialize(ar);
    if (ar.isStoring())
        CountScopeLoss();
}

int CNotelinesObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    ReadRangeAttributes(element);
    const char* pattern = element.getAttribute("lines");
    // A missing pattern reads as "5", the counterpart of the writer leaving out a normal one. The
    // null check is needed because a std::string must not be built from a null pointer.
    lines.FromString(pattern ? std::string(pattern) : std::string("5"));
    return 0;
}

bool CNotelinesObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("notelines");
    WriteRangeAttributes(e);
    if (!lines.IsNormal())
        e.addAttribute("lines", lines.ToString().c_str());
    WriteColorAttribute(e);
    CountScopeLoss();
    return true;
}

bool CNotelinesObj::ReadPyDict(PyObject* dict)
{
    ReadRangeDict(dict);
    // Uses the same default as the XML reader, since WritePyDict also omits a normal pattern.
    lines.FromString(DictGetString(dict, "lines", QStringLiteral("5")).toStdString());
    return true;
}

PyObject* CNotelinesObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("notelines"));
    WriteRangeDict(dict);
    if (!lines.IsNormal())
        DictSetString(dict, "lines", QString::fromStdString(lines.ToString()));
    return dict;
}

DrawObj* CNotelinesObj::Clone() const
{
    auto* copy = new CNotelinesObj(owner);
    copy->CopyRange(*this);
    copy->lines = lines;
    return copy;
}

void CNotelinesObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    notelinesObjCreateItem(this, context, offset);
}

void CNotelinesObj::BoundingRect(QRect& out, QObject*) const
{
    const QPoint a = AnchorPoint(false);
    const QPoint b = AnchorPoint(true);
    const int ly = a.y() + ScaleValue(y);
    int top = ly - 1, bottom = ly + 1;
    for (int i = Notelines::FIRST; i <= Notelines::LAST; ++i) {
        if (!lines.Line(i))
            continue;
        const int at = ly - ScaleValue(i * 32);
        top = qMin(top, at);
        bottom = qMax(bottom, at);
    }
    const int left = qMin(a.x() + ScaleValue(x1), b.x() + ScaleValue(x2));
    const int right = qMax(a.x() + ScaleValue(x1), b.x() + ScaleValue(x2));
    out = QRect(left, top, right - left, bottom - top);
}

int CNotelinesObj::AdjustToNotes(int mode, int* side)
{
    if (!owner || IsPageObject())
        return 0;
    const bool placed = PlaceVertically(mode, side, 0);
    if (mode == 2)
        return placed ? 1 : 0;
    x1 = 0;
    // Unlike the trill, the piece does not look for an end note here: it gets a fixed 32 beyond
    // its end anchor.
    x2 = 32;
    return 1;
}

void CNotelinesObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    props.notelines.text = QString::fromStdString(lines.ToString());
}

void CNotelinesObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    // The tristate text keeps the present pattern; any other text is parsed as a new one.
    if (props.notelines.text != DrawObjPropsNotelines::STR_TRISTATE)
        lines.FromString(props.notelines.text.toStdString());
    ApplyContinued(props.continued);
}

TrackerItem* CTrillObj::CreateTracker()
{
    return trillObjCreateTracker(this);
}

TrackerItem* CNotelinesObj::CreateTracker()
{
    return notelinesObjCreateTracker(this);
}
