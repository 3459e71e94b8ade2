/*
 * Creates the widgets of three assistant work pages (recognition, notes, bar lines), fills them
 * from the open document and turns the user's changes into edit operations on it. buildRecogPages
 * has to run first because it stores the widget pointers in m_work; setupRecogPages then adds
 * helper objects and connects the signals, and updateRecogPages copies document values into the
 * controls with signals held back. The editing handlers create an operation from the document and
 * the view's selection, pass it to the document's editor and hand the selection back to the view.
 * Sensitivity sliders and the harmonies spin box keep one operation open across nested or repeated
 * changes, tracked by counters.
 */
#include "assistant/MainWidgetLight.h"

#include "analysis/PitchHelpers.h"
#include "bars/FormWidgets.h"
#include "bars/HelpField.h"
#include "menus/TempoRangeMenu.h"
#include "bars/VoiceTemplateWidget.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogOpStdPitchFrq.h"
#include "help/IconLabel.h"
#include "managers/EditManager.h"
#include "managers/IconManager.h"
#include "music/MusicIcons.h"
#include "panels/CMusicKeyGuiGroup.h"
#include "panels/RecogSensitivityWidget.h"
#include "popup/WidgetMenu.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace formwidgets;

namespace {

// Gives a null QIcon while there is no Gui or no icon manager, so the pages can still be built
// then; their buttons and icon labels simply get no picture.
QIcon namedIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}

// The object name is set in the same step as the text, and the parent owns the label. Placing it
// in a layout is left to the caller.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

using formwidgets::named;

// A slider indented by 15 pixels above its two end labels.
QHBoxLayout* sliderRow(QWidget* parent, VezEdaviv::QSliderX*& slider, const char* sliderName, const char* leftName,
                       const QString& leftText, const char* rightName, const QString& rightText)
{
    // The row is created without a parent, so the caller must add it to a layout, which then takes
    // it over. The widgets belong to the given parent from the start.
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(15, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    // The slider is written through the reference, which is how fields such as m_work.slVolThreshF
    // get their value. The returned layout gives the caller no direct handle on it.
    slider = named<VezEdaviv::QSliderX>(parent, sliderName);
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    column->addWidget(slider);
    auto* labels = new QHBoxLayout;
    QLabel* left = label(parent, leftName, leftText);
    left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* right = label(parent, rightName, rightText);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(left);
    labels->addStretch();
    labels->addWidget(right);
    column->addLayout(labels);
    row->addLayout(column);
    return row;
}

// May return null, so callers have to test the result before using it, as buildRecognitionPage
// does for the icon size.
IconManager* icons()
{
    Gui* gui = Gui::instance();
    return gui ? gui->iconManager() : nullptr;
}

} // namespace

// Each page must arrive without a layout, because a QVBoxLayout constructed on a widget installs
// itself only if the widget has none yet. For the same reason this is meant to run once per set of
// pages. No document value is read here; the controls hold their defaults until updateRecogPages
// runs.
void MainWidgetLight::buildRecogPages(QWidget* score1, QWidget* score2, QWidget* barlines)
{
    buildRecognitionPage(score1);
    buildNotesPage(score2);
    buildBarlinesPage(barlines);
}

