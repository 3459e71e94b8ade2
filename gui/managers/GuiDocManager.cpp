/*
 * Ties the documents of DocManager to their MDI windows and runs the file, export and window
 * commands. Commands go to DocManager, whose signals come back here to create, activate or delete
 * windows. In the other direction, activating a window makes its document current; m_suppress
 * stops that path while the class changes windows itself. m_docViews holds the views of a
 * document, m_docView the remembered one, and m_currView the view last announced by
 * si_currViewChanged. updateActions rebuilds the menu state from all this and has to run after a
 * change to it.
 */
#include "managers/GuiDocManager.h"

#include "app/App.h"
#include "app/Kernel.h"
#include "assistant/MainWidgetLight.h"
#include "document/AbstractDoc.h"
#include "document/DocFileTypes.h"
#include "document/DocManager.h"
#include "export/MidiExportSettings.h"
#include "views/RecogView.h"
#include "document/RecogDoc.h"
#include "document/ResolveFileRefPath.h"
#include "dialogs/MidiExportDlg.h"
#include "dialogs/RecogExportDlg.h"
#include "export/RecogExportSettings.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "edit/RecogSel.h"
#include "managers/GuiRecogDocCom.h"
#include "managers/IconManager.h"
#include "dialogs/WindowDlg.h"
#include "mdi/SplitMdiArea.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"
#include "tools/SmallWidgets.h"
#include "tools/Tools.h"
#include "tools/WaitCursor.h"
#include "views/AbstractView.h"
#include "views/ObjManagerInst.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {
const QString kGuiDocSettingsGroup = QStringLiteral("gui/guiDocManager");
// Shared by the open and the save dialog, which both get it together with the documents folder.
const QString kGuiDocDirKey = QStringLiteral("app/lastFileDlgDocDir");

// Falls back to the home folder when there is no App, so the file dialogs still get a starting
// folder.
QString guiDocDocumentsDir()
{
    App* app = App::instance();
    return app ? app->documentsDir() : QDir::homePath();
}

QString guiDocProgramTitle()
{
    App* app = App::instance();
    return app ? app->productTitle() : QCoreApplication::applicationName();
}
} // namespace

// The order matters: the actions and the MDI area must exist before the signals are connected and
// before updateActions runs, because the slots and updateActions use both without testing them.
GuiDocManager::GuiDocManager(QPointer<GuiDocManager>* owner)
{
    // Filled before anything else, so that code reached during the rest of the construction can
    // already find the manager through this pointer.
    if (owner)
        *owner = this;
    m_suppress = false;
    createActions();

    m_mdiArea = new VezEdaviv::SplitMdiArea(5, hostedWidget(this));
    m_mdiArea->setViewMode(1); // tabbed
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setSplitByDrag(true);
    if (Gui* gui = Gui::instance(); gui && gui->iconManager())
        m_mdiArea->setDragIcon(gui->iconManager()->icon(QStringLiteral("document")));

    if (DocManager* docs = docManager()) {
        connect(docs, &DocManager::si_docCreated, this, &GuiDocManager::on_docCreated);
        connect(docs, &DocManager::si_docClosed, this, &GuiDocManager::on_docClosed);
        connect(docs, &DocManager::si_currDocChanged, this, &GuiDocManager::on_currDocChanged);
    }
    if (Gui* gui = Gui::instance())
        connect(gui, &Gui::si_wizardModeChanged, this, &GuiDocManager::on_wizardModeChanged);
    connect(m_mdiArea, &VezEdaviv::SplitMdiArea::subWindowActivated, this, &GuiDocManager::on_subWindowActivated);
    connect(m_mdiArea, &VezEdaviv::SplitMdiArea::si_structureChanged, this, &GuiDocManager::on_structureChanged);

    // Created without a parent, so the destructor has to delete it.
    m_recogDocCom = new GuiRecogDocCom;
    readSettings();
    // The settings are written when App asks for it, not in the destructor.
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &GuiDocManager::writeSettings);
    updateActions();
}

GuiDocManager::~GuiDocManager()
{
    delete m_recogDocCom;
}

// Null while there is no kernel; the methods here test the result and then do nothing or work with
// empty lists.
DocManager* GuiDocManager::docManager() const
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->docManager() : nullptr;
}

// May be null; the dialogs then simply have no parent.
QWidget* GuiDocManager::mainWindowWidget() const
{
    Gui* gui = Gui::instance();
    return gui ? gui->mainWindow() : nullptr;
}

