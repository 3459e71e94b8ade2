/*
 * Offers two switches that turn graphical aids of the bound view on and off. updateGui binds the
 * view, shows the panel only in the DisplayBeats mode and then copies the view's settings into the
 * switches. A toggle by the user goes back through the slots, which change one field of the view's
 * settings. Until a view is bound the panel is hidden and the slots do nothing.
 */
#include "panels/BeatHelperWidget.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "settings/RecogViewSettings.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

// Holds plain pointers only; the widgets belong to their Qt parent, so destroying the Form deletes
// none of them.
struct BeatHelperWidget::Form
{
    VezEdaviv::Switch* chkMusicAccents = nullptr;
    HelpField* hfMusicAccents = nullptr;
    VezEdaviv::Switch* chkTempoCurve = nullptr;
    HelpField* hfTempoCurve = nullptr;

    // Builds a switch on the left and its help field on the right, pushed apart by the expanding
    // spacer, and returns both through the reference parameters.
    static void row(QWidget* w, QVBoxLayout* column, VezEdaviv::Switch*& sw, const char* swName, const QString& text,
                    HelpField*& help, const char* helpName)
    {
        auto* r = new QHBoxLayout;
        sw = new VezEdaviv::Switch(w);
        sw->setObjectName(QLatin1String(swName));
        sw->setText(text);
        r->addWidget(sw);
        r->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        help = new HelpField(w);
        help->setObjectName(QLatin1String(helpName));
        help->setMinimumSize(16, 16);
        r->addWidget(help);
        column->addLayout(r);
    }

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("BeatHelperWidget"));
        w->setWindowTitle(BeatHelperWidget::tr("Form"));
        w->resize(173, 62);
        auto* column = new QVBoxLayout(w);
        row(w, column, chkMusicAccents, "chkMusicAccents", BeatHelperWidget::tr("Musikalische Akzente"),
            hfMusicAccents, "hfMusicAccents");
        row(w, column, chkTempoCurve, "chkTempoCurve", BeatHelperWidget::tr("Tempokurve"), hfTempoCurve,
            "hfTempoCurve");
    }
};

BeatHelperWidget::BeatHelperWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Grafische Hilfen"));
    setExpanded(false);
    m_form->hfMusicAccents->setHelpText(tr("<p>Zeigt musikalische Akzente an, bei denen sich vermutlich eine "
                                           "Schlaggrenze oder ein Taktstrich befindet</p>"));
    m_form->hfTempoCurve->setHelpText(tr("<p>Zeigt den zeitlichen Tempoverlauf an</p>"));
    connect(m_form->chkMusicAccents, &QAbstractButton::toggled, this, &BeatHelperWidget::on_chkMusicAccents);
    connect(m_form->chkTempoCurve, &QAbstractButton::toggled, this, &BeatHelperWidget::on_chkTempoCurve);
    hide();
}

// Defined here because the unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
BeatHelperWidget::~BeatHelperWidget() = default;

VezEdaviv::Switch* BeatHelperWidget::musicAccentsSwitch() const
{
    return m_form->chkMusicAccents;
}

VezEdaviv::Switch* BeatHelperWidget::tempoCurveSwitch() const
{
    return m_form->chkTempoCurve;
}

void BeatHelperWidget::updateGui(RecogView* view, int)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    const bool shown = view->displayMode() == RecogView::DisplayBeats;
    setVisible(shown);
    // The switches may go stale while the panel is hidden; the next call in the bar-line mode
    // reads the settings afresh.
    if (!shown)
        return;
    const RecogViewSettings s = view->viewSettings();
    // setChecked emits toggled on a change, so without the blockers the slots would write settings
    // into the view in the middle of this update.
    const QSignalBlocker blockAccents(m_form->chkMusicAccents);
    const QSignalBlocker blockCurve(m_form->chkTempoCurve);
    m_form->chkMusicAccents->setChecked(s.musicAccents);
    m_form->chkTempoCurve->setChecked(s.tempoCurve);
}

void BeatHelperWidget::on_chkMusicAccents(bool checked)
{
    if (!m_view)
        return;
    // Works on a fresh copy of all settings, so that writing it back leaves the tempo curve and
    // the rest as they are.
    RecogViewSettings s = m_view->viewSettings();
    s.musicAccents = checked;
    m_view->setViewSettings(s);
}

void BeatHelperWidget::on_chkTempoCurve(bool checked)
{
    if (!m_view)
        return;
    RecogViewSettings s = m_view->viewSettings();
    s.tempoCurve = checked;
    m_view->setViewSettings(s);
}
