/*
 * Shows rows of a label and a colour button, fed from three vectors of texts, tool tips and
 * colours. Setters store a vector, refresh the rows and then emit; a user's colour choice goes the
 * other way, from the buttons into the vector. The row count is fixed at construction, whatever
 * length the vectors have.
 */
#include "views/ColorLegend.h"

#include "color/ColorButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

ColorLegend::ColorLegend(int count, QWidget* parent)
    : QFrame(parent)
    , m_count(std::max(0, count))
    , m_texts(m_count)
    , m_toolTips(m_count)
    , m_colors(m_count, QColor(Qt::black))
{
    setObjectName(QStringLiteral("colorLegend"));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(5, 2, 5, 2);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < m_count; ++i) {
        auto* label = new QLabel;
        auto* button = new VezEdaviv::ColorButton;
        connect(button, &VezEdaviv::ColorButton::colorChanged, this, &ColorLegend::on_colorChanged);
        grid->addWidget(label, i, 0);
        grid->addWidget(button, i, 1);
        m_labels.append(label);
        m_buttons.append(button);
    }
    // Labels and buttons were made without a parent; installing the layout makes them children of
    // this frame.
    setLayout(grid);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGui();
}

void ColorLegend::setTexts(const QVector<QString>& texts)
{
    // An equal vector emits nothing, so two legends connected to each other don't signal forever.
    if (texts == m_texts)
        return;
    m_texts = texts;
    updateGui();
    emit si_textsChanged(m_texts);
}

void ColorLegend::setToolTips(const QVector<QString>& toolTips)
{
    if (toolTips == m_toolTips)
        return;
    m_toolTips = toolTips;
    updateGui();
    emit si_toolTipsChanged(m_toolTips);
}

void ColorLegend::setColors(const QVector<QColor>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    updateGui();
    emit si_colorsChanged(m_colors);
}

void ColorLegend::updateGui()
{
    // A vector of another length fills the rows it reaches.
    for (int i = 0; i < m_count; ++i) {
        m_labels[i]->setText(m_texts.value(i));
        m_labels[i]->setToolTip(m_toolTips.value(i));
        // Without the blocker, a colorChanged from the first row would run on_colorChanged(),
        // which would overwrite the new colours with those the later buttons still show.
        const QSignalBlocker quiet(m_buttons[i]);
        m_buttons[i]->setColor(m_colors.value(i, QColor(Qt::black)));
    }
}

void ColorLegend::on_colorChanged()
{
    // setColors() may have left another length: with 4 rows, a vector of 2 grows to 4 and one of 6
    // is cut, so each row's index is valid.
    m_colors.resize(m_count);
    for (int i = 0; i < m_count; ++i)
        m_colors[i] = m_buttons[i]->color();
    emit si_colorsChanged(m_colors);
}