void GuiDocManager::createActions()
{
    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    // Builds one action with text, shortcuts, status tip and slot. The icon name may be null, and
    // icons are left out when there is no icon manager. The action is a child of the manager and
    // is deleted with it.
    const auto make = [this, icons](const QString& text, const QList<QKeySequence>& keys, const char* icon,
                                    const QString& statusTip, auto slot) {
        auto* act = new QAction(text, this);
        if (icon && icons)
            act->setIcon(icons->icon(QLatin1String(icon)));
        act->setShortcuts(keys);
        act->setStatusTip(statusTip);
        addShortcutsToToolTip(act);
        connect(act, &QAction::triggered, this, slot);
        return act;
    };
    // Sized first because the entries are assigned by index. The twelve assignments below fill it,
    // so a new action needs a larger size as well as its own entry.
    m_actions.resize(12);
    m_actions[ActOpen] = make(tr("Projekt &öffnen..."), QKeySequence::keyBindings(QKeySequence::Open), "fileOpen",
                              tr("Ein vorhandenes Projekt öffnen, oder ein neues aus Audio-Datei erstellen"),
                              &GuiDocManager::on_fileOpen);
    m_actions[ActClose] = make(tr("Projekt s&chließen"), {}, nullptr, tr("Das aktive Projekt schließen"),
                               &GuiDocManager::on_fileClose);
    m_actions[ActSave] = make(tr("Projekt &speichern"), QKeySequence::keyBindings(QKeySequence::Save), "fileSave",
                              tr("Das aktive Projekt (unter vorhandenem Namen) speichern"),
                              &GuiDocManager::on_fileSave);
    m_actions[ActSaveAs] = make(tr("Projekt speichern &unter..."), QKeySequence::keyBindings(QKeySequence::SaveAs),
                                nullptr, tr("Das aktive Projekt unter neuem Namen speichern"),
                                &GuiDocManager::on_fileSaveAs);
    m_actions[ActOpenForschung] = make(tr("Forschungs-Dok öffnen..."), {}, nullptr, tr("Ein Forschungs-Dok öffnen"),
                                       &GuiDocManager::on_fileOpenForschung);
    // A fixed pool of hidden entries. updateActions later gives them text and path and shows as
    // many as there are files, so no actions are created or deleted while the program runs.
    for (int i = 0; i < recentCount; ++i) {
        auto* act = new QAction(this);
        act->setVisible(false);
        connect(act, &QAction::triggered, this, &GuiDocManager::on_recentFile);
        m_recentActions.append(act);
    }
    for (int i = 0; i < openedCount; ++i) {
        auto* act = new QAction(this);
        act->setCheckable(true);
        act->setVisible(false);
        act->setStatusTip(tr("Dieses Projekt aktivieren"));
        connect(act, &QAction::triggered, this, &GuiDocManager::on_openedFile);
        m_openedActions.append(act);
    }
    m_actions[ActExportScore] = make(tr("&Noten..."), {QKeySequence(tr("Ctrl+F"), QKeySequence::NativeText)},
                                     nullptr, tr("Das Notenbild exportieren"), &GuiDocManager::on_exportScore);
    m_actions[ActExportMidi] = make(tr("&MIDI..."), {QKeySequence(tr("Ctrl+K"), QKeySequence::NativeText)}, nullptr,
                                    tr("Die erkannten Töne als MIDI-Datei exportieren"),
                                    &GuiDocManager::on_exportMidi);
    m_actions[ActWindowNew] = make(tr("&Neues Fenster"), {}, nullptr,
                                   tr("Ein weiteres Fenster für das aktive Projekt öffnen"),
                                   &GuiDocManager::on_windowNew);
    m_actions[ActSplitH] = make(tr("N&ebeneinander teilen"), {}, "windowSplitH",
                                tr("Die Arbeitsfläche oder aktive Teilfläche in zwei Hälften nebeneinander aufteilen"),
                                &GuiDocManager::on_windowSplitH);
    m_actions[ActSplitV] = make(tr("&Untereinander teilen"), {}, "windowSplitV",
                                tr("Die Arbeitsfläche oder aktive Teilfläche in zwei Hälften untereinander aufteilen"),
                                &GuiDocManager::on_windowSplitV);
    m_actions[ActUnsplit] = make(tr("&Teilung aufheben"), {}, nullptr,
                                 tr("Die Teilung aufheben. Die aktive Teilfläche bleibt dabei bestehen."),
                                 &GuiDocManager::on_windowUnsplit);
    // Created without text, as updateActions chooses between two wordings.
    m_actions[ActWindowDlg] = make(QString(), {}, nullptr, tr("Dialog zum Verwalten aller Fenster"),
                                   &GuiDocManager::on_windowDlg);
    for (int i = 0; i < windowCount; ++i) {
        auto* act = new QAction(this);
        act->setCheckable(true);
        act->setVisible(false);
        act->setStatusTip(tr("Dieses Fenster aktivieren"));
        connect(act, &QAction::triggered, this, &GuiDocManager::on_window);
        m_windowActions.append(act);
    }
}

