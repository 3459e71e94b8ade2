/*
 * Runs a simplified main view: tabs with a start page and work pages at the left, a score preview
 * of the result at the right. Signals of the document and view managers set m_doc and m_view, and
 * updateGui() derives tabs, buttons, hint and controls from them and from m_settings. The preview
 * score comes from m_export and is made late: changes invalidate it, updateGui() starts a delay
 * timer, and updatePreview() rebuilds it once the widget is visible. m_previewedDoc tells which
 * document the shown score belongs to, and m_syncing marks selection changes that the code makes
 * itself.
 */
#include "assistant/MainWidgetLight.h"
#include "bars/FormWidgets.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "assistant/DocHintWidget.h"
#include "assistant/PaintStyledBackground.h"
#include "assistant/TabScrollArea.h"
#include "bars/HelpField.h"
#include "bars/VoiceTemplateWidget.h"
#include "binder/GuiDataSync.h"
#include "buttons/ActionButtonSync.h"
#include "buttons/ActionToolButton.h"
#include "dialogs/ScoreMiniPreview.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "export/RecogExport.h"
#include "filelist/FileListWidget.h"
#include "frame/HelpManager.h"
#include "frame/HelpTopic.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "scoreedit/TSelection.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "spinner/WaitingSpinnerWidget.h"
#include "utility/ClockDelay.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"
#include "tools/WaitCursor.h"
#include "views/AbstractView.h"
#include "views/RecogView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Group and keys are shared by readSettings() and writeSettings(); renaming one makes the stored
// value unreachable, and the member's default is used instead.
const char* const kSettingsGroup = "gui/mainWidgetLight";
const char* const kKeyOpenAfterExport = "openAfterExport";
const char* const kKeyNumPageCols = "numPageCols";
constexpr int kPreviewDelayMs = 500;
// Change flags of a transcription that leave the export score as it is:
// the score-export and the MIDI-export settings.
constexpr int kExportSettingsFlags = 0x100 | 0x200;

QIcon lightIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}

// Null while there is no Gui, so callers test the result; the widget can then still be built,
// without file actions.
GuiDocManager* lightGuiDocManager()
{
    Gui* gui = Gui::instance();
    return gui ? gui->guiDocManager() : nullptr;
}

DocManager* lightDocManager()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->docManager() : nullptr;
}

using formwidgets::named;

// The item has no parent; the layout it is added to takes ownership and deletes it.
QSpacerItem* hSpacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void makeMainButton(QWidget* button)
{
    setStyleProperty(button, "mainButton", true);
}

} // namespace

// The widgets of the frame and the start page (the work pages' controls
// belong to their own files).
struct MainWidgetLight::Form
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QTabWidget* tabMain = nullptr;
    // The bare pages, indexed by page number. They stay valid when wrapPages() moves them into
    // scroll areas; from then on m_pages holds the areas, which are the real tabs, while the start
    // page is the same widget in both arrays.
    QWidget* tabPages[PageCount] = {};
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frmPreviewTop = nullptr;
    QLabel* label = nullptr;
    VezEdaviv::ActionToolButton* buPageCols1 = nullptr;
    VezEdaviv::ActionToolButton* buPageCols2 = nullptr;
    VezEdaviv::ActionToolButton* buUndo = nullptr;
    VezEdaviv::ActionToolButton* buRedo = nullptr;
    QFrame* frmPreview = nullptr;
    // Stays null without the kernel's score library, so users of it, and callers of preview(),
    // have to test it. The exporter is then not made either.
    ScoreMiniPreview* viewPreview = nullptr;
    QWidget* widget = nullptr;
    QToolButton* buHelp = nullptr;
    HelpField* hfFileSave = nullptr;
    VezEdaviv::ActionToolButton* buFileSave = nullptr;
    QToolButton* buZovadav = nullptr;
    // The start page.
    QLabel* lbPrgInfo = nullptr;
    VezEdaviv::ActionToolButton* buFileOpen = nullptr;
    QGroupBox* grpOpenedFiles = nullptr;
    QToolButton* buOpenedFiles = nullptr;
    QGroupBox* groupBox_14 = nullptr;
    VezEdaviv::FileListWidget* liRecentFiles = nullptr;
};

