#pragma once

#include "binder/GuiDataSync.h"
#include "color/TooltipForColor.h"

#include <QToolButton>

class QMenu;

namespace VezEdaviv {

class ColorPage;

// A tool button showing a colour as its icon (a spectrum for the invalid
// colour, which stands for "no single colour"); its popup holds a colour
// page bound to the button's own colour.
class ColorButton : public QToolButton, public TooltipForColor
{
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);
    ~ColorButton() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // A width or height >= 0 replaces the tool button's size hint there.
    void setFixedSizeHint(const QSize& size) { m_fixedSizeHint = size; updateGeometry(); }
    void setShowArrow(bool show);
    void setColorIconSize(const QSize& size);
    QSize colorIconSize() const { return m_iconSize; }
    QMenu* popup() const { return m_popup; }
    ColorPage* page() const { return m_page; }

    QSize sizeHint() const override;

    // The icon picture of a colour at an integer device pixel ratio.
    static QPixmap colorIcon(const QColor& color, const QSize& iconSize, int ratio, bool showArrow);
    // The colour of the visible spectrum at a wavelength in nanometres.
    static QColor spectrumColor(double nanometres);
    // The tool tip text for the button's tool tip and colour.
    QString toolTipText() const;

signals:
    void colorChanged(const QColor& col);

protected slots:
    void on_clicked();
    void on_syncChanged();

protected:
    bool event(QEvent* event) override;

private:
    void paintIcon();

    QColor m_color;
    QSize m_iconSize;
    QSize m_fixedSizeHint{-1, -1};
    bool m_showArrow = false;
    QMenu* m_popup = nullptr;
    ColorPage* m_page = nullptr;
    GuiDataSync m_sync;
    QColor m_pageColor;
};

} // namespace VezEdaviv
