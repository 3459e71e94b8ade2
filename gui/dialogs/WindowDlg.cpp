/*
 * Lists the sub-windows of the document area and lets the user activate, save or close them. Each
 * list entry carries only a raw window pointer, which may outlive its window, so the methods reach
 * a window through windowOf(), which checks it against the area's present windows. Activating ends
 * the dialog, while saving and closing keep it open and refresh the entries. The selection decides
 * which buttons are usable.
 */
#include "dialogs/WindowDlg.h"

#include "document/AbstractDoc.h"
#include "managers/GuiDocManager.h"
#include "managers/IconManager.h"
#include "mdi/SplitMdiArea.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"
#include "views/AbstractView.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Lets a QVariant hold the pointer and gives it the type id that is checked when it is read back.
Q_DECLARE_METATYPE(QMdiSubWindow*)

namespace {
// The stored pointer as it is, without touching the object (a window may be
// gone already).
QMdiSubWindow* windowDlgStoredWindow(QListWidgetItem* item)
{
    if (!item)
        return nullptr;
    const QVariant data = item->data(Qt::UserRole);
    // The exact type check makes the cast below valid. Reading the address straight from the
    // variant's storage avoids a conversion that could look into the object.
    if (data.userType() != qMetaTypeId<QMdiSubWindow*>())
        return nullptr;
    return *static_cast<QMdiSubWindow* const*>(data.constData());
}
} // namespace

// The entry's window while it still lives in the manager's area.
QMdiSubWindow* WindowDlg::windowOf(QListWidgetItem* item) const
{
    // The pointer is only compared by address until it is found among the live windows. Callers
    // have to expect null for a window that has gone.
    QMdiSubWindow* window = windowDlgStoredWindow(item);
    return window && m_manager->mdiArea()->subWindowList().contains(window) ? window : nullptr;
}

WindowDlg::WindowDlg(GuiDocManager* manager, QWidget* parent)
    : QDialog(parent)
    , m_manager(manager)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WindowDlg"));
    resize(411, 273);
    setWindowTitle(tr("Fenster"));
    auto* row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_listWnd = new QListWidget(this);
    m_listWnd->setObjectName(QStringLiteral("listWnd"));
    row->addWidget(m_listWnd);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_buAct = new QPushButton(tr("&Aktivieren"), this);
    m_buAct->setObjectName(QStringLiteral("buAct"));
    m_buAct->setDefault(true);
    m_buSave = new QPushButton(tr("&Speichern"), this);
    m_buSave->setObjectName(QStringLiteral("buSave"));
    m_buWndClose = new QPushButton(tr("&Fenster schließen"), this);
    m_buWndClose->setObjectName(QStringLiteral("buWndClose"));
    m_buFinished = new QPushButton(tr("Fertig"), this);
    m_buFinished->setObjectName(QStringLiteral("buFinished"));
    column->addWidget(m_buAct);
    column->addWidget(m_buSave);
    column->addWidget(m_buWndClose);
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addWidget(m_buFinished);
    row->addLayout(column);
    setTabOrder(m_listWnd, m_buAct);
    setTabOrder(m_buAct, m_buSave);
    setTabOrder(m_buSave, m_buWndClose);
    setTabOrder(m_buWndClose, m_buFinished);
    connect(m_buFinished, &QPushButton::clicked, this, &WindowDlg::reject);
    // Has to follow the setObjectName() calls, since the on_... slots are matched by child name.
    QMetaObject::connectSlotsByName(this);

    setContextHelpButton(this);
    // Measured once all widgets are in the layout; this replaces the size set at the top. A hint
    // of 300 x 200 gives 450 x 300.
    const QSize hint = sizeHint();
    resize(qRound(hint.width() * 1.5), qRound(hint.height() * 1.5));
    m_listWnd->setSelectionMode(QAbstractItemView::ExtendedSelection);

    IconManager* icons = Gui::instance() ? Gui::instance()->iconManager() : nullptr;
    const QIcon docIcon = icons ? icons->icon(QStringLiteral("document")) : QIcon();
    for (QMdiSubWindow* window : m_manager->mdiArea()->subWindowList()) {
        // Passing the list as parent also appends the item. Its text stays empty until
        // updateTexts().
        auto* item = new QListWidgetItem(docIcon, QString(), m_listWnd);
        item->setData(Qt::UserRole, QVariant::fromValue(window));
    }
    updateTexts();
    selectCurrent();
    // Needed even after selectCurrent(), which changes no selection, and so triggers no update,
    // when no entry shows the current view.
    updateButtons();
}

