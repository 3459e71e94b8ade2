/*
 * Holds the state of one transcription view of a RecogDoc (display mode, settings, selection,
 * intensities, highlights) and builds the panes around it. Setters store a value and emit a change
 * signal; mode and view settings also pass through updateLayout(), updateActions() and, where
 * needed, the tone stripes. Zoom and scroll live in four ScrollZoomWidget bars, whose si_update
 * refreshes the linear scales behind the coordinate conversions. Document changes arrive in
 * on_docChanged(), and Gui's timer drives blinking, fading and edge scrolling. guiData() and
 * setGuiData() save and restore the view.
 */
#include "views/RecogView.h"

#include "score/ScoreSignatureWidget.h"
#include "score/ScoreWidget.h"

#include "utility/TimeFunctions.h"

#include "analysis/CWaveSpectrum.h"
#include "app/Kernel.h"
#include "menus/ShowBackgrMenu.h"
#include "menus/ShowBeatMenu.h"
#include "menus/ShowHarmoniesMenu.h"
#include "menus/ShowTonesMenu.h"
#include "menus/ShowVoicesMenu.h"
#include "bars/SplitWidget.h"
#include "bars/TitleWidget.h"
#include "bars/TonePropsMenuWidget.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "settings/RecogViewGuiData.h"
#include "managers/DisplayManager.h"
#include "managers/EditManager.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "scrollzoom/ScrollZoomWidget.h"
#include "shell/Gui.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/BeatWidget.h"
#include "views/EmptyPane.h"
#include "views/HarmonyInserting.h"
#include "views/HarmonyTracking.h"
#include "views/HarmonyWidget.h"
#include "views/ObjManagerInst.h"
#include "views/SpecScaleWidget.h"
#include "views/SpecWidget.h"
#include "views/TempoScaleWidget.h"
#include "views/ToneInserting.h"
#include "views/TonePitchWidget.h"
#include "views/ToneScaleWidget.h"
#include "views/ToneStripeLayout.h"
#include "views/ToneTracking.h"
#include "views/ToneWidget.h"

#include "popup/WidgetMenu.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Indexed by IntensityKind, together with kIntensMax. The range of IntensBackgr must start above
// zero, because intensityToSlider() divides by its lower end and takes a logarithm.
constexpr double kIntensMin[RecogView::IntensityKindCount] = { 0.1, 0.2, 0.0 };
constexpr double kIntensMax[RecogView::IntensityKindCount] = { 10000.0, 1.0, 1.0 };
// The order matters: createChildren() places the frames by index, 0 and 1 beside the harmony lane,
// 2 and 3 beside the beats. mousePressEvent() finds them again by these names.
constexpr const char* kCornerFrames[] = { "harmonyLWidget", "harmonyRWidget", "beatLWidget", "beatRWidget" };
// Where each bar keeps its total when zoomed out beyond it: time and score
// at the start (the piece's beginning, the top of the voice layout), pitch
// and frequency at the end, so that the lowest rows stay at the bottom.
constexpr int kOverZoomAlign[RecogView::ZoomKindCount] = { 1, 2, 2, 1 };

// The score axis spans the voice layout (without the distances above and
// below the systems) and 20 mm more, as the preview's pages do.
double recogViewScoreHeightMm(const RecogDoc& doc)
{
    return doc.voiceTable().layoutHeight(false, false) + 20.0;
}

// The view's stamps (blink, mouse fade) run on the program's monotonic
// clock, which tests can replace.
double nowSeconds()
{
    return VezEdaviv::elapsedSecs();
}

// The lit tones of voices whose boxes are hidden, sorted, each once.
QVector<RecogSelTone> recogViewHiddenLitTones(const RecogView& view, const QVector<RecogSelTone>& lit)
{
    const RecogViewSettings settings = view.viewSettings();
    const bool modeShows = view.isRecogDisplayMode() && settings.showTones;
    const int anchor = view.selection().anchorVoice;
    QVector<RecogSelTone> out;
    for (const RecogSelTone& t : lit) {
        // With the boxes switched off, or in a mode without them, a tone of whatever voice counts
        // as hidden; otherwise the voice filter decides.
        if (!modeShows || !settings.voiceSel.contains(t.voice, anchor))
            out.append(t);
    }
    // std::unique removes neighbouring duplicates, so the list has to be sorted first. The fixed
    // order also lets setLightingTones() compare two such lists with != regardless of the order in
    // which the tones were lit.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

RecogView::RecogView(RecogDoc* doc)
    : AbstractView(doc)
    , m_recogDoc(doc)
{
    setObjectName(QStringLiteral("recogView"));
    // The static initialiser runs once per process, however many views are made. Registration lets
    // these types travel in queued signals.
    static const bool registered = [] {
        qRegisterMetaType<RecogView::DisplayMode>("RecogView::DisplayMode");
        qRegisterMetaType<RecogView::ZoomKind>("RecogView::ZoomKind");
        qRegisterMetaType<RecogView::IntensityKind>("RecogView::IntensityKind");
        qRegisterMetaType<RecogViewSettings>("RecogViewSettings");
        qRegisterMetaType<RecogViewAnimSettings>("RecogViewAnimSettings");
        qRegisterMetaType<RecogViewForschSettings>("RecogViewForschSettings");
        qRegisterMetaType<ToneEditSettings>("ToneEditSettings");
        qRegisterMetaType<RhythmTScaleState>("RhythmTScaleState");
        return true;
    }();
    Q_UNUSED(registered);
    // 2. settings for the project's pool, layers hidden for the introduction
    m_viewSettings = RecogViewSettings(doc->instrPool());
    m_viewSettings.showBackgr = false;
    m_viewSettings.showBeat = false;
    m_viewSettings.showTones = false;
    // 3. the default selection, filtered and stamped
    bool filter = false;
    m_selection = filtered(RecogSel(), filter);
    m_selContents.fill(m_selection, m_recogDoc);
    // 5. stripes, voice names, play position
    m_stripes = new ToneStripeLayout(this);
    m_stripes->update();
    m_prevViewSettings = m_viewSettings;
    m_voiceNames = doc->voiceTable().voiceNames();
    m_lastPlayPos = doc->playCursor();
    m_blinkStamp = nowSeconds();
    // 6. connections
    connect(doc, &AbstractDoc::si_changed, this, &RecogView::on_docChanged);
    connect(doc, &RecogDoc::si_playCursorChanged, this, [this](double t, double) { on_playCursorChanged(t); });
    if (RecogEditor* editor = doc->editor())
        connect(editor, &RecogEditor::si_finishingChanged, this, &RecogView::on_docFinishingChanged);
    Gui* gui = Gui::instance();
    if (gui && gui->guiDocManager())
        connect(gui->guiDocManager(), &GuiDocManager::si_currViewChanged, this, &RecogView::on_currViewChanged);
    // A change of note value or alteration reshapes a tentative tone.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        connect(edit, &EditManager::si_inputStateChanged, this, [this] {
            if (m_toneInserting)
                m_toneInserting->updateFromCursor();
            else if (m_harmonyInserting)
                m_harmonyInserting->updateFromCursor();
        });
    }
    if (gui) {
        connect(gui, &Gui::si_wizardModeChanging, this, &RecogView::on_wizardModeChanging);
        connect(gui, &Gui::si_wizardModeChanged, this, &RecogView::on_wizardModeChanged);
    }
    // The order is fixed: createChildren() puts the bars and actions into the grid and title bars,
    // and updateLayout() looks up the finished panes by name. updateActions() needs the popups
    // made by createActions() and the voice filter button made by createChildren().
    createActions();
    createBars();
    createChildren();
    updateLayout(false);
    updateActions();
    setFocusPolicy(Qt::ClickFocus);
    if (gui)
        connect(gui, &Gui::si_timer, this, &RecogView::on_timer);
}

RecogView::~RecogView()
{
    // A running keyboard operation ends with the view.
    if (m_keyOp != KeyOpNone)
        ObjManagerInst::setKeyTracking(false);
    m_toneInserting.reset();
    m_toneKeyTracking.reset();
    m_harmonyInserting.reset();
    m_harmonyKeyTracking.reset();
    delete m_stripes;
    // The panes (score preview, beats, carpet, strips) keep a pointer to this
    // view and still see events while they go (hide, leave): they go now,
    // while the view is whole, not after its own part is gone.
    delete m_container;
    m_container = nullptr;
}

// ---------------------------------------------------------------- construction

