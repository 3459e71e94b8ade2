// The edit manager's actions: their creation with texts, shortcuts, icons
// and tool tips, and the rules that enable, check and label them.
#include "managers/EditManager.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "managers/IconManager.h"
#include "music/MusicIcons.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "tools/PaintTools.h"
#include "views/RecogView.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <algorithm>
#include <climits>

#include "tools/SmallWidgets.h"

namespace {
// One row of the action table.
struct EditActionRow
{
    // Holds the untranslated source text; makeRow passes it through tr() when the action is
    // created, so the text here must match the translation files exactly, including the & that
    // marks the mnemonic.
    const char* text;
    // True where updateActions shows a state through setChecked; plain commands stay false.
    bool checkable;
    const char* icon;     // an icon manager name, or null
    const char* shortcut; // a translated portable key text, or null
    // Required in each row, because makeRow hands it to tr() without a null check, unlike the
    // three pointers that may be null.
    const char* statusTip;
    const char* toolTip; // a translated tool tip where it differs from the text, or null
};

// Looks up a named icon. With no Gui instance, no icon manager or a null name it returns an empty
// QIcon, so actions can still be created and simply show no picture.
QIcon editManagerIcon(const char* name)
{
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons && name ? icons->icon(QLatin1String(name)) : QIcon();
}

// Same fallback as editManagerIcon, but the icon is chosen by octave offset. The callers here pass
// -3 to 3, where -3 and 3 appear only when the input octave runs past the outermost actions.
QIcon editManagerOctaveIcon(int octave)
{
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons ? icons->octaveIcon(octave) : QIcon();
}

// The texts of actions 3 to 46 (0 to 2 get theirs from updateActions).
// QT_TRANSLATE_NOOP keeps them in the manager's translation context.
const EditActionRow kEditActionRows[] = {
    { QT_TRANSLATE_NOOP("EditManager", "&Bearbeitungsprotokoll..."), false, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Liste der letzten Bearbeitungsschritte"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Taktstrich"), true, "beatMarkerBar", QT_TRANSLATE_NOOP("EditManager", "T"),
      QT_TRANSLATE_NOOP("EditManager", "Die Schlagmarke legt einen Taktstrich fest"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Beliebiger Schlag"), true, "beatMarkerBeat",
      QT_TRANSLATE_NOOP("EditManager", "B"),
      QT_TRANSLATE_NOOP("EditManager", "Die Schlagmarke legt einen beliebigen Schlag fest (kann auch Taktstrich sein)"),
      nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Einen Halbton nach &oben"), false, "pitchShiftUp", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Um einen Halbton nach oben verschieben"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Einen Halbton nach &unten"), false, "pitchShiftDown", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Um einen Halbton nach unten verschieben"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Eine Oktave nach ob&en"), false, "pitchShiftOctUp", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Um eine Oktave nach oben verschieben"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Eine Oktave nach unte&n"), false, "pitchShiftOctDown", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Um eine Oktave nach unten verschieben"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Als &Erniedrigung"), true, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Alt+Down"), QT_TRANSLATE_NOOP("EditManager", "Notation als Erniedrigung"),
      QT_TRANSLATE_NOOP("EditManager", "Notation als Erniedrigung") },
    { QT_TRANSLATE_NOOP("EditManager", "Als Er&höhung"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "Alt+Up"),
      QT_TRANSLATE_NOOP("EditManager", "Notation als Erhöhung"),
      QT_TRANSLATE_NOOP("EditManager", "Notation als Erhöhung") },
    { QT_TRANSLATE_NOOP("EditManager", "&Ganze"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/1"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Halbe"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/2"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Viertel"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/4"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Achtel"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/8"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "1/1&6"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/16"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "1/&32"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: 1/32"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Punktiert"), true, nullptr, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Dauer: mit Punktierung (* 3/2)"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Triolisch"), true, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Ctrl+Shift+F5"), QT_TRANSLATE_NOOP("EditManager", "Dauer: triolisch (* 2/3)"),
      nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Hal&bieren"), false, "shorten", QT_TRANSLATE_NOOP("EditManager", "<"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer halbieren"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Ver&doppeln"), false, "prolong", QT_TRANSLATE_NOOP("EditManager", ">"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer verdoppeln"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Verbinden"), false, "toneJoin",
      QT_TRANSLATE_NOOP("EditManager", "Ctrl+Shift+V"),
      QT_TRANSLATE_NOOP("EditManager", "Die markierten Töne verbinden (jeweils die mit gleicher Stimme und Tonhöhe)"),
      nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Quantisieren"), false, "toneQuant",
      QT_TRANSLATE_NOOP("EditManager", "Ctrl+Shift+K"),
      QT_TRANSLATE_NOOP("EditManager",
                        "Die unquantisierten Tongrenzen der markierten Töne an die quantisierten angleichen"),
      nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Aus Tonteppich e&rkennen"), false, "recognize",
      QT_TRANSLATE_NOOP("EditManager", "R"),
      QT_TRANSLATE_NOOP("EditManager", "Die markierten Harmonien (inkl. Basston) aus dem Tonteppich erkennen"),
      nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Vorspielen"), false, "soundTest", QT_TRANSLATE_NOOP("EditManager", "V"),
      QT_TRANSLATE_NOOP("EditManager", "Die Harmonie vorspielen"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Löschen"), false, "delete", QT_TRANSLATE_NOOP("EditManager", "Delete"),
      QT_TRANSLATE_NOOP("EditManager", "Die markierten Objekte (oder Töne am Cursor) löschen"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Löschen &rückwärts"), false, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Backspace"),
      QT_TRANSLATE_NOOP("EditManager", "Die markierten Objekte (oder Töne links vom Cursor) löschen"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Ausschneiden"), false, "cut", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Markierte Objekte entfernen und in die Zwischenablage übertragen"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Kopieren"), false, "copy", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Markierte Objekte in die Zwischenablage kopieren"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Einfügen"), false, "paste", nullptr,
      QT_TRANSLATE_NOOP("EditManager", "Inhalt der Zwischenablage einfügen"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "Alles &markieren"), false, nullptr, QT_TRANSLATE_NOOP("EditManager", "Ctrl+A"),
      QT_TRANSLATE_NOOP("EditManager", "Alle sichtbaren Objekte markieren"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "-2 &Oktaven"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "Shift+F2"),
      QT_TRANSLATE_NOOP("EditManager", "Toneingabe zwei Oktaven tiefer"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "-1 O&ktave"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "F2"),
      QT_TRANSLATE_NOOP("EditManager", "Toneingabe eine Oktave tiefer"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "+0 Ok&taven"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "F3"),
      QT_TRANSLATE_NOOP("EditManager", "Toneingabe in normaler Oktavlage"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "+1 Okt&ave"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "F4"),
      QT_TRANSLATE_NOOP("EditManager", "Toneingabe eine Oktave höher"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "+2 Okta&ven"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "Shift+F4"),
      QT_TRANSLATE_NOOP("EditManager", "Toneingabe zwei Oktaven höher"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Ganze"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "1"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/1"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Halbe"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "2"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/2"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Viertel"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "4"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/4"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Achtel"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "8"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/8"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "1/1&6"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "6"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/16"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "1/&32"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "3"),
      QT_TRANSLATE_NOOP("EditManager", "Dauer für neue Töne: 1/32"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Punktiert"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "."),
      QT_TRANSLATE_NOOP("EditManager", "Neue Töne mit Punktierung"), nullptr },
    { QT_TRANSLATE_NOOP("EditManager", "&Erniedrigung um 1 Halbton"), true, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "-"),
      QT_TRANSLATE_NOOP("EditManager",
                        "Bei Eingabe als Tonkästchen: Notation als Erniedrigung; bei Eingabe als Note: -1 Halbton"),
      QT_TRANSLATE_NOOP("EditManager", "<p>Bei Eingabe als <b>Tonkästchen</b>: Notation als Erniedrigung</p><p>Bei "
                                       "Eingabe als <b>Note</b> : -1 Halbton</p>") },
    { QT_TRANSLATE_NOOP("EditManager", "&Keine Erniedrigung/Erhöhung"), true, nullptr,
      QT_TRANSLATE_NOOP("EditManager", "0"),
      QT_TRANSLATE_NOOP("EditManager", "Bei Eingabe als Tonkästchen: Notation Erniedrigung/Erhöhung automatisch "
                                       "ableiten; bei Eingabe als Note: neutrale Erniedrigung/Erhöhung"),
      QT_TRANSLATE_NOOP("EditManager",
                        "<p>Bei Eingabe als <b>Tonkästchen</b>: Notation Erniedrigung/Erhöhung automatisch aus "
                        "Kontext ableiten</p><p>Bei Eingabe als <b>Note</b>: neutrale Erniedrigung/Erhöhung (gemäß "
                        "Tonart)</p>") },
    { QT_TRANSLATE_NOOP("EditManager", "Er&höhung um 1 Halbton"), true, nullptr, QT_TRANSLATE_NOOP("EditManager", "+"),
      QT_TRANSLATE_NOOP("EditManager",
                        "Bei Eingabe als Tonkästchen: Notation als Erhöhung; bei Eingabe als Note: +1 Halbton"),
      QT_TRANSLATE_NOOP("EditManager", "<p>Bei Eingabe als <b>Tonkästchen</b>: Notation als Erhöhung</p><p>Bei "
                                       "Eingabe als <b>Note</b>: +1 Halbton</p>") },
};
// Checks the row count only: 44 rows for the action numbers 3 to 46. Two swapped rows would still
// compile and give actions the wrong text and shortcut, so a new action needs its row at the same
// position as its enumerator.
static_assert(sizeof(kEditActionRows) / sizeof(kEditActionRows[0]) == EditManager::ActionCount - 3,
              "one row per action from number 3 on");

// The note value denominators of the duration actions.
constexpr int kEditDurDenoms[6] = { 1, 2, 4, 8, 16, 32 };
} // namespace

// Builds each action once and stores it under its action number. It must run before updateActions,
// which dereferences the entries of m_actions without null checks. A second call would append
// another set of voice actions and replace the pointers in m_actions.
void EditManager::createActions()
{
    // The resize leaves null pointers that are filled out of order below: first undo and redo,
    // then the table rows. Steps that index m_actions, such as the icon loops, must therefore come
    // after makeRow has run for their numbers.
    m_actions.resize(ActionCount);
    // Maps an action number to its slot. The branches test ascending upper bounds, so they depend
    // on the enumerator order, and a new action has to go into the right range as well as the
    // right table. All connections use triggered, which setChecked does not emit, so updateActions
    // can set check marks without starting an edit.
    const auto connectSlot = [this](QAction* a, int index) {
        using Slot = void (EditManager::*)();
        // Indexed directly by action number for everything below ActToneDur1. Entries 0 and 1 are
        // both on_undo, because the menu form and the tool bar form of undo do the same thing.
        static const Slot firstSlots[] = {
            &EditManager::on_undo,        &EditManager::on_undo,           &EditManager::on_redo,
            &EditManager::on_opProtocol,  &EditManager::on_beatMarkerBar,  &EditManager::on_beatMarkerBeat,
            &EditManager::on_toneUp,      &EditManager::on_toneDown,       &EditManager::on_toneOctUp,
            &EditManager::on_toneOctDown, &EditManager::on_toneAlterM1,    &EditManager::on_toneAlter1,
        };
        if (index < ActToneDur1) {
            connect(a, &QAction::triggered, this, firstSlots[index]);
        } else if (index <= ActToneDur32) {
            // The six durations share one slot, as do the input octaves, input durations and input
            // alterations further down. The connection passes no index along.
            connect(a, &QAction::triggered, this, &EditManager::on_toneDur);
        } else if (index == ActToneDot) {
            connect(a, &QAction::triggered, this, &EditManager::on_toneDot);
        } else if (index == ActToneTriplet) {
            connect(a, &QAction::triggered, this, &EditManager::on_toneTriplet);
        } else if (index <= ActSelectAll) {
            // Indexed relative to ActToneMakeHalf, so entry 0 is on_toneMakeHalf and the last
            // entry is on_selectAll. The order must match the enumerators between those two
            // without a gap.
            static const Slot later[] = {
                &EditManager::on_toneMakeHalf, &EditManager::on_toneMakeDouble, &EditManager::on_toneJoin,
                &EditManager::on_toneQuant,    &EditManager::on_harmonyRecog,   &EditManager::on_harmonyPlay,
                &EditManager::on_delete,       &EditManager::on_backspace,      &EditManager::on_cut,
                &EditManager::on_copy,         &EditManager::on_paste,          &EditManager::on_selectAll,
            };
            connect(a, &QAction::triggered, this, later[index - ActToneMakeHalf]);
        } else if (index <= ActInputOctP2) {
            connect(a, &QAction::triggered, this, &EditManager::on_inputOct);
        } else if (index <= ActInputDur32) {
            connect(a, &QAction::triggered, this, &EditManager::on_inputDur);
        } else if (index == ActInputDot) {
            connect(a, &QAction::triggered, this, &EditManager::on_inputDot);
        } else {
            connect(a, &QAction::triggered, this, &EditManager::on_inputAlter);
        }
    };

    // 0 .. 2: undo (menu form), undo with the history drop-down (tool bars)
    // and redo; their texts and tool tips follow the undo stack.
    for (int i = ActUndo; i <= ActRedo; ++i) {
        // The text stays empty here because updateActions composes it from the current undo or
        // redo step. Until that has run, these three actions have no label.
        auto* a = new QAction(editManagerIcon(i == ActRedo ? "redo" : "undo"), QString(), this);
        a->setStatusTip(i == ActRedo ? tr("Zuletzt rückgängig gemachte Aktion wiederherstellen")
                                     : tr("Letzte Aktion rückgängig machen"));
        // Only the menu form of undo gets the key sequences. If ActUndoMenu had them too, Qt would
        // see an ambiguous shortcut and trigger neither action. The standard key lets the platform
        // decide which sequences apply, and there may be several.
        if (i == ActUndo)
            a->setShortcuts(QKeySequence::Undo);
        else if (i == ActRedo)
            a->setShortcuts(QKeySequence::Redo);
        connectSlot(a, i);
        m_actions[i] = a;
    }

    // Turns one table row into an action. Row 0 belongs to ActOpProtocol, hence the subtraction,
    // and a smaller index would read before the table.
    const auto makeRow = [this, &connectSlot](int i) {
        const EditActionRow& row = kEditActionRows[i - ActOpProtocol];
        auto* a = new QAction(tr(row.text), this);
        a->setCheckable(row.checkable);
        if (row.icon)
            a->setIcon(editManagerIcon(row.icon));
        // Cut, copy and paste take the platform's standard sequences, which is why their rows have
        // a null shortcut. A key text entered in one of those rows would be ignored, since this
        // chain decides first.
        if (i == ActCut)
            a->setShortcuts(QKeySequence::Cut);
        else if (i == ActCopy)
            a->setShortcuts(QKeySequence::Copy);
        else if (i == ActPaste)
            a->setShortcuts(QKeySequence::Paste);
        else if (row.shortcut)
            a->setShortcut(QKeySequence(tr(row.shortcut), QKeySequence::PortableText));
        a->setStatusTip(tr(row.statusTip));
        // Without an explicit tip QAction derives one from its text with the mnemonic removed, so
        // rows need a tool tip only where that would not do.
        if (row.toolTip)
            a->setToolTip(tr(row.toolTip));
        connectSlot(a, i);
        m_actions[i] = a;
    };
    makeRow(ActOpProtocol);
    makeRow(ActBeatMarkerBar);
    makeRow(ActBeatMarkerBeat);

    // A fixed number of voice actions is created up front, without names or icons. updateActions
    // later labels as many as the document has voices and hides the rest, so a document with more
    // voices than voiceActionCount has no action for the surplus ones.
    for (int v = 0; v < voiceActionCount; ++v) {
        auto* a = new QAction(this);
        a->setCheckable(true);
        // Only the first nine voices get a key, Ctrl+1 for v = 0 up to Ctrl+9 for v = 8. The next
        // would be Ctrl+10, which is not a single key press.
        if (v < 9)
            a->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(v + 1), QKeySequence::PortableText));
        a->setStatusTip(tr("Die markierten Töne dieser Stimme zuordnen"));
        connect(a, &QAction::triggered, this, &EditManager::on_toneVoice);
        m_voiceActions.append(a);
    }

    // Together with the three calls above this covers each number from ActOpProtocol to the end,
    // so no null entry is left for the steps below.
    for (int i = ActToneUp; i < ActionCount; ++i)
        makeRow(i);

    // Icons of the included music symbols and the octaves.
    m_actions[ActToneAlterM1]->setIcon(musicAlterIcon(-1, false));
    m_actions[ActToneAlter1]->setIcon(musicAlterIcon(1, false));
    for (int k = 0; k < 6; ++k) {
        // The selection group and the input group share their symbols, so one loop serves both.
        // These calls need the actions to exist already.
        m_actions[ActToneDur1 + k]->setIcon(musicNoteIcon(kEditDurDenoms[k]));
        m_actions[ActInputDur1 + k]->setIcon(musicNoteIcon(kEditDurDenoms[k]));
    }
    m_actions[ActToneDot]->setIcon(musicDotIcon());
    // This tip replaces the one derived from the text and has to be set before the loop that adds
    // the shortcuts, otherwise it would overwrite their addition. The same goes for the triplet
    // tip.
    m_actions[ActToneDot]->setToolTip(QStringLiteral("Punktiert (* 3/2)"));
    m_actions[ActToneTriplet]->setIcon(musicTripletIcon());
    m_actions[ActToneTriplet]->setToolTip(QStringLiteral("Triolisch (* 2/3)"));
    m_actions[ActInputDot]->setIcon(musicDotIcon());
    for (int a = -1; a <= 1; ++a)
        m_actions[ActInputAlter0 + a]->setIcon(musicAlterIcon(a, false));
    // Sets the icons of the three middle octaves only, as ActInputOctM2 + 2 is the +0 action. The
    // outer two change with the input octave, so updateActions sets them.
    for (int o = -1; o <= 1; ++o)
        m_actions[ActInputOctM2 + 2 + o]->setIcon(editManagerOctaveIcon(o));

    // Comes last so that it works on the final texts, tips and shortcuts. Undo and redo are left
    // out because updateActions rebuilds their tips on each call, and the voice actions likewise
    // get theirs there.
    for (int i = ActOpProtocol; i < ActionCount; ++i)
        addShortcutsToToolTip(m_actions[i]);

    // The undo drop-down of the tool bars holds the edit history.
    auto* menu = new QMenu(hostedWidget(this));
    menu->addAction(m_actions[ActOpProtocol]);
    m_actions[ActUndoMenu]->setMenu(menu);
}

