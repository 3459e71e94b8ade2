/*
 * Builds a panel for the settings that new tones get and keeps it in step with the current view.
 * The constructor runs setupUi first, because bindActions and the saved key template both need the
 * widgets it creates. From then on updateGui carries the view's state into the panel, and
 * on_cbVoice writes a chosen voice back into the view's selection. m_needsRefill links successive
 * updates: it is set whenever updateGui hides the panel and makes the next visible update rebuild
 * the voice list.
 */
#include "panels/ToneInputWidget.h"

#include "bars/HelpField.h"
#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "frame/ConfigManager.h"
#include "managers/EditManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "tools/PaintTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent is passed separately because the box belongs to no widget yet; it joins the panel's
// layout only with a later addLayout. The panel thus owns the button from the start.
VezEdaviv::ActionToolButton* newToneInputButton(QWidget* parent, QHBoxLayout* box, const char* name)
{
    auto* button = new VezEdaviv::ActionToolButton(parent);
    button->setObjectName(QLatin1String(name));
    box->addWidget(button);
    return button;
}

QLabel* newToneInputLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A negative spacing leaves the layout's default, while 0 removes the gaps, as in the octave,
// duration and accidental rows. The box is returned without a parent, so the caller has to add it
// to a layout, which then owns it.
QHBoxLayout* newToneInputBox(const char* name, int spacing = -1)
{
    auto* box = new QHBoxLayout();
    box->setObjectName(QLatin1String(name));
    if (spacing >= 0)
        box->setSpacing(spacing);
    return box;
}

// Takes up the spare width of a row: widgets added before it stay at the left, and those added
// after it, such as the help fields, move to the right edge. The layout it is added to takes
// ownership.
QSpacerItem* newToneInputStretch()
{
    return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QFrame* newToneInputLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

ToneInputWidget::ToneInputWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    setupUi();
    setTitle(tr("Töne eingeben"));
    setExpanded(true);
    setTitleToolTip(tr("Einstellungen zum Eingeben neuer Töne"));
    Gui* gui = Gui::instance();
    // Without an icon manager the button keeps the "..." text set in retranslateUi.
    if (gui && gui->iconManager())
        m_form.buConfigKeyboard->setIcon(gui->iconManager()->icon(QStringLiteral("config")));
    // qOverload<int> selects the signal that carries the index, which on_cbVoice stores as the
    // voice number. The list is still empty here, so construction sends no voice to a view.
    connect(m_form.cbVoice, qOverload<int>(&QComboBox::currentIndexChanged), this, &ToneInputWidget::on_cbVoice);
    connect(m_form.buConfigKeyboard, &QToolButton::clicked, this, &ToneInputWidget::on_buConfigKeyboard);
    bindActions();
    // Has to run after setupUi, which sets this text, and before the first visible update, which
    // overwrites the label. Read later, the text would no longer contain the _KEYS_ marker.
    m_keysTemplate = m_form.lbInfoKeyboard->text();
    // The panel stays hidden until updateGui gets a view with a document in the post-processing
    // display mode.
    hide();
    m_needsRefill = true;
}

ToneInputWidget::~ToneInputWidget() = default;

