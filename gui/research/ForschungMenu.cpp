/*
 * Builds a popup of research controls that shows and edits the research display settings of one
 * view and starts savers and user actions on its document. The constructor creates the controls,
 * connects them and then starts without a view, which disables the popup. setView attaches a view
 * and lets showSettings copy its settings into the controls with their signals blocked. In the
 * other direction, the slots of the setting controls go through changeSettings, which changes one
 * field in a copy and hands the copy back to the view. The popup keeps no settings of its own
 * besides what the controls show.
 */
#include "research/ForschungMenu.h"

#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "document/research/ResearchSavers.h"
#include "research/ResearchActions.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

QFrame* forschungMenuLine(const char* name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Takes the spare width at the end of a row, which keeps the row's controls at the left. The
// layout that receives the item owns it.
QSpacerItem* forschungMenuSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Shared by both scale sliders, so that they have the same range and ticks.
void forschungMenuSetUpScale(VezEdaviv::QSliderX* slider)
{
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setRange(-50, 50);
    // Spread logarithmically, the 100 steps cover ten powers of ten: ten steps multiply the scale
    // by 10, and position 0 in the middle stands for 1.
    slider->setLogRange(1e-5, 1e5);
    QVector<QSliderXTick> ticks;
    // Gives eleven ticks from -50 to 50, one per power of ten. Only the tick at 0, the neutral
    // scale, is set thicker and black; the others keep the default width and colour of
    // QSliderXTick.
    for (int pos = -50; pos <= 50; pos += 10) {
        QSliderXTick tick;
        tick.nValue = pos;
        tick.bFullLength = false;
        if (pos == 0) {
            tick.nWidth = 2;
            tick.color = Qt::black;
        }
        ticks.append(tick);
    }
    slider->setTicks(ticks);
}

} // namespace

// The order of the three calls matters: connectWidgets dereferences the pointers in m_ui that
// buildWidgets fills, and setView(nullptr) then disables the finished popup until a view is
// attached.
ForschungMenu::ForschungMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ForschungMenu"));
    setWindowTitle(tr("Form"));
    resize(297, 669);
    buildWidgets();
    connectWidgets();
    setView(nullptr);
}

