// Rectangles and ellipses: the elements (radius, rounding of the width, what
// is left out), the legacy shape code, and the property record's circles,
// ellipses and clamped radius.
#include "DrawObjFixture.h"

#include "drawobj/CRectEllipseObj.h"
#include "drawobj/DrawObjFactory.h"
#include "drawobj/props/DrawObjProps.h"
#include "fileformat/StreamArchive.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"

#include <QBuffer>

#include <memory>

namespace rectellipsetest {

// The shape is written below a throwaway parent, whose first child is the shape's element. The
// text is returned by value and outlives both nodes.
QByteArray shapeElement(DrawObj& obj)
{
    XmlNode drawObj = XmlNode::createTopNode("drawObj");
    obj.WriteZRDX(drawObj, nullptr);
    return drawObj.child(0).toByteArray(false);
}

} // namespace rectellipsetest

class RectEllipseObjTest : public DrawObjTest
{
};

TEST_F(RectEllipseObjTest, ElementsReadAndWriteBack)
{
    struct Case {
        const char* element;
        int type;
        int radius;
        int width;
        const char* written;
    };
    // Lengths count 32 to the unit, so a radius of 0.5 is 16. Line widths count in tenths: 0.25 is
    // rounded up to 3 and written as 0.3, and a width of 1 is left out. An ellipse drops its
    // radius, and a width of 0 drops the line colour.
    const Case cases[] = {
        {"<rectangle radius=\"0.5\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\"/>", CRectEllipseObj::TypeRoundRect, 16, 1,
         "<rectangle radius=\"0.5\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\"/>"},
        {"<rectangle x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\" lineWidth=\"0.25\"/>", CRectEllipseObj::TypeRect, 0, 3,
         "<rectangle lineWidth=\"0.3\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\"/>"},
        {"<ellipse radius=\"1\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"2\" filled=\"true\" fillColor=\"00FF00\"/>",
         CRectEllipseObj::TypeEllipse, 0, 1, "<ellipse filled=\"true\" fillColor=\"00FF00\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"2\"/>"},
        {"<rectangle x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\" lineWidth=\"0\" lineColor=\"FF0000\"/>", CRectEllipseObj::TypeRect,
         0, 0, "<rectangle lineWidth=\"0\" x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The name runs from behind the bracket to the first blank: in "<rectangle radius" the
        // blank is at 10, so 9 characters are taken from position 1. An element without attributes
        // would need other handling.
        const QByteArray name = QByteArray(c.element).mid(1, QByteArray(c.element).indexOf(' ') - 1);
        std::unique_ptr<DrawObj> obj(CreateDrawObj(QString::fromLatin1(name)));
        auto* shape = dynamic_cast<CRectEllipseObj*>(obj.get());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->ReadZRDX(XmlNode::parseString(c.element), nullptr), 0);
        EXPECT_EQ(shape->type, c.type);
        EXPECT_EQ(shape->radius, c.radius);
        EXPECT_EQ(shape->lineWidth, c.width);
        EXPECT_EQ(rectellipsetest::shapeElement(*shape), QByteArray(c.written));
    }
    // Unfilled white is written as nothing and read back as unfilled black.
    CRectEllipseObj plain(nullptr, 0);
    plain.filled = false;
    const QByteArray written = rectellipsetest::shapeElement(plain);
    // "fill" is part of both attribute names, `filled` and `fillColor`, so one search rules out
    // the two.
    EXPECT_FALSE(written.contains("fill")) << written.constData();
    CRectEllipseObj back;
    back.ReadZRDX(XmlNode::parseString(written), nullptr);
    EXPECT_FALSE(back.filled);
    EXPECT_EQ(back.fillColor, 0);
}