// Needs the pointers left in m_work by buildRecogPages, and has to run before updateRecogPages,
// which uses m_keyGroup and m_tempoPopup without a null test.
void MainWidgetLight::setupRecogPages()
{
    WorkPagesForm& f = m_work;
    f.wiTemplate->setWizardMode(true);
    // The group works on the two key combo boxes, which buildNotesPage leaves without entries, and
    // reports a change of key as one signal, so neither combo box is connected on its own below.
    m_keyGroup = new CMusicKeyGuiGroup(f.cbKeyAccs, f.cbKeyMajMin, this);
    RecogSensitivityWidget::initVolThreshFSlider(f.slVolThreshF);
    RecogSensitivityWidget::initDetailsSlider(f.slSharpness);
    m_tempoPopup = new TempoRangeMenu;
    m_tempoPopup->setObjectName(QStringLiteral("tempoRangeMenu"));
    m_tempoMenu = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_tempoPopup, f.buTempoRange));
    f.buTempoRange->setMenu(m_tempoMenu);

    // The edit manager's hint about tapped beats outside the tempo range
    // takes the place of the hidden placeholder label.
    Gui* gui = Gui::instance();
    // Without a Gui, an edit manager or a hint label the pointer is null and the hidden
    // placeholder just stays where it is.
    QLabel* hint = gui && gui->editManager() ? gui->editManager()->hintInvalidTapsLabel() : nullptr;
    if (hint && f.lbInvalidBeat) {
        // Inserting at an index needs a box layout; with any other kind the cast gives null, the
        // index stays -1 and nothing is inserted. On the bar lines page the placeholder is item 4,
        // after the caption and three group boxes, so the hint becomes item 4 and the placeholder
        // moves to 5, ahead of the stretch. Insertion also makes the page the parent of the hint
        // label, so the label is destroyed along with the page.
        auto* layout = qobject_cast<QBoxLayout*>(f.lbInvalidBeat->parentWidget()->layout());
        const int at = layout ? layout->indexOf(f.lbInvalidBeat) : -1;
        if (at >= 0)
            layout->insertWidget(at, hint);
    }

    // Connections come last because building already emits signals: the first addItem moves a
    // combo box from index -1 to 0, and setRange(1, 12) lifts a spin box from 0 to 1. With the
    // slots connected earlier, such steps would reach the edit handlers as if the user had made
    // them.
    connect(f.wiTemplate, &VoiceTemplateWidget::si_templateChanged, this, &MainWidgetLight::on_templateChanged);
    connect(f.spTransp, QOverload<int>::of(&QSpinBox::valueChanged), this, &MainWidgetLight::on_spTransp);
    connect(m_keyGroup, &CMusicKeyGuiGroup::si_keyChanged, this, &MainWidgetLight::on_keyChanged);
    connect(f.buVolThreshF, &QToolButton::clicked, this, &MainWidgetLight::on_buVolThreshF);
    // Pressed, value and released belong together: pressing opens the shared parameter operation,
    // value changes update it and releasing commits it. Dropping the released connection would
    // leave the operation open with its counter at 1.
    connect(f.slVolThreshF, &VezEdaviv::QSliderX::si_value3Changed, this,
            &MainWidgetLight::_on_slVolThreshF_value);
    connect(f.slVolThreshF, &QSlider::sliderPressed, this, &MainWidgetLight::_on_slVolThreshF_pressed);
    connect(f.slVolThreshF, &QSlider::sliderReleased, this, &MainWidgetLight::_on_slVolThreshF_released);
    connect(f.slSharpness, &VezEdaviv::QSliderX::si_value3Changed, this, &MainWidgetLight::_on_slSharpness_value);
    connect(f.slSharpness, &QSlider::sliderPressed, this, &MainWidgetLight::_on_slSharpness_pressed);
    connect(f.slSharpness, &QSlider::sliderReleased, this, &MainWidgetLight::_on_slSharpness_released);
    connect(f.chkTriplets, &QCheckBox::toggled, this, &MainWidgetLight::on_chkTriplets);
    // The slot takes no argument, which Qt allows, and reads the spin box itself. The same holds
    // for the combo boxes and the time signature controls below.
    connect(f.spHarmoniesPerBar, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MainWidgetLight::on_spHarmoniesPerBar);
    connect(f.cbHarmInternat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWidgetLight::on_cbHarmInternat);
    connect(f.cbHarmUseKey, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWidgetLight::on_cbHarmUseKey);
    connect(f.spMusicTimeNum, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MainWidgetLight::on_spMusicTimeNum);
    connect(f.cbMusicTimeDenom, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWidgetLight::on_cbMusicTimeDenom);
    // In MenuButtonPopup mode only the arrow part opens the menu by itself. This makes a click on
    // the text part, which shows the tempo range, open it too.
    connect(f.buTempoRange, &QToolButton::clicked, f.buTempoRange, &QToolButton::showMenu);
    connect(f.buDeleteMarkers, &QToolButton::clicked, this, &MainWidgetLight::on_buDeleteMarkers);
}

// ------------------------------------------------------------ the forms

void MainWidgetLight::buildRecognitionPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout_14"));
    m_work.wiTemplate = named<VoiceTemplateWidget>(page, "wiTemplate");
    layout->addWidget(m_work.wiTemplate);

    QGroupBox* sensitivity = groupBox(page, "groupBox_11", tr("Empfindlichkeit"));
    auto* sensLayout = new QVBoxLayout(sensitivity);
    auto* top = new QHBoxLayout;
    m_work.lbVolThreshF = label(sensitivity, "lbVolThreshF", tr("Lautstärkeschwelle (XXX):"));
    top->addWidget(m_work.lbVolThreshF);
    m_work.buVolThreshF = named<QToolButton>(sensitivity, "buVolThreshF");
    // A tool button shows only its icon by default, so this text appears just when namedIcon
    // yields a null icon.
    m_work.buVolThreshF->setText(QStringLiteral("..."));
    m_work.buVolThreshF->setIcon(namedIcon("popupArrow-gray"));
    top->addWidget(m_work.buVolThreshF);
    top->addStretch();
    sensLayout->addLayout(top);
    sensLayout->addLayout(sliderRow(sensitivity, m_work.slVolThreshF, "slVolThreshF", "label_6", tr("weniger Töne"),
                                    "label_9", tr("mehr Töne")));
    auto* details = new QHBoxLayout;
    details->addWidget(label(sensitivity, "label_8", tr("Details:")));
    details->addStretch();
    sensLayout->addLayout(details);
    sensLayout->addLayout(sliderRow(sensitivity, m_work.slSharpness, "slSharpness", "label_3",
                                    tr("nur grobe\nBewegungen"), "label_11", tr("jedes\nDetail")));
    layout->addWidget(sensitivity);

    QGroupBox* rhythm = groupBox(page, "groupBox_7", tr("Rhythmus"));
    auto* rhythmLayout = new QVBoxLayout(rhythm);
    m_work.chkTriplets = checkBox(rhythm, "chkTriplets", tr("Erkenne &Triolen"));
    m_work.chkTriplets->setIcon(musicTripletIcon());
    // Without an icon manager the check box keeps the icon size of the current style.
    if (IconManager* im = icons())
        m_work.chkTriplets->setIconSize(im->toolBarIconSize());
    rhythmLayout->addWidget(m_work.chkTriplets);
    layout->addWidget(rhythm);
    layout->addStretch(1);
}

