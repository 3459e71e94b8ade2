#include "ScoreWindow.h"

#include "ScoreFileKinds.h"

#include "api/Zoreduv.h"
#include "interact/KeyboardManager.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

// The editing menu of the window: the automatic enlargement of stave
// distances is switched as the score's edit option, an undoable step; the
// entry follows the option when an edit or a failed resolution changes it.
QMenu* addEditMenu(QMenuBar* bar, ZoreduvDoc* doc, QLabel* notice)
{
    QMenu* menu = bar->addMenu(QStringLiteral("Bearbeiten"));
    QAction* resolve = menu->addAction(QStringLiteral("Zeilenabstände automatisch vergrößern"));
    resolve->setObjectName(QStringLiteral("resolveStaveCollisions"));
    resolve->setCheckable(true);
    resolve->setChecked(doc->isResolvingStaveCollisions());
    QObject::connect(resolve, &QAction::toggled, doc, [doc](bool on) {
        if (on == doc->isResolvingStaveCollisions())
            return;
        ScorePropsEditOptions options;
        doc->getScorePropsEditOptions(options);
        options.resolveStaveCollisions = on;
        doc->setScorePropsEditOptions(options,
                                      on ? QStringLiteral("Zeilenabstände automatisch vergrößern: an")
                                         : QStringLiteral("Zeilenabstände automatisch vergrößern: aus"),
                                      false);
    });
    QObject::connect(doc, &ZoreduvDoc::si_docChanged, resolve, [doc, resolve]() {
        const QSignalBlocker blocker(resolve);
        resolve->setChecked(doc->isResolvingStaveCollisions());
    });
    QObject::connect(doc, &ZoreduvDoc::si_staveCollisionResolveError, notice, [notice](const TSelection& sel) {
        notice->setText(QStringLiteral("Die Kollision der Notenzeile %1 in System %2 ließ sich nicht auflösen; "
                                       "die automatische Vergrößerung ist aus.")
                            .arg(sel.cursor.stave + 1)
                            .arg(sel.cursor.system + 1));
    });
    return menu;
}

// An open syllable or stave-name editor stores its text, so that what was
// typed is part of the document before it is saved or a step is undone.
void endScoreWindowEditor(ZoreduvView* view)
{
    if (KeyboardManager* keys = ZoreduvView::impl(view)->keyboardManager())
        keys->endEditor();
}

// Undo and redo of the document's steps at the end of the editing menu; the
// entries carry the name of the step they would take back or do again, and
// the selection the step restores becomes the view's.
void addUndoEntries(QMenu* menu, ZoreduvDoc* doc, ZoreduvView* view)
{
    menu->addSeparator();
    QAction* undo = menu->addAction(QString());
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction* redo = menu->addAction(QString());
    redo->setObjectName(QStringLiteral("actionRedo"));
    // The platform's redo key and Ctrl+Y, as the other editors of the program have it.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    if (!redoKeys.contains(ctrlY))
        redoKeys.append(ctrlY);
    redo->setShortcuts(redoKeys);
    const auto follow = [doc, undo, redo]() {
        QString name;
        const bool canUndo = doc->undoState(&name);
        undo->setEnabled(canUndo);
        undo->setText(canUndo ? QStringLiteral("Rückgängig: %1").arg(name) : QStringLiteral("Rückgängig"));
        const bool canRedo = doc->redoState(&name);
        redo->setEnabled(canRedo);
        redo->setText(canRedo ? QStringLiteral("Wiederherstellen: %1").arg(name) : QStringLiteral("Wiederherstellen"));
    };
    follow();
    QObject::connect(doc, &ZoreduvDoc::si_undoRedoChanged, undo, follow);
    QObject::connect(doc, &ZoreduvDoc::si_docChanged, undo, follow);
    const auto step = [doc, view](bool forward) {
        endScoreWindowEditor(view);
        TSelection sel = view->selection();
        if (forward ? doc->doRedo(sel) : doc->doUndo(sel))
            view->setSelection(sel, true, false);
    };
    QObject::connect(undo, &QAction::triggered, view, [step]() { step(false); });
    QObject::connect(redo, &QAction::triggered, view, [step]() { step(true); });
}

} // namespace

