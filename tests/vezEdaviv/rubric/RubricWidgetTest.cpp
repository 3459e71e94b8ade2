/*
 * Tests a column of collapsible panels, each under a title bar. A panel can be given its title,
 * tool tip, title widgets and expanded flag before it is added, and these then show up in the
 * title bar. A click on a title reaches the panel's signal first and the column's signal second.
 * The saved state is a count followed by pairs of name and flag; the fixture can also build one by
 * hand, so restoring is tried with reordered, unknown and damaged entries.
 */
#include "rubric/RubricContentWidget.h"
#include "rubric/RubricTitleWidget.h"
#include "rubric/RubricWidget.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using VezEdaviv::RubricContentWidget;
using VezEdaviv::RubricWidget;

namespace {

struct RubricFixture
{
    RubricFixture()
    {
        rubrics = new RubricWidget(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(rubrics);
        for (int i = 0; i < 3; ++i) {
            auto* p = new RubricContentWidget;
            auto* l = new QVBoxLayout(p);
            edits[i] = new QLineEdit;
            l->addWidget(edits[i]);
            panels[i] = p;
            rubrics->addRubric(QStringLiteral("Rubrik %1").arg(i), p, true, QString(), names[i]);
        }
        window.resize(300, 400);
        window.show();
    }
    // Writes the layout that restoreState reads, but takes the count separately from the entries
    // so that a test can make the two disagree. The stream version governs how values are encoded
    // and has to match on the reading side.
    QByteArray state(const QList<QPair<QString, bool>>& entries, qint32 count) const
    {
        QByteArray a;
        QDataStream out(&a, QIODevice::WriteOnly);
        out.setVersion(16);
        out << count;
        for (const auto& e : entries)
            out << e.first << e.second;
        return a;
    }
    QWidget window;
    RubricWidget* rubrics;
    RubricContentWidget* panels[3];
    QLineEdit* edits[3];
    // Members are initialised before the constructor body runs, so the loop there can read the
    // names although they are declared last.
    const QString names[3] = { QStringLiteral("TEMPO"), QStringLiteral("BEATS"), QStringLiteral("TUNING") };
};

} // namespace

TEST(RubricWidget, APanelKeepsItsOwnTitleAndState)
{
    RubricWidget rubrics;
    auto* panel = new RubricContentWidget;
    panel->setTitle(QStringLiteral("Tempo"));
    panel->setExpanded(false);
    panel->setTitleToolTip(QStringLiteral("tip"));
    auto* extra = new QToolButton;
    panel->addTitleWidget(extra, true, true);
    rubrics.addRubric(QStringLiteral("ignored"), panel, true, QStringLiteral("ignored tip"), QStringLiteral("T"));
    EXPECT_EQ(rubrics.titleWidget(0)->label()->text(), QStringLiteral("Tempo"));
    EXPECT_EQ(rubrics.titleWidget(0)->toolTip(), QStringLiteral("tip"));
    EXPECT_FALSE(rubrics.isExpanded(0));
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_TRUE(rubrics.titleWidget(0)->isAncestorOf(extra));

    // Later changes go to the title bar; the current title does nothing.
    panel->setTitle(QStringLiteral("Neu"));
    EXPECT_EQ(rubrics.titleWidget(0)->label()->text(), QStringLiteral("Neu"));
    // The label is changed without the panel's knowledge. The repeated setTitle matches the
    // panel's own title, whatever the label shows, so "other" staying in place proves that nothing
    // was written.
    rubrics.titleWidget(0)->label()->setText(QStringLiteral("other"));
    panel->setTitle(QStringLiteral("Neu"));
    EXPECT_EQ(rubrics.titleWidget(0)->label()->text(), QStringLiteral("other"));
}

TEST(RubricWidget, ClickingATitleTogglesAndReportsPanelFirst)
{
    RubricFixture f;
    f.rubrics->setExpanded(1, false, false);
    // The collapse above comes before the connections and is not logged. In "panel 1" the number
    // is the expanded flag; in "rubrics 1 1" it is the index and then the flag.
    QStringList log;
    QObject::connect(f.panels[1], &RubricContentWidget::si_rubricExpandedChanged,
                     [&log](bool b) { log << QStringLiteral("panel %1").arg(b); });
    QObject::connect(f.rubrics, &RubricWidget::si_rubricExpandedChanged,
                     [&log](int i, bool b) { log << QStringLiteral("rubrics %1 %2").arg(i).arg(b); });
    QTest::mouseClick(f.rubrics->titleWidget(1), Qt::LeftButton);
    EXPECT_EQ(log, QStringList({ QStringLiteral("panel 1"), QStringLiteral("rubrics 1 1") }));
    EXPECT_TRUE(f.panels[1]->isVisible());
    QTest::mouseClick(f.rubrics->titleWidget(1), Qt::RightButton);
    EXPECT_FALSE(f.rubrics->isExpanded(1));
    EXPECT_FALSE(f.panels[1]->isVisible());
    f.rubrics->setExpanded(7, true, false); // outside: nothing
}

// Hiding a panel differs from collapsing it: a collapsed rubric keeps its title bar to click on, a
// hidden one loses that as well.
TEST(RubricWidget, AHiddenPanelTakesItsTitleBarAlong)
{
    RubricFixture f;
    f.panels[2]->setVisible(false);
    EXPECT_FALSE(f.rubrics->titleWidget(2)->isVisibleTo(f.rubrics));
    f.panels[2]->setVisible(true);
    EXPECT_TRUE(f.rubrics->titleWidget(2)->isVisibleTo(f.rubrics));
    EXPECT_TRUE(f.panels[2]->isVisible());
}

TEST(RubricWidget, StateIsSavedAndRestoredByName)
{
    RubricFixture f;
    f.rubrics->setExpanded(1, false, false);
    const QByteArray saved = f.rubrics->saveState();
    {
        QDataStream in(saved);
        in.setVersion(16);
        qint32 n = 0;
        in >> n;
        EXPECT_EQ(n, 3);
    }
    RubricFixture g;
    g.rubrics->restoreState(saved);
    EXPECT_TRUE(g.rubrics->isExpanded(0));
    EXPECT_FALSE(g.rubrics->isExpanded(1));
    EXPECT_TRUE(g.rubrics->isExpanded(2));

    // Another order and unknown names: applied by name, the rest ignored.
    g.rubrics->restoreState(f.state({ { QStringLiteral("GONE"), false }, { QStringLiteral("TUNING"), false },
                                      { QStringLiteral("BEATS"), true } },
                                    3));
    // TEMPO is missing from the entries and keeps its state, GONE matches no rubric, and BEATS and
    // TUNING swap the states left by the earlier restore.
    EXPECT_TRUE(g.rubrics->isExpanded(0));
    EXPECT_TRUE(g.rubrics->isExpanded(1));
    EXPECT_FALSE(g.rubrics->isExpanded(2));
    g.rubrics->restoreState(QByteArray()); // nothing
    EXPECT_FALSE(g.rubrics->isExpanded(2));

    // A rubric kept out of the state is neither saved nor restored.
    g.panels[0]->setStateSaved(false);
    g.rubrics->restoreState(f.state({ { QStringLiteral("TEMPO"), false } }, 1));
    EXPECT_TRUE(g.rubrics->isExpanded(0));
    QDataStream in(g.rubrics->saveState());
    in.setVersion(16);
    qint32 n = 0;
    in >> n;
    EXPECT_EQ(n, 2);
}

TEST(RubricWidget, DamagedStatesAreReadOnlyAsFarAsTheyGo)
{
    RubricFixture f;
    // A huge count with two entries present: the two are applied, quickly.
    // A busy machine may stall one try; reading on to the count is slow
    // every time, so the quickest of a few tries counts.
    const QByteArray huge = f.state({ { QStringLiteral("TEMPO"), false }, { QStringLiteral("BEATS"), false } },
                                    0x7fffffff);
    qint64 quickest = std::numeric_limits<qint64>::max();
    // The first pass runs because quickest starts at the maximum. The loop ends as soon as a try
    // stays below 1000 ms, and after three at the latest. Repeating does not disturb the checks,
    // since each pass sets the same two flags again.
    for (int i = 0; i < 3 && quickest >= 1000; ++i) {
        QElapsedTimer timer;
        timer.start();
        f.rubrics->restoreState(huge);
        quickest = std::min(quickest, timer.elapsed());
    }
    EXPECT_LT(quickest, 1000);
    EXPECT_FALSE(f.rubrics->isExpanded(0));
    EXPECT_FALSE(f.rubrics->isExpanded(1));
    EXPECT_TRUE(f.rubrics->isExpanded(2));

    // A negative count, a truncated entry and noise change nothing.
    QByteArray truncated = f.state({ { QStringLiteral("TUNING"), false } }, 1);
    // A QString is written as a 4 byte length and 2 bytes per character, so this state has 4 + 4 +
    // 12 + 1 = 21 bytes. Dropping one loses just the flag: the name TUNING is complete, yet must
    // not be applied.
    truncated.chop(1);
    // The size 6 is passed because the literal starts with a zero byte, where a QByteArray built
    // without a size would end. The last state has 3 bytes, too few even for the 4 byte count.
    for (const QByteArray& damaged : { f.state({}, -5), truncated, QByteArray("\x00\x00\x00\x02\xff\xff", 6),
                                       QByteArray(3, '\x7f') }) {
        f.rubrics->restoreState(damaged);
        EXPECT_TRUE(f.rubrics->isExpanded(2));
    }
}

TEST(RubricWidget, FocusMarksTheActiveRubricTitle)
{
    RubricFixture f;
    // A widget has the focus only in the active window, so the assertion on hasFocus depends on
    // this call.
    QApplication::setActiveWindow(&f.window);
    f.edits[1]->setFocus();
    ASSERT_TRUE(f.edits[1]->hasFocus());
    EXPECT_EQ(f.rubrics->activeRubric(), 1);
    EXPECT_EQ(f.rubrics->titleWidget(1)->property("rubricFocus"), QVariant(true));
    // A property that was never set reads as an invalid QVariant, which does not equal false, so
    // titles without the focus need the value set explicitly.
    EXPECT_EQ(f.rubrics->titleWidget(0)->property("rubricFocus"), QVariant(false));
    auto* outside = new QLineEdit(&f.window);
    outside->show();
    outside->setFocus();
    EXPECT_EQ(f.rubrics->activeRubric(), -1);
    EXPECT_EQ(f.rubrics->titleWidget(1)->property("rubricFocus"), QVariant(false));
}

TEST(RubricWidget, SizeHintCountsTitlesAndExpandedContents)
{
    RubricFixture f;
    const int expanded = f.rubrics->sizeHint().height();
    f.rubrics->setExpanded(0, false, false);
    // Collapsing takes off exactly the panel's own hint; the title bar still counts.
    EXPECT_EQ(f.rubrics->sizeHint().height(), expanded - f.panels[0]->sizeHint().height());
    EXPECT_LT(f.rubrics->minimumSizeHint().height(), f.rubrics->sizeHint().height());
}

TEST(RubricWidget, PlainWidgetStaysBetweenTheRubricsItWasAddedBetween)
{
    RubricWidget rubrics;
    auto* first = new QLabel(QStringLiteral("first"));
    auto* plain = new QLabel(QStringLiteral("plain"));
    auto* last = new QLabel(QStringLiteral("last"));
    rubrics.addRubric(QStringLiteral("A"), first, true, QString(), QStringLiteral("A"));
    rubrics.addWidget(plain);
    rubrics.addRubric(QStringLiteral("B"), last, true, QString(), QStringLiteral("B"));
    QLayout* column = rubrics.widget()->layout();
    const int a = column->indexOf(rubrics.titleWidget(0));
    const int p = column->indexOf(plain);
    const int b = column->indexOf(rubrics.titleWidget(1));
    // indexOf gives -1 for a widget that is not in the layout. With a at least 0, the two
    // comparisons below also prove that p and b were found.
    ASSERT_GE(a, 0);
    EXPECT_LT(a, p);
    EXPECT_LT(p, b);
    // The closing stretch stays last.
    EXPECT_EQ(column->indexOf(rubrics.contentWidget(1)->parentWidget()), column->count() - 2);
}