void GuiDocManager::updateActions()
{
    DocManager* dm = docManager();
    AbstractDoc* curr = dm ? dm->currDoc() : nullptr;
    auto* recog = qobject_cast<RecogDoc*>(curr);
    // True while a transcription is being finished. Saving and exporting are switched off for that
    // time, closing is not. Documents of other kinds, or without an editor, count as not
    // finishing.
    const bool finishing = recog && recog->editor() && recog->editor()->isFinishing();
    Gui* gui = Gui::instance();
    // Without a Gui this counts as wizard mode, which disables the commands for new and split
    // windows.
    const bool wizard = gui ? gui->isWizardMode() : true;
    const QList<AbstractDoc*> docs = dm ? dm->docs() : QList<AbstractDoc*>();
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList();

    m_actions[ActClose]->setEnabled(curr);
    m_actions[ActSave]->setEnabled(curr && !finishing);
    m_actions[ActSaveAs]->setEnabled(curr && !finishing);
    const App* app = App::instance();
    m_actions[ActOpenForschung]->setVisible(app && app->isForschung());
    m_actions[ActExportScore]->setEnabled(recog && !finishing);
    m_actions[ActExportMidi]->setEnabled(recog && !finishing);
    m_actions[ActWindowNew]->setEnabled(curr && !wizard);
    m_actions[ActSplitH]->setEnabled(curr && !wizard && m_mdiArea->canSplit());
    m_actions[ActSplitV]->setEnabled(curr && !wizard && m_mdiArea->canSplit());
    m_actions[ActUnsplit]->setEnabled(!wizard && m_mdiArea->isSplit());
    m_actions[ActWindowDlg]->setEnabled(!windows.isEmpty());

    for (int i = 0; i < m_recentActions.size(); ++i) {
        QAction* act = m_recentActions.at(i);
        if (i < m_recentFiles.size()) {
            const QString& path = m_recentFiles.at(i);
            const QString name = dm ? dm->docTitle(path, true) : QFileInfo(path).fileName();
            QString text = elideMiddle(name, 60, QStringLiteral("..."));
            // Qt reads a single & in an action text as the mark of a shortcut letter, so those in
            // file names are doubled. This must happen before the number is put in front, whose
            // own & is meant as such a mark.
            text.replace(QLatin1Char('&'), QLatin1String("&&"));
            // There are nine single digits to offer: the first entry gets 1, the ninth gets 9,
            // later ones have no number.
            if (i < 9)
                text = QStringLiteral("&%1 ").arg(i + 1) + text;
            act->setText(text);
            act->setStatusTip(tr("Öffnen: %1").arg(QDir::toNativeSeparators(path)));
            // The full path travels with the action, because the visible text is shortened and
            // cannot be turned back into a path. on_recentFile reads it from here.
            act->setData(path);
            act->setVisible(true);
        } else {
            act->setVisible(false);
        }
    }

    // Open projects: the current one always gets an entry, in the last place
    // when it lies beyond the list (later entries overwrite earlier ones).
    const int docSlots = qMax(docs.size(), openedCount);
    // Runs over the longer of the two counts, so that unused entries get hidden; value(i) gives
    // null past the end. With ten entries and twelve documents, a current document at index 11
    // lands in slot 9 and replaces the one written there before.
    for (int i = 0; i < docSlots; ++i) {
        AbstractDoc* doc = docs.value(i);
        const int slot = doc && doc == curr ? qMin(i, openedCount - 1) : i;
        if (slot >= openedCount)
            continue;
        QAction* act = m_openedActions.at(slot);
        if (!doc) {
            act->setVisible(false);
            continue;
        }
        QString text = doc->displayName();
        if (doc->isModified())
            text += QStringLiteral(" *");
        if (slot < 9)
            text = QStringLiteral("&%1 ").arg(slot + 1) + text;
        act->setText(text);
        // Stored as a plain QObject pointer, the type on_openedFile reads back before it casts to
        // the document.
        act->setData(QVariant::fromValue(static_cast<QObject*>(doc)));
        act->setChecked(doc == curr);
        act->setVisible(true);
    }

    const int windowSlots = qMax(windows.size(), windowCount);
    for (int i = 0; i < windowSlots; ++i) {
        QMdiSubWindow* window = windows.value(i);
        // The current window is found through its view. As with the documents above, it gets the
        // last slot when its index lies beyond the list.
        const bool isCurr = window && m_currView && window->widget() == m_currView;
        const int slot = isCurr ? qMin(i, windowCount - 1) : i;
        if (slot >= windowCount)
            continue;
        QAction* act = m_windowActions.at(slot);
        if (!window) {
            act->setVisible(false);
            continue;
        }
        act->setText(QStringLiteral("&%1 ").arg(slot + 1) + displayWindowTitle(window));
        act->setData(QVariant::fromValue(static_cast<QObject*>(window)));
        act->setChecked(isCurr);
        act->setVisible(true);
    }
    m_actions[ActWindowDlg]->setText(windows.size() > windowCount ? tr("Weitere &Fenster...") : tr("&Fenster..."));
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

void GuiDocManager::on_fileOpen()
{
    if (ObjManagerInst::isTracking())
        return;
    QStringList suffixes;
    QStringList filters;
    // The suffixes of both document kinds are gathered, so that one dialog offers them together.
    for (int kind : {0, 1}) {
        const DocFileTypes types(kind, false);
        suffixes += types.openSuffixes;
        filters += types.openFilters;
    }
    QStringList patterns;
    for (const QString& s : qAsConst(suffixes))
        patterns.append(QStringLiteral("*.") + s);
    // The combined filter goes to the front of the list. It has the form Qt expects, a name
    // followed by the patterns in brackets, separated by blanks.
    filters.prepend(tr("Alle ladbaren Dateien") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                    QLatin1Char(')'));
    const QString path = openFileDlg(mainWindowWidget(), QString(), QString(), filters.join(QStringLiteral(";;")),
                                     kGuiDocDirKey, guiDocDocumentsDir());
    if (path.isEmpty())
        return;
    openFile(path);
}

AbstractDoc* GuiDocManager::openFile(const QString& path)
{
    DocManager* dm = docManager();
    if (!dm)
        return nullptr;
    // A file that is already open is brought to the front instead of being loaded a second time.
    // It still moves up in the recent list.
    if (AbstractDoc* open = dm->findDoc(path, nullptr, true)) {
        dm->setCurrDoc(open);
        addRecentFile(path);
        return open;
    }
    AbstractDoc* doc = nullptr;
    {
        // The inner block ends the wait cursor before a message box can appear.
        WaitCursor wait(true);
        doc = dm->openDoc(path);
    }
    if (doc) {
        addRecentFile(path);
        return doc;
    }
    const QString error = dm->lastError();
    // CANCEL is a marker, not a message: the user broke off, so nothing is shown and the recent
    // entry stays. After a real failure the path leaves the list, and null is returned in both
    // cases.
    if (error != QLatin1String("CANCEL")) {
        showCritical(mainWindowWidget(), tr("Datei öffnen"), error);
        removeRecentFile(path);
    }
    return nullptr;
}

void GuiDocManager::on_recentFile()
{
    if (ObjManagerInst::isTracking())
        return;
    if (auto* act = qobject_cast<QAction*>(sender()))
        openFile(act->data().toString());
}

void GuiDocManager::on_openedFile()
{
    // The entries are checkable, so the click has already toggled the check mark. updateActions
    // sets it back to the real state, although the command itself is refused.
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    auto* act = qobject_cast<QAction*>(sender());
    DocManager* dm = docManager();
    if (!act || !dm)
        return;
    auto* doc = qobject_cast<AbstractDoc*>(act->data().value<QObject*>());
    if (doc && dm->docs().contains(doc))
        dm->setCurrDoc(doc);
    // Needed even if the chosen document was already current: the click has then removed its check
    // mark.
    updateActions();
}

void GuiDocManager::on_fileOpenForschung()
{
    if (ObjManagerInst::isTracking())
        return;
    DocManager* dm = docManager();
    if (!dm)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(mainWindowWidget(), tr("Forschungs-Dok öffnen"), tr("Name:"),
                                               QLineEdit::Normal, m_lastForschungDocName, &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    // Remembered before the attempt, so that a name that could not be opened is offered again the
    // next time.
    m_lastForschungDocName = name;
    AbstractDoc* doc = nullptr;
    {
        WaitCursor wait(true);
        doc = dm->openResearchDoc(name);
    }
    // Set only while openForschungDocNamed triggers the action. The result then also goes to
    // standard output and is flushed at once, so a reader sees it without delay.
    if (m_reportForschungOpen) {
        const QString line = doc ? tr("Forschungs-Dok geöffnet: %1").arg(name)
                                 : tr("Forschungs-Dok nicht geöffnet: %1").arg(dm->lastError());
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
    }
    if (!doc && dm->lastError() != QLatin1String("CANCEL"))
        showCritical(mainWindowWidget(), tr("Forschungs-Dok öffnen"), dm->lastError());
}

void GuiDocManager::openForschungDocNamed(const QString& name)
{
    // Goes through the action, as a user would. An empty name or a hidden action ends the call
    // without effect.
    QAction* act = m_actions.value(ActOpenForschung);
    if (name.isEmpty() || !act || !act->isVisible())
        return;
    m_lastForschungDocName = name;
    // The dialog of the action shows the last name; it is accepted as soon
    // as it is visible with that name.
    QTimer answer;
    // Must be started before the trigger, which does not return until the dialog is closed. The
    // dialog runs its own event loop, and in it the timer fires every 20 ms and looks for the
    // dialog. The name must come without blanks at its ends, because the shown text is trimmed
    // before the comparison.
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [name]() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QInputDialog*>(top);
            if (dlg && dlg->isVisible() && dlg->textValue().trimmed() == name) {
                dlg->accept();
                return;
            }
        }
    });
    answer.start();
    // The slot runs inside trigger, so setting the flag just around this call is enough.
    m_reportForschungOpen = true;
    act->trigger();
    m_reportForschungOpen = false;
}

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------

