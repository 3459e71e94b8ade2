#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;

// The title of the edit dock's selection page: counts the marked beat
// markers, tones (with their voices) or harmonies; a left click empties the
// selection of the view, and the dock slides back.
class SelTitleWidget : public QFrame
{
    Q_OBJECT
public:
    explicit SelTitleWidget(QWidget* parent = nullptr);
    ~SelTitleWidget() override;

    // view: the current view (any kind) or null. An empty selection keeps
    // the previous text.
    void updateGui(QObject* view);
    QLabel* label() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_label = nullptr;
    // Guarded: a view closed between two updates counts as none.
    QPointer<QObject> m_view;
};
