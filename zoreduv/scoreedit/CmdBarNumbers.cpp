/*
 * Holds one set of bar number settings and exchanges it with the score's. The constructor starts
 * from the score's current values, so a field left alone changes nothing. Redo swaps the two sets,
 * so a second call restores the first state: with interval 10 here and 5 in the score, the score
 * gets 10, then 5 again.
 */
#include "scoreedit/CmdBarNumbers.h"

#include "scoredoc/Score.h"

#include <utility>

CmdBarNumbers::CmdBarNumbers(Score* score) : m_score(score)
{
    if (!score)
        return;
    atSystems = score->barNumbersAtSystems;
    frame = score->barNumbersFrame;
    x = score->barNumbersX;
    y = score->barNumbersY;
    font = score->barNumbersFont;
    intervalOn = score->barIntervalOn;
    filled = score->barNumbersFilled;
    interval = score->barInterval;
    lineWidth = score->barNumbersLineWidth;
    fillOpacity = score->barNumbersFillOpacity;
    lineColor = score->barNumbersLineColor;
    fillColor = score->barNumbersFillColor;
}

bool CmdBarNumbers::Redo(TPos&, int*)
{
    if (!m_score)
        return false;
    std::swap(atSystems, m_score->barNumbersAtSystems);
    std::swap(frame, m_score->barNumbersFrame);
    std::swap(x, m_score->barNumbersX);
    std::swap(y, m_score->barNumbersY);
    // The copy must be taken before font is overwritten, or the new font would be lost.
    const FontRef held = font;
    font = m_score->barNumbersFont;
    m_score->barNumbersFont = held;
    std::swap(intervalOn, m_score->barIntervalOn);
    std::swap(filled, m_score->barNumbersFilled);
    std::swap(interval, m_score->barInterval);
    std::swap(lineWidth, m_score->barNumbersLineWidth);
    std::swap(fillOpacity, m_score->barNumbersFillOpacity);
    std::swap(lineColor, m_score->barNumbersLineColor);
    std::swap(fillColor, m_score->barNumbersFillColor);
    // Updated after the last swap, so that the score never works with a mix of both sets.
    m_score->UpdateBarCountNode();
    m_score->ComputeBarNumbers();
    return true;
}
