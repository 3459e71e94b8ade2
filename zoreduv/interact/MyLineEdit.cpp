/*
 * Records the opening text's length and size; later edits change neither.
 */
#include "interact/MyLineEdit.h"

MyLineEdit::MyLineEdit(const QString& text, const QSize& initialSize, QWidget* parent)
    : QLineEdit(text, parent)
    , m_initialLength(text.size())
    , m_initialSize(initialSize)
{
}