void RecogView::createActions()
{
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    // Without a GUI the actions get empty icons, so the view can also be built on its own.
    const auto icon = [icons](const char* name) { return icons ? icons->icon(QLatin1String(name)) : QIcon(); };
    const auto make = [this, &icon](const QString& text, const char* iconName, const QString& shortcut,
                                    const QString& tip, bool checkable) {
        auto* a = new QAction(icon(iconName), text, this);
        if (!shortcut.isEmpty())
            a->setShortcut(QKeySequence(shortcut));
        a->setStatusTip(tip);
        a->setCheckable(checkable);
        if (!tip.isEmpty())
            addShortcutsToToolTip(a);
        return a;
    };
    m_actions.resize(ActionCount);
    // Text and tips are left empty here because they depend on the display mode; updateActions()
    // fills them in.
    m_actions[ActShowBackgr] = make(QString(), "specCarpet", tr("F6"), QString(), true);
    m_actions[ActShowBeat] = make(tr("Anzeige Ta&ktelemente"), "beat", tr("F8"),
                                  tr("Anzeige-Einstellungen zu den Taktelementen"), true);
    m_actions[ActShowTones] = make(tr("Anzeige T&onkästchen"), "tones", tr("F7"),
                                   tr("Anzeige-Einstellungen zu den Tonkästchen"), true);
    m_actions[ActShowVoices] = make(tr("Stimmen&filter Tonkästchen"), "toneFilter", QString(),
                                    tr("Nur bestimmte Tonkästchen anzeigen"), false);
    m_actions[ActShowHarmonies] = make(tr("Anzeige &Harmonien"), "harmonies", tr("F9"),
                                       tr("Anzeige-Einstellungen zu den Harmonien"), true);
    // toggled also fires when code calls setChecked(), which is why updateActions() blocks the
    // signals while it sets the check marks. The voice filter has no check state and reports
    // triggered instead.
    connect(m_actions[ActShowBackgr], &QAction::toggled, this, &RecogView::on_actShowBackgr);
    connect(m_actions[ActShowBeat], &QAction::toggled, this, &RecogView::on_actShowBeat);
    connect(m_actions[ActShowTones], &QAction::toggled, this, &RecogView::on_actShowTones);
    connect(m_actions[ActShowVoices], &QAction::triggered, this, &RecogView::on_actShowVoices);
    connect(m_actions[ActShowHarmonies], &QAction::toggled, this, &RecogView::on_actShowHarmonies);
    // Each action's option popup, in a menu of the view's own.
    m_showBackgrMenu = new ShowBackgrMenu;
    m_showBeatMenu = new ShowBeatMenu;
    m_showTonesMenu = new ShowTonesMenu;
    m_showVoicesMenu = new ShowVoicesMenu;
    m_showHarmoniesMenu = new ShowHarmoniesMenu;
    // The entries must follow the order of the action ids, since the loop below gives popups[id]
    // to m_actions[id].
    QWidget* const popups[ActionCount] = { m_showBackgrMenu, m_showBeatMenu, m_showTonesMenu, m_showVoicesMenu,
                                           m_showHarmoniesMenu };
    for (int id = 0; id < ActionCount; ++id)
        m_actions[id]->setMenu(qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(popups[id], this)));
}

QWidget* RecogView::layerPopup(int id) const
{
    switch (id) {
    case ActShowBackgr:
        return m_showBackgrMenu;
    case ActShowBeat:
        return m_showBeatMenu;
    case ActShowTones:
        return m_showTonesMenu;
    case ActShowVoices:
        return m_showVoicesMenu;
    case ActShowHarmonies:
        return m_showHarmoniesMenu;
    default:
        return nullptr;
    }
}

void RecogView::createBars()
{
    static const char* const names[ZoomKindCount] = { "timeBar", "pitchBar", "frqBar", "scoreBar" };
    for (int k = 0; k < ZoomKindCount; ++k) {
        auto* bar = new ScrollZoomWidget(this);
        bar->setObjectName(QLatin1String(names[k]));
        bar->setOrientation(orientationOf(k));
        Gui::initScrollZoomWidget(bar);
        bar->setOverZoomAlign(kOverZoomAlign[k]);
        m_bars[k] = bar;
    }
    // The totals come first, because each bar then starts at its own totalX0() with zoom 1. A
    // bar's si_update is connected after that, so setting the start values does not run
    // on_scrZUpdate(); the updateScales() call at the end fills the scales in one go.
    updateTotals();
    for (int k = 0; k < ZoomKindCount; ++k) {
        m_bars[k]->setX1AndZoomF(m_bars[k]->totalX0(), 1.0);
        connect(m_bars[k], &ScrollZoomWidget::si_update, this, &RecogView::on_scrZUpdate);
    }
    // guiData() hands out these positions in wizard mode, so they need usable values even before a
    // wizard change has been announced.
    m_rememberedScroll.clear();
    for (ScrollZoomWidget* bar : m_bars)
        m_rememberedScroll.append(bar->x1());
    updateScales();
}

void RecogView::createChildren()
{
    m_container = new QWidget(this);
    m_toneWidget = new ToneWidget(this, m_bars[ZoomTime], m_bars[ZoomPitch], m_container);
    QWidget* toneScale = new ToneScaleWidget(this, m_bars[ZoomPitch], m_container);
    QWidget* tempoScale = new TempoScaleWidget(this, m_bars[ZoomPitch], m_container);
    QWidget* pitchStrip = new TonePitchWidget(this, m_bars[ZoomPitch], m_container);
    QWidget* specWidget = new SpecWidget(this, m_bars[ZoomTime], m_bars[ZoomFrq], m_container);
    QWidget* specScale = new SpecScaleWidget(this, m_bars[ZoomFrq], m_container);
    QWidget* harmony = new HarmonyWidget(this, m_bars[ZoomTime]);
    harmony->setParent(m_container);
    QWidget* corners[4];
    for (int i = 0; i < 4; ++i) {
        auto* f = new QFrame(m_container);
        f->setObjectName(QLatin1String(kCornerFrames[i]));
        corners[i] = f;
    }
    QWidget* beat = new BeatWidget(this, m_bars[ZoomTime], m_container);
    // The score preview's document lives in the kernel's score library;
    // without it (the view on its own) the preview's place stays empty.
    Kernel* kernel = Kernel::instance();
    QWidget* score = nullptr;
    if (kernel && kernel->zoreduv()) {
        score = new ScoreWidget(this, m_bars[ZoomTime], m_bars[ZoomScore]);
        score->setParent(m_container);
    } else {
        score = createEmptyPane("scoreWidget", m_container);
    }
    QWidget* scoreSig = nullptr;
    if (kernel && kernel->zoreduv()) {
        scoreSig = new ScoreSignatureWidget(this, m_bars[ZoomScore]);
        scoreSig->setParent(m_container);
        scoreSig->setObjectName(QStringLiteral("scoreSignatureWidget"));
    }
    if (!scoreSig)
        scoreSig = createEmptyPane("scoreSignatureWidget", m_container);
    for (int i = 0; i < 3; ++i)
        m_titles[i] = new TitleWidget(m_container);
    m_titles[0]->setObjectName(QStringLiteral("toneSpecTitleW"));
    m_titles[1]->setObjectName(QStringLiteral("scaleTitleW"));
    m_titles[2]->setObjectName(QStringLiteral("pitchStripTitleW"));
    // The scale column is as wide as the scale it shows, the pitch strip's
    // as the strip's size hint (its voices), and each at least as wide as
    // its title bar's text: a title is never cut.
    for (TitleWidget* title : { m_titles[1], m_titles[2] })
        title->setSizePolicy(QSizePolicy::Minimum, title->sizePolicy().verticalPolicy());
    // eventFilter() waits for layout requests of this title bar and widens the scale column when
    // its contents need more room.
    m_titles[1]->installEventFilter(this);
    m_titles[0]->addAction(m_actions[ActShowBackgr], true);
    m_titles[0]->addAction(m_actions[ActShowTones], true);
    // The button is kept because on_actShowVoices() opens its menu and updateActions() highlights
    // it while a voice filter is in effect.
    m_voiceFilterButton = m_titles[0]->addAction(m_actions[ActShowVoices], true);
    m_titles[0]->addAction(m_actions[ActShowBeat], true);
    m_titles[0]->addAction(m_actions[ActShowHarmonies], true);
    m_split = new SplitWidget(m_container);
    connect(m_split, &SplitWidget::si_splitStart, this, &RecogView::on_splitStart);
    connect(m_split, &SplitWidget::si_splitMove, this, &RecogView::on_splitMove);
    connect(m_split, &SplitWidget::si_splitEnd, this, &RecogView::on_splitEnd);

    m_mainStack = new QStackedWidget(m_container);
    m_mainStack->setObjectName(QStringLiteral("mainStack"));
    m_mainStack->addWidget(m_toneWidget);
    m_mainStack->addWidget(specWidget);
    m_scaleStack = new QStackedWidget(m_container);
    m_scaleStack->setObjectName(QStringLiteral("scaleStack"));
    m_scaleStack->addWidget(toneScale);
    m_scaleStack->addWidget(tempoScale);
    m_scaleStack->addWidget(specScale);
    m_yBarStack = new QStackedWidget(m_container);
    m_yBarStack->setObjectName(QStringLiteral("yBarStack"));
    m_yBarStack->addWidget(m_bars[ZoomPitch]);
    m_yBarStack->addWidget(m_bars[ZoomFrq]);
    // The stack takes the width of the pitch bar for both of its bars, so switching between pitch
    // and frequency does not move the panes.
    m_yBarStack->setFixedWidth(m_bars[ZoomPitch]->sizeHint().width());
    // A starting width; updateLayout() replaces it with one that fits the scale on show.
    m_scaleStack->setFixedWidth(40);

    m_grid = new QGridLayout(m_container);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    // Columns are 0 scale, 1 pitch strip, 2 panes, 3 vertical bars, and column 2 takes the spare
    // width. Rows are 0 titles, 1 main pane, 2 harmony lane, 3 beats, 4 splitter, 5 score, 6 time
    // bar. applyRowStretches() addresses rows 1 and 5 by number, so a new row above them must be
    // matched there.
    m_grid->setColumnStretch(2, 1);
    m_grid->addWidget(m_titles[1], 0, 0);
    m_grid->addWidget(m_titles[2], 0, 1);
    m_grid->addWidget(m_titles[0], 0, 2, 1, 2);
    m_grid->addWidget(m_scaleStack, 1, 0);
    m_grid->addWidget(pitchStrip, 1, 1);
    m_grid->addWidget(m_mainStack, 1, 2);
    m_grid->addWidget(m_yBarStack, 1, 3);
    m_grid->addWidget(corners[0], 2, 0, 1, 2);
    m_grid->addWidget(harmony, 2, 2);
    m_grid->addWidget(corners[1], 2, 3);
    m_grid->addWidget(corners[2], 3, 0, 1, 2);
    m_grid->addWidget(beat, 3, 2);
    m_grid->addWidget(corners[3], 3, 3);
    m_grid->addWidget(m_split, 4, 0, 1, 4);
    m_grid->addWidget(scoreSig, 5, 0, 1, 2);
    m_grid->addWidget(score, 5, 2);
    m_grid->addWidget(m_bars[ZoomScore], 5, 3);
    m_grid->addWidget(m_bars[ZoomTime], 6, 0, 1, 4);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_container);
}