// Creates the rows from top to bottom. Controls that are needed later are stored in m_ui, while
// labels, lines and layouts are left to their Qt parents.
void ForschungMenu::buildWidgets()
{
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout_3"));
    // Returns the widget, so that a label can be created, named and added to a layout in one
    // expression without a variable of its own.
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // Row 1: the title.
    top->addWidget(named(new QLabel(tr("<b>Forschung</b>"), this), "label"));
    top->addWidget(forschungMenuLine("line", this));

    // Row 2: pitch corridors.
    auto* corridors = new QGroupBox(tr("Tonhöhen-Korridore"), this);
    corridors->setObjectName(QStringLiteral("groupBox"));
    auto* corridorLayout = new QVBoxLayout(corridors);
    corridorLayout->setObjectName(QStringLiteral("verticalLayout"));
    const QString corridorTexts[3] = {tr("Aus"), tr("Roh-Zustand (echte Korridore)"), tr("Fertig-Zustand (zerpflückt)")};
    // The index k is also the value stored in pitchCorridors, so the order of the texts must match
    // the slots on_rbPitchCorridors0 to 2. The common parent makes the three radio buttons exclude
    // one another without a button group.
    for (int k = 0; k < 3; ++k) {
        m_ui.rbPitchCorridors[k] = new QRadioButton(corridorTexts[k], corridors);
        m_ui.rbPitchCorridors[k]->setObjectName(QStringLiteral("rbPitchCorridors%1").arg(k));
        corridorLayout->addWidget(m_ui.rbPitchCorridors[k]);
    }
    top->addWidget(corridors);
    top->addWidget(forschungMenuLine("line_2", this));

    // Row 3: pitch paths.
    auto* row3 = new QHBoxLayout;
    row3->setObjectName(QStringLiteral("horizontalLayout"));
    m_ui.chkPitchPathes = new VezEdaviv::Switch(this);
    m_ui.chkPitchPathes->setObjectName(QStringLiteral("chkPitchPathes"));
    m_ui.chkPitchPathes->setText(tr("Zeige Tonhöhen-Pfade"));
    row3->addWidget(m_ui.chkPitchPathes);
    row3->addItem(forschungMenuSpacer());
    top->addLayout(row3);
    top->addWidget(forschungMenuLine("line_3", this));

    // Row 4: raw tone selection.
    auto* row4 = new QHBoxLayout;
    row4->setObjectName(QStringLiteral("horizontalLayout_5"));
    row4->addWidget(named(new QLabel(tr("Anzeige-Auswahl Rohtöne:"), this), "label_6"));
    m_ui.edRawToneSel = new QLineEdit(this);
    m_ui.edRawToneSel->setObjectName(QStringLiteral("edRawToneSel"));
    row4->addWidget(m_ui.edRawToneSel);
    top->addLayout(row4);
    top->addWidget(forschungMenuLine("line_9", this));

    // Row 5: onset segments.
    auto* row5 = new QHBoxLayout;
    row5->setObjectName(QStringLiteral("horizontalLayout_6"));
    m_ui.chkOnsetValues2Segm = new VezEdaviv::Switch(this);
    m_ui.chkOnsetValues2Segm->setObjectName(QStringLiteral("chkOnsetValues2Segm"));
    m_ui.chkOnsetValues2Segm->setText(tr("Zeige OnsetValues2-Segmente"));
    row5->addWidget(m_ui.chkOnsetValues2Segm);
    row5->addItem(forschungMenuSpacer());
    top->addLayout(row5);
    top->addWidget(forschungMenuLine("line_8", this));

    // Row 6: sample measure.
    m_ui.grpSampleMeas = new QGroupBox(tr("Zeige Sample-Maß"), this);
    m_ui.grpSampleMeas->setObjectName(QStringLiteral("grpSampleMeas"));
    // The box's own check mark serves as the on/off switch of this display. Qt disables the
    // controls inside while it is unchecked.
    m_ui.grpSampleMeas->setCheckable(true);
    auto* measLayout = new QVBoxLayout(m_ui.grpSampleMeas);
    measLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* measGrid = new QGridLayout;
    measGrid->setObjectName(QStringLiteral("gridLayout"));
    measGrid->addWidget(named(new QLabel(tr("Nummer:"), m_ui.grpSampleMeas), "label_2"), 0, 0);
    m_ui.spSampleMeasInd = new QSpinBox(m_ui.grpSampleMeas);
    m_ui.spSampleMeasInd->setObjectName(QStringLiteral("spSampleMeasInd"));
    // Limits the index that on_spSampleMeasInd can store to 0 to 9.
    m_ui.spSampleMeasInd->setRange(0, 9);
    measGrid->addWidget(m_ui.spSampleMeasInd, 0, 1);
    measGrid->addItem(forschungMenuSpacer(), 0, 2);
    measGrid->addWidget(named(new QLabel(tr("Skalierung:"), m_ui.grpSampleMeas), "label_3"), 1, 0);
    m_ui.slSampleMeasScale = new VezEdaviv::QSliderX(m_ui.grpSampleMeas);
    m_ui.slSampleMeasScale->setObjectName(QStringLiteral("slSampleMeasScale"));
    forschungMenuSetUpScale(m_ui.slSampleMeasScale);
    // Spans columns 1 and 2, so the slider also uses the width that the spacer takes in the row
    // above.
    measGrid->addWidget(m_ui.slSampleMeasScale, 1, 1, 1, 2);
    measLayout->addLayout(measGrid);
    top->addWidget(m_ui.grpSampleMeas);
    top->addWidget(forschungMenuLine("line_4", this));

    // Row 7: semitone sample data.
    m_ui.grpSemitoneSampleData = new QGroupBox(tr("Zeige SemitoneSampleData"), this);
    m_ui.grpSemitoneSampleData->setObjectName(QStringLiteral("grpSemitoneSampleData"));
    // Works like the sample measure box: the check mark is the switch, and the fields inside are
    // disabled while it is off.
    m_ui.grpSemitoneSampleData->setCheckable(true);
    auto* semiLayout = new QVBoxLayout(m_ui.grpSemitoneSampleData);
    semiLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* semiGrid = new QGridLayout;
    semiGrid->setObjectName(QStringLiteral("gridLayout_2"));
    semiGrid->addWidget(named(new QLabel(tr("Auswahl:"), m_ui.grpSemitoneSampleData), "label_4"), 0, 0);
    m_ui.edSemitoneSampleDataSel = new QLineEdit(m_ui.grpSemitoneSampleData);
    m_ui.edSemitoneSampleDataSel->setObjectName(QStringLiteral("edSemitoneSampleDataSel"));
    semiGrid->addWidget(m_ui.edSemitoneSampleDataSel, 0, 1);
    semiGrid->addWidget(named(new QLabel(tr("Skalierung:"), m_ui.grpSemitoneSampleData), "label_5"), 1, 0);
    m_ui.slSemitoneSampleDataScale = new VezEdaviv::QSliderX(m_ui.grpSemitoneSampleData);
    m_ui.slSemitoneSampleDataScale->setObjectName(QStringLiteral("slSemitoneSampleDataScale"));
    forschungMenuSetUpScale(m_ui.slSemitoneSampleDataScale);
    semiGrid->addWidget(m_ui.slSemitoneSampleDataScale, 1, 1);
    semiLayout->addLayout(semiGrid);
    top->addWidget(m_ui.grpSemitoneSampleData);
    top->addWidget(forschungMenuLine("line_6", this));

    // Row 8: markers.
    auto* row8 = new QHBoxLayout;
    row8->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_ui.chkMarkers = new VezEdaviv::Switch(this);
    m_ui.chkMarkers->setObjectName(QStringLiteral("chkMarkers"));
    m_ui.chkMarkers->setText(tr("Zeige Marker"));
    row8->addWidget(m_ui.chkMarkers);
    row8->addItem(forschungMenuSpacer());
    top->addLayout(row8);
    top->addWidget(forschungMenuLine("line_5", this));

    // Builds a titled box with a row of tool buttons. Each entry holds the address of the m_ui
    // member to fill, then the object name and the text. Writing through that address is what
    // makes the buttons available to connectWidgets and to the tab order below.
    const auto buttonRow = [this, top](const QString& title, const char* boxName, const char* layoutName,
                                       std::vector<std::pair<QToolButton**, std::pair<const char*, QString>>> buttons) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(boxName));
        auto* layout = new QHBoxLayout(box);
        layout->setObjectName(QLatin1String(layoutName));
        for (auto& b : buttons) {
            *b.first = new QToolButton(box);
            (*b.first)->setObjectName(QLatin1String(b.second.first));
            (*b.first)->setText(b.second.second);
            layout->addWidget(*b.first);
        }
        layout->addItem(forschungMenuSpacer());
        top->addWidget(box);
    };
    // Row 9: the savers.
    buttonRow(tr("Speichern"), "groupBox_2", "horizontalLayout_3",
              {{&m_ui.buSaveSpec, {"buSaveSpec", tr("spec")}},
               {&m_ui.buSaveCarpet, {"buSaveCarpet", tr("carpet")}},
               {&m_ui.buSaveStdPitchFrq, {"buSaveStdPitchFrq", tr("Stimmung")}},
               {&m_ui.buSaveNotes, {"buSaveNotes", tr("Töne")}}});
    top->addWidget(forschungMenuLine("line_7", this));
    // Row 10: the user actions.
    buttonRow(tr("User-Aktion"), "groupBox_3", "horizontalLayout_4",
              {{&m_ui.buUserAction1, {"buUserAction1", tr("Aktion 1")}},
               {&m_ui.buUserAction2, {"buUserAction2", tr("Aktion 2")}},
               {&m_ui.buUserAction3, {"buUserAction3", tr("Aktion 3")}}});

    // Tab order down the rows.
    const QList<QWidget*> order = {m_ui.rbPitchCorridors[0], m_ui.rbPitchCorridors[1], m_ui.rbPitchCorridors[2],
                                   m_ui.chkPitchPathes, m_ui.edRawToneSel, m_ui.chkOnsetValues2Segm,
                                   m_ui.grpSampleMeas, m_ui.spSampleMeasInd, m_ui.slSampleMeasScale,
                                   m_ui.grpSemitoneSampleData, m_ui.edSemitoneSampleDataSel,
                                   m_ui.slSemitoneSampleDataScale, m_ui.chkMarkers, m_ui.buSaveSpec,
                                   m_ui.buSaveCarpet, m_ui.buSaveStdPitchFrq, m_ui.buSaveNotes,
                                   m_ui.buUserAction1, m_ui.buUserAction2, m_ui.buUserAction3};
    // setTabOrder links only two widgets at a time, so the loop starts at 1 and chains each one to
    // its predecessor: 20 widgets give 19 links. A new control needs its place in the list above
    // to be reached in row order.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// The radio buttons use clicked, which setChecked does not emit. The toggled, textChanged and
