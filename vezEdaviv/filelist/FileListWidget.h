#pragma once

#include <QCursor>
#include <QListWidget>
#include <QStringList>

namespace VezEdaviv {

// List of files opened with a single click: each entry shows the file's
// system icon and its file name or a display name, its tool tip is the full
// path. A click reports the path through si_fileClicked.
class FileListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListWidget(QWidget* parent = nullptr);
    ~FileListWidget() override;

    // names: empty (file names are shown) or one per file. Equal lists change
    // nothing; others rebuild the entries (and scroll to the top when asked).
    void setFiles(const QStringList& files, const QStringList& names, bool scrollToTop);
    QStringList files() const { return m_files; }
    QStringList names() const { return m_names; }
    // The cursor shown over entries from the next mouse move on.
    void setHoverCursor(const QCursor& cursor);

signals:
    void si_fileClicked(const QString& sFile);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

protected slots:
    void on_itemClicked(QListWidgetItem* pItem);

private:
    void rebuild();

    QStringList m_files;
    QStringList m_names;
    bool m_bHoverCursorSet = false;
    QCursor m_hoverCursor;
};

} // namespace VezEdaviv
