/*
 * Builds a clickable title row from a back icon and a label and fills the label with a count of
 * the marked objects. updateGui remembers the object it was given, and mouseReleaseEvent later
 * empties the selection of that same view. With an object that is no RecogView, the text stays and
 * a click does nothing.
 */
#include "panels/SelTitleWidget.h"

#include "edit/RecogSel.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <vector>

SelTitleWidget::SelTitleWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("selTitleWidget"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 0, 0, 0);
    auto* back = new VezEdaviv::IconLabel(this);
    back->setObjectName(QStringLiteral("selTitleWidgetBack"));
    Gui* gui = Gui::instance();
    if (IconManager* icons = gui ? gui->iconManager() : nullptr)
        back->setIcon(icons->icon(QStringLiteral("back")));
    layout->addWidget(back);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("selTitleWidgetLabel"));
    layout->addWidget(m_label, 1);
    setCursor(Qt::PointingHandCursor);
    updateGui(nullptr);
}

SelTitleWidget::~SelTitleWidget() = default;

void SelTitleWidget::updateGui(QObject* view)
{
    // Stored before the cast, so that after a switch to another kind of view a click no longer
    // reaches the former one.
    m_view = view;
    auto* recog = qobject_cast<RecogView*>(view);
    if (!recog)
        return;
    const RecogSel sel = recog->selection();
    QString text;
    if (sel.isBeats()) {
        const int n = sel.beats.size();
        text = n == 1 ? tr("Markierte Schlagmarke") : tr("%1 markierte Schlagmarken").arg(n);
    } else if (sel.isTones()) {
        const int n = sel.selTones.size();
        if (n == 1) {
            text = tr("Markierter Ton");
        } else {
            // seen holds one flag per voice number and grows on demand, so v counts distinct
            // voices. Tones in voices 0, 2, 2 and -1 give n = 4 but v = 2, since a negative voice
            // is skipped.
            int v = 0;
            std::vector<char> seen;
            for (const RecogSelTone& t : sel.selTones) {
                if (t.voice < 0)
                    continue;
                if (size_t(t.voice) >= seen.size())
                    seen.resize(size_t(t.voice) + 1, 0);
                if (!seen[size_t(t.voice)]) {
                    seen[size_t(t.voice)] = 1;
                    ++v;
                }
            }
            text = v == 1 ? tr("%1 markierte Töne (in 1 Stimme)").arg(n)
                          : tr("%1 markierte Töne (in %2 Stimmen)").arg(n).arg(v);
        }
    } else if (sel.isHarmonies()) {
        const int n = sel.harmonies.size();
        text = n == 1 ? tr("Markierte Harmonie") : tr("%1 markierte Harmonien").arg(n);
    }
    if (!text.isEmpty())
        m_label->setText(text);
}

void SelTitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    auto* recog = qobject_cast<RecogView*>(m_view.data());
    if (!recog)
        return;
    RecogSel sel = recog->selection();
    // This empties a local copy; the view changes only through setSelection.
    sel.clear();
    recog->setSelection(sel, false, RecogView::SelDefault);
}