// valueChanged signals also fire when code changes a control, which is why showSettings has to
// block them.
void ForschungMenu::connectWidgets()
{
    connect(m_ui.rbPitchCorridors[0], &QRadioButton::clicked, this, &ForschungMenu::on_rbPitchCorridors0);
    connect(m_ui.rbPitchCorridors[1], &QRadioButton::clicked, this, &ForschungMenu::on_rbPitchCorridors1);
    connect(m_ui.rbPitchCorridors[2], &QRadioButton::clicked, this, &ForschungMenu::on_rbPitchCorridors2);
    connect(m_ui.chkPitchPathes, &QCheckBox::toggled, this, &ForschungMenu::on_chkPitchPathes);
    connect(m_ui.edRawToneSel, &QLineEdit::textChanged, this, &ForschungMenu::on_edRawToneSel);
    connect(m_ui.chkOnsetValues2Segm, &QCheckBox::toggled, this, &ForschungMenu::on_chkOnsetValues2Segm);
    connect(m_ui.grpSampleMeas, &QGroupBox::toggled, this, &ForschungMenu::on_grpSampleMeas);
    // valueChanged is overloaded in Qt 5, so the int version has to be named.
    connect(m_ui.spSampleMeasInd, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ForschungMenu::on_spSampleMeasInd);
    connect(m_ui.slSampleMeasScale, &QSlider::valueChanged, this, &ForschungMenu::on_slSampleMeasScale);
    connect(m_ui.grpSemitoneSampleData, &QGroupBox::toggled, this, &ForschungMenu::on_grpSemitoneSampleData);
    connect(m_ui.edSemitoneSampleDataSel, &QLineEdit::textChanged, this, &ForschungMenu::on_edSemitoneSampleDataSel);
    connect(m_ui.slSemitoneSampleDataScale, &QSlider::valueChanged, this,
            &ForschungMenu::on_slSemitoneSampleDataScale);
    connect(m_ui.chkMarkers, &QCheckBox::toggled, this, &ForschungMenu::on_chkMarkers);
    connect(m_ui.buSaveSpec, &QToolButton::clicked, this, &ForschungMenu::on_buSaveSpec);
    connect(m_ui.buSaveCarpet, &QToolButton::clicked, this, &ForschungMenu::on_buSaveCarpet);
    connect(m_ui.buSaveStdPitchFrq, &QToolButton::clicked, this, &ForschungMenu::on_buSaveStdPitchFrq);
    connect(m_ui.buSaveNotes, &QToolButton::clicked, this, &ForschungMenu::on_buSaveNotes);
    connect(m_ui.buUserAction1, &QToolButton::clicked, this, &ForschungMenu::on_buUserAction1);
    connect(m_ui.buUserAction2, &QToolButton::clicked, this, &ForschungMenu::on_buUserAction2);
    connect(m_ui.buUserAction3, &QToolButton::clicked, this, &ForschungMenu::on_buUserAction3);
}

