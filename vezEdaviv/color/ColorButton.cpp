/*
 * Implements a tool button that shows a colour as its icon and opens a colour page in a popup to
 * change it. Page and button share m_pageColor: a choice on the page arrives through m_sync in
 * on_syncChanged, which copies it to m_color, while paintIcon carries m_color back to the page.
 * colorChanged is emitted for both ways of changing the colour, but not when the value stays the
 * same.
 */
#include "color/ColorButton.h"

#include "color/ColorPage.h"
#include "popup/WidgetMenu.h"
#include "utility/GuiToolFunctions.h"

#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include <cmath>

namespace VezEdaviv {

ColorButton::ColorButton(QWidget* parent)
    : QToolButton(parent)
    , m_iconSize(iconSize())
{
    m_page = new ColorPage(nullptr);
    // The page works directly on these two members, so m_pageColor must be written before m_sync
    // is told to update.
    m_page->setData(&m_sync, &m_pageColor);
    m_page->setFlags(ColorPage::NoCurrentRow | ColorPage::ShowBlack | ColorPage::ShowOther);
    m_popup = qobject_cast<QMenu*>(createWidgetMenu(m_page, this));
    setMenu(m_popup);
    setPopupMode(QToolButton::MenuButtonPopup);
    connect(this, &QToolButton::clicked, this, &ColorButton::on_clicked);
    connect(&m_sync, &GuiDataSync::si_guiChanged, this, &ColorButton::on_syncChanged);
    paintIcon();
}

ColorButton::~ColorButton() = default;

void ColorButton::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    paintIcon();
    emit colorChanged(m_color);
}

void ColorButton::setShowArrow(bool show)
{
    if (show == m_showArrow)
        return;
    m_showArrow = show;
    paintIcon();
}

void ColorButton::setColorIconSize(const QSize& size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    paintIcon();
}

void ColorButton::on_clicked()
{
    // A different menu may have been set on the button; the colour popup takes its place while
    // open. showMenu returns after the popup has closed, so the old menu comes back only then.
    QMenu* previous = menu();
    setMenu(m_popup);
    showMenu();
    setMenu(previous);
}

void ColorButton::on_syncChanged()
{
    // Without ShowAlpha one choice finishes the selection; with it the popup stays open for
    // further changes.
    if (!(m_page->flags() & ColorPage::ShowAlpha) && m_popup)
        m_popup->close();
    if (m_pageColor != m_color) {
        m_color = m_pageColor;
        paintIcon();
        emit colorChanged(m_color);
    }
}

// A negative width or height in m_fixedSizeHint means "not fixed": (40, -1) gives width 40 and the
// normal height.
QSize ColorButton::sizeHint() const
{
    QSize s = QToolButton::sizeHint();
    if (m_fixedSizeHint.width() >= 0)
        s.setWidth(m_fixedSizeHint.width());
    if (m_fixedSizeHint.height() >= 0)
        s.setHeight(m_fixedSizeHint.height());
    return s;
}

QString ColorButton::toolTipText() const
{
    QString text = toolTip();
    if (m_color.isValid()) {
        // Plain text is wrapped as a paragraph so that it combines with the colour's text; text
        // starting with '<' is taken as markup already.
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('<')))
            text = QStringLiteral("<p>") + text + QStringLiteral("</p>");
        text += colorToolTip(m_color);
    }
    return text;
}

bool ColorButton::event(QEvent* event)
{
    // The text is built when the tooltip is requested and so matches the current colour. Returning
    // true keeps the base class from showing the plain toolTip().
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText());
        return true;
    }
    return QToolButton::event(event);
}

// Approximates the colour of wavelength l by linear ramps between the limits. For l = 600, red is
// 1 and green 45 / 65, which the exponent 0.8 turns into (255, 190, 0). Values below 380 or from
// 780 on match no band and give black.
QColor ColorButton::spectrumColor(double l)
{
    static const double limits[] = {380, 440, 490, 510, 580, 645, 780};
    double r = 0, g = 0, b = 0;
    int band = -1;
    for (int i = 0; i < 6; ++i) {
        if (l >= limits[i] && l < limits[i + 1]) {
            band = i;
            break;
        }
    }
    switch (band) {
    case 0: r = (440 - l) / 60; b = 1; break;
    case 1: g = (l - 440) / 50; b = 1; break;
    case 2: g = 1; b = (510 - l) / 20; break;
    case 3: r = (l - 510) / 70; g = 1; break;
    case 4: r = 1; g = (645 - l) / 65; break;
    case 5: r = 1; break;
    default: break;
    }
    // Dims both ends of the spectrum, down to 0.3 at the outer limits; at 400 and at 740 the
    // factor is 0.65.
    double f = 1;
    if (l >= 380 && l < 420)
        f = 0.3 + 0.7 * (l - 380) / 40;
    else if (l >= 700 && l < 780)
        f = 0.3 + 0.7 * (780 - l) / 80;
    auto channel = [f](double c) { return c == 0 ? 0 : int(std::lround(255 * std::pow(c * f, 0.8))); };
    return QColor(channel(r), channel(g), channel(b), 255);
}

QPixmap ColorButton::colorIcon(const QColor& color, const QSize& iconSize, int ratio, bool showArrow)
{
    ratio = std::max(1, ratio);
    QPixmap pm(int(std::lround(iconSize.width() * double(ratio))), int(std::lround(iconSize.height() * double(ratio))));
    // Set before painting, so all coordinates below are logical ones.
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    const double w = iconSize.width();
    const double h = iconSize.height();
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (color.isValid()) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 2; ++j)
                    p.fillRect(QRectF(w / 3 * i, h / 2 * j, w / 3, h / 2), (i + j) % 2 == 0 ? Qt::white : Qt::black);
            p.fillRect(QRectF(0, 0, w, h), color);
        } else {
            for (int x = 0; x < int(w); ++x) {
                // Steps evenly in 1 / wavelength, from 400 at the left edge towards 780 at the
                // right; the middle is about 529. This rainbow stands for the invalid colour.
                const double lambda = 1.0 / (0.0025 - (x / w) * 0.001217948717948718);
                p.setPen(spectrumColor(lambda));
                p.drawLine(QLineF(x, 0, x, h));
            }
        }
    }
    if (showArrow) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor arrow = Qt::black;
        // The weights add up to 32, so the brightness stays within 0..255. Pure red gives 2805 /
        // 32 = 87 and therefore a white arrow.
        if (color.isValid() && (11 * color.red() + 16 * color.green() + 5 * color.blue()) / 32 < 128)
            arrow = Qt::white;
        QPainterPath tri;
        tri.moveTo(0.3 * w, 0.7 * h);
        tri.lineTo(0.7 * w, 0.7 * h);
        tri.lineTo(0.5 * w, 0.9 * h);
        tri.closeSubpath();
        p.fillPath(tri, arrow);
    }
    return pm;
}

void ColorButton::paintIcon()
{
    setIconSize(m_iconSize);
    // colorIcon takes a whole ratio, so 1.25 is rounded to 1 and 1.5 to 2.
    const QPixmap pm = colorIcon(m_color, m_iconSize, int(std::lround(devicePixelRatioF())), m_showArrow);
    setIcon(QIcon(pm));
    setStyleProperty(this, "inTristate", !m_color.isValid());
    // Copied before updateGui, so that on_syncChanged finds both colours equal and does not emit
    // colorChanged a second time.
    m_pageColor = m_color;
    m_sync.updateGui();
}

} // namespace VezEdaviv
