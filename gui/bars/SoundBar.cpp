/*
 * A toolbar that controls playback of the current view: start, stop, mouse mode, beat tapping,
 * rewinding, mixing, voice filter, tempo and volume. What is to be heard is kept in the view's
 * SoundSettings, while sound state, play cursor and total length come from the SoundManager. Slots
 * write to one of the two, and the change signals lead back into updateActions, updateTimeDisplay
 * and applyViewSoundSettings, which refresh the widgets and hand the settings to the manager. The
 * current view is looked up through view() when needed and may be null, as may the manager.
 */
#include "bars/SoundBar.h"

#include "app/Kernel.h"
#include "menus/PlayVoicesMenu.h"
#include "dialogs/RecordBeatsDlg.h"
#include "bars/SoundSlider.h"
#include "bars/SoundTimeLabel.h"
#include "menus/TempoMenu.h"
#include "menus/VolumeMenu.h"
#include "dialogs/SoundfontHintDlg.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "managers/DisplayManager.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "popup/WidgetMenu.h"
#include "records/ScoreSoundRecords.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "slider/VolumeSlider.h"
#include "sound/SoundManager.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>

namespace {

// The play position a rewind sets first, so that setting the target then is
// a change the view follows even when the cursor already lies there.
constexpr double kSoundBarRewindNudge = 0.00001;

MainWindow* soundBarMainWindow()
{
    Gui* gui = Gui::instance();
    return gui ? gui->mainWindow() : nullptr;
}

// Gives a null icon when there is no Gui or no icon manager, so the bar can be built without them.
QIcon soundBarIcon(const char* name)
{
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons ? icons->icon(QLatin1String(name)) : QIcon();
}

// The icon's name as a property of the action, so that the icon in use can
// be told (the tests and the style read it).
void setSoundBarIcon(QAction* action, const char* name)
{
    // updateActions sets the icons again on each refresh; an unchanged name ends here without
    // another lookup. The property is empty on a new action, so the first call goes through.
    if (action->property("iconName").toString() == QLatin1String(name))
        return;
    action->setIcon(soundBarIcon(name));
    action->setProperty("iconName", QLatin1String(name));
}

} // namespace

// The order of the build steps matters: createActions attaches the menus made in createWidgets,
// fillToolBar places the widgets and actions of both, and the updates at the end touch all of
// them. Signals of single views are connected in on_viewCreated, so the bar has to exist before
// the views it should follow.
SoundBar::SoundBar()
    : QToolBar(nullptr)
{
    Kernel* kernel = Kernel::instance();
    // Fetched once and kept for the life of the bar. It stays null without a kernel, which is why
    // the methods test it before use.
    m_pSoundManager = kernel ? kernel->soundManager() : nullptr;

    Gui* gui = Gui::instance();
    if (gui) {
        connect(gui, &Gui::si_wizardModeChanged, this, &SoundBar::on_wizardModeChanged);
        if (GuiDocManager* docs = gui->guiDocManager()) {
            connect(docs, &GuiDocManager::si_viewCreated, this, &SoundBar::on_viewCreated);
            connect(docs, &GuiDocManager::si_currViewChanged, this, &SoundBar::on_currViewChanged);
        }
    }
    if (m_pSoundManager) {
        connect(m_pSoundManager, &SoundManager::si_soundStateChanged, this, &SoundBar::on_soundStateChanged);
        connect(m_pSoundManager, &SoundManager::si_playCursorChanged, this, &SoundBar::on_playCursorChanged);
        connect(m_pSoundManager, &SoundManager::si_totalDurChanged, this, &SoundBar::on_totalDurChanged);
    }

    createWidgets();
    createActions();
    fillToolBar();

    updateActions();
    updateTimeDisplay();
    applyViewSoundSettings();
    updateCurrVoice();
}

SoundBar::~SoundBar() = default;