// Accepts a plain QObject: null or an object of another class turns into a null view. The popup is
// then disabled and its controls keep what they showed last.
void ForschungMenu::setView(QObject* view)
{
    m_view = qobject_cast<RecogView*>(view);
    setEnabled(m_view != nullptr);
    // showSettings dereferences m_view without a check of its own, so it may run only with a view.
    if (m_view)
        showSettings();
}

// Copies the view's settings into the controls. m_view must not be null here.
void ForschungMenu::showSettings()
{
    const RecogViewForschSettings s = m_view->forschSettings();
    // The blockers live until the end of the function and so cover all the setters below. Without
    // them a changed control would call its slot, which would write settings back to the view in
    // the middle of the refresh. A new control whose value is set here belongs in this list too.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject* o : std::initializer_list<QObject*>{
             m_ui.rbPitchCorridors[0], m_ui.rbPitchCorridors[1], m_ui.rbPitchCorridors[2], m_ui.chkPitchPathes,
             m_ui.edRawToneSel, m_ui.chkOnsetValues2Segm, m_ui.grpSampleMeas, m_ui.spSampleMeasInd,
             m_ui.slSampleMeasScale, m_ui.grpSemitoneSampleData, m_ui.edSemitoneSampleDataSel,
             m_ui.slSemitoneSampleDataScale, m_ui.chkMarkers})
        blockers.push_back(std::make_unique<QSignalBlocker>(o));
    // Qt does not let the checked button of an exclusive group be unchecked directly. Going from 0
    // to 2, the call for button 0 has no effect, and checking button 2 then clears button 0.
    for (int k = 0; k < 3; ++k)
        m_ui.rbPitchCorridors[k]->setChecked(s.pitchCorridors == k);
    m_ui.chkPitchPathes->setChecked(s.pitchPathes);
    // A line edit keeps its cursor while its text is the view's already.
    if (m_ui.edRawToneSel->text() != s.rawToneSel)
        m_ui.edRawToneSel->setText(s.rawToneSel);
    m_ui.chkOnsetValues2Segm->setChecked(s.onsetValues2Segm);
    // The controls inside take their values even while the box is off, so they are up to date when
    // it is switched on.
    m_ui.grpSampleMeas->setChecked(s.sampleMeas);
    m_ui.spSampleMeasInd->setValue(s.sampleMeasInd);
    // A slider holds whole positions only, so the shown scale can be slightly off: 3 lies between
    // position 4 (about 2.5) and position 5 (about 3.2). As the signals are blocked, the view
    // keeps its exact 3.
    m_ui.slSampleMeasScale->setValue(m_ui.slSampleMeasScale->logValueToPos(s.sampleMeasScale));
    m_ui.grpSemitoneSampleData->setChecked(s.semitoneSampleData);
    // Skips equal text for the same reason as above: setText would move the cursor to the end.
    if (m_ui.edSemitoneSampleDataSel->text() != s.semitoneSampleDataSel)
        m_ui.edSemitoneSampleDataSel->setText(s.semitoneSampleDataSel);
    m_ui.slSemitoneSampleDataScale->setValue(m_ui.slSemitoneSampleDataScale->logValueToPos(s.semitoneSampleDataScale));
    m_ui.chkMarkers->setChecked(s.markers);
}

