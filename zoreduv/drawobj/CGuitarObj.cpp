// Guitar frames: grid, strings, frets, fingering and their stored forms.
#include "drawobj/CGuitarObj.h"

#include "base/PyDict.h"
#include "drawobj/ScriptDict.h"
#include "drawobj/links/GuitarItemLinks.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QCoreApplication>

#include <cmath>

CGuitarObj::CGuitarObj(NoteObj* note)
{
    owner = note;
}

QString CGuitarObj::description() const
{
    return QCoreApplication::translate("Zoreduv_draw", "Gitarrengriff");
}

void CGuitarObj::SetFlag(int bit, bool on)
{
    guitarFlags = quint16(on ? (guitarFlags | (1u << bit)) : (guitarFlags & ~(1u << bit)));
}

void CGuitarObj::SetField(int shift, int mask, int value)
{
    guitarFlags = quint16((guitarFlags & ~(mask << shift)) | ((value & mask) << shift));
}

QString CGuitarObj::StringsText() const
{
    QString text;
    for (int i = 0; i < StringCount() && i < MaxStrings; ++i)
        text += QChar(marks[i] + 47);
    return text;
}

void CGuitarObj::SetStringsText(const QString& text)
{
    const int count = qMin(text.size(), int(MaxStrings));
    SetField(8, 0xF, count);
    marks.fill(0);
    for (int i = 0; i < count; ++i) {
        const int mark = text.at(i).unicode() - 47;
        // A character whose mark lies outside what a string can hold reads as no mark.
        marks[i] = quint8(mark >= 0 && mark <= 15 ? mark : 0);
    }
}

void CGuitarObj::CountScopeLoss() const
{
    if (anchorMode.scope != 0 && xmlWriteMode() <= 2)
        addLostFeature();
}

void CGuitarObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(pos, ar);
    archiveColor(color, ar);
    unsigned char word[2] = {quint8(guitarFlags & 0xFF), quint8(guitarFlags >> 8)};
    quint32 packed = 0;
    for (int i = 0; i < MaxStrings; ++i)
        packed |= quint32(marks[i] & 0xF) << (4 * i);
    unsigned char packedBytes[4] = {quint8(packed), quint8(packed >> 8), quint8(packed >> 16), quint8(packed >> 24)};
    if (ar.isStoring()) {
        ar.writeRaw(word, 2);
        ar.writeRaw(packedBytes, 4);
        CountScopeLoss();
        return;
    }
    if (ar.readRaw(word, 2) != 2 || ar.readRaw(packedBytes, 4) != 4) {
        ar.setDamaged();
        return;
    }
    guitarFlags = quint16(word[0] | (word[1] << 8));
    packed = quint32(packedBytes[0]) | (quint32(packedBytes[1]) << 8) | (quint32(packedBytes[2]) << 16)
             | (quint32(packedBytes[3]) << 24);
    for (int i = 0; i < MaxStrings; ++i)
        marks[i] = quint8((packed >> (4 * i)) & 0xF);
    if (StringCount() > MaxStrings)
        SetField(8, 0xF, MaxStrings);
    owner = nullptr;
}

int CGuitarObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    pos = QPoint(int(XmlAttr::getRequiredAttributeFloat(element, "x", 0.0) * 32),
                 int(XmlAttr::getRequiredAttributeFloat(element, "y", 0.0) * 32));
    const int frets = XmlAttr::getAttributeInt(element, "frets", 4);
    SetField(12, 0xF, frets);
    SetFlag(0, XmlAttr::getAttributeBool(element, "thickNut", false));
    SetFlag(1, XmlAttr::getAttributeBool(element, "openStrings", false));
    SetFlag(2, XmlAttr::getAttributeBool(element, "vertical", true));
    SetField(6, 0x3, qBound(0, int(XmlAttr::getAttributeFloat(element, "stringDist", 0.75) * 4 - 2), 3));
    SetField(4, 0x3, qBound(0, int(XmlAttr::getAttributeFloat(element, "fretDist", 1.0) * 2 - 2), 3));
    const char* strings = element.getAttribute("strings");
    if (!strings) {
        XmlAttr::reportLackingAttribute(element, "strings", "////////");
        strings = "////////";
    }
    SetStringsText(QString::fromLatin1(strings));
    color = XmlAttr::getAttributeColor(element, "color", 0);
    return 0;
}

