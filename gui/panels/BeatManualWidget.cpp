/*
 * Displays a short fixed guide to setting bar lines and beats, with a help field for the longer
 * explanation. All texts are set once in the constructor, and the panel changes nothing in the
 * view or document. updateGui is what drives it afterwards: it remembers the view and its document
 * and shows the panel only in the DisplayBeats mode. Before the first such call the panel stays
 * hidden.
 */
#include "panels/BeatManualWidget.h"

#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

// Keeps the pointers to the child widgets out of the header. It does not own them: they are
// children of the widget passed to setupUi and are deleted with it.
struct BeatManualWidget::Form
{
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    HelpField* hfInfo = nullptr;

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("BeatManualWidget"));
        w->setWindowTitle(BeatManualWidget::tr("Form"));
        w->resize(213, 209);
        auto* column = new QVBoxLayout(w);
        // Creates a label, appends it to the column and returns it for the matching member. The
        // order of the calls below is therefore the order of the steps on screen. Word wrap lets
        // the sentences break to the panel's width instead of forcing the panel to the length of
        // the longest one.
        const auto addLabel = [w, column](const char* name, const QString& text) {
            auto* l = new QLabel(text, w);
            l->setObjectName(QLatin1String(name));
            l->setWordWrap(true);
            column->addWidget(l);
            return l;
        };
        label_4 = addLabel("label_4", BeatManualWidget::tr("Stellen Sie den <b>Takt</b> ein."));
        label_5 = addLabel("label_5", BeatManualWidget::tr("Schränken Sie ggf. den <b>Tempobereich</b> ein."));
        label = addLabel("label",
                         BeatManualWidget::tr("Falls nötig: Sorgen Sie für korrekte Taktstriche und Schläge, indem Sie "
                                              "in der unteren Leiste <b>Schlagmarken</b> setzen."));
        label_2 = addLabel("label_2",
                           BeatManualWidget::tr("Verwenden Sie dafür am einfachsten das <b>Taktschläge-Klopfen</b>."));
        label_3 = addLabel("label_3",
                           BeatManualWidget::tr("Es reicht, wenige Marken zu setzen. Den Rest macht Ondivo."));
        auto* row = new QHBoxLayout;
        hfInfo = new HelpField(w);
        hfInfo->setObjectName(QStringLiteral("hfInfo"));
        hfInfo->setMinimumSize(16, 16);
        row->addWidget(hfInfo);
        // Takes up the rest of the row, so the help field stays at the left edge.
        row->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        column->addLayout(row);
    }
};

BeatManualWidget::BeatManualWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Anleitung"));
    // Starts unfolded, so the guide can be read as soon as the panel is shown.
    setExpanded(true);
    // The adjoining literals form one single string, and that whole string is the key for the
    // translation. Changing even one word makes an existing translation miss, and the German
    // source text appears instead.
    m_form->hfInfo->setHelpText(tr(
        "<html><head><style type='text/css'> p {margin-top: 0.3em; margin-bottom: 0.3em;}</style></head><body>"
        "<h3>Grundlagen</h3><p>Ondivo versucht automatisch, den Tempoverlauf in der Musik zu erkennen, und leitet "
        "daraus <b>Taktstriche</b> und <b>Schläge</b> ab (oberes Fenster 'Tonteppich und Schläge').</p><p>Helfen "
        "Sie Ondivo, indem Sie den <b>Takt</b> einstellen und ggf. einen sinnvollen <b>Tempobereich</b> "
        "vorgeben.</p><p>Wenn das Ergebnis dann noch nicht in Ordnung ist, können Sie Taktstriche und Schläge im "
        "Detail beeinflussen, indem Sie <b>Schlagmarken</b> setzen (untere Leiste).</p><p>Eine Schlagmarke kann "
        "entweder einen Taktstrich oder einen beliebigen Schlag beschreiben (Schlagmarke markieren und "
        "Eigenschaften bearbeiten).</p><p><b>Die von Ihnen gesetzten Schlagmarken führen zu einer Einschränkung "
        "der automatisch berechneten Taktstriche/Schläge, zwingen ihnen also einen neuen Verlauf auf.</b></p><p>Es "
        "reicht daher meistens, wenige unterstützende Marken zu setzen, z.B. je zwei benachbarte "
        "Taktstrich-Marken in der Nähe des Stückanfangs, in der Mitte und am Ende. Den Rest macht Ondivo.</p>"
        "<h3>Schlagmarken setzen</h3><p>Hierzu haben Sie mehrere Möglichkeiten:</p><p>a) "
        "<b>Taktschläge-Klopfen</b> während des Vorspiels</p><p>b) mit der Maus in der "
        "<b>Schlagmarken-Leiste</b> (orientieren Sie sich am Tonteppich und den eingeblendeten Akzenten)</p><p>c) "
        "Ziehen der Taktstriche/Schläge im <b>Tonteppichfenster</b> (dabei werden automatisch neue Schlagmarken "
        "angelegt)</p><h3>Gehen Sie so vor</h3><p>- Stellen Sie den <b>Takt</b> ein.</p><p>- Schränken Sie ggf. "
        "den <b>Tempobereich</b> ein.</p><p>- <b>Kontrollieren</b> Sie per Vorspiel die Taktstriche und Schläge "
        "(Metronom).</p><p>- <b>Bearbeiten</b> Sie die <b>Schlagmarken</b> so lange (siehe a, b, c), bis das "
        "Ergebnis korrekt ist.</p><p style='margin-top: 1em;'><a href='help:///prgPageBarlines'>Handbuch</a></p>"
        "</body></html>"));
    hide();
}

// Must stay in this file, where Form is complete; the unique_ptr could not delete it from the
// header's forward declaration.
BeatManualWidget::~BeatManualWidget() = default;

QSize BeatManualWidget::sizeHint() const
{
    // Reports the widget's minimum size property rather than the size its layout would compute
    // from the wrapped labels, which is what QWidget does by default. Whoever sets a minimum size
    // on this panel thus also changes its preferred size.
    return minimumSize();
}

HelpField* BeatManualWidget::infoField() const
{
    // The field remains owned by this panel, so the pointer is valid only as long as the panel
    // exists.
    return m_form->hfInfo;
}

void BeatManualWidget::updateGui(RecogView* view, int)
{
    // Without a view both pointers are dropped and the panel is hidden whatever mode was shown
    // before.
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    // Evaluated on every call, so a change of the display mode takes effect here only when
    // updateGui is called again. The change mask is ignored, since there is nothing but the
    // visibility to refresh.
    setVisible(view->displayMode() == RecogView::DisplayBeats);
}
