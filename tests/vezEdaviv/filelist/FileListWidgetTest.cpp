/*
 * Tests a list widget that shows file paths: what an entry displays, when setFiles rebuilds the
 * list, and how it reacts to the mouse. setFiles takes the paths, optional display names and a
 * flag that sends a rebuilt list back to the top. The full path stays with each entry, and a click
 * reports it through si_fileClicked.
 */
#include "filelist/FileListWidget.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Equal counts with different stems give lists of the same length but other contents, as
// "lied0.ondx" and "neu0.ondx".
QStringList fileListTestPaths(int count, const QString& stem = QStringLiteral("lied"))
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("/home/user/Noten/%1%2.ondx").arg(stem).arg(i);
    return files;
}

} // namespace

TEST(toolkit_forms_FileList, EntriesShowNamesOrFileNamesWithThePathAsTip)
{
    VezEdaviv::FileListWidget list;
    const QStringList files = fileListTestPaths(2);
    // Without names an entry shows the file name cut from its path; the tooltip and the user data
    // keep the whole path.
    list.setFiles(files, {}, true);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("lied0.ondx"));
    EXPECT_EQ(list.item(1)->toolTip(), files.at(1));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toString(), files.at(1));

    list.setFiles(files, {QStringLiteral("Erstes"), QStringLiteral("Zweites")}, true);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Erstes"));
    EXPECT_EQ(list.item(0)->toolTip(), files.at(0));
}

TEST(toolkit_forms_FileList, SameListsNoRebuildNewListsKeepOrResetTheScroll)
{
    VezEdaviv::FileListWidget list;
    list.resize(200, 80);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QStringList files = fileListTestPaths(50);
    list.setFiles(files, {}, true);
    QListWidgetItem* first = list.item(0);
    // Forces the layout now, so that the scroll bar has its range before the value is set;
    // otherwise 10 could be cut to the old maximum.
    list.doItemsLayout();
    list.verticalScrollBar()->setValue(10);
    ASSERT_EQ(list.verticalScrollBar()->value(), 10);

    // The flag asks for the top, but unchanged lists return early, so both the item pointer and
    // the scroll position survive.
    list.setFiles(files, {}, true);
    EXPECT_EQ(list.item(0), first); // not rebuilt
    EXPECT_EQ(list.verticalScrollBar()->value(), 10);

    // New contents with the flag false: the entries are replaced while the position of 10 is kept.
    list.setFiles(fileListTestPaths(50, QStringLiteral("neu")), {}, false);
    EXPECT_NE(list.item(0)->text(), QStringLiteral("lied0.ondx"));
    EXPECT_EQ(list.verticalScrollBar()->value(), 10);

    list.setFiles(fileListTestPaths(50, QStringLiteral("wieder")), {}, true);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

TEST(toolkit_forms_FileList, HoverCursorAndOneSignalPerClick)
{
    VezEdaviv::FileListWidget list;
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QStringList files = fileListTestPaths(3);
    list.setFiles(files, {}, true);
    // visualItemRect() gives viewport coordinates, so the mouse events go to the viewport and not
    // to the list.
    const QPoint onSecond = list.visualItemRect(list.item(1)).center();
    // Three rows end well above y = 290 in a list 300 high, so this point hits no entry.
    const QPoint below(5, 290);

    // Without a hover cursor the cursor never changes.
    QTest::mouseMove(list.viewport(), onSecond);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);

    list.setHoverCursor(QCursor(Qt::PointingHandCursor));
    QTest::mouseMove(list.viewport(), list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(list.viewport(), onSecond);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Leaving the entries for the empty area must bring the normal cursor back, though the mouse
    // is still inside the viewport.
    QTest::mouseMove(list.viewport(), below);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::ArrowCursor);

    QSignalSpy clicked(&list, &VezEdaviv::FileListWidget::si_fileClicked);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onSecond);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), files.at(1));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(clicked.count(), 1);
}
