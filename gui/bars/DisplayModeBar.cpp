/*
 * Keeps a set of checkable actions in step with the display mode of a weakly held view. A
 * triggered action runs its slot, which calls switchTo; that asks the view for the mode and then
 * reads the mode back in updateActions, so the check marks show what the view accepted, not what
 * was clicked. The actions must be created before anything else, because the other methods index
 * into their list. Without a view, or in wizard mode, the actions are disabled and unchecked.
 */
#include "bars/DisplayModeBar.h"

#include "managers/GuiDocManager.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

DisplayModeBar::DisplayModeBar(bool centred, QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("displayModeBar"));
    createActions();
    // An empty widget that takes spare width; one on either side of the buttons shares it equally
    // and so centres them.
    const auto expander = [this]() {
        auto* w = new QWidget(this);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        addWidget(w);
    };
    if (centred)
        expander();
    // Relies on the enum order: indexes 0 to 2 become buttons, while the audio actions are
    // reachable only through action().
    for (int i = ActBarlines; i <= ActPostprocessing; ++i)
        addToolBarAction(this, m_actions[i], Qt::ToolButtonTextOnly, -1);
    if (centred)
        expander();
    takeCurrentView();
    updateActions();
}

DisplayModeBar::~DisplayModeBar() = default;

void DisplayModeBar::createActions()
{
    struct Def
    {
        const char* text;
        const char* shortcut;
        const char* statusTip;
        void (DisplayModeBar::*slot)();
    };
    // The entries must stay in ActionIndex order, since their position becomes the index in
    // m_actions. QT_TR_NOOP only marks the texts; the translation happens in the loop below. An
    // empty shortcut means none is set.
    static const Def defs[ActionCount] = {
        { QT_TR_NOOP("&Taktstriche"), QT_TR_NOOP("Ctrl+T"), QT_TR_NOOP("Taktstriche im Projekt einrichten"),
          &DisplayModeBar::on_modeBarlines },
        { QT_TR_NOOP("&Erkennung"), QT_TR_NOOP("Ctrl+E"), QT_TR_NOOP("Die Erkennung für das Projekt einrichten"),
          &DisplayModeBar::on_modeRecog },
        { QT_TR_NOOP("&Nachbearbeiten"), QT_TR_NOOP("Ctrl+N"), QT_TR_NOOP("Das Projekt nachbearbeiten"),
          &DisplayModeBar::on_modePostprocessing },
        { QT_TR_NOOP("&Audio-Bearbeitung"), QT_TR_NOOP("Ctrl+B"), QT_TR_NOOP("Audio-Bearbeitung durchführen"),
          &DisplayModeBar::on_modeAudioEdit },
        { QT_TR_NOOP("&Töne"), "", QT_TR_NOOP("Audio-Bearbeitung durchführen (Töne)"),
          &DisplayModeBar::on_modeAudioEditTones },
        { QT_TR_NOOP("&Spektrum"), "", QT_TR_NOOP("Audio-Bearbeitung durchführen (Spektrum)"),
          &DisplayModeBar::on_modeAudioEditSpec },
    };
    m_actions.clear();
    for (const Def& d : defs) {
        auto* a = new QAction(tr(d.text), this);
        a->setCheckable(true);
        if (*d.shortcut)
            a->setShortcut(QKeySequence(tr(d.shortcut), QKeySequence::NativeText));
        a->setStatusTip(tr(d.statusTip));
        connect(a, &QAction::triggered, this, d.slot);
        addShortcutsToToolTip(a, QString(), -1);
        m_actions.append(a);
    }
    // The menu holds the same action objects that action() hands out, so their check marks and
    // enabled state need no separate update.
    auto* audioMenu = new QMenu(this);
    audioMenu->addAction(m_actions[ActAudioEditTones]);
    audioMenu->addAction(m_actions[ActAudioEditSpec]);
    m_actions[ActAudioEdit]->setMenu(audioMenu);
}

// Leaves m_view null when there is no Gui, no document manager or no current view, or when the
// current view is of another type.
void DisplayModeBar::takeCurrentView()
{
    Gui* gui = Gui::instance();
    GuiDocManager* docs = gui ? gui->guiDocManager() : nullptr;
    m_view = docs ? qobject_cast<RecogView*>(docs->currView()) : nullptr;
}

void DisplayModeBar::updateView()
{
    takeCurrentView();
    updateActions();
}

void DisplayModeBar::updateActions()
{
    Gui* gui = Gui::instance();
    const bool usable = m_view && !(gui && gui->isWizardMode());
    const int mode = usable ? m_view->displayMode() : -1;
    const int last = usable ? m_view->lastAudioEditMode() : -1;
    // The audio entry covers modes 3 and 4, while the two sub-entries follow the last audio mode
    // even when another mode is active. With mode 0 and last 3, the bar line and tone entries are
    // checked; the value -1 matches nothing.
    const bool checked[ActionCount] = { mode == 0, mode == 1, mode == 2, mode == 3 || mode == 4, last == 3,
                                        last == 4 };
    for (int i = 0; i < ActionCount; ++i) {
        QAction* a = m_actions[i];
        a->setEnabled(usable);
        // Setting a mark here only mirrors the view, so it must not be announced as toggled.
        const QSignalBlocker block(a);
        a->setChecked(checked[i]);
    }
}

// Refused while an overlay tracks a drag or a key action; the check marks
// go back to the view's real mode in any case.
void DisplayModeBar::switchTo(int mode)
{
    if (m_view && !ObjManagerInst::isTracking())
        m_view->setDisplayMode(mode);
    // A checkable action flips its mark before triggered arrives, so clicking the mode already
    // active would leave it unchecked without this refresh.
    updateActions();
}

void DisplayModeBar::on_modeBarlines()
{
    switchTo(RecogView::DisplayBeats);
}

void DisplayModeBar::on_modeRecog()
{
    switchTo(RecogView::DisplayRecog);
}

void DisplayModeBar::on_modePostprocessing()
{
    switchTo(RecogView::DisplayPost);
}

void DisplayModeBar::on_modeAudioEdit()
{
    // Returns to the audio mode used last. The fallback only supplies an argument, as switchTo
    // changes nothing without a view.
    switchTo(m_view ? m_view->lastAudioEditMode() : RecogView::DisplayAudioTones);
}

void DisplayModeBar::on_modeAudioEditTones()
{
    switchTo(RecogView::DisplayAudioTones);
}

void DisplayModeBar::on_modeAudioEditSpec()
{
    switchTo(RecogView::DisplayAudioSpec);
}

RecogView* DisplayModeBar::view() const
{
    return m_view;
}
