#pragma once

// The graphical half of the program's shared tools unit: the same message
// boxes, remembered file-dialog folders, tool-bar menus and shortcut tool tips
// for every dialog, and short forms for combo boxes, actions, dynamic style
// properties and scroll positions. GUI thread only.

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QAbstractScrollArea;
class QAction;
class QCheckBox;
class QComboBox;
class QIcon;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStandardItem;
class QToolBar;
class QWidget;

// ---------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------

// A modal box with that parent and icon; returns the button that closed it.
// With an empty title the text becomes the window title and infoText the
// message. Save and Discard are labelled "&Speichern" / "&Verwerfen"
// (context "Tools_msgBoxHelper"). A given check box is taken over by the box.
int msgBoxHelper(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 const QString& infoText = QString(), QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                 QCheckBox* checkBox = nullptr);

int showCritical(QWidget* parent, const QString& title, const QString& text, const QString& infoText = QString(),
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QCheckBox* checkBox = nullptr);
int showInformation(QWidget* parent, const QString& title, const QString& text, const QString& infoText = QString(),
                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QCheckBox* checkBox = nullptr);
int showQuestion(QWidget* parent, const QString& title, const QString& text, const QString& infoText = QString(),
                 QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QCheckBox* checkBox = nullptr);
int showWarning(QWidget* parent, const QString& title, const QString& text, const QString& infoText = QString(),
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, QCheckBox* checkBox = nullptr);

// ---------------------------------------------------------------------------
// File dialogs
// ---------------------------------------------------------------------------

// The start folder of both file dialogs: an absolute fileName unchanged;
// otherwise the folder stored under settingsKey (defaultDir when none; also
// defaultDir when the stored folder no longer exists and defaultDir is not
// "."), followed by "/" and a relative fileName.
QString fileDlgStartPath(const QString& fileName, const QString& settingsKey, const QString& defaultDir);

// The filter entry (of filter, split at ";;") to preselect for fileName: the
// first that contains "*." and fileName's suffix, case-insensitively; empty
// when there is none or fileName has no suffix.
QString fileDlgFilterForSuffix(const QString& fileName, const QString& filter);

// Open and save dialogs that remember the folder of the chosen file in the
// application's settings under settingsKey (for example
// "app/lastFileDlgDocDir"). Empty when the user cancelled.
QString openFileDlg(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                    const QString& settingsKey, const QString& defaultDir = QString(),
                    QString* selectedFilter = nullptr);
QString saveFileDlg(QWidget* parent, const QString& caption, const QString& fileName, const QString& filter,
                    const QString& settingsKey, const QString& defaultDir = QString(),
                    QString* selectedFilter = nullptr);

// ---------------------------------------------------------------------------
// Menus, windows and widgets
// ---------------------------------------------------------------------------

// Runs the menu below (or above) the anchor; null without showing anything
// when the last menu shown here closed less than 0.2 s ago (the click that
// closed a drop-down menu on its button must not open it again).
QAction* execMenu(QWidget* anchor, QMenu* menu, bool below = true, int offset = 0);

void setContextHelpButton(QWidget* window);
void removeContextHelpButton(QWidget* window);
void repolish(QWidget* widget, bool recursive = false);
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value, bool recursive = false);
void setBackgroundStyle(QWidget* widget, const QColor& color);
void setColorStyle(QWidget* widget, const QColor& color);
void setToolBarWidgetVisible(QWidget* widget, bool visible);
QPoint clampToScreen(QPoint pos, QSize size, QWidget* widget);
QRect scaleRect(const QRect& rect, double factor);
QSize iconFitSize(const QIcon& icon, const QSize& maximum);
void sendMouseMoveAtCursor(QWidget* widget);
// Both scroll bars to the point plus their minimum.
void setScrollPos(QAbstractScrollArea* area, const QPoint& pos);
Qt::KeyboardModifiers queryKeyboardModifiers();

// ---------------------------------------------------------------------------
// Combo boxes, buttons and lists
// ---------------------------------------------------------------------------

QVariant getComboData(QComboBox* combo, const QVariant& fallback = QVariant(), int role = Qt::UserRole);
void selectComboData(QComboBox* combo, const QVariant& data, bool noneIfMissing = false, int role = Qt::UserRole);
void selectComboDataSilent(QComboBox* combo, const QVariant& data, bool noneIfMissing = false,
                           int role = Qt::UserRole);
// The item of that row; the combo box's model must be a QStandardItemModel.
QStandardItem* comboItem(QComboBox* combo, int row);
void addComboSeparator(QComboBox* combo);
void setCheckedSilent(QAbstractButton* button, bool checked);
QList<QListWidgetItem*> selectedItems(QListWidget* list);

// ---------------------------------------------------------------------------
// Actions, tool bars and shortcuts
// ---------------------------------------------------------------------------

// buttonStyle / autoRepeat -1: left as they are.
void addToolBarAction(QToolBar* toolBar, QAction* action, int buttonStyle = -1, int autoRepeat = -1);
void triggerIfEnabled(QAction* action);
// Appends " [shortcuts; extra]" to the tool tip when the action has shortcuts
// (the first maxCount when maxCount >= 0).
void addShortcutsToToolTip(QAction* action, const QString& extra = QString(), int maxCount = -1);
void addShortcutsToToolTip(QAction* action, QAction* source, const QString& extra = QString(), int maxCount = -1);
// Appends " [shortcuts; extra]" to text (the shortcuts in their native text,
// joined by "; "; "; extra" only when extra is not empty); nothing when the
// list is empty.
void appendShortcutHint(QString& text, const QList<QKeySequence>& shortcuts, const QString& extra = QString());
// The native name of the modifier keys ("Ctrl" for Qt::ControlModifier here).
QString keySequenceText(int modifiers);
