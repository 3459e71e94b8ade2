#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>

class QPainter;

// Stack guards that change one painter attribute for a few calls and put it
// back, also on early returns. Each constructor saves the painter's value,
// applies the given one and becomes active; restore() puts the saved value
// back once (the destructor does the same, so after an explicit restore it
// changes nothing); set...() applies a further value and keeps the saved one;
// start() saves the then current value anew and becomes active again.
// Savers of one painter nest in stack order.

class CPainterAntialiasSaver
{
public:
    CPainterAntialiasSaver(QPainter* painter, bool on);
    ~CPainterAntialiasSaver() { restore(); }
    void restore();

private:
    Q_DISABLE_COPY(CPainterAntialiasSaver)
    QPainter* m_painter;
    bool m_saved;
    bool m_active = true;
};

class CPainterBrushSaver
{
public:
    CPainterBrushSaver(QPainter* painter, const QBrush& brush);
    ~CPainterBrushSaver() { restore(); }
    void restore();
    void setBrush(const QBrush& brush);
    void start(const QBrush& brush);

private:
    Q_DISABLE_COPY(CPainterBrushSaver)
    QPainter* m_painter;
    QBrush m_saved;
    bool m_active = true;
};

class CPainterFontSaver
{
public:
    CPainterFontSaver(QPainter* painter, const QFont& font);
    ~CPainterFontSaver() { restore(); }
    void restore();
    void setFont(const QFont& font);

private:
    Q_DISABLE_COPY(CPainterFontSaver)
    QPainter* m_painter;
    QFont m_saved;
    bool m_active = true;
};

class CPainterOpacitySaver
{
public:
    CPainterOpacitySaver(QPainter* painter, double opacity);
    ~CPainterOpacitySaver() { restore(); }
    void restore();
    void setOpacity(double opacity);
    void start(double opacity);

private:
    Q_DISABLE_COPY(CPainterOpacitySaver)
    QPainter* m_painter;
    double m_saved;
    bool m_active = true;
};

class CPainterPenSaver
{
public:
    // A pen from a colour and a width: solid, square caps, bevel joins.
    CPainterPenSaver(QPainter* painter, const QColor& color, double width);
    CPainterPenSaver(QPainter* painter, const QPen& pen);
    ~CPainterPenSaver() { restore(); }
    void restore();
    void setPen(const QColor& color, double width);
    void setPen(const QPen& pen);
    void start(const QColor& color, double width);

    // The pen that the colour-and-width forms build.
    static QPen makePen(const QColor& color, double width);

private:
    Q_DISABLE_COPY(CPainterPenSaver)
    QPainter* m_painter;
    QPen m_saved;
    bool m_active = true;
};