QWidget* RecogView::child(const char* objectName) const
{
    // Panes are found by object name instead of by member. updateLayout(), the splitter slots and
    // the mouse scrolling rely on those names, so renaming a pane means changing its lookups as
    // well.
    return findChild<QWidget*>(QLatin1String(objectName));
}

// ---------------------------------------------------------------- layout and actions

void RecogView::updateLayout(bool keepTimeEnd)
{
    ScrollZoomWidget* timeBar = m_bars[ZoomTime];
    bool restore = false;
    double timeEnd = 0.0;
    // Showing or hiding columns changes the width left for the time axis; keepTimeEnd asks for its
    // right end to stay where it was. A further call while updates are off starts no second
    // correction, so the timeEnd taken first remains the reference.
    if (keepTimeEnd && updatesEnabled()) {
        setUpdatesEnabled(false);
        restore = true;
        timeEnd = timeBar->x2();
    }
    const int m = m_displayMode;
    // The tempo curve setting has an effect in beats mode alone; elsewhere the flag is kept but
    // the tone or frequency scale is shown.
    const bool tempoView = m == DisplayBeats && m_viewSettings.tempoCurve;
    const bool pitchStrip = m == DisplayRecog;
    const bool spectrum = m == DisplayAudioSpec;
    const bool harmonyLane = (m == DisplayRecog || m == DisplayPost) && m_viewSettings.showHarmonies;
    // Outside beats mode the strip appears when beatsAlwaysEditable is set.
    const bool beatStrip = m == DisplayBeats || m_viewSettings.beatsAlwaysEditable;

    m_titles[2]->setVisible(pitchStrip);
    child("tonePitchWidget")->setVisible(pitchStrip);
    m_split->setVisible(true);
    m_scaleStack->setCurrentWidget(tempoView ? child("tempoScaleWidget")
                                             : spectrum ? child("specScaleWidget") : child("toneScaleWidget"));
    m_mainStack->setCurrentWidget(spectrum ? child("specWidget") : static_cast<QWidget*>(m_toneWidget));
    m_yBarStack->setCurrentWidget(spectrum ? m_bars[ZoomFrq] : m_bars[ZoomPitch]);
    // The scale column is as wide as the scale it shows.
    if (QWidget* scale = m_scaleStack->currentWidget()) {
        const int w = scale->sizeHint().width();
        m_scaleStack->setFixedWidth(w > 0 ? w : 40);
    }
    for (const char* name : { "harmonyWidget", "harmonyLWidget", "harmonyRWidget" })
        child(name)->setVisible(harmonyLane);
    for (const char* name : { "beatWidget", "beatLWidget", "beatRWidget" })
        child(name)->setVisible(beatStrip);
    applyRowStretches();

    if (m == DisplayBeats) {
        m_titles[0]->setTitle(tr("Tonteppich und Schläge"));
        m_titles[0]->setHelpText(QStringLiteral(
            "<p>Der <b>Tonteppich</b> zeigt das Tongewebe in der Musik.</p><p>Außerdem sehen Sie <b>Taktstriche</b> "
            "und <b>Schläge</b>, die Sie durch die Marken in der unteren Leiste beeinflussen können.</p>"
            "<p><a href='help:///guiOverview'>Details</a></p>"));
    } else if (m == DisplayRecog || m == DisplayPost) {
        m_titles[0]->setTitle(tr("Tonteppich und Tonkästchen"));
        m_titles[0]->setHelpText(QStringLiteral(
            "<p>Der <b>Tonteppich</b> ist eine passive Hintergrundgrafik, die das Tongewebe in der Musik "
            "zeigt.</p><p>Auf ihm liegen die erkannten Töne, die <b>Tonkästchen</b>: Dies sind Objekte, die "
            "veränderbar sind (durch die Erkennung oder Nachbearbeitung). Sie haben einen zeitlichen Anfang und "
            "Ende und entsprechen dem angezeigten Notenbild.</p><p><a href='help:///guiOverview'>Details</a></p>"));
    } else if (m == DisplayAudioSpec) {
        m_titles[0]->setTitle(tr("Spektrum"));
        m_titles[0]->setHelpText(QStringLiteral(
            "<p>Das <b>Spektrum</b> zeigt den Klang in der Musik (zeigt im Unterschied zum Tonteppich auch "
            "Obertöne).</p><p>Sie können <b>Boxen</b> auf das Spektrum legen, um den Klang zu verändern.</p>"
            "<p><a href='help:///FEATURE_AUDIO'>Details</a></p>"));
    } else {
        m_titles[0]->setTitle(tr("Tonteppich"));
        m_titles[0]->setHelpText(QStringLiteral(
            "<p>Der <b>Tonteppich</b> zeigt das Tongewebe in der Musik.</p><p>Sie können <b>Boxen</b> auf den "
            "Tonteppich legen, um den Klang zu verändern.</p><p><a href='help:///FEATURE_AUDIO'>Details</a></p>"));
    }
    m_titles[1]->setTitle(tempoView ? tr("Tempo") : spectrum ? tr("Frequenz") : tr("Tonhöhe"));
    m_titles[2]->setTitle(tr("...bereiche"));
    // This has to follow the new title text, because the column width also depends on the room the
    // title needs.
    updateScaleColumnWidth();
    m_titles[2]->setHelpText(
        tr("<p><b>Tonhöhenbereiche</b> der Stimmen</p><p><b>Ensemblestimmen:</b> Helfen Sie Ondivo bei der "
           "Aufteilung der Töne auf die Stimmen, indem Sie die Bereiche sinnvoll anpassen.</p><p><a "
           "href='help:///voiceEnsemble'>Details</a></p><p><b>Begleitstimmen:</b> Stellen Sie einen beliebigen "
           "Bereich für die Aussetzung ein.</p><p><a href='help:///voiceAcc'>Details</a></p>"));

    if (restore) {
        // The new bar width is known once the layout has run, hence the delay with painting
        // switched off. Adding timeEnd - x2 to x1 keeps the right edge: with x2 = 500 before, and
        // x1 = 100 and x2 = 460 after the change, x1 becomes 140 and the view ends at 500 again.
        QPointer<RecogView> self(this);
        QTimer::singleShot(50, this, [self, timeEnd] {
            if (!self)
                return;
            ScrollZoomWidget* bar = self->m_bars[ZoomTime];
            if (bar->isVisibleTo(self))
                bar->setX1(bar->x1() + timeEnd - bar->x2());
            self->setUpdatesEnabled(true);
        });
    }
}

void RecogView::applyRowStretches()
{
    if (!m_grid)
        return;
    // The two stretch factors divide the spare height between the main pane and the score; the
    // other rows keep the default of 0 and their natural height.
    m_grid->setRowStretch(1, m_mainRowStretch);
    m_grid->setRowStretch(5, m_scoreRowStretch);
}

