#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>
#include <QWidgetAction>

class QListWidgetItem;
class QModelIndex;
class QToolBar;
class QVBoxLayout;

namespace VezEdaviv {

class TabbedMenu;

// The panel inside a panel menu: Return and Enter become onReturnKey(), the
// help key onHelp(); clicks on its background go nowhere; when shown it puts
// the focus on its focus widget (a tool bar row or a list).
class myActPanel : public QWidget
{
    Q_OBJECT
public:
    explicit myActPanel(QWidget* parent = nullptr);

    void setPanelFocusWidget(QWidget* w) { m_focusWidget = w; }
    QWidget* panelFocusWidget() const { return m_focusWidget; }
    // List items to centre and to make current when a list is the focus widget.
    void setCentredItem(QListWidgetItem* item) { m_centredItem = item; }
    void setCurrentItem(QListWidgetItem* item) { m_currentItem = item; }

signals:
    void onReturnKey();
    void onPopup();
    void onHelp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_focusWidget;
    QListWidgetItem* m_centredItem = nullptr;
    QListWidgetItem* m_currentItem = nullptr;
};

// The one action of a panel menu: carries the panel; its slots store the
// value chosen in the panel as data and trigger the action as a clicked menu
// entry does, closing the whole menu cascade.
class myWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    explicit myWidgetAction(QWidget* parent);
    myActPanel* panel() const { return m_panel; }

public slots:
    void onSelect(int value);
    void onSelect(const QModelIndex& idx);
    void onSelect(QListWidgetItem* item);
    void onSelectString(QListWidgetItem* item);
    void onSelectString(const QModelIndex& idx);
    void onChange(QListWidgetItem* item);
    void onButtonClicked();
    // Makes this action the active one of the outermost menu and presses
    // Return there.
    void trigger();

private:
    myActPanel* m_panel;
};

// The popup of a tool button: a TabbedMenu with one myWidgetAction whose
// panel has a vertical layout. Owns none of the Qt objects: the menu lives
// as long as its parent widget.
class PanelMenu
{
public:
    explicit PanelMenu(QWidget* parent);
    virtual ~PanelMenu();

    TabbedMenu* menu() const;
    myWidgetAction* action() const { return m_action; }
    QVBoxLayout* layout() const { return m_layout; }

private:
    QPointer<TabbedMenu> m_menu;
    myWidgetAction* m_action;
    QVBoxLayout* m_layout;
};

// A panel menu holding rows of tool bars into which buttons are placed.
class ButtonPanelMenu : public PanelMenu
{
public:
    ButtonPanelMenu(QWidget* parent, int rowCount);

    // Places w into a row; indices outside the rows are ignored. The first
    // button placed sets the icon size of all rows; a button's click stores
    // it as the action's data and triggers the action.
    void addWidget(QWidget* w, int row);
    // Keyboard focus entering the row lands on button.
    void setRowFocusProxy(QWidget* button, int row);
    const QVector<QToolBar*>& rows() const { return m_rows; }

private:
    QVector<QToolBar*> m_rows;
    bool m_iconSizeSet = false;
};

// Gives the tool buttons of w (w itself included) the hover state the cursor
// position asks for; they do not see the mouse while a popup holds it.
void syncToolButtonHover(QWidget* w);

} // namespace VezEdaviv
