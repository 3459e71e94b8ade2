// The score-sound library's staff table: each column is wide enough for its
// heading and the sound column for every sound name it can show, so that no
// text runs into the next column.
#include "VoicesEditScene.h"

#include "app/Kernel.h"
#include "sound/SoundManager.h"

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

// The program numbers a sound can hold: the 128 programs of General MIDI,
// which 128 to 255 name again, and 256, the drums.
constexpr int kLastProgram = 256;

} // namespace

TEST(StaffTableColumns, HeadingsAndEverySoundNameFitTheirColumns)
{
    DockScene s;
    auto editor = makeTableEditor();
    ASSERT_TRUE(editor) << "the score-sound library made no staff-template editor";
    const auto textRight = [](QGraphicsSimpleTextItem* t) { return t->scenePos().x() + t->boundingRect().width(); };
    QStringList names;
    for (int program = 0; program <= kLastProgram; ++program) {
        SCOPED_TRACE(program);
        // Every voice of the table holds the program.
        QString xml = layoutXml({2, 1});
        xml.replace(QStringLiteral("<sound instr=\"1\""), QStringLiteral("<sound instr=\"%1\"").arg(program));
        editor->setContent(xml.toUtf8());

        // The headings in the order of their columns; a column ends where the
        // next one's heading begins, less the text's margin of 4.
        QList<QGraphicsSimpleTextItem*> headings;
        QList<QGraphicsSimpleTextItem*> cells;
        for (QGraphicsItem* item : editor->scene()->items()) {
            if (auto* text = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
                (text->scenePos().y() < 10 ? headings : cells).append(text);
        }
        std::sort(headings.begin(), headings.end(), [](QGraphicsSimpleTextItem* a, QGraphicsSimpleTextItem* b) {
            return a->scenePos().x() < b->scenePos().x();
        });
        ASSERT_GE(headings.size(), 10);
        const auto columnRight = [&](int index) {
            return index + 1 < headings.size() ? headings.at(index + 1)->scenePos().x() - 4
                                               : editor->scene()->sceneRect().right();
        };
        if (program == 0) {
            for (int i = 0; i < headings.size(); ++i)
                EXPECT_LE(textRight(headings.at(i)), columnRight(i)) << headings.at(i)->text().toStdString();
        }

        // The sound name in the sound column ("Klang"): the cells that begin
        // in it.
        int sound = -1;
        for (int i = 0; i < headings.size(); ++i)
            if (headings.at(i)->text() == QStringLiteral("Klang"))
                sound = i;
        ASSERT_GE(sound, 0);
        QStringList shown;
        for (QGraphicsSimpleTextItem* cell : cells) {
            const double x = cell->scenePos().x();
            if (x < headings.at(sound)->scenePos().x() - 1 || x >= columnRight(sound))
                continue;
            shown << cell->text();
            EXPECT_LE(textRight(cell), columnRight(sound)) << cell->text().toStdString();
        }
        // Both voices of the first staff and the second staff's one, each
        // with the name of its program.
        ASSERT_EQ(shown.size(), 3) << shown.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(shown.first().isEmpty());
        EXPECT_EQ(shown.count(shown.first()), 3) << shown.join(QStringLiteral(", ")).toStdString();
        names << shown.first();
    }
    // The table named the programs, not one text for all: the 128 General
    // MIDI names and the drums.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 129);
}
