/*
 * Keeps the voice table of the document in step with a staff layout editor embedded in a rubric
 * panel. Reports from that editor arrive after its content has changed, so the slots translate
 * staff numbers into voice indices of the document's still unchanged table, rebuild the lists of
 * values and tones per voice, and file both with the new layout XML as one operation. In the other
 * direction updateGui writes the document's layout and selection into the editor, unless ownEdit
 * says that the change came from the editor itself. A drag runs as one open operation from its
 * start report to its finish report. While an operation is filed, the height of a friend widget is
 * frozen, and it glides to its new size afterwards.
 */
#include "panels/VoicesEditWidget.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogOpVoiceTab.h"
#include "managers/IconManager.h"
#include "panels/VoiceEditorWidget.h"
#include "rubric/RubricWidget.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "tools/SmallWidgets.h"
#include "tools/Tools.h"
#include "views/RecogView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QEasingCurve>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kSettingsGroup = QStringLiteral("gui/voicesEditWidget");
const QString kTemplateDirKey = QStringLiteral("app/lastFileDlgTemplateDir");
// Tested as a bit of updateGui's change mask, so it also matches when other bits are set beside
// it.
constexpr int kVoiceTableChanged = 16;
constexpr unsigned kSelectionFlags = 127;

QIcon panelIcon(const char* name)
{
    // Gives an empty icon when there is no Gui or no icon manager, so the actions can be created
    // without the shell.
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons ? icons->icon(QLatin1String(name)) : QIcon();
}

SoundManager* kernelSoundManager()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->soundManager() : nullptr;
}

// The editor of the sound manager, when it made one of the right kind.
Zezerer::systemTemplateEditor* editorFromSoundManager()
{
    SoundManager* sound = kernelSoundManager();
    QWidget* made = sound ? sound->createTemplateEditor() : nullptr;
    // The check goes by class name, because the cast below does no check of its own. An object of
    // another kind is deleted here, since nobody else takes it over, and the result is then null,
    // as if none had been made.
    if (made && !made->inherits("Zezerer::systemTemplateEditor")) {
        delete made;
        made = nullptr;
    }
    // The library and the program compile the editor's interface alike; the
    // object is one of them.
    return static_cast<Zezerer::systemTemplateEditor*>(made);
}

} // namespace

// Without a kernel no sound library was asked for an editor: nothing to
// report.
VoicesEditWidget::VoicesEditWidget(QWidget* parent)
    : VoicesEditWidget(parent, editorFromSoundManager(), kernelSoundManager() != nullptr)
{
}

// A null editor passed here counts as a failure and brings up the error box, unlike in the
// constructor above, where a missing kernel keeps it quiet.
VoicesEditWidget::VoicesEditWidget(QWidget* parent, Zezerer::systemTemplateEditor* givenEditor)
    : VoicesEditWidget(parent, givenEditor, true)
{
}

// Both public constructors end here. The expanded column list holds every id of the collapsed one
// and adds 4, 5, 33 to 37 and 12. Editor may be null; the methods that use it test for that, so
// the panel still works as an empty shell.
VoicesEditWidget::VoicesEditWidget(QWidget* parent, Zezerer::systemTemplateEditor* givenEditor,
                                   bool reportMissing)
    : VezEdaviv::RubricContentWidget(parent)
    , collapsedColumns({ 3, 6, 7, 9, 10, 11, 2, 39, 44 })
    , expandedColumns({ 3, 4, 5, 6, 7, 9, 10, 11, 2, 39, 44, 33, 34, 35, 36, 37, 12 })
    , editor(givenEditor)
{
    construct(reportMissing);
}

VoicesEditWidget::~VoicesEditWidget()
{
    // The tool bar has no parent of its own until it is a page of its
    // container, which deletes it with the panel.
}

void VoicesEditWidget::buildForm()
{
    setObjectName(QStringLiteral("VoicesEditWidget"));
    resize(256, 56);
    form.verticalLayout = new QVBoxLayout(this);
    form.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    form.wiToolbarContainer = new QStackedWidget(this);
    form.wiToolbarContainer->setObjectName(QStringLiteral("wiToolbarContainer"));
    form.page = new QWidget();
    form.page->setObjectName(QStringLiteral("page"));
    // This page and the next stay empty. The tool bar becomes the third page in buildToolBar and
    // is made the current one there.
    form.wiToolbarContainer->addWidget(form.page);
    form.page_2 = new QWidget();
    form.page_2->setObjectName(QStringLiteral("page_2"));
    form.wiToolbarContainer->addWidget(form.page_2);
    form.verticalLayout->addWidget(form.wiToolbarContainer, 0);
    form.wiEdContainer = new VoiceEditorWidget(this);
    form.wiEdContainer->setObjectName(QStringLiteral("wiEdContainer"));
    form.wiEdContainer->setMinimumSize(16, 16);
    // The stretch factors 0 and 1 give spare height to the editor and leave the tool bar at its
    // own size.
    form.verticalLayout->addWidget(form.wiEdContainer, 1);
}