void SoundBar::createWidgets()
{
    m_slTime = new SoundSlider;
    m_slTime->setObjectName(QStringLiteral("sliderTime"));
    m_slTime->setToolTip(tr("Vorspielposition"));
    m_slTime->setStatusTip(tr("Vorspielposition"));
    connect(m_slTime, &SoundSlider::si_timeChanged, this, &SoundBar::on_slTimeChanged);
    connect(m_slTime, &SoundSlider::si_pressed, this, &SoundBar::on_slTimePressed);

    m_lbTime = new SoundTimeLabel;
    m_lbTime->setObjectName(QStringLiteral("labelTime"));
    m_lbTime->setToolTip(tr("Vorspielposition"));
    m_lbTime->setStatusTip(tr("Vorspielposition"));

    m_slWaveMidi = new VezEdaviv::VolumeSlider;
    m_slWaveMidi->setObjectName(QStringLiteral("sliderWaveMidi"));
    m_slWaveMidi->setOrientation(Qt::Horizontal);
    Gui* gui = Gui::instance();
    // One and a half large icons wide; with the fallback of 32 this gives lround(48.0) = 48
    // pixels.
    const int large = gui && gui->iconManager() ? gui->iconManager()->largeIconSize().width() : 32;
    m_slWaveMidi->setFixedWidth(int(std::lround(1.5 * large)));
    // The mixer runs from 0, the original alone, to 100, the recognition alone. The range is set
    // before valueChanged is connected, so it cannot reach the slot.
    m_slWaveMidi->setRange(0, 100);
    m_slWaveMidi->setToolTip(tr("Mixer Original / Erkennung"));
    m_slWaveMidi->setStatusTip(tr("Original und Erkennung abmischen"));
    connect(m_slWaveMidi, &QSlider::valueChanged, this, &SoundBar::on_slWaveMidiChanged);

    // Each popup is kept twice: its own pointer is used to hand it the current view, and the QMenu
    // wrapped around it is what createActions hangs on the action.
    m_pPlayVoicesMenu = new PlayVoicesMenu;
    m_menuPlayVoices = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_pPlayVoicesMenu, this));
    m_pTempoMenu = new TempoMenu;
    m_menuTempo = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_pTempoMenu, this));
    m_pVolumeMenu = new VolumeMenu;
    m_menuVolume = qobject_cast<QMenu*>(VezEdaviv::createWidgetMenu(m_pVolumeMenu, this));
}

// Builds the actions from a table. Each row holds the address of the member to fill, so the loop
// can create the action, set it up and store it in one pass. A row's slot takes no argument;
// m_actMidiVel needs the check state, so its slot is null and it is connected after the loop, once
// the member is set.
void SoundBar::createActions()
{
    struct ActionDef
    {
        QAction** action;
        const char* objectName;
        QString text;
        bool checkable;
        QStringList shortcuts;
        QString toolTip; // empty: the action's own text
        QString statusTip;
        QString extraTip;
        const char* icon;
        void (SoundBar::*slot)();
    };
    const ActionDef defs[] = {
        { &m_actPlay, "actPlay", tr("&Start / Stopp"), true, { QStringLiteral("Space"), QStringLiteral("Ctrl+Space") },
          tr("Vorspiel Start / Stopp"), tr("Vorspiel starten / stoppen"), tr("Doppelklick"), "soundPlay",
          &SoundBar::on_actPlay },
        { &m_actRecordBeats, "actRecordBeats", tr("&Taktschläge klopfen"), true, { QStringLiteral("Ctrl+Shift+Space") },
          QString(), tr("Taktstriche aufzeichnen durch Klopfen von Schlägen"), QString(), "soundRecordBeats",
          &SoundBar::on_actRecordBeats },
        { &m_actMouse, "actMouse", tr("&Mausmodus"), true, { QStringLiteral("Tab") }, QString(),
          tr("Mausmodus: Streichen Sie in beliebiger Weise über das Tonteppich-Fenster, um den zugehörigen Inhalt "
             "zu hören."),
          tr("mittlere Maustaste"), "soundMouse", &SoundBar::on_actMouse },
        { &m_actRewind, "actRewind", tr("&Zum Stückanfang"), false, { QStringLiteral("Ctrl+Home") }, QString(),
          tr("Zurück zum Stückanfang"), QString(), "soundRewind", &SoundBar::on_actRewind },
        { &m_actRewindLastPlay, "actRewindLastPlay", tr("Zum letzten &Vorspielanfang"), false,
          { QStringLiteral("Home") }, QString(), tr("Zurück zum letzten Vorspielanfang"), QString(),
          "soundRewindLastPlay", &SoundBar::on_actRewindLastPlay },
        { &m_actWave, "actWave", tr("&Original"), true, { QStringLiteral("Ctrl+D") }, tr("Spiele Original"),
          tr("Original vorspielen"), QString(), "soundWave", &SoundBar::on_actWave },
        { &m_actMidiNotQuant, "actMidiNotQuant", tr("&Unquantisierte Töne"), true, {}, QString(),
          tr("Erkennung: Unquantisierte Töne, d.h. mit Rhythmus wie im Original"), QString(),
          "soundMidiNotQuant-black", &SoundBar::on_actMidiNotQuant },
        { &m_actMidiQuant, "actMidiQuant", tr("&Notenbild"), true, {}, QString(),
          tr("Erkennung: Notenbild, d.h. ins rhythmische Raster quantisiert"), QString(), "soundMidiQuant-black",
          &SoundBar::on_actMidiQuant },
        { &m_actMidiVel, "actMidiVel", tr("Mit &individuellem Anschlag (Dynamik)"), true, { QStringLiteral("Ctrl+L") },
          QString(),
          tr("Erkennung: spiele jeden Ton mit seinem individuellen Anschlag (-> laut/leise). Wenn ausgeschaltet, "
             "alle Töne mit gleichem Anschlag %1.")
              .arg(100),
          QString(), "soundMidiVel", nullptr },
        { &m_actMidi, "actMidi", tr("&Erkennung"), true, { QStringLiteral("Ctrl+R") }, tr("Spiele Erkennung"),
          tr("Erkennung vorspielen"), QString(), "soundMidiQuant", &SoundBar::on_actMidi },
        { &m_actMidiMenu, "actMidiMenu", tr("&Erkennung"), true, { QStringLiteral("Ctrl+R") }, tr("Spiele Erkennung"),
          tr("Erkennung vorspielen"), QString(), "soundMidiQuant", &SoundBar::on_actMidi },
        { &m_actPlayVoices, "actPlayVoices", tr("Stimmen&filter"), false, {}, QString(),
          tr("Nur bestimmte Stimmen vorspielen"), QString(), "soundFilter", &SoundBar::on_actPlayVoices },
        { &m_actTempo, "actTempo", tr("&Tempo"), false, {}, QString(), tr("Tempo einstellen"), QString(), "tempo",
          &SoundBar::on_actTempo },
        { &m_actVolume, "actVolume", tr("&Lautstärke"), false, {}, QString(), tr("Lautstärke regeln"), QString(),
          "soundVolume", &SoundBar::on_actVolume },
    };
    for (const ActionDef& def : defs) {
        auto* action = new QAction(def.text, this);
        action->setObjectName(QLatin1String(def.objectName));
        action->setCheckable(def.checkable);
        QList<QKeySequence> keys;
        for (const QString& key : def.shortcuts)
            keys.append(QKeySequence(key, QKeySequence::PortableText));
        // An empty list leaves the action without a shortcut, as for the voice filter, tempo and
        // volume.
        action->setShortcuts(keys);
        if (!def.toolTip.isEmpty())
            action->setToolTip(def.toolTip);
        action->setStatusTip(def.statusTip);
        setSoundBarIcon(action, def.icon);
        // The play action's tip names only its first shortcut.
        addShortcutsToToolTip(action, def.extraTip, def.action == &m_actPlay ? 1 : -1);
        if (def.slot)
            connect(action, &QAction::triggered, this, def.slot);
        *def.action = action;
    }
    // triggered passes the new check state, which on_actMidiVel stores as the velocities flag.
    connect(m_actMidiVel, &QAction::triggered, this, &SoundBar::on_actMidiVel);

    m_menuMidi = new QMenu(this);
    m_menuMidi->setObjectName(QStringLiteral("menuMidi"));
    // A disabled entry serves as the heading of the menu; it can be read but not chosen.
    QAction* title = m_menuMidi->addAction(tr("Spiele Erkennung:"));
    title->setEnabled(false);
    m_menuMidi->addAction(m_actMidiNotQuant);
    m_menuMidi->addAction(m_actMidiQuant);
    m_menuMidi->addSeparator();
    m_menuMidi->addAction(m_actMidiVel);
    m_actMidiMenu->setMenu(m_menuMidi);
    m_actPlayVoices->setMenu(m_menuPlayVoices);
    m_actTempo->setMenu(m_menuTempo);
    m_actVolume->setMenu(m_menuVolume);
}

