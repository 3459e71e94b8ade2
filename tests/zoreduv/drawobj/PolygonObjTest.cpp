// Polygons: the new triangle, the element with its refusals (no points, fewer
// than three, more than 1000), what is left out when written, the dictionary
// with bad lists, and the property record's stars, rotation, scaling, mirror
// and point range, all about the polygon's centre.
#include "DrawObjFixture.h"

#include "drawobj/CPolygonObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QBuffer>

#include <cmath>

namespace polygonobjtest {

// x runs through 0 to 6 again and again and y stays 1, so the points repeat and lie on one line.
// Only their number matters to the cases.
QByteArray polygonPoints(int n)
{
    QByteArray text = "<polygon><points>";
    for (int i = 0; i < n; ++i)
        text += "<point x=\"" + QByteArray::number(i % 7) + "\" y=\"1\"/>";
    return text + "</points></polygon>";
}

// The read result and the log of one element.
int polygonRead(CPolygonObj& obj, const QByteArray& element, QByteArray& log)
{
    log.clear();
    QBuffer device(&log);
    device.open(QIODevice::WriteOnly);
    // The log device is set for the whole reader, not for this call. It has to be taken back
    // before returning, because `device` is a local and the reader would keep a dangling pointer.
    setXmlLogDevice(&device);
    const int result = obj.ReadZRDX(XmlNode::parseString(element), nullptr);
    setXmlLogDevice(nullptr);
    return result;
}

} // namespace polygonobjtest

class PolygonObjTest : public DrawObjTest
{
};

TEST_F(PolygonObjTest, NewPolygonIsATriangleAboveItsCentre)
{
    makeScore({"treble c4"});
    CPolygonObj triangle(note(0, 1), 3);
    ASSERT_EQ(triangle.Count(), 3);
    // The corners lie at radius 64 with y growing downwards: the first is straight up, the other
    // two are at 64 * sin 60° = 55.4, taken as 55, and 64 * cos 60° = 32.
    EXPECT_EQ(triangle.points[0], QPoint(0, -64));
    EXPECT_EQ(triangle.points[1], QPoint(55, 32));
    EXPECT_EQ(triangle.points[2], QPoint(-55, 32));
    EXPECT_TRUE(triangle.IsFillable());
}

