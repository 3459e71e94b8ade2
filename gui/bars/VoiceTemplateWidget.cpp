/*
 * Fills a panel of template choices from the project's voice table and writes the user's choices
 * back to it. updateGui is the only reader: it stores the view and document, reads the table into
 * m_shown and lets the show and fill steps set up the controls with their signals blocked. The
 * slots go the other way: most copy m_shown, change one numbered field and hand the copy to
 * applyTemplate, which normalises it and replaces the voice table if the result differs. m_shown
 * is set only by updateGui, so a choice is judged against the last fill. The sound button alone
 * edits the current table in place of building a template.
 */
#include "bars/VoiceTemplateWidget.h"

#include "app/Kernel.h"
#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogOpVoiceTab.h"
#include "edit/RecogSel.h"
#include "notes/NoteLib.h"
#include "menus/ClefMenu.h"
#include "popup/QMenuX.h"
#include "popup/WidgetMenu.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QSpacerItem>
#include <QStandardItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Plain pointers to the widgets and layouts that setupUi creates. The Qt parents own those
// objects, so destroying a Form frees only the pointers. Nothing here may be dereferenced before
// setupUi has run.
struct VoiceTemplateWidget::Form
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* wiI0 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QLabel* label = nullptr;
    HelpField* hfI0 = nullptr;
    QToolButton* buI0TonePerTone = nullptr;
    QToolButton* buI0Holistic = nullptr;
    QToolButton* buCustom = nullptr;
    QWidget* wiHintRecog = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* lbHintRecog = nullptr;
    HelpField* hfHintRecog = nullptr;
    QGroupBox* grpI2 = nullptr;
    QCheckBox* chkI2OwnStaff = nullptr;
    QCheckBox* chkI2Acc = nullptr;
    QComboBox* cbI4_2 = nullptr;
    HelpField* hfSinging = nullptr;
    QGroupBox* grpI6 = nullptr;
    QCheckBox* chkI6OwnStaff = nullptr;
    QCheckBox* chkI6Acc = nullptr;
    QGroupBox* grpInstr = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr;
    QComboBox* cbI1 = nullptr;
    HelpField* hfI1 = nullptr;
    QWidget* wiSpacer = nullptr;
    QLabel* lbI3 = nullptr;
    QComboBox* cbI3 = nullptr;
    QLabel* lbI5 = nullptr;
    QComboBox* cbI5 = nullptr;
    QCheckBox* chkI2 = nullptr;
    QComboBox* cbI4 = nullptr;
    QWidget* wiSingleVoice = nullptr;
    QGridLayout* gridLayout_7 = nullptr;
    QLabel* label_27 = nullptr;
    QPushButton* buClef = nullptr;
    QLabel* label_28 = nullptr;
    QPushButton* buSound = nullptr;
    QGroupBox* grpInstrReset = nullptr;
    QPushButton* buReset = nullptr;
};

namespace {

// Returns the pointer with its own type, so a widget can be created, named and stored in its Form
// field in one expression.
template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A row of widgets closed by a horizontal spacer.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> widgets)
{
    // The row has no parent yet; it must be passed to addLayout of the enclosing layout, which
    // takes it over.
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The expanding spacer takes up the spare width, which keeps the widgets together at the left.
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

HelpField* helpField(QWidget* parent, const char* name)
{
    auto* field = named(new HelpField(parent, false), name);
    field->setMinimumSize(16, 16);
    return field;
}

// The items of a combo box: one per value with the value as data, the given
// text, and a separator before the values that want one.
template <typename TextFn, typename SeparatorFn>
void fillCombo(QComboBox* combo, const QVector<int>& values, TextFn text, SeparatorFn separatorBefore)
{
    // Clearing, and adding the first item to an empty combo box, changes the current index. The
    // caller must therefore hold a QSignalBlocker on the combo box, or the fill would run the slot
    // that applies a template.
    combo->clear();
    for (int value : values) {
        // A separator takes a row of its own, so rows and positions in values drift apart: values
        // 0, 1, 2 with a separator before 2 put the value 2 in row 3. That is why items are
        // selected and read by their data and not by their row.
        if (separatorBefore(value))
            combo->insertSeparator(combo->count());
        combo->addItem(text(value), value);
    }
    // The count includes the separators, so the popup may show the whole list at once. An empty
    // list still asks for one row.
    combo->setMaxVisibleItems(std::max(1, combo->count()));
}

bool noSeparator(int)
{
    return false;
}

// The combo box makes its popup as wide as its items' texts in its own font;
// an item drawn in a font of its own (a bold section heading) would not fit
// and be drawn squeezed into another text. The popup's list is made wide
// enough for every item in the font it is drawn with, by the room the style
// gives the text of a menu item (the popup draws its items as menu items).
void widenPopupForItemFonts(QComboBox* combo)
{
    int width = 0;
    for (int row = 0; row < combo->count(); ++row) {
        const QString text = combo->itemText(row);
        // Separators have no text and need no width of their own.
        if (text.isEmpty())
            continue;
        const QVariant fontData = combo->itemData(row, Qt::FontRole);
        QStyleOptionMenuItem option;
        option.initFrom(combo);
        // Only items with a font of their own, such as the section headings, carry a font role;
        // the rest are measured in the font of the combo box.
        option.font = fontData.isValid() ? fontData.value<QFont>() : combo->font();
        option.text = text;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NonExclusive;
        option.maxIconWidth = combo->iconSize().width() + 4;
        const QFontMetrics metrics(option.font);
        const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
        // The style adds its margins and the room for check mark and icon to the bare text size,
        // and the widest item wins.
        width = std::max(width, combo->style()->sizeFromContents(QStyle::CT_MenuItem, &option, textSize, combo).width());
    }
    // The view's width includes its frame on the left and right, so the frame is added twice. The
    // minimum is set anew on each call, so it also shrinks when the new items are narrower.
    combo->view()->setMinimumWidth(width + 2 * combo->view()->frameWidth());
}

} // namespace

