#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;

namespace VezEdaviv {

// The clickable title bar of a rubric: label, stretch and arrow button. The
// expanded state is the button's arrow (down expanded, left collapsed).
class RubricTitleWidget : public QFrame
{
    Q_OBJECT
public:
    explicit RubricTitleWidget(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const;
    // Inserts w before the label, or before the arrow button with rightSide;
    // expandedOnly widgets are shown only while the rubric is expanded.
    void addWidget(QWidget* w, bool expandedOnly, bool rightSide);

    QLabel* label() const { return m_pLabel; }
    QToolButton* button() const { return m_pButton; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

signals:
    void si_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_pLabel;
    QToolButton* m_pButton;
    QList<QWidget*> m_expandedOnly;
    QString m_name;
};

} // namespace VezEdaviv
