#include "ScoreWindow.h"

#include "ScoreFileKinds.h"

#include "core/ScorePropsEditOptions.h"
#include "core/Zoreduv.h"
#include "edit/TSelection.h"
#include "edit/ZoreduvDoc.h"
#include "interact/KeyboardManager.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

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
    redo->setShortcuts(QKeySequence::Redo);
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
        QMenu* editMenu = addEditMenu(menuBar, doc, notice);
        QAction* xmlEdit = editMenu->addAction(QStringLiteral("Strukturbaum (ZrdXML)..."));
        xmlEdit->setObjectName(QStringLiteral("actionXmlEdit"));
        QObject::connect(xmlEdit, &QAction::triggered, view, [view, this]() { view->runXMLEdit(this); });
        addUndoEntries(editMenu, doc, view);
        layout->setMenuBar(menuBar);
        layout->addWidget(notice);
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
    m_savePath = path;
    if (m_saveAction)
        m_saveAction->setEnabled(library && !path.isEmpty());
}

bool ScoreWindow::save()
{
    if (!m_notice || !m_library || m_savePath.isEmpty())
        return false;
    endScoreWindowEditor(m_view);
    const QString name = QFileInfo(m_savePath).fileName();
    const int kind = scoreKindForSavePath(m_savePath);
    if (kind < 0) {
        m_notice->setText(QStringLiteral("%1 lässt sich in dieser Dateiart nicht speichern "
                                         "(.zrdx, .musicxml, .xml, .mxl oder .zrd).")
                              .arg(name));
        return false;
    }
    int lost = 0;
    if (!m_library->saveDoc(m_doc, m_savePath, Zoreduv::filetypezovadav(kind), &lost)) {
        const QString reason = m_library->lastError();
        m_notice->setText(reason.isEmpty() ? QStringLiteral("%1 konnte nicht gespeichert werden.").arg(name) : reason);
        return false;
    }
    m_notice->setText(lost > 0 ? QStringLiteral("%1 gespeichert; %2 Objekte hat diese Dateiart nicht.").arg(name).arg(lost)
                               : QStringLiteral("%1 gespeichert.").arg(name));
    return true;
}

QString ScoreWindow::notice() const
{
    return m_notice ? m_notice->text() : QString();
}

ScoreWindow::~ScoreWindow()
{
    m_view->setDoc(nullptr);
}
