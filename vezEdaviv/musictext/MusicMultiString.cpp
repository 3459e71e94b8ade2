/*
 * Collects laid-out text pieces and strokes, widens one bounding box as each is added, and paints
 * them all from a given origin. A piece and its offset share an index, as do a stroke and its
 * width.
 */
#include "musictext/MusicMultiString.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include "musictext/MusicText.h"

namespace VezEdaviv {

MusicMultiString::~MusicMultiString()
{
    clear();
}

void MusicMultiString::clear()
{
    qDeleteAll(m_pieces);
    m_pieces.clear();
    m_pieceOffsets.clear();
    m_strokes.clear();
    m_strokeWidths.clear();
    m_bounds = QRectF();
}

MusicMultiString& MusicMultiString::operator=(MusicMultiString& other)
{
    // Without this, clear() would delete the very pieces that are to be kept.
    if (&other == this)
        return *this;
    clear();
    m_pieces = other.m_pieces;
    m_pieceOffsets = other.m_pieceOffsets;
    m_strokes = other.m_strokes;
    m_strokeWidths = other.m_strokeWidths;
    m_bounds = other.m_bounds;
    // Emptied without deleting: otherwise clear() of both strings would delete the same pieces.
    other.m_pieces.clear();
    return *this;
}

void MusicMultiString::unite(const QRectF& r)
{
    m_bounds = m_bounds.isEmpty() ? r : m_bounds.united(r);
}

void MusicMultiString::addText(MusicText* piece, const QPointF& offset)
{
    m_pieces.append(piece);
    m_pieceOffsets.append(offset);
    unite(piece->bounds().translated(offset));
}

void MusicMultiString::addStroke(const QLineF& line, double width)
{
    m_strokes.append(line);
    m_strokeWidths.append(width);
    const double h = width / 2.0;
    // The square cap extends the ends by half the width too: a stroke of width 2 from (0,0) to
    // (10,0) covers (-1,-1) to (11,1). Normalizing allows lines drawn right to left or upwards.
    unite(QRectF(line.p1(), line.p2()).normalized().adjusted(-h, -h, h, h));
}

void MusicMultiString::draw(QPainter* painter, const QPointF& origin, const QColor& color) const
{
    const QPen saved = painter->pen();
    painter->setPen(QPen(color));
    for (int i = 0; i < m_pieces.size(); ++i)
        m_pieces[i]->draw(painter, origin + m_pieceOffsets[i]);
    for (int i = 0; i < m_strokes.size(); ++i) {
        painter->setPen(QPen(QBrush(color), m_strokeWidths[i], Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(m_strokes[i].translated(origin));
    }
    painter->setPen(saved);
}

} // namespace VezEdaviv