// The common way from a control to the view: fetches the current settings, lets the given function
// change them and sets the result. The template is defined in this source file, so its callers
// belong here as well.
template <typename Change>
void ForschungMenu::changeSettings(Change change)
{
    // A control that signals while no view is attached has no effect.
    if (!m_view)
        return;
    // Fetched anew for each change, so fields that were altered elsewhere since the last refresh
    // are not overwritten with old values.
    RecogViewForschSettings s = m_view->forschSettings();
    change(s);
    m_view->setForschSettings(s);
}

// The three corridor slots store the index of their button, the same number that showSettings
// compares with k.
void ForschungMenu::on_rbPitchCorridors0()
{
    changeSettings([](RecogViewForschSettings& s) { s.pitchCorridors = 0; });
}

void ForschungMenu::on_rbPitchCorridors1()
{
    changeSettings([](RecogViewForschSettings& s) { s.pitchCorridors = 1; });
}

void ForschungMenu::on_rbPitchCorridors2()
{
    changeSettings([](RecogViewForschSettings& s) { s.pitchCorridors = 2; });
}

void ForschungMenu::on_chkPitchPathes(bool on)
{
    changeSettings([on](RecogViewForschSettings& s) { s.pitchPathes = on; });
}

// Runs on each change of the text, so half-typed and empty selections reach the view as they are;
// nothing is parsed here.
void ForschungMenu::on_edRawToneSel(const QString& text)
{
    // Capturing the text by reference is enough because changeSettings calls the function before
    // it returns.
    changeSettings([&text](RecogViewForschSettings& s) { s.rawToneSel = text; });
}

