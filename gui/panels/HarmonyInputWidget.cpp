/*
 * Shows hints on editing harmonies, with coloured squares for the voices the hints concern. The
 * constructor lays out the labels, saves the two hint texts as templates and then calls updateGui
 * without a view, so the panel starts hidden. When updateGui gets a view in the DisplayPost mode
 * that has a document, it rebuilds both hints from the document's voice table, starting from the
 * templates each time. The help button works independently of this and opens a topic through the
 * help manager.
 */
#include "panels/HarmonyInputWidget.h"

#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "document/VoiceValues.h"
#include "frame/HelpManager.h"
#include "frame/HelpTopic.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rich text for a filled square. HexArgb puts the alpha first, so opaque red is written as
// #ffff0000.
QString colorMark(const QColor& color)
{
    return QStringLiteral("<span style='color: %1;'>\u25A0</span>").arg(color.name(QColor::HexArgb));
}

// Two marks a and b become "(a b)" with a blank in front, so the result can follow a word
// directly. An empty list gives an empty string, which leaves no stray brackets in the sentence.
QString markList(const QStringList& marks)
{
    return marks.isEmpty() ? QString() : QStringLiteral(" (") + marks.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

struct HarmonyInputWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* lbHint1 = nullptr;
    QLabel* label_12 = nullptr;
    QLabel* lbHint2 = nullptr;
    QLabel* label_3 = nullptr;
    QToolButton* buHelp = nullptr;

    static QLabel* label(QWidget* form, const char* name, bool wrap)
    {
        auto* l = new QLabel(form);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(wrap);
        return l;
    }

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("HarmonyInputWidget"));
        form->resize(222, 247);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        label_9 = label(form, "label_9", true);
        verticalLayout->addWidget(label_9);
        verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
        label_10 = label(form, "label_10", false);
        verticalLayout->addWidget(label_10);
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label_11 = label(form, "label_11", false);
        gridLayout->addWidget(label_11, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        lbHint1 = label(form, "lbHint1", true);
        gridLayout->addWidget(lbHint1, 0, 1);
        label_12 = label(form, "label_12", false);
        gridLayout->addWidget(label_12, 1, 0, Qt::AlignLeft | Qt::AlignTop);
        lbHint2 = label(form, "lbHint2", true);
        gridLayout->addWidget(lbHint2, 1, 1);
        // The hint column takes the surplus width, so the dashes stay narrow and the wrapped texts
        // get the room.
        gridLayout->setColumnStretch(1, 1);
        verticalLayout->addLayout(gridLayout);
        label_3 = label(form, "label_3", true);
        verticalLayout->addWidget(label_3);
        verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
        buHelp = new QToolButton(form);
        buHelp->setObjectName(QStringLiteral("buHelp"));
        buHelp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        verticalLayout->addWidget(buHelp);

        const auto tr = [](const char* s) { return QCoreApplication::translate("HarmonyInputWidget", s); };
        form->setWindowTitle(tr("Form"));
        label_9->setText(tr("Analog können Sie auch die Harmonien bearbeiten oder neue eingeben."));
        label_10->setText(tr("<b>Gut zu wissen:</b>"));
        label_11->setText(tr("-"));
        // _XXX_, and _YYY_ in the second hint, are placeholders that updateGui replaces. They
        // touch the word before them because markList supplies the blank. A translation has to
        // keep them, or the marks do not appear.
        lbHint1->setText(
            tr("Wenn Sie eine Harmonie bearbeiten, passen sich alle ganzheitlichen Begleitstimmen_XXX_ automatisch an."));
        label_12->setText(tr("-"));
        lbHint2->setText(tr("Wenn Sie eine Melodiestimme_XXX_ bearbeiten, passt sich eine zugehörige Begleitstimme in "
                            "der gleichen Zeile_YYY_ automatisch an."));
        label_3->setText(tr("Voraussetzung: Die Erkennung der Begleitstimmen muss aktiv sein."));
        buHelp->setText(tr("Hilfe"));
    }
};

HarmonyInputWidget::HarmonyInputWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Harmonien bearbeiten & eingeben"));
    setExpanded(true);
    setTitleToolTip(tr("Hinweise zum Bearbeiten & Eingeben von Harmonien"));
    // Taken while the labels still hold the placeholders; once updateGui has written a hint, the
    // label no longer has them and new colours could not be inserted.
    m_hint1Template = m_form->lbHint1->text();
    m_hint2Template = m_form->lbHint2->text();
    Gui* gui = Gui::instance();
    if (IconManager* icons = gui ? gui->iconManager() : nullptr)
        m_form->buHelp->setIcon(icons->icon(QStringLiteral("helpField")));
    connect(m_form->buHelp, &QToolButton::clicked, this, &HarmonyInputWidget::on_buHelp);
    updateGui(nullptr, -1);
}

HarmonyInputWidget::~HarmonyInputWidget() = default;

QLabel* HarmonyInputWidget::hint1Label() const
{
    return m_form->lbHint1;
}

QLabel* HarmonyInputWidget::hint2Label() const
{
    return m_form->lbHint2;
}

// Answers with the widget's minimumSize property in place of the size the layout would prefer.
QSize HarmonyInputWidget::sizeHint() const
{
    return minimumSize();
}

// The second argument is ignored. A view in another display mode or without a document is still
// remembered, but the panel is hidden and the hints keep their last text.
void HarmonyInputWidget::updateGui(RecogView* view, int)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    if (view->displayMode() != RecogView::DisplayPost || !m_doc) {
        hide();
        return;
    }
    show();
    const VoiceTable& table = m_doc->voiceTable();
    const QVector<QColor>& colors = table.voiceColors();
    const QVector<VoiceValues>& values = table.voiceValues();
    QStringList voiceMarks;
    for (int i = 0; i < table.voiceCount(); ++i) {
        // The list of values may be shorter than the voice count; -1 then matches neither type,
        // and the voice gets no mark.
        const int type = i < values.size() ? values.at(i).type : -1;
        if (type == 2 || type == 3)
            voiceMarks.append(colorMark(colors.value(i)));
    }
    // replace works in place, so it runs on a copy and the template keeps its placeholder for the
    // next update.
    const QString text1 = QString(m_hint1Template).replace(QStringLiteral("_XXX_"), markList(voiceMarks));
    if (m_form->lbHint1->text() != text1)
        m_form->lbHint1->setText(text1);

    QStringList melodyMarks;
    QStringList accMarks;
    for (int s = 0; s < table.staffCount(); ++s) {
        if (!table.isMelodyWithAccStaff(s))
            continue;
        // Both lists grow together, so marks at the same position belong to the same staff: voice
        // 0 gives the melody mark, voice 1 the accompaniment mark. If staves 0 and 2 qualify, each
        // list holds two marks in that order.
        melodyMarks.append(colorMark(colors.value(table.voiceIndex(s, 0))));
        accMarks.append(colorMark(colors.value(table.voiceIndex(s, 1))));
    }
    const QString text2 = QString(m_hint2Template)
                              .replace(QStringLiteral("_XXX_"), markList(melodyMarks))
                              .replace(QStringLiteral("_YYY_"), markList(accMarks));
    if (m_form->lbHint2->text() != text2)
        m_form->lbHint2->setText(text2);
}

void HarmonyInputWidget::on_buHelp()
{
    Gui* gui = Gui::instance();
    // Without a Gui instance or a help manager the click has no effect.
    if (HelpManager* help = gui ? gui->helpManager() : nullptr)
        help->openTarget(QLatin1String(helpTopic("recogAndPostprocessing")));
}
