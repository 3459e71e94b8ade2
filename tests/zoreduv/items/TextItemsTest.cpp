// The items of simple texts on their own: lines and frames.
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "items/SimpleTextItem.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QPen>

#include <gtest/gtest.h>

namespace textitemstest {

// Looks at the direct children and keeps those that are GraphicsCharsItem, so a frame or other
// child drops out. Qt returns childItems() in stacking order, by insertion for equal z values, and
// the test below relies on that to read the first text line at index 0.
QList<GraphicsCharsItem*> lines(const QGraphicsItem* item)
{
    QList<GraphicsCharsItem*> result;
    for (QGraphicsItem* child : item->childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child))
            result.append(chars);
    }
    return result;
}

} // namespace textitemstest

TEST(TextItemsTest, SimpleTextLinesKeepEmptyLinesInTheirAdvance)
{
    CSimpleTextObj text(nullptr, L"A\r\n\nB");
    ItemBuildContext context;
    SimpleTextItem item(&text, context, true);
    const auto children = textitemstest::lines(&item);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children.at(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(children.at(1)->text(), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(children.at(0)->pos().y(), 0.0);
    // The breaks split the text into "A", an empty line and "B", numbered 0, 1 and 2. The empty
    // line gets no item but keeps its advance, so B sits at 2 * lineStep; a "\r\n" counted as two
    // breaks would put it at 3.
    EXPECT_DOUBLE_EQ(children.at(1)->pos().y(), 2.0 * text.lineStep);
    // With a step of 0 the position check above would hold even if both lines lay on top of each
    // other.
    EXPECT_GT(text.lineStep, 0);
    EXPECT_EQ(item.frameItem(), nullptr);
}

TEST(TextItemsTest, SimpleTextFrames)
{
    struct Case
    {
        int type;
        int lineWidth;
    };
    const Case cases[] = {{CRectEllipseObj::TypeRect, 0},
                          {CRectEllipseObj::TypeEllipse, 2},
                          {CRectEllipseObj::TypeRoundRect, 1}};
    for (const Case& c : cases) {
        CSimpleTextObj text(nullptr, L"Text");
        text.framed = true;
        text.frame->type = c.type;
        text.frame->radius = 64;
        text.frame->lineWidth = quint8(c.lineWidth);
        text.UpdateFrame();
        ItemBuildContext context;
        SimpleTextItem item(&text, context, true);
        auto* frame = dynamic_cast<QAbstractGraphicsShapeItem*>(item.frameItem());
        ASSERT_NE(frame, nullptr) << c.type;
        switch (c.type) {
        case CRectEllipseObj::TypeRect:
            EXPECT_NE(dynamic_cast<QGraphicsRectItem*>(frame), nullptr);
            break;
        case CRectEllipseObj::TypeEllipse:
            EXPECT_NE(dynamic_cast<QGraphicsEllipseItem*>(frame), nullptr);
            break;
        default:
            EXPECT_NE(dynamic_cast<QGraphicsPathItem*>(frame), nullptr);
            break;
        }
        // A frame line width of 0 still makes the frame, without an outline.
        EXPECT_EQ(frame->pen().style() == Qt::NoPen, c.lineWidth == 0) << c.type;
        // The two boxes are compared without mapping, which fits a frame whose origin is that of
        // the text item. Qt's shape items include the pen in their box, so the outline is covered
        // too.
        EXPECT_TRUE(item.boundingRect().contains(frame->boundingRect()));
    }
}