// setupUi comes first because all that follows uses the Form pointers. The signals are connected
// before the first fill, so even that one relies on the blockers in the fill steps.
VoiceTemplateWidget::VoiceTemplateWidget(QWidget* parent)
    : QWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setupUi();
    Form& f = *m_form;

    m_clefMenu = new ClefMenu(nullptr);
    m_clefPopup = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_clefMenu, this));
    if (auto* menuX = qobject_cast<VezEdaviv::QMenuX*>(m_clefPopup))
        menuX->suppressAdaptGeomOnEachVis();
    connect(m_clefMenu, &ClefMenu::si_closeMenu, m_clefPopup, &QMenu::close);

    for (QComboBox* combo : { f.cbI1, f.cbI3, f.cbI4, f.cbI4_2, f.cbI5 })
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The three scheme buttons all get the width of the widest: hints of 80, 95 and 70 make each
    // one 95 wide. The texts must be set by then, which setupUi has done.
    int width = 0;
    for (QToolButton* button : { f.buI0TonePerTone, f.buI0Holistic, f.buCustom })
        width = std::max(width, button->sizeHint().width());
    for (QToolButton* button : { f.buI0TonePerTone, f.buI0Holistic, f.buCustom }) {
        button->setFixedWidth(width);
        button->setCheckable(true);
    }

    // Buttons and check boxes are connected by clicked, which a setChecked in the code does not
    // emit. The combo boxes use currentIndexChanged, which also fires when the code changes the
    // index, so their fills depend on signal blockers.
    connect(f.buI0TonePerTone, &QToolButton::clicked, this, &VoiceTemplateWidget::on_buI0TonePerTone);
    connect(f.buI0Holistic, &QToolButton::clicked, this, &VoiceTemplateWidget::on_buI0Holistic);
    connect(f.buCustom, &QToolButton::clicked, this, &VoiceTemplateWidget::on_buCustom);
    connect(f.buReset, &QPushButton::clicked, this, &VoiceTemplateWidget::on_buReset);
    // In Qt 5 the signal has an int and a QString overload, so the wanted one must be named. The
    // slots take no argument and read the combo box themselves.
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(f.cbI1, indexChanged, this, &VoiceTemplateWidget::on_cbI1);
    connect(f.cbI3, indexChanged, this, &VoiceTemplateWidget::on_cbI3);
    connect(f.cbI4, indexChanged, this, &VoiceTemplateWidget::on_cbI4);
    connect(f.cbI4_2, indexChanged, this, &VoiceTemplateWidget::on_cbI4_2);
    connect(f.cbI5, indexChanged, this, &VoiceTemplateWidget::on_cbI5);
    connect(f.chkI2, &QCheckBox::clicked, this, &VoiceTemplateWidget::on_chkI2);
    connect(f.chkI2OwnStaff, &QCheckBox::clicked, this, &VoiceTemplateWidget::on_chkGrpI2);
    connect(f.chkI2Acc, &QCheckBox::clicked, this, &VoiceTemplateWidget::on_chkGrpI2);
    connect(f.chkI6OwnStaff, &QCheckBox::clicked, this, &VoiceTemplateWidget::on_chkGrpI6);
    connect(f.chkI6Acc, &QCheckBox::clicked, this, &VoiceTemplateWidget::on_chkGrpI6);
    connect(f.buClef, &QPushButton::clicked, this, &VoiceTemplateWidget::on_buClef);
    connect(f.buSound, &QPushButton::clicked, this, &VoiceTemplateWidget::on_buSound);

    f.hfI0->setHelpText(
        tr("<h3>Ton für Ton</h3><p>Hier wird versucht, das Original möglichst <b>detailgetreu</b> zu "
           "erkennen.</p><p>Die Aufteilung der Töne auf verschiedene Stimmen erfolgt nach <b>Klangfarbe</b> "
           "bzw. bei gleicher Klangfarbe nach <b>Tonhöhe</b> (intelligente Linienbildung).</p>"
           "<h3>Ganzheitlich</h3><p>Hier wird lediglich versucht, die <b>Melodietöne</b> (Gesang, "
           "instrumental) möglichst detailgetreu (Ton für Ton) zu erkennen.</p><p>Die restlichen Stimmen "
           "(<b>Begleitung</b>, <b>Bass</b>) werden aus den erkannten <b>Harmonien</b> unter Verwendung "
           "<b>rhythmischer Muster</b> neu generiert (ausgesetzt) - vergleichbar mit einer Begleitautomatik "
           "eines Keyboards.</p><p>Das Ergebnis ist in der Regel nicht 1:1 am Original, dafür aber ggf. "
           "<b>spielbarer</b> und beliebig <b>erweiterbar</b>.</p><p>Benötigt korrekte "
           "<b>Taktstriche</b>!</p><p><a href='help:///recog'>Details</a></p>"));
    // Starts in the state without a project: scheme buttons disabled, all groups hidden, until the
    // owner binds a view.
    updateGui(nullptr);
}