TEST_F(RectEllipseObjTest, LegacyShapeCode)
{
    // One number stands for type and radius: a negative code comes back as type 1, zero as type 0,
    // and a positive one as type 2 with the code as its radius.
    for (int code : {-1, 0, 40}) {
        SCOPED_TRACE(code);
        CRectEllipseObj shape(nullptr, code);
        QByteArray stream;
        {
            QBuffer buffer(&stream);
            buffer.open(QIODevice::WriteOnly);
            StreamArchive out(&buffer, StreamArchive::MODE_STORE);
            shape.Serialize(out);
        }
        // The target starts with a radius of 7, which no case uses, so a load that changed nothing
        // would be noticed.
        CRectEllipseObj back(nullptr, 7);
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        StreamArchive in(&buffer, StreamArchive::MODE_LOAD);
        back.Serialize(in);
        EXPECT_EQ(back.type, code < 0 ? 1 : (code == 0 ? 0 : 2));
        if (code >= 0)
            EXPECT_EQ(back.radius, code);
    }
}

TEST_F(RectEllipseObjTest, PropertyRecordShapes)
{
    struct Case {
        const char* what;
        int kind;
        int width;    // INT_MIN: unchanged
        int height;
        QSize size;
        int type;
    };
    // The shape starts at 100 x 60. A circle takes the smaller side: 60 at first, and min(100, 80)
    // = 80 once the height is edited. An ellipse of 64 x 64 loses one unit of height, since equal
    // sides would make it a circle.
    const Case cases[] = {
        {"circle from 100 x 60: the smaller side", 2, INT_MIN, INT_MIN, QSize(60, 60), CRectEllipseObj::TypeEllipse},
        {"circle with only the height changed", 2, INT_MIN, 80, QSize(80, 80), CRectEllipseObj::TypeEllipse},
        {"ellipse of equal sides stays an ellipse", 1, 64, 64, QSize(64, 63), CRectEllipseObj::TypeEllipse},
        {"rectangle", 0, INT_MIN, INT_MIN, QSize(100, 60), CRectEllipseObj::TypeRect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRectEllipseObj shape(nullptr, 0);
        shape.point1 = QPoint(0, 0);
        shape.point2 = QPoint(100, 60);
        DrawObjProps props;
        shape.getProps(props);
        EXPECT_EQ(props.rectEllipse.sizeEditable, 1);
        props.rectEllipse.kind = c.kind;
        // INT_MIN marks a field the case does not edit; the value from getProps stays in the
        // record.
        props.rectEllipse.width = c.width == INT_MIN ? props.rectEllipse.width : c.width;
        props.rectEllipse.height = c.height == INT_MIN ? props.rectEllipse.height : c.height;
        shape.setProps(props);
        EXPECT_EQ(shape.type, c.type);
        // The size is the plain difference of the corners. QRect built from two points counts both
        // ends and would give 101 for 0 to 100.
        EXPECT_EQ(QSize(shape.point2.x() - shape.point1.x(), shape.point2.y() - shape.point1.y()), c.size);
    }
    // The radius is held between 1 and 1000. The lower end is 1 and not 0 because a radius of 0
    // stands for the plain rectangle, while this kind has to stay a ROUNDRECT.
    for (const auto& pair : {QPair<int, int>(5000, 1000), QPair<int, int>(0, 1)}) {
        CRectEllipseObj shape(nullptr, 0);
        DrawObjProps props;
        shape.getProps(props);
        props.rectEllipse.kind = 3;
        props.rectEllipse.radius = pair.first;
        shape.setProps(props);
        EXPECT_EQ(shape.radius, pair.second);
        EXPECT_EQ(shape.SubTypeName(), QStringLiteral("ROUNDRECT"));
    }
    CRectEllipseObj circle(nullptr, -1);
    circle.point1 = QPoint(0, 0);
    circle.point2 = QPoint(40, 40);
    // There is no type for circles: the shape is an ellipse whose sides are equal, and the subtype
    // name follows from that.
    EXPECT_TRUE(circle.IsCircle());
    EXPECT_EQ(circle.SubTypeName(), QStringLiteral("CIRCLE"));
}
