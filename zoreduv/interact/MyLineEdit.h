#pragma once

#include "zoreduv_global.h"

#include <QLineEdit>
#include <QSize>

// The one-line editor of a syllable: it remembers the length of the text it
// was opened with and its first size, the smallest width it may shrink to.
class ZOREDUV_EXPORT MyLineEdit : public QLineEdit
{
public:
    MyLineEdit(const QString& text, const QSize& initialSize, QWidget* parent = nullptr);

    int initialTextLength() const { return m_initialLength; }
    QSize initialSize() const { return m_initialSize; }

private:
    int m_initialLength;
    QSize m_initialSize;
};