// Defined here, where Form is a complete type; unique_ptr needs that to delete it, and the header
// only declares the struct.
VoiceTemplateWidget::~VoiceTemplateWidget() = default;

// Builds the widget tree once, without any project data. The order in which the parts are added to
// verticalLayout_2 is their order from top to bottom; updateGui later only shows, hides and fills
// them.
void VoiceTemplateWidget::setupUi()
{
    Form& f = *m_form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VoiceTemplateWidget"));
    setWindowTitle(tr("Form"));
    resize(290, 608);
    f.verticalLayout_2 = named(new QVBoxLayout(this), "verticalLayout_2");
    f.verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    // The recognition scheme.
    f.wiI0 = named(new QWidget(this), "wiI0");
    f.verticalLayout_4 = named(new QVBoxLayout(f.wiI0), "verticalLayout_4");
    f.verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    f.label = named(new QLabel(tr("<b>Erkennungsschema</b>"), f.wiI0), "label");
    f.hfI0 = helpField(f.wiI0, "hfI0");
    f.verticalLayout_4->addLayout(rowOf({ f.label, f.hfI0 }));
    f.buI0TonePerTone = named(new QToolButton(f.wiI0), "buI0TonePerTone");
    f.buI0TonePerTone->setText(tr("Ton für Ton"));
    f.buI0Holistic = named(new QToolButton(f.wiI0), "buI0Holistic");
    f.buI0Holistic->setText(tr("Ganzheitlich"));
    f.buCustom = named(new QToolButton(f.wiI0), "buCustom");
    f.buCustom->setText(tr("Individuell"));
    f.verticalLayout_4->addLayout(rowOf({ f.buI0TonePerTone, f.buI0Holistic, f.buCustom }));
    f.verticalLayout_2->addWidget(f.wiI0);

    // The hint.
    f.wiHintRecog = named(new QWidget(this), "wiHintRecog");
    f.verticalLayout_3 = named(new QVBoxLayout(f.wiHintRecog), "verticalLayout_3");
    f.verticalLayout_3->setContentsMargins(0, 6, 0, 0);
    f.lbHintRecog = named(new QLabel(QStringLiteral("XXX"), f.wiHintRecog), "lbHintRecog");
    f.hfHintRecog = helpField(f.wiHintRecog, "hfHintRecog");
    f.verticalLayout_3->addLayout(rowOf({ f.lbHintRecog, f.hfHintRecog }));
    f.verticalLayout_2->addWidget(f.wiHintRecog);

    // The singing of the pop tone-by-tone scheme.
    f.grpI2 = named(new QGroupBox(tr("Gesang"), this), "grpI2");
    auto* grpI2Layout = new QVBoxLayout(f.grpI2);
    f.chkI2OwnStaff = named(new QCheckBox(tr("In eigener Zeile"), f.grpI2), "chkI2OwnStaff");
    f.chkI2Acc = named(new QCheckBox(tr("In Begleitung integrieren"), f.grpI2), "chkI2Acc");
    f.cbI4_2 = named(new QComboBox(f.grpI2), "cbI4_2");
    f.hfSinging = helpField(f.grpI2, "hfSinging");
    grpI2Layout->addLayout(rowOf({ f.chkI2OwnStaff }));
    grpI2Layout->addLayout(rowOf({ f.chkI2Acc }));
    grpI2Layout->addLayout(rowOf({ f.cbI4_2, f.hfSinging }));
    f.verticalLayout_2->addWidget(f.grpI2);

    // The instrumental melody.
    f.grpI6 = named(new QGroupBox(tr("Instrumentale Melodie"), this), "grpI6");
    auto* grpI6Layout = new QVBoxLayout(f.grpI6);
    f.chkI6OwnStaff = named(new QCheckBox(tr("In eigener Zeile"), f.grpI6), "chkI6OwnStaff");
    f.chkI6Acc = named(new QCheckBox(tr("In Begleitung integrieren"), f.grpI6), "chkI6Acc");
    grpI6Layout->addLayout(rowOf({ f.chkI6OwnStaff }));
    grpI6Layout->addLayout(rowOf({ f.chkI6Acc }));
    f.verticalLayout_2->addWidget(f.grpI6);

    // The ensemble and its options.
    f.grpInstr = named(new QGroupBox(QStringLiteral("XXX"), this), "grpInstr");
    f.verticalLayout_13 = named(new QVBoxLayout(f.grpInstr), "verticalLayout_13");
    f.cbI1 = named(new QComboBox(f.grpInstr), "cbI1");
    f.hfI1 = helpField(f.grpInstr, "hfI1");
    f.verticalLayout_13->addLayout(rowOf({ f.cbI1, f.hfI1 }));
    // A small gap between the ensemble and its options. updateGui hides it when no option follows,
    // so that no empty strip is left.
    f.wiSpacer = named(new QWidget(f.grpInstr), "wiSpacer");
    f.wiSpacer->setFixedHeight(2);
    f.verticalLayout_13->addWidget(f.wiSpacer);
    auto* grid = new QGridLayout;
    f.lbI3 = named(new QLabel(tr("XXX spielt:"), f.grpInstr), "lbI3");
    f.cbI3 = named(new QComboBox(f.grpInstr), "cbI3");
    f.lbI5 = named(new QLabel(tr("YYY:"), f.grpInstr), "lbI5");
    f.cbI5 = named(new QComboBox(f.grpInstr), "cbI5");
    f.chkI2 = named(new QCheckBox(tr("Erkenne Gesang:"), f.grpInstr), "chkI2");
    f.cbI4 = named(new QComboBox(f.grpInstr), "cbI4");
    grid->addWidget(f.lbI3, 0, 0);
    grid->addWidget(f.cbI3, 0, 1);
    grid->addWidget(f.lbI5, 1, 0);
    grid->addWidget(f.cbI5, 1, 1);
    grid->addWidget(f.chkI2, 2, 0);
    grid->addWidget(f.cbI4, 2, 1);
    // The spacer in the third column takes the spare width, so the labels and combo boxes in the
    // first two stay close together.
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    f.verticalLayout_13->addLayout(grid);
    f.wiSingleVoice = named(new QWidget(f.grpInstr), "wiSingleVoice");
    f.gridLayout_7 = named(new QGridLayout(f.wiSingleVoice), "gridLayout_7");
    f.gridLayout_7->setContentsMargins(0, 0, 0, 0);
    f.label_27 = named(new QLabel(tr("Schlüssel:"), f.wiSingleVoice), "label_27");
    f.buClef = named(new QPushButton(QStringLiteral("PushButton"), f.wiSingleVoice), "buClef");
    f.label_28 = named(new QLabel(tr("Klang:"), f.wiSingleVoice), "label_28");
    f.buSound = named(new QPushButton(QStringLiteral("PushButton"), f.wiSingleVoice), "buSound");
    f.gridLayout_7->addWidget(f.label_27, 0, 0);
    f.gridLayout_7->addWidget(f.buClef, 0, 1);
    f.gridLayout_7->addWidget(f.label_28, 1, 0);
    f.gridLayout_7->addWidget(f.buSound, 1, 1);
    f.gridLayout_7->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    f.verticalLayout_13->addWidget(f.wiSingleVoice);
    f.verticalLayout_2->addWidget(f.grpInstr);

    f.grpInstrReset = named(new QGroupBox(tr("Instrumentierung"), this), "grpInstrReset");
    auto* resetLayout = new QVBoxLayout(f.grpInstrReset);
    f.buReset = named(new QPushButton(tr("Zurücksetzen"), f.grpInstrReset), "buReset");
    resetLayout->addLayout(rowOf({ f.buReset }));
    f.verticalLayout_2->addWidget(f.grpInstrReset);
    // The expanding spacer at the end pushes the visible groups to the top when some are hidden.
    f.verticalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The order in which the Tab key visits the controls. Each entry is chained to the one before
    // it, so a new control has to be put in at its place here; the 16 entries make 15 links.
    QWidget* order[] = { f.buI0TonePerTone, f.buI0Holistic, f.buCustom, f.chkI2OwnStaff, f.chkI2Acc, f.cbI4_2,
                         f.chkI6OwnStaff,   f.chkI6Acc,     f.cbI1,     f.cbI3,          f.cbI5,     f.chkI2,
                         f.cbI4,            f.buClef,       f.buSound,  f.buReset };
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void VoiceTemplateWidget::setWizardMode(bool on)
{
    if (on == m_wizardMode)
        return;
    m_wizardMode = on;
    // The wording depends on the mode in several steps, so the whole panel is filled again. With
    // no view bound this leads to the state without a project.
    updateGui(m_view);
}

namespace {

// The template of the project's voice table into shown; false when the
// table is none of the templates.
bool readProjectTemplate(const RecogDoc& doc, const RecogMethodInfo& info, const RecogInstrSet& set,
                         VoiceTabTemplateIndex& shown)
{
    // shown is written even when the function returns false. Its negative scheme then tells
    // showScheme to check the button for the individual setup.
    const VoiceTable& table = doc.voiceTable();
    shown = table.templateIndexOf(info, set);
    if (shown.scheme >= 0)
        return true;
    // One ensemble voice outside the pop set reads as the one-voice
    // template, whatever its clef and sound.
    if (doc.instrPool() == 0 && table.voiceCount() == 1 && !table.voiceValues().isEmpty()
        && table.voiceValues().first().type == VoiceValues::Ensemble) {
        // Only the scheme and the one-voice ensemble, 13, are fixed here; the other fields start
        // from the default index and are left to normalize. updateGui recognises the same 13 and
        // shows the clef and sound controls for it.
        shown = VoiceTabTemplateIndex();
        shown.scheme = 0;
        shown.ensemble = 13;
        shown.normalize(info, set);
        return true;
    }
    return false;
}

} // namespace

// The order matters: view, document and m_shown are set first because the steps read them, and
// some steps read the state of controls that an earlier step has set. May be called at any time
// with the same view to bring the controls back in line with the project.
void VoiceTemplateWidget::updateGui(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogInstrSet set = m_doc ? m_doc->contentInfo().instrSet() : RecogInstrSet();
    const RecogMethodInfo info = m_doc ? m_doc->methodInfo() : RecogMethodInfo();
    m_shown = VoiceTabTemplateIndex();
    const bool recognised = m_doc && readProjectTemplate(*m_doc, info, set, m_shown);

    // Done before the return for a missing project, so the wording follows the mode even while no
    // view is bound.
    showWizardWording();
    if (!m_doc) {
        showNoProject();
        return;
    }
    showScheme();
    showHint(recognised);

    Form& f = *m_form;
    f.grpInstr->setVisible(recognised);
    f.grpInstrReset->hide();
    // A table that matches no template has no ensemble or options to offer, so only the scheme
    // buttons remain.
    if (!recognised) {
        f.grpI2->hide();
        f.grpI6->hide();
        return;
    }
    f.grpInstr->setTitle(m_shown.scheme == 2 ? tr("Begleitensemble") : tr("Instrumentierung"));
    fillEnsembles(info, set);
    // The first argument is the number of the field, as in applyField: 0 scheme, 1 ensemble, 2
    // singing, 3 melody kind, 4 voice range, 5 variant, 6 instrumental melody. The allowed values
    // depend on the other fields of m_shown and on the project, so they are asked for on every
    // fill.
    const QVector<int> singing = m_shown.allowedValues(2, info, set);
    showSinging(singing);
    fillMelodyKinds(m_shown.allowedValues(3, info, set));
    const QVector<int> ranges = m_shown.allowedValues(4, info, set);
    fillVoiceRanges(ranges);
    fillVariants(m_shown.allowedValues(5, info, set));
    const bool singleVoice = m_shown.ensemble == 13;
    showSingleVoice(singleVoice);
    // Asks isHidden and not isVisible, since isVisible is false for every child while the panel
    // itself is not on screen. The steps above must have run, as they set the states read here.
    f.wiSpacer->setVisible(!f.chkI2->isHidden() || !f.cbI3->isHidden() || !f.cbI5->isHidden() || singleVoice);
    showPopSinging(singing, ranges);
    showInstrMelody(m_shown.allowedValues(6, info, set));
}

void VoiceTemplateWidget::showWizardWording()
{
    Form& f = *m_form;
    f.buCustom->setVisible(!m_wizardMode);
    f.hfI1->setHelpText(m_wizardMode ? tr("<p>Zur Festlegung eines eigenen Ensembles wechseln Sie ins "
                                          "Hauptprogramm.</p>")
                                     : QString());
}

void VoiceTemplateWidget::showNoProject()
{
    Form& f = *m_form;
    for (QToolButton* button : { f.buI0TonePerTone, f.buI0Holistic, f.buCustom }) {
        // The blockers last for one turn of the loop, so each button gets its signals back before
        // the next is handled.
        const QSignalBlocker blocker(button);
        button->setEnabled(false);
        button->setChecked(false);
    }
    // The casts give all entries the type QWidget*; a braced list of mixed pointer types would not
    // compile in a range for.
    for (QWidget* w : { f.wiHintRecog, static_cast<QWidget*>(f.grpInstr), static_cast<QWidget*>(f.grpInstrReset),
                        static_cast<QWidget*>(f.grpI2), static_cast<QWidget*>(f.grpI6) })
        w->hide();
}

// The buttons are checkable but not grouped as exclusive, so a click toggles just the clicked one.
// This step is what makes them act as a choice of one: it sets all three from the shown scheme,
// and a negative scheme checks the individual button.
void VoiceTemplateWidget::showScheme()
{
    Form& f = *m_form;
    QToolButton* schemeButtons[] = { f.buI0TonePerTone, f.buI0Holistic, f.buCustom };
    const int scheme = m_shown.scheme;
    const bool checks[] = { VoiceTabTemplateIndex::isTonePerTone(scheme), VoiceTabTemplateIndex::isHolistic(scheme),
                            scheme < 0 };
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker blocker(schemeButtons[i]);
        schemeButtons[i]->setEnabled(true);
        schemeButtons[i]->setChecked(checks[i]);
    }
}

