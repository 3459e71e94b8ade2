#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace VezEdaviv {

// A fixed-size widget that shows an icon centred on an optional background
// colour, with an optional highlight under the mouse.
class IconLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon DESIGNABLE true)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize DESIGNABLE true)
    Q_PROPERTY(QColor backgrColor READ backgrColor WRITE setBackgrColor DESIGNABLE true)
    Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor DESIGNABLE true)
public:
    explicit IconLabel(QWidget* parent = nullptr);

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    QSize iconSize() const { return m_iconSize; }
    // At least 1 x 1.
    void setIconSize(const QSize& size);
    QColor backgrColor() const { return m_backgrColor; }
    void setBackgrColor(const QColor& color);
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color);
    bool roundHover() const { return m_bRoundHover; }
    void setRoundHover(bool round);
    // The icon as rendered for the current enabled state.
    const QPixmap& renderedPixmap() const { return m_pixmap; }
    bool isHovered() const { return m_bHovered; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    void updatePixmap();

private:
    QIcon m_icon;
    QSize m_iconSize;
    QColor m_backgrColor;
    QColor m_hoverColor;
    bool m_bRoundHover = false;
    QPixmap m_pixmap;
    bool m_bHovered = false;
};

} // namespace VezEdaviv
