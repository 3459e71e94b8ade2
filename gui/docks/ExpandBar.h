#pragma once

#include <QKeySequence>
#include <QLabel>
#include <QList>

// The narrow clickable bar at the right edge of the voices dock: " » " while
// the voices editor is compact, " « " while it is expanded. Any mouse
// release flips it; the tool tip names the action and its shortcuts.
class ExpandBar : public QLabel
{
    Q_OBJECT
public:
    explicit ExpandBar(QWidget* parent = nullptr);
    ~ExpandBar() override;

    bool isExpanded() const { return m_expanded; }
    // Stores a changed value, updates text and tool tip and emits
    // si_expandedChanged; an unchanged value does nothing.
    void setExpanded(bool expanded);
    QList<QKeySequence> shortcuts() const { return m_shortcuts; }
    void setShortcuts(const QList<QKeySequence>& shortcuts);

signals:
    void si_expandedChanged(bool bExp);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateText();

    bool m_expanded = false;
    QList<QKeySequence> m_shortcuts;
};