bool GuiDocManager::on_fileSave()
{
    // A save stopped by a running drag reports failure: nothing was saved.
    if (ObjManagerInst::isTracking())
        return false;
    // The result tells the caller whether the document was written; without a current document it
    // is false.
    DocManager* dm = docManager();
    AbstractDoc* doc = dm ? dm->currDoc() : nullptr;
    return doc ? saveDoc(doc, false) : false;
}

void GuiDocManager::on_fileSaveAs()
{
    if (ObjManagerInst::isTracking())
        return;
    DocManager* dm = docManager();
    if (AbstractDoc* doc = dm ? dm->currDoc() : nullptr)
        saveDoc(doc, true);
}

bool GuiDocManager::saveDoc(AbstractDoc* doc, bool saveAs)
{
    DocManager* dm = docManager();
    if (!doc || !dm)
        return false;
    // The kind of the document decides which suffixes it can be saved with; a kind without any
    // cannot be saved at all.
    const DocFileTypes types(doc->docKind(), false);
    if (types.saveSuffixes.isEmpty()) {
        showCritical(mainWindowWidget(), tr("Speichern"), tr("Nicht unterstützt."));
        return false;
    }
    const QString firstSuffix = types.saveSuffixes.first();
    QString path;
    // Stays true for a document that has no file yet, so its first save asks for a name.
    bool needDialog = true;
    if (doc->hasFilePath()) {
        path = doc->filePath();
        needDialog = saveAs;
        const int example = dm->exampleIndex(path);
        // An example project is not saved over its own file. The proposal moves to the documents
        // folder under the title of the example, and the dialog appears even for a plain save.
        if (example != -1) {
            path = guiDocDocumentsDir() + QLatin1Char('/') + dm->examples().at(example).title;
            needDialog = true;
        }
        bool saveable = false;
        const QString suffix = QFileInfo(path).suffix();
        for (const QString& s : types.saveSuffixes)
            saveable = saveable || s.compare(suffix, Qt::CaseInsensitive) == 0;
        // Applies to a document opened from a file of another type, and to an example title
        // without a suffix. If the first save suffix were abc, song.mp3 would be proposed as
        // song.abc. The dialog is forced, as this is a new file name.
        if (!saveable) {
            path = fileWithoutSuffix(path) + QLatin1Char('.') + firstSuffix;
            needDialog = true;
        }
    } else {
        // Without a file, filePath still supplies the base name for the proposal.
        path = doc->filePath() + QLatin1Char('.') + firstSuffix;
    }

    if (needDialog) {
        path = saveFileDlg(mainWindowWidget(), QString(), path, types.saveFilters.join(QStringLiteral(";;")),
                           kGuiDocDirKey, guiDocDocumentsDir());
        // An empty path means the dialog was cancelled. The false result also stops a close that
        // was waiting for this save.
        if (path.isEmpty())
            return false;
    }

    // The state of the remembered view is put into the document before writing, so that it is
    // there when the document is saved. createView hands it to the first view of a document.
    if (auto* view = qobject_cast<AbstractView*>(docView(doc)))
        doc->setGuiData(view->guiData());

    bool ok = false;
    {
        WaitCursor wait(true);
        ok = dm->saveDoc(doc, path);
    }
    if (!ok) {
        showCritical(mainWindowWidget(), tr("Speichern"), dm->lastError());
        return false;
    }
    auto* recog = qobject_cast<RecogDoc*>(doc);
    const bool withAudio = recog && recog->contentInfo().valid;
    // The project takes the place of its audio file in the recent list. The reference is resolved
    // against the new project path.
    if (withAudio)
        removeRecentFile(resolveFileRefPath(recog->contentInfo().file, 2, path));
    addRecentFile(path);
    // Shown when a file name was chosen, not on each plain save. The text is HTML, so both names
    // are escaped; a name containing < or & would otherwise be read as markup.
    if (needDialog && withAudio) {
        showInformation(mainWindowWidget(), tr("Wichtiger Hinweis zum Projekt"),
                        tr("<p>Zur gespeicherten Projektdatei <b>%1</b> gehört auch die Audio-Datei <b>%2</b>.</p>"
                           "<p>Sie können das Projekt später nur öffnen, wenn auch die Audio-Datei vorhanden ist. "
                           "Heben Sie also die Audio-Datei mit der Projektdatei auf!</p>")
                            .arg(doc->displayName().toHtmlEscaped(),
                                 recog->contentInfo().file.fileName.toHtmlEscaped()));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

bool GuiDocManager::queryCloseDoc(AbstractDoc* doc)
{
    // True means that closing may go on. An unchanged document needs no question.
    if (!doc || !doc->isModified())
        return true;
    const int answer = showQuestion(mainWindowWidget(), guiDocProgramTitle(),
                                    tr("Das Projekt '%1' wurde verändert.").arg(doc->displayName()),
                                    tr("Möchten Sie die Änderungen speichern?"),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                    QMessageBox::Save);
    if (answer == QMessageBox::Discard)
        return true;
    // The answer is the result of the save: if it fails or its file dialog is cancelled, the
    // document stays open.
    if (answer == QMessageBox::Save)
        return saveDoc(doc, false);
    return false;
}

bool GuiDocManager::queryCloseAll()
{
    DocManager* dm = docManager();
    if (!dm)
        return true;
    // Asks without closing anything. The first refusal ends the round, and documents saved before
    // it stay saved.
    for (AbstractDoc* doc : dm->docs()) {
        if (!queryCloseDoc(doc))
            return false;
    }
    return true;
}

bool GuiDocManager::closeDoc(AbstractDoc* doc)
{
    DocManager* dm = docManager();
    if (!doc || !dm || !queryCloseDoc(doc))
        return false;
    // Begins after the question, so the user does not answer it under a wait cursor.
    WaitCursor wait(true);
    // on_docClosed deletes windows during this call, and Qt may activate others meanwhile. Without
    // the flag, on_subWindowActivated would change the current document in the middle of the
    // close.
    m_suppress = true;
    dm->closeDoc(doc);
    m_suppress = false;
    return true;
}

void GuiDocManager::on_fileClose()
{
    if (ObjManagerInst::isTracking())
        return;
    DocManager* dm = docManager();
    if (AbstractDoc* doc = dm ? dm->currDoc() : nullptr)
        closeDoc(doc);
}

void GuiDocManager::on_docClosed(AbstractDoc* pDoc)
{
    // Copied, because the map entry is removed before the loop deletes the views.
    const QVector<QWidget*> views = m_docViews.value(pDoc);
    m_docViews.remove(pDoc);
    m_docView.remove(pDoc);
    // The old value is kept instead of assuming false: closeDoc has already set the flag, and it
    // must still be set on return.
    const bool suppressed = m_suppress;
    m_suppress = true;
    for (QWidget* view : views) {
        // Deleting the window deletes the view inside it as well. No close event is sent this way,
        // so eventFilter does not start another close. A view without a window is deleted
        // directly.
        if (QMdiSubWindow* window = subWindowOf(view))
            delete window;
        else
            delete view;
    }
    if (m_currView)
        activateView(m_currView);
    m_suppress = suppressed;
    updateCurrView();
    updateActions();
    DocManager* dm = docManager();
    // When the last document is gone, the program returns to the assistant.
    if (dm && dm->docs().isEmpty()) {
        if (Gui* gui = Gui::instance())
            gui->setWizardMode(true);
    }
}

// ---------------------------------------------------------------------------
// Export
// ---------------------------------------------------------------------------

namespace {

// The transcription shown in the current window, when it can be edited and
// no view tracks the mouse; else null.
RecogDoc* currentExportableDoc()
{
    if (ObjManagerInst::isTracking())
        return nullptr;
    Kernel* kernel = Kernel::instance();
    DocManager* dm = kernel ? kernel->docManager() : nullptr;
    auto* doc = qobject_cast<RecogDoc*>(dm ? dm->currDoc() : nullptr);
    return doc && doc->editor() ? doc : nullptr;
}

// Runs an export dialog on a copy of the document's settings. A changed copy
// the user accepts is one undoable step of the project, with the selection
// of the document's remembered view.
template <class Dialog, class Op, class Settings>
void execExportSettingsDlg(const GuiDocManager* manager, RecogDoc* doc, const Settings& current,
                           const QString& stepName)
{
    // The dialog works on a copy, so that cancelling leaves the document untouched and the result
    // can be compared with the old settings. Equal settings make no undo step.
    Settings settings = current;
    Gui* gui = Gui::instance();
    Dialog dialog(doc, &settings, gui ? gui->mainWindow() : nullptr);
    if (dialog.exec() != QDialog::Accepted || settings == current)
        return;
    auto* view = qobject_cast<RecogView*>(manager->docView(doc));
    // Without a transcription view the step gets an empty selection. The selection is passed by
    // address to the editor and set in the view afterwards.
    RecogSel sel = view ? view->selection() : RecogSel();
    doc->editor()->execOpChanged(new Op(doc, sel, settings), stepName, &sel);
    if (view)
        view->setSelection(sel, true, 127);
}

} // namespace

void GuiDocManager::on_exportScore()
{
    // In the assistant the export page comes to the front instead.
    Gui* gui = Gui::instance();
    // Wizard mode ends here in any case, even if the assistant widget does not exist.
    if (gui && gui->isWizardMode()) {
        if (MainWidgetLight* assistant = gui->mainWindow() ? gui->mainWindow()->mainWidgetLight() : nullptr)
            assistant->showExportPage(true);
        return;
    }
    if (RecogDoc* doc = currentExportableDoc()) {
        execExportSettingsDlg<RecogExportDlg, RecogOpRecogExportSett>(this, doc, doc->exportSettings(),
                                                                       tr("Notenexport-Einstellungen"));
    }
}

void GuiDocManager::on_exportMidi()
{
    // There is no test for wizard mode here, so the dialog opens in both modes.
    if (RecogDoc* doc = currentExportableDoc()) {
        execExportSettingsDlg<MidiExportDlg, RecogOpMidiExportSett>(this, doc, doc->midiExportSettings(),
                                                                     tr("MIDI-Export-Einstellungen"));
    }
}

// ---------------------------------------------------------------------------
// Recent files
// ---------------------------------------------------------------------------

void GuiDocManager::addRecentFile(const QString& path)
{
    // Compared at the end, after the examples are back in place, so that the signal is sent for a
    // real change. Opening the file that is already on top sends nothing.
    const QStringList before = m_recentFiles;
    // Removing before prepending keeps paths unique: with A, B in the list, opening B gives B, A.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > recentCount)
        m_recentFiles.removeLast();
    provideExFilesInRecentFiles();
    updateActions();
    if (m_recentFiles != before)
        emit si_recentFilesChanged(m_recentFiles);
}

void GuiDocManager::removeRecentFile(const QString& path)
{
    const QStringList before = m_recentFiles;
    // Removing an example has no lasting effect, since the next call puts the examples back at the
    // end.
    m_recentFiles.removeAll(path);
    provideExFilesInRecentFiles();
    updateActions();
    if (m_recentFiles != before)
        emit si_recentFilesChanged(m_recentFiles);
}

QStringList GuiDocManager::recentFilesWithoutExamples() const
{
    App* app = App::instance();
    // The closing slash keeps a neighbouring folder whose name merely begins the same way from
    // counting as the example folder. An empty prefix switches this test off.
    const QString prefix = app ? app->examplesDir() + QLatin1Char('/') : QString();
    DocManager* dm = docManager();
    QStringList result;
    for (const QString& path : m_recentFiles) {
        const bool inExampleFolder = !prefix.isEmpty() && path.startsWith(prefix);
        const bool isExample = dm && dm->exampleIndex(path) >= 0;
        if (!inExampleFolder && !isExample)
            result.append(path);
    }
    return result;
}

void GuiDocManager::provideExFilesInRecentFiles()
{
    DocManager* dm = docManager();
    const QVector<ExampleProject> examples = dm ? dm->examples() : QVector<ExampleProject>();
    // At least one entry must be left for the user's own files. As many examples as entries is a
    // setup error, and qFatal ends the program.
    if (examples.size() >= recentCount)
        qFatal("GuiDocManager::provideExFilesInRecentFiles - Not enough recent-file-entries");
    // Examples are taken out first and appended again below, so repeated calls do not pile them
    // up. With ten entries and three examples, seven remain for other files, and the oldest are
    // dropped.
    QStringList list = recentFilesWithoutExamples();
    while (list.size() > recentCount - examples.size())
        list.removeLast();
    for (const ExampleProject& example : examples)
        list.append(example.path);
    m_recentFiles = list;
}

void GuiDocManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(kGuiDocSettingsGroup);
    m_lastForschungDocName = settings.value(QStringLiteral("lastForschungDocName")).toString();
    m_recentFiles = settings.value(QStringLiteral("recentFiles")).toStringList();
    App* app = App::instance();
    // A list stored by a program version before 4 is discarded.
    if (app && app->lastStartedVersion() < 4)
        m_recentFiles.clear();
    // The stored list may be longer than the menu has entries. The examples are then added, as
    // they are not stored.
    while (m_recentFiles.size() > recentCount)
        m_recentFiles.removeLast();
    provideExFilesInRecentFiles();
}

void GuiDocManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(kGuiDocSettingsGroup);
    settings.setValue(QStringLiteral("lastForschungDocName"), m_lastForschungDocName);
    // The examples are left out because readSettings adds them again from DocManager.
    settings.setValue(QStringLiteral("recentFiles"), recentFilesWithoutExamples());
}

