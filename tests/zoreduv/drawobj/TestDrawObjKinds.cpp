/*
 * Gives two small drawing-object kinds their storage, copying and geometry, and swaps them in for
 * whatever makers the factory held. Points stay unscaled in the members, the archive and the XML
 * element; scaling happens when a bounding rectangle is asked for. The registration object saves
 * the old makers before entering its own and puts them back when it dies, so overlapping
 * registrations must end in reverse order.
 */
#include "TestDrawObjKinds.h"

#include "drawobj/DrawObjFactory.h"
#include "fileformat/ArchivePrimitives.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"

namespace {

// A missing attribute reads as 0, so p is overwritten in either case and never keeps its earlier
// value.
void readPoint(XmlNode e, const char* x, const char* y, QPoint& p)
{
    p = QPoint(XmlAttr::getAttributeInt(e, x, 0), XmlAttr::getAttributeInt(e, y, 0));
}

void writePoint(XmlNode e, const char* x, const char* y, const QPoint& p)
{
    XmlAttr::setAttributeInt(e, x, p.x());
    XmlAttr::setAttributeInt(e, y, p.y());
}

} // namespace

void TestPointObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(p1, ar);
}

int TestPointObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    // Leaves before p1 is touched; a result other than 0 reports the failure.
    if (element.hasAttribute("fail"))
        return 1;
    readPoint(element, "x1", "y1", p1);
    return 0;
}

bool TestPointObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    writePoint(drawObj.addChild("text"), "x1", "y1", p1);
    return true;
}

DrawObj* TestPointObj::Clone() const
{
    // CopyCommon takes the base part, the lines after it the kind's own members. itemsMade is left
    // out, so a copy counts from 0.
    auto* copy = new TestPointObj(owner);
    copy->CopyCommon(*this);
    copy->p1 = p1;
    copy->hints = hints;
    copy->defaultHint = defaultHint;
    copy->glyph = glyph;
    copy->minXmlMode = minXmlMode;
    return copy;
}

void TestPointObj::BoundingRect(QRect& out, QObject*) const
{
    const QPoint a = GetPos1Scaled();
    out = QRect(a, QSize(ScaleValue(64), ScaleValue(32)));
}

bool TestPointObj::IsStorable(bool xml, int writeMode) const
{
    // With minXmlMode 4, XML mode 4 is storable, XML mode 3 and the legacy form are not; a
    // negative value accepts every form.
    if (minXmlMode < 0)
        return true;
    return xml && writeMode >= minXmlMode;
}

void TestRangeObj::Serialize(StreamArchive& ar)
{
    SerializeCommon(ar);
    archivePoint(p1, ar);
    archivePoint(p2, ar);
}

int TestRangeObj::ReadZRDX(XmlNode element, ZipIndex*)
{
    readPoint(element, "x1", "y1", p1);
    readPoint(element, "x2", "y2", p2);
    return 0;
}

bool TestRangeObj::WriteZRDX(XmlNode drawObj, ZipIndex*)
{
    XmlNode e = drawObj.addChild("line");
    writePoint(e, "x1", "y1", p1);
    writePoint(e, "x2", "y2", p2);
    return true;
}

DrawObj* TestRangeObj::Clone() const
{
    auto* copy = new TestRangeObj(owner);
    copy->CopyCommon(*this);
    copy->p1 = p1;
    copy->p2 = p2;
    return copy;
}

void TestRangeObj::BoundingRect(QRect& out, QObject*) const
{
    // The end may lie left of or above the start, hence normalized().
    out = QRect(GetPos1Scaled(), GetPos2Scaled()).normalized();
}

void TestRangeObj::MoveBy(const QPoint& offset)
{
    // The offset arrives in stave scale and the points are unscaled, so it is converted before
    // adding.
    p1 += UnscaleFromStave(offset);
    p2 += UnscaleFromStave(offset);
}

TestKindsRegistration::TestKindsRegistration()
    : previousText(drawObjKindMaker(DrawObj::TypeSimpleText)), previousLine(drawObjKindMaker(DrawObj::TypeLine))
{
    // The initialisers have already fetched the earlier makers; fetching them after this line
    // would save the test kinds instead.
    registerDrawObjKind(DrawObj::TypeSimpleText, [](NoteObj* owner) -> DrawObj* { return new TestPointObj(owner); });
    registerDrawObjKind(DrawObj::TypeLine, [](NoteObj* owner) -> DrawObj* { return new TestRangeObj(owner); });
}

TestKindsRegistration::~TestKindsRegistration()
{
    registerDrawObjKind(DrawObj::TypeSimpleText, previousText);
    registerDrawObjKind(DrawObj::TypeLine, previousLine);
}