// At most one of the two hints is built: one for the holistic schemes, one for the tone-by-tone
// schemes. An unrecognised table leaves the text empty, which hides the whole row.
void VoiceTemplateWidget::showHint(bool recognised)
{
    Form& f = *m_form;
    const int scheme = m_shown.scheme;
    QString hintTitle = tr("Ergebnis nicht ok?");
    QString hintText;
    if (recognised && VoiceTabTemplateIndex::isHolistic(scheme)) {
        hintText = tr("<p>Wichtig, damit die ganzheitliche Erkennung funktioniert:</p><ul style='margin-left: "
                      "1em; -qt-list-indent:0'>");
        hintText += m_wizardMode ? tr("<li style='margin-bottom: 0.2em'>Sorgen Sie für korrekte "
                                      "<b>Taktstriche</b> (-> Tab 'Taktstriche').</li>")
                                 : tr("<li style='margin-bottom: 0.2em'>Sorgen Sie für korrekte "
                                      "<b>Taktstriche</b> (-> Bearbeiten-Tab 'Taktstriche').</li>");
        hintText += tr("<li style='margin-bottom: 0.2em'>Oft ist es sinnvoll, dort den <b>Tempobereich</b> auf "
                       "ca. 150 bpm zu begrenzen.</li>");
        hintText += m_wizardMode ? tr("<li>Stellen Sie ggf. einen sinnvollen Wert <b>Harmonien pro Takt</b> ein "
                                      "(-> Tab 'Noten').</li>")
                                 : tr("<li>Stellen Sie ggf. einen sinnvollen Wert <b>Harmonien pro Takt</b> ein "
                                      "(-> Bearbeiten-Tab 'Erkennung', dort im Bereich 'Harmonien').</li>");
        // The list is closed properly: a broken end tag can swallow the link.
        hintText += tr("</ul><p><a href='help:///recog'>Details</a></p>");
    }
    if (recognised && hintText.isEmpty() && VoiceTabTemplateIndex::isTonePerTone(scheme)) {
        hintTitle = tr("Zu wenig Töne?");
        hintText = tr("<p>Erhöhen Sie den Regler <b>Lautstärkeschwelle</b> bei <b>Empfindlichkeit</b>.");
        // Ensembles 0 and 1 get this second paragraph as well; with ensemble 13, for example, only
        // the advice on the threshold is shown.
        if (m_shown.ensemble < 2)
            hintText += tr("<p>Probieren Sie auch die Notationen 'Zwei Stimmen pro Zeile', 'Akkordisch (schwer)' "
                           "oder die Instrumentierung 'Klavier vierhändig'.</p>");
    }
    if (!hintText.isEmpty()) {
        f.lbHintRecog->setText(hintTitle);
        f.hfHintRecog->setHelpText(hintText);
    }
    f.wiHintRecog->setVisible(!hintText.isEmpty());
}

