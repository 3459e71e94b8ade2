/*
 * Shows position and length as text in a label whose width is measured from a template when the
 * length changes, so a running position does not shift the layout.
 */
#include "bars/SoundTimeLabel.h"

#include "tools/Tools.h"

SoundTimeLabel::SoundTimeLabel()
{
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateWidth();
    updateText();
}

SoundTimeLabel::~SoundTimeLabel() = default;

void SoundTimeLabel::setPosition(double seconds)
{
    if (seconds == m_position)
        return;
    m_position = seconds;
    updateText();
}

void SoundTimeLabel::setLength(double seconds)
{
    if (seconds == m_length)
        return;
    m_length = seconds;
    updateWidth();
    updateText();
}

QSize SoundTimeLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    size.setWidth(m_textWidth);
    return size;
}

void SoundTimeLabel::updateWidth()
{
    // The template is set just long enough to be measured, then the old text returns. The base
    // class's sizeHint is called by name because the override would answer with the old width.
    const QString previous = text();
    const QString zeros = formatTime(m_length, true);
    setText(zeros + QStringLiteral(" / ") + zeros);
    m_textWidth = QLabel::sizeHint().width();
    setText(previous);
    updateGeometry();
}

void SoundTimeLabel::updateText()
{
    setText(formatTime(m_position) + QStringLiteral(" / ") + formatTime(m_length));
}
