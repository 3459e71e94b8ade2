/*
 * Runs the shared message box with the library's own button texts, scrolls a graphics view through
 * its scroller, blends two colours and renumbers repeated strings. The functions share no state.
 * The first two act on live widgets, the other two work on their arguments alone.
 */
#include "base/ZoreduvWidgetTools.h"

#include "widgets/WidgetToolsShared.h"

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
    // Both texts are looked up under this fixed context string, so changing it would detach them
    // from their translations.
    return runMessageBox(parent, icon, title, text, informativeText, buttons, defaultButton, checkBox, checked,
                         QCoreApplication::translate("VezEdaviv::msgBoxHelper", "&Speichern"),
                         QCoreApplication::translate("VezEdaviv::msgBoxHelper", "&Verwerfen"));
}

void scrollViewTo(QGraphicsView* view, const QPoint& target, int ms)
{
    if (!view)
        return;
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
    // Each channel is foreground * a + background * (1 - a), and the background's own alpha is not
    // read. White with alpha 0.5 over black gives about 0.5 in each channel.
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
        // Looks only at the entries before i, which are already final. With separator " (", suffix
        // ")" and start 2, the list a, a, a (2) becomes a, a (2), a (2) (2).
        const auto taken = [&strings, i](const QString& candidate) {
            for (int k = 0; k < i; ++k) {
                if (strings.at(k) == candidate)
                    return true;
            }
            return false;
        };
        if (!alwaysNumber && !taken(base))
            continue;
        // The search ends because each n gives a different candidate and at most i of them can be
        // taken. The 64-bit counter cannot overflow from an int start.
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
