/*
 * Edits the recognition settings of one voice, found by its index in the document's voice table.
 * updateGui() decides whether the panel shows, and refill() copies the stored values into the
 * controls with their signals blocked. An edit runs the other way: a slot copies the stored
 * values, overwrites its own fields and passes the copy through beginStep(), applyValues() and
 * endStep(). These count nested calls, so a slider drag becomes one undo step and a lone change a
 * step of its own. Switching recognition on or off and folding the panel bypass that path.
 */
#include "panels/VoiceParamsWidget.h"

#include "basics/Rounding.h"
#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "containers/QStackedWidgetX.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "document/VoiceValues.h"
#include "document/VoiceValuesUserData.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpActive.h"
#include "edit/RecogOpSettings.h"
#include "export/AccompPattern.h"
#include "music/MusicIcons.h"
#include "notes/NoteLib.h"
#include "paint/PaintBasics.h"
#include "panels/QuantWidget.h"
#include "panels/RecogSensitivityWidget.h"
#include "popup/PopupWidget.h"
#include "popup/WidgetMenu.h"
#include "recog/RecogInstrPool.h"
#include "panels/RecogInstrSetWidget.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QComboBox>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

VezEdaviv::Switch* newSwitch(QWidget* parent, const char* name, const QString& text)
{
    auto* sw = new VezEdaviv::Switch(parent);
    sw->setObjectName(QLatin1String(name));
    sw->setText(text);
    return sw;
}

QFrame* newLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The frame comes with a vertical layout already installed, so callers fetch it through layout()
// and add to it. Qt refuses a second layout on the same widget, so a frame that needs a row as its
// main layout, such as the one for the lower voice, has to be built by hand.
QFrame* newFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

// Unlike newFrame(), this leaves the widget without a layout, and the caller installs the column
// or row it needs. Besides the pages, it makes the indented containers that refill() hides while
// their switch is off.
QWidget* newContainer(QWidget* parent, const char* name)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align = Qt::AlignLeft)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // The vertical centring is added here, so callers pass a horizontal flag only. A vertical flag
    // from a caller would be combined with this one, not replaced by it.
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// A slider with the labels below it, without spacing, indented.
VezEdaviv::QSliderX* addSliderBlock(QWidget* container, const char* sliderName,
                                    const QVector<QLabel*>& labels)
{
    // The layout is installed on the container itself, so the container must arrive without one.
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(15, 0, 0, 0);
    layout->setSpacing(0);
    auto* slider = new VezEdaviv::QSliderX(container);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    layout->addWidget(slider);
    auto* row = new QHBoxLayout;
    for (int i = 0; i < labels.size(); ++i) {
        // A stretch precedes every label but the first. Two labels therefore sit at the two ends
        // of the slider, and three sit at the left, in the middle and at the right.
        if (i > 0)
            row->addStretch();
        // The callers create the labels without a parent; from here on the container owns and
        // deletes them.
        labels.at(i)->setParent(container);
        row->addWidget(labels.at(i));
    }
    layout->addLayout(row);
    return slider;
}

void fillIntervals(QComboBox* combo)
{
    // The number itself is the item data, and the position is one less: interval 12 is at index
    // 11. The combo therefore has to be set and read through its data, not its index.
    for (int n = 1; n <= 24; ++n)
        combo->addItem(VezEdaviv::NoteLib::transposIntervalName(n, false), n);
}

void fillDurations(QComboBox* combo)
{
    // The data is the denominator, so a larger number means a shorter duration: the fourth item
    // shows 1/8 and carries 8.
    for (int q : { 1, 2, 4, 8, 16, 32 })
        combo->addItem(musicNoteIcon(q), QStringLiteral("1/%1").arg(q), q);
}

QSpinBox* newSpin(QWidget* parent, const char* name, int min, int max)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // Qt clamps setValue() to this range. A stored number outside it is shown as the nearest
    // bound, and a slot that reads the spin box back files that bound.
    spin->setRange(min, max);
    return spin;
}

QComboBox* newCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

// Calls a setter while the widget's signals are blocked, so that showing a stored value does not
// start an edit step. The setters used often belong to a base class, such as QAbstractButton for a
// Switch. Deduction would then find two different types for W, so the calls name the template
// arguments. The blocker restores the previous state when it goes out of scope.
template <typename W, typename V>
void setSilent(W* w, void (W::*setter)(V), V value)
{
    const QSignalBlocker block(w);
    (w->*setter)(value);
}

} // namespace

