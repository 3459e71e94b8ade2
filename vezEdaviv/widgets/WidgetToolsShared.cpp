/*
 * Runs message boxes, derives the names of modifier keys and restyles widgets for callers that
 * bring their own translated texts. setDynamicStyleProperty depends on repolishWidget, because a
 * changed property alone does not make Qt apply the style sheet rules that select on it. No state
 * is kept between calls.
 */
#include "widgets/WidgetToolsShared.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColor>
#include <QKeySequence>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace VezEdaviv {

int runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  const QString& informativeText, QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton, QCheckBox* checkBox, bool* checked,
                  const QString& saveText, const QString& discardText)
{
    // exec() runs a nested event loop in which the parent can be deleted and take the box and its
    // check box along. The guarded pointer then becomes null, and the function returns without
    // touching either, leaving checked as it was.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setIcon(icon);
    if (title.isEmpty()) {
        box->setWindowTitle(text);
        box->setText(informativeText);
    } else {
        box->setWindowTitle(title);
        box->setText(text);
        box->setInformativeText(informativeText);
    }
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    if (checkBox)
        box->setCheckBox(checkBox);
    // button() gives null for a button that was not requested, so the flag is tested before the
    // text is set.
    if (buttons.testFlag(QMessageBox::Save))
        box->button(QMessageBox::Save)->setText(saveText);
    if (buttons.testFlag(QMessageBox::Discard))
        box->button(QMessageBox::Discard)->setText(discardText);

    const int result = box->exec();
    if (!box) // the parent went away while the box was open
        return result;
    if (checkBox && checked)
        *checked = checkBox->isChecked();
    box->deleteLater();
    return result;
}

QString modifierKeySequenceText(int modifiers)
{
    // The letter only completes the sequence: "Ctrl+A" is cut to "Ctrl". Native texts that join
    // symbols without a plus, as on macOS, are cut before the A instead.
    const QString text = QKeySequence(modifiers | Qt::Key_A).toString(QKeySequence::NativeText);
    const int plus = text.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        return text.left(plus);
    const int a = text.lastIndexOf(QLatin1Char('A'));
    if (a >= 0)
        return text.left(a);
    return text;
}

void repolishWidget(QWidget* widget, bool recursive)
{
    if (QStyle* style = widget->style()) {
        style->unpolish(widget);
        style->polish(widget);
    }
    if (!recursive)
        return;
    const QList<QWidget*> children = widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        repolishWidget(child, true);
}

bool setDynamicStyleProperty(QWidget* widget, const char* name, const QVariant& value, bool recursive)
{
    // Comparing first spares the repolish, which with recursive set walks the whole widget tree.
    if (widget->property(name) == value)
        return false;
    widget->setProperty(name, value);
    repolishWidget(widget, recursive);
    return true;
}

void setColorStyleSheet(QWidget* widget, const char* attribute, const QColor& color)
{
    widget->setStyleSheet(QStringLiteral("%1: %2;").arg(QLatin1String(attribute), color.name(QColor::HexArgb)));
}

} // namespace VezEdaviv
