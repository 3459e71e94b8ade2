/*
 * Shows one message at a time, centred on the host widget, and fades it in and out. showMessage()
 * builds the widget and notes the time; fade() has to be called repeatedly and works out the
 * opacity from the time passed.
 */
#include "view/MessageManager.h"

#include "base/ZoreduvTools.h"
#include "view/OpaqueWidget.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

MessageManager::MessageManager(ZoreduvViewImpl* view, QWidget* host)
    : m_view(view)
    , m_host(host)
{
}

MessageManager::~MessageManager()
{
    delete m_message;
}

void MessageManager::showMessage(const QString& text)
{
    delete m_message;
    m_message = nullptr;
    QFrame* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    setWidgetBackground(frame, QColor(255, 255, 200));
    QHBoxLayout* layout = new QHBoxLayout(frame);
    QLabel* icon = new QLabel(frame);
    const int size = QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    QLabel* label = new QLabel(frame);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<h2>") + text + QStringLiteral("</h2>"));
    layout->addWidget(icon);
    layout->addWidget(label);
    m_message = new OpaqueWidget(frame, m_host);
    // Fully transparent before show(), so the message does not flash up ahead of its fade-in.
    m_message->setOpacity(0.0);
    QRect r(QPoint(0, 0), m_message->sizeHint());
    r.moveCenter(m_host->rect().center());
    m_message->setGeometry(r);
    m_message->show();
    m_message->raise();
    m_text = text;
    m_shownAt = elapsedSecs();
}

void MessageManager::fade()
{
    if (!m_message)
        return;
    const double e = elapsedSecs() - m_shownAt;
    double opacity;
    // If fade-in, hold and fade-out were 0.5, 2 and 1 seconds, 3 seconds after showing would give
    // 1 - 0.5 / 1 = 0.5.
    if (e < m_fadeIn)
        opacity = e / m_fadeIn;
    else if (e <= m_fadeIn + m_hold)
        opacity = 1.0;
    else
        opacity = 1.0 - (e - m_fadeIn - m_hold) / m_fadeOut;
    opacity = qBound(0.0, opacity, 1.0);
    if (opacity != m_message->opacity()) {
        m_message->setOpacity(opacity);
        // Only a changed opacity asks the view for animation.
        m_view->triggerAnim(false);
    }
    // Opacity is also 0 right at the start, so the time test keeps a new message from being
    // removed.
    if (opacity <= 0.0 && e >= m_fadeIn) {
        m_message->hide();
        m_message->deleteLater();
        // deleteLater() leaves the widget alive for now; clearing the pointer prevents a second
        // deletion.
        m_message = nullptr;
        m_text.clear();
    }
}