// The order of the calls is the order on the bar. The separators are kept as members because
// updateActions hides them along with the groups they divide.
void SoundBar::fillToolBar()
{
    addAction(m_actRewind);
    addAction(m_actRewindLastPlay);
    addAction(m_actPlay);
    addAction(m_actRecordBeats);
    addAction(m_actMouse);
    m_sep1 = addSeparator();
    addAction(m_actWave);
    // Qt shows and hides a widget on a toolbar through the action that addWidget returns, not
    // through the widget's own setVisible. updateTimeDisplay uses this action for that.
    m_actWaveMidi = addWidget(m_slWaveMidi);
    addAction(m_actMidi);
    addAction(m_actMidiMenu);
    m_sep2 = addSeparator();
    addAction(m_actPlayVoices);
    m_sep3 = addSeparator();
    addWidget(m_slTime);
    addWidget(m_lbTime);
    addAction(m_actTempo);
    addAction(m_actVolume);

    // "&Erkennung" with its options: a click plays the notes, the arrow opens
    // the options.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(m_actMidiMenu)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // A button exists only once its action is on the bar, so the event filters are installed last.
    for (QAction* action : { m_actRewind, m_actRewindLastPlay, m_actPlay, m_actRecordBeats, m_actMouse, m_actWave,
                             m_actMidi, m_actMidiMenu, m_actPlayVoices }) {
        if (QWidget* button = widgetForAction(action))
            button->installEventFilter(this);
    }
    m_slWaveMidi->installEventFilter(this);
}

// Gives access by number: 0 is start / stop, 1 is the mouse mode. Other numbers give null, which
// the caller has to expect.
QAction* SoundBar::playAction(int which) const
{
    switch (which) {
    case 0:
        return m_actPlay;
    case 1:
        return m_actMouse;
    default:
        return nullptr;
    }
}

// Null when there is no Gui or document manager, when no view is current, and when the current
// view is not a RecogView. Callers have to test the result.
RecogView* SoundBar::view() const
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    return docs ? qobject_cast<RecogView*>(docs->currView()) : nullptr;
}

bool SoundBar::isWizardMode() const
{
    Gui* gui = Gui::instance();
    return gui ? gui->isWizardMode() : false;
}