void MainWidgetLight::buildNotesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout_7"));

    QGroupBox* keyBox = groupBox(page, "groupBox_10", tr("Transponierung und Tonart"));
    auto* keyGrid = new QGridLayout(keyBox);
    m_work.spTransp = named<QSpinBox>(keyBox, "spTransp");
    m_work.spTransp->setRange(-24, 24);
    // Typed digits are reported only once the entry is finished. Otherwise typing -12 would pass
    // through -1 and run a transposition for it before the one for -12.
    m_work.spTransp->setKeyboardTracking(false);
    QLabel* transpLabel = label(keyBox, "label_27", tr("&Transponierung:"));
    // The buddy turns the ampersand in the text into a keyboard shortcut that focuses the spin
    // box. Without a buddy QLabel would draw the ampersand as a character. The other labels with
    // an ampersand rely on the same call.
    transpLabel->setBuddy(m_work.spTransp);
    keyGrid->addWidget(transpLabel, 0, 0);
    keyGrid->addWidget(m_work.spTransp, 0, 1);
    keyGrid->addWidget(label(keyBox, "label_30", tr("Halbtöne")), 0, 2);
    m_work.cbKeyAccs = named<QComboBox>(keyBox, "cbKeyAccs");
    m_work.cbKeyMajMin = named<QComboBox>(keyBox, "cbKeyMajMin");
    QLabel* keyLabel = label(keyBox, "label_28", tr("To&nart:"));
    keyLabel->setBuddy(m_work.cbKeyAccs);
    keyGrid->addWidget(keyLabel, 2, 0);
    keyGrid->addWidget(m_work.cbKeyAccs, 2, 1);
    keyGrid->addWidget(label(keyBox, "label_29", QStringLiteral("-")), 2, 2);
    keyGrid->addWidget(m_work.cbKeyMajMin, 2, 3);
    keyGrid->addWidget(label(keyBox, "label_23", tr("Stimmung:")), 4, 0);
    // Placeholder text until updateRecogPages writes the document's pitch; the help field beside
    // it likewise starts with an empty text and is filled there.
    m_work.lbTune = label(keyBox, "lbTune", QStringLiteral("XXX.X Hz"));
    keyGrid->addWidget(m_work.lbTune, 4, 1);
    m_work.hfTune = helpField(keyBox, "hfTune", QString());
    keyGrid->addWidget(m_work.hfTune, 4, 2);
    // Column 4 is empty and takes all spare width, which keeps the key controls together on the
    // left.
    keyGrid->setColumnStretch(4, 1);
    layout->addWidget(keyBox);

    QGroupBox* analysis = groupBox(page, "groupBox_2", tr("Harmonische Analyse"));
    auto* analysisLayout = new QHBoxLayout(analysis);
    m_work.spHarmoniesPerBar = named<QSpinBox>(analysis, "spHarmoniesPerBar");
    m_work.spHarmoniesPerBar->setRange(1, 12);
    QLabel* perBarLabel = label(analysis, "label_2", tr("&Harmonien pro Takt:"));
    perBarLabel->setBuddy(m_work.spHarmoniesPerBar);
    analysisLayout->addWidget(perBarLabel);
    analysisLayout->addWidget(m_work.spHarmoniesPerBar);
    analysisLayout->addStretch();
    analysisLayout->addWidget(helpField(
        analysis, "hfHarmoniesPerBar",
        tr("<p>Diese Einstellung wirkt auf die <b>ganzheitliche Erkennung</b> - auch wenn Sie keine "
               "Harmoniesymbole erzeugen.</p>")
            + tr("<p>Hinweis: Falls der Taktzähler nicht durch diesen Wert teilbar ist, wird der nächstkleinere "
                     "Wert verwendet.</p><p>Achten Sie Sie für eine korrekte harmonische Analyse auch darauf, dass "
                     "sich die <b>Taktstriche</b> an den richtigen Positionen befinden.</p>")));
    layout->addWidget(analysis);

    QGroupBox* harm = groupBox(page, "grpHarm", tr("Harmoniesymbole"));
    harm->setCheckable(true);
    auto* harmGrid = new QGridLayout(harm);
    m_work.cbHarmInternat = named<QComboBox>(harm, "cbHarmInternat");
    // The bool stored with each entry is what counts: updateRecogPages selects by it and
    // applyHarmonyDisplay reads it back. Texts can be translated and entries reordered, but the
    // data must stay: false goes with H, true with B.
    m_work.cbHarmInternat->addItem(tr("C .. A, H"), false);
    m_work.cbHarmInternat->addItem(tr("C .. A, B"), true);
    QLabel* schemeLabel = label(harm, "label_25", tr("S&chema:"));
    schemeLabel->setBuddy(m_work.cbHarmInternat);
    harmGrid->addWidget(schemeLabel, 0, 0);
    harmGrid->addWidget(m_work.cbHarmInternat, 0, 1);
    harmGrid->addWidget(helpField(harm, "hfHarmInternat", tr("<p>H = deutsch, B = international</p>")), 0, 2);
    auto* harmSize = named<QSpinBox>(harm, "spHarmSize");
    harmSize->setRange(5, 20);
    QLabel* sizeLabel = label(harm, "label_31", tr("G&röße:"));
    sizeLabel->setBuddy(harmSize);
    harmGrid->addWidget(sizeLabel, 0, 4);
    harmGrid->addWidget(harmSize, 0, 5);
    harmGrid->addWidget(label(harm, "label_32", tr("pt")), 0, 6);
    m_work.cbHarmUseKey = named<QComboBox>(harm, "cbHarmUseKey");
    // Here true belongs to the first entry, the reverse of the combo box above, so index and data
    // must not be mixed up: index 0 means correct = true.
    m_work.cbHarmUseKey->addItem(tr("Korrekt"), true);
    m_work.cbHarmUseKey->addItem(tr("Einfach"), false);
    QLabel* useKeyLabel = label(harm, "label_26", tr("H&armonik:"));
    useKeyLabel->setBuddy(m_work.cbHarmUseKey);
    harmGrid->addWidget(useKeyLabel, 1, 0);
    harmGrid->addWidget(m_work.cbHarmUseKey, 1, 1);
    harmGrid->addWidget(
        helpField(harm, "hfHarmUseKey",
                  tr("<p>Wählen Sie <b>korrekt</b>, um Harmonien anzuzeigen, die enharmonisch zu der gewählten "
                         "Tonart passen (z.B. Harmonie Eb in Tonart C-Dur, aber D# in H-Dur).</p><p>Wenn Sie "
                         "<b>einfach</b> wählen, wird dagegen immer die 'einfachere' Harmonie angezeigt (Eb in jeder "
                         "Tonart).</p>")),
        1, 2);
    // Column 3 holds no widget and serves as a gap of at least 10 pixels between the left and
    // right halves of the grid.
    harmGrid->setColumnMinimumWidth(3, 10);
    harmGrid->addWidget(checkBox(harm, "chkHarmOnlyChanges", tr("Nur &Änderungen")), 1, 4, 1, 3);
    layout->addWidget(harm);

    QGroupBox* tempo = groupBox(page, "groupBox_15", tr("Tempo für die Notendatei"));
    auto* tempoLayout = new QVBoxLayout(tempo);
    auto* tempoGroup = new QButtonGroup(page);
    tempoGroup->setObjectName(QStringLiteral("bgrpTempo"));
    QRadioButton* uniform = radio(tempo, "rbTempoUniform", tr("&Gleichförmig (Mittelwert des Originals)"));
    QRadioButton* dynamic = radio(tempo, "rbTempoDynamic", tr("Mit &Schwankungen (wie Original)"));
    // The group only ties the two buttons together and does not own them; the ids 0 and 1 are what
    // its checkedId() reports, so they have to stay distinct.
    tempoGroup->addButton(uniform, 0);
    tempoGroup->addButton(dynamic, 1);
    tempoLayout->addWidget(uniform);
    tempoLayout->addWidget(dynamic);
    QLabel* note = label(tempo, "label_24", tr("(wirkt sich erst beim Vorspiel im Notensatzprogramm aus)"));
    note->setWordWrap(true);
    tempoLayout->addWidget(note);
    layout->addWidget(tempo);
    layout->addStretch(1);
}

