#pragma once

#include <QPointer>
#include <QProxyStyle>

class IconManager;

// The application's proxy style: standard icon sizes follow the icon
// manager, disabled icons are drawn faded, sub-menus stay open longer, and
// the dialogs' help buttons show the program's own help icon.
class OndStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit OndStyle(IconManager* iconManager);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    QPointer<IconManager> m_iconManager;
};