ScoreWindow::ScoreWindow(ZoreduvDoc* doc, bool edit, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_edit(edit)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* pageMode = new QComboBox;
    pageMode->addItem(QStringLiteral("Fortlaufend"), int(ZoreduvView::PAGEMODE_CONTINUOUS));
    pageMode->addItem(QStringLiteral("Seiten"), int(ZoreduvView::PAGEMODE_MULTI));
    pageMode->addItem(QStringLiteral("Einzelseite"), int(ZoreduvView::PAGEMODE_SINGLE));
    auto* zoom = new QDoubleSpinBox;
    zoom->setRange(0.1, 8.0);
    zoom->setSingleStep(0.1);
    auto* colors = new QCheckBox(QStringLiteral("Farbmodus"));
    bar->addWidget(new QLabel(QStringLiteral("Ansicht:")));
    bar->addWidget(pageMode);
    bar->addWidget(new QLabel(QStringLiteral("Zoom:")));
    bar->addWidget(zoom);
    bar->addWidget(colors);
    bar->addStretch();
    layout->addLayout(bar);
    m_view = new ZoreduvView;
    ZoreduvView* view = m_view;
    layout->addWidget(view);
    view->setPageMode(1);
    if (edit) {
        view->setInteractionFlags(0xFFF);
        // Every key: notes, lyrics, clipboard and the held-letter corrections.
        view->setKeyboardFlags(0x3FFFFFFF);
        // The editing entries of the window's menu.
        auto* notice = new QLabel;
        notice->setWordWrap(true);
        m_notice = notice;
        auto* menuBar = new QMenuBar;
        QMenu* fileMenu = menuBar->addMenu(QStringLiteral("Datei"));
        m_saveAction = fileMenu->addAction(QStringLiteral("Speichern"));
        m_saveAction->setObjectName(QStringLiteral("actionSave"));
        m_saveAction->setShortcuts(QKeySequence::Save);
        m_saveAction->setEnabled(false);
        QObject::connect(m_saveAction, &QAction::triggered, this, [this]() { save(); });
        m_exportAction = fileMenu->addAction(QStringLiteral("Als MusicXML exportieren…"));
        m_exportAction->setObjectName(QStringLiteral("actionExportMusicXml"));
        m_exportAction->setEnabled(false);
        QObject::connect(m_exportAction, &QAction::triggered, this, [this]() { chooseExportTarget(); });
        QMenu* editMenu = addEditMenu(menuBar, doc, notice);
        QAction* xmlEdit = editMenu->addAction(QStringLiteral("Strukturbaum (ZrdXML)..."));
        xmlEdit->setObjectName(QStringLiteral("actionXmlEdit"));
        QObject::connect(xmlEdit, &QAction::triggered, view, [view, this]() { view->runXMLEdit(this); });
        addUndoEntries(editMenu, doc, view);
        addInputMenu(menuBar);
        layout->setMenuBar(menuBar);
        layout->addWidget(notice);
        // The title's mark follows every step, undo and redo.
        QObject::connect(doc, &ZoreduvDoc::si_docChanged, this, [this]() { followModified(); });
        QObject::connect(doc, &ZoreduvDoc::si_undoRedoChanged, this, [this]() { followModified(); });
    }
    view->setDoc(doc);
    pageMode->setCurrentIndex(1);
    zoom->setValue(view->zoom());
    QObject::connect(pageMode, QOverload<int>::of(&QComboBox::currentIndexChanged), view,
                     [view, pageMode](int index) { view->setPageMode(pageMode->itemData(index).toInt()); });
    QObject::connect(zoom, QOverload<double>::of(&QDoubleSpinBox::valueChanged), view,
                     [view](double value) { view->setZoom(value); });
    QObject::connect(colors, &QCheckBox::toggled, view, [view](bool on) { view->setColorMode(on); });
    // Typing goes to the score as soon as the window is shown.
    view->setFocus(Qt::OtherFocusReason);
    resize(1000, 900);
}

void ScoreWindow::setSaveTarget(Zoreduv* library, const QString& path)
{
    m_library = library;
    m_openedPath = path;
    m_savePath = path;
    m_besideOpened = false;
    // A file of another kind than the score's own (MusicXML, the older stream)
    // keeps what it is: saving writes a score file beside it, and writing
    // MusicXML is the explicit export.
    const int kind = scoreKindForSavePath(path);
    if (!path.isEmpty() && kind >= 0 && kind != Zoreduv::FileScoreXml) {
        const QFileInfo opened(path);
        m_savePath = opened.dir().filePath(opened.completeBaseName() + QStringLiteral(".zrdx"));
        m_besideOpened = true;
    }
    if (m_saveAction)
        m_saveAction->setEnabled(library && !path.isEmpty());
    if (m_exportAction)
        m_exportAction->setEnabled(library != nullptr);
    if (!path.isEmpty())
        setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
    followModified();
}

void ScoreWindow::followModified()
{
    setWindowModified(m_edit && m_doc && m_doc->modified());
}