// The order matters: the actions must exist before the tool bar takes them in and before
// updateActions sets their state, and the settings must be read before the zoom goes to the editor
// and the saved file type is shown in the menu.
void VoicesEditWidget::construct(bool reportMissing)
{
    // 1.
    buildForm();
    setTitle(tr("Stimmen"));
    setExpanded(true);
    // 2.
    lastSelection = RecogSel();
    // 3.
    createActions();
    // 5.
    if (editor) {
        // Content and options are set before connectEditor, so reports the editor may send during
        // this preparation do not reach the slots.
        editor->setContent(QByteArray());
        editor->initOption(0);
        editor->initOptions(2, 0, 0);
        connectEditor();
        form.wiEdContainer->editor = editor;
        form.wiEdContainer->addWidget(editor);
        form.wiEdContainer->setCurrentWidget(editor);
    } else if (reportMissing) {
        // Shown without a nested event loop: the panel is made while the
        // edit manager builds its widgets.
        auto* box = new QMessageBox(QMessageBox::Critical, tr("Schwerer Fehler"),
                                    tr("Fehler beim Erstellen des Mustersystem-Editors aus zezerer-Bibliothek. Die "
                                       "Software ist nur eingeschränkt lauffähig."),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("editorMissingBox"));
        // The box frees itself when closed, since open() returns at once and no code here waits
        // for the answer.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // 6.
    buildToolBar();
    // With a fixed vertical policy the panel's height follows its size hint alone. Whatever
    // changes the hint therefore has to go through updateGeom.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // 7.
    readSettings();
    // 8.
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &VoicesEditWidget::writeSettings);
    // 9.
    updateExpanded();
    if (editor)
        editor->setZoom(zoom);
    // 10.
    doc = nullptr;
    // The panel starts without a document and hidden. The first updateGui call with a view fills
    // in both pointers and shows it.
    view = nullptr;
    hide();
    updateActions();
}

void VoicesEditWidget::connectEditor()
{
    using E = Zezerer::systemTemplateEditor;
    // Connections written with SIGNAL and SLOT are matched by their text at run time. A changed
    // name or parameter type still compiles and only fails with a warning when the panel is built,
    // so both sides must be kept in step by hand.
    connect(editor, SIGNAL(contentChanged()), this, SLOT(on_edContentChanged()));
    connect(editor, SIGNAL(contentChangedStart()), this, SLOT(on_edContentChangedStart()));
    connect(editor, SIGNAL(contentChangedModified()), this, SLOT(on_edContentChangedModified()));
    connect(editor, SIGNAL(contentChangedFinished(bool)), this, SLOT(on_edContentChangedFinished()));
    connect(editor, SIGNAL(stavesInserted(int,int,int)), this, SLOT(on_edStavesInserted(int,int,int)));
    connect(editor, SIGNAL(stavesMoved(int,int,int)), this, SLOT(on_edStavesMoved(int,int,int)));
    connect(editor, &E::stavesDeleted, this, &VoicesEditWidget::on_edStavesDeleted);
    // The slot answers through a bool reference into the sender's own variable, so this must
    // remain a direct connection; a queued call could not deliver the answer in time.
    connect(editor, &E::askForStavesDelete, this, &VoicesEditWidget::on_edAskForStavesDelete);
    connect(editor, SIGNAL(voicesInserted(int,int,int,int)), this, SLOT(on_edVoicesInserted(int,int,int,int)));
    connect(editor, SIGNAL(voicesMoved(int,int,int,int)), this, SLOT(on_edVoicesMoved(int,int,int,int)));
    connect(editor, SIGNAL(voicesDeleted(int,int,int)), this, SLOT(on_edVoicesDeleted(int,int,int)));
    connect(editor, &E::selectionChanged, this, &VoicesEditWidget::on_edSelectionChanged);
    connect(editor, SIGNAL(keyboardTooltip(QString)), this, SLOT(on_edKeyboardTooltip(QString)));
    connect(editor, SIGNAL(zoomChanged(double)), this, SLOT(on_edZoomChanged()));
}

void VoicesEditWidget::buildToolBar()
{
    m_toolBar = new QToolBar();
    m_toolBar->setObjectName(QStringLiteral("toolBarVoicesEdit"));
    m_toolBar->addAction(actInsertAbove);
    m_toolBar->addAction(actInsertBelow);
    m_toolBar->addAction(actMoveUp);
    m_toolBar->addAction(actMoveDown);
    m_toolBar->addAction(actDelete);
    m_toolBar->addAction(actTwoVoices);
    m_toolBar->addWidget(new SpacerWidget(2, 0));
    auto* help = new HelpField();
    help->setObjectName(QStringLiteral("hfToolbar"));
    help->setHelpText(tr("<p>Verwenden Sie die <b>Buttons</b>, um Notenzeilen einzufügen, zu verschieben, zu löschen "
                         "oder ein-/zweistimmig zu machen.</p><p>Machen Sie einen Rechtsklick auf die Spalte "
                         "<b>Beschreibung</b>, um Zeilen durch Instrumentenvorlagen zu ersetzen.</p><p><b>Klappen</b> "
                         "Sie das Fenster <b>auf</b> (rechte Leiste), um alle Eigenschaften bearbeiten zu "
                         "können.</p><p>Machen Sie einen <b>Rechtsklick, Doppelklick</b> oder <b>ziehen Sie</b> die "
                         "Elemente in der Tabelle, um sie zu verändern.</p><p><a "
                         "href='help:///voiceEditor'>Details</a></p>"));
    m_toolBar->addWidget(help);
    auto* stretch = new QWidget();
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    stretch->setMinimumWidth(icons ? icons->normalIconSize().width() : 16);
    // The expanding filler pushes the load, save and zoom buttons to the far end of the bar. Its
    // minimum width of one icon keeps the two groups apart when the panel is narrow.
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(stretch);
    m_toolBar->addAction(actLoad);
    m_toolBar->addAction(actSave);
    m_toolBar->addAction(actZoomOut);
    m_toolBar->addAction(actZoomIn);
    form.wiToolbarContainer->addWidget(m_toolBar);
    form.wiToolbarContainer->setCurrentWidget(m_toolBar);
}