void MainWidgetLight::buildBarlinesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("layoutBarlines"));
    layout->addWidget(label(page, "label_7", tr("So sorgen Sie für korrekte Taktstriche:")));

    QGroupBox* timeBox = groupBox(page, "groupBox_12", tr("1. Takt einstellen"));
    auto* timeLayout = new QHBoxLayout(timeBox);
    m_work.spMusicTimeNum = named<QSpinBox>(timeBox, "spMusicTimeNum");
    m_work.spMusicTimeNum->setRange(1, 32);
    m_work.cbMusicTimeDenom = named<QComboBox>(timeBox, "cbMusicTimeDenom");
    // The denominator is stored as item data as well as text. For 4 the index is 2 but the data is
    // 4, and applyMusicTime and updateRecogPages both work with the data.
    for (int den : {1, 2, 4, 8, 16, 32})
        m_work.cbMusicTimeDenom->addItem(QString::number(den), den);
    timeLayout->addWidget(m_work.spMusicTimeNum);
    timeLayout->addWidget(label(timeBox, "label_14", QStringLiteral("/")));
    timeLayout->addWidget(m_work.cbMusicTimeDenom);
    timeLayout->addStretch();
    layout->addWidget(timeBox);

    QGroupBox* tempoBox = groupBox(page, "groupBox_16", tr("2. Tempobereich einstellen"));
    auto* tempoLayout = new QHBoxLayout(tempoBox);
    m_work.buTempoRange = named<QToolButton>(tempoBox, "buTempoRange");
    m_work.buTempoRange->setText(QStringLiteral("..."));
    m_work.buTempoRange->setPopupMode(QToolButton::MenuButtonPopup);
    tempoLayout->addWidget(m_work.buTempoRange);
    tempoLayout->addStretch();
    layout->addWidget(tempoBox);

    QGroupBox* tapBox = groupBox(page, "groupBox", tr("3. Falls nötig: Taktstrich-Korrektur durch Klopfen"));
    auto* tapLayout = new QVBoxLayout(tapBox);
    auto* steps = new QGridLayout;
    // Both helpers capture tapBox by reference and are used only within this function, while that
    // local variable still exists.
    auto iconLabel = [&](const char* name, const char* icon) {
        auto* l = named<VezEdaviv::IconLabel>(tapBox, name);
        l->setIcon(namedIcon(icon));
        return l;
    };
    auto stepText = [&](const char* name, const QString& text) {
        QLabel* l = label(tapBox, name, text);
        // Without word wrap these long sentences would dictate the minimum width of the whole
        // page.
        l->setWordWrap(true);
        return l;
    };
    steps->addWidget(label(tapBox, "label_16", QStringLiteral("1.")), 0, 0, Qt::AlignTop);
    steps->addWidget(stepText("label_13", tr("Kontrollieren Sie die Taktstriche und Schläge akustisch mit dem "
                                                 "<b>Metronom</b>.")),
                     0, 1);
    steps->addWidget(iconLabel("icPlay", "soundPlay-green"), 0, 2);
    steps->addWidget(label(tapBox, "label_17", QStringLiteral("2.")), 1, 0, Qt::AlignTop);
    steps->addWidget(stepText("label_15", tr("Navigieren Sie zu einer <b>fehlerhaften Stelle</b>.")), 1, 1);
    steps->addWidget(label(tapBox, "label_18", QStringLiteral("3.")), 2, 0, Qt::AlignTop);
    steps->addWidget(stepText("label_12", tr("Starten Sie das <b>Taktschläge-Klopfen</b> und folgen Sie den "
                                                 "Anweisungen.")),
                     2, 1);
    steps->addWidget(iconLabel("icRecordBeats", "soundRecordBeats"), 2, 2);
    steps->addWidget(label(tapBox, "label_19", QStringLiteral("4.")), 3, 0, Qt::AlignTop);
    steps->addWidget(stepText("label_20", tr("<b>Wiederholen</b> Sie die Schritte, bis alles stimmt.")), 3, 1);
    // The text column takes the spare width, so numbers and icons keep their natural size and the
    // sentences wrap as late as possible.
    steps->setColumnStretch(1, 1);
    tapLayout->addLayout(steps);
    tapLayout->addWidget(stepText("label_21", tr("Meist ist es ausreichend, einige wenige Takte zu klopfen. Z.B. "
                                                     "einen Takt in der Nähe des Stückanfangs, einen in der Mitte "
                                                     "und einen am Ende.")));
    auto* tipRow = new QHBoxLayout;
    tipRow->addWidget(stepText("label_22", tr("Tipp: Wenn Ihnen das Klopfen zu schnell oder langsam geht, "
                                                  "ändern Sie das Tempo.")),
                      1);
    tipRow->addWidget(iconLabel("icTempo", "tempo-green"));
    tapLayout->addLayout(tipRow);
    m_work.buDeleteMarkers = named<QToolButton>(tapBox, "buDeleteMarkers");
    m_work.buDeleteMarkers->setText(tr("Alle Klopfer &löschen"));
    m_work.buDeleteMarkers->setIcon(namedIcon("delete"));
    // The default style would show the icon alone and hide the text that says what the button
    // deletes.
    m_work.buDeleteMarkers->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tapLayout->addWidget(m_work.buDeleteMarkers, 0, Qt::AlignLeft);
    layout->addWidget(tapBox);

    // Replaced by the edit manager's hint label at set-up.
    m_work.lbInvalidBeat = label(page, "lbInvalidBeat", QStringLiteral("<hintInvalidBeatWidget>"));
    // A hidden widget takes no room in the layout, yet it still has an index there, which
    // setupRecogPages uses to find the spot for the hint.
    m_work.lbInvalidBeat->hide();
    layout->addWidget(m_work.lbInvalidBeat);
    layout->addStretch(1);
}

