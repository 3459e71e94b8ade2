/*
 * Shows a zoom value as editable text and turns a typed number back into calls on the
 * transcription view. Text flows both ways through zoomText: setView writes it into the field, and
 * on_editingFinished compares against it before it parses, applies the number and writes the real
 * state back. The action class remembers the current view, hands it to each box it creates and
 * passes later changes on to the boxes that already exist.
 */
#include "bars/ZoomBox.h"

#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"
#include "views/RecogView.h"

#include <QAction>
#include <QMenu>

#include <cmath>

ZoomBox::ZoomBox(QMenu* menu, QWidget* parent)
    : QLineEdit(parent)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("zoomBox"));
    Gui* gui = Gui::instance();
    const QIcon arrowIcon = gui && gui->iconManager()
        ? gui->iconManager()->icon(QStringLiteral("popupArrowSmall-green")) : QIcon();
    m_arrow = new QAction(arrowIcon, QString(), this);
    connect(m_arrow, &QAction::triggered, this, &ZoomBox::on_actArrow);
    addAction(m_arrow, QLineEdit::TrailingPosition);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setToolTip(tr("<p>Zoom</p><p>Wenn einzelne Achsen verschiedene Zoomwerte haben, wird der Durchschnitt angezeigt "
                  "(%1).</p>").arg(avgMarker()));
    setStatusTip(tr("Zoom einstellen. Bei unterschiedlichen Zoomwerten in den Achsen wird der Durchschnitt angezeigt "
                    "(%1).").arg(avgMarker()));
    connect(this, &QLineEdit::editingFinished, this, &ZoomBox::on_editingFinished);
    setView(nullptr);
}

ZoomBox::~ZoomBox() = default;

QString ZoomBox::zoomText() const
{
    if (!m_recogView)
        return QString();
    QVector<int> levels;
    // -1 stands for no zoom to show and has to be set before the call, because the check below
    // relies on it.
    int common = -1;
    bool differs = false;
    m_recogView->zoomLevels(levels, common, differs);
    if (common == -1)
        return QString();
    const QString text = QStringLiteral("%1%").arg(common);
    return differs ? avgMarker() + QLatin1Char(' ') + text : text;
}

void ZoomBox::setView(QObject* view)
{
    m_object = view;
    m_recogView = qobject_cast<RecogView*>(view);
    const QString text = zoomText();
    setEnabled(!text.isEmpty());
    setText(text);
}

void ZoomBox::on_editingFinished()
{
    QString text = this->text();
    // editingFinished also comes when the field merely loses focus, so unchanged text must not set
    // any zoom.
    if (text == zoomText())
        return;
    if (m_recogView) {
        trimLeftChars(text, QStringLiteral(" "));
        trimRightChars(text, QStringLiteral(" %"));
        // The marker decides the mode and must be tested before it is trimmed away: "Ø 150%"
        // becomes "Ø 150", then "150" with average true.
        const bool average = text.startsWith(avgMarker());
        trimLeftChars(text, QStringLiteral(" ") + avgMarker());
        bool ok = false;
        const int n = text.toInt(&ok, 10);
        if (ok && n > 0) {
            if (average) {
                // A typed average is passed on as a ratio to the present mean: 150 with a mean of
                // 1.2 gives 1.5 / 1.2 = 1.25. The test for a positive mean prevents a division by
                // zero.
                const double mean = m_recogView->averageZoom();
                if (mean > 0.0)
                    m_recogView->setTimeZoom(n / 100.0 / mean);
            } else {
                m_recogView->setZoomAll(n / 100.0);
            }
        }
    }
    // The text shows the real state again, also after text that was no
    // number.
    setView(m_object);
}

void ZoomBox::on_actArrow()
{
    if (m_menu)
        execMenu(this, m_menu, true, 1);
}

QSize ZoomBox::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    // Measures "WØ 000%", so the width does not depend on the current text. A height of 20 adds
    // another 26 pixels.
    QString sample = avgMarker() + QLatin1Char(' ') + QStringLiteral("%1%").arg(999);
    for (QChar& c : sample)
        if (c.isDigit())
            c = QLatin1Char('0');
    size.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("W") + sample)
                  + int(std::lround(1.3 * size.height())));
    return size;
}

QSize ZoomBox::minimumSizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(0);
    return size;
}

// ---------------------------------------------------------------- ZoomBoxAction

ZoomBoxAction::ZoomBoxAction(QMenu* menu, QObject* parent)
    : QWidgetAction(parent)
    , m_menu(menu)
{
}

ZoomBoxAction::~ZoomBoxAction() = default;

QWidget* ZoomBoxAction::createWidget(QWidget* parent)
{
    auto* box = new ZoomBox(m_menu, parent);
    box->setView(m_object);
    return box;
}

void ZoomBoxAction::setView(QObject* view)
{
    // Kept for createWidget, which gives it to boxes made later.
    m_object = view;
    for (QWidget* w : createdWidgets())
        if (auto* box = qobject_cast<ZoomBox*>(w))
            box->setView(view);
}
