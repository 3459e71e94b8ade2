/*
 * Overrides a few answers of the platform's style and forwards the remaining requests to
 * QProxyStyle. Icon sizes and the help icon come from the icon manager, held by a guarded pointer,
 * so both fall back to the base style once the manager is deleted. Disabled icons are painted
 * here.
 */
#include "managers/OndStyle.h"

#include "managers/IconManager.h"

#include <QPainter>
#include <QStyleFactory>

OndStyle::OndStyle(IconManager* iconManager)
    : QProxyStyle(nullptr)
    , m_iconManager(iconManager)
{
}

int OndStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (m_iconManager) {
        const int size = m_iconManager->pixelMetricSize(metric);
        if (size >= 0)
            return size;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int OndStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const
{
    // In milliseconds, so a sub-menu stays open for 100 seconds while the mouse strays outside it.
    if (hint == QStyle::SH_Menu_SubMenuSloppyCloseTimeout)
        return 100000;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon OndStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon == QStyle::SP_DialogHelpButton && m_iconManager) {
        const QIcon help = m_iconManager->icon(QStringLiteral("dialogHelp"));
        if (!help.isNull())
            return help;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

QPixmap OndStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    if (mode != QIcon::Disabled)
        return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
    QPixmap faded(pixmap.size());
    // Must match the source before painting starts: a 32 pixel source at ratio 2 is drawn 16 units
    // wide and would fill only a quarter of a canvas left at ratio 1.
    faded.setDevicePixelRatio(pixmap.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, pixmap);
    return faded;
}

void OndStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
}