// ------------------------------------------------------------ update

void MainWidgetLight::updateRecogPages()
{
    // With no document the controls keep whatever they showed last.
    RecogDoc* d = m_doc;
    if (!d)
        return;
    const RecogParams& params = d->result().params;
    {
        // Setting a value emits valueChanged, and on_spTransp would then run an edit operation
        // merely because the page was refreshed. The blockers below prevent the same for their
        // controls; each lives in its own scope, so signals are back on right after the value is
        // set.
        const QSignalBlocker block(m_work.spTransp);
        // The sign is turned here and again in on_spTransp, so both places must change together: a
        // stored transposition of -2 shows as 2, and entering 2 passes -2 on to semitonesToRatio.
        m_work.spTransp->setValue(-d->stdPitchTranspose());
    }
    {
        const QSignalBlocker block(m_keyGroup);
        m_keyGroup->setKey(d->result().key);
    }
    // Value 1 of m_thresholdKind selects the singing threshold. The slider's slot makes the same
    // test, so what the slider shows and what it changes are the same threshold.
    const bool singing = m_thresholdKind == 1;
    m_work.lbVolThreshF->setText(RecogSensitivityWidget::volThreshFLabel(d, singing));
    m_work.buVolThreshF->setVisible(RecogSensitivityWidget::hasSingingThreshold(d));
    {
        // volThreshFRef returns a reference into the parameters it is given, which the slot uses
        // for writing. The document's parameters are const here, so a copy is passed for reading.
        RecogParams copy = params;
        const double threshold = RecogSensitivityWidget::volThreshFRef(d, singing, copy);
        const QSignalBlocker block(m_work.slVolThreshF);
        // The slider works on the reciprocal, so that moving right lowers the threshold and yields
        // more notes. A threshold of 0.25 is placed at the log value 4, and the slot turns 4 back
        // into 1.0 / 4 = 0.25.
        m_work.slVolThreshF->setValue(m_work.slVolThreshF->logValueToPos(1.0 / threshold));
    }
    {
        const QSignalBlocker block(m_work.slSharpness);
        m_work.slSharpness->setValue(params.sharpness);
    }

    // One decimal place is kept, so 442.04 reads as 442.0 Hz. The same string is reused in the
    // help text, which keeps both displays in step.
    const QString hz = tr("%1 Hz").arg(d->stdPitch(), 0, 'f', 1);
    m_work.lbTune->setText(hz);
    m_work.hfTune->setHelpText(QStringLiteral("<p style='white-space:pre'>") + tr("Kammerton a'")
                          + QStringLiteral("<br> = ") + Wave_formatStdPitchFrq(d->stdPitch(), QString())
                          + QStringLiteral("<br> = ") + hz + QStringLiteral("</p>")
                          + tr("<p>Sie können diesen Wert verwenden, wenn Sie Ihr Instrument zur Begleitung der "
                                   "Aufnahme umstimmen wollen.</p>"));

    {
        const QSignalBlocker block(m_work.chkTriplets);
        m_work.chkTriplets->setChecked(d->result().quant.triplet == 1);
    }
    {
        const QSignalBlocker block(m_work.spHarmoniesPerBar);
        m_work.spHarmoniesPerBar->setValue(d->harmonies().params.perBar);
    }
    selectComboDataSilent(m_work.cbHarmInternat, d->harmonies().displaySett.international);
    selectComboDataSilent(m_work.cbHarmUseKey, d->harmonies().displaySett.correct);

    const BeatTable& beats = d->beatTable();
    {
        const QSignalBlocker block(m_work.spMusicTimeNum);
        m_work.spMusicTimeNum->setValue(beats.musicTime.num);
    }
    selectComboDataSilent(m_work.cbMusicTimeDenom, beats.musicTime.den);
    // The two limits are sorted for display, so a table with 140 as minimum and 80 as maximum
    // still reads 80 - 140 bpm. Both are converted to int, and the text shows whole numbers only.
    // The document itself is not altered.
    const int low = std::min<int>(beats.minTempo, beats.maxTempo);
    const int high = std::max<int>(beats.minTempo, beats.maxTempo);
    m_work.buTempoRange->setText(tr("%1 - %2 bpm").arg(low).arg(high));
    // The popup outlives a change of view, so it is given the current one at each refresh.
    m_tempoPopup->setView(m_view);
    m_work.buDeleteMarkers->setEnabled(!beats.markers.isEmpty());
}

