/*
 * Draws a grid of equally sized colour cells and lets the user choose one by mouse or keyboard. It
 * keeps two states apart: the current colour, and a cursor cell that the arrow keys move without
 * choosing anything. Clicks and the Space, Return and Enter keys go through setCurrColor(), which
 * announces a change; the setters for size, cells and current colour call syncCursor() so that the
 * cursor finds a matching cell. Painting shows the cursor cell as chosen while its colour equals
 * the current one.
 */
#include "color/ColorGrid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QToolTip>

#include <algorithm>

namespace VezEdaviv {

ColorGrid::ColorGrid(QWidget* parent)
    : QWidget(parent)
    , m_cells(m_columns, QVector<QColor>(m_rows, QColor(255, 255, 255, 255)))
{
    syncCursor();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ColorGrid::~ColorGrid() = default;

void ColorGrid::setGridSize(int columns, int rows)
{
    columns = std::max(0, columns);
    rows = std::max(0, rows);
    // An unchanged size returns here and keeps the cell colours.
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    m_cells = QVector<QVector<QColor>>(m_columns, QVector<QColor>(m_rows, QColor(255, 255, 255, 255)));
    // Must follow the replacement of m_cells, which syncCursor() reads. The current colour is kept
    // and no signal is sent.
    syncCursor();
    updateGeometry();
    update();
}

void ColorGrid::setCellColor(int column, int row, const QColor& color)
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return;
    if (m_cells[column][row] == color)
        return;
    m_cells[column][row] = color;
    // Moves the cursor here if this cell now holds the current colour and the cursor's own cell
    // does not.
    syncCursor();
    update();
}

QColor ColorGrid::cellColor(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return QColor();
    return m_cells[column][row];
}

void ColorGrid::setCurrColor(const QColor& c)
{
    if (c == m_currColor)
        return;
    m_currColor = c;
    syncCursor();
    update();
    emit si_currColorChanged(m_currColor);
}

QSize ColorGrid::sizeHint() const
{
    // The size policy is Fixed, so layouts take this as the exact size: 8 by 2 cells of 28 x 24
    // give 224 x 48.
    return QSize(m_cellSize.width() * m_columns, m_cellSize.height() * m_rows);
}

void ColorGrid::syncCursor()
{
    // Without columns, min(cursor, -1) is raised to 0, which is no valid index then; hence the
    // test for an empty grid before the first cell access.
    m_cursorColumn = std::max(0, std::min(m_cursorColumn, m_columns - 1));
    m_cursorRow = std::max(0, std::min(m_cursorRow, m_rows - 1));
    if (m_columns == 0 || m_rows == 0)
        return;
    // Among several cells of the same colour the cursor stays where it is instead of jumping to
    // the first.
    if (m_cells[m_cursorColumn][m_cursorRow] == m_currColor)
        return;
    // Searches row by row, although cells are stored by column. Without a match the cursor keeps
    // its place.
    for (int j = 0; j < m_rows; ++j) {
        for (int i = 0; i < m_columns; ++i) {
            if (m_cells[i][j] == m_currColor) {
                m_cursorColumn = i;
                m_cursorRow = j;
                return;
            }
        }
    }
}

bool ColorGrid::cellAt(const QPoint& pos, int* column, int* row) const
{
    // Integer division rounds towards zero, so x = -5 would land in column 0 without this test.
    if (pos.x() < 0 || pos.y() < 0)
        return false;
    // With cells of 28 x 24, the point (60, 30) gives column 2, row 1.
    const int i = pos.x() / m_cellSize.width();
    const int j = pos.y() / m_cellSize.height();
    if (i >= m_columns || j >= m_rows)
        return false;
    *column = i;
    *row = j;
    return true;
}

bool ColorGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int i = 0, j = 0;
        if (!cellAt(help->pos(), &i, &j)) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), colorToolTip(m_cells[i][j]), this);
        return true;
    }
    return QWidget::event(event);
}

void ColorGrid::mousePressEvent(QMouseEvent* event)
{
    int i = 0, j = 0;
    if (!cellAt(event->pos(), &i, &j))
        return;
    // Set before setCurrColor(), whose syncCursor() then finds a match at the clicked cell and
    // does not go to an earlier duplicate.
    m_cursorColumn = i;
    m_cursorRow = j;
    // Needed because setCurrColor() returns without repainting when the colour is already current.
    update();
    setCurrColor(m_cells[i][j]);
}

void ColorGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_columns > 0 && m_rows > 0)
            setCurrColor(m_cells[m_cursorColumn][m_cursorRow]);
        event->accept();
        return;
    // Arrow keys leave the current colour alone. At the edge the key is still accepted, so it does
    // not pass to the parent.
    case Qt::Key_Left:
        if (m_cursorColumn > 0) {
            --m_cursorColumn;
            update();
        }
        event->accept();
        return;
    case Qt::Key_Right:
        if (m_cursorColumn < m_columns - 1) {
            ++m_cursorColumn;
            update();
        }
        event->accept();
        return;
    case Qt::Key_Up:
        if (m_cursorRow > 0) {
            --m_cursorRow;
            update();
        }
        event->accept();
        return;
    case Qt::Key_Down:
        if (m_cursorRow < m_rows - 1) {
            ++m_cursorRow;
            update();
        }
        event->accept();
        return;
    default:
        event->ignore();
    }
}

void ColorGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void ColorGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int cw = m_cellSize.width();
    const int ch = m_cellSize.height();
    for (int i = 0; i < m_columns; ++i) {
        for (int j = 0; j < m_rows; ++j) {
            const QRect r(i * cw, j * ch, cw, ch);
            const bool cursor = i == m_cursorColumn && j == m_cursorRow;
            // Moving the cursor to a cell of another colour removes this mark, though the current
            // colour stays.
            if (cursor && m_cells[i][j] == m_currColor)
                p.fillRect(r.adjusted(0, 0, -1, -1), QColor(0, 0, 255));
            QStyleOptionFrame frame;
            frame.rect = r.adjusted(3, 3, -3, -3);
            frame.palette = palette();
            frame.lineWidth = fw;
            frame.midLineWidth = 1;
            frame.state = QStyle::State_None;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
            if (cursor && hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.rect = r;
                focus.palette = palette();
                focus.state = QStyle::State_KeyboardFocusChange;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
            }
            // For a frame width of 1, a 28 x 24 cell leaves 21 x 17 pixels of colour.
            const QRect inner = r.adjusted(fw + 2, fw + 2, -(fw + 3), -(fw + 3));
            p.fillRect(inner, m_cells[i][j]);
            if (!isEnabled())
                p.fillRect(inner, QColor(200, 200, 200, 200));
        }
    }
}

} // namespace VezEdaviv