TEST_F(PolygonObjTest, ElementsAreReadOrRefused)
{
    struct Case {
        const char* what;
        QByteArray element;
        int result;
        int count;
        const char* log;
    };
    // A count of 3 beside a result of 1 is the constructed polygon's own triangle, which a refused
    // element leaves in place. 1001 points are refused as a whole and not cut down to 1000.
    const Case cases[] = {
        {"no points", "<polygon filled=\"true\"/>", 1, 3, "Error reading element 1: <polygon>\n"},
        {"two points", polygonobjtest::polygonPoints(2), 1, 3, "Error reading element 3: <points>\n"},
        {"three points", polygonobjtest::polygonPoints(3), 0, 3, ""},
        {"1000 points", polygonobjtest::polygonPoints(1000), 0, 1000, ""},
        {"1001 points", polygonobjtest::polygonPoints(1001), 1, 3, "Error reading element 1001: <point>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new polygon for each case, so that no points carry over from the case before.
        CPolygonObj polygon;
        QByteArray log;
        EXPECT_EQ(polygonobjtest::polygonRead(polygon, c.element, log), c.result);
        EXPECT_EQ(polygon.Count(), c.count);
        EXPECT_EQ(log, QByteArray(c.log));
    }
}

TEST_F(PolygonObjTest, WrittenFormLeavesOutDefaults)
{
    CPolygonObj polygon;
    polygon.points = {QPoint(0, 0), QPoint(32, 0), QPoint(0, 32)};
    polygon.filled = false;
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    polygon.WriteZRDX(drawObj, nullptr);
    EXPECT_EQ(drawObj.child(0).toByteArray(false),
              QByteArray("<polygon><points><point x=\"0\" y=\"0\"/><point x=\"1\" y=\"0\"/><point x=\"0\" y=\"1\"/>"
                         "</points></polygon>"));
    polygon.lineWidth = 0;
    // The colour is set but does not appear in the expected element: with a line width of 0 the
    // line colour is left out.
    polygon.lineColor = 0x0000FF;
    polygon.filled = true;
    XmlNode second = XmlNode::createTopNode("drawObj");
    polygon.WriteZRDX(second, nullptr);
    const QByteArray written = second.child(0).toByteArray(false);
    EXPECT_TRUE(written.startsWith("<polygon filled=\"true\" fillColor=\"FFFFFF\" lineWidth=\"0\"><points>"))
        << written.constData();
    CPolygonObj back;
    QByteArray log;
    ASSERT_EQ(polygonobjtest::polygonRead(back, written, log), 0);
    EXPECT_EQ(back.points, polygon.points);
    EXPECT_TRUE(back.filled);
    EXPECT_EQ(back.lineWidth, 0);
}

TEST_F(PolygonObjTest, PropertyRecordBuildsStarsAndTransformsAboutTheCentre)
{
    makeScore({"treble c4"});
    auto* polygon = new CPolygonObj(note(0, 1), 3);
    note(0, 1)->InsertDrawObj(polygon);
    // The record is filled from the polygon before single fields are edited, so that setProps gets
    // the present values for the rest.
    DrawObjProps props;
    polygon->getProps(props);
    EXPECT_EQ(props.poly.nPoints, 3);
    EXPECT_EQ(props.poly.depth, 50) << "the star depth starts at 50";

    // A star of 5 tips at depth 40: 10 points at radius 100 and 60 in turn.
    props.poly.shape = CPolygonObj::KindStar;
    props.poly.nPoints = 5;
    // The depth is the percentage taken off the outer radius for the inner points: 100 * (100 -
    // 40) / 100 = 60.
    props.poly.depth = 40;
    polygon->setProps(props);
    ASSERT_EQ(polygon->Count(), 10);
    // Centroid minus anchor gives the centre relative to the anchor; unscaling it in the loop
    // brings it into the units of `points`, so that the distances can be compared.
    const QPoint c = polygon->Centroid() - polygon->AnchorPoint(false);
    for (int i = 0; i < 10; ++i) {
        const QPoint p = polygon->points[i] - polygon->UnscaleFromStave(c);
        EXPECT_NEAR(std::hypot(p.x(), p.y()), i % 2 == 0 ? 100 : 60, 3) << i;
    }

    // The point range of the record is 3 to 99.
    for (const auto& pair : {QPair<int, int>(1, 3), QPair<int, int>(150, 99)}) {
        DrawObjProps regular;
        polygon->getProps(regular);
        // The polygon is still a star in the first round. The regular kind has one corner for each
        // point, so Count() shows the clamped number itself and not its double.
        regular.poly.shape = CPolygonObj::KindRegular;
        regular.poly.nPoints = pair.first;
        polygon->setProps(regular);
        EXPECT_EQ(polygon->Count(), pair.second);
    }

    // Scaling doubles the x extent, 1000 % is taken as 250 %, and the centre stays.
    DrawObjProps square;
    polygon->getProps(square);
    square.poly.shape = CPolygonObj::KindRegular;
    square.poly.nPoints = 4;
    polygon->setProps(square);
    QRect before;
    polygon->BoundingRect(before, nullptr);
    DrawObjProps scale;
    // The record is read again after the square was built, so that it describes the square when
    // only scaleX is changed.
    polygon->getProps(scale);
    scale.poly.scaleX = 1000;
    polygon->setProps(scale);
    QRect after;
    polygon->BoundingRect(after, nullptr);
    EXPECT_NEAR(double(after.width()) / before.width(), 2.5, 0.05);
    EXPECT_NEAR(after.center().x(), before.center().x(), 4);
}

TEST_F(PolygonObjTest, RotationAndMirrorTurnThePoints)
{
    CPolygonObj polygon;
    polygon.points = {QPoint(64, 0), QPoint(-64, 0), QPoint(0, 10), QPoint(0, -10)};   // centred on (0, 0)
    DrawObjProps props;
    props.poly.shape = 0;
    // With this value the given points are kept and only transformed; a number of corners here
    // could ask for a new shape. The expected points below are the old ones, turned.
    props.poly.nPoints = DrawObjPropsPoly::_NPOINTS_TRISTATE;
    props.poly.rotate = 90;
    polygon.setProps(props);
    EXPECT_EQ(polygon.points[0], QPoint(0, 64)) << "clockwise on the page";
    // Transformations add up in the points, so a rotation left at 90 would turn them once more.
    // The mirror then works on the turned point: (0, 64) becomes (0, -64).
    props.poly.rotate = 0;
    props.poly.mirror = 1;
    polygon.setProps(props);
    EXPECT_EQ(polygon.points[0], QPoint(0, -64));
}