// ------------------------------------------------------------ recognition

void MainWidgetLight::on_templateChanged()
{
    // No operation is run for a template change in this handler; only the preview is refreshed.
    updatePreview();
}

// Opens the parameter operation or, if one is open already, only counts one level deeper. If
// document, view or editor is absent the counter stays 0, and the matching endParamsDrag then
// returns at once, so callers may pair the two calls without checking. Both sliders share this
// counter and operation.
void MainWidgetLight::beginParamsDrag()
{
    if (m_paramsDragCount > 0) {
        ++m_paramsDragCount;
        return;
    }
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v || !d->editor())
        return;
    m_paramsDragOp = new RecogOpParamsDrag(d, v->selection());
    d->editor()->beginOp(m_paramsDragOp);
    m_paramsDragCount = 1;
}

// Closes one level and commits at the outermost one. Dragging with three value changes runs 1 on
// press, then 2 and back to 1 three times, and 0 on release, giving a single commit for the whole
// drag.
void MainWidgetLight::endParamsDrag()
{
    if (m_paramsDragCount == 0)
        return;
    if (--m_paramsDragCount > 0)
        return;
    // The pointer is dropped before the commit, so code that runs during the commit finds no open
    // operation here.
    m_paramsDragOp = nullptr;
    if (RecogDoc* d = m_doc)
        d->editor()->commitOp(tr("Empfindlichkeit"));
}