// Recomputes the state of every action from the current view, document, selection and input state.
// It keeps nothing from the previous call, so it can be called after any change and in any order.
// Pitch and duration actions are handled by the two helpers, which read the selection again
// themselves.
void EditManager::updateActions()
{
    // Each pointer is taken only if the one before it exists, so a non-null edits implies a
    // document and a view. Without a view the document counts as absent too, even if
    // m_currRecogDoc is still set.
    RecogView* view = m_currRecogView;
    RecogDoc* doc = view ? m_currRecogDoc.data() : nullptr;
    RecogEditor* editor = doc ? doc->editor() : nullptr;
    RecogEdits* edits = doc ? doc->edits() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // These two flags carry the null checks for the rest of the method: edits may be dereferenced
    // only behind canEdit or canEditH. Tones and harmonies have separate permissions, so one can
    // be editable while the other is not.
    const bool canEdit = view && edits && view->canEdit();
    const bool canEditH = view && edits && view->canEditTones();
    const bool quantised = view && view->soundSettings().quantised;

    // 1, 2. Undo and redo.
    QString text;
    bool ok = editor && editor->undoText(&text);
    const QString undoLabel = tr("&Rückgängig: ") + (ok ? text : tr("Nicht möglich"));
    for (int i : { int(ActUndo), int(ActUndoMenu) }) {
        QAction* a = m_actions[i];
        // Both undo forms get the same state and label, so the menu and the tool bars cannot
        // disagree.
        a->setEnabled(ok);
        a->setText(undoLabel);
        // Clearing the tip makes QAction derive it from the label just set. Otherwise the tip
        // would go on naming an earlier step.
        a->setToolTip(QString());
        // The second argument is the menu form, which holds the undo keys, as the tool bar form
        // has no shortcut of its own.
        addShortcutsToToolTip(a, m_actions[ActUndo], QString(), 1);
    }
    // Drops the undo text, so that nothing of it can reach the redo label.
    text.clear();
    ok = editor && editor->redoText(&text);
    m_actions[ActRedo]->setEnabled(ok);
    m_actions[ActRedo]->setText(tr("&Wiederherstellen: ") + (ok ? text : tr("Nicht möglich")));
    m_actions[ActRedo]->setToolTip(QString());
    addShortcutsToToolTip(m_actions[ActRedo], QString(), 1);

    // 3.
    m_actions[ActOpProtocol]->setEnabled(doc != nullptr);

    // 4. Beat-marker types.
    const bool beats = view && sel.isBeats();
    // The check marks show a type only if the selection is uniform. Markers of types 0 and 0 check
    // the bar action, while 0 and 1 set both flags and check neither. Stale indexes outside the
    // marker table are skipped.
    bool anyBar = false;
    bool anyBeat = false;
    if (beats && doc) {
        const QVector<BeatMarker>& markers = doc->beatTable().markers;
        for (int b : sel.beats) {
            if (b < 0 || b >= markers.size())
                continue;
            anyBar = anyBar || markers[b].type == 0;
            anyBeat = anyBeat || markers[b].type == 1;
        }
    }
    m_actions[ActBeatMarkerBar]->setEnabled(beats);
    m_actions[ActBeatMarkerBeat]->setEnabled(beats);
    m_actions[ActBeatMarkerBar]->setChecked(anyBar && !anyBeat);
    m_actions[ActBeatMarkerBeat]->setChecked(anyBeat && !anyBar);

    // 5. Voice actions.
    const int voices = doc ? doc->voiceTable().voiceCount() : 0;
    const QSet<int> selVoices = doc && sel.isTones() ? sel.toneVoices(*doc) : QSet<int>();
    const bool voiceEnabled = canEdit && edits->canEditTones(sel);
    for (int v = 0; v < m_voiceActions.size(); ++v) {
        QAction* a = m_voiceActions[v];
        if (v >= voices) {
            a->setVisible(false);
            continue;
        }
        a->setVisible(true);
        a->setText(doc->voiceTable().voiceName(v));
        a->setToolTip(QString());
        addShortcutsToToolTip(a);
        const QVector<QColor>& colors = doc->voiceTable().voiceColors();
        // The colour list may be shorter than the voice list, in which case the remaining voices
        // are shown in black.
        a->setIcon(colorIcon(v < colors.size() ? colors[v] : QColor(Qt::black)));
        // Several voices can be checked at once, one for each voice that occurs among the selected
        // tones.
        a->setChecked(selVoices.contains(v));
        a->setEnabled(voiceEnabled);
    }

    // 6. Pitch.
    updatePitchActions(canEdit);

    // 7. Notation.
    const bool alter = canEdit && edits->canSetToneAlter(sel);
    // The 0 used when notation cannot be set matches neither -1 nor 1. commonAlter is reached only
    // when alter is true, which also guarantees that doc is not null.
    const int common = alter ? sel.commonAlter(*doc) : 0;
    m_actions[ActToneAlterM1]->setEnabled(alter);
    m_actions[ActToneAlter1]->setEnabled(alter);
    m_actions[ActToneAlterM1]->setChecked(alter && common == -1);
    m_actions[ActToneAlter1]->setChecked(alter && common == 1);

    // 8. Durations of the selected tones.
    updateDurationActions(quantised, canEdit);

    // 9 .. 11.
    m_actions[ActToneMakeHalf]->setEnabled(canEdit && quantised);
    m_actions[ActToneMakeDouble]->setEnabled(canEdit && quantised);
    m_actions[ActToneJoin]->setEnabled(canEdit && edits->canJoinTones(sel));
    const bool tones = canEdit && edits->canEditTones(sel);
    // Quantising is offered only in the unquantised display, whereas halving and doubling above
    // need the quantised one, so the two groups are never enabled together.
    m_actions[ActToneQuant]->setEnabled(tones && !quantised);

    // 12. Harmonies.
    const bool harmonies = canEditH && edits->canEditHarmonies(sel);
    m_actions[ActHarmonyRecog]->setEnabled(harmonies);
    m_actions[ActHarmonyPlay]->setEnabled(canEditH && sel.isHarmonies());

    // 13 .. 17. Delete, clipboard, select all.
    for (int i : { int(ActDelete), int(ActBackspace) }) {
        const bool backward = i == ActBackspace;
        // Beat markers can be deleted without canEdit, while tones and harmonies bring their own
        // permission inside their flags. The cursor case differs by direction: Delete and
        // Backspace ask about different tones and may be enabled independently.
        m_actions[i]->setEnabled(view
                                 && (sel.isBeats() || tones || (canEdit && edits->canDeleteToneAtCursor(sel, backward))
                                     || harmonies));
    }
    m_actions[ActCut]->setEnabled(tones || harmonies);
    // Copying needs only a selection of the right kind, not canEditTones or canEditHarmonies for
    // that selection as cutting does.
    m_actions[ActCopy]->setEnabled((canEdit && sel.isTones()) || (canEditH && sel.isHarmonies()));
    m_actions[ActPaste]->setEnabled((canEdit && edits->canPasteTones()) || (canEditH && edits->canPasteHarmonies()));
    m_actions[ActSelectAll]->setEnabled(view && view->canSelectAll());

    // 18. Note input.
    Gui* gui = Gui::instance();
    // Note input is off in wizard mode and outside the recognition display. A missing Gui counts
    // as not being in wizard mode.
    const bool input = view && !(gui && gui->isWizardMode()) && view->isRecogDisplayMode();
    for (int i = ActInputOctM2; i <= ActInputAlter1; ++i)
        m_actions[i]->setEnabled(input);
    // The effective octave is the sum of the two parts, and exactly one of the five actions is
    // checked for it, because the outer two take in everything beyond. For example octave 1 with
    // shiftOctave 1 gives 2 and checks the +2 action.
    const int oct = m_inputState.octave + m_inputState.shiftOctave;
    m_actions[ActInputOctM2]->setChecked(oct < -1);
    m_actions[ActInputOctM2 + 1]->setChecked(oct == -1);
    m_actions[ActInputOctM2 + 2]->setChecked(oct == 0);
    m_actions[ActInputOctM2 + 3]->setChecked(oct == 1);
    m_actions[ActInputOctP2]->setChecked(oct > 1);
    // The outer icons show when the octave has gone past the action's nominal value: at -3 or
    // lower the lowest action gets the -3 icon, at 3 or higher the top one gets the 3 icon.
    // Otherwise they show -2 and 2.
    m_actions[ActInputOctM2]->setIcon(editManagerOctaveIcon(oct >= -2 ? -2 : -3));
    m_actions[ActInputOctP2]->setIcon(editManagerOctaveIcon(oct > 2 ? 3 : 2));
    for (int k = 0; k < 6; ++k)
        m_actions[ActInputDur1 + k]->setChecked(m_inputState.noteValue == kEditDurDenoms[k]);
    m_actions[ActInputDot]->setChecked(m_inputState.dotted);
    for (int a = -1; a <= 1; ++a)
        m_actions[ActInputAlter0 + a]->setChecked(m_inputState.alteration == a);
}