// ---------------------------------------------------------------------------
// Views and document windows
// ---------------------------------------------------------------------------

QMdiSubWindow* GuiDocManager::subWindowOf(QWidget* view) const
{
    // Relies on the view being a direct child of its window, as setWidget makes it. Gives null for
    // a null view or one without a window.
    return view ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
}

void GuiDocManager::activateView(QWidget* view)
{
    // Does not change m_currView itself; that follows from the activation signal, unless
    // m_suppress is set.
    if (!view || view == m_currView)
        return;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (window->widget() == view)
            m_mdiArea->setActiveSubWindow(window);
    }
}

void GuiDocManager::on_docCreated(AbstractDoc* pDoc)
{
    // Connected before the view is created, so that changes made while it is set up already reach
    // the titles and menus.
    connect(pDoc, &AbstractDoc::si_nameChanged, this, &GuiDocManager::on_docNameChanged);
    connect(pDoc, &AbstractDoc::si_modifiedChanged, this, &GuiDocManager::on_docModifiedChanged);
    if (auto* recog = qobject_cast<RecogDoc*>(pDoc); recog && recog->editor())
        connect(recog->editor(), &RecogEditor::si_finishingChanged, this, &GuiDocManager::on_docFinishingChanged);
    createView(pDoc, nullptr);
}