void RecogView::updateActions()
{
    const bool spectrumMode = m_displayMode == DisplayAudioSpec;
    const bool recog = isRecogDisplayMode();
    QAction* backgr = m_actions[ActShowBackgr];
    backgr->setText(spectrumMode ? tr("Anzeige &Spektrum") : tr("Anzeige &Tonteppich"));
    backgr->setStatusTip(spectrumMode ? tr("Anzeige-Einstellungen zum Spektrum") : tr("Anzeige-Einstellungen zum Tonteppich"));
    // With an empty tool tip QAction falls back to its text, so the tip follows the wording just
    // chosen for the mode.
    backgr->setToolTip(QString());
    addShortcutsToToolTip(backgr);
    // Blocking the signals stops setChecked() from reaching the on_actShow slots. They would call
    // setViewSettings(), which calls this method again.
    const auto check = [](QAction* a, bool on) {
        const QSignalBlocker block(a);
        a->setChecked(on);
    };
    check(backgr, m_viewSettings.showBackgr);
    check(m_actions[ActShowBeat], m_viewSettings.showBeat);
    m_actions[ActShowTones]->setVisible(recog);
    check(m_actions[ActShowTones], m_viewSettings.showTones);
    m_actions[ActShowVoices]->setVisible(recog);
    m_actions[ActShowVoices]->setEnabled(m_viewSettings.showTones);
    // The button is marked while tones are shown through a filter other than All, as a hint that
    // some boxes may be hidden.
    if (m_voiceFilterButton)
        setStyleProperty(m_voiceFilterButton, "highlighted",
                         m_viewSettings.showTones && m_viewSettings.voiceSel.mode != VoiceSel::All);
    m_actions[ActShowHarmonies]->setVisible(recog);
    check(m_actions[ActShowHarmonies], m_viewSettings.showHarmonies);
    // The popups show what the actions show.
    m_showBackgrMenu->setView(this);
    m_showBeatMenu->setView(this);
    m_showTonesMenu->setView(this);
    m_showVoicesMenu->setView(this);
    m_showHarmoniesMenu->setView(this);
}

void RecogView::on_actShowBackgr(bool bShow)
{
    // The click has already flipped the check mark when this slot runs. During a drag or keyboard
    // operation the setting stays as it is, and updateActions() puts the mark back. The other
    // layer slots work the same way.
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    RecogViewSettings s = m_viewSettings;
    s.showBackgr = bShow;
    setViewSettings(s);
}

void RecogView::on_actShowBeat(bool bShow)
{
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    RecogViewSettings s = m_viewSettings;
    s.showBeat = bShow;
    setViewSettings(s);
}

void RecogView::on_actShowTones(bool bShow)
{
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    RecogViewSettings s = m_viewSettings;
    s.showTones = bShow;
    setViewSettings(s);
    // Starts the mouse fade from full opacity; on_timer() lets it die away after the hold time.
    setMouseFadeOpacity(1.0);
}

void RecogView::on_actShowVoices()
{
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    if (auto* button = qobject_cast<QToolButton*>(m_voiceFilterButton))
        button->showMenu();
}

void RecogView::on_actShowHarmonies(bool bShow)
{
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    RecogViewSettings s = m_viewSettings;
    s.showHarmonies = bShow;
    setViewSettings(s);
}

// ---------------------------------------------------------------- gates

int RecogView::soundState() const
{
    // Without a kernel or sound manager the state is 0, which canEdit() requires. on_timer() keeps
    // the tone cursor steady at 1, and mouseModeScroll() works at 2.
    Kernel* kernel = Kernel::instance();
    SoundManager* sound = kernel ? kernel->soundManager() : nullptr;
    return sound ? int(sound->soundState()) : 0;
}

bool RecogView::canEdit() const
{
    // Editing needs four things together: no wizard, a mode accepted by isRecogDisplayMode(),
    // sound state 0 and an editor that is not finishing. A missing GUI or editor does not stand in
    // the way.
    Gui* gui = Gui::instance();
    if (gui && gui->isWizardMode())
        return false;
    if (!isRecogDisplayMode() || soundState() != 0)
        return false;
    RecogEditor* editor = m_recogDoc->editor();
    return !(editor && editor->isFinishing());
}

bool RecogView::canEditHarmonies() const
{
    return canEdit() && m_viewSettings.showHarmonies;
}

bool RecogView::canEditTones() const
{
    return canEdit() && m_viewSettings.showTones;
}

bool RecogView::canSelectAll() const
{
    // An editable view answers for its tones, and one non-empty voice is enough. Without tones the
    // answer is no; the beat markers are not asked then. They count in beats mode outside the
    // wizard.
    if (canEdit()) {
        for (const auto& voice : m_recogDoc->result().tones) {
            if (!voice.isEmpty())
                return true;
        }
        return false;
    }
    Gui* gui = Gui::instance();
    const bool wizard = gui && gui->isWizardMode();
    return !wizard && m_displayMode == DisplayBeats && !m_recogDoc->beatTable().markers.isEmpty();
}

bool RecogView::isCurrentView() const
{
    // A view on its own (no document windows) counts as current while shown.
    Gui* gui = Gui::instance();
    if (!gui || !gui->guiDocManager())
        return isVisible();
    return gui->guiDocManager()->currView() == this;
}

bool RecogView::showsAllToneBoxes() const
{
    // setLightingTones() uses this as a shortcut: with the boxes of all voices on show there are
    // no hidden lit tones to compare.
    return isRecogDisplayMode() && m_viewSettings.showTones
        && m_viewSettings.voiceSel.containsAll(m_recogDoc->voiceTable().voiceCount());
}

// ---------------------------------------------------------------- records

// The scale column is as wide as the scale it shows, and at least as wide as
// its title bar needs for its text; the title bar asks again whenever its
// contents change (its text, its buttons shown or hidden).
void RecogView::updateScaleColumnWidth()
{
    // A scale without a usable size hint counts as 40 pixels wide. The wider of scale and title
    // wins: a hint of 30 and a title that needs 55 give 55.
    int scaleWidth = 40;
    if (QWidget* scale = m_scaleStack->currentWidget())
        scaleWidth = scale->sizeHint().width() > 0 ? scale->sizeHint().width() : 40;
    m_scaleStack->setFixedWidth(std::max(scaleWidth, m_titles[1]->minimumSizeHint().width()));
}