// Enables each of the four shifts only if the whole selection stays within the document's pitch
// range. The caller must pass canEdit as true only when view, document and edits exist, since they
// are dereferenced here on the strength of that flag alone.
void EditManager::updatePitchActions(bool canEdit)
{
    RecogDoc* doc = m_currRecogDoc;
    const RecogSel sel = canEdit ? m_currRecogView->selection() : RecogSel();
    bool ok = canEdit && doc->edits()->canEditTones(sel);
    // One pass for the four shifts: the lowest and the highest pitch.
    int lo = INT_MAX;
    // The start values are deliberately crossed: lo > hi afterwards means that no valid tone was
    // found.
    int hi = INT_MIN;
    if (ok) {
        const QVector<QVector<RecogTone>>& all = doc->result().tones;
        for (const RecogSelTone& t : sel.selTones) {
            if (t.voice < 0 || t.voice >= all.size() || t.index < 0 || t.index >= all[t.voice].size())
                continue;
            const int p = all[t.voice][t.index].pitch;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
    }
    // The order must match the four enumerators from ActToneUp on: semitone up, semitone down,
    // octave up, octave down.
    const int shifts[4] = { 1, -1, 12, -12 };
    for (int k = 0; k < 4; ++k) {
        // Checking the two extremes covers all tones between them. With a range of 36 to 96 and
        // selected pitches 40 to 90, the semitone shifts fit, but +12 would reach 102 and -12
        // would reach 28, so both octave shifts are disabled. The lo > hi test comes first also
        // because adding to INT_MAX would overflow; in that case ok alone decides.
        const bool fits = ok && (lo > hi || (lo + shifts[k] >= doc->minPitch() && hi + shifts[k] <= doc->maxPitch()));
        m_actions[ActToneUp + k]->setEnabled(fits);
    }
}

// Finds out which note value and which kind of length the selected tones share, shows it in the
// duration actions and records it in m_selToneBase and m_selToneFactor. The check marks depend on
// the selection alone, while enabling also needs edit permission and the quantised display.
void EditManager::updateDurationActions(bool quantised, bool canEdit)
{
    for (int i = ActToneDur1; i <= ActToneTriplet; ++i) {
        m_actions[i]->setChecked(false);
        m_actions[i]->setEnabled(false);
    }
    // -1 means undetermined. The reset stands before the early returns, as the action reset does,
    // so that no value from an earlier selection survives when there is nothing to evaluate.
    m_selToneBase = CFraction(-1, 1);
    m_selToneFactor = CFraction(-1, 1);
    RecogView* view = m_currRecogView;
    RecogDoc* doc = m_currRecogDoc;
    if (!view || !doc)
        return;
    const RecogSel sel = view->selection();
    if (!sel.isTones())
        return;
    const bool q = canEdit && quantised;

    // One pass: whether every length is plain, dotted plain or triplet
    // plain, and the shortest and longest length.
    const QVector<QVector<RecogTone>>& all = doc->result().tones;
    bool plain = true;
    bool dotted = true;
    bool triplet = true;
    bool any = false;
    CFraction shortest(0, 1);
    CFraction longest(0, 1);
    const CFraction dot(3, 2);
    const CFraction three(2, 3);
    for (const RecogSelTone& t : sel.selTones) {
        if (t.voice < 0 || t.voice >= all.size() || t.index < 0 || t.index >= all[t.voice].size())
            continue;
        const RecogTone& tone = all[t.voice][t.index];
        // Measures the rhythmic length, that is the distance between rhythmBegin and rhythmEnd.
        const CFraction len = tone.rhythmEnd - tone.rhythmBegin;
        // The first valid tone seeds both limits. Starting from the 0 above would keep shortest at
        // 0 for ordinary positive lengths.
        if (!any) {
            shortest = longest = len;
            any = true;
        } else {
            if (len < shortest)
                shortest = len;
            if (longest < len)
                longest = len;
        }
        plain = plain && isSimpleNoteValue(len);
        // Dividing by the factor undoes it: a length of 3/8 divided by 3/2 gives 1/4, and 1/6
        // divided by 2/3 also gives 1/4. Each flag survives only if all tones pass its test, so
        // 1/4 mixed with 3/8 is neither plain nor dotted.
        dotted = dotted && isSimpleNoteValue(len / dot);
        triplet = triplet && isSimpleNoteValue(len / three);
    }
    if (!any)
        return;
    // Leaves at most one flag set, with plain before dotted before triplet, so that the dot and
    // triplet actions are never checked together.
    if (plain) {
        dotted = triplet = false;
    } else if (dotted) {
        triplet = false;
    }
    m_actions[ActToneDot]->setChecked(dotted);
    m_actions[ActToneTriplet]->setChecked(triplet);
    // Both need a uniform kind of length, as otherwise the factor stays at -1. The note values
    // themselves mix freely: 1/4 and 1/8 together are still plain.
    m_actions[ActToneDot]->setEnabled(q && (plain || dotted || triplet));
    m_actions[ActToneTriplet]->setEnabled(q && (plain || dotted || triplet));
    if (plain)
        m_selToneFactor = CFraction(1, 1);
    else if (dotted)
        m_selToneFactor = dot;
    else if (triplet)
        m_selToneFactor = three;
    CFraction common(-1, 1);
    // A common note value exists only if all lengths are equal. Tones of 3/8 have the factor 3/2,
    // so common becomes 1/4 and the quarter is checked next to the dot. The comparison with 0
    // keeps the undetermined -1 from being used as a divisor; the raw length is taken instead.
    if (shortest == longest)
        common = m_selToneFactor > CFraction(0, 1) ? shortest / m_selToneFactor : shortest;
    for (int k = 0; k < 6; ++k) {
        const CFraction v(1, kEditDurDenoms[k]);
        m_actions[ActToneDur1 + k]->setChecked(common == v);
        m_actions[ActToneDur1 + k]->setEnabled(q);
        // The base is recorded only when it is one of the six offered values. With mixed lengths
        // common is still -1, nothing is checked and m_selToneBase keeps its -1, even though
        // m_selToneFactor may be known.
        if (common == v)
            m_selToneBase = common;
    }
}