void VoicesEditWidget::createActions()
{
    // Slots hang on triggered, which a setChecked call does not emit. updateActions can therefore
    // set check marks without starting an edit or changing the file type.
    auto make = [this](const QString& text, const char* icon, bool checkable, void (VoicesEditWidget::*slot)()) {
        auto* act = new QAction(text, this);
        if (icon)
            act->setIcon(panelIcon(icon));
        act->setCheckable(checkable);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    actInsertAbove = make(tr("Neue Notenzeile (duplizieren nach oben)"), "staffInsertAbove", false,
                          &VoicesEditWidget::on_actInsertAbove);
    actInsertBelow = make(tr("Neue Notenzeile (duplizieren nach unten)"), "staffInsertBelow", false,
                          &VoicesEditWidget::on_actInsertBelow);
    actMoveUp = make(tr("Notenzeile(n) nach oben verschieben"), "moveUp", false, &VoicesEditWidget::on_actMoveUp);
    actMoveDown =
        make(tr("Notenzeile(n) nach unten verschieben"), "moveDown", false, &VoicesEditWidget::on_actMoveDown);
    actDelete = make(tr("Notenzeile(n) löschen"), "delete", false, &VoicesEditWidget::on_actDelete);
    actTwoVoices = make(tr("Notenzeile zweistimmig machen (an/aus)"), "twoVoices", true,
                        &VoicesEditWidget::on_actTwoVoices);
    actLoad = make(tr("Vorlage laden..."), "fileOpen-black", false, &VoicesEditWidget::on_actLoad);
    actSave = make(tr("Als Vorlage speichern..."), "fileSave-black", false, &VoicesEditWidget::on_actSave);
    actSaveOndivoTemplate =
        make(tr("Als &ondivo-Vorlage (Stimmen komplett mit Erkennungseinstellungen)"), nullptr, true,
             &VoicesEditWidget::on_actSaveOndivoTemplate);
    actSaveZovadav = make(tr("Als &zovadav-Datei (ohne Erkennungseinstellungen und Farben)"), nullptr, true,
                          &VoicesEditWidget::on_actSaveZovadav);
    actZoomOut = make(tr("Verkleinern"), "zoomOut-black", false, &VoicesEditWidget::on_actZoomOut);
    actZoomIn = make(tr("Vergrößern"), "zoomIn-black", false, &VoicesEditWidget::on_actZoomIn);
    m_saveMenu = new QMenu(this);
    m_saveMenu->addAction(actSaveOndivoTemplate);
    m_saveMenu->addAction(actSaveZovadav);
    // The button keeps its own click, which opens the save dialog; the menu only chooses which
    // file type that dialog offers first.
    actSave->setMenu(m_saveMenu);
}

// ------------------------------------------------------------------ updates

void VoicesEditWidget::updateGui(RecogView* newView, int changeMask)
{
    // Without a view there is nothing to edit. The pointers are cleared as well as the panel
    // hidden, because the slots take a null doc as their sign to do nothing.
    if (!newView) {
        doc = nullptr;
        view = nullptr;
        hide();
        return;
    }
    doc = newView->recogDoc();
    view = newView;
    show();
    if (changeMask & kVoiceTableChanged) {
        // During an edit of our own the editor already shows the new layout, and writing it back
        // would replace its content in the middle of its report. Buttons and geometry still have
        // to follow, as the number of staves may have changed.
        if (!ownEdit) {
            updateEd();
            updateSel();
            lastSelection = view->selection();
        }
        updateActions();
        updateGeom();
        return;
    }
    if (ownEdit)
        return;
    // The editor's staff selection is replaced only when the selection in the view has really
    // changed. Otherwise any unrelated update would wipe out the staves the user has just marked
    // in the editor.
    if (view->selection() != lastSelection) {
        updateSel();
        lastSelection = view->selection();
    }
}

void VoicesEditWidget::setEditorExpanded(bool bExpanded)
{
    if (bExpanded == expanded)
        return;
    expanded = bExpanded;
    updateExpanded();
}

void VoicesEditWidget::setFriendWidget(QWidget* w)
{
    friendWidget = w;
}

void VoicesEditWidget::updateEd()
{
    if (!doc || !editor)
        return;
    // The selection is saved over the reload and put back without staves that no longer exist:
    // with 1 and 3 selected and three staves left, only 1 remains. This matters because updateSel
    // may return without setting a selection. The loop runs backwards so that a removal does not
    // shift entries still to be tested.
    Zezerer::ScoreLayoutSel sel = editor->selectedStaves();
    editor->setContent(doc->voiceTable().layoutXml().toUtf8());
    const int staves = doc->voiceTable().staffCount();
    for (int i = sel.size() - 1; i >= 0; --i)
        if (sel.at(i) >= staves)
            sel.remove(i);
    editor->setSelectedStaves(sel);
}

QString VoicesEditWidget::edContent()
{
    return editor ? QString::fromUtf8(editor->content()) : QString();
}

void VoicesEditWidget::updateSel()
{
    if (!view || !editor || !doc)
        return;
    // Works on a copy, so dropping the invalid entries leaves the view's own selection as it is.
    RecogSel s = view->selection();
    s.removeInvalid(*doc);
    const VoiceTable& table = doc->voiceTable();
    // One mark per staff turns voices into staves. Two selected voices on the same staff give one
    // entry, and the list built from the marks is ascending, as updateActions and the move buttons
    // expect.
    QVector<bool> marks(table.staffCount(), false);
    int staff = 0, n = 0;
    if (s.isTones()) {
        for (int voice : s.toneVoices(*doc)) {
            table.staffOfVoice(voice, staff, n);
            if (staff >= 0 && staff < marks.size())
                marks[staff] = true;
        }
    } else {
        // Without selected tones the staff of the anchor voice is marked, but only while edit
        // input is active. Otherwise the editor keeps the selection it has.
        if (!view->isEditInputActive(false, false))
            return;
        table.staffOfVoice(s.anchorVoice, staff, n);
        if (staff >= 0 && staff < marks.size())
            marks[staff] = true;
    }
    Zezerer::ScoreLayoutSel sel;
    for (int i = 0; i < marks.size(); ++i)
        if (marks.at(i))
            sel.append(i);
    editor->setSelectedStaves(sel);
}

void VoicesEditWidget::updateActions()
{
    const Zezerer::ScoreLayoutSel sel = editor && doc ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    const int n = sel.size();
    // Relies on an ascending selection without duplicates. Staves 1, 2, 3 give 3 - 1 = 2 = n - 1
    // and count as one block; 1 and 3 give 2 against 1 and do not, so neither move button is
    // enabled.
    const bool contiguous = n > 0 && sel.last() - sel.first() == n - 1;
    const int staves = doc ? doc->voiceTable().staffCount() : 0;
    actInsertAbove->setEnabled(n == 1);
    actInsertBelow->setEnabled(n == 1);
    actMoveUp->setEnabled(contiguous && sel.first() > 0);
    actMoveDown->setEnabled(contiguous && sel.last() < staves - 1);
    actDelete->setEnabled(n > 0);
    actTwoVoices->setEnabled(n == 1);
    {
        const QSignalBlocker block(actTwoVoices);
        // Checked means that the staff holds more than one voice. The click has already flipped
        // the mark, so it is set from the table here again.
        actTwoVoices->setChecked(n == 1 && sel.first() < staves &&
                                 doc->voiceTable().voicesPerStaff().value(sel.first()) > 1);
    }
    {
        // The two file type entries exclude each other only through this code, as they share no
        // action group. Clicking the checked entry unchecks it, and the updateActions call in its
        // slot checks it again.
        const QSignalBlocker block(actSaveOndivoTemplate);
        actSaveOndivoTemplate->setChecked(saveFileType == QLatin1String("ondtpl"));
    }
    {
        const QSignalBlocker block(actSaveZovadav);
        actSaveZovadav->setChecked(saveFileType == QLatin1String("zrdx"));
    }
    actZoomOut->setEnabled(editor && doc);
    actZoomIn->setEnabled(editor && doc);
}

void VoicesEditWidget::updateExpanded()
{
    // The container learns the state before updateGeom runs, so a size hint asked for afterwards
    // is based on the new one.
    form.wiEdContainer->expanded = expanded;
    if (editor) {
        editor->setColumnIds(expanded ? expandedColumns : collapsedColumns);
        editor->setCollapsed(!expanded);
    }
    updateGeom();
}

// Tells both the layout around the editor and the surrounding rubric widget that the size hint is
// out of date. rubricWidget() may be null, for instance while the panel is not yet embedded.
void VoicesEditWidget::updateGeom()
{
    form.wiEdContainer->updateGeometry();
    if (VezEdaviv::RubricWidget* rubrics = rubricWidget())
        rubrics->updateGeometry();
}

// ------------------------------------------------------------------ editor reports

void VoicesEditWidget::on_edKeyboardTooltip(const QString& s)
{
    // A text equal to the last one is dropped, so repeated reports do not write to the info
    // display again.
    if (s == lastKeyboardTooltip)
        return;
    lastKeyboardTooltip = s;
    if (Gui* gui = Gui::instance())
        gui->showInfo(s);
}

void VoicesEditWidget::on_edSelectionChanged()
{
    updateActions();
}

void VoicesEditWidget::on_edZoomChanged()
{
    if (!editor)
        return;
    // The value is read back from the editor instead of being taken from the request, so zoom
    // holds what the editor really uses. The zoom buttons and writeSettings build on it.
    zoom = editor->zoom();
    updateGeom();
}

void VoicesEditWidget::on_edStavesInserted(int nStaff, int nStaffCount, int nStaffFrom)
{
    qDebug() << "VoicesEditWidget::on_edStavesInserted" << nStaff << nStaffCount << nStaffFrom;
    if (!doc)
        return;
    const VoiceTable& table = doc->voiceTable();
    // The source staff is given in the numbering after the insertion, while the table still has
    // the old one. Inserting one staff at 2 as a copy of the old staff 2 reports source 3, and 3 -
    // 1 leads back to 2. Sources above the insertion point have not moved.
    if (nStaffFrom >= 0 && nStaffFrom >= nStaff)
        nStaffFrom -= nStaffCount;
    const int ind = table.voiceIndex(nStaff, 0);
    if (nStaffFrom < 0) {
        // New staves without a source can have any number of voices. These are counted in the
        // editor's new layout, since the document's table does not know the staves yet.
        VoiceTable scratch;
        scratch.setLayoutXml(edContent());
        int count = 0;
        for (int s = nStaff; s < nStaff + nStaffCount; ++s)
            count += scratch.voicesPerStaff().value(s);
        insertVoices(ind, count, -1, 1, tr("Notenzeile(n) einfügen"));
    } else {
        // A copy takes over the source staff voice by voice. Two copies of a staff with two voices
        // insert four voices, with a source group of two that is gone through twice.
        const int per = table.voicesPerStaff().value(nStaffFrom);
        insertVoices(ind, per * nStaffCount, table.voiceIndex(nStaffFrom, 0), per, tr("Notenzeile(n) einfügen"));
    }
}

void VoicesEditWidget::on_edStavesMoved(int nStaff0, int nStaff1, int nStaffStep)
{
    qDebug() << "VoicesEditWidget::on_edStavesMoved" << nStaff0 << nStaff1 << nStaffStep;
    if (!doc)
        return;
    const VoiceTable& table = doc->voiceTable();
    const QVector<int>& per = table.voicesPerStaff();
    const int first = table.voiceIndex(nStaff0, 0);
    const int last = table.voiceIndex(nStaff1, per.value(nStaff1) - 1);
    // The block of staves passes one neighbour, so it moves by the number of that neighbour's
    // voices; the sign of the step says which side. With 1, 2, 1 voices per staff, moving staff 1
    // up takes voices 1 to 2 by -1, and moving staff 0 down takes voice 0 by +2.
    const int step = nStaffStep <= 0 ? -per.value(nStaff0 - 1) : per.value(nStaff1 + 1);
    moveVoices(first, last, step, tr("Notenzeile(n) verschieben"));
}

void VoicesEditWidget::on_edStavesDeleted(Zezerer::ScoreLayoutSel sel)
{
    qDebug() << "VoicesEditWidget::on_edStavesDeleted" << sel;
    if (!doc)
        return;
    const VoiceTable& table = doc->voiceTable();
    QVector<int> list;
    // Collects the voices in the order of the selection. Ascending staves give ascending indices,
    // which deleteVoices needs.
    for (int staff : sel)
        for (int v = 0; v < table.voicesPerStaff().value(staff); ++v)
            list.append(table.voiceIndex(staff, v));
    deleteVoices(list, tr("Notenzeile(n) löschen"));
}

void VoicesEditWidget::on_edAskForStavesDelete(Zezerer::ScoreLayoutSel sel, bool& bOk)
{
    // Objects only when the selection covers all staves, so that at least one remains. In every
    // other case bOk keeps the value the editor gave it.
    if (!doc || sel.size() < doc->voiceTable().staffCount())
        return;
    showCritical(this, tr("Notenzeile löschen"), tr("Die letzte Zeile kann nicht gelöscht werden."), QString(),
                 QMessageBox::Ok);
    bOk = false;
}

void VoicesEditWidget::on_edVoicesInserted(int nStaff, int nStaffVoice, int nCount, int nStaffVoiceFrom)
{
    qDebug() << "VoicesEditWidget::on_edVoicesInserted" << nStaff << nStaffVoice << nCount << nStaffVoiceFrom;
    if (!doc)
        return;
    const VoiceTable& table = doc->voiceTable();
    // The same conversion from new to old numbering as for staves, here within one staff: a voice
    // inserted at 0 as a copy of the old voice 0 reports source 1, which becomes 0 again.
    if (nStaffVoiceFrom >= 0 && nStaffVoiceFrom >= nStaffVoice)
        nStaffVoiceFrom -= nCount;
    insertVoices(table.voiceIndex(nStaff, nStaffVoice), nCount,
                 nStaffVoiceFrom < 0 ? -1 : table.voiceIndex(nStaff, nStaffVoiceFrom), 1, tr("Stimme(n) einfügen"));
}

void VoicesEditWidget::on_edVoicesMoved(int nStaff, int nStaffVoice, int nCount, int nStep)
{
    qDebug() << "VoicesEditWidget::on_edVoicesMoved" << nStaff << nStaffVoice << nCount << nStep;
    if (!doc)
        return;
    const int first = doc->voiceTable().voiceIndex(nStaff, nStaffVoice);
    // Here the step already counts voices and is passed on unchanged; only the position in the
    // staff has to become an index in the table.
    moveVoices(first, first + nCount - 1, nStep, tr("Stimme(n) verschieben"));
}

void VoicesEditWidget::on_edVoicesDeleted(int nStaff, int nStaffVoice, int nCount)
{
    qDebug() << "VoicesEditWidget::on_edVoicesDeleted" << nStaff << nStaffVoice << nCount;
    if (!doc)
        return;
    QVector<int> list;
    for (int i = 0; i < nCount; ++i)
        list.append(doc->voiceTable().voiceIndex(nStaff, nStaffVoice + i));
    deleteVoices(list, tr("Stimme(n) löschen"));
}

// ------------------------------------------------------------------ per-voice lists

void VoicesEditWidget::takeLists(QVector<VoiceValues>& values, QVector<QVector<RecogTone>>& tones) const
{
    values = doc->voiceTable().voiceValues();
    tones = doc->result().tones;
    // Both lists hold one entry per voice of the table.
    const int voices = doc->voiceTable().voiceCount();
    // Lists that are too short are filled up with default entries, so that one index serves both.
    // Longer ones are left alone.
    if (values.size() < voices)
        values.resize(voices);
    if (tones.size() < voices)
        tones.resize(voices);
}

void VoicesEditWidget::insertVoices(int nInd, int nCount, int nFrom, int nFromMod, QString sUndoName)
{
    if (!doc || nCount <= 0)
        return;
    QVector<VoiceValues> values;
    QVector<QVector<RecogTone>> tones;
    takeLists(values, tones);
    QVector<VoiceValues> sourceValues;
    QVector<QVector<RecogTone>> sourceTones;
    // The source entries are copied before anything is inserted, because the insertion moves every
    // entry from nInd on and nFrom would then point to another voice. A source outside the list
    // gives default values and no tones.
    if (nFrom >= 0) {
        for (int i = 0; i < nFromMod; ++i) {
            sourceValues.append(values.value(nFrom + i, VoiceValues(doc->instrPool())));
            sourceTones.append(tones.value(nFrom + i));
        }
    }
    // A position outside the list is pulled to its nearest end, as insert() requires an index
    // between 0 and the size.
    nInd = std::max(0, std::min(nInd, values.size()));
    for (int i = 0; i < nCount; ++i) {
        values.insert(nInd + i, VoiceValues(doc->instrPool()));
        tones.insert(nInd + i, QVector<RecogTone>());
    }
    if (nFrom >= 0 && nFromMod > 0) {
        for (int i = 0; i < nCount; ++i) {
            // The modulo repeats the source group in order: four new voices from a group of two
            // receive sources 0, 1, 0, 1. The tones are copied along with the settings.
            values[nInd + i] = sourceValues.at(i % nFromMod);
            tones[nInd + i] = sourceTones.at(i % nFromMod);
        }
    }
    fileVoiceTab(values, tones, sUndoName);
}

void VoicesEditWidget::deleteVoices(QVector<int> nInds, QString sUndoName)
{
    if (!doc)
        return;
    QVector<VoiceValues> values;
    QVector<QVector<RecogTone>> tones;
    takeLists(values, tones);
    // Removing from the back keeps the indices still to come valid, provided that the list is
    // ascending. For 1 and 2 out of A, B, C, D first C and then B goes, which leaves A and D.
    // Indices outside the table are skipped.
    for (int k = nInds.size() - 1; k >= 0; --k) {
        const int i = nInds.at(k);
        if (i < 0 || i >= values.size())
            continue;
        values.remove(i);
        tones.remove(i);
    }
    fileVoiceTab(values, tones, sUndoName);
}

// Moves the block nInd0 to nInd1 one place at a time by lifting the neighbouring voice over it.
// With A, B, C, the block 1 to 2 and step -1, A goes from 0 to 2, giving B, C, A with the block
// now at 0 to 1. At the edge of the list the movement stops early, and what was reached is filed.
void VoicesEditWidget::moveVoices(int nInd0, int nInd1, int nStep, QString sUndoName)
{
    if (!doc)
        return;
    QVector<VoiceValues> values;
    QVector<QVector<RecogTone>> tones;
    takeLists(values, tones);
    int first = nInd0, last = nInd1;
    for (int k = 0; k < std::abs(nStep); ++k) {
        if (nStep < 0) {
            if (first <= 0 || last >= values.size())
                break;
            values.move(first - 1, last);
            tones.move(first - 1, last);
            --first;
            --last;
        } else {
            if (first < 0 || last + 1 >= values.size())
                break;
            values.move(last + 1, first);
            tones.move(last + 1, first);
            ++first;
            ++last;
        }
    }
    fileVoiceTab(values, tones, sUndoName);
}

// Common end of all changes to the number or order of voices. The layout comes from the editor,
// which must already show the new state, and the lists must match it voice for voice. Both go into
// one operation, so that undo takes back layout, settings and tones together.
void VoicesEditWidget::fileVoiceTab(const QVector<VoiceValues>& values, const QVector<QVector<RecogTone>>& tones,
                                    const QString& sUndoName)
{
    if (!doc || !view)
        return;
    const QString xml = edContent();
    const RecogSel before = view->selection();
    RecogSel after = before;
    // The selection afterwards is empty, since its voice indices could mean other voices in the
    // new table.
    after.clear();
    lockFriendWidget();
    ownEdit = true;
    auto* op = new RecogOpVoiceTab(doc, before, after, xml, values, tones, -1);
    doc->editor()->execOpChanged(op, sUndoName, &after);
    // The view is tested again, because an updateGui call during the operation can have cleared
    // it.
    if (view)
        view->setSelection(after, true, kSelectionFlags);
    // ownEdit falls before the friend is released, because events run in there: an update arriving
    // then comes from elsewhere and has to reach the editor.
    ownEdit = false;
    releaseFriendWidget();
}

void VoicesEditWidget::on_edContentChanged()
{
    qDebug() << "VoicesEditWidget::on_edContentChanged";
    if (!doc || !view)
        return;
    const QString xml = edContent();
    VoiceTable scratch;
    scratch.setLayoutXml(xml);
    const VoiceTable& table = doc->voiceTable();
    // Compares the voice counts of the staves that both layouts have. If they agree, the voices
    // keep their indices and filing the XML alone is enough. An empty layout goes the same way, so
    // it does not cost any voice its settings or tones.
    const int common = std::min(scratch.staffCount(), table.staffCount());
    bool countsEqual = true;
    for (int s = 0; s < common; ++s)
        countsEqual = countsEqual && scratch.voicesPerStaff().at(s) == table.voicesPerStaff().at(s);
    if (countsEqual || scratch.staffCount() == 0) {
        lockFriendWidget();
        ownEdit = true;
        RecogSel sel = view->selection();
        doc->editor()->execOpChanged(new RecogOpVoiceTabXml(doc, sel, xml), tr("Stimmen einrichten"), &sel);
        if (view)
            view->setSelection(sel, true, kSelectionFlags);
        ownEdit = false;
        releaseFriendWidget();
        return;
    }
    QVector<VoiceValues> values;
    QVector<QVector<RecogTone>> tones;
    takeLists(values, tones);
    // From the last staff to the first, at the indices of the table before
    // the change: the staves above keep their places.
    for (int s = common - 1; s >= 0; --s) {
        // t is the new count and v the old one. With 1, 1, 1 before and 1, 2, 1 now, only staff 1
        // differs and gains one default voice behind its own. In the opposite case the surplus
        // voices at the end of the staff go, together with their tones.
        const int t = scratch.voicesPerStaff().at(s);
        const int v = table.voicesPerStaff().at(s);
        if (v < t) {
            const int at = table.voiceIndex(s, v);
            for (int i = 0; i < t - v; ++i) {
                values.insert(at, VoiceValues(doc->instrPool()));
                tones.insert(at, QVector<RecogTone>());
            }
        } else if (t < v) {
            const int at = table.voiceIndex(s, t);
            values.remove(at, v - t);
            tones.remove(at, v - t);
        }
    }
    fileVoiceTab(values, tones, tr("Stimmen einrichten"));
}

void VoicesEditWidget::on_edContentChangedStart()
{
    qDebug() << "VoicesEditWidget::on_edContentChanged - start";
    // The friend is locked before the test for a document. The finish report releases it in any
    // case, so the two calls stay paired even when no operation was begun.
    lockFriendWidget();
    dragOp = nullptr;
    if (!doc || !view)
        return;
    dragOp = new RecogOpVoiceTabXmlDrag(doc, view->selection(), edContent());
    doc->editor()->beginOp(dragOp);
}

void VoicesEditWidget::on_edContentChangedModified()
{
    qDebug() << "VoicesEditWidget::on_edContentChanged - modified";
    // Without an operation begun by the start report there is nothing to update. This also covers
    // a start that came while no document was shown.
    if (!dragOp || !doc)
        return;
    ownEdit = true;
    // The open operation gets the newest layout instead of a new one being filed for each
    // movement, so the whole drag ends as a single undo step.
    const bool changed = dragOp->setNew(edContent());
    RecogSel sel;
    doc->editor()->updateOp(changed, &sel);
    if (view)
        view->setSelection(sel, true, kSelectionFlags);
    ownEdit = false;
}

void VoicesEditWidget::on_edContentChangedFinished()
{
    qDebug() << "VoicesEditWidget::on_edContentChanged - finished";
    if (dragOp && doc)
        doc->editor()->commitOp(tr("Stimmen einrichten"));
    // The pointer is dropped with the commit, so a stray later report cannot write into a finished
    // operation. Releasing the friend comes last, as events run there.
    dragOp = nullptr;
    releaseFriendWidget();
}

// ------------------------------------------------------------------ tool bar

void VoicesEditWidget::on_actInsertAbove()
{
    // Without an editor the selection is empty, so the size test also protects the call below. The
    // same pattern serves the other staff buttons. They only change the editor; the document is
    // changed by the slots that receive its reports.
    const Zezerer::ScoreLayoutSel sel = editor ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    if (sel.size() == 1)
        editor->insertStaffCopy(sel.first(), false);
}

void VoicesEditWidget::on_actInsertBelow()
{
    const Zezerer::ScoreLayoutSel sel = editor ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    if (sel.size() == 1)
        editor->insertStaffCopy(sel.first(), true);
}

void VoicesEditWidget::on_actMoveUp()
{
    const Zezerer::ScoreLayoutSel sel = editor ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    if (!sel.isEmpty() && sel.first() > 0)
        editor->moveStaves(sel.first(), sel.last(), -1);
}

void VoicesEditWidget::on_actMoveDown()
{
    const Zezerer::ScoreLayoutSel sel = editor ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    // The last staff cannot go further down. The document is needed for the number of staves, so
    // the button does nothing without one.
    if (!sel.isEmpty() && doc && sel.last() < doc->voiceTable().staffCount() - 1)
        editor->moveStaves(sel.first(), sel.last(), 1);
}

void VoicesEditWidget::on_actDelete()
{
    const Zezerer::ScoreLayoutSel sel = editor ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    if (!sel.isEmpty())
        editor->deleteStaves(sel);
}

void VoicesEditWidget::on_actTwoVoices()
{
    const Zezerer::ScoreLayoutSel sel = editor && doc ? editor->selectedStaves() : Zezerer::ScoreLayoutSel();
    if (sel.size() != 1 || sel.first() >= doc->voiceTable().staffCount()) {
        // The click has already flipped the button's check mark although nothing will be changed,
        // so its state is restored from the table.
        updateActions();
        return;
    }
    const int staff = sel.first();
    // The first voice always stays. With one voice a second is added behind it; with three, the
    // two from index 1 on are removed.
    const int c = doc->voiceTable().voicesPerStaff().at(staff);
    if (c == 1)
        editor->addVoices(staff, 0, 1, true, true);
    else
        editor->removeVoices(staff, 1, c - 1, true);
    // Reports handled under ownEdit do not refill the editor, so the document's layout is written
    // back here explicitly.
    updateEd();
}

void VoicesEditWidget::on_actZoomIn()
{
    // The member itself is not changed here but in on_edZoomChanged. From 1.0 two clicks lead to
    // 1.05 and 1.1025, and zooming out divides by the same factor, so it retraces the same steps.
    if (editor)
        editor->setZoom(zoom * 1.05);
}

void VoicesEditWidget::on_actZoomOut()
{
    if (editor)
        editor->setZoom(zoom / 1.05);
}

// ------------------------------------------------------------------ templates

QString VoicesEditWidget::filterForFileType(QString sFileType)
{
    if (sFileType.isEmpty())
        return tr("Alle Vorlagen (*.ondtpl *.zrdx)");
    if (sFileType == QLatin1String("ondtpl"))
        return tr("ondivo-Vorlagen (*.ondtpl)");
    if (sFileType == QLatin1String("zrdx"))
        return tr("zovadav-Dateien (*.zrdx)");
    // An unknown type gives an empty filter. on_actSave relies on this to recognise foreign file
    // endings.
    return QString();
}

void VoicesEditWidget::on_actLoad()
{
    const QString filters = QStringList({ filterForFileType(QString()), filterForFileType(QStringLiteral("ondtpl")),
                                          filterForFileType(QStringLiteral("zrdx")) })
                                .join(QStringLiteral(";;"));
    App* app = App::instance();
    const QString path = openFileDlg(this, tr("Vorlage laden"), QString(), filters, kTemplateDirKey,
                                     app ? app->templatesDir() : QString());
    // The document is tested only after the dialog, during which the panel may have lost it.
    if (path.isEmpty() || !doc)
        return;
    VoiceTable table;
    QString error;
    // The file is read into a separate table, so a failed load leaves the document untouched.
    if (!table.loadTemplate(path, doc->instrPool(), error)) {
        showCritical(this, tr("Vorlage laden"), error, QString(), QMessageBox::Ok);
        return;
    }
    lockFriendWidget();
    RecogSel sel = view ? view->selection() : RecogSel();
    // ownEdit is deliberately not set: this change does not come from the editor, which has to be
    // refilled through updateGui.
    doc->edits()->setVoiceTable(sel, table, tr("Vorlage laden"), -1);
    if (view)
        view->setSelection(sel, true, kSelectionFlags);
    releaseFriendWidget();
    if (QFileInfo(path).suffix().toLower() == QLatin1String("zrdx"))
        showInformation(this, tr("Vorlage laden"),
                        tr("<p>zovadav-Vorlage erfolgreich geladen.</p><p>Hinweis: Die <b>Erkennungseinstellungen</b> "
                           "und <b>Tonhöhenbereiche</b> aller Stimmen wurden auf Standardwerte gesetzt. Wenn nötig, "
                           "bitte anpassen!</p><p><a href='help:///loadSaveTemplates'>Details</a></p>"),
                        QString(), QMessageBox::Ok);
}

void VoicesEditWidget::on_actSave()
{
    const QString filters =
        QStringList({ filterForFileType(QStringLiteral("ondtpl")), filterForFileType(QStringLiteral("zrdx")) })
            .join(QStringLiteral(";;"));
    QString selected = filterForFileType(saveFileType);
    App* app = App::instance();
    const QString path = saveFileDlg(this, tr("Als Vorlage speichern"), QString(), filters, kTemplateDirKey,
                                     app ? app->templatesDir() : QString(), &selected);
    if (path.isEmpty() || !doc)
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The ending must belong to the filter chosen in the dialog: a name ending in .zrdx under the
    // ondivo filter is refused. The ending is compared in lower case, so .ONDTPL passes. An empty
    // one is tested separately, since filterForFileType gives the filter for all templates for it.
    if (filterForFileType(suffix) != selected || suffix.isEmpty()) {
        showCritical(this, tr("Vorlage speichern"), tr("Die Dateiendung passt nicht zum gewählten Dateityp."),
                     QString(), QMessageBox::Ok);
        return;
    }
    QString error;
    // The ending, by now known to match the filter, decides the format. The choice made in the
    // dialog is not kept; saveFileType changes only through the menu.
    if (!doc->voiceTable().saveTemplate(path, suffix == QLatin1String("ondtpl"), error))
        showCritical(this, tr("Vorlage speichern"), error, QString(), QMessageBox::Ok);
}

void VoicesEditWidget::on_actSaveOndivoTemplate()
{
    saveFileType = QStringLiteral("ondtpl");
    updateActions();
}

void VoicesEditWidget::on_actSaveZovadav()
{
    saveFileType = QStringLiteral("zrdx");
    updateActions();
}

// ------------------------------------------------------------------ settings and friend

void VoicesEditWidget::readSettings()
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    // Without stored values the panel starts at zoom 1.0 and with the ondivo type.
    zoom = settings.value(QStringLiteral("zoom"), 1.0).toDouble();
    saveFileType = settings.value(QStringLiteral("saveFileType"), QStringLiteral("ondtpl")).toString();
}

