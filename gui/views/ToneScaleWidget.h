#pragma once

#include "scrollzoom/ScrollZoomClientWidget.h"
#include "sound/FeedbackTone.h"

#include <QList>

class QAction;
class QToolBar;
class RecogDoc;
class RecogView;

namespace VezEdaviv {
class Claviature;
}

// The piano keyboard at the left edge of the tone carpet: its keys line up
// with the carpet's pitch rows and scroll and zoom with them (the view's
// pitch axis). The keys held down sound with the claviature sound of the
// sound configuration, so a pitch can be compared by ear; a short click
// sounds at least 0.35 s, and with the pedal key several keys sound
// together. A small settings button shows while the mouse is over it.
class ToneScaleWidget : public ScrollZoomClientWidget
{
    Q_OBJECT
public:
    ToneScaleWidget(RecogView* view, ScrollZoomWidget* pitchBar, QWidget* parent = nullptr);
    ~ToneScaleWidget() override;

    QSize sizeHint() const override;

    VezEdaviv::Claviature* claviature() const { return m_claviature; }
    QToolBar* configBar() const { return m_configBar; }
    QAction* configAction() const { return m_configAction; }
    // The tones the last key change sounded (empty: silenced), and how many
    // key changes were sounded.
    QList<FeedbackTone> lastFeedback() const { return m_lastFeedback; }
    int feedbackCount() const { return m_feedbackCount; }

    void doScrZUpdate(bool bScroll, int dx = 0, int dy = 0) override;

protected:
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Follows the pitch axis without sizing it (the carpet does).
    void resizeEvent(QResizeEvent* e) override;

public slots:
    void on_docChanged(int nFlags);
    void on_keyPressedReleased();
    void on_config();

private:
    void layoutClaviature();
    // Painted over the keys after the claviature has painted them.
    static void paintOverKeys(void* self, VezEdaviv::Claviature* claviature, QPainter* painter,
                              const QRect& exposed);

    RecogDoc* m_doc;
    RecogView* m_view;
    int m_scaleWidth = 60;
    VezEdaviv::Claviature* m_claviature = nullptr;
    QToolBar* m_configBar = nullptr;
    QAction* m_configAction = nullptr;
    QList<FeedbackTone> m_lastFeedback;
    int m_feedbackCount = 0;
};
