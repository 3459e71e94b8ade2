#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QRect>

#include <functional>

class QTextDocument;
class QUrl;

namespace VezEdaviv {

// The help tip: a popup label near the mouse with plain text, rich text with
// links, or a text document. At most one exists; it closes itself after its
// display time, on a click outside, on the mouse wheel and when the mouse has
// left both the tip and its widget area.
//
// Links: without a receiver the tip opens only http and https links itself
// (through the desktop) and hands the program's own help links (scheme
// "qthelp" or "help", or a link without a scheme) to the help-link handler;
// every other link is ignored.
class TipLabelX : public QLabel
{
    Q_OBJECT
public:
    static void showText(const QPoint& globalPos, const QString& text, QWidget* widget = nullptr,
                         const QRect& rect = QRect(), int msecDisplayTime = -1, QObject* receiver = nullptr,
                         const char* member = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                         QTextDocument* document = nullptr);
    static void hideText();
    // The one existing tip, or none.
    static TipLabelX* instance() { return s_instance; }
    // Receives the program's own help links (the help manager registers it).
    static void setHelpLinkHandler(const std::function<void(const QUrl&)>& handler);
    // Opens or routes a link as described above; false when it was ignored.
    static bool openLink(const QString& link);

    ~TipLabelX() override;

    void hideTipImmediately();
    // The display time for a text: msec when positive, else 10000 ms plus
    // 40 ms per character beyond 100.
    static int displayTime(const QString& text, int msec);
    int expireInterval() const { return m_nExpireMs; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_linkActivated(const QString& link);

private:
    TipLabelX(const QString& text, QWidget* widget, int msecDisplayTime, Qt::WindowFlags flags,
              QTextDocument* document);
    void reuseTip(const QString& text, int msecDisplayTime, QTextDocument* document);
    void restartExpireTimer(int msecDisplayTime);
    void placeTip(const QPoint& globalPos, QWidget* widget);
    void setTipRect(QWidget* widget, const QRect& rect);

    static TipLabelX* s_instance;

    QBasicTimer m_hideTimer;
    QBasicTimer m_expireTimer;
    QBasicTimer m_checkTimer;
    QTextDocument* m_pDocument = nullptr;
    QPointer<QWidget> m_pWidget;
    QRect m_rect;
    int m_nExpireMs = 0;
};

} // namespace VezEdaviv