bool ScoreWindow::maySaveBeforeClosing()
{
    if (!m_edit || !m_doc)
        return true;
    // What an open syllable or stave-name editor holds is part of the score.
    endScoreWindowEditor(m_view);
    followModified();
    if (!m_doc->modified())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ondivo_score"),
                    QStringLiteral("Die Partitur wurde geändert."), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("closeQuestion"));
    box.setInformativeText(QStringLiteral("Möchten Sie die Änderungen speichern?"));
    const bool canSave = m_saveAction && m_saveAction->isEnabled();
    box.setStandardButtons((canSave ? QMessageBox::Save : QMessageBox::NoButton) | QMessageBox::Discard
                           | QMessageBox::Cancel);
    box.setDefaultButton(canSave ? QMessageBox::Save : QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        // A failed save keeps the window with its reason in the notice line.
        return save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void ScoreWindow::closeEvent(QCloseEvent* event)
{
    if (maySaveBeforeClosing())
        event->accept();
    else
        event->ignore();
}

QString ScoreWindow::freeBesideName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo wanted(path);
    for (int n = 2;; ++n) {
        const QString candidate =
            wanted.dir().filePath(QStringLiteral("%1-%2.%3").arg(wanted.completeBaseName()).arg(n).arg(wanted.suffix()));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool ScoreWindow::save()
{
    if (!m_notice || !m_library || m_savePath.isEmpty())
        return false;
    endScoreWindowEditor(m_view);
    const int kind = scoreKindForSavePath(m_savePath);
    if (kind < 0) {
        m_notice->setText(QStringLiteral("%1 lässt sich in dieser Dateiart nicht speichern "
                                         "(.zrdx, .musicxml, .xml, .mxl oder .zrd).")
                              .arg(QFileInfo(m_savePath).fileName()));
        return false;
    }
    // The first save of a file of another kind: the score file beside it,
    // under a name of its own when that name is taken already.
    const QString target = m_besideOpened ? freeBesideName(m_savePath) : m_savePath;
    const QString name = QFileInfo(target).fileName();
    int lost = 0;
    if (!m_library->saveDoc(m_doc, target, Zoreduv::filetypezovadav(kind), &lost)) {
        const QString reason = m_library->lastError();
        m_notice->setText(reason.isEmpty() ? QStringLiteral("%1 konnte nicht gespeichert werden.").arg(name) : reason);
        return false;
    }
    if (m_besideOpened) {
        // From now on the document is that score file.
        const QString opened = QFileInfo(m_openedPath).fileName();
        m_besideOpened = false;
        m_savePath = target;
        m_openedPath = target;
        setWindowTitle(name + QStringLiteral("[*]"));
        followModified();
        m_notice->setText(QStringLiteral("%1 gespeichert (%2 bleibt unverändert).").arg(name, opened));
        return true;
    }
    m_notice->setText(lost > 0 ? QStringLiteral("%1 gespeichert; %2 Objekte hat diese Dateiart nicht.").arg(name).arg(lost)
                               : QStringLiteral("%1 gespeichert.").arg(name));
    followModified();
    return true;
}

bool ScoreWindow::exportMusicXml(const QString& path)
{
    if (!m_notice || !m_library)
        return false;
    endScoreWindowEditor(m_view);
    const QString name = QFileInfo(path).fileName();
    const int kind = scoreKindForSavePath(path);
    if (kind != Zoreduv::FileMusicXml && kind != Zoreduv::FileCompressedMusicXml) {
        m_notice->setText(QStringLiteral("%1 ist keine MusicXML-Datei (.musicxml, .xml oder .mxl).").arg(name));
        return false;
    }
    // An export never changes where the document is saved: keep-path, and the
    // document stays as modified as it was.
    int lost = 0;
    if (!m_library->saveDoc(m_doc, path, Zoreduv::filetypezovadav(kind), &lost, true, false)) {
        const QString reason = m_library->lastError();
        m_notice->setText(reason.isEmpty() ? QStringLiteral("%1 konnte nicht exportiert werden.").arg(name) : reason);
        return false;
    }
    // What MusicXML has no place for is left out; the export still succeeds.
    const QStringList losses = m_library->lastSaveLosses();
    if (lost > 0 && !losses.isEmpty())
        m_notice->setText(QStringLiteral("%1 exportiert. Die Datei wurde geschrieben; nicht übernommen: %2")
                              .arg(name, losses.join(QStringLiteral(", "))));
    else if (lost > 0)
        m_notice->setText(QStringLiteral("%1 exportiert; %2 Objekte hat diese Dateiart nicht.").arg(name).arg(lost));
    else
        m_notice->setText(QStringLiteral("%1 exportiert.").arg(name));
    followModified();
    return true;
}

void ScoreWindow::chooseExportTarget()
{
    // A new file beside the opened one: the opened file itself (a MusicXML
    // file, say) is never proposed to be written over.
    const QString proposal = exportProposal();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Als MusicXML exportieren"), proposal,
                                                      QStringLiteral("MusicXML (*.musicxml *.xml *.mxl)"));
    if (!path.isEmpty())
        exportMusicXml(path);
}

QString ScoreWindow::exportProposal() const
{
    const QFileInfo opened(m_openedPath);
    return freeBesideName(opened.dir().filePath(opened.completeBaseName() + QStringLiteral(".musicxml")));
}

QString ScoreWindow::notice() const
{
    return m_notice ? m_notice->text() : QString();
}

ScoreWindow::~ScoreWindow()
{
    m_view->setDoc(nullptr);
}

void ScoreWindow::addInputMenu(QMenuBar* bar)
{
    QMenu* menu = bar->addMenu(QStringLiteral("Eingabe"));
    menu->setObjectName(QStringLiteral("menuInput"));
    Zoreduv library;

    // Notes entered and changed with the mouse: the library-wide switch,
    // followed when another host window changes it.
    QAction* mouse = menu->addAction(QStringLiteral("Mauseingabe"));
    mouse->setObjectName(QStringLiteral("actionMouseInput"));
    mouse->setCheckable(true);
    mouse->setChecked(library.mouseMode());
    QObject::connect(mouse, &QAction::toggled, mouse, [](bool on) {
        Zoreduv lib;
        if (lib.mouseMode() != on)
            lib.setMouseMode(on);
    });
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(library.qobj())) {
        QObject::connect(site, &ZoreduvQObjSite::si_mouseModeChanged, mouse, [mouse](bool on) {
            const QSignalBlocker blocker(mouse);
            mouse->setChecked(on);
        });
    }

    // When the handles that drag stave distances are shown.
    QMenu* bars = menu->addMenu(QStringLiteral("Abstandsbalken"));
    bars->setObjectName(QStringLiteral("menuDistBars"));
    auto* group = new QActionGroup(bars);
    const struct {
        const char* text;
        const char* name;
        ZoreduvView::ShowMode mode;
    } modes[] = {{"Nie", "actionDistBarsNever", ZoreduvView::SHOW_NEVER},
                 {"Im Farbmodus", "actionDistBarsColorMode", ZoreduvView::SHOW_COLORMODE},
                 {"Immer", "actionDistBarsAlways", ZoreduvView::SHOW_ALWAYS}};
    ZoreduvView* view = m_view;
    for (const auto& m : modes) {
        QAction* action = bars->addAction(QString::fromUtf8(m.text));
        action->setObjectName(QString::fromLatin1(m.name));
        action->setCheckable(true);
        action->setChecked(view->distBarsShowMode() == m.mode);
        group->addAction(action);
        const ZoreduvView::ShowMode mode = m.mode;
        QObject::connect(action, &QAction::triggered, view, [view, mode]() { view->setDistBarsShowMode(mode); });
    }

    menu->addSeparator();
    QAction* key = menu->addAction(QStringLiteral("Tonart wählen…"));
    key->setObjectName(QStringLiteral("actionChooseKey"));
    QObject::connect(key, &QAction::triggered, this, [this]() { chooseKey(); });
}

