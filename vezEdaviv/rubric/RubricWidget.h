#pragma once

#include <QByteArray>
#include <QList>
#include <QScrollArea>

class QVBoxLayout;

namespace VezEdaviv {

class RubricTitleWidget;

// A vertical scroll area of collapsible rubrics (title bar plus content) and
// plain widgets below them. The expanded states are saved by rubric name.
class RubricWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit RubricWidget(QWidget* parent = nullptr);

    void addRubric(const QString& title, QWidget* content, bool expanded, const QString& toolTip,
                   const QString& name);
    void addWidget(QWidget* w);
    // Nothing for an index outside the rubrics; with recursive a nested
    // rubric widget's rubrics follow.
    void setExpanded(int index, bool expanded, bool recursive);
    bool isExpanded(int index) const;

    int rubricCount() const { return m_titles.size(); }
    RubricTitleWidget* titleWidget(int index) const { return m_titles.value(index); }
    QWidget* contentWidget(int index) const { return m_contents.value(index); }
    int activeRubric() const { return m_nActive; }

    // QDataStream version 16: qint32 count, then per rubric its name
    // (QString) and expanded state (bool).
    QByteArray saveState() const;
    // Applies the saved states by name; a damaged array is read only as far
    // as it holds complete entries.
    void restoreState(const QByteArray& state);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void si_rubricExpandedChanged(int nInd, bool bExp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void on_titleClicked();
    void on_focusChanged(QWidget* pOld, QWidget* pNew);
    void scrollToActiveRubric();

private:
    friend class RubricContentWidget;
    void updateRubricVisibility(int index);
    void updateFocusProperty();

    QList<RubricTitleWidget*> m_titles;
    QList<QWidget*> m_frames;
    QList<QWidget*> m_contents;
    QList<QWidget*> m_extraWidgets;
    QVBoxLayout* m_pLayout;
    int m_nActive = -1;
};

} // namespace VezEdaviv