QMdiSubWindow* GuiDocManager::createView(AbstractDoc* doc, QMdiArea* area)
{
    if (!doc)
        return nullptr;
    // Read before the new view is entered, so it is the view used so far, or null for the first
    // one.
    auto* before = qobject_cast<AbstractView*>(m_docView.value(doc));
    AbstractView* view = AbstractView::createView(doc);
    if (!view)
        return nullptr;
    QVector<QWidget*>& views = m_docViews[doc];
    views.append(view);
    // Just the first view is remembered at once; a later one takes its place when its window is
    // activated.
    if (views.size() == 1)
        m_docView.insert(doc, view);

    auto* window = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    window->setWindowIcon(QIcon());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWidget(view);
    // Close requests are caught in eventFilter, before the window would close and delete itself.
    window->installEventFilter(this);
    // Covers all windows of the document: a second view turns the title Name into Name:1 and
    // Name:2. The view has to be in the list and in its window by now.
    updateWindowTitles(doc);
    emit si_viewCreated(view);

    // Adding and showing a window can activate it. The window that was current is activated again,
    // and the flag keeps both changes away from the current document.
    const bool suppressed = m_suppress;
    m_suppress = true;
    m_mdiArea->addSubWindow(window, Qt::WindowFlags(), area ? area : m_mdiArea->currentArea());
    window->show();
    if (QMdiSubWindow* curr = subWindowOf(m_currView))
        m_mdiArea->setActiveSubWindow(curr);
    m_suppress = suppressed;

    // A further view starts with the state of the remembered one, the first view with the state
    // kept in the document.
    const QVariant guiData = before ? before->guiData() : doc->guiData();
    m_suppress = true;
    view->setGuiData(guiData);
    m_suppress = suppressed;
    updateActions();
    return window;
}