// Does its own filling in place of fillCombo because of the headings. A value that starts a
// section and wants a separator yields three rows in this order: heading, separator, the ensemble
// itself.
void VoiceTemplateWidget::fillEnsembles(const RecogMethodInfo& info, const RecogInstrSet& set)
{
    Form& f = *m_form;
    const QSignalBlocker blocker(f.cbI1);
    f.cbI1->clear();
    for (int value : m_shown.allowedValues(1, info, set)) {
        const QString header = VoiceTabTemplateIndex::ensembleSectionText(value, info, set);
        if (!header.isEmpty()) {
            // The heading gets no value as data, so it cannot be mistaken for an ensemble when
            // items are looked up by data, and it is disabled so that the user cannot pick it.
            f.cbI1->addItem(header);
            if (QStandardItem* item = comboItem(f.cbI1, f.cbI1->count() - 1)) {
                item->setEnabled(false);
                item->setBackground(QColor(QStringLiteral("#004d33")));
                item->setForeground(QColor(Qt::white));
                QFont font = item->font();
                font.setWeight(75);
                item->setFont(font);
            }
        }
        if (VoiceTabTemplateIndex::separatorBeforeEnsemble(value))
            f.cbI1->insertSeparator(f.cbI1->count());
        f.cbI1->addItem(VoiceTabTemplateIndex::ensembleText(value), value);
    }
    f.cbI1->setMaxVisibleItems(std::max(1, f.cbI1->count()));
    // Must come after the loop, when all the items and the fonts of the headings are in place.
    widenPopupForItemFonts(f.cbI1);
    selectComboData(f.cbI1, m_shown.ensemble, true);
}

