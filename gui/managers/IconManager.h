#pragma once

#include "tools/IncludeIcons.h"

#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStyle>

namespace VezEdaviv {
class IconProvider;
}

// Hands out the GUI's icons and special cursors by name and decides the icon
// sizes for the screen. Also the provider behind the include-icon loader.
class IconManager : public QObject, public IncludeIconProvider
{
    Q_OBJECT
public:
    // Stores itself in owner (the GUI object's guarded pointer) first.
    explicit IconManager(QPointer<IconManager>* owner = nullptr);
    ~IconManager() override;

    // The icon of that name from ":/gui/icons"; null when there is none.
    QIcon icon(const QString& name) override;
    QIcon programIcon();
    QIcon octaveIcon(int octave);

    QCursor cursorHarmonyInserting();
    QCursor cursorHarmonyTracking(bool copy);
    QCursor cursorToneCursor();
    QCursor cursorToneInserting();
    QCursor cursorToneTracking(bool copy);

    QSize normalIconSize() const { return m_normal; }
    QSize toolBarIconSize() const { return m_toolBar; }
    QSize largeToolBarIconSize() const { return m_largeToolBar; }
    QSize largeIconSize() const { return m_large; }
    double iconScale() const { return m_normal.width() / 16.0; }
    // The width of the size standing for the metric, or -1.
    int pixelMetricSize(QStyle::PixelMetric metric) const;

    // The pixel size snapped to the nearest size icons are drawn for, at the
    // application's device pixel ratio.
    static int snapIconSize(int pixels);
    static int snapIconSize(int pixels, double ratio);

private:
    QCursor makeCursor(const QString& name, QSize size, QPoint hotSpot);

    QSize m_normal;
    QSize m_toolBar;
    QSize m_largeToolBar;
    QSize m_large;
    VezEdaviv::IconProvider* m_provider = nullptr;
};