// Applies one change to the sensitivity parameters. The begin and end calls around it cover a
// value change without a press, for instance from the keyboard: the counter goes from 0 to 1 and
// back, and the change is committed at once. During a mouse drag the same calls only nest inside
// the pressed state.
void MainWidgetLight::dragParams(const std::function<void(RecogDoc*, RecogParams&)>& change)
{
    RecogDoc* d = m_doc;
    if (!d)
        return;
    beginParamsDrag();
    if (m_paramsDragOp && m_view) {
        // The copy starts from the current document values, so the callback needs to set only its
        // own field and the other parameters keep theirs.
        RecogParams params = d->result().params;
        change(d, params);
        const bool changed = m_paramsDragOp->setNew(params);
        // The selection is a copy passed by address. Whatever it holds after updateOp goes back to
        // the view, so the order of these three lines matters; the other handlers follow the same
        // pattern.
        RecogSel sel = m_view->selection();
        d->editor()->updateOp(changed, &sel);
        m_view->setSelection(sel, true, 127);
    }
    endParamsDrag();
}

void MainWidgetLight::_on_slVolThreshF_value(int pos)
{
    dragParams([this, pos](RecogDoc* d, RecogParams& params) {
        // Assigns through the returned reference, so the value lands in the params copy that
        // dragParams then gives to the operation. It is the inverse of the calculation in
        // updateRecogPages.
        RecogSensitivityWidget::volThreshFRef(d, m_thresholdKind == 1, params) =
            1.0 / m_work.slVolThreshF->posToLogValue(pos);
    });
}

void MainWidgetLight::_on_slVolThreshF_pressed()
{
    beginParamsDrag();
}

void MainWidgetLight::_on_slVolThreshF_released()
{
    endParamsDrag();
}

void MainWidgetLight::_on_slSharpness_value(int value)
{
    // The slider position is stored as it is, with no conversion, matching the setValue call in
    // updateRecogPages.
    dragParams([value](RecogDoc*, RecogParams& params) { params.sharpness = value; });
}

void MainWidgetLight::_on_slSharpness_pressed()
{
    beginParamsDrag();
}

void MainWidgetLight::_on_slSharpness_released()
{
    endParamsDrag();
}

void MainWidgetLight::on_buVolThreshF()
{
    bool singing = m_thresholdKind == 1;
    RecogSensitivityWidget::execVolThreshFMenu(m_work.buVolThreshF, singing);
    m_thresholdKind = singing ? 1 : 0;
    // The choice changes which threshold the label and slider stand for, not the document, so a
    // refresh is enough and no operation is run.
    updateGui();
}

void MainWidgetLight::on_chkTriplets(bool on)
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    // Starting from the document's current settings leaves the remaining quantisation fields
    // untouched; only triplet becomes 1 or 0, and 1 is what updateRecogPages tests for.
    CQuantSettings quant = d->result().quant;
    quant.triplet = on ? 1 : 0;
    RecogSel sel = v->selection();
    auto* op = new RecogOpQuantDrag(d, sel);
    const bool changed = op->setNew(quant);
    d->editor()->execOp(op, tr("Triolen"), changed, &sel);
    v->setSelection(sel, true, 127);
    updatePreview();
}

// ------------------------------------------------------------ notes

