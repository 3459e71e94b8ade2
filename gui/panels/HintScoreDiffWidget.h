#pragma once

#include <QLabel>
#include <QPointer>

class RecogDoc;
class RecogView;

// Status-bar hint shown while some tone boxes differ from the score: the
// mouse over it lights those tones in the view, its link aligns the boxes to
// the score as one undo step.
class HintScoreDiffWidget : public QLabel
{
    Q_OBJECT
public:
    explicit HintScoreDiffWidget(QWidget* parent = nullptr);

    // The view whose tones are lit and aligned; null forgets view and document.
    void setView(RecogView* view);
    RecogView* view() const;

    // The colour of the lit tones while the mouse is over the hint.
    static QColor lightingColor();

public slots:
    void on_resolve();
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

private:
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