WindowDlg::~WindowDlg() = default;

// Reads the titles afresh, as saving or closing can change them. An entry whose window has gone
// keeps its old text.
void WindowDlg::updateTexts()
{
    for (int i = 0; i < m_listWnd->count(); ++i) {
        QListWidgetItem* item = m_listWnd->item(i);
        if (QMdiSubWindow* window = windowOf(item))
            item->setText(displayWindowTitle(window));
    }
}

// Finds the entry whose sub-window contains the manager's current view. With no such view the
// selection stays as it was.
void WindowDlg::selectCurrent()
{
    for (int i = 0; i < m_listWnd->count(); ++i) {
        QMdiSubWindow* window = windowOf(m_listWnd->item(i));
        if (window && m_manager->currView() && window->widget() == m_manager->currView()) {
            m_listWnd->setCurrentItem(m_listWnd->item(i));
            return;
        }
    }
}

void WindowDlg::updateButtons()
{
    // Activating needs exactly one window, the other two actions at least one: with three entries
    // selected, only saving and closing are offered.
    const int selected = m_listWnd->selectedItems().size();
    m_buAct->setEnabled(selected == 1);
    m_buSave->setEnabled(selected >= 1);
    m_buWndClose->setEnabled(selected >= 1);
}

void WindowDlg::on_listWnd_itemSelectionChanged()
{
    updateButtons();
}

void WindowDlg::on_buAct_clicked()
{
    const QList<QListWidgetItem*> items = selectedItems(m_listWnd);
    if (items.isEmpty())
        return;
    if (QMdiSubWindow* window = windowOf(items.first()))
        m_manager->mdiArea()->setActiveSubWindow(window);
    // Reached even if the window has gone in the meantime; the dialog then closes without
    // activating anything.
    accept();
}

// Goes by the clicked entry rather than the selection, which may hold several.
void WindowDlg::on_listWnd_itemDoubleClicked(QListWidgetItem* item)
{
    if (QMdiSubWindow* window = windowOf(item))
        m_manager->mdiArea()->setActiveSubWindow(window);
    accept();
}

void WindowDlg::on_buSave_clicked()
{
    for (QListWidgetItem* item : selectedItems(m_listWnd)) {
        QMdiSubWindow* window = windowOf(item);
        auto* view = window ? qobject_cast<AbstractView*>(window->widget()) : nullptr;
        auto* doc = view ? qobject_cast<AbstractDoc*>(view->doc()) : nullptr;
        // The first entry without a document, or the first save that fails, ends the run: of three
        // entries with the second failing, the first is saved and the third is not tried.
        if (!doc || !m_manager->saveDoc(doc, false))
            return;
        updateTexts();
    }
}

void WindowDlg::on_buWndClose_clicked()
{
    // The windows are gathered before any is closed, because the loop below deletes list items.
    // QPointer turns null when its window is destroyed, which can happen to a later one when its
    // document closes with an earlier one.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QListWidgetItem* item : selectedItems(m_listWnd))
        windows.append(windowOf(item));
    for (const QPointer<QMdiSubWindow>& window : windows) {
        if (!window)
            continue; // gone with its document
        // If closing is refused, the remaining windows stay open and keep their entries.
        if (!m_manager->closeView(window->widget()))
            return;
        // Closing a document removes all its windows: their entries go too.
        for (int i = m_listWnd->count() - 1; i >= 0; --i) {
            // Deleting an item takes it out of the list and moves the later rows up, so the loop
            // counts down to skip none. It checks all entries, as windows outside the selection
            // may have gone too.
            if (!windowOf(m_listWnd->item(i)))
                delete m_listWnd->item(i);
        }
        updateTexts();
    }
    // Marks the view that is current after the closing, ready for the next action.
    selectCurrent();
}
