#pragma once

#include "color/TooltipForColor.h"

#include <QStringList>
#include <QWidget>

namespace VezEdaviv {

// A framed swatch of one colour; a word instead when there is no single
// colour (the invalid colour) or the colour is fully transparent.
class ColorBox : public QWidget, public TooltipForColor
{
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);
    ~ColorBox() override;

    QColor currColor() const { return m_currColor; }
    // The word shown for c, empty when the colour itself is shown.
    QString wordFor(const QColor& c) const;
    QSize sizeHint() const override;

public slots:
    void setCurrColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateToolTip();

    QStringList m_texts;
    QSize m_preferredSize;
    QColor m_currColor{255, 255, 255, 255};
};

} // namespace VezEdaviv