void MainWidgetLight::on_spTransp(int n)
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    // The factor is applied to the pitch from the tone area data, not to d->stdPitch(), the value
    // shown on the page. The minus sign matches the one in updateRecogPages.
    const double hz = d->toneAreaData().stdPitchFrq() * semitonesToRatio(-n);
    RecogSel sel = v->selection();
    d->editor()->execOpChanged(new RecogOpStdPitchFrq(d, sel, hz), tr("Transponierung"), &sel);
    v->setSelection(sel, true, 127);
    updatePreview();
}

// Refreshing the page blocks the key group's signals, so setKey in updateRecogPages does not lead
// back here.
void MainWidgetLight::on_keyChanged(const CMusicKey& key)
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    RecogSel sel = v->selection();
    d->editor()->execOpChanged(new RecogOpMusicKey(d, sel, key), tr("Tonart"), &sel);
    v->setSelection(sel, true, 127);
    updatePreview();
}

void MainWidgetLight::on_spHarmoniesPerBar()
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    RecogEditor* editor = d->editor();
    // The counter guards against re-entry: if valueChanged arrives again while updateOp is
    // running, the inner call reuses the open operation, goes from 1 to 2 and back, and leaves the
    // commit to the outer call. m_harmDragOp must therefore be valid whenever the counter is above
    // 0.
    if (m_harmDragCount == 0) {
        m_harmDragOp = new RecogOpHarmoniesParamsDrag(d, v->selection());
        editor->beginOp(m_harmDragOp);
    }
    ++m_harmDragCount;
    RecogHarmoniesParams params = d->harmonies().params;
    // Reads the spin box and not a signal argument, so a nested call and the outer one both use
    // the value current at that moment.
    params.perBar = m_work.spHarmoniesPerBar->value();
    const bool changed = m_harmDragOp->setNew(params);
    RecogSel sel = v->selection();
    editor->updateOp(changed, &sel);
    v->setSelection(sel, true, 127);
    if (--m_harmDragCount == 0) {
        m_harmDragOp = nullptr;
        editor->commitOp(tr("Harmonische Analyse"));
    }
}

void MainWidgetLight::on_cbHarmInternat()
{
    applyHarmonyDisplay();
}

void MainWidgetLight::on_cbHarmUseKey()
{
    applyHarmonyDisplay();
}

// Either combo box leads here and both are read, so changing one sends the other's present choice
// along and does not reset it.
void MainWidgetLight::applyHarmonyDisplay()
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    RecogHarmoniesDisplaySett sett;
    sett.international = getComboData(m_work.cbHarmInternat, false).toBool();
    sett.correct = getComboData(m_work.cbHarmUseKey, true).toBool();
    RecogSel sel = v->selection();
    d->editor()->execOpChanged(new RecogOpHarmoniesDisplaySett(d, sel, sett), tr("Ansichtsoptionen Harmonien"),
                               &sel);
    v->setSelection(sel, true, 127);
    updatePreview();
}

// ------------------------------------------------------------ bar lines

void MainWidgetLight::applyMusicTime()
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    // Numerator and denominator are always applied as a pair, whichever control changed. With 6 in
    // the spin box and the entry 8 chosen, the time is 6/8, since the entry's data and not its
    // index is used.
    const CMusicTime time(m_work.spMusicTimeNum->value(), getComboData(m_work.cbMusicTimeDenom, 4).toInt());
    RecogSel sel = v->selection();
    auto* op = new RecogOpBeatTabDrag(d, sel);
    // The time is passed by address and the marker argument is null. This differs from
    // on_buDeleteMarkers, which passes the address of an empty list to clear the markers; the two
    // must not be swapped.
    const bool changed = op->setNew(&time, -1, -1, nullptr);
    d->editor()->execOp(op, tr("Takt"), changed, &sel);
    v->setSelection(sel, true, 127);
}

void MainWidgetLight::on_spMusicTimeNum()
{
    applyMusicTime();
}

void MainWidgetLight::on_cbMusicTimeDenom()
{
    applyMusicTime();
    updatePreview();
}

void MainWidgetLight::on_buDeleteMarkers()
{
    RecogDoc* d = m_doc;
    RecogView* v = m_view;
    if (!d || !v)
        return;
    // Two selections are in play: the operation is created with the view's present one, while the
    // cleared copy goes to setNew and the editor and ends up in the view.
    RecogSel empty = v->selection();
    empty.clear();
    auto* op = new RecogOpBeatTabDrag(d, v->selection());
    // An empty list, passed by address, is the new set of markers. A null pointer in its place
    // would be the call that applyMusicTime makes when it changes only the time signature.
    const QVector<BeatMarker> none;
    const bool changed = op->setNew(nullptr, -1, -1, &none, &empty);
    d->editor()->execOp(op, tr("Klopfer löschen"), changed, &empty);
    v->setSelection(empty, true, 127);
    updatePreview();
}