bool RecogView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titles[1] && event->type() == QEvent::LayoutRequest) {
        // Activating the layout here recomputes its minimum size at once, so
        // updateScaleColumnWidth() measures the new contents and not the old ones. The base
        // filter's result is passed on, and the title bar still gets the event itself.
        const bool handled = QWidget::eventFilter(watched, event);
        if (QLayout* layout = m_titles[1]->layout())
            layout->activate();
        updateScaleColumnWidth();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

void RecogView::setDisplayMode(int mode)
{
    // An unknown mode is ignored like the current one, so the code below can rely on a real change
    // to a valid mode.
    if (mode == m_displayMode || mode < 0 || mode > DisplayAudioSpec)
        return;
    m_displayMode = mode;
    // Remembers which of the two audio modes was used last, also after a switch to another mode;
    // guiData() stores it with the view.
    if (mode == DisplayAudioTones || mode == DisplayAudioSpec)
        m_lastAudioEditMode = mode;
    // Layout, actions and stripes are brought up to date before the signal, so a listener finds
    // the view already in the new mode.
    updateLayout(true);
    updateActions();
    updateToneStripes();
    emit si_displayModeChanged(DisplayMode(mode));
    // Beats mode switches the beat layer with its bar and beat lines on. It goes through
    // setViewSettings() so that actions and listeners follow; leaving the mode does not switch
    // them off again.
    if (mode == DisplayBeats) {
        RecogViewSettings s = m_viewSettings;
        s.showBeat = true;
        s.barLines = true;
        s.beatLines = true;
        setViewSettings(s);
    }
    setSelection(m_selection, false, SelDefault);
}

void RecogView::setViewSettings(const RecogViewSettings& settings)
{
    m_viewSettings = settings;
    // The tempo curve swaps the scale column and with it the width left for the time axis, so a
    // change of it asks updateLayout() to hold the right end in place.
    updateLayout(m_viewSettings.tempoCurve != m_prevViewSettings.tempoCurve);
    updateActions();
    // The stripes are laid out anew when the set of shown voices may differ; other settings leave
    // the rows as they are.
    if (m_viewSettings.showTones != m_prevViewSettings.showTones
        || m_viewSettings.voiceSel != m_prevViewSettings.voiceSel)
        updateToneStripes();
    // Updated before the signal, so that a listener which calls this method again is compared with
    // the settings just applied.
    m_prevViewSettings = m_viewSettings;
    emit si_viewSettingsChanged(m_viewSettings);
    setSelection(m_selection, false, SelDefault);
}

void RecogView::setAnimSettings(const RecogViewAnimSettings& settings)
{
    // There is no comparison here, nor in the sound, Forsch and rhythm scale setters: each call
    // emits, even for equal settings. setToneEditSettings() does compare and stays silent.
    m_animSettings = settings;
    emit si_animSettingsChanged(m_animSettings);
}

void RecogView::setSoundSettings(const SoundSettings& settings)
{
    m_soundSettings = settings;
    emit si_soundSettingsChanged(m_soundSettings);
}

void RecogView::setForschSettings(const RecogViewForschSettings& settings)
{
    m_forschSettings = settings;
    emit si_forschSettingsChanged(m_forschSettings);
}

void RecogView::setToneEditSettings(const ToneEditSettings& settings)
{
    if (settings == m_toneEditSettings)
        return;
    m_toneEditSettings = settings;
    emit si_toneEditSettingsChanged(m_toneEditSettings);
}

void RecogView::setRhythmTScaleState(const RhythmTScaleState& state)
{
    m_rhythmTScaleState = state;
    emit si_rhythmTScaleStateChanged(m_rhythmTScaleState);
}

double RecogView::intensity(int kind) const
{
    return kind >= 0 && kind < IntensityKindCount ? m_intensities[kind] : 0.0;
}

void RecogView::setIntensity(int kind, double value, bool showInfo)
{
    if (kind < 0 || kind >= IntensityKindCount)
        return;
    // The value is limited before it is compared, so repeated calls beyond the range emit once.
    // For IntensBackgr 20000 becomes 10000, and a second 20000 changes nothing.
    value = qBound(kIntensMin[kind], value, kIntensMax[kind]);
    if (value == m_intensities[kind])
        return;
    m_intensities[kind] = value;
    updateActions();
    if (showInfo && Gui::instance()) {
        // The percentage follows the slider position and not the raw value: position 50 shows 25%.
        const int percent = int(std::lround(intensityToSlider(kind, value) * 100.0 / 200.0));
        Gui::instance()->showInfo(tr("Intensität: %1%").arg(percent));
    }
    emit si_intensityChanged(IntensityKind(kind), value);
}

int RecogView::intensityToSlider(int kind, double value)
{
    if (kind < 0 || kind >= IntensityKindCount)
        return 0;
    const double lo = kIntensMin[kind];
    const double hi = kIntensMax[kind];
    value = qBound(lo, value, hi);
    double f;
    // IntensBackgr spans five powers of ten and is therefore mapped logarithmically: 100 gives
    // log(1000) / log(100000) = 0.6 of the slider. The other kinds are linear: in the range 0.2 to
    // 1.0 a value of 0.4 lies at 0.25.
    if (kind == IntensBackgr)
        f = std::log(value / lo) / std::log(hi / lo);
    else
        f = (value - lo) / (hi - lo);
    return int(std::lround(f * intensitySliderMax()));
}

double RecogView::sliderToIntensity(int kind, int position)
{
    if (kind < 0 || kind >= IntensityKindCount)
        return 0.0;
    // The inverse of intensityToSlider(): at 0.6 of the way IntensBackgr yields 0.1 * 100000^0.6 =
    // 100. Slider positions are whole numbers, so a value sent there and back may come out
    // slightly different.
    const double f = qBound(0, position, intensitySliderMax()) / double(intensitySliderMax());
    const double lo = kIntensMin[kind];
    const double hi = kIntensMax[kind];
    if (kind == IntensBackgr)
        return lo * std::pow(hi / lo, f);
    return lo + f * (hi - lo);
}

void RecogView::setLightingTones(const QVector<RecogSelTone>& tones, const QColor& color)
{
    if (tones == m_lightingTones && color == m_lightingTonesColor)
        return;
    // Lit tones share rows like shown ones, but a lit tone of a shown voice
    // takes part anyway: only a change among the lit tones of hidden voices
    // (a hover never lights one) changes the stripes.
    const bool stripesChange = !showsAllToneBoxes()
        && recogViewHiddenLitTones(*this, tones) != recogViewHiddenLitTones(*this, m_lightingTones);
    // The lists have to be compared before this assignment, since the check needs the old tones
    // and the new ones. The stripes are updated before the signal, so listeners already get the
    // new rows.
    m_lightingTones = tones;
    m_lightingTonesColor = color;
    if (stripesChange)
        m_stripes->update();
    emit si_lightingTonesChanged(m_lightingTones, m_lightingTonesColor);
}

void RecogView::setLightingHarmonies(const QVector<int>& harmonies, const QColor& color)
{
    if (harmonies == m_lightingHarmonies && color == m_lightingHarmoniesColor)
        return;
    m_lightingHarmonies = harmonies;
    m_lightingHarmoniesColor = color;
    emit si_lightingHarmoniesChanged(m_lightingHarmonies, m_lightingHarmoniesColor);
}

void RecogView::setLightingRect(const QRectF& rect)
{
    // qFuzzyCompare() works relative to its operands, so 0 and a tiny number would differ. Adding
    // 1 to both makes 0 and 1e-15 equal. The isNull() test keeps a null rectangle apart from one
    // that is merely very small.
    const auto same = [](double a, double b) { return qFuzzyCompare(1.0 + a, 1.0 + b); };
    if (rect.isNull() == m_lightingRect.isNull() && same(rect.x(), m_lightingRect.x())
        && same(rect.y(), m_lightingRect.y()) && same(rect.width(), m_lightingRect.width())
        && same(rect.height(), m_lightingRect.height()))
        return;
    m_lightingRect = rect;
    emit si_lightingRectChanged(m_lightingRect);
}

void RecogView::setLightingTimeLine(double time, bool thick)
{
    // -1 stands for no line. Times outside the piece are folded into it before the comparison, so
    // moving about out there emits nothing.
    if (time < 0.0 || time > m_recogDoc->duration())
        time = -1.0;
    if (time == m_lightingTime && thick == m_lightingTimeThick)
        return;
    // The old time goes out with the signal, so a listener can repaint the place the line leaves
    // as well as the new one.
    const double old = m_lightingTime;
    m_lightingTime = time;
    m_lightingTimeThick = thick;
    emit si_lightingTimeLineChanged(time, thick, old);
}

void RecogView::setMouseFadeOpacity(double x)
{
    const double now = nowSeconds();
    const double old = m_mouseFadeOpacity;
    // A negative x raises the opacity by 0.01, up to 1, and holds it from now on; other values set
    // it and hold it for two seconds. std::max() keeps a longer hold that is already running.
    // on_timer() waits another half second: 1.0 set at second 10 begins to fade after 12.5.
    if (x < 0.0) {
        m_mouseFadeHold = std::max(m_mouseFadeHold, now);
        m_mouseFadeOpacity = std::min(1.0, m_mouseFadeOpacity + 0.01);
    } else {
        m_mouseFadeHold = std::max(m_mouseFadeHold, now + 2.0);
        m_mouseFadeOpacity = x;
    }
    if (m_mouseFadeOpacity != old)
        emit si_mouseFadeOpacityChanged(m_mouseFadeOpacity);
}

void RecogView::setToneCursorTrackVisible(bool on)
{
    if (on == m_toneCursorTrackVisible)
        return;
    m_toneCursorTrackVisible = on;
    emit si_toneCursorTrackVisibleChanged(on);
}

ToneStripe RecogView::toneStripe(int voice, int tone, bool rhythmic) const
{
    return rhythmic ? m_stripes->rhythmStripe(voice, tone) : m_stripes->sampleStripe(voice, tone);
}

void RecogView::showContextMenu()
{
    // With beats or harmonies selected there is no menu here. Selected tones give the full one;
    // with nothing selected, pasting is what remains.
    if (ObjManagerInst::isTracking() || !canEdit() || m_selection.isBeats() || m_selection.isHarmonies())
        return;
    QMenu menu(this);
    Gui* gui = Gui::instance();
    QAction* edit = gui && gui->displayManager() ? gui->displayManager()->action(DisplayManager::ActDockEditVis) : nullptr;
    // Offered while unchecked, so the menu can switch the action on but not off.
    if (m_selection.isTones() && edit && !edit->isChecked() && edit->isVisible() && edit->isEnabled()) {
        menu.addAction(edit);
        menu.addSeparator();
    }
    if (EditManager* em = gui ? gui->editManager() : nullptr) {
        const bool tones = m_selection.isTones();
        if (tones)
            menu.addActions(em->voiceActions());
        // The separators are added whether or not their group has entries; QMenu folds
        // neighbouring ones into one when it shows them.
        menu.addSeparator();
        // The duration row of the selected tones, in quantised mode.
        if (tones && m_soundSettings.quantised) {
            // The action owns the widget set as its default widget and is itself a child of the
            // menu, so both go when the menu leaves scope.
            auto* durations = new QWidgetAction(&menu);
            durations->setDefaultWidget(new TonePropsMenuWidget);
            menu.addAction(durations);
        }
        menu.addSeparator();
        if (tones) {
            menu.addAction(em->action(EditManager::ActToneAlterM1));
            menu.addAction(em->action(EditManager::ActToneAlter1));
        }
        menu.addSeparator();
        if (tones) {
            menu.addAction(em->action(EditManager::ActDelete));
            menu.addAction(em->action(EditManager::ActCut));
            menu.addAction(em->action(EditManager::ActCopy));
        }
        menu.addAction(em->action(EditManager::ActPaste));
        menu.addSeparator();
        if (tones)
            menu.addAction(em->action(EditManager::ActToneJoin));
    }
    runContextMenu(menu);
}

void RecogView::showHarmonyContextMenu()
{
    // The counterpart of showContextMenu() for the harmony lane: the lane must be shown as well,
    // and here it is a tone selection that rules the menu out.
    if (ObjManagerInst::isTracking() || !canEditHarmonies() || m_selection.isBeats() || m_selection.isTones())
        return;
    QMenu menu(this);
    Gui* gui = Gui::instance();
    QAction* edit = gui && gui->displayManager() ? gui->displayManager()->action(DisplayManager::ActDockEditVis) : nullptr;
    if (m_selection.isHarmonies() && edit && !edit->isChecked() && edit->isVisible() && edit->isEnabled()) {
        menu.addAction(edit);
        menu.addSeparator();
    }
    if (EditManager* em = gui ? gui->editManager() : nullptr) {
        const bool harmonies = m_selection.isHarmonies();
        if (harmonies) {
            menu.addAction(em->action(EditManager::ActDelete));
            menu.addAction(em->action(EditManager::ActCut));
            menu.addAction(em->action(EditManager::ActCopy));
        }
        menu.addAction(em->action(EditManager::ActPaste));
        menu.addSeparator();
        if (harmonies) {
            menu.addAction(em->action(EditManager::ActHarmonyRecog));
            menu.addAction(em->action(EditManager::ActHarmonyPlay));
        }
    }
    runContextMenu(menu);
}

void RecogView::runContextMenu(QMenu& menu)
{
    // A menu made of separators alone is not opened, as happens without an edit manager.
    bool any = false;
    for (QAction* a : menu.actions())
        any = any || !a->isSeparator();
    if (any)
        menu.exec(QCursor::pos() + QPoint(10, 10));
}

void RecogView::updateToneStripes()
{
    m_stripes->update();
}

// ---------------------------------------------------------------- axes

ScrollZoomWidget* RecogView::scrollZoomWidget(int kind) const
{
    return kind >= 0 && kind < ZoomKindCount ? m_bars[kind] : nullptr;
}

QString RecogView::zoomKindName(int kind)
{
    switch (kind) {
    case ZoomTime: return tr("Zeit");
    case ZoomPitch: return tr("Tonhöhe");
    case ZoomFrq: return tr("Frequenz");
    case ZoomScore: return tr("Notenbild");
    default: return QString();
    }
}

void RecogView::updateTotals()
{
    const RecogDoc* d = m_recogDoc;
    // Each axis has its own unit: sample columns for time, ten units per pitch, frequency bins,
    // and score millimetres times kPixelsPerMm. 88 pitches give a total of 880. The lower limit of
    // 1 keeps the axis from having no length when the document is empty.
    const double columns = std::max(1, d->sampleCount());
    m_bars[ZoomTime]->setTotalX(0.0, columns, 0);
    m_bars[ZoomPitch]->setTotalX(0.0, 10.0 * std::max(1, d->pitchCount()), 2);
    const CWaveSpectrum* spectrum = d->spectrum(0);
    m_bars[ZoomFrq]->setTotalX(0.0, spectrum ? std::max(1, spectrum->numFrqs()) : 1.0, 2);
    m_bars[ZoomScore]->setTotalX(0.0, recogViewScoreHeightMm(*d) * kPixelsPerMm, 2);
}

void RecogView::updateScales()
{
    // Copies a bar's pixel state into a scale: v0 lies at content pixel 0, v1 at the end of the
    // total length, and offset is the scrolled part. At least one pixel is kept, because
    // LinScale::toValue() divides by it.
    const auto fill = [](LinScale& s, ScrollZoomWidget* bar, double v0, double v1) {
        int start = 0;
        int end = 0;
        int total = 0;
        bar->clientPixelValues(start, end, total);
        s.v0 = v0;
        s.v1 = v1;
        s.pixels = std::max(1, total);
        s.offset = start;
        s.visible = std::max(0, end - start);
    };
    const RecogDoc* d = m_recogDoc;
    fill(m_timeScale, m_bars[ZoomTime], 0.0, std::max(1, d->sampleCount()));
    // The range is turned round so that high pitches lie at the top, and the extra half on either
    // side centres a pitch in its row. With pitches 21 to 108 on 880 pixels, 108 lies at 0.5 / 88
    // * 880 = 5, the middle of the first ten-pixel row.
    fill(m_pitchScale, m_bars[ZoomPitch], d->maxPitch() + 0.5, d->minPitch() - 0.5);
    const CWaveSpectrum* spectrum = d->spectrum(0);
    // The axis ends one frq(1) beyond the last bin, so that the last bin has room too: 100 bins at
    // 0, 10 to 990 Hz give 1000. Without a usable spectrum the 1.0 keeps the conversions free of a
    // division by zero.
    const double topFrq =
        spectrum && spectrum->numFrqs() > 1 ? spectrum->frq(spectrum->numFrqs() - 1) + spectrum->frq(1) : 1.0;
    fill(m_frqScale, m_bars[ZoomFrq], topFrq, 0.0);
    fill(m_scoreScale, m_bars[ZoomScore], 0.0, recogViewScoreHeightMm(*d));
    // Tempo: 400 bpm at the top to 50 at the bottom of the visible pitch range.
    const int h = m_pitchScale.visible;
    // The margin is a fifth of the visible height, at most 80 pixels. The offset is negative
    // because toPix() subtracts it: a height of 300 gives margin 60 and 180 pixels, so 400 bpm
    // lies at y = 60 and 50 bpm at y = 240. This scale follows the visible height and does not
    // scroll.
    const int margin = std::min(int(std::lround(0.2 * h)), 80);
    m_tempoScale.v0 = 400.0;
    m_tempoScale.v1 = 50.0;
    m_tempoScale.offset = -margin;
    m_tempoScale.pixels = std::max(1, h - 2 * margin);
}

double RecogView::LinScale::toPix(double v) const
{
    // Yields widget pixels, since the scroll offset is taken off. A scale from 0 to 100 over 1000
    // pixels, scrolled by 200, puts 50 at 500 - 200 = 300, and toValue(300) gives 50 again.
    return (v - v0) / (v1 - v0) * pixels - offset;
}

double RecogView::LinScale::toValue(double p) const
{
    return v0 + (p + offset) / pixels * (v1 - v0);
}

double RecogView::timeToColumn(double seconds) const
{
    return m_recogDoc->timeToSampleF(seconds);
}

double RecogView::timeToPix(double seconds, bool widget) const
{
    // Time goes through the document's sample columns first, and pixToTime() takes the same way
    // back. With widget the result counts from the pane's left edge, otherwise from the start of
    // the content.
    const double x = (timeToColumn(seconds) - m_timeScale.v0) / (m_timeScale.v1 - m_timeScale.v0) * m_timeScale.pixels;
    return widget ? x - m_timeScale.offset : x;
}

double RecogView::pixToTime(double x, bool widget) const
{
    if (widget)
        x += m_timeScale.offset;
    return m_recogDoc->sampleToTime(m_timeScale.v0 + x / m_timeScale.pixels * (m_timeScale.v1 - m_timeScale.v0));
}

double RecogView::pitchToY(double pitch) const
{
    return m_pitchScale.toPix(pitch);
}

double RecogView::yToPitch(double y) const
{
    return m_pitchScale.toValue(y);
}

double RecogView::frqToY(double hz) const
{
    return m_frqScale.toPix(hz);
}

double RecogView::yToFrq(double y) const
{
    return m_frqScale.toValue(y);
}

double RecogView::valueToY(double v) const
{
    // The upper pane has two value axes: frequency in the spectrum mode and pitch in the others.
    // yToValue() must make the same choice, or the two would no longer be inverse to each other.
    return m_displayMode == DisplayAudioSpec ? frqToY(v) : pitchToY(v);
}

double RecogView::yToValue(double y) const
{
    return m_displayMode == DisplayAudioSpec ? yToFrq(y) : yToPitch(y);
}

double RecogView::scoreToY(double mm) const
{
    return m_scoreScale.toPix(mm);
}

double RecogView::tempoToY(double bpm) const
{
    return m_tempoScale.toPix(bpm);
}

double RecogView::semitoneHeight() const
{
    // The pitch scale is linear, so the row of the lowest pitch stands for them all.
    const double lo = m_recogDoc->minPitch();
    return std::fabs(m_pitchScale.toPix(lo - 0.5) - m_pitchScale.toPix(lo + 0.5));
}

double RecogView::scorePixelsPerUnit() const
{
    return m_bars[ZoomScore]->zoomF() * m_recogDoc->voiceTable().staffSpace() * kPixelsPerMm;
}

bool RecogView::visibleTimeRange(double extraPixels, double& from, double& to) const
{
    const double duration = m_recogDoc->duration();
    // Without a time bar on show there is no visible section: the whole piece is reported and the
    // result is false. Otherwise the range reaches extraPixels beyond the right edge, but not past
    // the end of the piece.
    if (!m_bars[ZoomTime]->isVisibleTo(this)) {
        from = 0.0;
        to = duration;
        return false;
    }
    from = pixToTime(0.0, true);
    to = std::min(pixToTime(m_timeScale.visible + extraPixels, true), duration);
    return true;
}

double RecogView::zoomFactorOf(int kind) const
{
    return kind >= 0 && kind < ZoomKindCount ? m_bars[kind]->zoomF() : 0.0;
}

void RecogView::setZoom(int kind, double factor)
{
    // m_zooms holds the zoom last reported and not a wish: the bar has the real value, and
    // reportZooms() copies it over.
    if (kind < 0 || kind >= ZoomKindCount || factor == m_zooms[kind])
        return;
    m_bars[kind]->setZoomF(factor);
}

void RecogView::setZoomAll(double factor)
{
    // The value passes through the limits of all bars before one of them is set, so every axis
    // gets the same zoom instead of its own limited one.
    for (ScrollZoomWidget* bar : m_bars)
        factor = bar->limitZoomF(factor);
    for (int k = 0; k < ZoomKindCount; ++k) {
        if (m_zooms[k] != factor)
            m_bars[k]->setZoomF(factor);
    }
}

void RecogView::zoomTimeAxisBy(double factor)
{
    ScrollZoomWidget* time = m_bars[ZoomTime];
    setZoom(ZoomTime, time->zoomF() * time->limitZoomFactor(factor));
}

void RecogView::setTimeZoom(double factor)
{
    // Multiplies the zoom of all four axes by one common factor, limited by each bar in turn. The
    // ratio between the axes is kept, in contrast to setZoomAll(), which makes them equal.
    for (ScrollZoomWidget* bar : m_bars)
        factor = bar->limitZoomFactor(factor);
    for (int k = 0; k < ZoomKindCount; ++k) {
        const double z = m_bars[k]->zoomF() * factor;
        if (z != m_zooms[k])
            m_bars[k]->setZoomF(z);
    }
}

bool RecogView::isZoomKindVisible(int kind) const
{
    // isVisibleTo() asks whether the bar would show if the view did, so the answer also holds
    // while the view itself is hidden.
    return kind >= 0 && kind < ZoomKindCount && m_bars[kind]->isVisibleTo(this);
}

double RecogView::averageZoom() const
{
    double sum = 0.0;
    int n = 0;
    for (int k = 0; k < ZoomKindCount; ++k) {
        if (isZoomKindVisible(k)) {
            sum += zoomFactorOf(k);
            ++n;
        }
    }
    // -1 tells the caller that no axis is on show; a real mean cannot be negative.
    return n ? sum / n : -1.0;
}

void RecogView::zoomLevels(QVector<int>& levels, int& common, bool& differs) const
{
    levels.resize(ZoomKindCount);
    for (int k = 0; k < ZoomKindCount; ++k)
        levels[k] = std::max(1, int(std::lround(zoomFactorOf(k) * 100.0)));
    const double mean = averageZoom();
    differs = false;
    if (mean < 0.0) {
        common = -1;
        return;
    }
    // The common level is the rounded mean of the visible axes. Zooms of 1, 1 and 2 give 133,
    // levels 100, 100 and 200, and differs is set. Hidden axes keep their own level and have no
    // say.
    common = std::max(1, int(std::lround(mean * 100.0)));
    for (int k = 0; k < ZoomKindCount; ++k) {
        if (!isZoomKindVisible(k))
            continue;
        // Rounding alone could make nearly equal zooms look different: 1.0049 and 1.0055 would
        // read 100 and 101. Both lie within 0.001 of their mean 1.0052, so both get the common
        // 101.
        if (std::fabs(zoomFactorOf(k) - mean) <= 0.001)
            levels[k] = common;
        if (levels[k] != common)
            differs = true;
    }
}

void RecogView::reportZooms()
{
    for (int k = 0; k < ZoomKindCount; ++k) {
        const double z = m_bars[k]->zoomF();
        if (z != m_zooms[k]) {
            // Stored before the signal, so a listener that leads back here does not get the same
            // zoom announced twice.
            m_zooms[k] = z;
            emit si_zoomChanged(ZoomKind(k), z);
        }
    }
}

void RecogView::on_scrZUpdate()
{
    // The scales come before the zoom signals, so that slots which convert positions already work
    // with the new axes.
    updateScales();
    reportZooms();
}

// ---------------------------------------------------------------- document

void RecogView::on_docChanged(int nFlags)
{
    // m_selContents is put back after setSelection(), so it goes on describing the selection as it
    // was before this document change.
    const RecogSelContents saved = m_selContents;
    setSelection(m_selection, false, SelDefault);
    m_selContents = saved;
    if (nFlags & RecogDoc::ChangedTones)
        updateToneStripes();
    // The totals must precede the scales, because updateScales() reads its pixel values from the
    // bars.
    updateTotals();
    updateScales();
    reportZooms();
    updateActions();
    if (nFlags & RecogDoc::ChangedVoiceSettings) {
        const QStringList names = m_recogDoc->voiceTable().voiceNames();
        // Filters refer to voices by number, and with a different name list a number may mean
        // another voice. The view's filter and the playback voices therefore go back to the
        // default. The setters are called when a filter really differs, which avoids needless
        // signals.
        if (names != m_voiceNames) {
            if (m_viewSettings.voiceSel != VoiceSel()) {
                RecogViewSettings s = m_viewSettings;
                s.voiceSel = VoiceSel();
                setViewSettings(s);
            }
            if (m_soundSettings.playVoices != VoiceSel()) {
                SoundSettings s = m_soundSettings;
                s.playVoices = VoiceSel();
                setSoundSettings(s);
            }
            m_voiceNames = names;
        }
    }
    if (nFlags & RecogDoc::ChangedTones)
        setMouseFadeOpacity(1.0);
}

void RecogView::on_docFinishingChanged(bool bFinishing)
{
    if (bFinishing)
        return;
    // Once finishing is over, tones or other elements in the selection may be gone. They are
    // removed from a copy, which then goes through setSelection() like other changes.
    RecogSel sel = m_selection;
    sel.removeInvalid(*m_recogDoc);
    setSelection(sel, false, SelDefault);
}

void RecogView::on_currViewChanged(AbstractView* pView)
{
    if (pView == this)
        syncPlayCursorToToneCursor();
}

void RecogView::on_wizardModeChanging(bool bWizMode)
{
    if (!bWizMode)
        return;
    // The positions are taken while the wizard mode is still about to change.
    // on_wizardModeChanged() restores them on the way out, and guiData() saves them in the
    // meantime.
    m_rememberedScroll.clear();
    for (ScrollZoomWidget* bar : m_bars)
        m_rememberedScroll.append(bar->x1());
}

void RecogView::on_wizardModeChanged(bool bWizMode)
{
    setSelection(m_selection, false, SelDefault);
    if (bWizMode)
        return;
    for (int k = 0; k < ZoomKindCount && k < m_rememberedScroll.size(); ++k)
        m_bars[k]->setX1(m_rememberedScroll.at(k));
    QPointer<RecogView> self(this);
    // Runs from the event loop, after the other receivers of the mode change. The view is checked
    // again after playIntro(), in case it was deleted while that ran.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (!self->m_animSettings.introPlayed)
            self->playIntro();
        if (!self)
            return;
        const double play = self->m_recogDoc->playCursor();
        // Catches up with a play position that moved while the wizard was on. pushInputGate() and
        // popInputGate() must stay a pair around the call.
        if (play != self->m_lastPlayPos) {
            self->pushInputGate(false);
            self->on_playCursorChanged(play);
            self->popInputGate();
        }
        if (self->isCurrentView())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void RecogView::on_splitStart()
{
    // on_splitMove() works from these two heights, so its dy counts from the start of the drag and
    // not from the last move.
    m_splitStartMain = m_mainStack->height();
    m_splitStartScore = child("scoreWidget")->height();
}

void RecogView::on_splitMove(int dy)
{
    // Pixel heights serve directly as stretch factors, since their ratio is what counts: 400 and
    // 200 with dy = 50 become 450 and 150. The floor of 1 keeps either row from losing its share
    // altogether.
    m_mainRowStretch = std::max(1, m_splitStartMain + dy);
    m_scoreRowStretch = std::max(1, m_splitStartScore - dy);
    applyRowStretches();
}

void RecogView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The corner frames are plain and leave presses to their parents, so these arrive here in
        // view coordinates. A left click on a visible one clears the selection.
        for (const char* name : kCornerFrames) {
            QWidget* f = child(name);
            if (f && f->isVisible() && f->rect().contains(f->mapFrom(this, e->pos()))) {
                setSelection(RecogSel(), false, SelDefault);
                return;
            }
        }
    }
    AbstractView::mousePressEvent(e);
}

