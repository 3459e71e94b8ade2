#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QVector>

class QLabel;

namespace VezEdaviv {
class ColorButton;
}

// A small colour legend: one row per entry with a text label (and its tool
// tip) and a colour button. The tone carpet shows one with a row per
// instrument class and takes the colours the user picks. The number of rows
// is fixed at construction; the setters expect one entry per row.
class ColorLegend : public QFrame
{
    Q_OBJECT
public:
    ColorLegend(int count, QWidget* parent = nullptr);

    // Each does nothing for the vector it already holds; otherwise it stores
    // it, updates the rows and emits the matching signal (setColors too when
    // the caller set the colours itself: block the signals to stay quiet).
    void setTexts(const QVector<QString>& texts);
    void setToolTips(const QVector<QString>& toolTips);
    void setColors(const QVector<QColor>& colors);
    QVector<QColor> colors() const { return m_colors; }
    QVector<QString> texts() const { return m_texts; }
    QVector<QString> toolTips() const { return m_toolTips; }
    int count() const { return m_count; }

    // Labels and buttons from the stored vectors; the buttons stay quiet.
    void updateGui();

    QLabel* label(int row) const { return m_labels.value(row); }
    VezEdaviv::ColorButton* button(int row) const { return m_buttons.value(row); }

signals:
    void si_textsChanged(const QVector<QString>& sTexts);
    void si_toolTipsChanged(const QVector<QString>& sToolTips);
    void si_colorsChanged(const QVector<QColor>& colors);

public slots:
    // A button's colour changed: all rows' colours are taken and announced.
    void on_colorChanged();

private:
    const int m_count;
    QVector<QString> m_texts;
    QVector<QString> m_toolTips;
    QVector<QColor> m_colors;
    QVector<QLabel*> m_labels;
    QVector<VezEdaviv::ColorButton*> m_buttons;
};