bool CGuitarObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("guitar");
    XmlAttr::addAttributeScaled(e, "x", pos.x(), 32);
    XmlAttr::addAttributeScaled(e, "y", pos.y(), 32);
    if (FretCount() != 4)
        XmlAttr::addAttributeInt(e, "frets", FretCount());
    if (ThickNut())
        XmlAttr::addAttributeBool(e, "thickNut", true);
    if (OpenStrings())
        XmlAttr::addAttributeBool(e, "openStrings", true);
    if (!Vertical())
        XmlAttr::addAttributeBool(e, "vertical", false);
    if (StringGapCode() != 1)
        XmlAttr::addAttributeScaled(e, "stringDist", StringGapCode() + 2, 4);
    if (FretGapCode() != 0)
        XmlAttr::addAttributeScaled(e, "fretDist", FretGapCode() + 2, 2);
    e.addAttribute("strings", StringsText().toLatin1().constData());
    if (!isBlackColor(color))
        XmlAttr::addAttributeW(e, "color", colorToHexString(color));
    CountScopeLoss();
    return true;
}

bool CGuitarObj::ReadPyDict(PyObject* dict)
{
    ReadBasicDict(dict);
    pos = QPoint(DictGetScaled(dict, "x", 32, 0), DictGetScaled(dict, "y", 32, 0));
    qint64 v = 4;
    SetField(12, 0xF, scriptDictInteger(dict, "frets", v) ? int(qBound<qint64>(0, v, 15)) : 4);
    SetFlag(0, DictGetBool(dict, "thickNut", false));
    SetFlag(1, DictGetBool(dict, "openStrings", false));
    SetFlag(2, DictGetBool(dict, "vertical", true));
    SetField(6, 0x3, qBound(0, DictGetScaled(dict, "stringDist", 4, 3) - 2, 3));
    SetField(4, 0x3, qBound(0, DictGetScaled(dict, "fretDist", 2, 2) - 2, 3));
    SetStringsText(DictGetString(dict, "strings", QString()));
    color = scriptDictInteger(dict, "color", v) ? int(v & 0xFFFFFF) : 0;
    return true;
}

PyObject* CGuitarObj::WritePyDict() const
{
    PyObject* dict = scriptDictNew();
    pyDictSetVariant(dict, "type", QStringLiteral("guitar"));
    WriteBasicDict(dict);
    DictSetScaled(dict, "x", pos.x(), 32);
    DictSetScaled(dict, "y", pos.y(), 32);
    if (FretCount() != 4)
        DictSetInt(dict, "frets", FretCount());
    if (ThickNut())
        DictSetBool(dict, "thickNut", true);
    if (OpenStrings())
        DictSetBool(dict, "openStrings", true);
    if (!Vertical())
        DictSetBool(dict, "vertical", false);
    if (StringGapCode() != 1)
        DictSetScaled(dict, "stringDist", StringGapCode() + 2, 4);
    if (FretGapCode() != 0)
        DictSetScaled(dict, "fretDist", FretGapCode() + 2, 2);
    DictSetString(dict, "strings", StringsText());
    DictSetColor(dict, "color", color, 0);
    return dict;
}

DrawObj* CGuitarObj::Clone() const
{
    auto* copy = new CGuitarObj(owner);
    copy->anchorMode = anchorMode;
    copy->flags = flags;
    copy->variantIndex = variantIndex;
    copy->tag = tag;
    copy->guitarFlags = guitarFlags;
    copy->marks = marks;
    copy->pos = pos;
    copy->color = color;
    return copy;
}

void CGuitarObj::createItem(ItemBuildContext& context, const QPoint* offset)
{
    guitarObjCreateItem(this, context, offset);
}