// ---------------------------------------------------------------- timer

void RecogView::on_timer()
{
    const double now = nowSeconds();
    // Tone cursor blink.
    Gui* gui = Gui::instance();
    const bool steady = (gui && gui->isWizardMode()) || !isRecogDisplayMode() || soundState() == 1
        || !m_toneCursorTrackVisible || !hasFocus();
    if (steady) {
        // While the cursor is steady the stamp moves along, so that blinking begins with a full
        // half second of visible cursor once the condition ends.
        m_blinkStamp = now;
        if (!m_toneCursorBlinkVisible) {
            m_toneCursorBlinkVisible = true;
            emit si_toneCursorBlinkVisibleChanged(true);
        }
    } else if (now - m_blinkStamp > 0.5) {
        m_toneCursorBlinkVisible = !m_toneCursorBlinkVisible;
        m_blinkStamp = now;
        emit si_toneCursorBlinkVisibleChanged(m_toneCursorBlinkVisible);
    }
    // Mouse fade.
    if (m_mouseFadeOpacity > 0.0 && now > m_mouseFadeHold + 0.5) {
        // Each tick leaves nine tenths. From 1.0 the value drops below 0.05 at the 29th tick and
        // is then set to 0, which also stops the signals.
        m_mouseFadeOpacity *= 0.9;
        if (m_mouseFadeOpacity < 0.05)
            m_mouseFadeOpacity = 0.0;
        emit si_mouseFadeOpacityChanged(m_mouseFadeOpacity);
    }
    mouseModeScroll();
}

