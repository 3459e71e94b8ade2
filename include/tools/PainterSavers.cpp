/*
 * Scoped changes of a QPainter's antialiasing, brush, font, opacity and pen. Each guard reads the
 * old value in its initialiser list, before the constructor body applies the new one. The painter
 * is kept as a plain pointer, so it must outlive the guard, whose destructor may still write to
 * it.
 */
#include "tools/PainterSavers.h"

#include <QPainter>

// ---------------------------------------------------------------------------

CPainterAntialiasSaver::CPainterAntialiasSaver(QPainter* painter, bool on)
    : m_painter(painter)
    , m_saved(painter->testRenderHint(QPainter::Antialiasing))
{
    m_painter->setRenderHint(QPainter::Antialiasing, on);
}

// This guard has no start(), so once restored it stays inactive for good.
void CPainterAntialiasSaver::restore()
{
    if (!m_active)
        return;
    m_painter->setRenderHint(QPainter::Antialiasing, m_saved);
    m_active = false;
}

// ---------------------------------------------------------------------------

CPainterBrushSaver::CPainterBrushSaver(QPainter* painter, const QBrush& brush)
    : m_painter(painter)
    , m_saved(painter->brush())
{
    m_painter->setBrush(brush);
}

void CPainterBrushSaver::restore()
{
    // After an earlier restore the destructor must not overwrite a brush that was set on the
    // painter since.
    if (!m_active)
        return;
    m_painter->setBrush(m_saved);
    m_active = false;
}

// Leaves m_active alone: a brush set after restore() stays on the painter when the guard ends.
void CPainterBrushSaver::setBrush(const QBrush& brush)
{
    m_painter->setBrush(brush);
}

// If the guard is still active, the brush in force replaces the remembered one, and restore() no
// longer returns to the brush from before construction.
void CPainterBrushSaver::start(const QBrush& brush)
{
    m_saved = m_painter->brush();
    m_painter->setBrush(brush);
    m_active = true;
}

// ---------------------------------------------------------------------------

CPainterFontSaver::CPainterFontSaver(QPainter* painter, const QFont& font)
    : m_painter(painter)
    , m_saved(painter->font())
{
    m_painter->setFont(font);
}

void CPainterFontSaver::restore()
{
    if (!m_active)
        return;
    m_painter->setFont(m_saved);
    m_active = false;
}

void CPainterFontSaver::setFont(const QFont& font)
{
    m_painter->setFont(font);
}

// ---------------------------------------------------------------------------

CPainterOpacitySaver::CPainterOpacitySaver(QPainter* painter, double opacity)
    : m_painter(painter)
    , m_saved(painter->opacity())
{
    // Replaces the painter's opacity instead of multiplying it: a guard with 0.5 inside another
    // with 0.5 still paints at 0.5.
    m_painter->setOpacity(opacity);
}

void CPainterOpacitySaver::restore()
{
    if (!m_active)
        return;
    m_painter->setOpacity(m_saved);
    m_active = false;
}

void CPainterOpacitySaver::setOpacity(double opacity)
{
    m_painter->setOpacity(opacity);
}

void CPainterOpacitySaver::start(double opacity)
{
    m_saved = m_painter->opacity();
    m_painter->setOpacity(opacity);
    m_active = true;
}

// ---------------------------------------------------------------------------

QPen CPainterPenSaver::makePen(const QColor& color, double width)
{
    // Square caps lengthen a line by half the width at each end: 10 units at width 2 cover 12.
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Delegates so that saving and applying the pen happen in one constructor only.
CPainterPenSaver::CPainterPenSaver(QPainter* painter, const QColor& color, double width)
    : CPainterPenSaver(painter, makePen(color, width))
{
}

CPainterPenSaver::CPainterPenSaver(QPainter* painter, const QPen& pen)
    : m_painter(painter)
    , m_saved(painter->pen())
{
    m_painter->setPen(pen);
}

void CPainterPenSaver::restore()
{
    if (!m_active)
        return;
    m_painter->setPen(m_saved);
    m_active = false;
}

void CPainterPenSaver::setPen(const QColor& color, double width)
{
    m_painter->setPen(makePen(color, width));
}

void CPainterPenSaver::setPen(const QPen& pen)
{
    m_painter->setPen(pen);
}

void CPainterPenSaver::start(const QColor& color, double width)
{
    m_saved = m_painter->pen();
    m_painter->setPen(makePen(color, width));
    m_active = true;
}