void VoiceTemplateWidget::showSinging(const QVector<int>& singing)
{
    Form& f = *m_form;
    // Scheme 2 offers singing in its own group, see showPopSinging. In the other schemes the box
    // appears only when there is a real choice, that is, at least two allowed values.
    f.chkI2->setVisible(m_shown.scheme != 2 && singing.size() >= 2);
    const QSignalBlocker blocker(f.chkI2);
    // Checked stands for the value 2 of the singing field; on_chkI2 writes 2 or 1 back by the same
    // rule.
    f.chkI2->setChecked(m_shown.singing == 2);
}

void VoiceTemplateWidget::fillMelodyKinds(const QVector<int>& melodyKinds)
{
    Form& f = *m_form;
    // No values, or the single value 0, hide the row. A single other value, such as 3, is shown
    // but disabled, as there is nothing to choose. Two or more values, such as 0 and 1, are shown
    // and can be changed.
    const bool showI3 = melodyKinds.size() >= 2 || (melodyKinds.size() == 1 && melodyKinds.first() != 0);
    f.lbI3->setVisible(showI3);
    f.cbI3->setVisible(showI3);
    f.cbI3->setEnabled(melodyKinds.size() >= 2);
    f.lbI3->setText(m_shown.melodyKindLabel());
    const QSignalBlocker blocker(f.cbI3);
    fillCombo(f.cbI3, melodyKinds, &VoiceTabTemplateIndex::melodyKindText, noSeparator);
    selectComboData(f.cbI3, m_shown.melodyKind, true);
}

void VoiceTemplateWidget::fillVoiceRanges(const QVector<int>& ranges)
{
    Form& f = *m_form;
    // Follows the singing check box, so showSinging has to run first. isHidden also gives the
    // right answer while the panel is not yet on screen.
    f.cbI4->setVisible(!f.chkI2->isHidden());
    f.cbI4->setEnabled(ranges.size() >= 2);
    const QSignalBlocker blocker(f.cbI4);
    fillCombo(f.cbI4, ranges, &VoiceTabTemplateIndex::voiceRangeText, noSeparator);
    selectComboData(f.cbI4, m_shown.voiceRange, true);
}

void VoiceTemplateWidget::fillVariants(const QVector<int>& variants)
{
    Form& f = *m_form;
    // The same rule as for the melody kinds: hidden for nothing or a lone 0, shown but disabled
    // for one other value, open to change from two values on.
    const bool showI5 = variants.size() >= 2 || (variants.size() == 1 && variants.first() != 0);
    f.lbI5->setVisible(showI5);
    f.cbI5->setVisible(showI5);
    f.cbI5->setEnabled(variants.size() >= 2);
    f.lbI5->setText(m_shown.variantLabel());
    const QSignalBlocker blocker(f.cbI5);
    fillCombo(f.cbI5, variants, &VoiceTabTemplateIndex::variantText, &VoiceTabTemplateIndex::separatorBeforeVariant);
    selectComboData(f.cbI5, m_shown.variant, true);
}

