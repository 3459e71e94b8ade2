/*
 * Shows one shared tip window and controls its whole life. showText either updates the visible tip
 * or builds a new one, which registers itself in s_instance, filters the events of the whole
 * application and runs on three timers: a short delayed hide, the display time and a regular check
 * of the mouse position. Closing goes through hideTipImmediately, which hides the window at once
 * and deletes the object later from the event loop. Clicked links run through openLink unless the
 * caller names a receiver.
 */
#include "help/TipLabelX.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

namespace {

// A static inside the function is built at first use, so a handler can be registered however
// early.
std::function<void(const QUrl&)>& tipLabelHelpLinkHandler()
{
    static std::function<void(const QUrl&)> handler;
    return handler;
}

} // namespace

namespace VezEdaviv {

TipLabelX* TipLabelX::s_instance = nullptr;

void TipLabelX::setHelpLinkHandler(const std::function<void(const QUrl&)>& handler)
{
    tipLabelHelpLinkHandler() = handler;
}

bool TipLabelX::openLink(const QString& link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QDesktopServices::openUrl(url);
    if (scheme.isEmpty() || scheme == QLatin1String("qthelp") || scheme == QLatin1String("help")) {
        if (tipLabelHelpLinkHandler()) {
            tipLabelHelpLinkHandler()(url);
            return true;
        }
    }
    // file:, executables and any other scheme are never handed to the desktop.
    return false;
}

// A text of 150 characters stays for 10000 + 40 * 50 = 12000 ms, one of 100 or fewer for 10000 ms.
// Markup in rich text counts towards the length.
int TipLabelX::displayTime(const QString& text, int msec)
{
    if (msec > 0)
        return msec;
    return 10000 + 40 * std::max(0, int(text.length()) - 100);
}

TipLabelX::TipLabelX(const QString& text, QWidget* widget, int msecDisplayTime, Qt::WindowFlags flags,
                     QTextDocument* document)
    : QLabel(widget, flags | Qt::Popup | Qt::BypassGraphicsProxyWidget)
{
    // Deleting first matters: the old tip's destructor resets s_instance, which is then set to the
    // new one.
    delete s_instance;
    s_instance = this;
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setPalette(QToolTip::palette());
    ensurePolished();
    // Margin, frame and indent have to be set before reuseTip, which sizes the window from them.
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setFrameStyle(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft);
    setIndent(1);
    qApp->installEventFilter(this);
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
    setMouseTracking(true);
    reuseTip(text, msecDisplayTime, document);
    // Links go through openLink (never straight to the desktop).
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, &TipLabelX::on_linkActivated);
    m_checkTimer.start(1000, this);
}

TipLabelX::~TipLabelX()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void TipLabelX::on_linkActivated(const QString& link)
{
    openLink(link);
}

// Gives the tip new content, for a new window as well as a visible one. The document is neither
// copied nor deleted here, so the caller has to keep it alive as long as the tip uses it.
void TipLabelX::reuseTip(const QString& text, int msecDisplayTime, QTextDocument* document)
{
    // Set before the resize below, because sizeHint measures the document when there is one.
    m_pDocument = document;
    setWordWrap(Qt::mightBeRichText(text));
    setText(text);
    QSize extra(1, 0);
    const QFontMetrics fm(font());
    if (fm.descent() == 2 && fm.ascent() >= 11)
        extra.setHeight(1);
    resize(sizeHint() + extra);
    restartExpireTimer(msecDisplayTime);
}

void TipLabelX::restartExpireTimer(int msecDisplayTime)
{
    m_nExpireMs = displayTime(text(), msecDisplayTime);
    m_expireTimer.start(m_nExpireMs, this);
    // Cancels a pending delayed hide, which would otherwise close the tip shortly after its new
    // text appeared.
    m_hideTimer.stop();
}

// The rectangle is in widget coordinates and means nothing without a widget; such a call keeps the
// former values.
void TipLabelX::setTipRect(QWidget* widget, const QRect& rect)
{
    if (!rect.isNull() && !widget) {
        qWarning("QToolTip::setTipRect: Cannot pass null widget if rect is set");
        return;
    }
    m_pWidget = widget;
    m_rect = rect;
}

// Places the tip below and right of the mouse, flips it to the other side where it would leave the
// screen, then clamps it. On a 1920x1080 screen at the origin, a 200x50 tip for the mouse at
// (1800, 1060) starts at (1802, 1076); 2002 > 1920 moves x to 1598 and 1126 > 1080 moves y to
// 1002, so the tip ends up above and left of the mouse.
void TipLabelX::placeTip(const QPoint& globalPos, QWidget* widget)
{
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen && widget)
        screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect s = screen->geometry();
    const int w = width();
    const int h = height();
    QPoint p = globalPos + QPoint(2, 16);
    if (globalPos.x() + w + 2 > s.x() + s.width())
        p.rx() -= w + 4;
    if (p.y() + h > s.y() + s.height())
        p.ry() -= h + 24;
    if (p.y() < s.y())
        p.setY(s.y());
    if (p.x() + w > s.x() + s.width())
        p.setX(s.x() + s.width() - w);
    // Comes after the clamp at the right edge, so a tip wider than the screen still shows its left
    // side.
    if (p.x() < s.x())
        p.setX(s.x());
    if (p.y() + h > s.y() + s.height())
        p.setY(s.y() + s.height() - h);
    move(p);
}