void VoicesEditWidget::writeSettings()
{
    QSettings settings;
    settings.beginGroup(kSettingsGroup);
    settings.setValue(QStringLiteral("zoom"), zoom);
    settings.setValue(QStringLiteral("saveFileType"), saveFileType);
}

void VoicesEditWidget::lockFriendWidget()
{
    // A second lock before the release changes nothing. Otherwise it would record the frozen
    // height as the friend's own limits, and the release would leave the friend stuck at that
    // height.
    if (!friendWidget || friendLocked)
        return;
    friendLocked = true;
    friendMinHeight = friendWidget->minimumHeight();
    friendMaxHeight = friendWidget->maximumHeight();
    // Sets the minimum and maximum height to the present one, which is why both were saved just
    // before.
    friendWidget->setFixedHeight(friendWidget->height());
}

void VoicesEditWidget::releaseFriendWidget()
{
    if (!friendWidget || !friendLocked)
        return;
    // Events run below: the panel, its friend or the document may go.
    const QPointer<VoicesEditWidget> self(this);
    // Watches the document present at the start, not the member, which updateGui can set to
    // another one or to null while events run. If there was none, its absence does not count as a
    // loss.
    const QPointer<RecogDoc> docAtStart(doc);
    const bool hadDoc = !docAtStart.isNull();
    // self has to be tested first: friendWidget is a member, and reading it after the panel's
    // destruction would access freed memory.
    auto gone = [&]() { return !self || !friendWidget || (hadDoc && !docAtStart); };
    // Lets pending layout work run while the friend is still frozen, so the size hint read below
    // reflects the change.
    QCoreApplication::processEvents();
    if (!self)
        return;
    if (!gone()) {
        // The minimum height still equals the frozen height, so it serves as the start of the
        // movement, with the size hint as its goal.
        const int h0 = friendWidget->minimumHeight();
        const int h1 = friendWidget->sizeHint().height();
        if (h0 != h1) {
            const QEasingCurve curve(QEasingCurve::InOutQuad);
            for (double t = 0.0; t <= 1.0; t += 0.05) {
                // Runs from h0 to h1 in about twenty steps, slow at both ends. From 200 to 100 the
                // height is 150 halfway. Each wait can again let the panel, friend or document
                // disappear, hence the test after it.
                const double h = h0 + (h1 - h0) * curve.valueForProgress(t);
                friendWidget->setFixedHeight(int(std::round(h)));
                wait(0.02);
                if (gone())
                    break;
            }
        }
    }
    if (!self)
        return;
    if (friendWidget) {
        // The original limits return even when the movement was skipped or broken off, as long as
        // panel and friend exist; otherwise the friend would keep a fixed height.
        friendWidget->setMinimumHeight(friendMinHeight);
        friendWidget->setMaximumHeight(friendMaxHeight);
    }
    // Cleared only now, so an edit begun by an event during the movement cannot save an
    // intermediate height as the friend's limits.
    friendLocked = false;
}
