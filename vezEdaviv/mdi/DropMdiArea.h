#pragma once

#include <QList>
#include <QMdiArea>
#include <QPointer>

class QDropEvent;

namespace VezEdaviv {

class SplitMdiArea;

// An MDI area of a SplitMdiArea that receives tab drags: over another area
// the document moves there, over the right or lower half of its own area
// that half becomes a new split. Only drags from this process (with a drag
// source) carrying the tab-drag MIME type are taken.
class DropMdiArea : public QMdiArea
{
    Q_OBJECT
public:
    DropMdiArea(SplitMdiArea* owner, QWidget* parent = nullptr);

    // -1 none, 0 whole area, 1 right half, 2 bottom half.
    int dropMode() const { return m_nDropMode; }
    QWidget* dropIndicator() const { return m_pIndicator; }

    void updateDropIndicator();
    void disableChildDrops();
    void restoreChildDrops();
    // Ends the drop display of a finished drag.
    void clearDropMode();

protected:
    bool event(QEvent* event) override;
    // The drag's source inside this process; none for drags from elsewhere.
    virtual QObject* dragSource(const QDropEvent* event) const;

protected slots:
    void performDrop();

private:
    SplitMdiArea* m_pOwner;
    QList<QPointer<QWidget>> m_childWidgets;
    QList<bool> m_childAcceptDrops;
    int m_nDropMode = -1;
    QWidget* m_pIndicator = nullptr;
    int m_nPendingDrop = -1;
};

} // namespace VezEdaviv