// The order of the steps matters. The form comes first because the rest reaches its widgets
// through m_form. The work pages must have their controls before bindExportSettings() looks these
// up by name, and timer, hint and data sync must exist before the first updateGui(). The settings
// are read before that call too, since it shows the number of page columns and the state of the
// box for opening after export.
MainWidgetLight::MainWidgetLight(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidgetLight"));
    setFocusPolicy(Qt::ClickFocus);

    // 1. The form, the work pages' controls, and the scroll areas.
    buildForm();
    buildRecogPages(m_form->tabPages[PageScore1], m_form->tabPages[PageScore2], m_form->tabPages[PageBarlines]);
    buildExportPages(m_form->tabPages[PageLayout], m_form->tabPages[PageExport]);
    // Done after the pages are filled, because QScrollArea expects the layout of a widget to be in
    // place when setWidget() takes it.
    wrapPages();

    // 2. Data sync, exporter, timer.
    m_sync = new VezEdaviv::GuiDataSync(nullptr);
    // The exporter, like the preview, needs the kernel's score library.
    if (m_form->viewPreview) {
        m_export = new RecogExport();
        m_export->setPreviewMode(true);
    }
    m_previewTimer = new VezEdaviv::ClockDelay(kPreviewDelayMs, this);

    // 3. The managers.
    if (DocManager* dm = lightDocManager()) {
        connect(dm, &DocManager::si_docCreated, this, &MainWidgetLight::on_docCreated);
        connect(dm, &DocManager::si_docClosed, this, &MainWidgetLight::on_docClosed);
    }
    if (GuiDocManager* docs = lightGuiDocManager()) {
        connect(docs, &GuiDocManager::si_viewCreated, this, &MainWidgetLight::on_viewCreated);
        connect(docs, &GuiDocManager::si_currViewChanged, this, &MainWidgetLight::on_currViewChanged);
        connect(docs, &GuiDocManager::si_recentFilesChanged, this, &MainWidgetLight::on_recentFilesChanged);
    }
    connect(m_form->tabMain, &QTabWidget::currentChanged, this, &MainWidgetLight::on_tabMain);
    // In the popup mode set by setupStartPage() only the arrow opens the menu; this makes a click
    // on the button's main part open it as well.
    connect(m_form->buOpenedFiles, &QToolButton::clicked, m_form->buOpenedFiles, &QToolButton::showMenu);
    connect(m_form->liRecentFiles, &VezEdaviv::FileListWidget::si_fileClicked, this,
            &MainWidgetLight::on_liRecentFiles);
    connect(m_form->buPageCols1, &QToolButton::clicked, this, &MainWidgetLight::on_buPageCols1);
    connect(m_form->buPageCols2, &QToolButton::clicked, this, &MainWidgetLight::on_buPageCols2);
    if (m_form->viewPreview)
        connect(m_form->viewPreview, &ZoreduvView::si_selectionChanged, this, &MainWidgetLight::on_previewSelection);
    connect(m_form->buHelp, &QToolButton::clicked, this, &MainWidgetLight::on_buHelp);
    connect(m_previewTimer, &VezEdaviv::ClockDelay::si_timeout, this, &MainWidgetLight::updatePreview);

    // 4. and 5. Start page and save button.
    setupStartPage();

    // 6. The work pages.
    setupRecogPages();
    setupExportPages();

    // 7. The preview column.
    setupPreviewColumn();

    // 8. Help text and bindings.
    m_form->hfFileSave->setHelpText(tr("<p>Das Abspeichern als %1-Projekt ermöglicht Ihnen, alle Einstellungen "
                                       "(inkl. Taktstriche) später wieder zu laden.</p>")
                                        .arg(QStringLiteral("Ondivo pro")));
    bindExportSettings();

    // 9. Settings.
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &MainWidgetLight::writeSettings);

    // 10.
    updateGui();
    // The start page has been current since before the tab signal was connected, so updateGui()
    // causes no page change here and on_tabMain() does not run. The Gui is therefore told
    // directly.
    if (Gui* gui = Gui::instance())
        gui->setStartVisible(m_form->tabMain->currentIndex() == PageStart);
}

MainWidgetLight::~MainWidgetLight()
{
    // The timer is a child object and outlives this body, in which the form is deleted. Stopping
    // it first keeps a late timeout from reaching updatePreview().
    m_previewTimer->stop();
    // The preview may still show a document of the exporter.
    if (m_form && m_form->viewPreview)
        m_form->viewPreview->setDoc(nullptr);
    delete m_export;
    delete m_sync;
    // Frees only the struct of pointers. The widgets belong to their Qt parents and are deleted
    // after this body has run.
    delete m_form;
}

QTabWidget* MainWidgetLight::tabMain() const
{
    return m_form->tabMain;
}

ScoreMiniPreview* MainWidgetLight::preview() const
{
    return m_form->viewPreview;
}

RecogDoc* MainWidgetLight::currDoc() const
{
    return m_doc;
}

RecogView* MainWidgetLight::currView() const
{
    return m_view;
}

// ---------------------------------------------------------------------------
// The form
// ---------------------------------------------------------------------------