void GuiDocManager::updateWindowTitles(AbstractDoc* doc)
{
    const QVector<QWidget*> views = m_docViews.value(doc);
    for (int i = 0; i < views.size(); ++i) {
        QMdiSubWindow* window = subWindowOf(views.at(i));
        if (!window)
            continue;
        QString title = elideMiddle(doc->displayName(), 40, QStringLiteral("..."));
        if (views.size() > 1)
            title += QStringLiteral(":%1").arg(i + 1);
        // Qt replaces this placeholder by a star while setWindowModified is true and leaves it out
        // otherwise.
        title += QStringLiteral(" [*]");
        const QString filePath = doc->hasFilePath() ? doc->filePath() : QString();
        // A file path can make Qt derive a title of its own, so the path is set first and the
        // title built here comes after it.
        if (window->windowFilePath() != filePath) {
            window->setWindowTitle(QString());
            window->setWindowFilePath(filePath);
        }
        window->setWindowTitle(title);
        window->setWindowModified(doc->isModified());
    }
}

void GuiDocManager::on_docNameChanged()
{
    if (auto* doc = qobject_cast<AbstractDoc*>(sender()))
        updateWindowTitles(doc);
    updateActions();
}

void GuiDocManager::on_docModifiedChanged(bool bModified)
{
    // The state is read again from the sending document, which updateWindowTitles asks itself.
    Q_UNUSED(bModified)
    if (auto* doc = qobject_cast<AbstractDoc*>(sender()))
        updateWindowTitles(doc);
    updateActions();
}

void GuiDocManager::on_docFinishingChanged(bool bFinishing)
{
    Q_UNUSED(bFinishing)
    updateActions();
}

void GuiDocManager::on_wizardModeChanged()
{
    updateActions();
}

void GuiDocManager::on_currDocChanged(AbstractDoc* pDoc)
{
    // The remembered view decides which of several windows of the document comes to the front.
    QWidget* view = pDoc ? m_docView.value(pDoc) : nullptr;
    const bool suppressed = m_suppress;
    // The document is already current, so the activation must not lead back to setCurrDoc. As the
    // suppressed slot does not update the current view, that is done explicitly below.
    m_suppress = true;
    if (QMdiSubWindow* window = subWindowOf(view))
        m_mdiArea->setActiveSubWindow(window);
    else
        m_mdiArea->setActiveSubWindow(nullptr);
    m_suppress = suppressed;
    updateCurrView();
    updateActions();
}