void ForschungMenu::on_chkOnsetValues2Segm(bool on)
{
    changeSettings([on](RecogViewForschSettings& s) { s.onsetValues2Segm = on; });
}

// Switching off changes only the flag. Number and scale stay in the settings and apply again when
// the box is switched back on.
void ForschungMenu::on_grpSampleMeas(bool on)
{
    changeSettings([on](RecogViewForschSettings& s) { s.sampleMeas = on; });
}

void ForschungMenu::on_spSampleMeasInd(int value)
{
    changeSettings([value](RecogViewForschSettings& s) { s.sampleMeasInd = value; });
}

// Stores the scale itself, not the slider position, using the reverse of the conversion in
// showSettings. Position 20 stands for 100.
void ForschungMenu::on_slSampleMeasScale(int position)
{
    const double value = m_ui.slSampleMeasScale->posToLogValue(position);
    changeSettings([value](RecogViewForschSettings& s) { s.sampleMeasScale = value; });
}

// Changes only the flag, so the selection text and the scale survive switching off.
void ForschungMenu::on_grpSemitoneSampleData(bool on)
{
    changeSettings([on](RecogViewForschSettings& s) { s.semitoneSampleData = on; });
}

void ForschungMenu::on_edSemitoneSampleDataSel(const QString& text)
{
    changeSettings([&text](RecogViewForschSettings& s) { s.semitoneSampleDataSel = text; });
}

// Converts with this box's own slider; position -10 stands for 0.1.
void ForschungMenu::on_slSemitoneSampleDataScale(int position)
{
    const double value = m_ui.slSemitoneSampleDataScale->posToLogValue(position);
    changeSettings([value](RecogViewForschSettings& s) { s.semitoneSampleDataScale = value; });
}

void ForschungMenu::on_chkMarkers(bool on)
{
    changeSettings([on](RecogViewForschSettings& s) { s.markers = on; });
}

namespace {

// Finds the document for the save and action slots. Without a view, or when the view's document is
// not a RecogDoc, the result is null and the calling slot does nothing.
RecogDoc* forschungMenuDoc(RecogView* view)
{
    return view ? qobject_cast<RecogDoc*>(view->doc()) : nullptr;
}

} // namespace

// The four save slots follow one pattern: the action takes the document by reference, so the
// pointer has to be checked before it is dereferenced.
void ForschungMenu::on_buSaveSpec()
{
    if (RecogDoc* doc = forschungMenuDoc(m_view))
        ResearchActions::saveSpec(*doc);
}

void ForschungMenu::on_buSaveCarpet()
{
    if (RecogDoc* doc = forschungMenuDoc(m_view))
        ResearchActions::saveCarpet(*doc);
}

void ForschungMenu::on_buSaveStdPitchFrq()
{
    if (RecogDoc* doc = forschungMenuDoc(m_view))
        ResearchActions::saveStdPitchFrq(*doc);
}

void ForschungMenu::on_buSaveNotes()
{
    if (RecogDoc* doc = forschungMenuDoc(m_view))
        ResearchActions::saveNotes(*doc);
}

// Takes no document, so unlike action 2 it also runs when the view has no RecogDoc. A click still
// needs an attached view, as the popup is disabled without one.
void ForschungMenu::on_buUserAction1()
{
    forsch_userAction1();
}

// The only one of the three user actions that works on the document, hence the check.
void ForschungMenu::on_buUserAction2()
{
    if (RecogDoc* doc = forschungMenuDoc(m_view))
        forsch_userAction2(*doc);
}

// Needs no document, like action 1.
void ForschungMenu::on_buUserAction3()
{
    forsch_userAction3();
}