void MainWidgetLight::buildForm()
{
    m_form = new Form;
    Form& f = *m_form;

    f.verticalLayout_2 = new QVBoxLayout(this);
    f.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    f.verticalLayout_2->setSpacing(0);
    QMargins margins = f.verticalLayout_2->contentsMargins();
    margins.setBottom(0);
    f.verticalLayout_2->setContentsMargins(margins);

    f.horizontalLayout_2 = new QHBoxLayout;
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.horizontalLayout_2->setSpacing(6);
    f.verticalLayout_2->addLayout(f.horizontalLayout_2, 1);

    f.tabMain = named<QTabWidget>(this, "tabMain");
    f.tabMain->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    f.tabMain->setElideMode(Qt::ElideNone);
    // With eliding and scroll buttons both off, the tab bar needs room for all its labels, so the
    // tab column cannot be laid out narrower than them.
    f.tabMain->setUsesScrollButtons(false);
    f.horizontalLayout_2->addWidget(f.tabMain);

    // Both tables are indexed by page number, like the help targets in on_buHelp(). A new page
    // needs an entry at the same place in all three.
    static const char* const pageNames[PageCount] = {"tabPageStart",  "tabPageScore1", "tabPageScore2",
                                                      "tabPageBarlines", "tabPageLayout", "tabPageExport"};
    const QString pageTexts[PageCount] = {tr("Start"),       tr("Erkennung"), tr("Noten"),
                                          tr("Taktstriche"), tr("Layout"),    tr("Export")};
    for (int i = 0; i < PageCount; ++i) {
        f.tabPages[i] = named<QWidget>(f.tabMain, pageNames[i]);
        f.tabMain->addTab(f.tabPages[i], pageTexts[i]);
        m_pages[i] = f.tabPages[i];
    }

    // The preview column.
    f.verticalLayout = new QVBoxLayout;
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.verticalLayout->setSpacing(0);
    f.horizontalLayout_2->addLayout(f.verticalLayout, 1);

    f.frmPreviewTop = named<QFrame>(this, "frmPreviewTop");
    f.frmPreviewTop->setFrameShape(QFrame::NoFrame);
    auto* top = new QHBoxLayout(f.frmPreviewTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addItem(hSpacer());
    f.label = named<QLabel>(f.frmPreviewTop, "label");
    f.label->setText(tr("<b>Ergebnis</b>"));
    top->addWidget(f.label);
    f.buPageCols1 = named<VezEdaviv::ActionToolButton>(f.frmPreviewTop, "buPageCols1");
    f.buPageCols1->setText(QStringLiteral("cols1"));
    f.buPageCols2 = named<VezEdaviv::ActionToolButton>(f.frmPreviewTop, "buPageCols2");
    f.buPageCols2->setText(QStringLiteral("cols2"));
    top->addWidget(f.buPageCols1);
    top->addWidget(f.buPageCols2);
    top->addItem(hSpacer());
    f.buUndo = named<VezEdaviv::ActionToolButton>(f.frmPreviewTop, "buUndo");
    f.buUndo->setText(QStringLiteral("undo"));
    f.buRedo = named<VezEdaviv::ActionToolButton>(f.frmPreviewTop, "buRedo");
    f.buRedo->setText(QStringLiteral("redo"));
    top->addWidget(f.buUndo);
    top->addWidget(f.buRedo);
    for (QToolButton* b : {static_cast<QToolButton*>(f.buPageCols1), static_cast<QToolButton*>(f.buPageCols2),
                           static_cast<QToolButton*>(f.buUndo), static_cast<QToolButton*>(f.buRedo)})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    f.verticalLayout->addWidget(f.frmPreviewTop);

    f.frmPreview = named<QFrame>(this, "frmPreview");
    f.frmPreview->setFrameShape(QFrame::NoFrame);
    f.frmPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* previewLayout = new QHBoxLayout(f.frmPreview);
    QMargins pm = previewLayout->contentsMargins();
    pm.setLeft(0);
    pm.setRight(0);
    previewLayout->setContentsMargins(pm);
    // A score view needs the score library of the kernel: without one (a GUI
    // made without a kernel) the preview area stays empty.
    Kernel* kernel = Kernel::instance();
    if (kernel && kernel->zoreduv()) {
        f.viewPreview = named<ScoreMiniPreview>(f.frmPreview, "viewPreview");
        previewLayout->addWidget(f.viewPreview);
    }
    f.verticalLayout->addWidget(f.frmPreview, 1);

    // The bottom row.
    f.widget = named<QWidget>(this, "widget");
    auto* bottom = new QHBoxLayout(f.widget);
    QMargins bm = bottom->contentsMargins();
    bm.setRight(0);
    bottom->setContentsMargins(bm);
    f.buHelp = named<QToolButton>(f.widget, "buHelp");
    f.buHelp->setText(tr("Hilfe"));
    f.buHelp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottom->addWidget(f.buHelp);
    bottom->addItem(hSpacer());
    f.hfFileSave = named<HelpField>(f.widget, "hfFileSave");
    f.hfFileSave->setMinimumSize(16, 16);
    bottom->addWidget(f.hfFileSave);
    f.buFileSave = named<VezEdaviv::ActionToolButton>(f.widget, "buFileSave");
    f.buFileSave->setText(tr("Projekt speichern"));
    f.buFileSave->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottom->addWidget(f.buFileSave);
    f.buZovadav = named<QToolButton>(f.widget, "buZovadav");
    f.buZovadav->setText(tr("Nach Zovadav übernehmen"));
    f.buZovadav->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bottom->addWidget(f.buZovadav);
    f.verticalLayout_2->addWidget(f.widget);

    // The start page.
    QWidget* start = f.tabPages[PageStart];
    auto* startLayout = new QVBoxLayout(start);
    startLayout->setObjectName(QStringLiteral("verticalLayout_11"));
    QMargins sm = startLayout->contentsMargins();
    sm.setBottom(0);
    startLayout->setContentsMargins(sm);
    f.lbPrgInfo = named<QLabel>(start, "lbPrgInfo");
    f.lbPrgInfo->setWordWrap(true);
    // "_PRG_" is a mark that setupStartPage() replaces with the program name, so a translation has
    // to keep it unchanged.
    f.lbPrgInfo->setText(tr("<i>_PRG_</i> erkennt den Inhalt von Audio-Dateien und setzt ihn in Noten um."));
    startLayout->addWidget(f.lbPrgInfo);
    startLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    f.buFileOpen = named<VezEdaviv::ActionToolButton>(start, "buFileOpen");
    f.buFileOpen->setText(tr("Audio-Datei oder Projekt &öffnen..."));
    f.buFileOpen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    startLayout->addWidget(f.buFileOpen, 0, Qt::AlignLeft);
    startLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    f.grpOpenedFiles = named<QGroupBox>(start, "grpOpenedFiles");
    f.grpOpenedFiles->setTitle(tr("Derzeit geöffnet"));
    auto* opened = new QHBoxLayout(f.grpOpenedFiles);
    f.buOpenedFiles = named<QToolButton>(f.grpOpenedFiles, "buOpenedFiles");
    f.buOpenedFiles->setText(tr("%1 &Projekte"));
    opened->addWidget(f.buOpenedFiles);
    opened->addItem(hSpacer());
    startLayout->addWidget(f.grpOpenedFiles);
    f.groupBox_14 = named<QGroupBox>(start, "groupBox_14");
    f.groupBox_14->setTitle(tr("Zuletzt geöffnet"));
    auto* recent = new QVBoxLayout(f.groupBox_14);
    QMargins rm = recent->contentsMargins();
    rm.setLeft(0);
    rm.setRight(0);
    recent->setContentsMargins(rm);
    f.liRecentFiles = named<VezEdaviv::FileListWidget>(f.groupBox_14, "liRecentFiles");
    f.liRecentFiles->setFocusPolicy(Qt::NoFocus);
    f.liRecentFiles->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.liRecentFiles->setSelectionMode(QAbstractItemView::NoSelection);
    f.liRecentFiles->setTextElideMode(Qt::ElideMiddle);
    recent->addWidget(f.liRecentFiles);
    startLayout->addWidget(f.groupBox_14, 1);

    f.tabMain->setCurrentIndex(PageStart);
}

// Puts each page after the start page into a scroll area of its own. A page is taken out and its
// area inserted at the same index before the next page's turn, so the tab numbers still equal the
// page numbers; updateGui(), choosePage() and on_tabMain() rely on that.
void MainWidgetLight::wrapPages()
{
    QTabWidget* tabs = m_form->tabMain;
    for (int i = PageScore1; i < PageCount; ++i) {
        QWidget* page = m_form->tabPages[i];
        const int index = tabs->indexOf(page);
        const QString text = tabs->tabText(index);
        tabs->removeTab(index);
        auto* area = new TabScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setFrameShape(QFrame::NoFrame);
        QSizePolicy policy = area->sizePolicy();
        // The tab widget now lays out the area and not the page, so the area takes over the page's
        // horizontal policy. The vertical policy stays that of a scroll area, which can be lower
        // than its content.
        policy.setHorizontalPolicy(page->sizePolicy().horizontalPolicy());
        area->setSizePolicy(policy);
        area->setWidget(page);
        tabs->insertTab(index, area, text);
        m_pages[i] = area;
    }
    tabs->setCurrentIndex(PageStart);
}

void MainWidgetLight::setupStartPage()
{
    Form& f = *m_form;
    f.lbPrgInfo->setText(f.lbPrgInfo->text().replace(QStringLiteral("_PRG_"), QStringLiteral("Zovadav Ondivo pro")));
    // Keeps the text with its "%1" before the first updateGui() fills in a number. Afterwards the
    // button no longer holds the mark, so each later count has to start from this copy.
    m_projectsText = f.buOpenedFiles->text();
    GuiDocManager* docs = lightGuiDocManager();

    // The flags are set before the action is attached, and the icon after it, so the button keeps
    // the text from buildForm() and the icon given here. The save button below is set up in the
    // same way.
    f.buFileOpen->setIgnoreFlags(VezEdaviv::ActionIgnoreText | VezEdaviv::ActionIgnoreIcon);
    if (docs)
        f.buFileOpen->setAction(docs->action(GuiDocManager::ActOpen));
    f.buFileOpen->setIcon(lightIcon("fileOpen"));
    makeMainButton(f.buFileOpen);

    auto* openedMenu = new QMenu(f.buOpenedFiles);
    openedMenu->setObjectName(QStringLiteral("menuOpenedFiles"));
    if (docs)
        openedMenu->addActions(docs->openedFileActions());
    f.buOpenedFiles->setMenu(openedMenu);
    f.buOpenedFiles->setPopupMode(QToolButton::MenuButtonPopup);
    f.liRecentFiles->setHoverCursor(QCursor(Qt::PointingHandCursor));

    f.buFileSave->setIgnoreFlags(VezEdaviv::ActionIgnoreText | VezEdaviv::ActionIgnoreIcon);
    if (docs)
        f.buFileSave->setAction(docs->action(GuiDocManager::ActSave));
    f.buFileSave->setIcon(lightIcon("fileSave"));
    makeMainButton(f.buFileSave);
    auto* saveMenu = new QMenu(f.buFileSave);
    saveMenu->setObjectName(QStringLiteral("menuFileSave"));
    if (docs)
        saveMenu->addAction(docs->action(GuiDocManager::ActSaveAs));
    // The menu with "save as" sits behind the arrow, while a click on the main part runs the save
    // action.
    f.buFileSave->setMenu(saveMenu);
    f.buFileSave->setPopupMode(QToolButton::MenuButtonPopup);

    f.buZovadav->setIcon(lightIcon("zovadav"));
    makeMainButton(f.buZovadav);
}

void MainWidgetLight::setupPreviewColumn()
{
    Form& f = *m_form;
    f.buPageCols1->setCheckable(true);
    f.buPageCols1->setIcon(lightIcon("pageCols1"));
    f.buPageCols1->setToolTip(tr("Alle Seiten untereinander"));
    f.buPageCols2->setCheckable(true);
    f.buPageCols2->setIcon(lightIcon("pageCols2"));
    f.buPageCols2->setToolTip(tr("Seiten in 2 Spalten"));
    Gui* gui = Gui::instance();
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        // Only the text is ignored here. These two buttons show icons only and get no icon of
        // their own in this class, so it has to come from the action.
        f.buUndo->setIgnoreFlags(VezEdaviv::ActionIgnoreText);
        f.buUndo->setAction(edit->action(EditManager::ActUndo));
        f.buRedo->setIgnoreFlags(VezEdaviv::ActionIgnoreText);
        f.buRedo->setAction(edit->action(EditManager::ActRedo));
    }
    if (f.viewPreview)
        setupAssistantView(f.viewPreview);
    // The spinner covers the score view or, when there is none, the empty preview frame.
    m_spinner = new VezEdaviv::WaitingSpinnerWidget(f.viewPreview ? static_cast<QWidget*>(f.viewPreview)
                                                                   : static_cast<QWidget*>(f.frmPreview),
                                                    true, false);
    m_spinner->setObjectName(QStringLiteral("spinnerPreview"));
    // The hint is a child of the frame but in no layout, so it can float over the score. That is
    // why it is raised above the view, why placeDocHint() sets its geometry by hand, and why the
    // frame's resize events are watched below.
    m_docHint = new DocHintWidget(f.frmPreview);
    m_docHint->hide();
    m_docHint->raise();
    connect(m_docHint, &DocHintWidget::si_expand, this, &MainWidgetLight::_on_docHintWidget_expand);
    connect(m_docHint, &DocHintWidget::si_close, this, &MainWidgetLight::_on_docHintWidget_close);
    f.frmPreview->installEventFilter(this);
    // The lifebuoy of the dialogs' help buttons (OndStyle's help icon), not
    // the question mark of the help fields.
    f.buHelp->setIcon(lightIcon("dialogHelp"));
}

