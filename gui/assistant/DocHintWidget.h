#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

// A small hint box with a bold title "Hinweis", a text that folds away with
// the less/more button, and a close button that starts hidden.
class DocHintWidget : public QFrame
{
    Q_OBJECT
public:
    explicit DocHintWidget(QWidget* parent = nullptr);
    ~DocHintWidget() override;

    void setText(const QString& text);
    bool isExpanded() const { return m_expanded; }
    QToolButton* expandButton() const { return m_buExpand; }
    QToolButton* closeButton() const { return m_buClose; }
    QLabel* textLabel() const { return m_lbText; }

signals:
    void si_expand();
    void si_close();

public slots:
    void on_buExpand_clicked();
    void on_buClose_clicked();

private:
    void updateExpanded();

    bool m_expanded = true;
    QToolButton* m_buExpand = nullptr;
    QToolButton* m_buClose = nullptr;
    QLabel* m_lbText = nullptr;
};
