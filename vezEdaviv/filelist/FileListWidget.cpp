/*
 * Turns a list of paths into clickable entries. setFiles stores the lists and has rebuild create
 * one item per path; the item keeps the full path as data, so a click can report it whatever text
 * is shown. Mouse moves only switch the viewport's cursor.
 */
#include "filelist/FileListWidget.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>

namespace VezEdaviv {

FileListWidget::FileListWidget(QWidget* parent)
    : QListWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and the hover cursor would not
    // follow the mouse.
    setMouseTracking(true);
    connect(this, &QListWidget::itemClicked, this, &FileListWidget::on_itemClicked);
    rebuild();
}

FileListWidget::~FileListWidget() = default;

void FileListWidget::setFiles(const QStringList& files, const QStringList& names, bool scrollToTop)
{
    if (files == m_files && names == m_names)
        return;
    m_files = files;
    m_names = names;
    // Without scrolling to the top the offset stays as far as the new list allows.
    const int v = verticalScrollBar()->value();
    const int h = horizontalScrollBar()->value();
    rebuild();
    if (scrollToTop) {
        this->scrollToTop();
        return;
    }
    // Lays the new items out now: the scroll bars need their new ranges first, because setValue
    // clamps the old offsets to the range.
    doItemsLayout();
    verticalScrollBar()->setValue(v);
    horizontalScrollBar()->setValue(h);
}

void FileListWidget::setHoverCursor(const QCursor& cursor)
{
    m_hoverCursor = cursor;
    m_bHoverCursorSet = true;
}

void FileListWidget::rebuild()
{
    clear();
    const QFileIconProvider icons;
    for (int i = 0; i < m_files.size(); ++i) {
        const QString& path = m_files.at(i);
        const QFileInfo info(path);
        // If there are fewer names than files, the remaining entries show their file names.
        const QString text = !m_names.isEmpty() && i < m_names.size() ? m_names.at(i) : info.fileName();
        auto* item = new QListWidgetItem(icons.icon(info), text);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
        addItem(item);
    }
}

void FileListWidget::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    if (!m_bHoverCursorSet)
        return;
    if (itemAt(event->pos()))
        viewport()->setCursor(m_hoverCursor);
    else
        viewport()->unsetCursor();
}

void FileListWidget::on_itemClicked(QListWidgetItem* pItem)
{
    if (pItem)
        emit si_fileClicked(pItem->data(Qt::UserRole).toString());
}

} // namespace VezEdaviv