void GuiDocManager::on_subWindowActivated(QMdiSubWindow* pWindow)
{
    if (m_suppress)
        return;
    auto* view = pWindow ? qobject_cast<AbstractView*>(pWindow->widget()) : nullptr;
    auto* doc = view ? qobject_cast<AbstractDoc*>(view->doc()) : nullptr;
    if (doc && m_docViews.contains(doc)) {
        // Must come before setCurrDoc: its signal leads to on_currDocChanged, which activates the
        // view remembered here. With the old entry still in place, the previous window would come
        // to the front again.
        m_docView.insert(doc, view);
        if (DocManager* dm = docManager())
            dm->setCurrDoc(doc);
        // Also covers a change between two windows of one document, where the current document
        // stays the same.
        updateCurrView();
    }
    updateActions();
}

void GuiDocManager::updateCurrView()
{
    DocManager* dm = docManager();
    AbstractDoc* curr = dm ? dm->currDoc() : nullptr;
    QWidget* view = curr ? m_docView.value(curr) : nullptr;
    if (view == m_currView)
        return;
    // Set before the signal, so that receivers already find the new view. An unchanged view sends
    // no signal.
    m_currView = view;
    emit si_currViewChanged(qobject_cast<AbstractView*>(view));
}

bool GuiDocManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        auto* window = qobject_cast<QMdiSubWindow*>(watched);
        auto* view = window ? qobject_cast<AbstractView*>(window->widget()) : nullptr;
        if (view) {
            event->ignore();
            // The close is queued because closeView deletes the window, which must not happen
            // while the window is still handling its own event. The QPointer becomes null if the
            // view is gone by then.
            QMetaObject::invokeMethod(this, [this, v = QPointer<AbstractView>(view)]() {
                if (v)
                    on_viewClose(v);
            }, Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GuiDocManager::on_viewClose(AbstractView* pView)
{
    closeView(pView);
}

bool GuiDocManager::closeView(QWidget* view)
{
    auto* v = qobject_cast<AbstractView*>(view);
    auto* doc = v ? qobject_cast<AbstractDoc*>(v->doc()) : nullptr;
    if (!doc || !m_docViews.contains(doc))
        return false;
    QVector<QWidget*>& views = m_docViews[doc];
    // Closing the last view closes the document, including the question about unsaved changes.
    // Other views go without a question.
    if (views.size() == 1)
        return closeDoc(doc);
    if (view == m_currView) {
        // The first view that is not being closed: of A, B, C, closing A leads to B and closing C
        // leads to A. It is activated while the flag is clear, so that the document and view
        // states move over before the deletion.
        QWidget* replacement = views.first() == view ? views.value(1) : views.first();
        if (replacement && replacement != m_currView)
            activateView(replacement);
    }
    views.removeAll(view);
    // Catches the case where the closed view was remembered without being current, so that
    // m_docView does not keep a deleted view.
    if (m_docView.value(doc) == view)
        m_docView.insert(doc, views.first());
    const bool suppressed = m_suppress;
    m_suppress = true;
    delete subWindowOf(view);
    m_suppress = suppressed;
    // Renumbers the rest; if one window remains, its title loses the number.
    updateWindowTitles(doc);
    updateCurrView();
    updateActions();
    return true;
}

void GuiDocManager::on_windowNew()
{
    if (ObjManagerInst::isTracking())
        return;
    DocManager* dm = docManager();
    AbstractDoc* doc = dm ? dm->currDoc() : nullptr;
    if (!doc)
        return;
    // createView leaves the earlier window active. This activation runs without the flag, so the
    // new view becomes the remembered and current one.
    if (QMdiSubWindow* window = createView(doc, nullptr))
        m_mdiArea->setActiveSubWindow(window);
}

void GuiDocManager::splitAndCreate(int orientation)
{
    if (ObjManagerInst::isTracking())
        return;
    DocManager* dm = docManager();
    AbstractDoc* doc = dm ? dm->currDoc() : nullptr;
    if (!doc)
        return;
    // The split comes first, as it supplies the area into which the new view goes. A document thus
    // gets one more window with each split.
    QMdiArea* area = m_mdiArea->split(static_cast<Qt::Orientation>(orientation));
    createView(doc, area);
}

void GuiDocManager::on_windowSplitH()
{
    splitAndCreate(Qt::Horizontal);
}

void GuiDocManager::on_windowSplitV()
{
    splitAndCreate(Qt::Vertical);
}

void GuiDocManager::on_windowUnsplit()
{
    if (ObjManagerInst::isTracking())
        return;
    m_mdiArea->unsplit();
}

void GuiDocManager::on_structureChanged()
{
    // Whether splitting and unsplitting are possible depends on the new layout.
    updateActions();
    emit si_numSplitAreasChanged(m_mdiArea->areaCount());
}

void GuiDocManager::on_window()
{
    // As in on_openedFile, the check mark changed by the click is set back.
    if (ObjManagerInst::isTracking()) {
        updateActions();
        return;
    }
    auto* act = qobject_cast<QAction*>(sender());
    auto* window = act ? qobject_cast<QMdiSubWindow*>(act->data().value<QObject*>()) : nullptr;
    // Runs without the flag, so on_subWindowActivated also makes the document of the window
    // current.
    if (window && m_mdiArea->subWindowList().contains(window))
        m_mdiArea->setActiveSubWindow(window);
    updateActions();
}

void GuiDocManager::on_windowDlg()
{
    if (ObjManagerInst::isTracking())
        return;
    WindowDlg dlg(this, mainWindowWidget());
    dlg.exec();
}
