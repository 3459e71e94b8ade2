#pragma once

#include <QFrame>

class HelpField;
class QAction;
class QLabel;
class QToolBar;

// The title bar above a pane of the transcription view: title, help field
// and a tool bar at each end. Its top edge can act as a split handle.
class TitleWidget : public QFrame
{
    Q_OBJECT
public:
    explicit TitleWidget(QWidget* parent = nullptr);
    ~TitleWidget() override;

    void setTitle(const QString& text);
    void setHelpText(const QString& text);
    // Adds the action to the right or left tool bar, shows that bar and
    // returns the bar's widget for the action.
    QWidget* addAction(QAction* action, bool right);
    void setSplitEnabled(bool on) { m_splitEnabled = on; }
    bool isSplitEnabled() const { return m_splitEnabled; }

    QLabel* titleLabel() const { return m_title; }
    HelpField* helpField() const { return m_help; }

signals:
    void si_splitStart();
    void si_splitMove(int dy);
    void si_splitEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_splitZone = 6;
    QLabel* m_title = nullptr;
    HelpField* m_help = nullptr;
    QToolBar* m_left = nullptr;
    QToolBar* m_right = nullptr;
    bool m_splitEnabled = false;
    bool m_splitting = false;
    int m_pressY = 0;
};