// ---------------------------------------------------------------- tool tips

bool SoundBar::eventFilter(QObject* watched, QEvent* event)
{
    // Tips of the bar's buttons show 60 pixels higher, off the buttons.
    if (event->type() == QEvent::ToolTip && !m_bMovingTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* help = static_cast<QHelpEvent*>(event);
        if (widget) {
            // Only the global position moves: a tip asked for at global y 500 is asked for again
            // at 440, with the position inside the widget unchanged.
            QHelpEvent moved(QEvent::ToolTip, help->pos(), help->globalPos() - QPoint(0, 60));
            // sendEvent passes through this same filter again. The flag lets the moved copy
            // through to the widget; without it each copy would be moved and sent once more,
            // without end.
            m_bMovingTip = true;
            QApplication::sendEvent(widget, &moved);
            m_bMovingTip = false;
            // The original event is swallowed, or the tip would show a second time at its old
            // place.
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

// ---------------------------------------------------------------- updates

void SoundBar::updateActions()
{
    // Default settings and SoundStop stand in for a missing view or manager, so the lines below
    // can read s and state freely. r means a view in a recognition mode, w the wizard mode.
    RecogView* v = view();
    const SoundSettings s = v ? v->soundSettings() : SoundSettings();
    const bool w = isWizardMode();
    const bool r = v && v->isRecogDisplayMode();
    const int state = m_pSoundManager ? m_pSoundManager->soundState() : SoundManager::SoundStop;

    m_actPlay->setEnabled(v != nullptr);
    // Normal playback and beat tapping share the state SoundPlay. The tappingBeats flag decides
    // which of the two buttons shows as active, so they are not checked together.
    m_actPlay->setChecked(state == SoundManager::SoundPlay && !s.tappingBeats);
    // The icon follows the check mark, so setChecked has to come first.
    setSoundBarIcon(m_actPlay, m_actPlay->isChecked() ? "soundStop" : "soundPlay");

    m_actRecordBeats->setVisible(v && v->displayMode() == RecogView::DisplayBeats);
    m_actRecordBeats->setChecked(state == SoundManager::SoundPlay && s.tappingBeats);
    setSoundBarIcon(m_actRecordBeats, "soundRecordBeats");

    m_actMouse->setVisible(v && !w);
    m_actMouse->setChecked(state == SoundManager::SoundMouse);
    setSoundBarIcon(m_actMouse, m_actMouse->isChecked() ? "soundStop" : "soundMouse");

    for (QAction* action : { m_actRewind, m_actRewindLastPlay, m_actTempo, m_actVolume })
        action->setEnabled(v != nullptr);

    m_actWave->setVisible(r);
    m_sep1->setVisible(r);
    m_sep2->setVisible(r);
    // Both actions carry Ctrl+R. They exclude each other, plain in wizard mode and with the
    // options menu otherwise, and since Qt disables hidden actions the shortcut stays unambiguous.
    m_actMidi->setVisible(r && w);
    m_actMidiMenu->setVisible(r && !w);
    for (QAction* action : { m_actMidiNotQuant, m_actMidiQuant, m_actMidiVel })
        action->setEnabled(r && !w);

    // The slots hang on triggered, which setChecked does not emit. The blockers keep toggled and
    // changed quiet as well while the marks are brought into line with the settings.
    if (r) {
        const QSignalBlocker b0(m_actWave);
        const QSignalBlocker b1(m_actMidi);
        const QSignalBlocker b2(m_actMidiMenu);
        const QSignalBlocker b3(m_actMidiNotQuant);
        const QSignalBlocker b4(m_actMidiQuant);
        const QSignalBlocker b5(m_actMidiVel);
        // Both sources can be active at once: waveMidi 0 checks only the original, 100 only the
        // recognition, and 40 checks both.
        m_actWave->setChecked(s.waveMidi < 100);
        // Two flags choose among four icons: quantised notes without individual velocities give
        // soundMidiQuant, unquantised ones with them soundMidiNotQuantVel.
        const char* midiIcon = s.quantised ? (s.velocities ? "soundMidiQuantVel" : "soundMidiQuant")
                                           : (s.velocities ? "soundMidiNotQuantVel" : "soundMidiNotQuant");
        for (QAction* action : { m_actMidi, m_actMidiMenu }) {
            action->setChecked(s.waveMidi > 0);
            setSoundBarIcon(action, midiIcon);
        }
        m_actMidiNotQuant->setChecked(!s.quantised);
        m_actMidiQuant->setChecked(s.quantised);
        m_actMidiVel->setChecked(s.velocities);
    }

    // The filter button shows under the same condition under which applyViewSoundSettings lets the
    // filter through. The two have to stay in step, or a filter would work without its button.
    const bool filterShown = r && !w;
    m_actPlayVoices->setVisible(filterShown);
    m_sep3->setVisible(filterShown);
    const bool filtered = s.playVoices.mode != VoiceSel::All;
    setSoundBarIcon(m_actPlayVoices, filtered ? "soundFilter-greenDark" : "soundFilter");
    if (QWidget* button = widgetForAction(m_actPlayVoices)) {
        // A property not yet set reads as false, so an unfiltered start leaves the style alone.
        if (button->property("highlighted").toBool() != filtered)
            setStyleProperty(button, "highlighted", filtered);
    }

    // Exactly 1.0 is the normal tempo; 1.25 gives tempoUp and 0.8 tempoDown.
    setSoundBarIcon(m_actTempo, s.tempo == 1.0 ? "tempo" : (s.tempo > 1.0 ? "tempoUp" : "tempoDown"));

    // Without the mouse action the mouse mode ends, unless the time slider
    // holds it.
    if (!m_actMouse->isVisible() && state == SoundManager::SoundMouse && m_nHeldState < 0 && m_pSoundManager)
        m_pSoundManager->setSoundState(SoundManager::SoundStop);
}

// The light part of the time display, run on each move of the play cursor. Without a manager it
// shows position 0 of length 0.
void SoundBar::updatePosition()
{
    RecogView* v = view();
    const double cursor = m_pSoundManager ? m_pSoundManager->playCursor() : 0.0;
    const double total = m_pSoundManager ? m_pSoundManager->totalDur() : 0.0;
    m_slTime->setEnabled(v != nullptr);
    {
        // Keeps a position that comes from the manager from returning through on_slTimeChanged as
        // if the user had moved the slider.
        const QSignalBlocker blocker(m_slTime);
        m_slTime->setLength(total);
        m_slTime->setPosition(cursor);
    }
    m_lbTime->setEnabled(v != nullptr);
    m_lbTime->setLength(total);
    m_lbTime->setPosition(cursor);
}

// Refreshes everything tied to time and view: position, beat marks, mixer and the three popups.
// Without a view the list of marks stays empty, so the slider loses those of the previous view.
void SoundBar::updateTimeDisplay()
{
    updatePosition();
    RecogView* v = view();
    QVector<SoundSliderMarker> marks;
    if (v) {
        const RecogDoc* doc = v->recogDoc();
        const QVector<BeatInfo>& beats = doc->beatTable().beats;
        // One mark per beat and one for the play start. Beats numbered 0, 1, 2, 0 give the kinds
        // 1, 0, 0, 1, followed by a 2 for the play start.
        marks.reserve(beats.size() + 1);
        for (const BeatInfo& beat : beats)
            marks.append({ doc->sampleToTime(beat.position), beat.beat == 0 ? 1 : 0 });
        marks.append({ doc->playStart(), 2 });
    }
    m_slTime->setMarkers(marks);

    const bool r = v && v->isRecogDisplayMode();
    m_actWaveMidi->setVisible(r);
    if (r) {
        // Without the blocker, setValue would run on_slWaveMidiChanged and write the value just
        // read back into the view.
        const QSignalBlocker blocker(m_slWaveMidi);
        m_slWaveMidi->setValue(v->soundSettings().waveMidi);
    }
    m_pPlayVoicesMenu->update(v);
    m_pTempoMenu->setView(v);
    m_pVolumeMenu->setView(v);
}

// Hands the manager a copy of the view's settings, cut down to what the current mode allows. The
// view keeps its own values: with waveMidi 60 outside the recognition modes the manager gets 0,
// and the 60 counts again once such a mode returns.
void SoundBar::applyViewSoundSettings()
{
    RecogView* v = view();
    if (!v || !m_pSoundManager)
        return;
    SoundSettings s = v->soundSettings();
    const bool r = v->isRecogDisplayMode();
    if (!r)
        s.waveMidi = 0;
    if (v->displayMode() != RecogView::DisplayBeats)
        s.beatClicks = false;
    // The filter cannot be seen or changed in these modes, so the default VoiceSel replaces it.
    if (!r || isWizardMode())
        s.playVoices = VoiceSel();
    m_pSoundManager->setSoundSettings(s);
}

// The anchor voice belongs to the selection and not to SoundSettings, so it goes to the manager on
// its own path. Without a view the manager keeps the voice it had.
void SoundBar::updateCurrVoice()
{
    if (RecogView* v = view(); v && m_pSoundManager)
        m_pSoundManager->setCurrVoice(v->selection().anchorVoice);
}

// Prepares a start of playback. A cursor inside the visible range, both ends included, stays; one
// outside goes to the start of the range. With 10.0 to 20.0 visible, 15.0 stays and 25.0 becomes
// 10.0.
void SoundBar::moveCursorIntoView()
{
    RecogView* v = view();
    if (!v || !m_pSoundManager)
        return;
    double from = 0.0;
    double to = 0.0;
    v->visibleTimeRange(2.0, from, to);
    const double cursor = m_pSoundManager->playCursor();
    if (cursor >= from && cursor <= to)
        return;
    // Push and pop have to stay paired around the cursor change, so the early returns all lie
    // before the push.
    v->pushInputGate(true);
    m_pSoundManager->setPlayCursor(from);
    v->popInputGate();
}

// Works on a copy of the selection and sets it only if tones or harmonies were selected; otherwise
// the view is not touched.
void SoundBar::clearEditSelection()
{
    RecogView* v = view();
    if (!v)
        return;
    RecogSel sel = v->selection();
    if (!sel.isTones() && !sel.isHarmonies())
        return;
    // The tone cursor (anchor voice and position) stays where it is: only
    // the selected objects go.
    sel.clear();
    v->setSelection(sel, false, RecogView::SelDefault);
}

// Sets two positions in a row within one gate. For a rewind with the cursor already at 0.0 it goes
// to 0.00001 and back to 0.0, so the second call is a real change. The order of the arguments
// therefore matters.
void SoundBar::setCursorFollowed(double first, double then)
{
    RecogView* v = view();
    if (!v || !m_pSoundManager)
        return;
    v->pushInputGate(false);
    m_pSoundManager->setPlayCursor(first);
    m_pSoundManager->setPlayCursor(then);
    v->popInputGate();
}

// For state changes whose failure the user should see: it shows the manager's last error and
// returns false. Without a manager it returns false with no message. Places that call
// setSoundState directly report nothing.
bool SoundBar::switchSoundState(int state)
{
    if (!m_pSoundManager)
        return false;
    if (m_pSoundManager->setSoundState(SoundManager::SoundState(state)))
        return true;
    showCritical(soundBarMainWindow(), tr("Fehler beim Vorspiel"), m_pSoundManager->lastError());
    return false;
}

// ---------------------------------------------------------------- slots

void SoundBar::on_wizardModeChanged()
{
    // The wizard mode decides which buttons show and whether the voice filter applies. Beat marks
    // and mixer visibility do not depend on it, so the time display is left out.
    updateActions();
    applyViewSoundSettings();
}

// Connects each new RecogView, not just the current one. The slots ignore the sender and read
// view(), so a signal from a view in the background merely refreshes the bar for the current one.
void SoundBar::on_viewCreated(AbstractView* pView)
{
    auto* v = qobject_cast<RecogView*>(pView);
    if (!v)
        return;
    connect(v, &RecogView::si_displayModeChanged, this, &SoundBar::on_viewDisplayModeChanged, Qt::UniqueConnection);
    connect(v, &RecogView::si_soundSettingsChanged, this, &SoundBar::on_viewSoundSettingsChanged,
            Qt::UniqueConnection);
    connect(v, &RecogView::si_selectionChanged, this, &SoundBar::on_viewSelectionChanged, Qt::UniqueConnection);
    // Several views may show one document. The unique connection keeps on_docChanged from running
    // once per view for a single change.
    if (RecogDoc* doc = v->recogDoc())
        connect(doc, &AbstractDoc::si_changed, this, &SoundBar::on_docChanged, Qt::UniqueConnection);
}

// Both what the bar shows and what the manager plays depend on the current view, so all four
// updates run.
void SoundBar::on_currViewChanged()
{
    updateActions();
    updateTimeDisplay();
    applyViewSoundSettings();
    updateCurrVoice();
}

void SoundBar::on_viewDisplayModeChanged()
{
    updateActions();
    updateTimeDisplay();
    applyViewSoundSettings();
}

// The way from the settings to the manager: the slots for mixer, quantising and velocities write
// only to the view, and this slot passes the result on.
void SoundBar::on_viewSoundSettingsChanged()
{
    updateActions();
    updateTimeDisplay();
    applyViewSoundSettings();
}

void SoundBar::on_viewSelectionChanged()
{
    updateCurrVoice();
}

void SoundBar::on_docChanged(int nFlags)
{
    // Rebuilds the marks if the beat bit is set or the value is at least 16; smaller values
    // without that bit are ignored.
    if ((nFlags & RecogDoc::ChangedBeats) || nFlags >= 16)
        updateTimeDisplay();
}

void SoundBar::on_soundStateChanged()
{
    // Redraws the play start mark along with the buttons, as it is read from the document again
    // here.
    updateActions();
    updateTimeDisplay();
}

void SoundBar::on_playCursorChanged()
{
    // Only the position moves: beats, mixer and popups stay as they are.
    updatePosition();
}

void SoundBar::on_totalDurChanged()
{
    updateTimeDisplay();
}

// Toggles between stop and play. Only a start moves the cursor into view and clears the selection;
// a stop leaves both alone.
void SoundBar::on_actPlay()
{
    if (!view() || !m_pSoundManager)
        return;
    // The click has already flipped the check mark of the action. Playback stays as it is during
    // tracking, so updateActions puts the mark back.
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    const bool playing = m_pSoundManager->soundState() == SoundManager::SoundPlay;
    if (!playing) {
        moveCursorIntoView();
        clearEditSelection();
    }
    switchSoundState(playing ? SoundManager::SoundStop : SoundManager::SoundPlay);
    // Needed after a failed start too, when the mark set by the click would otherwise remain.
    updateActions();
}

// Lets the user tap beats while the piece plays. It stops the sound, puts temporary settings on
// the view, starts playback and runs a modal dialog; afterwards it restores the settings and turns
// the taps into beats. Ways out after the settings change have to restore them while the view
// still exists.
void SoundBar::on_actRecordBeats()
{
    // dialog.exec() runs its own event loop, in which the view may be deleted. The QPointer then
    // becomes null, and the test after the dialog catches it.
    QPointer<RecogView> v = view();
    if (!v || !m_pSoundManager)
        return;
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    // Has to be read before the stop on the next line. If the piece was already playing, the
    // cursor and selection stay untouched below.
    const SoundManager::SoundState before = m_pSoundManager->soundState();
    m_pSoundManager->setSoundState(SoundManager::SoundStop);
    const SoundSettings kept = v->soundSettings();
    // The flag goes into the view's settings, from where updateActions reads it to mark this
    // button instead of the play button.
    SoundSettings tapping = kept;
    tapping.beatClicks = false;
    tapping.tappingBeats = true;
    v->setSoundSettings(tapping);
    if (before != SoundManager::SoundPlay) {
        moveCursorIntoView();
        clearEditSelection();
    }
    // When playback does not start, no dialog opens and the view gets its former settings back.
    if (!switchSoundState(SoundManager::SoundPlay)) {
        updateActions();
        v->setSoundSettings(kept);
        return;
    }

    MainWindow* window = soundBarMainWindow();
    QVector<double> taps;
    bool accepted = false;
    {
        RecordBeatsDlg dialog(v, window);
        dialog.resize(dialog.sizeHint());
        // Places the dialog above the bar: with a height of 200 its top lies 210 pixels over the
        // bar's upper edge, which leaves a gap of 10. The height is used here, so the resize has
        // to come before.
        const QPoint corner = mapToGlobal(QPoint(10, -dialog.height() - 10));
        dialog.move(clampToScreen(corner, dialog.size(), this));
        accepted = dialog.exec() == QDialog::Accepted;
        // The taps are copied out before the block ends, since the dialog is destroyed there.
        taps = dialog.taps();
    }
    // Playback ends however the dialog was closed, and before the test for a deleted view.
    m_pSoundManager->setSoundState(SoundManager::SoundStop);
    if (!v)
        return;
    v->setSoundSettings(kept);
    RecogDoc* doc = v->recogDoc();
    // A cancelled dialog or one without taps leaves the beats as they were.
    if (!accepted || !doc || !doc->edits() || taps.isEmpty())
        return;
    RecogSel sel = v->selection();
    // The tapping copy took over this tempo unchanged, so it is the one playback was started with.
    const bool consistent = doc->edits()->setRecordedBeats(sel, taps, kept.tempo);
    v->setSelection(sel, true, RecogView::SelDefault);
    if (!consistent) {
        showWarning(window, tr("Inkonsistente Schlagstruktur"),
                    tr("<p>Die geklopften Schläge scheinen nicht zusammen zu passen. Es wird empfohlen, das "
                       "Klopfen zu wiederholen.</p><p>Hinweis: Bitte Schläge klopfen, nicht nur die "
                       "Taktstriche!</p>"));
    }
}

// Toggles the mouse mode: from SoundMouse it goes to stop, from another state, playback included,
// to SoundMouse. During tracking only the check mark is put right.
void SoundBar::on_actMouse()
{
    if (!m_pSoundManager)
        return;
    if (!ObjManagerInst::isTracking()) {
        const bool mouse = m_pSoundManager->soundState() == SoundManager::SoundMouse;
        switchSoundState(mouse ? SoundManager::SoundStop : SoundManager::SoundMouse);
    }
    updateActions();
}

void SoundBar::on_actRewind()
{
    if (!view() || ObjManagerInst::isTracking())
        return;
    clearEditSelection();
    setCursorFollowed(kSoundBarRewindNudge, 0.0);
}

// Goes to the document's play start: for 12.5 the cursor is set to 12.50001 and then to 12.5.
void SoundBar::on_actRewindLastPlay()
{
    RecogView* v = view();
    if (!v || ObjManagerInst::isTracking())
        return;
    clearEditSelection();
    const double start = v->recogDoc()->playStart();
    setCursorFollowed(start + kSoundBarRewindNudge, start);
}

// Chooses the original alone instead of toggling it. A click on the checked button unchecks it
// although waveMidi stays 0, so updateActions has to run even when no setting changed.
void SoundBar::on_actWave()
{
    if (RecogView* v = view()) {
        SoundSettings s = v->soundSettings();
        s.waveMidi = 0;
        v->setSoundSettings(s);
    }
    updateActions();
}

// Serves both the plain button and the one with the menu; like on_actWave it selects its source
// and does not toggle.
void SoundBar::on_actMidi()
{
    if (RecogView* v = view()) {
        SoundSettings s = v->soundSettings();
        s.waveMidi = 100;
        v->setSoundSettings(s);
    }
    updateActions();
}

// If the recognition is silent at 0, it is turned up to 100 so that the choice can be heard. A mix
// such as 40 is kept.
void SoundBar::on_actMidiNotQuant()
{
    RecogView* v = view();
    if (v && !ObjManagerInst::isTracking()) {
        SoundSettings s = v->soundSettings();
        s.quantised = false;
        if (s.waveMidi == 0)
            s.waveMidi = 100;
        v->setSoundSettings(s);
    }
    updateActions();
}

// The counterpart of on_actMidiNotQuant, with the same rule for a silent recognition.
void SoundBar::on_actMidiQuant()
{
    RecogView* v = view();
    if (v && !ObjManagerInst::isTracking()) {
        SoundSettings s = v->soundSettings();
        s.quantised = true;
        if (s.waveMidi == 0)
            s.waveMidi = 100;
        v->setSoundSettings(s);
    }
    updateActions();
}

// bOn is the state after the click. Switching the option off also makes a silent recognition
// audible, so the difference can be heard either way.
void SoundBar::on_actMidiVel(bool bOn)
{
    if (RecogView* v = view()) {
        SoundSettings s = v->soundSettings();
        s.velocities = bOn;
        if (s.waveMidi == 0)
            s.waveMidi = 100;
        v->setSoundSettings(s);
    }
    updateActions();
}

// This and the two slots below open the menu attached in createActions, so a click on the button
// itself has an effect.
void SoundBar::on_actPlayVoices()
{
    VezEdaviv::showActionMenu(m_actPlayVoices);
}

void SoundBar::on_actTempo()
{
    VezEdaviv::showActionMenu(m_actTempo);
}

void SoundBar::on_actVolume()
{
    VezEdaviv::showActionMenu(m_actVolume);
}

// With a view, the cursor change is wrapped in its input gate; without one there is no gate to
// hold and the cursor is set directly.
void SoundBar::on_slTimeChanged(double dTime)
{
    if (!m_pSoundManager)
        return;
    if (RecogView* v = view()) {
        v->pushInputGate(false);
        m_pSoundManager->setPlayCursor(dTime);
        v->popInputGate();
    } else {
        m_pSoundManager->setPlayCursor(dTime);
    }
}

// Holding the time slider switches to the mouse mode for as long as it is pressed. A press during
// playback stores SoundPlay, and the release returns to it.
void SoundBar::on_slTimePressed(bool bDown)
{
    if (!m_pSoundManager)
        return;
    if (bDown) {
        // Stored before the state changes: updateActions may run on that change, and a value of 0
        // or more tells it that the slider holds the mouse mode, so it does not end it.
        m_nHeldState = m_pSoundManager->soundState();
        m_pSoundManager->setSoundState(SoundManager::SoundMouse);
    } else {
        const int held = m_nHeldState;
        // Reset to -1, meaning not held, before the old state returns, so that updateActions
        // judges the mouse mode by its usual rule again. A release without a press finds -1 and
        // restores nothing.
        m_nHeldState = -1;
        if (held >= 0)
            m_pSoundManager->setSoundState(SoundManager::SoundState(held));
        updateActions();
    }
}

// Runs for moves by the user; updateTimeDisplay blocks the signal when it sets the value itself.
void SoundBar::on_slWaveMidiChanged(int nValue)
{
    if (RecogView* v = view()) {
        SoundSettings s = v->soundSettings();
        s.waveMidi = nValue;
        v->setSoundSettings(s);
    }
}

// ---------------------------------------------------------------- start-up

void SoundBar::checkSoundfont()
{
    // Offers the default soundfont. Nothing is asked without a manager, after an earlier refusal,
    // or when the default device is already in use.
    Gui* gui = Gui::instance();
    DisplayManager* display = gui ? gui->displayManager() : nullptr;
    if (!m_pSoundManager || (display && display->config().dontShowSF2Hint))
        return;
    const QString device = ScoreSoundAbi::defaultSoundfontDevice();
    if (m_pSoundManager->config().midiOutDev == device)
        return;
    MainWindow* window = soundBarMainWindow();
    int answer = SoundfontHintDlg::AnswerLater;
    {
        SoundfontHintDlg dialog(window);
        answer = dialog.exec();
    }
    // Nothing is stored for this answer, so the question comes up again at the next call.
    if (answer == SoundfontHintDlg::AnswerLater)
        return;
    if (answer == SoundfontHintDlg::AnswerNo) {
        if (display) {
            DisplayManagConfig config = display->config();
            config.dontShowSF2Hint = true;
            display->setConfig(config);
            // Kept at once, not only when the program ends.
            QMetaObject::invokeMethod(display, "writeSettings", Qt::DirectConnection);
        }
        return;
    }
    m_pSoundManager->installDefaultSoundfont(window);
    // The result is checked instead of assumed: if the soundfont is not there after the
    // installation, the output device stays as configured.
    if (m_pSoundManager->hasDefaultSoundfont()) {
        SoundManagConfig config = m_pSoundManager->config();
        config.midiOutDev = device;
        m_pSoundManager->setConfig(config);
        // Called by name, so a renamed writeSettings would fail only at run time. The direct
        // connection makes it finish before this method returns.
        QMetaObject::invokeMethod(m_pSoundManager, "writeSettings", Qt::DirectConnection);
    }
}
