// The note objects' items answer the toolkit's notices of change without
// copying their values: what the toolkit takes from the answers (a parent,
// a scene, a position, a stacking value, visibility, flags) still arrives.
#include "items/NoteObjItem.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <functional>

namespace itemchangeanswertest {

// An item of no note object, outside a view.
class Item : public NoteObjItem
{
public:
    explicit Item(QGraphicsItem* parent = nullptr) : NoteObjItem(nullptr, nullptr)
    {
        if (parent)
            setParentItem(parent);
    }
};

} // namespace itemchangeanswertest

TEST(ItemChangeAnswerTest, ParentSceneAndSettingsArriveThroughTheAnswers)
{
    using itemchangeanswertest::Item;
    QGraphicsScene scene;
    auto* parent = new Item;
    scene.addItem(parent);
    // Made under a parent in a scene, as the page's items are.
    auto* child = new Item(parent);
    EXPECT_EQ(child->parentItem(), parent);
    EXPECT_EQ(child->scene(), &scene);
    EXPECT_EQ(parent->childItems(), QList<QGraphicsItem*>{child});
    child->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    struct Setting
    {
        const char* name;
        std::function<void(Item*)> set;
        std::function<bool(const Item*)> arrived;
    };
    const Setting settings[] = {
        {"position", [](Item* i) { i->setPos(3, 4); }, [](const Item* i) { return i->pos() == QPointF(3, 4); }},
        {"stacking", [](Item* i) { i->setZValue(2.5); }, [](const Item* i) { return i->zValue() == 2.5; }},
        {"visibility", [](Item* i) { i->setVisible(false); }, [](const Item* i) { return !i->isVisible(); }},
        {"flags", [](Item* i) { i->setFlag(QGraphicsItem::ItemIsSelectable, true); },
         [](const Item* i) { return bool(i->flags() & QGraphicsItem::ItemIsSelectable); }},
        {"opacity", [](Item* i) { i->setOpacity(0.5); }, [](const Item* i) { return i->opacity() == 0.5; }},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        s.set(child);
        EXPECT_TRUE(s.arrived(child));
    }
    // Moved to another parent and out of the scene again.
    auto* other = new Item;
    scene.addItem(other);
    child->setParentItem(other);
    EXPECT_EQ(child->parentItem(), other);
    EXPECT_TRUE(parent->childItems().isEmpty());
    scene.removeItem(other);
    EXPECT_EQ(child->scene(), nullptr);
    EXPECT_EQ(other->scene(), nullptr);
    delete other;
    EXPECT_EQ(scene.items(), QList<QGraphicsItem*>{parent});
}
