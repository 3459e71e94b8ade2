/*
 * Builds a small bar chart of tempo values: one coloured column for each of the first three
 * values, number labels stacked above and a status text naming them. The constructor works out all
 * positions before it creates child items, because the labels depend on the highest bar.
 * Visibility is separate and goes through shownIn(), which addToNoteItem() and updateColors()
 * share.
 */
#include "items/TempoItem.h"

#include "base/LibraryContext.h"
#include "items/ChordItem.h"
#include "items/RestItem.h"
#include "layout/TLogFont.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QLinearGradient>
#include <QPen>

#include <cmath>

namespace tempoitem {

QColor passColor(int j)
{
    static const QColor colors[3] = {QColor(0, 88, 176), QColor(0, 160, 32), QColor(160, 0, 32)};
    return colors[qBound(0, j, 2)];
}

// Indices 0..n-1 ordered by tempo; equal tempi keep their list order.
QVector<int> sortedPasses(const QVector<float>& t, int n, bool ascending)
{
    // Tempi 90, 60, 120 give the order 1, 0, 2 ascending and 2, 0, 1 descending.
    QVector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const bool swap = ascending ? t[order[j]] < t[order[i]] : t[order[j]] > t[order[i]];
            if (swap)
                std::swap(order[i], order[j]);
        }
    }
    return order;
}

} // namespace tempoitem

int TempoItem::barTop(float tempo, int baseline, int unit)
{
    // Keeps zero and very small values away from the logarithm; their bar gets no height.
    if (tempo < 10.0f)
        return baseline;
    // A doubling adds about two units of height: with unit 10, tempo 40 lies on the baseline, 80
    // is 21 above it and 160 is 42.
    const float h = std::log(tempo / 40.0f) * 3.0f * float(unit) + 0.5f;
    return baseline - int(h);
}

TempoItem::TempoItem(QGraphicsItem* owner, const QVector<float>& tempos, int x, int baseline, int unit,
                     const ItemBuildContext& context)
    : DrawObjItem(nullptr, context)
    , m_owner(owner)
{
    const int a = x;
    const int b = baseline;
    const int c = unit;
    const int n = qMin(tempos.size(), 3);
    // Columns narrow as their number grows: unit 30 gives widths of 30, 20 and 10 for one, two and
    // three values.
    const int w = ((4 - n) * c) / 3;
    int columnX[3];
    int tops[3] = {b, b, b};
    int minTop = b;
    for (int j = 0; j < 3; ++j)
        columnX[j] = a + j * w;
    for (int j = 0; j < n; ++j) {
        tops[j] = barTop(tempos[j], b, c);
        minTop = j == 0 ? tops[j] : qMin(minTop, tops[j]);
    }
    const QVector<int> s1 = tempoitem::sortedPasses(tempos, n, true);
    const QVector<int> s2 = tempoitem::sortedPasses(tempos, n, false);
    int labelY[3] = {0, 0, 0};
    // The slowest tempo's label sits a quarter unit above the highest bar and each next one a unit
    // higher. With unit 30 the distances are 7, 37 and 67.
    for (int k = 0; k < n; ++k)
        labelY[s1[k]] = k == 0 ? minTop - c / 4 : labelY[s1[k - 1]] - c;

    TLogFont logFont(TLogFont::TextFont);
    logFont.SetFaceName(L"Arial");
    logFont.pitchAndFamily = 0x20;
    logFont.SetHeight(30 * c);
    const QFont font = logFont.ToQFont(true);

    QStringList parts;
    // Filled by list index, so the status text keeps the passes in list order although the loop
    // goes by tempo.
    for (int i = 0; i < n; ++i)
        parts.append(QString());
    for (int k = 0; k < n; ++k) {
        const int i = s1[k];
        const QString prefix = n < 2 ? QStringLiteral(": ")
                                     : QCoreApplication::translate("TempoItem", ", %1. Mal: ").arg(i + 1);
        const QString number = QStringLiteral("%1").arg(int(tempos[i] + 0.5f));
        const int len = number.size();
        // Created before the text so that it is stacked behind it; unit 30 and three digits give a
        // width of 60.
        auto* box = new QGraphicsRectItem(columnX[i] - 4, labelY[i] - c + 6, 2 * ((len * c) / 3), c, this);
        box->setBrush(QBrush(Qt::white));
        box->setPen(Qt::NoPen);
        QString label;
        if (tempos[i] > 0.001f) {
            parts[i] = prefix + number;
            label = number;
        } else {
            parts[i] = prefix + QCoreApplication::translate("TempoItem", "keine Änderung");
            label = QStringLiteral("-/-");
        }
        auto* chars = new GraphicsCharsItem(label, columnX[i], labelY[i], font, tempoitem::passColor(i), Qt::AlignLeft,
                                            this, false);
        addRect(chars->mapRectToParent(chars->boundingRect()));
        // The mark for further values appears once, after the third label; those values get
        // neither a bar nor a place in the status text.
        if (tempos.size() > 3 && k == 2) {
            auto* more = new GraphicsCharsItem(QStringLiteral("»"), a + (c + 1) / 2, b, font, tempoitem::passColor(i),
                                               Qt::AlignHCenter, this, false);
            addRect(more->mapRectToParent(more->boundingRect()));
        }
        const int i2 = s2[k];
        auto* bar = new QGraphicsRectItem(columnX[i2], tops[i2], w, b - tops[i2], this);
        bar->setPen(Qt::NoPen);
        QLinearGradient gradient(0.0, 0.0, 0.0, 1.0);
        // Gradient coordinates are relative to the bar, so it fades from top to bottom whatever
        // its height.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        QColor top = tempoitem::passColor(i2);
        QColor bottom = top;
        top.setAlpha(255);
        bottom.setAlpha(40);
        gradient.setColorAt(0.0, top);
        gradient.setColorAt(1.0, bottom);
        bar->setBrush(QBrush(gradient));
        addRect(bar->boundingRect());
    }
    QString status = QCoreApplication::translate("TempoItem", "Tempoanweisung");
    // Owners of other types get the plain text without the values.
    if (dynamic_cast<StaveItem*>(owner))
        status += QCoreApplication::translate("TempoItem", " für System") + parts.join(QString());
    else if (dynamic_cast<ChordItem*>(owner))
        status += QCoreApplication::translate("TempoItem", " für Note") + parts.join(QString());
    else if (dynamic_cast<RestItem*>(owner))
        status += QCoreApplication::translate("TempoItem", " für Pause") + parts.join(QString());
    setStatusInfo(status, false);
}

bool TempoItem::shownIn(bool colorMode)
{
    const LibraryContext* impl = LibraryContext::instance();
    // Without a library context the display counts as switched on.
    return colorMode && (!impl || impl->tempoDisplay());
}

TempoItem* TempoItem::addToNoteItem(NoteObjItem* owner, const QVector<float>& tempos, int unit,
                                    const ItemBuildContext& context)
{
    if (!owner || tempos.isEmpty())
        return nullptr;
    // Placed at the owner's origin; as the Qt parent the owner also deletes the item.
    auto* item = new TempoItem(owner, tempos, 0, 0, unit, context);
    item->setParentItem(owner);
    item->setVisible(shownIn(context.colorMode));
    return item;
}

void TempoItem::updateColors(bool colorMode)
{
    // The library-wide setting keeps the displays hidden in colour mode too,
    // as the builders do.
    setVisible(shownIn(colorMode));
}