// The score-export settings that the controls of the pages "Noten", "Layout"
// and "Export" show; a control missing from the form is left out.
void MainWidgetLight::bindExportSettings()
{
    // The controls are bound to the addresses of members of m_settings. New settings of a document
    // must therefore be copied into this same object, as on_docChanged() and on_currViewChanged()
    // do, and m_sync->updateGui() then shows them.
    RecogExportSettings& s = m_settings;
    if (auto* w = findChild<QGroupBox*>(QStringLiteral("grpHarm")))
        m_sync->addGroupBox(w, &s.harmonies);
    if (auto* w = findChild<QSpinBox*>(QStringLiteral("spHarmSize")))
        m_sync->addSpinBox(w, &s.harmSize);
    if (auto* w = findChild<QCheckBox*>(QStringLiteral("chkHarmOnlyChanges")))
        m_sync->addCheckBox(w, &s.harmOnlyChanges);
    if (auto* w = findChild<QButtonGroup*>(QStringLiteral("bgrpTempo")))
        m_sync->addButtonGroupBool(w, &s.tempoDynamic);
    if (auto* w = findChild<QLineEdit*>(QStringLiteral("edTitle")))
        m_sync->addLineEdit(w, &s.title);
    if (auto* w = findChild<QButtonGroup*>(QStringLiteral("bgrpOrientation")))
        m_sync->addButtonGroupBool(w, &s.landscape);
    if (auto* w = findChild<QButtonGroup*>(QStringLiteral("bgrpFill")))
        m_sync->addButtonGroupBool(w, &s.fillUniform);
    if (auto* w = findChild<QSpinBox*>(QStringLiteral("spBarsPerSys")))
        m_sync->addSpinBox(w, &s.barsPerSystem);
    if (auto* w = findChild<QSpinBox*>(QStringLiteral("spSysDistTop1")))
        m_sync->addSpinBox(w, &s.sysDistTop);
    if (auto* w = findChild<QSpinBox*>(QStringLiteral("spSysDistBetween")))
        m_sync->addSpinBox(w, &s.sysDistBetween);
    if (auto* w = findChild<QCheckBox*>(QStringLiteral("chkPageNumbers")))
        m_sync->addCheckBox(w, &s.pageNumbers);
    if (auto* w = findChild<QCheckBox*>(QStringLiteral("chkBarNumbers")))
        m_sync->addCheckBox(w, &s.barNumbers);
    if (auto* w = findChild<QButtonGroup*>(QStringLiteral("bgrpFormat")))
        m_sync->addButtonGroup(w, &s.format, 0, 0);
}

