/*
 * Picks four icon sizes for the screen once, at construction, and afterwards serves icons and
 * cursors from one provider that reads the built-in resources. Each named getter builds a resource
 * name and goes through icon(); the cursors do so by way of makeCursor(). The sizes are not
 * recomputed later, so a changed device pixel ratio needs a new object.
 */
#include "managers/IconManager.h"

#include "icons/IconProvider.h"

#include <QApplication>
#include <QDebug>
#include <QPixmap>
#include <QStyle>

// Q_INIT_RESOURCE has to be expanded outside a namespace, hence this free function at file scope.
static void initGuiResources()
{
    Q_INIT_RESOURCE(guiIcons);
}

IconManager::IconManager(QPointer<IconManager>* owner)
{
    if (owner)
        *owner = this;
    initGuiResources();

    const double r = qApp->devicePixelRatio();
    qDebug() << "device pixel ratio =" << r;
    const int b = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
    qDebug() << "icon n0 =" << b;
    // The other sizes derive from the snapped normal size, not from the style's raw value. At
    // ratio 1 a metric of 16 gives 16, 20, 24 and 32.
    const int normal = snapIconSize(b);
    m_normal = QSize(normal, normal);
    const int toolBar = snapIconSize(qRound(normal * 1.25));
    m_toolBar = QSize(toolBar, toolBar);
    const int largeToolBar = snapIconSize(qRound(normal * 1.5));
    m_largeToolBar = QSize(largeToolBar, largeToolBar);
    const int large = snapIconSize(normal * 2);
    m_large = QSize(large, large);
    qDebug() << "icon sizes (pix): normal =" << normal << ", toolBar =" << toolBar
             << ", largeToolBar =" << largeToolBar << ", large =" << large;

    m_provider = new VezEdaviv::IconProvider(this);
    m_provider->setDirectory(QStringLiteral(":/gui/icons"));
    // Comes last, since icon() needs m_provider; the destructor withdraws the pointer again.
    registerIncludeIconProvider(this);
}

IconManager::~IconManager()
{
    registerIncludeIconProvider(nullptr);
}

QIcon IconManager::icon(const QString& name)
{
    return m_provider->icon(name);
}

QIcon IconManager::programIcon()
{
    return icon(QStringLiteral("ondivoKit"));
}

QIcon IconManager::octaveIcon(int octave)
{
    return icon(QStringLiteral("octave%1").arg(octave));
}

QCursor IconManager::makeCursor(const QString& name, QSize size, QPoint hotSpot)
{
    const QIcon ic = icon(name);
    const QPixmap pix = ic.isNull() ? QPixmap() : ic.pixmap(size, QIcon::Normal, QIcon::Off);
    return QCursor(pix, hotSpot.x(), hotSpot.y());
}

QCursor IconManager::cursorHarmonyInserting()
{
    return makeCursor(QStringLiteral("cursorHarmonyInserting"), QSize(36, 50), QPoint(0, 30));
}

QCursor IconManager::cursorHarmonyTracking(bool copy)
{
    return makeCursor(QStringLiteral("cursorHarmonyTracking") + (copy ? QStringLiteral("Copy") : QString()),
                      QSize(36, 50), QPoint(0, 30));
}

QCursor IconManager::cursorToneCursor()
{
    return makeCursor(QStringLiteral("cursorToneCursor"), QSize(20, 20), QPoint(0, 10));
}

QCursor IconManager::cursorToneInserting()
{
    return makeCursor(QStringLiteral("cursorToneInserting"), QSize(36, 50), QPoint(0, 30));
}

QCursor IconManager::cursorToneTracking(bool copy)
{
    return makeCursor(QStringLiteral("cursorToneTracking") + (copy ? QStringLiteral("Copy") : QString()),
                      QSize(36, 50), QPoint(0, 30));
}

int IconManager::pixelMetricSize(QStyle::PixelMetric metric) const
{
    switch (metric) {
    case QStyle::PM_ToolBarIconSize:
        return m_toolBar.width();
    case QStyle::PM_ListViewIconSize:
    case QStyle::PM_SmallIconSize:
    case QStyle::PM_TabBarIconSize:
    case QStyle::PM_ButtonIconSize:
        return m_normal.width();
    case QStyle::PM_LargeIconSize:
        return m_large.width();
    // -1 tells OndStyle to ask its base style instead.
    default:
        return -1;
    }
}

int IconManager::snapIconSize(int pixels)
{
    return snapIconSize(pixels, qApp->devicePixelRatio());
}

// Snaps in device pixels and converts back to logical ones, so the result need not itself be a
// drawn size: 20 at ratio 1.5 is 30 device pixels, becomes 32 and returns 21. From 32 device
// pixels up the size is left as it is.
int IconManager::snapIconSize(int pixels, double ratio)
{
    if (ratio <= 0)
        ratio = 1;
    int d = qRound(pixels * ratio);
    if (d <= 18)
        d = 16;
    else if (d <= 22)
        d = 20;
    else if (d <= 28)
        d = 24;
    else if (d < 32)
        d = 32;
    return qRound(d / ratio);
}
