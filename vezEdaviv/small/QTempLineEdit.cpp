/*
 * Turns the application's focus changes into one report of why an in-place edit lost the focus,
 * and turns a plain Escape into a signal. The owner's connection to onFocusChanged serves a single
 * edit: the slot drops it on the first loss, so it must be made again for the next one.
 */
#include "small/QTempLineEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

namespace VezEdaviv {

QTempLineEdit::QTempLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void QTempLineEdit::onFocusChanged(QWidget* old, QWidget* now)
{
    if (old != this)
        return;
    // Disconnecting comes before the visibility test, so a hidden edit loses its connection too,
    // without a report.
    disconnect(qApp, &QApplication::focusChanged, this, &QTempLineEdit::onFocusChanged);
    if (!isVisible())
        return;
    int reason = LostOther;
    // now is null when the focus leaves the application; the reason then stays LostOther.
    if (now) {
        if (auto* box = qobject_cast<QDialogButtonBox*>(now->parentWidget())) {
            if (now == box->button(QDialogButtonBox::Ok))
                reason = LostToOk;
            else if (now == box->button(QDialogButtonBox::Cancel))
                reason = LostToCancel;
        }
    }
    emit focusLost(reason);
}

void QTempLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit escapePressed();
        // Accepting the key keeps it from a parent dialog, which would close on Escape.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace VezEdaviv