// ---------------------------------------------------------------------------
// Painting, events
// ---------------------------------------------------------------------------

void MainWidgetLight::paintEvent(QPaintEvent* event)
{
    paintStyledBackground(this, event);
}

void MainWidgetLight::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // choosePage() tells only the beat display from the rest, and no page here belongs to these
    // two audio displays, so a view that comes in one of them is switched over when this widget
    // appears.
    if (m_view && (m_view->displayMode() == RecogView::DisplayAudioTones
                   || m_view->displayMode() == RecogView::DisplayAudioSpec))
        m_view->setDisplayMode(RecogView::DisplayRecog);
    // updatePreview() does nothing while the widget is hidden, so changes made in the meantime are
    // caught up here. The cursor follows afterwards, because it can only be placed in a score made
    // from the current document.
    updatePreview();
    syncPreviewCursor();
}

bool MainWidgetLight::eventFilter(QObject* watched, QEvent* event)
{
    if (m_form && watched == m_form->frmPreview && event->type() == QEvent::Resize)
        placeDocHint();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Export page
// ---------------------------------------------------------------------------

void MainWidgetLight::showExportPage(bool blink)
{
    QTabWidget* tabs = m_form->tabMain;
    // Without a document updateGui() has disabled the tab, so the call then has no effect, just as
    // when this widget is hidden.
    if (!isVisible() || !tabs->isTabEnabled(PageExport))
        return;
    tabs->setCurrentIndex(PageExport);
    if (!blink)
        return;
    // The waits process events: the view may go meanwhile.
    QPointer<MainWidgetLight> self(this);
    QPointer<QTabBar> bar(tabs->tabBar());
    // Five rounds with two waits of 0.1 each, so 1.0 of waiting in all. Each round ends with the
    // highlight off, and both pointers are tested after each wait, before the tab bar is touched
    // again.
    for (int i = 0; i < 5; ++i) {
        setStyleProperty(bar, "highlighted", true);
        wait(0.1);
        if (!self || !bar)
            return;
        setStyleProperty(bar, "highlighted", false);
        wait(0.1);
        if (!self || !bar)
            return;
    }
}

// ---------------------------------------------------------------------------
// Which page is shown, the controls
// ---------------------------------------------------------------------------

void MainWidgetLight::choosePage()
{
    // Lets the page follow the view's display mode. The start page is left alone, so someone who
    // went back to it stays there. Otherwise the beat display leads to the barlines page, and the
    // barlines page without the beat display gives way to the first score page; with another mode
    // on the layout page, for example, nothing moves.
    QTabWidget* tabs = m_form->tabMain;
    if (!m_view) {
        tabs->setCurrentIndex(PageStart);
        return;
    }
    const int current = tabs->currentIndex();
    if (current == PageStart)
        return;
    if (m_view->displayMode() == RecogView::DisplayBeats)
        tabs->setCurrentIndex(PageBarlines);
    else if (current == PageBarlines)
        tabs->setCurrentIndex(PageScore1);
}

void MainWidgetLight::on_tabMain()
{
    // The reverse of choosePage(): here the chosen page sets the display mode. If the mode change
    // comes back through on_displayModeChanged() and updateGui(), choosePage() finds page and mode
    // already in step, so the two do not chase each other. The start page leaves the mode as it
    // is.
    const int current = m_form->tabMain->currentIndex();
    if (m_view && current != PageStart) {
        if (current == PageBarlines)
            m_view->setDisplayMode(RecogView::DisplayBeats);
        else if (m_view->displayMode() == RecogView::DisplayBeats)
            m_view->setDisplayMode(RecogView::DisplayRecog);
    }
    if (Gui* gui = Gui::instance())
        gui->setStartVisible(m_form->tabMain->currentIndex() == PageStart);
}

bool MainWidgetLight::isExportScoreOutOfDate() const
{
    // Without an exporter the answer is false, which means there is nothing to rebuild;
    // updateGui() tests m_export separately before it enables delivery.
    return m_export && m_export->needsUpdate();
}

void MainWidgetLight::updateGui()
{
    // Brings all controls in line with the current members, so handlers change a member first and
    // then call this. It can be called at any time after construction and may run nested, since
    // changing the tab or the view's mode can lead back here.
    Form& f = *m_form;
    // 1. Pages.
    const bool withDoc = m_doc != nullptr;
    // The start page is chosen before the other tabs are disabled. Disabling the current tab would
    // make Qt pick another one by itself.
    if (!withDoc)
        f.tabMain->setCurrentIndex(PageStart);
    for (int i = PageScore1; i < PageCount; ++i)
        f.tabMain->setTabEnabled(i, withDoc);
    choosePage();

    // 2. Open projects.
    DocManager* dm = lightDocManager();
    const int open = dm ? dm->docs().size() : 0;
    // The group appears from two open projects on: with 1 it is hidden, with 2 the button shows
    // the count 2. Without a document manager the count is 0.
    f.grpOpenedFiles->setVisible(open >= 2);
    f.buOpenedFiles->setText(m_projectsText.arg(open));

    // 3. Recent projects.
    if (GuiDocManager* docs = lightGuiDocManager()) {
        const QStringList files = docs->recentFiles();
        QStringList names;
        // Names and paths must stay parallel, one name for each path. Without a document manager
        // the path itself serves as the name.
        for (const QString& path : files)
            names.append(dm ? dm->docTitle(path, true) : path);
        f.liRecentFiles->setFiles(files, names, false);
    }

    // 4. The template widget.
    if (auto* templates = findChild<VoiceTemplateWidget*>(QStringLiteral("wiTemplate")))
        templates->updateGui(m_view);

    // 5. The work pages.
    if (m_doc && m_view) {
        updateRecogPages();
        updateExportPages();
    }

    // 6. Open after export.
    if (auto* open = findChild<QCheckBox*>(QStringLiteral("chkOpenAfterExport"))) {
        // Blocked so that setting the box from the member is not reported as a change made by the
        // user; the page column buttons below are treated likewise.
        const QSignalBlocker block(open);
        open->setChecked(m_openAfterExport);
    }

    // 7. Preview columns.
    if (f.viewPreview)
        setPreviewColumns(f.viewPreview, m_numPageCols);
    for (VezEdaviv::ActionToolButton* b : {f.buPageCols1, f.buPageCols2}) {
        const QSignalBlocker block(b);
        b->setEnabled(withDoc);
        // Exactly one button ends up checked, since readSettings() and the two click handlers let
        // only 1 or 2 through. With 2, the first button compares 2 with 1 and is unchecked, the
        // second compares 2 with 2 and is checked. This also restores a checked button that a
        // second click has just switched off.
        b->setChecked(m_numPageCols == (b == f.buPageCols1 ? 1 : 2));
    }

    // 8. The exporter's settings.
    if (m_export)
        m_export->setSettings(m_settings);

    // 9. Preview timer and the delivering buttons.
    bool deliverable = false;
    if (m_doc) {
        // Asked after the settings have been handed over, so the exporter answers with the current
        // ones in hand.
        const bool outOfDate = isExportScoreOutOfDate();
        // m_previewFailed breaks a circle: rebuildPreview() ends with updateGui(), which would
        // start the timer again after each failed attempt. The flag is cleared when another
        // document becomes current or a change affects the score.
        if (outOfDate && isVisible() && !m_previewFailed)
            m_previewTimer->start();
        // Delivery needs a score that is up to date and an editor that is not in its finishing
        // phase. The result governs both the button in the bottom row and the one on the export
        // page.
        deliverable = m_export && !outOfDate && !(m_doc->editor() && m_doc->editor()->isFinishing());
    }
    f.buZovadav->setEnabled(deliverable);
    if (auto* exportButton = findChild<QAbstractButton*>(QStringLiteral("buExport")))
        exportButton->setEnabled(deliverable);

    // 10. The document hint.
    QString hint;
    // A document starts with its hint switched on in on_docCreated() and loses it when the hint is
    // closed. One that is not in the table counts as switched off. The text itself exists only for
    // files that the document manager lists as examples, with an index of 0 or more.
    if (m_doc && m_hintStates.value(m_doc, false) && m_doc->hasFilePath() && dm) {
        const int example = dm->exampleIndex(m_doc->filePath());
        if (example >= 0)
            hint = dm->examples().at(example).description;
    }
    if (!hint.isNull()) {
        // The order counts: placeDocHint() returns at once for a hidden hint and measures the
        // text, so the hint is shown and filled before it is placed.
        m_docHint->setVisible(true);
        m_docHint->setText(hint);
        placeDocHint();
    } else {
        m_docHint->setVisible(false);
    }

    // 11. The bound controls.
    m_sync->updateGui();
}

// ---------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------

void MainWidgetLight::emptyPreview()
{
    if (!m_form->viewPreview)
        return;
    // Marks the change as the code's own, so a selection signal from the view does not make
    // on_previewSelection() move the play cursor.
    m_syncing = true;
    showInPreview(m_form->viewPreview, nullptr, true);
    m_syncing = false;
    m_previewedDoc = nullptr;
}

void MainWidgetLight::rebuildPreview()
{
    // Needs a current document: m_doc is used below without a test, so callers check it first.
    if (!m_form->viewPreview || !m_export)
        return;
    // The rebuild is put off while the editor is finishing. on_docFinishingChanged() sees the
    // pending flag at the end of that phase and makes up for it.
    if (m_doc->editor() && m_doc->editor()->isFinishing()) {
        m_previewPending = true;
        return;
    }
    {
        // The block ends the wait cursor before the play position and the controls are updated.
        WaitCursor waitCursor;
        ZoreduvDoc* score = m_export->updateExportDoc(m_doc);
        m_previewFailed = score == nullptr;
        m_syncing = true;
        // The last argument is true when the score belongs to another document than the one shown
        // so far, and false when the same document is only refreshed.
        showInPreview(m_form->viewPreview, score, m_previewedDoc != m_doc);
        m_syncing = false;
        // Set before syncPreviewCursor(), which compares it with m_doc. After a failure it is
        // null, so neither cursor nor selection is carried over between document and preview.
        m_previewedDoc = score ? m_doc.data() : nullptr;
        if (score && m_view && m_view->soundSettings().tappingBeats)
            forceAllPages(m_form->viewPreview);
    }
    syncPreviewCursor();
    // The score may now be up to date, and the delivering buttons get enabled only through this
    // call.
    updateGui();
}

void MainWidgetLight::updatePreview()
{
    // Cleared first, because rebuildPreview() sets it again if the editor is still finishing.
    // While the widget is hidden nothing else happens, and showEvent() calls this again later.
    m_previewPending = false;
    if (!isVisible())
        return;
    if (!m_doc) {
        emptyPreview();
        return;
    }
    if (isExportScoreOutOfDate())
        rebuildPreview();
}

void MainWidgetLight::syncPreviewCursor()
{
    ScoreMiniPreview* view = m_form->viewPreview;
    // Times and score positions can be converted only if the shown score was made from the current
    // document. Right after a document change the preview may still show the former one.
    if (!isVisible() || !m_doc || !view || !view->doc() || m_previewedDoc != m_doc)
        return;
    TSelection sel;
    m_doc->timeToScorePos(sel.cursor, view->doc(), m_doc->playCursor(), -1, -1);
    sel.Reset();
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    const bool playing = sound && sound->soundState() == SoundManager::SoundPlay;
    // Holds the view still when the user has just scrolled during playback: while playing, a value
    // of 1.2 gives false and 3.0 gives true. When nothing plays, the result is true whatever the
    // value.
    const bool makeVisible = !(playing && view->lastManualScrollTime() < 2.0);
    // Without the mark the new selection could come back as on_previewSelection() and set the play
    // cursor, which in turn moves the selection.
    m_syncing = true;
    view->setSelection(sel, makeVisible, false);
    m_syncing = false;
}

void MainWidgetLight::on_previewSelection(const TSelection& sel)
{
    ScoreMiniPreview* view = m_form->viewPreview;
    if (m_syncing || !m_doc || !view || !view->doc() || m_previewedDoc != m_doc)
        return;
    // A position in the score can lie outside the recording. With a duration of 60.0, a time of
    // 61.5 becomes 60.0 and -0.2 becomes 0.0.
    const double time = std::clamp(m_doc->scorePosToTime(view->doc(), sel.cursor, false), 0.0, m_doc->duration());
    Kernel* kernel = Kernel::instance();
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        sound->setPlayCursor(time);
}

void MainWidgetLight::on_buPageCols1()
{
    m_numPageCols = 1;
    updateGui();
    syncPreviewCursor();
}

void MainWidgetLight::on_buPageCols2()
{
    m_numPageCols = 2;
    updateGui();
    syncPreviewCursor();
}

// ---------------------------------------------------------------------------
// Following documents and views
// ---------------------------------------------------------------------------

void MainWidgetLight::on_docCreated(AbstractDoc* pDoc)
{
    auto* doc = qobject_cast<RecogDoc*>(pDoc);
    if (!doc)
        return;
    // Remembered until the document first becomes current; on_currViewChanged() then chooses its
    // page once and clears this. Documents of other classes have been turned away above, so they
    // get neither a hint state nor connections.
    m_newDoc = doc;
    m_hintStates.insert(doc, true);
    connect(doc, &AbstractDoc::si_exampleChanged, this, &MainWidgetLight::on_docExampleChanged);
    connect(doc, &AbstractDoc::si_changed, this, &MainWidgetLight::on_docChanged);
    connect(doc, &RecogDoc::si_playCursorChanged, this, &MainWidgetLight::on_docPlayCursorChanged);
    if (RecogEditor* editor = doc->editor()) {
        connect(editor, &RecogEditor::si_undoRedoDone, this, &MainWidgetLight::on_docUndoRedoDone);
        connect(editor, &RecogEditor::si_finishingChanged, this, &MainWidgetLight::on_docFinishingChanged);
    }
    updateGui();
}

void MainWidgetLight::on_docClosed(AbstractDoc* pDoc)
{
    // The document is deleted already: its address is only compared, never
    // cast to the document's class (a cast would look at the freed object).
    // A transcription's address is that of its one base class.
    const void* closed = pDoc;
    // erase() returns the entry after the removed one, so the iterator is advanced by hand only
    // when nothing was removed.
    for (auto it = m_hintStates.begin(); it != m_hintStates.end();) {
        if (static_cast<const void*>(it.key()) == closed)
            it = m_hintStates.erase(it);
        else
            ++it;
    }
    if (static_cast<const void*>(m_newDoc) == closed)
        m_newDoc = nullptr;
    // A later document could be created at the same address and would then pass for the one
    // already shown in the preview.
    if (static_cast<const void*>(m_previewedDoc) == closed)
        m_previewedDoc = nullptr;
    updateGui();
}

void MainWidgetLight::on_docExampleChanged(bool)
{
    updateGui();
}

void MainWidgetLight::on_docChanged(int nFlags)
{
    // The mask is 0x300. Flags of 0x100 leave 0, so the score stays valid; 0x104 leaves 0x4, so it
    // is invalidated. While the current document's editor is dragging, the score is kept too,
    // whatever the flags are.
    if ((nFlags & ~kExportSettingsFlags) != 0 && !(m_doc && m_doc->editor() && m_doc->editor()->isDragging())) {
        if (m_export)
            m_export->invalidate();
        m_previewFailed = false;
    }
    // Copied for every kind of change, including the masked ones, because the bound controls and
    // the exporter both work from this copy.
    if (m_doc)
        m_settings = m_doc->exportSettings();
    updateGui();
}

void MainWidgetLight::on_docPlayCursorChanged()
{
    syncPreviewCursor();
}

void MainWidgetLight::on_docUndoRedoDone()
{
    // After undo or redo the preview is renewed directly and does not wait for the timer.
    updatePreview();
}

void MainWidgetLight::on_docFinishingChanged(bool bFinishing)
{
    // At the start the controls are updated, which blocks delivery, and the spinner runs. At the
    // end a rebuild that was put off is done first, and the spinner stops only after it. The extra
    // updateGui() there covers the case that updatePreview() returns without rebuilding, for
    // instance while the widget is hidden.
    if (bFinishing) {
        updateGui();
        m_spinner->start();
    } else if (!m_previewPending) {
        updateGui();
        m_spinner->stop();
    } else {
        updatePreview();
        updateGui();
        m_spinner->stop();
    }
}

void MainWidgetLight::on_viewCreated(AbstractView* pView)
{
    auto* view = qobject_cast<RecogView*>(pView);
    if (!view)
        return;
    connect(view, &RecogView::si_displayModeChanged, this, &MainWidgetLight::on_displayModeChanged);
    connect(view, &RecogView::si_soundSettingsChanged, this, &MainWidgetLight::on_soundSettingsChanged);
}

void MainWidgetLight::on_currViewChanged(AbstractView* pView)
{
    // 1.
    auto* view = qobject_cast<RecogView*>(pView);
    // A view of another class gives a null view and thus a null document, so the widget then
    // behaves as if no project were open.
    RecogDoc* doc = view ? view->recogDoc() : nullptr;
    // Compared before m_doc is overwritten. A change between two views of the same document keeps
    // the score and skips the rebuild below.
    const bool docChanged = doc != m_doc;
    m_view = view;
    m_doc = doc;
    // 2. and 3.
    if (docChanged) {
        // The exporter's score belongs to the former document, and so does a failure noted for it.
        if (m_export)
            m_export->invalidate();
        m_previewFailed = false;
    }
    if (m_doc)
        m_settings = m_doc->exportSettings();
    // 4.
    updateGui();
    // 5.
    if (!m_doc) {
        // With no document there is nothing left to make up for. A hidden preview is emptied later
        // by showEvent() through updatePreview().
        m_previewPending = false;
        if (isVisible())
            emptyPreview();
    }
    // 6. The first appearance of a new document chooses the page.
    if (m_newDoc && m_doc == m_newDoc) {
        // choosePage() never leaves the start page by itself, so a newly opened document is taken
        // to a work page here. From the start or barlines page it goes to the first score page;
        // someone on the layout page, for example, stays there.
        QTabWidget* tabs = m_form->tabMain;
        const int current = tabs->currentIndex();
        if (!m_view) {
            tabs->setCurrentIndex(PageStart);
        } else if (m_view->displayMode() == RecogView::DisplayBeats) {
            tabs->setCurrentIndex(PageBarlines);
        } else if (current == PageStart || current == PageBarlines) {
            tabs->setCurrentIndex(PageScore1);
        }
        m_newDoc = nullptr;
    }
    // 7.
    if (m_doc && docChanged) {
        // A postponed rebuild belonged to the former document. The new one gets its preview at
        // once; the timer that updateGui() may have started then finds the score up to date,
        // unless the rebuild failed or was put off.
        m_previewPending = false;
        if (isVisible() && isExportScoreOutOfDate())
            rebuildPreview();
    }
}

void MainWidgetLight::on_recentFilesChanged()
{
    updateGui();
}

void MainWidgetLight::on_displayModeChanged()
{
    updateGui();
}

void MainWidgetLight::on_soundSettingsChanged()
{
    Gui* gui = Gui::instance();
    if (!gui || !gui->isWizardMode() || !m_view || !m_view->soundSettings().tappingBeats)
        return;
    updatePreview();
    // rebuildPreview() does this only when it makes a new score, so it is repeated here for a
    // score that was already up to date.
    if (m_form->viewPreview)
        forceAllPages(m_form->viewPreview);
}

void MainWidgetLight::on_liRecentFiles(const QString& sFile)
{
    if (GuiDocManager* docs = lightGuiDocManager())
        docs->openFile(sFile);
}

// ---------------------------------------------------------------------------
// Document hint, help, settings
// ---------------------------------------------------------------------------

void MainWidgetLight::placeDocHint()
{
    // isHidden() tells whether the hint itself was hidden, not whether it is on screen, so it can
    // be placed before the whole widget is shown.
    if (!m_docHint || m_docHint->isHidden())
        return;
    QFrame* frame = m_form->frmPreview;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Keeps 10 free at each side, plus room for a scroll bar at the right. With a frame of 400, a
    // bar of 16 and a wish of 500, the width is 364 and the left edge 400 - 364 - 16 - 10 = 10; a
    // wish of 200 puts the edge at 174. A frame of 30 would give -6, which becomes 0.
    const int width = std::max(0, std::min(m_docHint->sizeHint().width(), frame->width() - bar - 20));
    // The text wraps, so its height depends on the width that was really granted and not on the
    // one wished for.
    const int height = m_docHint->hasHeightForWidth() ? m_docHint->heightForWidth(width)
                                                      : m_docHint->sizeHint().height();
    m_docHint->setGeometry(frame->width() - width - bar - 10, 10, width, height);
}

void MainWidgetLight::_on_docHintWidget_expand()
{
    // The signal comes for folding as well as unfolding, and both change the height.
    placeDocHint();
}

void MainWidgetLight::_on_docHintWidget_close()
{
    // The hint stays closed for this document until the document is closed. The state is kept in
    // memory only and is not among the stored settings.
    if (m_doc)
        m_hintStates.insert(m_doc, false);
    updateGui();
}

void MainWidgetLight::on_buHelp()
{
    static const char* const targets[PageCount] = {
        helpTopic("tabStart"),    helpTopic("tabScore1"), helpTopic("tabScore2"),
        helpTopic("tabBarlines"), helpTopic("tabLayout"), helpTopic("tabExport")};
    const int current = m_form->tabMain->currentIndex();
    Gui* gui = Gui::instance();
    // currentIndex() is -1 for a tab widget without pages, hence the lower bound.
    if (current >= 0 && current < PageCount && gui && gui->helpManager())
        gui->helpManager()->openTarget(QLatin1String(targets[current]));
}

void MainWidgetLight::readSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    m_openAfterExport = settings.value(QLatin1String(kKeyOpenAfterExport), m_openAfterExport).toBool();
    const int cols = settings.value(QLatin1String(kKeyNumPageCols), m_numPageCols).toInt();
    // Any stored value other than 1 counts as 2, so 0 or 7 becomes 2. updateGui() relies on there
    // being just these two values.
    m_numPageCols = cols == 1 ? 1 : 2;
}

// Runs when the App emits si_writeSettings; the destructor does not save. Without an App at
// construction time the connection is missing and nothing is stored.
void MainWidgetLight::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.setValue(QLatin1String(kKeyOpenAfterExport), m_openAfterExport);
    settings.setValue(QLatin1String(kKeyNumPageCols), m_numPageCols);
}
