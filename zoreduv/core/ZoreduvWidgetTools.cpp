/*
 * Free helpers for user interface code: a modal message box with German button captions, scrolling
 * of a graphics view, colour blending and numbering of repeated strings. They share no state and
 * do not call each other.
 */
#include "core/ZoreduvWidgetTools.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QPointer>
#include <QScroller>

namespace VezEdaviv {

int msgBoxHelper(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QString& informativeText, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton defaultButton, QCheckBox* checkBox, bool* checked)
{
    // The pointer is guarded because exec() runs an event loop in which the parent can be deleted,
    // and the box with it.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setIcon(icon);
    // Without a title the texts move up one place: text becomes the window title and
    // informativeText the main text.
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
    if (buttons.testFlag(QMessageBox::Save))
        box->button(QMessageBox::Save)->setText(
            QCoreApplication::translate("VezEdaviv::msgBoxHelper", "&Speichern"));
    if (buttons.testFlag(QMessageBox::Discard))
        box->button(QMessageBox::Discard)->setText(
            QCoreApplication::translate("VezEdaviv::msgBoxHelper", "&Verwerfen"));

    const int result = box->exec();
    // The box has owned the check box since setCheckBox(), so neither may be touched now and
    // *checked keeps its old value.
    if (!box)   // the parent went away while the box was open
        return result;
    if (checkBox && checked)
        *checked = checkBox->isChecked();
    box->deleteLater();
    return result;
}

void scrollViewTo(QGraphicsView* view, const QPoint& target, int ms)
{
    if (!view)
        return;
    // The item at the viewport's top left corner is not movable during the scrollTo() call; the
    // flag comes back only if it was set before.
    QGraphicsItem* item = view->itemAt(0, 0);
    const bool wasMovable = item && (item->flags() & QGraphicsItem::ItemIsMovable);
    if (wasMovable)
        item->setFlag(QGraphicsItem::ItemIsMovable, false);
    QScroller::scroller(view->viewport())->scrollTo(QPointF(target), ms);
    if (wasMovable)
        item->setFlag(QGraphicsItem::ItemIsMovable, true);
}

QColor overlayColor(const QColor& background, const QColor& foreground)
{
    // The foreground's alpha weighs both colours: white at 0.25 over black gives 0.25 in each
    // channel. The background's own alpha is not used.
    const qreal a = foreground.alphaF();
    return QColor::fromRgbF(foreground.redF() * a + background.redF() * (1 - a),
                            foreground.greenF() * a + background.greenF() * (1 - a),
                            foreground.blueF() * a + background.blueF() * (1 - a), 1.0);
}

void makeUniqueStrings(QStringList& strings, const QString& separator, const QString& suffix,
                       int start, bool alwaysNumber)
{
    for (int i = 0; i < strings.size(); ++i) {
        const QString base = strings.at(i);
        // Compares only with the entries before i, which already have their final text.
        const auto taken = [&strings, i](const QString& candidate) {
            for (int k = 0; k < i; ++k) {
                if (strings.at(k) == candidate)
                    return true;
            }
            return false;
        };
        if (!alwaysNumber && !taken(base))
            continue;
        // Three entries "a" with separator "-", no suffix and start 2 become "a", "a-2", "a-3";
        // with alwaysNumber they become "a-2", "a-3", "a-4".
        for (qint64 n = start;; ++n) {
            const QString candidate = base + separator + QString::number(n) + suffix;
            if (!taken(candidate)) {
                strings[i] = candidate;
                break;
            }
        }
    }
}

} // namespace VezEdaviv