void RecogView::mouseModeScroll()
{
    if (soundState() != 2)
        return;
    mouseModeScrollStep(m_displayMode == DisplayAudioSpec ? child("specWidget") : static_cast<QWidget*>(m_toneWidget));
}

void RecogView::mouseModeScrollStep(QWidget* target)
{
    ScrollZoomWidget* bar = m_bars[ZoomTime];
    // The scrolling keeps out of the way while the time bar is being dragged or the left button is
    // down.
    if (bar->dragging() || (QApplication::mouseButtons() & Qt::LeftButton))
        return;
    // Below this width the two edge zones would leave hardly any room in the middle where the view
    // stays still.
    if (!target || !target->isVisible() || target->width() <= 90)
        return;
    const QPoint p = target->mapFromGlobal(QCursor::pos());
    if (!target->rect().contains(p))
        return;
    int d = 0;
    // d is the depth of the pointer in the 30-pixel zone at either edge, negative on the left. In
    // a pane 500 wide, x = 10 gives -20 and x = 499 gives 30; in between it is 0.
    if (p.x() < 30)
        d = p.x() - 30;
    else if (p.x() > target->width() - 31)
        d = p.x() - target->width() + 31;
    if (d == 0)
        return;
    // The speed grows with the square of the depth: 20 pixels deep gives 400 * 0.015 = 6 pixels
    // per tick, 30 deep gives 14. Up to a depth of 5 the result rounds to 0 and nothing moves.
    const int pixels = int(std::lround(double(d) * d * (d < 0 ? -1 : 1) * 0.015));
    if (pixels == 0)
        return;
    // x1 counts in content units, so the pixels are divided by the zoom: 6 pixels at zoom 2 are 3
    // units.
    bar->setX1(bar->x1() + pixels / bar->zoomF());
    // The content has moved under a still pointer, which sends no mouse event of its own; this one
    // lets the pane update its hover.
    sendMouseMoveAtCursor(target);
}

