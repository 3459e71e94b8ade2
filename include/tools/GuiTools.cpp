/*
 * Collects helpers for dialogs, menus, widgets and actions, many of them thin forwards to shared
 * widget functions. The file dialogs share one path: work out a start location, run the dialog,
 * then store the chosen folder in the settings for the next call. Menus share the closing time of
 * the last one shown. The silent setters block signals for the duration of one call, so callers
 * must themselves update whatever depends on the change.
 */
#include "tools/GuiTools.h"

#include "tools/Tools.h"
#include "popup/WidgetMenu.h"
#include "widgets/WidgetToolsShared.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRectF>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// When the last menu shown by execMenu closed (program clock); far in the past at start.
double g_guiToolsMenuClosedAt = -1e9;

void guiToolsRememberFolder(const QString& path, const QString& settingsKey)
{
    // A cancelled dialog returns an empty path, and the folder remembered earlier must survive
    // that. An empty key switches remembering off.
    if (path.isEmpty() || settingsKey.isEmpty())
        return;
    // Only the folder is kept: /docs/a.txt is stored as /docs.
    QSettings().setValue(settingsKey, QFileInfo(path).absolutePath());
}

} // namespace

// ---------------------------------------------------------------------------
// Message boxes

int msgBoxHelper(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QString& infoText, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton defaultButton, QCheckBox* checkBox)
{
    return VezEdaviv::runMessageBox(parent, icon, title, text, infoText, buttons, defaultButton, checkBox, nullptr,
                                    QCoreApplication::translate("Tools_msgBoxHelper", "&Speichern"),
                                    QCoreApplication::translate("Tools_msgBoxHelper", "&Verwerfen"));
}

int showCritical(QWidget* parent, const QString& title, const QString& text, const QString& infoText,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, QCheckBox* checkBox)
{
    return msgBoxHelper(parent, QMessageBox::Critical, title, text, infoText, buttons, defaultButton, checkBox);
}

int showInformation(QWidget* parent, const QString& title, const QString& text, const QString& infoText,
                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                    QCheckBox* checkBox)
{
    return msgBoxHelper(parent, QMessageBox::Information, title, text, infoText, buttons, defaultButton, checkBox);
}

int showQuestion(QWidget* parent, const QString& title, const QString& text, const QString& infoText,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, QCheckBox* checkBox)
{
    return msgBoxHelper(parent, QMessageBox::Question, title, text, infoText, buttons, defaultButton, checkBox);
}

int showWarning(QWidget* parent, const QString& title, const QString& text, const QString& infoText,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, QCheckBox* checkBox)
{
    return msgBoxHelper(parent, QMessageBox::Warning, title, text, infoText, buttons, defaultButton, checkBox);
}

// ---------------------------------------------------------------------------
// File dialogs

QString fileDlgStartPath(const QString& fileName, const QString& settingsKey, const QString& defaultDir)
{
    // An absolute name already says where to start, so it takes precedence over the remembered
    // folder.
    if (!fileName.isEmpty() && !QDir::isRelativePath(fileName))
        return fileName;
    QString dir = QSettings().value(settingsKey, defaultDir).toString();
    // A remembered folder can have been deleted or unmounted since, in which case the default
    // replaces it. With a default of "." this check is skipped and the stored value is used as it
    // is.
    if (defaultDir != QLatin1String(".") && !QDir(dir).exists())
        dir = defaultDir;
    // Just relative names get here: a.txt with the stored folder /docs becomes /docs/a.txt.
    if (!fileName.isEmpty())
        dir += QLatin1Char('/') + fileName;
    return dir;
}

QString fileDlgFilterForSuffix(const QString& fileName, const QString& filter)
{
    // The suffix is the part after the last dot, so x.tar.gz looks for *.gz.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return QString();
    const QString pattern = QStringLiteral("*.") + suffix;
    const QStringList entries = filter.split(QStringLiteral(";;"));
    for (const QString& entry : entries) {
        // The whole entry is returned, description included, because the dialog selects a filter
        // by its full text. The first match wins, so the order of the filter string matters.
        if (entry.contains(pattern, Qt::CaseInsensitive))
            return entry;
    }
    return QString();
}

QString openFileDlg(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                    const QString& settingsKey, const QString& defaultDir, QString* selectedFilter)
{
    const QString start = fileDlgStartPath(fileName, settingsKey, defaultDir);
    const QString path = QFileDialog::getOpenFileName(parent, caption, start, filter, selectedFilter);
    guiToolsRememberFolder(path, settingsKey);
    return path;
}

