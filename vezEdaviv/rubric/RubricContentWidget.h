#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace VezEdaviv {

class RubricWidget;

// Base of the panels placed into rubrics. Title, tool tip, title style sheet
// and expanded state set here are carried over when the panel is added to a
// rubric widget and forwarded to its title bar afterwards.
class RubricContentWidget : public QWidget
{
    Q_OBJECT
public:
    struct TitleWidget
    {
        QWidget* widget;
        bool expandedOnly;
        bool rightSide;
    };

    explicit RubricContentWidget(QWidget* parent = nullptr);

    // The nearest enclosing rubric widget, or none.
    RubricWidget* rubricWidget() const;

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_bExpanded; }
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    void setTitleStyleSheet(const QString& styleSheet);
    const QString& titleStyleSheet() const { return m_titleStyleSheet; }
    void setTitleToolTip(const QString& toolTip);
    const QString& titleToolTip() const { return m_titleToolTip; }
    void addTitleWidget(QWidget* w, bool expandedOnly, bool rightSide);

    // false: the rubric has no entry in the rubric widget's saved state and
    // restoring leaves it alone.
    void setStateSaved(bool saved) { m_bStateSaved = saved; }
    bool isStateSaved() const { return m_bStateSaved; }

signals:
    void si_rubricExpandedChanged(bool bExp);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class RubricWidget;
    int rubricIndex(RubricWidget** owner) const;

    QString m_title;
    QString m_titleStyleSheet;
    bool m_bExpanded = true;
    QString m_titleToolTip;
    QVector<TitleWidget> m_titleWidgets;
    bool m_bStateSaved = true;
};

} // namespace VezEdaviv