QPoint CGuitarObj::GridOrigin() const
{
    return ScaleToStave(pos) + AnchorPoint(false);
}

QSize CGuitarObj::GridSize() const
{
    const int s = StringGapCode() * 8 + 16;
    const int f = int(std::lround(s * (FretGapCode() + 2) / 2.0));
    const int width = (StringCount() - 1) * s;
    const int height = f * FretCount() + (OpenStrings() ? f / 2 : 0);
    const QSize scaled(ScaleValue(width), ScaleValue(height));
    return Vertical() ? scaled : scaled.transposed();
}

void CGuitarObj::BoundingRect(QRect& out, QObject*) const
{
    out = QRect(GridOrigin(), GridSize());
}

void CGuitarObj::MoveBy(const QPoint& d)
{
    pos = UnscaleFromStave(ScaleToStave(pos) + d);
}

void CGuitarObj::RestoreGeometry(const DrawObj& start)
{
    if (const auto* s = dynamic_cast<const CGuitarObj*>(&start))
        pos = s->pos;
}

void CGuitarObj::SetLineColor(const QColor& c)
{
    color = c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor CGuitarObj::GetLineColor() const
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, 255);
}

void CGuitarObj::getProps(DrawObjProps& props) const
{
    DrawObj::getProps(props);
    DrawObjPropsGuitar& g = props.guitar;
    g.vertical = Vertical() ? 1 : 0;
    g.boldBar = ThickNut() ? 1 : 0;
    g.openEnd = OpenStrings() ? 1 : 0;
    g.nStrings = StringCount();
    g.nFrets = FretCount();
    g.nGapStrings = StringGapCode();
    g.nGapFrets = FretGapCode();
    g.dots.clear();
    for (quint8 m : marks)
        g.dots.append(m);
}

void CGuitarObj::setProps(const DrawObjProps& props)
{
    DrawObj::setProps(props);
    const DrawObjPropsGuitar& g = props.guitar;
    if (g.vertical != -1)
        SetFlag(2, g.vertical == 1);
    if (g.boldBar != -1)
        SetFlag(0, g.boldBar == 1);
    if (g.openEnd != -1)
        SetFlag(1, g.openEnd == 1);
    if (g.nStrings != DrawObjPropsGuitar::_NSTRINGS_TRISTATE)
        SetField(8, 0xF, qBound(DrawObjPropsGuitar::_MIN_NSTRINGS, g.nStrings, DrawObjPropsGuitar::_MAX_NSTRINGS));
    if (g.nFrets != DrawObjPropsGuitar::_NFRETS_TRISTATE)
        SetField(12, 0xF, qBound(DrawObjPropsGuitar::_MIN_NFRETS, g.nFrets, DrawObjPropsGuitar::_MAX_NFRETS));
    if (g.nGapStrings != DrawObjPropsGuitar::_NGAPSTRINGS_TRISTATE)
        SetField(6, 0x3, qBound(DrawObjPropsGuitar::_MIN_NGAPSTRINGS, g.nGapStrings, DrawObjPropsGuitar::_MAX_NGAPSTRINGS));
    if (g.nGapFrets != DrawObjPropsGuitar::_NGAPFRETS_TRISTATE)
        SetField(4, 0x3, qBound(DrawObjPropsGuitar::_MIN_NGAPFRETS, g.nGapFrets, DrawObjPropsGuitar::_MAX_NGAPFRETS));
    if (g.dotsMixed == 0 && g.dots.size() >= MaxStrings) {
        for (int i = 0; i < MaxStrings; ++i)
            marks[i] = quint8(qBound(DrawObjPropsGuitar::_MIN_DOT, g.dots.at(i), DrawObjPropsGuitar::_MAX_DOT));
    }
}

TrackerItem* CGuitarObj::CreateTracker()
{
    return guitarObjCreateTracker(this);
}

bool CGuitarObj::ApplyTracker(TrackerItem* tracker, QObject* view)
{
    return guitarObjApplyTracker(this, tracker, view);
}
