// The score-sound library's staff table: each column is wide enough for its
// heading and the sound column for the longest sound name, so that no text
// runs into the next column.
#include "VoicesEditScene.h"

#include "app/Kernel.h"
#include "sound/SoundManager.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using editdocktest::DockScene;
using namespace voicesedittest;

namespace {

std::unique_ptr<Zezerer::systemTemplateEditor> makeTableEditor()
{
    SoundManager* sound = Kernel::instance() ? Kernel::instance()->soundManager() : nullptr;
    QWidget* made = sound ? sound->createTemplateEditor() : nullptr;
    if (made && !made->inherits("Zezerer::systemTemplateEditor")) {
        delete made;
        made = nullptr;
    }
    return std::unique_ptr<Zezerer::systemTemplateEditor>(static_cast<Zezerer::systemTemplateEditor*>(made));
}

// The longest General MIDI names (and one short one) with their program
// numbers; the table shows the name of the number a sound holds.
const struct
{
    const char* name;
    int program;
} kSounds[] = {{"Acoustic Guitar (nylon)", 24}, {"Acoustic Guitar (steel)", 25}, {"Electric Guitar (jazz)", 26},
               {"Electric Guitar (clean)", 27}, {"Electric Guitar (muted)", 28}, {"Electric Bass (finger)", 33},
               {"Bright Acoustic Piano", 1},     {"Lead 8 (bass + lead)", 87},     {"Violin", 40}};

} // namespace

TEST(StaffTableColumns, HeadingsAndTheLongestSoundNameFitTheirColumns)
{
    DockScene s;
    auto editor = makeTableEditor();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    // The widest of the names in the table's font, for every voice.
    const QFontMetrics metrics(editor->scene()->font());
    const auto* widest = std::max_element(std::begin(kSounds), std::end(kSounds), [&](const auto& a, const auto& b) {
        return metrics.horizontalAdvance(QString::fromLatin1(a.name)) < metrics.horizontalAdvance(QString::fromLatin1(b.name));
    });
    QString xml = layoutXml({2, 1});
    xml.replace(QStringLiteral("<sound instr=\"1\""), QStringLiteral("<sound instr=\"%1\"").arg(widest->program));
    editor->setContent(xml.toUtf8());

    // The headings in the order of their columns; a column ends where the
    // next one's heading begins, less the text's margin of 4.
    QList<QGraphicsSimpleTextItem*> headings;
    QList<QGraphicsSimpleTextItem*> cells;
    for (QGraphicsItem* item : editor->scene()->items()) {
        if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
            (text->scenePos().y() < 10 ? headings : cells).append(text);
    }
    std::sort(headings.begin(), headings.end(),
              [](QGraphicsSimpleTextItem* a, QGraphicsSimpleTextItem* b) { return a->scenePos().x() < b->scenePos().x(); });
    ASSERT_GE(headings.size(), 10);
    const auto columnRight = [&](int index) {
        return index + 1 < headings.size() ? headings.at(index + 1)->scenePos().x() - 4
                                           : editor->scene()->sceneRect().right();
    };
    const auto textRight = [](QGraphicsSimpleTextItem* t) { return t->scenePos().x() + t->boundingRect().width(); };
    for (int i = 0; i < headings.size(); ++i)
        EXPECT_LE(textRight(headings.at(i)), columnRight(i)) << headings.at(i)->text().toStdString();

    // The sound name in the sound column ("Klang").
    int sound = -1;
    for (int i = 0; i < headings.size(); ++i)
        if (headings.at(i)->text() == QStringLiteral("Klang"))
            sound = i;
    ASSERT_GE(sound, 0);
    int seen = 0;
    for (QGraphicsSimpleTextItem* cell : cells) {
        if (cell->text() != QString::fromLatin1(widest->name))
            continue;
        ++seen;
        EXPECT_GE(cell->scenePos().x(), headings.at(sound)->scenePos().x() - 1);
        EXPECT_LE(textRight(cell), columnRight(sound)) << cell->text().toStdString();
    }
    // Both voices of the first staff and the second staff's one.
    EXPECT_EQ(seen, 3);
}