void VoiceTemplateWidget::showSingleVoice(bool singleVoice)
{
    Form& f = *m_form;
    f.wiSingleVoice->setVisible(singleVoice);
    if (!singleVoice)
        return;
    // m_doc is set here, since updateGui returns before this step when there is no project.
    const VoiceTable& table = m_doc->voiceTable();
    QString clef;
    if (!table.staffClefs().isEmpty())
        clef = VezEdaviv::NoteLib::clefName(quint8(table.staffClefs().first()));
    f.buClef->setText(clef.isEmpty() ? QStringLiteral("...") : clef);
    QString name;
    QString description;
    // Without a kernel or sound manager the description stays empty and the button shows three
    // dots.
    SoundManager* sound = Kernel::instance() ? Kernel::instance()->soundManager() : nullptr;
    if (sound && table.staffCount() > 0 && !table.voiceSounds().isEmpty())
        sound->soundNames(table.voiceSounds().value(table.voiceIndex(0, 0)), name, description);
    f.buSound->setText(description.isEmpty() ? QStringLiteral("...") : description);
}

void VoiceTemplateWidget::showPopSinging(const QVector<int>& singing, const QVector<int>& ranges)
{
    Form& f = *m_form;
    const int scheme = m_shown.scheme;
    // Scheme 2 is the counterpart of the test in showSinging, so the check box there and this
    // group are never both shown.
    const bool showI2 = scheme == 2 && singing.size() >= 2;
    f.grpI2->setVisible(showI2);
    if (!showI2)
        return;
    {
        const QSignalBlocker own(f.chkI2OwnStaff);
        const QSignalBlocker acc(f.chkI2Acc);
        f.chkI2OwnStaff->setChecked(VoiceTabTemplateIndex::singingOwnStaff(m_shown.singing));
        f.chkI2Acc->setChecked(VoiceTabTemplateIndex::singingIntegrated(m_shown.singing));
    }
    // Has to be set before the help text below, which reads isEnabled: the note on octaves appears
    // only if the range can be changed.
    f.cbI4_2->setEnabled(ranges.size() >= 2);
    {
        const QSignalBlocker blocker(f.cbI4_2);
        fillCombo(f.cbI4_2, ranges, &VoiceTabTemplateIndex::voiceRangeText, noSeparator);
        selectComboData(f.cbI4_2, m_shown.voiceRange, true);
    }
    const bool octaved = VoiceTabTemplateIndex::octavedIntegration(scheme, m_shown.ensemble);
    f.hfSinging->setHelpText(octaved && f.cbI4_2->isEnabled()
                                 ? tr("Tenor- und Basslage werden bei der Integration in die Begleitung "
                                      "oktaviert")
                                 : QString());
}

void VoiceTemplateWidget::showInstrMelody(const QVector<int>& instrMelodies)
{
    Form& f = *m_form;
    const bool showI6 = instrMelodies.size() >= 2;
    f.grpI6->setVisible(showI6);
    if (!showI6)
        return;
    // Both boxes show one field, so they are set together with the signals of both blocked.
    const QSignalBlocker own(f.chkI6OwnStaff);
    const QSignalBlocker acc(f.chkI6Acc);
    f.chkI6OwnStaff->setChecked(VoiceTabTemplateIndex::instrMelodyOwnStaff(m_shown.instrMelody));
    f.chkI6Acc->setChecked(VoiceTabTemplateIndex::instrMelodyIntegrated(m_shown.instrMelody));
}

// The common way into the project for every template choice. If it returns early, nothing is
// changed, no undo step is made and no signal is sent.
void VoiceTemplateWidget::applyTemplate(const VoiceTabTemplateIndex& index, const QString& description)
{
    if (!m_doc || !m_view || !m_doc->edits())
        return;
    VoiceTabTemplateIndex normalised = index;
    normalised.normalize(m_doc->methodInfo(), m_doc->contentInfo().instrSet());
    // Compared only after normalising, so a choice that normalize turns back into the shown
    // template makes no empty undo step.
    if (normalised == m_shown)
        return;
    // The field counts one higher than the argument of the edit: a field value of 2 is passed as
    // 1, and 0 as -1.
    const int voiceRange = normalised.voiceRange - 1;
    RecogSel sel = m_view->selection();
    const VoiceTable table = VoiceTable::templateTable(normalised);
    // m_shown is not updated here; it keeps the old template until updateGui reads the table
    // again.
    m_doc->edits()->setVoiceTable(sel, table, description, voiceRange);
    m_view->setSelection(sel, true, 127);
    emit si_templateChanged();
}

void VoiceTemplateWidget::applyField(int d, int value, const QString& description, bool refresh)
{
    // Starting from the shown template keeps the other choices. When the table was no template,
    // the other fields are -1 and normalize has to settle them.
    VoiceTabTemplateIndex index = m_shown;
    index.setField(d, value);
    applyTemplate(index, description);
    // Needed even when nothing was applied: a click on the scheme already in use unchecks its
    // button, and only this fill checks it again. The combo boxes pass false and keep the picked
    // row until the next updateGui.
    if (refresh)
        updateGui(m_view);
}