void TipLabelX::showText(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect,
                         int msecDisplayTime, QObject* receiver, const char* member, Qt::WindowFlags flags,
                         QTextDocument* document)
{
    // A closed tip can still be registered until its deferred deletion, hence the test for
    // visibility.
    if (s_instance && s_instance->isVisible()) {
        if (text.isEmpty()) {
            // Only the first empty text starts the 300 ms delay; repeated ones do not prolong it.
            if (!s_instance->m_hideTimer.isActive())
                s_instance->m_hideTimer.start(300, s_instance);
            return;
        }
        const QPoint local = widget ? widget->mapFromGlobal(globalPos) : globalPos;
        // The same text for the same widget leaves the tip where it is and lets its display time
        // run on, as long as the mouse is inside the rectangle or none is set.
        if (s_instance->text() == text && s_instance->m_pWidget == widget
            && (s_instance->m_rect.isNull() || s_instance->m_rect.contains(local)))
            return;
        s_instance->reuseTip(text, msecDisplayTime, document);
        s_instance->setTipRect(widget, rect);
        s_instance->placeTip(globalPos, widget);
        return;
    }
    if (text.isEmpty())
        return;
    // No owner is needed here: the constructor stores the pointer in s_instance and the tip
    // deletes itself after closing.
    auto* tip = new TipLabelX(text, widget, msecDisplayTime, flags, document);
    tip->setTipRect(widget, rect);
    tip->placeTip(globalPos, widget);
    tip->setObjectName(QStringLiteral("qtooltip_label"));
    if (member && receiver) {
        // Without this, openLink would handle the click in addition to the receiver.
        disconnect(tip, &QLabel::linkActivated, tip, &TipLabelX::on_linkActivated);
        QObject::connect(tip, SIGNAL(linkActivated(QString)), receiver, member);
    }
    tip->showNormal();
}

void TipLabelX::hideText()
{
    if (s_instance)
        s_instance->hideTipImmediately();
}

// Deletion is deferred because the tip's own event handlers call this and still use the object
// afterwards.
void TipLabelX::hideTipImmediately()
{
    close();
    deleteLater();
}

bool TipLabelX::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (watched == this) {
            auto* me = static_cast<QMouseEvent*>(event);
            // As a popup the tip also receives mouse events outside its window, so the global
            // position decides; only a press closes it.
            if (!geometry().contains(me->globalPos())) {
                event->ignore();
                if (event->type() == QEvent::MouseButtonPress)
                    hideTipImmediately();
            }
        }
        break;
    case QEvent::Wheel:
        hideTipImmediately();
        break;
    default:
        break;
    }
    // Events are only watched and still reach their targets.
    return false;
}

void TipLabelX::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_hideTimer.timerId() || event->timerId() == m_expireTimer.timerId()) {
        m_hideTimer.stop();
        m_expireTimer.stop();
        hideTipImmediately();
        return;
    }
    if (event->timerId() == m_checkTimer.timerId()) {
        const QPoint cursor = QCursor::pos();
        bool overWidget = false;
        // m_pWidget turns null when the widget is destroyed; then only the mouse over the tip
        // itself keeps it open.
        if (m_pWidget) {
            const QRect area = m_rect.isNull() ? m_pWidget->rect() : m_rect;
            overWidget = area.contains(m_pWidget->mapFromGlobal(cursor));
        }
        const bool overTip = frameGeometry().contains(cursor);
        if (!overWidget && !overTip) {
            hideTipImmediately();
            if (m_pWidget && m_pWidget->testAttribute(Qt::WA_Hover)) {
                QHoverEvent leave(QEvent::HoverLeave, cursor, cursor, Qt::NoModifier);
                QCoreApplication::sendEvent(m_pWidget, &leave);
            }
        }
        return;
    }
    QLabel::timerEvent(event);
}

void TipLabelX::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
}

void TipLabelX::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelTipLabel, &opt, &painter, this);
    if (m_pDocument) {
        m_pDocument->drawContents(&painter, QRectF());
        return;
    }
    // The label opens its own painter on this widget, and only one may be active at a time.
    painter.end();
    QLabel::paintEvent(event);
}

// Stacks the document's text blocks: heights add up and the widest block sets the width. Blocks of
// 120x20 and 200x20 give 209x49 when margins and frame are 0.
QSize TipLabelX::sizeHint() const
{
    if (!m_pDocument)
        return QLabel::sizeHint();
    int w = 0;
    int h = 0;
    QAbstractTextDocumentLayout* layout = m_pDocument->documentLayout();
    for (QTextBlock b = m_pDocument->begin(); b.isValid(); b = b.next()) {
        const QSize s = layout->blockBoundingRect(b).toRect().size();
        h += s.height();
        w = std::max(w, s.width());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right() + 2 * frameWidth() + 9, h + m.top() + m.bottom() + 2 * frameWidth() + 9);
}

void TipLabelX::resizeEvent(QResizeEvent* event)
{
    QStyleHintReturnMask mask;
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &mask))
        setMask(mask.region);
    QLabel::resizeEvent(event);
}

// The object outlives its closing until the deferred deletion, so the timers must not fire in
// between.
void TipLabelX::closeEvent(QCloseEvent* event)
{
    m_hideTimer.stop();
    m_expireTimer.stop();
    m_checkTimer.stop();
    QLabel::closeEvent(event);
}

} // namespace VezEdaviv