QString saveFileDlg(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                    const QString& settingsKey, const QString& defaultDir, QString* selectedFilter)
{
    const QString start = fileDlgStartPath(fileName, settingsKey, defaultDir);
    // A filter given by the caller wins; otherwise the one that fits the file name's suffix is
    // preselected, or none if nothing fits.
    QString chosenFilter = (selectedFilter && !selectedFilter->isEmpty())
                               ? *selectedFilter
                               : fileDlgFilterForSuffix(fileName, filter);
    // The dialog writes the user's choice back into the local string, which is copied out below
    // when the caller asked for it. After a cancel the copy still happens, so callers must judge
    // success by the returned path.
    const QString path = QFileDialog::getSaveFileName(parent, caption, start, filter, &chosenFilter);
    guiToolsRememberFolder(path, settingsKey);
    if (selectedFilter)
        *selectedFilter = chosenFilter;
    return path;
}

// ---------------------------------------------------------------------------
// Menus, windows and widgets

QAction* execMenu(QWidget* anchor, QMenu* menu, bool below, int offset)
{
    // A click that closes an open menu can also reach the button that opened it and would show the
    // menu again at once. Requests within 0.2 of the last closing are therefore dropped, whichever
    // menu they are for. The caller gets null, just as when the user dismisses the menu.
    if (getTime() - g_guiToolsMenuClosedAt < 0.2)
        return nullptr;
    // Relative to the anchor's top edge: with height 20 and offset 2 a menu below starts at 22; a
    // menu 100 high placed above starts at -102 and ends 2 pixels over the anchor.
    const int y = below ? anchor->height() + offset : -offset - menu->sizeHint().height();
    // exec blocks until the menu has closed, so the time taken next is the closing time.
    QAction* action = menu->exec(anchor->mapToGlobal(QPoint(0, y)));
    g_guiToolsMenuClosedAt = getTime();
    return action;
}

void setContextHelpButton(QWidget* window)
{
    bool hasHelp = false;
    // The search covers children at all depths but not the window's own help text. Children added
    // later are not considered, so call this once the window is built. Changing window flags can
    // hide a visible window, so it belongs before show.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (!w->whatsThis().isEmpty()) {
            hasHelp = true;
            break;
        }
    }
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, hasHelp);
}