// ---------------------------------------------------------------- presentation state

QVariant RecogView::guiData() const
{
    RecogViewGuiData d;
    Gui* gui = Gui::instance();
    d.valid = true;
    d.wizardKnown = true;
    d.wizardMode = gui && gui->isWizardMode();
    d.displayMode = m_displayMode;
    d.lastAudioEditMode = m_lastAudioEditMode;
    for (int k = 0; k < ZoomKindCount; ++k)
        d.zooms.append(m_bars[k]->zoomF());
    for (double v : m_intensities)
        d.intensities.append(v);
    d.viewSettings = m_viewSettings;
    d.soundSettings = m_soundSettings;
    d.selection = m_selection;
    d.toneEditSettings = m_toneEditSettings;
    d.mainRowStretch = m_mainRowStretch;
    d.scoreRowStretch = m_scoreRowStretch;
    // In wizard mode the positions from before the wizard are saved, not the ones the bars have at
    // the moment.
    if (d.wizardMode) {
        d.scrollPositions = m_rememberedScroll;
    } else {
        for (ScrollZoomWidget* bar : m_bars)
            d.scrollPositions.append(bar->x1());
    }
    d.introPlayed = m_animSettings.introPlayed;
    return QVariant::fromValue(d);
}

void RecogView::setGuiData(const QVariant& data)
{
    const RecogViewGuiData d = RecogViewGuiData::fromVariant(data);
    Gui* gui = Gui::instance();
    if (d.valid) {
        // Painting stays off until the state is complete. This also keeps updateLayout() from
        // starting its own correction of the time axis, as that needs updates enabled.
        setUpdatesEnabled(false);
        m_animSettings.introPlayed = d.introPlayed;
        emit si_animSettingsChanged(m_animSettings);
        // Data without a wizard state turns the wizard on. Display mode, zooms, selection and row
        // heights are then left as they are.
        if (gui)
            gui->setWizardMode(d.wizardKnown ? d.wizardMode : true);
        if (d.wizardKnown) {
            setDisplayMode(d.displayMode >= 0 && d.displayMode <= DisplayAudioSpec ? d.displayMode : DisplayRecog);
            // In an audio mode setDisplayMode() has already recorded the mode itself; the saved
            // one is taken in the other modes, and then when it names an audio mode.
            if (m_displayMode != DisplayAudioTones && m_displayMode != DisplayAudioSpec
                && (d.lastAudioEditMode == DisplayAudioTones || d.lastAudioEditMode == DisplayAudioSpec))
                m_lastAudioEditMode = d.lastAudioEditMode;
            for (int k = 0; k < ZoomKindCount && k < d.zooms.size(); ++k) {
                const double z = d.zooms.at(k);
                // Saved numbers are checked before use: a NaN, an infinity, zero or a negative
                // zoom leaves the bar as it is.
                if (std::isfinite(z) && z > 0.0 && z != m_bars[k]->zoomF())
                    m_bars[k]->setZoomF(z);
            }
            for (int k = 0; k < IntensityKindCount && k < d.intensities.size(); ++k) {
                if (std::isfinite(d.intensities.at(k)))
                    setIntensity(k, d.intensities.at(k), false);
            }
        }
        RecogViewSettings vs = d.viewSettings;
        // The raster accepts powers of two up to 32; another denominator, such as 12, becomes 16.
        if (!QVector<int>{ 1, 2, 4, 8, 16, 32 }.contains(vs.raster.denominator))
            vs.raster.denominator = 16;
        setViewSettings(vs);
        m_soundSettings = d.soundSettings;
        emit si_soundSettingsChanged(m_soundSettings);
        if (d.wizardKnown) {
            // The selection follows mode and view settings, because what canEdit() allows depends
            // on the mode.
            setSelection(d.selection, false, SelDefault);
            setToneEditSettings(d.toneEditSettings);
            m_mainRowStretch = std::max(1, d.mainRowStretch);
            m_scoreRowStretch = std::max(1, d.scoreRowStretch);
            applyRowStretches();
        }
        setUpdatesEnabled(true);
        if (d.wizardKnown) {
            // Remembered in wizard mode too, so that on_wizardModeChanged() can apply them when
            // the wizard ends. Outside it the timer below sets them, after the new layout has had
            // time to settle.
            m_rememberedScroll = d.scrollPositions;
            if (!(gui && gui->isWizardMode())) {
                QPointer<RecogView> self(this);
                const QVector<double> positions = d.scrollPositions;
                QTimer::singleShot(50, this, [self, positions] {
                    if (!self)
                        return;
                    for (int k = 0; k < ZoomKindCount && k < positions.size(); ++k) {
                        if (std::isfinite(positions.at(k)))
                            self->m_bars[k]->setX1(positions.at(k));
                    }
                });
            }
        }
    }
    if (m_animSettings.introPlayed) {
        // With the introduction already played nothing will uncover the layers step by step, so
        // they are revealed at once. Data without a wizard state also gets fixed starting
        // intensities here, as it restored none above.
        m_animSettings.revealAll();
        emit si_animSettingsChanged(m_animSettings);
        if (!d.wizardKnown) {
            setIntensity(IntensBackgr, 100.0, false);
            setIntensity(IntensTones, 0.4, false);
        }
    }
    if (!m_animSettings.introPlayed && !(gui && gui->isWizardMode())) {
        QPointer<RecogView> self(this);
        QTimer::singleShot(100, this, [self] {
            // Asked again when the timer fires, because on_wizardModeChanged() may have started
            // the introduction in the meantime.
            if (self && !self->m_animSettings.introPlayed)
                self->playIntro();
        });
    }
}