VoiceParamsWidget::VoiceParamsWidget(int voiceIndex, QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_voiceIndex(voiceIndex)
{
    // The controls must exist before anything below touches them. In the same way the title switch
    // and the instrument widget are created before setTexts() and makeConnections(), which use
    // them.
    setupUi();
    // The panel is folded before the signal is connected, so this first change does not reach
    // on_rubricExpandedChanged().
    setExpanded(false);
    setTitleToolTip(tr("Erkennungseinstellungen für diese Stimme"));
    // The expanded state travels with the voice's user data instead.
    setStateSaved(false);
    connect(this, &VezEdaviv::RubricContentWidget::si_rubricExpandedChanged, this,
            &VoiceParamsWidget::on_rubricExpandedChanged);

    m_chkActive = new VezEdaviv::Switch(this);
    m_chkActive->setObjectName(QStringLiteral("chkActive"));
    connect(m_chkActive, &QAbstractButton::toggled, this, &VoiceParamsWidget::on_chkActive);
    addTitleWidget(m_chkActive, false, false);

    // Created without a parent; adding it to the popup's layout makes the popup its parent. The
    // popup is then wrapped into the menu that on_buInstrSet() opens.
    m_instrSetWidget = new RecogInstrSetWidget;
    m_instrSetWidget->setObjectName(QStringLiteral("instrSetWidget"));
    auto* popup = new VezEdaviv::PopupWidget;
    auto* popupLayout = new QVBoxLayout(popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_instrSetWidget);
    m_instrMenu = VezEdaviv::createWidgetMenu(popup, this);

    setTexts();
    makeConnections();
    // There is no view yet, so this hides the panel and marks it dirty. The first call with a
    // suitable view then fills the form, whatever its change mask says.
    updateGui(nullptr, 255);
}

VoiceParamsWidget::~VoiceParamsWidget() = default;

// ------------------------------------------------------------ form

void VoiceParamsWidget::setupUi()
{
    setObjectName(QStringLiteral("VoiceParamsWidget"));
    setWindowTitle(tr("Form"));
    resize(271, 644);
    Form& f = m_form;
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(newLabel(this, "label_3", tr("Typ:")));
    f.cbType = newCombo(this, "cbType");
    // The items follow typeOrder(), and the type number travels as item data. A position in this
    // combo must not be taken for a type.
    for (int type : VoiceValues::typeOrder())
        f.cbType->addItem(VoiceValues::typeText(type), type);
    header->addWidget(f.cbType, 1);
    f.hfType = new HelpField(this);
    f.hfType->setObjectName(QStringLiteral("hfType"));
    header->addWidget(f.hfType);
    layout->addLayout(header);
    layout->addWidget(newLine(this, "line_4"));

    f.wiStack = new VezEdaviv::QStackedWidgetX(this);
    f.wiStack->setObjectName(QStringLiteral("wiStack"));
    f.wiStack->setSizeFromCurrent(true);
    // The order of these four calls is fixed by the type numbers, because refill() uses the type
    // as the page index: 0 ensemble, 1 singing, 2 accompaniment, 3 accompaniment for a melody. A
    // page inserted in between would shift the ones after it.
    f.wiStack->addWidget(setupEnsemblePage());
    f.wiStack->addWidget(setupSingingPage());
    f.wiStack->addWidget(setupAccPage());
    f.wiStack->addWidget(setupAccForMelPage());
    layout->addWidget(f.wiStack);

    // The list is built only after the four page builders have set the form's pointers; any
    // earlier it would hold pointers that are not yet set. A new control needs a place here to
    // join the keyboard order. The two quantisation widgets are not in the list.
    QWidget* order[] = { f.cbType, f.buInstrSet, f.cbInstrGroup, f.chkChords, f.spChordsMaxTones,
                         f.cbChordsMaxInterval, f.chkChordsOnlyLongDur, f.cbChordsOnlyDurMin, f.chkOct, f.spOctNums,
                         f.chkCharacter, f.slCharactPerc, f.chkVolThreshF, f.slVolThreshF, f.chkQuant,
                         f.chkAccLowerVoice, f.chkSingingOct, f.spSingingOctNums, f.chkSingingVolThreshF,
                         f.slSingingVolThreshF, f.chkSingingDetails, f.slSingingDetails, f.chkSingingQuant,
                         f.cbAccPreset, f.edAccPattern, f.spAccForMelMaxTones, f.cbAccForMelMaxInterval,
                         f.chkAccForMelOnlyLongDur, f.cbAccForMelOnlyDurMin };
    // Chains neighbours in pairs, starting with the type combo and the instrument button, so the
    // loop begins at 1.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QWidget* VoiceParamsWidget::setupEnsemblePage()
{
    Form& f = m_form;
    QWidget* page = newContainer(this, "wiPageEnsemble");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* grid = new QGridLayout;
    f.lbInstrSet = newLabel(page, "lbInstrSet", tr("Klangfarben:"));
    grid->addWidget(f.lbInstrSet, 0, 0);
    f.buInstrSet = new QPushButton(QStringLiteral("PushButton"), page);
    f.buInstrSet->setObjectName(QStringLiteral("buInstrSet"));
    grid->addWidget(f.buInstrSet, 0, 1, 1, 2);
    f.hfInstrSet = new HelpField(page);
    f.hfInstrSet->setObjectName(QStringLiteral("hfInstrSet"));
    grid->addWidget(f.hfInstrSet, 0, 3);
    grid->addWidget(newLabel(page, "label_2", tr("Gruppe:")), 1, 0);
    f.cbInstrGroup = newCombo(page, "cbInstrGroup");
    // The user sees groups 1 to 5, while the stored numbers run from 0 to 4: the item "1" carries
    // 0.
    for (int g = 0; g < 5; ++g)
        f.cbInstrGroup->addItem(QString::number(g + 1), g);
    grid->addWidget(f.cbInstrGroup, 1, 1);
    grid->setColumnStretch(2, 1);
    f.hfInstrGroup = new HelpField(page);
    f.hfInstrGroup->setObjectName(QStringLiteral("hfInstrGroup"));
    grid->addWidget(f.hfInstrGroup, 1, 3);
    layout->addLayout(grid);

    // Chords.
    layout->addWidget(newLine(page, "line"));
    QFrame* chords = newFrame(page, "frame");
    f.chkChords = newSwitch(chords, "chkChords", tr("Akkorde"));
    chords->layout()->addWidget(f.chkChords);
    f.wiChordsContainer = newContainer(chords, "wiChordsContainer");
    auto* chordsLayout = new QVBoxLayout(f.wiChordsContainer);
    chordsLayout->setContentsMargins(15, 0, 0, 0);
    auto* chordsGrid = new QGridLayout;
    chordsGrid->addWidget(newLabel(f.wiChordsContainer, "label_6", tr("Max-Tonzahl:")), 0, 0);
    f.spChordsMaxTones = newSpin(f.wiChordsContainer, "spChordsMaxTones", 2, 10);
    chordsGrid->addWidget(f.spChordsMaxTones, 0, 1);
    chordsGrid->addWidget(newLabel(f.wiChordsContainer, "label_7", tr("Max-Intervall:")), 1, 0);
    f.cbChordsMaxInterval = newCombo(f.wiChordsContainer, "cbChordsMaxInterval");
    fillIntervals(f.cbChordsMaxInterval);
    chordsGrid->addWidget(f.cbChordsMaxInterval, 1, 1);
    chordsLayout->addLayout(chordsGrid);
    auto* longRow = new QHBoxLayout;
    // The switch has no text of its own. The caption is a separate label, so that switch, caption
    // and duration combo read as one sentence in the row. A click on the caption is not a click on
    // the switch.
    f.chkChordsOnlyLongDur = newSwitch(f.wiChordsContainer, "chkChordsOnlyLongDur", QString());
    longRow->addWidget(f.chkChordsOnlyLongDur);
    longRow->addWidget(newLabel(f.wiChordsContainer, "label_8", tr("Nur bei Tönen >=")));
    f.cbChordsOnlyDurMin = newCombo(f.wiChordsContainer, "cbChordsOnlyDurMin");
    fillDurations(f.cbChordsOnlyDurMin);
    longRow->addWidget(f.cbChordsOnlyDurMin);
    longRow->addStretch();
    chordsLayout->addLayout(longRow);
    chords->layout()->addWidget(f.wiChordsContainer);
    layout->addWidget(chords);

    // Octaves (neural methods).
    f.lineOct = newLine(page, "lineOct");
    // This separator is a member of the form because refill() hides it together with its frame.
    // Without that, a hidden block would leave its line behind next to the following one.
    // Separators of blocks that stay visible are not kept.
    layout->addWidget(f.lineOct);
    f.frmOct = newFrame(page, "frmOct");
    f.chkOct = newSwitch(f.frmOct, "chkOct", tr("Oktavierung"));
    f.frmOct->layout()->addWidget(f.chkOct);
    f.wiOctContainer = newContainer(f.frmOct, "wiOctContainer");
    auto* octRow = new QHBoxLayout(f.wiOctContainer);
    octRow->setContentsMargins(15, 0, 0, 0);
    octRow->addWidget(newLabel(f.wiOctContainer, "label_25", tr("Anzahl Oktaven:")));
    f.spOctNums = newSpin(f.wiOctContainer, "spOctNums", -3, 3);
    octRow->addWidget(f.spOctNums);
    octRow->addStretch();
    f.frmOct->layout()->addWidget(f.wiOctContainer);
    layout->addWidget(f.frmOct);

    // Character (older methods).
    f.lineCharacter = newLine(page, "lineCharacter");
    layout->addWidget(f.lineCharacter);
    f.frmCharacter = newFrame(page, "frmCharacter");
    auto* characterRow = new QHBoxLayout;
    f.chkCharacter = newSwitch(f.frmCharacter, "chkCharacter", tr("Spezieller Charakter"));
    characterRow->addWidget(f.chkCharacter);
    characterRow->addStretch();
    f.hfCharacter = new HelpField(f.frmCharacter);
    f.hfCharacter->setObjectName(QStringLiteral("hfCharacter"));
    characterRow->addWidget(f.hfCharacter);
    // QLayout itself has no addLayout(), hence the cast. It holds because newFrame() installs a
    // QVBoxLayout, and it would break if that helper used another layout class.
    static_cast<QVBoxLayout*>(f.frmCharacter->layout())->addLayout(characterRow);
    f.wiCharacterContainer = newContainer(f.frmCharacter, "wiCharacterContainer");
    // The labels run in the direction of the slider: the left end at -9 favours low tones, 0 is
    // neutral, and the right end at 9 favours high tones.
    f.slCharactPerc = addSliderBlock(
        f.wiCharacterContainer, "slCharactPerc",
        { newLabel(nullptr, "label_14", tr("Bass\n(tiefe Töne)"), Qt::AlignLeft),
          newLabel(nullptr, "label_16", tr("neutral\n(laute Töne)"), Qt::AlignHCenter),
          newLabel(nullptr, "label_15", tr("Melodie\n(hohe Töne)"), Qt::AlignRight) });
    f.frmCharacter->layout()->addWidget(f.wiCharacterContainer);
    layout->addWidget(f.frmCharacter);

    // Own threshold (older methods).
    f.lineVolThreshF = newLine(page, "lineVolThreshF");
    layout->addWidget(f.lineVolThreshF);
    f.frmVolThreshF = newFrame(page, "frmVolThreshF");
    f.chkVolThreshF = newSwitch(f.frmVolThreshF, "chkVolThreshF", tr("Spezielle Lautstärkeschwelle"));
    f.frmVolThreshF->layout()->addWidget(f.chkVolThreshF);
    f.wiVolThreshFContainer = newContainer(f.frmVolThreshF, "wiVolThreshFContainer");
    f.slVolThreshF = addSliderBlock(f.wiVolThreshFContainer, "slVolThreshF",
                                    { newLabel(nullptr, "label_4", tr("weniger Töne"), Qt::AlignLeft),
                                      newLabel(nullptr, "label_5", tr("mehr Töne"), Qt::AlignRight) });
    f.frmVolThreshF->layout()->addWidget(f.wiVolThreshFContainer);
    layout->addWidget(f.frmVolThreshF);

    // Own quantisation.
    layout->addWidget(newLine(page, "line_2"));
    QFrame* quant = newFrame(page, "frame_3");
    f.chkQuant = newSwitch(quant, "chkQuant", tr("Spezielle Quantisierung"));
    // The switch stays outside the container, here as in the other blocks. If it were inside,
    // switching it off would hide it too, and the user could not switch it on again.
    quant->layout()->addWidget(f.chkQuant);
    f.wiQuantContainer = newContainer(quant, "wiQuantContainer");
    auto* quantLayout = new QHBoxLayout(f.wiQuantContainer);
    quantLayout->setContentsMargins(15, 0, 0, 0);
    f.wiQuant = new QuantWidget(f.wiQuantContainer);
    f.wiQuant->setObjectName(QStringLiteral("wiQuant"));
    f.wiQuant->setMinimumSize(32, 32);
    quantLayout->addWidget(f.wiQuant);
    quantLayout->addStretch();
    quant->layout()->addWidget(f.wiQuantContainer);
    layout->addWidget(quant);

    // Accompanying lower voice (neural methods).
    f.lineAccLowerVoice = newLine(page, "lineAccLowerVoice");
    layout->addWidget(f.lineAccLowerVoice);
    f.frmAccLowerVoice = new QFrame(page);
    f.frmAccLowerVoice->setObjectName(QStringLiteral("frmAccLowerVoice"));
    auto* lowerRow = new QHBoxLayout(f.frmAccLowerVoice);
    lowerRow->setContentsMargins(0, 0, 0, 0);
    f.chkAccLowerVoice = newSwitch(f.frmAccLowerVoice, "chkAccLowerVoice", tr("Begleitende Unterstimme"));
    lowerRow->addWidget(f.chkAccLowerVoice);
    lowerRow->addStretch();
    f.hfAccLowerVoice = new HelpField(f.frmAccLowerVoice);
    f.hfAccLowerVoice->setObjectName(QStringLiteral("hfAccLowerVoice"));
    lowerRow->addWidget(f.hfAccLowerVoice);
    layout->addWidget(f.frmAccLowerVoice);
    layout->addStretch();

    // One slider step stands for ten units of the stored value, so the 19 positions cover -90 to
    // 90. refill() divides by ten and the value slot multiplies by ten; a change of scale must be
    // made in both places.
    f.slCharactPerc->setRange(-9, 9);
    f.slCharactPerc->setClickMode(1);
    QVector<QSliderXTick> ticks;
    for (int v = -9; v <= 9; ++v) {
        QSliderXTick tick;
        tick.nValue = v;
        tick.bFullLength = false;
        // The neutral position gets a wider, black tick, so that the user can find the middle
        // again. The other 18 ticks are one unit wide and keep the default colour.
        tick.nWidth = v == 0 ? 2 : 1;
        if (v == 0)
            tick.color = QColor(0, 0, 0, 255);
        ticks.append(tick);
    }
    f.slCharactPerc->setTicks(ticks);
    // The singing page passes its threshold slider through the same helper, so both are set up
    // alike and the slots can convert their positions in the same way.
    RecogSensitivityWidget::initVolThreshFSlider(f.slVolThreshF);
    return page;
}

QWidget* VoiceParamsWidget::setupSingingPage()
{
    Form& f = m_form;
    // The blocks resemble those of the ensemble page, but their slots write to singingRecog and
    // singingQuant instead of ensRecog and ensQuant. Changing the type of a voice therefore leaves
    // the settings of the other type in place.
    QWidget* page = newContainer(this, "wiPageSinging");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    QFrame* oct = newFrame(page, "frame_8");
    f.chkSingingOct = newSwitch(oct, "chkSingingOct", tr("Oktavierung"));
    oct->layout()->addWidget(f.chkSingingOct);
    f.wiSingingOctContainer = newContainer(oct, "wiSingingOctContainer");
    auto* octRow = new QHBoxLayout(f.wiSingingOctContainer);
    octRow->setContentsMargins(15, 0, 0, 0);
    octRow->addWidget(newLabel(f.wiSingingOctContainer, "label_24", tr("Anzahl Oktaven:")));
    f.spSingingOctNums = newSpin(f.wiSingingOctContainer, "spSingingOctNums", -3, 3);
    octRow->addWidget(f.spSingingOctNums);
    octRow->addStretch();
    oct->layout()->addWidget(f.wiSingingOctContainer);
    layout->addWidget(oct);

    layout->addWidget(newLine(page, "line_8"));
    QFrame* threshold = newFrame(page, "frame_5");
    f.chkSingingVolThreshF = newSwitch(threshold, "chkSingingVolThreshF", tr("Spezielle Lautstärkeschwelle"));
    threshold->layout()->addWidget(f.chkSingingVolThreshF);
    f.wiSingingVolThreshFContainer = newContainer(threshold, "wiSingingVolThreshFContainer");
    f.slSingingVolThreshF = addSliderBlock(f.wiSingingVolThreshFContainer, "slSingingVolThreshF",
                                           { newLabel(nullptr, "label_17", tr("weniger Töne"), Qt::AlignLeft),
                                             newLabel(nullptr, "label_18", tr("mehr Töne"), Qt::AlignRight) });
    threshold->layout()->addWidget(f.wiSingingVolThreshFContainer);
    layout->addWidget(threshold);

    layout->addWidget(newLine(page, "line_6"));
    QFrame* details = newFrame(page, "frame_7");
    f.chkSingingDetails = newSwitch(details, "chkSingingDetails", tr("Spezielle Details"));
    details->layout()->addWidget(f.chkSingingDetails);
    f.wiSingingDetailsContainer = newContainer(details, "wiSingingDetailsContainer");
    f.slSingingDetails = addSliderBlock(f.wiSingingDetailsContainer, "slSingingDetails",
                                        { newLabel(nullptr, "label_19", tr("nur grobe\nBewegungen"), Qt::AlignLeft),
                                          newLabel(nullptr, "label_20", tr("jedes\nDetail"), Qt::AlignRight) });
    details->layout()->addWidget(f.wiSingingDetailsContainer);
    layout->addWidget(details);

    layout->addWidget(newLine(page, "line_7"));
    QFrame* quant = newFrame(page, "frame_6");
    f.chkSingingQuant = newSwitch(quant, "chkSingingQuant", tr("Spezielle Quantisierung"));
    quant->layout()->addWidget(f.chkSingingQuant);
    f.wiSingingQuantContainer = newContainer(quant, "wiSingingQuantContainer");
    auto* quantLayout = new QHBoxLayout(f.wiSingingQuantContainer);
    quantLayout->setContentsMargins(15, 0, 0, 0);
    f.wiSingingQuant = new QuantWidget(f.wiSingingQuantContainer);
    f.wiSingingQuant->setObjectName(QStringLiteral("wiSingingQuant"));
    f.wiSingingQuant->setMinimumSize(32, 32);
    quantLayout->addWidget(f.wiSingingQuant);
    quantLayout->addStretch();
    quant->layout()->addWidget(f.wiSingingQuantContainer);
    layout->addWidget(quant);
    layout->addStretch();

    RecogSensitivityWidget::initVolThreshFSlider(f.slSingingVolThreshF);
    RecogSensitivityWidget::initDetailsSlider(f.slSingingDetails);
    return page;
}

QWidget* VoiceParamsWidget::setupAccPage()
{
    Form& f = m_form;
    QWidget* page = newContainer(this, "wiPageAcc");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newLabel(page, "label_10", tr("Schema:")));
    auto* grid = new QGridLayout;
    f.cbAccPreset = newCombo(page, "cbAccPreset");
    f.cbAccPreset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int p = 0; p < accompPatternCount; ++p) {
        // A separator goes before each group except the first. Separators take up item positions
        // too, so after the first one the index no longer equals the pattern number, and the data
        // has to be used.
        if (p > 0 && accompPatternStartsGroup(p))
            addComboSeparator(f.cbAccPreset);
        f.cbAccPreset->addItem(accompPatternName(p), p);
    }
    addComboSeparator(f.cbAccPreset);
    // The entry for a custom pattern carries -1, which on_cbAccPreset() takes as "keep the text".
    // Pattern numbers start at 0, so the two cannot be confused.
    f.cbAccPreset->addItem(tr("Individuell"), -1);
    // Must come after the last item: the count at this moment, separators included, becomes the
    // number of rows the list may show without scrolling.
    f.cbAccPreset->setMaxVisibleItems(f.cbAccPreset->count());
    grid->addWidget(f.cbAccPreset, 0, 1);
    f.edAccPattern = new QLineEdit(page);
    f.edAccPattern->setObjectName(QStringLiteral("edAccPattern"));
    grid->addWidget(f.edAccPattern, 1, 1);
    f.hfAcc = new HelpField(page);
    f.hfAcc->setObjectName(QStringLiteral("hfAcc"));
    grid->addWidget(f.hfAcc, 1, 2);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

QWidget* VoiceParamsWidget::setupAccForMelPage()
{
    Form& f = m_form;
    QWidget* page = newContainer(this, "wiPageAccForMel");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(newLabel(page, "label_13", tr("Akkorde (inklusive Melodieton):")));
    QWidget* container = newContainer(page, "wiAccChordsContainer");
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->addWidget(newLabel(container, "label_9", tr("Max-Tonzahl:")), 0, 0);
    // The count includes the melody tone, as the label above says, and may go down to 1, whereas
    // the chords of an ensemble voice start at 2.
    f.spAccForMelMaxTones = newSpin(container, "spAccForMelMaxTones", 1, 10);
    grid->addWidget(f.spAccForMelMaxTones, 0, 1);
    grid->addWidget(newLabel(container, "label_11", tr("Max-Intervall:")), 1, 0);
    f.cbAccForMelMaxInterval = newCombo(container, "cbAccForMelMaxInterval");
    fillIntervals(f.cbAccForMelMaxInterval);
    grid->addWidget(f.cbAccForMelMaxInterval, 1, 1);
    containerLayout->addLayout(grid);
    auto* longRow = new QHBoxLayout;
    f.chkAccForMelOnlyLongDur = newSwitch(container, "chkAccForMelOnlyLongDur", QString());
    longRow->addWidget(f.chkAccForMelOnlyLongDur);
    longRow->addWidget(newLabel(container, "label_12", tr("Nur bei Tönen >=")));
    f.cbAccForMelOnlyDurMin = newCombo(container, "cbAccForMelOnlyDurMin");
    fillDurations(f.cbAccForMelOnlyDurMin);
    longRow->addWidget(f.cbAccForMelOnlyDurMin);
    longRow->addStretch();
    containerLayout->addLayout(longRow);
    layout->addWidget(container);
    layout->addStretch();
    return page;
}

// Sets only tool tips and help texts; captions are set where the controls are built. It reads no
// document state, so one call after setup is enough. The texts are rich text, and their help links
// must keep the form the help fields expect.
void VoiceParamsWidget::setTexts()
{
    Form& f = m_form;
    m_chkActive->setToolTip(
        tr("<p>Erkennung für diese Stimme aktiv?</p><p>Wenn <b>eingeschaltet</b>, werden die Töne dieser Stimme "
           "anhand der aktuellen <b>Erkennungseinstellungen</b> gebildet.</p><p>Sobald Sie einzelne Töne "
           "nachbearbeiten, geht der <b>Schalter aus</b> - das heißt: Die Töne dieser Stimme sind nun unter Ihrer "
           "direkten <b>manuellen Kontrolle</b>.</p><p><b>Wenn Sie den Schalter wieder aktivieren, geht Ihre "
           "Nachbearbeitung der Stimme verloren, und die Töne werden wieder durch die Erkennung ersetzt.</b></p>"));
    f.chkVolThreshF->setToolTip(tr("Andere Lautstärkeschwelle als oben?"));
    f.chkSingingVolThreshF->setToolTip(tr("Andere Lautstärkeschwelle als oben?"));
    f.chkQuant->setToolTip(tr("Andere Quantisierung als oben?"));
    f.chkSingingQuant->setToolTip(tr("Andere Quantisierung als oben?"));
    f.chkSingingDetails->setToolTip(tr("Andere Details als oben?"));
    f.hfType->setHelpText(
        tr("<p>Eine <b>Ensemblestimme</b> versucht die Originaltöne möglichst detailgetreu zu erkennen (<b>'Ton für "
           "Ton'</b>). Bei mehreren Ensemblestimmen werden die Töne automatisch nach Klangfarbe und/oder Tonhöhe auf "
           "die Stimmen aufgeteilt.</p><p>Eine <b>Begleitstimme</b> erkennt das Original nicht 1:1, sondern es "
           "erfolgt eine Aussetzung gemäß der Harmonien und einem rhythmischen Schema (<b>'ganzheitlich'</b>). Das "
           "Ergebnis ist gewöhnlich weniger am Original, aber ggf. spielbarer und beliebig erweiterbar.</p><p><b>"
           "Begleitstimme (für Melodie)</b> ist eine spezielle Begleitstimme, die sich rhythmisch (und "
           "tonhöhenmäßig) an einer Melodie-Oberstimme (Ensemblestimme) in der gleichen Notenzeile orientiert. Sie "
           "eignet sich also als akkordischer Unterbau für eine Melodie.</p><p style='color: gray'><b>Gesangsstimme"
           "</b> ist veraltet und wird nur noch zur Kompatibilität angeboten. Sollte nicht mehr verwendet und durch "
           "Ensemblestimme ersetzt werden.</p><p><a href='help:///voiceType'>Details</a></p>"));
    f.hfInstrSet->setHelpText(tr("<p>Welche Klangfarben (Instrumente in der Originalaufnahme) soll diese Stimme "
                                 "erkennen?</p><p><a href='help:///voiceEnsemble'>Details</a></p>"));
    f.hfInstrGroup->setHelpText(
        tr("<p>Normalerweise sollte hier '1' stehen.</p><p>Durch Angabe weiterer Gruppen können Sie eine <b>"
           "Verdopplung gleicher Töne</b> in verschiedenen Stimmen (Teil-Ensembles) erreichen.</p><p><a "
           "href='help:///voiceEnsemble'>Details</a></p>"));
    f.hfCharacter->setHelpText(
        tr("<p>Wenn Sie <b>Spezieller Charakter</b> aktivieren, können Sie für diese Stimme gezielt festlegen, ob <b>"
           "tiefe oder hohe Töne</b> bevorzugt werden.</p><p>Wenn nicht aktiv, wird der lauteste Ton genommen, bzw. "
           "bei sich tonhöhenmäßig überlappenden Ensemblestimmen werden diese gedanklich 'sortiert' und darüber "
           "entschieden. Die Aktivierung von 'Spezieller Charketer' schließt die Stimme aus der automatischen "
           "Sortierung aus.</p><p><a href='help:///voiceEnsemble'>Details</a></p>"));
    f.hfAccLowerVoice->setHelpText(
        tr("<p>Notiert nur Töne, die tiefer als eine Melodie-Oberstimme in der gleichen Notenzeile sind. Max-Tonzahl "
           "und Max-Intervall zählt inklusive der Töne in der Oberstimme.</p><p><a "
           "href='help:///voiceEnsemble'>Details</a></p>"));
    f.hfAcc->setHelpText(
        tr("<p>Wählen Sie ein fertiges Schema, oder geben Sie ein eigenes ein:<br></p><table cellpadding=3 "
           "cellspacing=0><tr><th align='left'>Kommando</th><th align='left'>Bedeutung</th></tr><tr "
           "bgcolor='#d8d8d8'><td>1, 2, 3, .. 9</td><td>Einzeltöne der Harmonien. 1 = tiefster Ton, 2 = "
           "nächsthöherer Ton usw.</td></tr><tr><td>12, 234, ...</td><td>Akkorde aus mehreren Tönen</td></tr><tr "
           "bgcolor='#d8d8d8'><td>-</td><td>Pause</td></tr><tr><td>D=p/q</td><td>Vorgabe der Akkord- bzw. "
           "Pausendauer. Als Bruch, z.B. 'D=1/8'. Wirkt für alle nachfolgenden Akkorde/Pausen. Standard: "
           "1/4.</td></tr><tr bgcolor='#d8d8d8'><td>NUM=BASE</td><td>Nummerierung der Töne beginnt bei 1 mit dem "
           "<i>Grundton</i>. Standard.</td></tr><tr><td>NUM=MIN</td><td>Nummerierung der Töne beginnt bei 1 mit dem "
           "Harmonieton, der nach der eingestellten unteren Tonhöhengrenze als nächstes kommt.</td></tr><tr "
           "bgcolor='#d8d8d8'><td>NUM=BASS</td><td>Nummerierung der Töne beginnt bei 1 mit dem "
           "<i>Basston</i>.</td></tr><tr><td>NICEBASS=ON</td><td>Unterdrückung von kleinen Intervallen, "
           "insbesondere Terzen, in tiefer Tonlage (das klingt sonst schlecht). Standard.</td></tr><tr "
           "bgcolor='#d8d8d8'><td>NICEBASS=OFF</td><td>Keine solche Unterdrückung</td></tr></table><p>Das Schema "
           "startet am Taktanfang und wird ggf. wiederholt, bis das Taktende erreicht ist.</p><p><a "
           "href='help:///voiceAcc'>Details</a></p>"));
}

void VoiceParamsWidget::makeConnections()
{
    Form& f = m_form;
    using Self = VoiceParamsWidget;
    // Both signals are overloaded in Qt 5, so the int version has to be picked explicitly before
    // it can be connected by pointer.
    const auto comboChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(f.cbType, comboChanged, this, &Self::on_cbType);
    connect(f.buInstrSet, &QPushButton::clicked, this, &Self::on_buInstrSet);
    connect(f.cbInstrGroup, comboChanged, this, &Self::on_instrChanged);
    // The instrument widget and the group combo share one slot, which reads both and files them
    // together.
    connect(m_instrSetWidget, &RecogInstrSetWidget::si_changed, this, &Self::on_instrChanged);
    connect(f.chkChords, &QAbstractButton::toggled, this, &Self::on_chordsChanged);
    connect(f.chkChordsOnlyLongDur, &QAbstractButton::toggled, this, &Self::on_chordsChanged);
    connect(f.spChordsMaxTones, spinChanged, this, &Self::on_chordsChanged);
    connect(f.cbChordsMaxInterval, comboChanged, this, &Self::on_chordsChanged);
    connect(f.cbChordsOnlyDurMin, comboChanged, this, &Self::on_chordsChanged);
    connect(f.chkOct, &QAbstractButton::toggled, this, &Self::on_octChanged);
    connect(f.spOctNums, spinChanged, this, &Self::on_octChanged);
    connect(f.chkCharacter, &QAbstractButton::toggled, this, &Self::on_chkCharacter);
    // Each slider needs three connections. Pressing opens a step, value changes apply to it and
    // releasing closes it. Without the outer pair, each intermediate position of a drag would be
    // committed as an undo step of its own.
    connect(f.slCharactPerc, &VezEdaviv::QSliderX::si_value3Changed, this, &Self::_on_slCharactPerc_value);
    connect(f.slCharactPerc, &QSlider::sliderPressed, this, &Self::_on_slCharactPerc_pressed);
    connect(f.slCharactPerc, &QSlider::sliderReleased, this, &Self::_on_slCharactPerc_released);
    connect(f.chkVolThreshF, &QAbstractButton::toggled, this, &Self::on_chkVolThreshF);
    connect(f.slVolThreshF, &VezEdaviv::QSliderX::si_value3Changed, this, &Self::_on_slVolThreshF_value);
    connect(f.slVolThreshF, &QSlider::sliderPressed, this, &Self::_on_slVolThreshF_pressed);
    connect(f.slVolThreshF, &QSlider::sliderReleased, this, &Self::_on_slVolThreshF_released);
    connect(f.chkQuant, &QAbstractButton::toggled, this, &Self::on_chkQuant);
    connect(f.wiQuant, &QuantWidget::si_quantChanged, this, &Self::on_quantChanged);
    connect(f.chkAccLowerVoice, &QAbstractButton::toggled, this, &Self::on_chkAccLowerVoice);
    connect(f.chkSingingOct, &QAbstractButton::toggled, this, &Self::on_singingOctChanged);
    connect(f.spSingingOctNums, spinChanged, this, &Self::on_singingOctChanged);
    connect(f.chkSingingVolThreshF, &QAbstractButton::toggled, this, &Self::on_chkSingingVolThreshF);
    connect(f.slSingingVolThreshF, &VezEdaviv::QSliderX::si_value3Changed, this,
            &Self::_on_slSingingVolThreshF_value);
    connect(f.slSingingVolThreshF, &QSlider::sliderPressed, this, &Self::_on_slSingingVolThreshF_pressed);
    connect(f.slSingingVolThreshF, &QSlider::sliderReleased, this, &Self::_on_slSingingVolThreshF_released);
    connect(f.chkSingingDetails, &QAbstractButton::toggled, this, &Self::on_chkSingingDetails);
    connect(f.slSingingDetails, &VezEdaviv::QSliderX::si_value3Changed, this, &Self::_on_slSingingDetails_value);
    connect(f.slSingingDetails, &QSlider::sliderPressed, this, &Self::_on_slSingingDetails_pressed);
    connect(f.slSingingDetails, &QSlider::sliderReleased, this, &Self::_on_slSingingDetails_released);
    connect(f.chkSingingQuant, &QAbstractButton::toggled, this, &Self::on_chkSingingQuant);
    connect(f.wiSingingQuant, &QuantWidget::si_quantChanged, this, &Self::on_singingQuantChanged);
    connect(f.cbAccPreset, comboChanged, this, &Self::on_cbAccPreset);
    // textChanged() also fires when the program sets the text, unlike textEdited(). The signal
    // block in refill() is therefore needed to keep a refresh from being filed as an edit.
    connect(f.edAccPattern, &QLineEdit::textChanged, this, &Self::on_accChanged);
    connect(f.spAccForMelMaxTones, spinChanged, this, &Self::on_accForMelChanged);
    connect(f.cbAccForMelMaxInterval, comboChanged, this, &Self::on_accForMelChanged);
    connect(f.cbAccForMelOnlyDurMin, comboChanged, this, &Self::on_accForMelChanged);
    connect(f.chkAccForMelOnlyLongDur, &QAbstractButton::toggled, this, &Self::on_accForMelChanged);
}

// ------------------------------------------------------------ refresh

bool VoiceParamsWidget::hasVoice() const
{
    // Both lengths are checked because the voice count and the list of values are separate, and
    // at() must not be called beyond the end of the list. The panel can outlive its voice when the
    // table shrinks; it then counts as having none.
    return m_doc && m_voiceIndex < m_doc->voiceTable().voiceCount()
        && m_voiceIndex < m_doc->voiceTable().voiceValues().size();
}

VoiceValues VoiceParamsWidget::currentValues() const
{
    // Returns a copy that the slots may change freely; nothing reaches the document before
    // applyValues(). Without a voice it is a default object, which applyValues() then discards.
    return hasVoice() ? m_doc->voiceTable().voiceValues().at(m_voiceIndex) : VoiceValues();
}

void VoiceParamsWidget::updateGui(RecogView* view, int changeMask)
{
    // Without a view or document both pointers are cleared, so a slot that still fires finds no
    // voice and changes nothing.
    if (!view || !view->recogDoc()) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        m_dirty = true;
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    if (view->displayMode() != RecogView::DisplayRecog || !hasVoice()) {
        // A hidden panel skips refreshes, so it is marked dirty. When it shows again it is
        // refilled even if the change mask of that call does not mention the voice table.
        hide();
        m_dirty = true;
        return;
    }
    show();
    // Only bit 16, the voice table, leads to a refill of a clean form. A mask of 8 returns here,
    // while 24 contains the bit and goes on.
    if (!(changeMask & 16) && !m_dirty)
        return;
    refill();
}

void VoiceParamsWidget::refill()
{
    Form& f = m_form;
    const VoiceTable& table = m_doc->voiceTable();
    const VoiceValues v = table.voiceValues().at(m_voiceIndex);
    // The colour list may be shorter than the list of voices; black stands in for a missing entry.
    const QColor c = table.voiceColors().value(m_voiceIndex, QColor(Qt::black));
    // Methods from 4 upwards count as neural. They show the instrument set, the octave block and
    // the lower voice, while methods up to 3 show the character and the own threshold instead. The
    // hidden settings keep their stored values.
    const bool neural = m_doc->recogMethod() > 3;
    const int pool = m_doc->instrPool();

    // Everything the form shows, as one text: an unchanged voice of a
    // changed table keeps its form as it is.
    const QString shownKey = QString::fromUtf8(QJsonDocument(v.toJson(pool, true).toObject()).toJson())
        + QStringLiteral("|%1|%2|%3|%4|%5|%6|%7")
              .arg(table.voiceName(m_voiceIndex), c.name(QColor::HexArgb))
              .arg(int(neural))
              .arg(pool)
              .arg(int(VoiceValuesUserData::fromVariant(v.userData).expanded))
              .arg(m_doc->result().params.volThreshF)
              .arg(quintptr(m_doc.data()));
    // The dirty flag overrides an equal key. on_chkActive() relies on this: there a control has
    // moved while the stored values, and so the key, are the same as before.
    if (!m_dirty && shownKey == m_shownKey)
        return;
    m_shownKey = shownKey;

    setEnabled(v.active);
    m_chkActive->setEnabled(true);
    setTitle(table.voiceName(m_voiceIndex));
    setTitleStyleSheet(QStringLiteral("QLabel { color: %1; padding-left: 0px;}").arg(c.name(QColor::HexArgb)));
    {
        // Blocks the panel's own signals, because setExpanded() would otherwise report the
        // restored state back to on_rubricExpandedChanged().
        const QSignalBlocker block(this);
        setExpanded(VoiceValuesUserData::fromVariant(v.userData).expanded);
    }
    // The class selector keeps the background on the panel itself; a bare rule would pass on to
    // the child widgets.
    const QString background = QStringLiteral("VoiceParamsWidget { background: %1; }")
                                   .arg(blendColorsAlpha(0.1, Qt::white, c, 255).name(QColor::HexArgb));
    // Setting a style sheet makes Qt restyle the widget and its children, so this is skipped when
    // the text has not changed.
    if (styleSheet() != background)
        setStyleSheet(background);

    setSilent<QAbstractButton, bool>(m_chkActive, &QAbstractButton::setChecked, v.active);
    m_chkActive->setBrush(c);
    m_chkActive->setBrushOff(c);
    m_chkActive->update();

    selectComboDataSilent(f.cbType, v.type);
    // Type numbers outside 0 to 3 are clamped: 5 shows the last page and -1 the first. The stored
    // type is not touched.
    f.wiStack->setCurrentIndex(qBound(0, v.type, 3));

    f.lbInstrSet->setVisible(neural);
    f.buInstrSet->setVisible(neural);
    f.hfInstrSet->setVisible(neural);
    f.buInstrSet->setText(InstrRecog_instrSetToString(pool, v.ensRecog.instrSet, true, true));
    {
        // The blocker stops only signals sent by this widget itself. That is enough, since
        // si_changed() is the one connected here.
        const QSignalBlocker block(m_instrSetWidget);
        m_instrSetWidget->setInstrMask(pool, v.ensRecog.instrSet);
    }
    selectComboDataSilent(f.cbInstrGroup, v.ensRecog.instrGroup);

    setSilent<QAbstractButton, bool>(f.chkChords, &QAbstractButton::setChecked, v.ensRecog.chords);
    // The details appear only while their switch is on. The visibility comes from the stored value
    // and not from a handler of the switch, so it is also right after an undo.
    f.wiChordsContainer->setVisible(v.ensRecog.chords);
    setSilent<QSpinBox, int>(f.spChordsMaxTones, &QSpinBox::setValue, v.ensRecog.chordsMaxTones);
    selectComboDataSilent(f.cbChordsMaxInterval, v.ensRecog.chordsMaxInterval);
    setSilent<QAbstractButton, bool>(f.chkChordsOnlyLongDur, &QAbstractButton::setChecked,
                                     v.ensRecog.chordsOnlyLongDur);
    selectComboDataSilent(f.cbChordsOnlyDurMin, v.ensRecog.chordsOnlyDurMin);
    // The duration combo is greyed out instead of hidden, which keeps the row steady while the
    // switch next to it changes.
    f.cbChordsOnlyDurMin->setEnabled(v.ensRecog.chordsOnlyLongDur);

    f.lineOct->setVisible(neural);
    f.frmOct->setVisible(neural);
    setSilent<QAbstractButton, bool>(f.chkOct, &QAbstractButton::setChecked, v.ensRecog.oct);
    f.wiOctContainer->setVisible(neural && v.ensRecog.oct);
    setSilent<QSpinBox, int>(f.spOctNums, &QSpinBox::setValue, v.ensRecog.octNums);

    f.lineCharacter->setVisible(!neural);
    f.frmCharacter->setVisible(!neural);
    setSilent<QAbstractButton, bool>(f.chkCharacter, &QAbstractButton::setChecked, v.ensRecog.character);
    f.wiCharacterContainer->setVisible(!neural && v.ensRecog.character);
    // The reverse of the conversion in the value slot: a stored 70 puts the slider at 7, and
    // moving it there stores 70 again. Values between the tens are rounded to a slider step for
    // display only.
    setSilent<QAbstractSlider, int>(f.slCharactPerc, &QAbstractSlider::setValue,
                                    roundHalfUp(v.ensRecog.charactPerc / 10.0));

    // A negative threshold means that the voice has none of its own. Zero already counts as an own
    // threshold.
    const bool ownThreshold = v.ensRecog.volThreshF >= 0.0;
    f.lineVolThreshF->setVisible(!neural);
    f.frmVolThreshF->setVisible(!neural);
    setSilent<QAbstractButton, bool>(f.chkVolThreshF, &QAbstractButton::setChecked, ownThreshold);
    f.wiVolThreshFContainer->setVisible(!neural && ownThreshold);
    // The slider is left alone when there is no own threshold: the marker -1 would become a
    // negative value in the logarithmic conversion. The slider works with the reciprocal, so a
    // threshold of 0.5 is looked up as 2, and a lower threshold gives a larger value.
    if (ownThreshold)
        setSilent<QAbstractSlider, int>(f.slVolThreshF, &QAbstractSlider::setValue,
                                        f.slVolThreshF->logValueToPos(1.0 / v.ensRecog.volThreshF));

    // A raster of 255 marks a quantisation that is not set, in which case the switch is off and
    // the widget below it is hidden.
    const bool ownQuant = v.ensQuant.raster != 255;
    setSilent<QAbstractButton, bool>(f.chkQuant, &QAbstractButton::setChecked, ownQuant);
    f.wiQuantContainer->setVisible(ownQuant);
    {
        const QSignalBlocker block(f.wiQuant);
        f.wiQuant->setQuant(v.ensQuant);
    }

    f.lineAccLowerVoice->setVisible(neural);
    f.frmAccLowerVoice->setVisible(neural);
    setSilent<QAbstractButton, bool>(f.chkAccLowerVoice, &QAbstractButton::setChecked, v.ensRecog.accLowerVoice);

    setSilent<QAbstractButton, bool>(f.chkSingingOct, &QAbstractButton::setChecked, v.singingRecog.oct);
    f.wiSingingOctContainer->setVisible(v.singingRecog.oct);
    setSilent<QSpinBox, int>(f.spSingingOctNums, &QSpinBox::setValue, v.singingRecog.octNums);
    const bool ownSingingThreshold = v.singingRecog.volThreshF >= 0.0;
    setSilent<QAbstractButton, bool>(f.chkSingingVolThreshF, &QAbstractButton::setChecked, ownSingingThreshold);
    f.wiSingingVolThreshFContainer->setVisible(ownSingingThreshold);
    if (ownSingingThreshold)
        setSilent<QAbstractSlider, int>(f.slSingingVolThreshF, &QAbstractSlider::setValue,
                                        f.slSingingVolThreshF->logValueToPos(1.0 / v.singingRecog.volThreshF));
    // Here too a negative number means no own setting. 0 is a valid amount of detail, so the test
    // must include it.
    const bool ownDetails = v.singingRecog.details >= 0;
    setSilent<QAbstractButton, bool>(f.chkSingingDetails, &QAbstractButton::setChecked, ownDetails);
    f.wiSingingDetailsContainer->setVisible(ownDetails);
    if (ownDetails)
        setSilent<QAbstractSlider, int>(f.slSingingDetails, &QAbstractSlider::setValue, v.singingRecog.details);
    const bool ownSingingQuant = v.singingQuant.raster != 255;
    setSilent<QAbstractButton, bool>(f.chkSingingQuant, &QAbstractButton::setChecked, ownSingingQuant);
    f.wiSingingQuantContainer->setVisible(ownSingingQuant);
    {
        const QSignalBlocker block(f.wiSingingQuant);
        f.wiSingingQuant->setQuant(v.singingQuant);
    }

    // The chosen preset is not stored anywhere. It is worked out from the pattern text, so the
    // combo follows when the text is typed by hand or restored by an undo.
    selectComboDataSilent(f.cbAccPreset, accompPatternType(v.acc));
    // setText() moves the cursor to the end. Without the comparison, a refresh caused by the
    // user's own typing would throw the cursor out of the middle of the pattern.
    if (f.edAccPattern->text() != v.acc)
        setSilent<QLineEdit, const QString&>(f.edAccPattern, &QLineEdit::setText, v.acc);

    setSilent<QSpinBox, int>(f.spAccForMelMaxTones, &QSpinBox::setValue, v.accForMel.maxTones);
    selectComboDataSilent(f.cbAccForMelMaxInterval, v.accForMel.maxInterval);
    setSilent<QAbstractButton, bool>(f.chkAccForMelOnlyLongDur, &QAbstractButton::setChecked,
                                     v.accForMel.onlyLongDur);
    selectComboDataSilent(f.cbAccForMelOnlyDurMin, v.accForMel.onlyDurMin);
    f.cbAccForMelOnlyDurMin->setEnabled(v.accForMel.onlyLongDur);

    // Cleared last, once every control shows the stored state; from now on an equal key is enough
    // to skip the work.
    m_dirty = false;
}

// ------------------------------------------------------------ edit steps

void VoiceParamsWidget::beginStep()
{
    // A step is already open, usually from pressing a slider, so only the depth grows and the
    // running operation is used further. A drag goes from 1 to 2 and back to 1 for each value, and
    // to 0 on release.
    if (m_stepDepth > 0) {
        ++m_stepDepth;
        return;
    }
    // If no step can be opened, the depth stays 0. The matching calls of applyValues() and
    // endStep() then do nothing, so callers need not check for success.
    if (!m_doc || !m_view || !m_doc->editor())
        return;
    // The selection is taken here, at the start of the step, because applyValues() replaces the
    // one in the view.
    m_stepOp = new RecogOpVoiceTabValuesDrag(m_doc, m_view->selection());
    m_doc->editor()->beginOp(m_stepOp);
    m_stepDepth = 1;
}

void VoiceParamsWidget::applyValues(const VoiceValues& values)
{
    // Besides an open step, the voice must still exist: the table can have changed since the step
    // began, and the index is used for writing below.
    if (m_stepDepth <= 0 || !m_stepOp || !hasVoice() || !m_view)
        return;
    // The operation takes the values of the whole table, so the current list is copied and just
    // the entry of this voice is exchanged. The other voices go in as they are.
    QVector<VoiceValues> all = m_doc->voiceTable().voiceValues();
    all[m_voiceIndex] = values;
    // Tells the editor whether the values differ from what was there, so that a repeated slider
    // value can be passed on as no change.
    const bool changed = m_stepOp->setNew(all);
    RecogSel sel;
    m_doc->editor()->updateOp(changed, &sel);
    // The view gets a fresh, default selection after each application, even when nothing changed.
    // The earlier one refers to tones that a new recognition may replace.
    m_view->setSelection(RecogSel(), true, 127);
}

void VoiceParamsWidget::endStep(const QString& text)
{
    if (m_stepDepth <= 0)
        return;
    // Only the outermost call goes on to commit, and its text names the undo step. The texts
    // passed by inner calls are dropped, which is why the slot for a slider's values and the one
    // for its release use the same text.
    if (--m_stepDepth > 0)
        return;
    // Dropped before the commit, so applyValues() can no longer reach the operation. The depth is
    // already 0 here even if the document has gone meanwhile, in which case nothing is committed
    // and the next step can start normally.
    m_stepOp = nullptr;
    if (m_doc && m_doc->editor())
        m_doc->editor()->commitOp(text);
}

void VoiceParamsWidget::fileValues(const VoiceValues& values, const QString& text)
{
    // The path for controls that change at once, such as switches and combos. If a slider step
    // happens to be open, the call nests into it and the change becomes part of that step.
    beginStep();
    applyValues(values);
    endStep(text);
}

void VoiceParamsWidget::showInfo(const QString& text)
{
    // Without a Gui instance the message is dropped silently; it is only feedback and the edit
    // does not depend on it.
    if (Gui* gui = Gui::instance())
        gui->showInfo(text);
}

// ------------------------------------------------------------ slots

void VoiceParamsWidget::on_rubricExpandedChanged(bool bExpanded)
{
    if (!hasVoice())
        return;
    // The panel's own state, not the document's content: no step, no signal.
    QVariant& userData = m_doc->voiceTable().voiceValues()[m_voiceIndex].userData;
    // The type test is what makes the cast below valid. Writing through data() changes the flag in
    // place and keeps the other content of the user data.
    if (userData.userType() == qMetaTypeId<VoiceValuesUserData>()) {
        static_cast<VoiceValuesUserData*>(userData.data())->expanded = bExpanded;
    } else {
        // The variant is empty or holds another type. fromVariant() supplies a starting object,
        // and the result replaces the variant, so later calls take the branch above.
        VoiceValuesUserData data = VoiceValuesUserData::fromVariant(userData);
        data.expanded = bExpanded;
        userData = QVariant::fromValue(data);
    }
}

void VoiceParamsWidget::on_chkActive(bool bChecked)
{
    if (!m_view || !hasVoice())
        return;
    // Kept by value, because both the refill and the warning below can lead to changes in the view
    // before the operation is built.
    const RecogSel sel = m_view->selection();
    // The switch goes back to the stored state: a full refill.
    if (!m_doc->canSetVoiceActive(sel, m_voiceIndex, bChecked)) {
        // The click has already moved the switch, but the stored values are as before. Without the
        // dirty flag, refill() would see an equal key and leave the switch in the wrong position.
        m_dirty = true;
        updateGui(m_view, 255);
        return;
    }
    if (bChecked) {
        // The switch is put back to off before the question is asked. It shows the true state
        // while the dialog is open, and a cancel needs no further work. Switching off loses no
        // edits and is not asked about.
        m_dirty = true;
        updateGui(m_view, 255);
        // The warning runs its own event loop: the panel, its view or the
        // document may go meanwhile.
        QPointer<VoiceParamsWidget> self(this);
        // Remembers which document the question was about; comparing it with m_doc afterwards also
        // catches a panel that now shows a different document.
        QPointer<RecogDoc> doc(m_doc);
        Gui* gui = Gui::instance();
        // The dialog belongs to the main window if there is one, so it does not depend on the
        // panel, which may be deleted while the dialog is open.
        QWidget* parent = gui && gui->mainWindow() ? static_cast<QWidget*>(gui->mainWindow()) : this;
        const int answer = showWarning(
            parent, tr("Erkennung aktivieren"),
            tr("<p>Durch Einschalten der Erkennung wird Ihre Nachbearbeitung dieser Stimme überschrieben.</p><p><a "
               "href='help:///recogAndPostprocessing'>Details</a></p>"),
            QString(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        // self is tested first, since the other tests read members of the panel. If anything has
        // changed, the answer no longer fits and is ignored, even if it was Ok.
        if (!self || !doc || self->m_doc != doc || !self->m_view || !self->hasVoice())
            return;
        if (answer != QMessageBox::Ok)
            return;
    }
    // Starts as the old selection and is passed by address, so the editor can replace it with one
    // that fits the new tones.
    RecogSel after = sel;
    auto* op = new RecogOpVoiceTabActive(m_doc, sel, m_voiceIndex, bChecked);
    m_doc->editor()->execOpChanged(op, bChecked ? tr("Erkennung anschalten") : tr("Erkennung ausschalten"), &after);
    // Tested again because running the operation notifies others, and the view pointer becomes
    // null by itself if the view is deleted.
    if (m_view)
        m_view->setSelection(after, true, 127);
}

void VoiceParamsWidget::on_cbType()
{
    VoiceValues v = currentValues();
    // The stored type is the fallback when the combo has no usable entry, so such a signal does
    // not alter the type. The other combos are read in the same way.
    v.type = getComboData(m_form.cbType, v.type).toInt();
    fileValues(v, tr("Stimmentyp"));
}

void VoiceParamsWidget::on_buInstrSet()
{
    // The instrument menu is created once in the constructor and reused. Its choices arrive
    // through si_changed() of the widget inside, not as a result of the menu.
    if (auto* menu = qobject_cast<QMenu*>(m_instrMenu))
        execMenu(m_form.buInstrSet, menu);
}

void VoiceParamsWidget::on_instrChanged()
{
    // Both controls are read whichever one sent the signal. This works because refill() has put
    // the stored value into the other one, so it is written back as it was.
    VoiceValues v = currentValues();
    v.ensRecog.instrSet = m_instrSetWidget->instrMask();
    v.ensRecog.instrGroup = getComboData(m_form.cbInstrGroup, v.ensRecog.instrGroup).toInt();
    fileValues(v, tr("Klangfarben / Gruppe"));
}

void VoiceParamsWidget::on_chordsChanged()
{
    const Form& f = m_form;
    // Five controls lead here, and all five are read each time. Starting from the stored values
    // keeps the fields that this block does not show.
    VoiceValues v = currentValues();
    v.ensRecog.chords = f.chkChords->isChecked();
    v.ensRecog.chordsMaxTones = f.spChordsMaxTones->value();
    v.ensRecog.chordsMaxInterval = getComboData(f.cbChordsMaxInterval, v.ensRecog.chordsMaxInterval).toInt();
    v.ensRecog.chordsOnlyLongDur = f.chkChordsOnlyLongDur->isChecked();
    v.ensRecog.chordsOnlyDurMin = getComboData(f.cbChordsOnlyDurMin, v.ensRecog.chordsOnlyDurMin).toInt();
    fileValues(v, tr("Akkorde"));
}

void VoiceParamsWidget::on_octChanged()
{
    VoiceValues v = currentValues();
    v.ensRecog.oct = m_form.chkOct->isChecked();
    v.ensRecog.octNums = m_form.spOctNums->value();
    fileValues(v, tr("Oktavierung"));
}

void VoiceParamsWidget::on_chkCharacter(bool bChecked)
{
    // The slider position is not reset with the switch: charactPerc keeps its stored value and
    // shows again when the character is switched back on.
    VoiceValues v = currentValues();
    v.ensRecog.character = bChecked;
    fileValues(v, tr("Spezieller Charakter"));
}

void VoiceParamsWidget::_on_slCharactPerc_value(int nValue)
{
    VoiceValues v = currentValues();
    // Slider position 7 is stored as 70; refill() divides by ten again.
    v.ensRecog.charactPerc = nValue * 10;
    // Within a drag this only raises the depth from 1 to 2, and endStep() brings it back to 1.
    // With the keyboard or wheel there was no press, so the same three calls open, fill and commit
    // a complete step.
    beginStep();
    applyValues(v);
    showInfo(tr("Charakter: %1").arg(nValue));
    endStep(tr("Charakter"));
}

void VoiceParamsWidget::_on_slCharactPerc_pressed()
{
    beginStep();
}

void VoiceParamsWidget::_on_slCharactPerc_released()
{
    // Closes the step opened by the press. If the press could not open one, the depth is 0 and
    // this does nothing.
    endStep(tr("Charakter"));
}

void VoiceParamsWidget::on_chkVolThreshF(bool bChecked)
{
    if (!m_doc)
        return;
    VoiceValues v = currentValues();
    // Starts with the document's own threshold, so switching this on does not yet change the
    // level; only moving the slider does. Switching off stores -1, the marker that refill() tests
    // for.
    v.ensRecog.volThreshF = bChecked ? m_doc->result().params.volThreshF : -1.0;
    fileValues(v, tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::_on_slVolThreshF_value(int nValue)
{
    VoiceValues v = currentValues();
    // The slider's logarithmic value is the reciprocal of the threshold: 2 is stored as 0.5.
    // Moving towards "mehr Töne" therefore lowers the threshold. refill() uses the inverse, and
    // the two must stay in step.
    v.ensRecog.volThreshF = 1.0 / m_form.slVolThreshF->posToLogValue(nValue);
    beginStep();
    applyValues(v);
    // The message shows the slider position, not the stored threshold.
    showInfo(tr("Lautstärkeschwelle: %1%").arg(nValue));
    endStep(tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::_on_slVolThreshF_pressed()
{
    beginStep();
}

void VoiceParamsWidget::_on_slVolThreshF_released()
{
    endStep(tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::on_chkQuant(bool bChecked)
{
    if (!m_doc)
        return;
    VoiceValues v = currentValues();
    // Switching on copies the document's quantisation as a starting point. From then on it is
    // independent, and later changes to the document's setting do not reach this voice.
    if (bChecked)
        v.ensQuant = m_doc->result().quant;
    else
        v.ensQuant.setUndefined();
    fileValues(v, tr("Quantisierung"));
}

void VoiceParamsWidget::on_quantChanged(const CQuantSettings& quant)
{
    VoiceValues v = currentValues();
    // The widget delivers complete settings, so the stored ones are replaced as a whole and not
    // field by field.
    v.ensQuant = quant;
    fileValues(v, tr("Quantisierung"));
}

void VoiceParamsWidget::on_chkAccLowerVoice(bool bChecked)
{
    VoiceValues v = currentValues();
    v.ensRecog.accLowerVoice = bChecked;
    fileValues(v, tr("Begleitende Unterstimme"));
}

void VoiceParamsWidget::on_singingOctChanged()
{
    VoiceValues v = currentValues();
    v.singingRecog.oct = m_form.chkSingingOct->isChecked();
    v.singingRecog.octNums = m_form.spSingingOctNums->value();
    fileValues(v, tr("Oktavierung"));
}

void VoiceParamsWidget::on_chkSingingVolThreshF(bool bChecked)
{
    if (!m_doc)
        return;
    VoiceValues v = currentValues();
    // The instruments threshold, also for a singing voice.
    v.singingRecog.volThreshF = bChecked ? m_doc->result().params.volThreshF : -1.0;
    fileValues(v, tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::_on_slSingingVolThreshF_value(int nValue)
{
    VoiceValues v = currentValues();
    // The same reciprocal as for the ensemble threshold, but stored in the singing settings, so
    // the two thresholds of a voice do not affect each other.
    v.singingRecog.volThreshF = 1.0 / m_form.slSingingVolThreshF->posToLogValue(nValue);
    beginStep();
    applyValues(v);
    showInfo(tr("Lautstärkeschwelle: %1%").arg(nValue));
    endStep(tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::_on_slSingingVolThreshF_pressed()
{
    beginStep();
}

void VoiceParamsWidget::_on_slSingingVolThreshF_released()
{
    endStep(tr("Lautstärkeschwelle"));
}

void VoiceParamsWidget::on_chkSingingDetails(bool bChecked)
{
    if (!m_doc)
        return;
    VoiceValues v = currentValues();
    // The document's sharpness is the starting value for the details of this voice, and -1 marks
    // that it has none of its own.
    v.singingRecog.details = bChecked ? m_doc->result().params.sharpness : -1;
    fileValues(v, tr("Details"));
}

void VoiceParamsWidget::_on_slSingingDetails_value(int nValue)
{
    VoiceValues v = currentValues();
    v.singingRecog.details = nValue;
    beginStep();
    applyValues(v);
    // The stored number is the raw slider position; only the message is shifted by 20. Position 25
    // is announced as 5, and position 20 as 0.
    showInfo(tr("Details: %1").arg(nValue - 20));
    endStep(tr("Details"));
}

void VoiceParamsWidget::_on_slSingingDetails_pressed()
{
    beginStep();
}

void VoiceParamsWidget::_on_slSingingDetails_released()
{
    endStep(tr("Details"));
}

void VoiceParamsWidget::on_chkSingingQuant(bool bChecked)
{
    if (!m_doc)
        return;
    VoiceValues v = currentValues();
    if (bChecked)
        v.singingQuant = m_doc->result().quant;
    else
        v.singingQuant.setUndefined();
    fileValues(v, tr("Quantisierung"));
}

void VoiceParamsWidget::on_singingQuantChanged(const CQuantSettings& quant)
{
    VoiceValues v = currentValues();
    v.singingQuant = quant;
    fileValues(v, tr("Quantisierung"));
}

void VoiceParamsWidget::on_cbAccPreset()
{
    const int preset = getComboData(m_form.cbAccPreset, -1).toInt();
    if (preset < 0)
        return;
    VoiceValues v = currentValues();
    accompPatternText(preset, v.acc);
    fileValues(v, tr("Begleitstimme (Vorgabe)"));
}

void VoiceParamsWidget::on_accChanged()
{
    VoiceValues v = currentValues();
    v.acc = m_form.edAccPattern->text();
    fileValues(v, tr("Begleitstimme (Schema)"));
}

void VoiceParamsWidget::on_accForMelChanged()
{
    const Form& f = m_form;
    VoiceValues v = currentValues();
    v.accForMel.maxTones = f.spAccForMelMaxTones->value();
    v.accForMel.maxInterval = getComboData(f.cbAccForMelMaxInterval, v.accForMel.maxInterval).toInt();
    v.accForMel.onlyLongDur = f.chkAccForMelOnlyLongDur->isChecked();
    v.accForMel.onlyDurMin = getComboData(f.cbAccForMelOnlyDurMin, v.accForMel.onlyDurMin).toInt();
    fileValues(v, tr("Begleitstimme (für Melodie)"));
}