void removeContextHelpButton(QWidget* window)
{
    window->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void repolish(QWidget* widget, bool recursive)
{
    VezEdaviv::repolishWidget(widget, recursive);
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value, bool recursive)
{
    VezEdaviv::setDynamicStyleProperty(widget, name, value, recursive);
}

void setBackgroundStyle(QWidget* widget, const QColor& color)
{
    VezEdaviv::setColorStyleSheet(widget, "background", color);
}

void setColorStyle(QWidget* widget, const QColor& color)
{
    VezEdaviv::setColorStyleSheet(widget, "color", color);
}

void setToolBarWidgetVisible(QWidget* widget, bool visible)
{
    // A tool bar controls the visibility of its widgets through their actions, and its layout
    // would override a direct setVisible. So the action that carries the widget is looked up and
    // switched instead.
    if (auto* toolBar = qobject_cast<QToolBar*>(widget->parentWidget())) {
        const QList<QAction*> actions = toolBar->actions();
        for (QAction* action : actions) {
            if (toolBar->widgetForAction(action) == widget) {
                action->setVisible(visible);
                return;
            }
        }
        // A child of the tool bar that belongs to no action is left unchanged.
        return;
    }
    widget->setVisible(visible);
}

QPoint clampToScreen(QPoint pos, QSize size, QWidget* widget)
{
    return VezEdaviv::fitPosOnScreen(pos, size, widget);
}

QRect scaleRect(const QRect& rect, double factor)
{
    // In floating point, right and bottom are left + width and top + height, without the integer
    // rectangle's minus one. Left 1 and width 3 scaled by 2 thus give edges 2 and 8, a width of 6.
    const QRectF r(rect);
    return QRectF(QPointF(r.left() * factor, r.top() * factor), QPointF(r.right() * factor, r.bottom() * factor))
        .toRect();
}

QSize iconFitSize(const QIcon& icon, const QSize& maximum)
{
    const QSize size = icon.actualSize(maximum, QIcon::Normal, QIcon::Off);
    // Shrinks an oversized icon without distortion: 64 x 32 within 32 x 32 becomes 32 x 16.
    if (size.width() > maximum.width() || size.height() > maximum.height())
        return size.scaled(maximum, Qt::KeepAspectRatio);
    return size;
}

void sendMouseMoveAtCursor(QWidget* widget)
{
    const QPoint global = QCursor::pos();
    // A move is caused by no button, hence NoButton; buttons held down go into the state argument.
    // The event can live on the stack because sendEvent delivers it before returning.
    QMouseEvent event(QEvent::MouseMove, QPointF(widget->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                      QGuiApplication::mouseButtons(), QGuiApplication::queryKeyboardModifiers());
    QCoreApplication::sendEvent(widget, &event);
}

void setScrollPos(QAbstractScrollArea* area, const QPoint& pos)
{
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    // The position counts from the bar's minimum, which need not be 0: with a minimum of -50,
    // position 10 sets -40. The bar limits values beyond its range.
    h->setValue(pos.x() + h->minimum());
    v->setValue(pos.y() + v->minimum());
}

Qt::KeyboardModifiers queryKeyboardModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}

// ---------------------------------------------------------------------------
// Combo boxes, buttons and lists

QVariant getComboData(QComboBox* combo, const QVariant& fallback, int role)
{
    // The fallback covers only a box with no current item. An item that has no data for the role
    // gives an invalid QVariant instead.
    if (combo->currentIndex() < 0)
        return fallback;
    return combo->itemData(combo->currentIndex(), role);
}

void selectComboData(QComboBox* combo, const QVariant& data, bool noneIfMissing, int role)
{
    // findData compares exactly; strings case-sensitively.
    const int index = combo->findData(data, role, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the data is missing and noneIfMissing is false, the current selection stays as it was.
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (noneIfMissing)
        combo->setCurrentIndex(-1);
}

void selectComboDataSilent(QComboBox* combo, const QVariant& data, bool noneIfMissing, int role)
{
    // Blocks the box's own signals until the function returns, then restores the previous blocking
    // state, so nested use works.
    const QSignalBlocker blocker(combo);
    selectComboData(combo, data, noneIfMissing, role);
}

QStandardItem* comboItem(QComboBox* combo, int row)
{
    // A box with another kind of model gives null, as does a row out of range. The item still
    // belongs to the model, so the caller must not delete it.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    return model ? model->item(row, 0) : nullptr;
}

void addComboSeparator(QComboBox* combo)
{
    combo->insertSeparator(combo->count());
}

void setCheckedSilent(QAbstractButton* button, bool checked)
{
    // Only this button is silenced; siblings that become unchecked through auto-exclusion still
    // emit their signals.
    const QSignalBlocker blocker(button);
    const bool exclusive = button->autoExclusive();
    // The checked button of an auto-exclusive group ignores setChecked(false), so exclusivity is
    // lifted for the change and restored afterwards.
    if (!checked)
        button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

QList<QListWidgetItem*> selectedItems(QListWidget* list)
{
    QList<QListWidgetItem*> items;
    // Walking the rows gives the items in list order, independent of the order in which they were
    // selected.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->isSelected())
            items.append(item);
    }
    return items;
}

// ---------------------------------------------------------------------------
// Actions, tool bars and shortcuts

void addToolBarAction(QToolBar* toolBar, QAction* action, int buttonStyle, int autoRepeat)
{
    toolBar->addAction(action);
    // The button is created by addAction, so it can be looked up only afterwards. An action that
    // brings its own widget may have no tool button, and the settings are then skipped.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
    if (!button)
        return;
    // For both settings -1 keeps the button's default.
    if (buttonStyle != -1)
        button->setToolButtonStyle(Qt::ToolButtonStyle(buttonStyle));
    if (autoRepeat != -1)
        button->setAutoRepeat(autoRepeat != 0);
}

void triggerIfEnabled(QAction* action)
{
    if (action->isVisible() && action->isEnabled())
        action->trigger();
}

void addShortcutsToToolTip(QAction* action, QAction* source, const QString& extra, int maxCount)
{
    QList<QKeySequence> shortcuts = source->shortcuts();
    // A negative maxCount keeps all shortcuts, 1 keeps the first, and 0 removes them all, which
    // leaves the tool tip untouched.
    if (maxCount >= 0 && shortcuts.size() > maxCount)
        shortcuts = shortcuts.mid(0, maxCount);
    if (shortcuts.isEmpty())
        return;
    // Without a tool tip of its own an action reports one derived from its text, so the hint still
    // follows a readable name. Each call appends another bracket, so call it once per tool tip
    // text.
    QString tip = action->toolTip();
    appendShortcutHint(tip, shortcuts, extra);
    action->setToolTip(tip);
}

void appendShortcutHint(QString& text, const QList<QKeySequence>& shortcuts, const QString& extra)
{
    // Without shortcuts the extra text is dropped too.
    if (shortcuts.isEmpty())
        return;
    QStringList texts;
    for (const QKeySequence& s : shortcuts)
        texts.append(s.toString(QKeySequence::NativeText));
    // Ctrl+C and Ctrl+Ins with the extra text "click" append " [Ctrl+C; Ctrl+Ins; click]", with
    // key names in the platform's notation.
    text += QStringLiteral(" [") + texts.join(QStringLiteral("; "));
    if (!extra.isEmpty())
        text += QStringLiteral("; ") + extra;
    text += QLatin1Char(']');
}

void addShortcutsToToolTip(QAction* action, const QString& extra, int maxCount)
{
    // The action serves as its own source; the longer overload suits an action that should show
    // another one's shortcuts.
    addShortcutsToToolTip(action, action, extra, maxCount);
}

QString keySequenceText(int modifiers)
{
    return VezEdaviv::modifierKeySequenceText(modifiers);
}