void VoiceTemplateWidget::on_buI0TonePerTone()
{
    // An instrument pool other than 0 means the pop set, whose schemes are 2 and 3; the rest use 0
    // and 1. Without a document the choice has no effect, as applyTemplate returns at once.
    const bool pop = m_doc && m_doc->instrPool() != 0;
    applyField(0, pop ? 2 : 0, tr("Vorlage (Erkennung)"), true);
}

void VoiceTemplateWidget::on_buI0Holistic()
{
    const bool pop = m_doc && m_doc->instrPool() != 0;
    applyField(0, pop ? 3 : 1, tr("Vorlage (Erkennung)"), true);
}

void VoiceTemplateWidget::on_buCustom()
{
    // The click has toggled the button, but no template belongs to it. The fill restores the true
    // state before the message opens, so the panel is right while the message is on screen.
    updateGui(m_view);
    showInformation(this, tr("Individuell"),
                    tr("<p>Eine individuelle Einstellug entsteht, indem Sie im unteren Bereich 'Stimmen' Änderungen "
                       "durchführen.</p><p><a href='help:///refRecogVoices'>Details</a></p>"),
                    QString(), QMessageBox::Ok);
}

void VoiceTemplateWidget::on_buReset()
{
    // A default index names no scheme or ensemble, so normalize alone decides which template
    // results.
    applyTemplate(VoiceTabTemplateIndex(), tr("Vorlage (Zurück)"));
}

void VoiceTemplateWidget::on_cbI1()
{
    // The data is missing when no row is current or the row is a heading; the value 0 is used
    // then.
    const QVariant data = m_form->cbI1->currentData();
    applyField(1, data.isValid() ? data.toInt() : 0, tr("Vorlage (Instrumentierung)"), false);
}

void VoiceTemplateWidget::on_cbI3()
{
    applyField(3, m_form->cbI3->currentData().toInt(), tr("Vorlage (Instrumentierung)"), false);
}

void VoiceTemplateWidget::on_cbI4()
{
    applyField(4, m_form->cbI4->currentData().toInt(), tr("Vorlage (Instrumentierung)"), false);
}

void VoiceTemplateWidget::on_cbI4_2()
{
    // Edits the same field as cbI4. The two are shown for different schemes, this one for scheme 2
    // only.
    applyField(4, m_form->cbI4_2->currentData().toInt(), tr("Vorlage (Instrumentierung)"), false);
}

void VoiceTemplateWidget::on_cbI5()
{
    applyField(5, m_form->cbI5->currentData().toInt(), tr("Vorlage (Instrumentierung)"), false);
}

void VoiceTemplateWidget::on_chkI2()
{
    // clicked arrives after the box has changed, so isChecked already gives the new state.
    applyField(2, m_form->chkI2->isChecked() ? 2 : 1, tr("Vorlage (Instrumentierung)"), true);
}

void VoiceTemplateWidget::on_chkGrpI2()
{
    // The two boxes together make one singing value, so both are read whichever was clicked. The
    // fill afterwards sets them to what normalize made of the pair.
    const int singing = VoiceTabTemplateIndex::singingFromChecks(m_form->chkI2OwnStaff->isChecked(),
                                                                 m_form->chkI2Acc->isChecked());
    applyField(2, singing, tr("Vorlage (Gesang)"), true);
}

void VoiceTemplateWidget::on_chkGrpI6()
{
    const int melody = VoiceTabTemplateIndex::instrMelodyFromChecks(m_form->chkI6OwnStaff->isChecked(),
                                                                    m_form->chkI6Acc->isChecked());
    applyField(6, melody, tr("Vorlage (Instr. Melodie)"), true);
}

void VoiceTemplateWidget::on_buClef()
{
    // The menu is given the current view on each opening, because the panel may have been bound to
    // another one since the last time.
    m_clefMenu->setView(m_view, 0);
    execMenu(m_form->buClef, m_clefPopup, true, 1);
}

void VoiceTemplateWidget::on_buSound()
{
    if (!m_doc || !m_view || !m_doc->editor())
        return;
    SoundManager* manager = Kernel::instance() ? Kernel::instance()->soundManager() : nullptr;
    // This reference is good only until the chooser opens. The table is fetched again afterwards,
    // as the project can change while the chooser runs.
    const VoiceTable& current = m_doc->voiceTable();
    if (!manager || current.staffCount() == 0 || current.voiceCount() == 0)
        return;
    const int voice = current.voiceIndex(0, 0);
    ScoreSoundSound sound = current.voiceSounds().value(voice);
    // Works on a local copy of the sound, so a false result leaves the project as it was.
    if (!manager->selectSound(sound, m_form->buSound, false, true))
        return;
    // The chooser ran its own event loop: the project may have gone.
    if (!m_doc || !m_view)
        return;
    VoiceTable table = m_doc->voiceTable();
    if (table.voiceCount() == 0)
        return;
    // The index is worked out again from the fresh table, since the one found before the chooser
    // may no longer fit. Only this voice's sound is changed; the rest of the table is kept.
    table.setSound(table.voiceIndex(0, 0), sound);
    RecogSel sel = m_view->selection();
    // The operation gets the whole changed layout as XML, not just the sound. This path does not
    // go through applyTemplate, so it sends no si_templateChanged.
    auto* op = new RecogOpVoiceTabXml(m_doc, sel, table.layoutXml());
    m_doc->editor()->execOpChanged(op, tr("Klang"), &sel);
    m_view->setSelection(sel, true, 127);
}