void ToneInputWidget::setupUi()
{
    // A name that was set before this call is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ToneInputWidget"));
    resize(254, 272);
    Form& f = m_form;
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.gridLayout = new QGridLayout();
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));

    // Row 0: voice.
    f.label_4 = newToneInputLabel(this, "label_4");
    // Captions go into column 0 of the grid and controls into column 1; the separator lines span
    // both columns.
    f.gridLayout->addWidget(f.label_4, 0, 0);
    f.horizontalLayout_7 = newToneInputBox("horizontalLayout_7");
    f.cbVoice = new QComboBox(this);
    f.cbVoice->setObjectName(QStringLiteral("cbVoice"));
    f.cbVoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f.horizontalLayout_7->addWidget(f.cbVoice);
    f.horizontalLayout_7->addItem(newToneInputStretch());
    f.gridLayout->addLayout(f.horizontalLayout_7, 0, 1);

    // Row 1: octave.
    f.label_3 = newToneInputLabel(this, "label_3");
    f.gridLayout->addWidget(f.label_3, 1, 0);
    f.horizontalLayout_3 = newToneInputBox("horizontalLayout_3", 0);
    f.buOctM2 = newToneInputButton(this, f.horizontalLayout_3, "buOctM2");
    f.buOctM1 = newToneInputButton(this, f.horizontalLayout_3, "buOctM1");
    f.buOct0 = newToneInputButton(this, f.horizontalLayout_3, "buOct0");
    f.buOct1 = newToneInputButton(this, f.horizontalLayout_3, "buOct1");
    f.buOct2 = newToneInputButton(this, f.horizontalLayout_3, "buOct2");
    f.horizontalLayout_3->addItem(newToneInputStretch());
    f.hfOct = new HelpField(this);
    f.hfOct->setObjectName(QStringLiteral("hfOct"));
    f.hfOct->setMinimumSize(16, 16);
    f.horizontalLayout_3->addWidget(f.hfOct);
    f.gridLayout->addLayout(f.horizontalLayout_3, 1, 1);

    f.line_2 = newToneInputLine(this, "line_2");
    f.gridLayout->addWidget(f.line_2, 2, 0, 1, 2);

    // Row 3: duration and dot.
    f.label = newToneInputLabel(this, "label");
    f.gridLayout->addWidget(f.label, 3, 0);
    f.horizontalLayout = newToneInputBox("horizontalLayout", 0);
    f.buDur32 = newToneInputButton(this, f.horizontalLayout, "buDur32");
    f.buDur16 = newToneInputButton(this, f.horizontalLayout, "buDur16");
    f.buDur8 = newToneInputButton(this, f.horizontalLayout, "buDur8");
    f.buDur4 = newToneInputButton(this, f.horizontalLayout, "buDur4");
    f.buDur2 = newToneInputButton(this, f.horizontalLayout, "buDur2");
    f.buDur1 = newToneInputButton(this, f.horizontalLayout, "buDur1");
    // A fixed gap of 5 pixels sets the dot apart from the durations, which otherwise follow each
    // other without spacing.
    f.horizontalLayout->addItem(new QSpacerItem(5, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    f.buDot = newToneInputButton(this, f.horizontalLayout, "buDot");
    f.horizontalLayout->addItem(newToneInputStretch());
    f.gridLayout->addLayout(f.horizontalLayout, 3, 1);

    // Row 4: accidental.
    f.label_2 = newToneInputLabel(this, "label_2");
    f.gridLayout->addWidget(f.label_2, 4, 0);
    f.horizontalLayout_2 = newToneInputBox("horizontalLayout_2", 0);
    f.buAlterM1 = newToneInputButton(this, f.horizontalLayout_2, "buAlterM1");
    f.buAlter0 = newToneInputButton(this, f.horizontalLayout_2, "buAlter0");
    f.buAlter1 = newToneInputButton(this, f.horizontalLayout_2, "buAlter1");
    f.horizontalLayout_2->addItem(newToneInputStretch());
    f.gridLayout->addLayout(f.horizontalLayout_2, 4, 1);

    f.line = newToneInputLine(this, "line");
    f.gridLayout->addWidget(f.line, 5, 0, 1, 2);
    f.verticalLayout->addLayout(f.gridLayout);

    // The guide.
    f.horizontalLayout_4 = newToneInputBox("horizontalLayout_4");
    f.label_5 = newToneInputLabel(this, "label_5");
    f.horizontalLayout_4->addWidget(f.label_5);
    f.horizontalLayout_4->addItem(newToneInputStretch());
    f.verticalLayout->addLayout(f.horizontalLayout_4);
    f.verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    f.horizontalLayout_5 = newToneInputBox("horizontalLayout_5");
    f.label_7 = newToneInputLabel(this, "label_7");
    f.horizontalLayout_5->addWidget(f.label_7);
    f.horizontalLayout_5->addItem(newToneInputStretch());
    f.verticalLayout->addLayout(f.horizontalLayout_5);

    f.horizontalLayout_9 = newToneInputBox("horizontalLayout_9");
    // Indents the mouse instruction by 20 pixels below its caption.
    f.horizontalLayout_9->addItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    f.label_8 = newToneInputLabel(this, "label_8");
    f.horizontalLayout_9->addWidget(f.label_8);
    f.horizontalLayout_9->addItem(newToneInputStretch());
    f.hfMouse = new HelpField(this);
    f.hfMouse->setObjectName(QStringLiteral("hfMouse"));
    f.hfMouse->setMinimumSize(16, 16);
    f.horizontalLayout_9->addWidget(f.hfMouse);
    f.verticalLayout->addLayout(f.horizontalLayout_9);

    f.horizontalLayout_6 = newToneInputBox("horizontalLayout_6");
    f.lbInfoKeyboard = newToneInputLabel(this, "lbInfoKeyboard");
    f.horizontalLayout_6->addWidget(f.lbInfoKeyboard);
    f.buConfigKeyboard = new QToolButton(this);
    f.buConfigKeyboard->setObjectName(QStringLiteral("buConfigKeyboard"));
    f.horizontalLayout_6->addWidget(f.buConfigKeyboard);
    f.horizontalLayout_6->addItem(newToneInputStretch());
    f.verticalLayout->addLayout(f.horizontalLayout_6);

    f.horizontalLayout_8 = newToneInputBox("horizontalLayout_8");
    f.label_6 = newToneInputLabel(this, "label_6");
    f.horizontalLayout_8->addWidget(f.label_6);
    f.buPaste = newToneInputButton(this, f.horizontalLayout_8, "buPaste");
    f.horizontalLayout_8->addItem(newToneInputStretch());
    f.verticalLayout->addLayout(f.horizontalLayout_8);

    QWidget* order[] = { f.cbVoice,  f.buOctM2, f.buOctM1,   f.buOct0,   f.buOct1,   f.buOct2,
                         f.buDur32,  f.buDur16, f.buDur8,    f.buDur4,   f.buDur2,   f.buDur1,
                         f.buDot,    f.buAlterM1, f.buAlter0, f.buAlter1, f.buConfigKeyboard, f.buPaste };
    // Links each widget to its predecessor, so the 18 entries need 17 calls and the loop starts at
    // 1. The Tab key then follows the array from the voice list to the paste button; a new control
    // needs its place in the array to join this chain.
    for (std::size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Comes last because it writes to the labels, buttons and help fields, which must all exist by
    // then.
    retranslateUi();
}

void ToneInputWidget::retranslateUi()
{
    Form& f = m_form;
    setWindowTitle(tr("Form"));
    f.label_4->setText(tr("Stimme:"));
    f.label_3->setText(tr("Oktave:"));
    f.buOctM2->setText(tr("-2"));
    f.buOctM1->setText(tr("-1"));
    f.buOct0->setText(tr("0"));
    f.buOct1->setText(tr("1"));
    f.buOct2->setText(tr("2"));
    f.label->setText(tr("Dauer:"));
    f.buDur32->setText(tr("32"));
    f.buDur16->setText(tr("16"));
    f.buDur8->setText(tr("8"));
    f.buDur4->setText(tr("4"));
    f.buDur2->setText(tr("2"));
    f.buDur1->setText(tr("1"));
    f.buDot->setText(tr("."));
    f.label_2->setText(tr("Alteration:"));
    f.buAlterM1->setText(tr("-1"));
    f.buAlter0->setText(tr("0"));
    f.buAlter1->setText(tr("1"));
    f.label_5->setText(tr("<b>So geht's:</b>"));
    f.label_7->setText(tr(" - Mit der Maus:"));
    f.label_8->setText(tr("Taste [I] gedrückt halten + Mausklick"));
    // _KEYS_ is a marker that updateGui replaces with the configured keys. A translation has to
    // keep it unchanged, or the keys will not appear in the hint.
    f.lbInfoKeyboard->setText(tr(" - Mit der Tastatur: [_KEYS_]"));
    f.buConfigKeyboard->setText(tr("..."));
    f.label_6->setText(tr(" - Aus Zwischenablage"));
    f.buPaste->setText(tr("..."));
    f.hfOct->setHelpText(tr("<p>Eine kurzzeitige Erniedrigung / Erhöhung der Oktave können Sie auch mit den "
                            "<b>Shift-Tasten (links / rechts)</b> bewirken.</p><p><a "
                            "href='help:///prgPagePostprocessing'>Details</a></p>"));
    f.hfMouse->setHelpText(tr("<p>Merkhilfe: I = <b>I</b>nput</p><p>Hinweis: Wenn Sie beim Klicken die Maustaste "
                              "gedrückt lassen, können Sie durch <b>Ziehen</b> sofort die <b>Tondauer</b> des "
                              "eingegebenen Tons ändern.</p><p><a href='help:///toneInput'>Details</a></p>"));
}

// Connects the buttons with the actions of the edit manager. Without a Gui or an edit manager it
// returns early, and the buttons stay in the layout without an action.
void ToneInputWidget::bindActions()
{
    Gui* gui = Gui::instance();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    if (!edit)
        return;
    const Form& f = m_form;
    // Pairs each button with its action index. The durations are listed from 1 to 32 with rising
    // indices 37 to 42, while the row on screen runs from 32 to 1, so a button's position must not
    // be used to derive its index.
    const struct {
        VezEdaviv::ActionToolButton* button;
        int index;
    } bound[] = {
        { f.buOctM2, 32 }, { f.buOctM1, 33 },   { f.buOct0, 34 },   { f.buOct1, 35 },   { f.buOct2, 36 },
        { f.buDur1, 37 },  { f.buDur2, 38 },    { f.buDur4, 39 },   { f.buDur8, 40 },   { f.buDur16, 41 },
        { f.buDur32, 42 }, { f.buDot, 43 },     { f.buAlterM1, 44 }, { f.buAlter0, 45 }, { f.buAlter1, 46 },
        { f.buPaste, EditManager::ActPaste },
    };
    for (const auto& b : bound)
        b.button->setAction(edit->action(b.index));
    // Covers the mirrored action buttons in one pass. buConfigKeyboard is created as a plain
    // QToolButton and therefore is not among them.
    for (VezEdaviv::ActionToolButton* button : findChildren<VezEdaviv::ActionToolButton*>())
        button->setKeepAmpersand(false);
}

void ToneInputWidget::updateGui(RecogView* view, int changeMask)
{
    // Without a view or document both pointers are dropped, so on_cbVoice has nothing to write to.
    if (!view || !view->recogDoc()) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        m_needsRefill = true;
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    // In other display modes the pointers stay current and only the panel hides. Voice-table
    // changes reported meanwhile are not applied to the list, hence the refill mark.
    if (view->displayMode() != RecogView::DisplayPost) {
        hide();
        m_needsRefill = true;
        return;
    }
    show();
    Gui* gui = Gui::instance();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    // Without an edit manager a default configuration supplies the key text.
    const EditManagConfig config = edit ? edit->config() : EditManagConfig();
    const RecogSel sel = view->selection();
    m_form.cbVoice->setEnabled(view->isEditInputActive(false, true));
    // Clearing the list, adding the first entry and setting the index would each emit
    // currentIndexChanged. Unblocked, on_cbVoice would write these interim values, for example
    // index 0 after the first addItem, into the view as the anchor voice. The block lasts until
    // the method returns.
    const QSignalBlocker block(m_form.cbVoice);
    if ((changeMask & 0x10) || m_needsRefill) {
        m_form.cbVoice->clear();
        const VoiceTable& voices = m_doc->voiceTable();
        for (int i = 0; i < voices.voiceCount(); ++i) {
            // A voice without an entry in the colour list gets a black icon.
            const QColor color = voices.voiceColors().value(i, Qt::black);
            m_form.cbVoice->addItem(colorIcon(color), voices.voiceName(i));
        }
    }
    // An anchor voice outside the list leaves no current item.
    m_form.cbVoice->setCurrentIndex(sel.anchorVoice < m_form.cbVoice->count() ? sel.anchorVoice : -1);
    // Replaces the marker in a copy, so m_keysTemplate stays intact and changed keys show up at
    // the next update.
    m_form.lbInfoKeyboard->setText(QString(m_keysTemplate).replace(QLatin1String("_KEYS_"), config.inputScale));
    m_needsRefill = false;
}

void ToneInputWidget::on_cbVoice(int nInd)
{
    // An index of -1 means that the list has no current entry, so there is no voice to store. A
    // choice is also not passed on while ObjManagerInst reports tracking.
    if (!m_view || nInd < 0 || ObjManagerInst::isTracking())
        return;
    // Starts from the view's current selection and changes only the anchor voice, so the marked
    // objects are handed back as they were.
    RecogSel sel = m_view->selection();
    sel.anchorVoice = nInd;
    m_view->setSelection(sel, true, 127);
}

void ToneInputWidget::on_buConfigKeyboard()
{
    Gui* gui = Gui::instance();
    // Without a config manager the click has no effect. The hint label is not touched here; it
    // takes new keys only from updateGui.
    if (ConfigManager* config = gui ? gui->configManager() : nullptr)
        config->execConfigDlg(config->pageInputKeyboard);
}