void ScoreWindow::chooseKey()
{
    // The library's key chooser in a dialog of its own; a double click on a
    // key takes it at once, "OK" takes the key last selected.
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("keyChooserDialog"));
    dialog->setWindowTitle(QStringLiteral("Tonart wählen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Zoreduv library;
    // On white: C major's light grey segment would vanish in a grey window.
    QGraphicsScene* scene = library.getKeyScene(m_chosenKey, Qt::white, true);
    scene->setParent(dialog);
    auto* graphics = new QGraphicsView(scene);
    graphics->setObjectName(QStringLiteral("keyChooserView"));
    graphics->setRenderHint(QPainter::Antialiasing);
    graphics->setMinimumSize(360, 360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(graphics);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto selected = std::make_shared<int>(m_chosenKey);
    if (auto* site = qobject_cast<ZoreduvQObjSite*>(library.qobj())) {
        QObject::connect(site, &ZoreduvQObjSite::si_keySceneFifthsSelected, dialog,
                         [scene, selected](int fifths, QGraphicsScene* sender) {
                             if (sender == scene)
                                 *selected = fifths;
                         });
        QObject::connect(site, &ZoreduvQObjSite::si_keySceneFifthsDoubleClicked, dialog,
                         [scene, selected, dialog](int fifths, QGraphicsScene* sender) {
                             if (sender != scene)
                                 return;
                             *selected = fifths;
                             dialog->accept();
                         });
    }
    QObject::connect(dialog, &QDialog::accepted, this, [this, selected]() {
        m_chosenKey = *selected;
        writeLine(QStringLiteral("Tonart: %1").arg(m_chosenKey));
    });
    dialog->open();
}

void ScoreWindow::writeLine(const QString& line)
{
    if (m_out) {
        *m_out << line << '\n';
        m_out->flush();
        return;
    }
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}
