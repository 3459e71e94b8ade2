#pragma once

#include "color/TooltipForColor.h"

#include <QSize>
#include <QVector>
#include <QWidget>

namespace VezEdaviv {

// A grid of colour cells operable by mouse and keys; reports the chosen
// colour. Cells are indexed by column, then row.
class ColorGrid : public QWidget, public TooltipForColor
{
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent = nullptr);
    ~ColorGrid() override;

    // A new size makes every cell opaque white; negative counts count as 0.
    void setGridSize(int columns, int rows);
    void setCellColor(int column, int row, const QColor& color);
    QColor cellColor(int column, int row) const;
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    QColor currColor() const { return m_currColor; }
    int cursorColumn() const { return m_cursorColumn; }
    int cursorRow() const { return m_cursorRow; }
    QSize cellSize() const { return m_cellSize; }

    QSize sizeHint() const override;

public slots:
    void setCurrColor(const QColor& c);

signals:
    void si_currColorChanged(const QColor& c);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void syncCursor();
    bool cellAt(const QPoint& pos, int* column, int* row) const;

    int m_columns = 8;
    int m_rows = 2;
    QSize m_cellSize{28, 24};
    QVector<QVector<QColor>> m_cells;
    QColor m_currColor{255, 255, 255, 255};
    int m_cursorColumn = 0;
    int m_cursorRow = 0;
};

} // namespace VezEdaviv
