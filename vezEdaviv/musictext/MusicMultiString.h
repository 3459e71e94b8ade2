#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

class QColor;
class QPainter;

namespace VezEdaviv {

class MusicText;

// A music label made of laid-out text pieces (MusicText), each at an offset
// of its own, plus optional straight strokes; knows its bounding rectangle
// and paints itself in one colour. Owns its pieces.
class MusicMultiString
{
public:
    MusicMultiString() = default;
    virtual ~MusicMultiString();
    MusicMultiString(const MusicMultiString&) = delete;
    // Takes over the other's pieces, offsets, strokes and bounds; the pieces
    // then belong to this string only.
    MusicMultiString& operator=(MusicMultiString& other);

    // Takes ownership of the piece.
    void addText(MusicText* piece, const QPointF& offset);
    void addStroke(const QLineF& line, double width);

    // Null until something was added.
    QRectF bounds() const { return m_bounds; }
    // Paints every piece and stroke moved by origin with a pen of the colour;
    // the painter's pen is restored afterwards.
    void draw(QPainter* painter, const QPointF& origin, const QColor& color) const;

    int pieceCount() const { return m_pieces.size(); }
    const MusicText* piece(int i) const { return m_pieces.at(i); }
    QPointF pieceOffset(int i) const { return m_pieceOffsets.at(i); }

private:
    void unite(const QRectF& r);
    void clear();

    QList<MusicText*> m_pieces;
    QVector<QPointF> m_pieceOffsets;
    QVector<QLineF> m_strokes;
    QVector<double> m_strokeWidths;
    QRectF m_bounds;
};

} // namespace VezEdaviv
