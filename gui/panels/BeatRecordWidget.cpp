/*
 * Builds a page of instructions, four numbered steps with a note and a tip below them, and shows
 * it while the view is in the beats display mode. The content is made once in the constructor and
 * does not change afterwards; updateGui just switches the visibility. No signals are connected
 * here and the document is not modified.
 */
#include "panels/BeatRecordWidget.h"

#include "bars/HelpField.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Gives an empty icon when there is no Gui or no icon manager yet. The lookup happens once, while
// the form is built, so an icon manager that appears later has no effect on this panel.
QIcon beatRecordIcon(const QString& name)
{
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons ? icons->icon(name) : QIcon();
}

} // namespace

struct BeatRecordWidget::Form
{
    VezEdaviv::IconLabel* icPlay = nullptr;
    VezEdaviv::IconLabel* icRecordBeats = nullptr;
    VezEdaviv::IconLabel* icTempo = nullptr;

    // Wrapping labels get an expanding width and so take the room that the number and icon columns
    // leave over. The short number labels keep the default policy and stay narrow.
    static QLabel* label(QWidget* w, const char* name, const QString& text, bool wrap)
    {
        auto* l = new QLabel(text, w);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(wrap);
        if (wrap)
            l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return l;
    }
    static VezEdaviv::IconLabel* icon(QWidget* w, const char* name, const QString& iconName)
    {
        auto* ic = new VezEdaviv::IconLabel(w);
        ic->setObjectName(QLatin1String(name));
        ic->setIcon(beatRecordIcon(iconName));
        return ic;
    }

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("BeatRecordWidget"));
        w->setWindowTitle(BeatRecordWidget::tr("Form"));
        w->resize(236, 273);
        auto* column = new QVBoxLayout(w);
        auto* grid = new QGridLayout;
        const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
        // The members number and text hold the object names of the two labels, while numberText
        // and textValue hold what the labels show.
        struct Step
        {
            const char* number;
            const char* numberText;
            const char* text;
            QString textValue;
        };
        // The object names do not follow the order of the steps, so a row cannot be derived from a
        // name: row 3 shows "4." in label_9 and its text in label_7.
        const Step steps[4] = {
            { "label", "1.", "label_2",
              BeatRecordWidget::tr("Kontrollieren Sie die Taktstriche und Schläge akustisch mit dem "
                                   "<b>Metronom</b>.") },
            { "label_3", "2.", "label_4", BeatRecordWidget::tr("Navigieren Sie zu einer <b>fehlerhaften Stelle</b>.") },
            { "label_5", "3.", "label_6",
              BeatRecordWidget::tr("Starten Sie das <b>Taktschläge-Klopfen</b> und folgen Sie den Anweisungen.") },
            { "label_9", "4.", "label_7",
              BeatRecordWidget::tr("<b>Wiederholen</b> Sie die Schritte, bis alles stimmt.") },
        };
        for (int row = 0; row < 4; ++row) {
            grid->addWidget(label(w, steps[row].number, QLatin1String(steps[row].numberText), false), row, 0, topLeft);
            grid->addWidget(label(w, steps[row].text, steps[row].textValue, true), row, 1, topLeft);
        }
        // Icons go into column 2 beside rows 0 and 2, the steps that mention the metronome and the
        // tapping; the other two rows leave that cell empty.
        icPlay = icon(w, "icPlay", QStringLiteral("soundPlay-green"));
        grid->addWidget(icPlay, 0, 2, topLeft);
        icRecordBeats = icon(w, "icRecordBeats", QStringLiteral("soundRecordBeats"));
        grid->addWidget(icRecordBeats, 2, 2, topLeft);
        column->addLayout(grid);
        column->addWidget(label(w, "label_8",
                                BeatRecordWidget::tr("Meist ist es ausreichend, einige wenige Takte zu klopfen. Z.B. "
                                                     "einen Takt in der Nähe des Stückanfangs, einen in der Mitte "
                                                     "und einen am Ende."),
                                true));
        auto* last = new QHBoxLayout;
        last->addWidget(label(
            w, "label_22",
            BeatRecordWidget::tr("Tipp: Wenn Ihnen das Klopfen zu schnell oder langsam geht, ändern Sie das Tempo."),
            true));
        icTempo = icon(w, "icTempo", QStringLiteral("tempo-green"));
        last->addWidget(icTempo, 0, topLeft);
        column->addLayout(last);
    }
};

BeatRecordWidget::BeatRecordWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    // The panel starts collapsed and hidden, since no view is known yet. The first updateGui call
    // with a view in the beats mode makes it visible.
    m_form->setupUi(this);
    setTitle(tr("Taktschläge-Klopfen"));
    setExpanded(false);
    hide();
}

BeatRecordWidget::~BeatRecordWidget() = default;

// Uses the minimum that is set on the widget, which is not the same as minimumSizeHint, the value
// Qt computes from the layout.
QSize BeatRecordWidget::sizeHint() const
{
    return minimumSize();
}

// Visibility follows from the display mode at the time of the call, so this has to be called again
// after the mode changes.
void BeatRecordWidget::updateGui(RecogView* view, int)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    setVisible(view->displayMode() == RecogView::DisplayBeats);
}
