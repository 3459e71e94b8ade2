#pragma once

#include "buttons/DblToolButton.h"

#include <QPointer>
#include <QProxyStyle>

class QAction;
class QStyleOptionMenuItem;

namespace VezEdaviv {

// The style every myToolButton gets: one per application object, a proxy of
// the application style owned by the application object.
class myToolButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    myToolButtonStyle();
    static myToolButtonStyle* instance();

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override;
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, const QPoint& pos,
                                     const QWidget* widget) const override;
};

// The tool button of symbol choices: opens its popup in place, moves the
// keyboard focus through grids and tool bar rows, lies in a vertical tool
// bar with its drop-down part below the icon, and can look like a menu item.
class myToolButton : public DblToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool hideDropdownArrow READ hideDropdownArrow WRITE setHideDropdownArrow)
public:
    explicit myToolButton(QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    bool hideDropdownArrow() const { return m_hideDropdownArrow; }
    void setHideDropdownArrow(bool hide) { m_hideDropdownArrow = hide; }
    void setAutoPopup(bool on) { m_autoPopup = on; }
    void setFocusOnHover(bool on) { m_focusOnHover = on; }
    void setMenuItemLook(bool on) { m_menuItemLook = on; }
    void setMenuAbove(bool on) { m_menuAbove = on; }
    void setMenuRightAligned(bool on) { m_menuRightAligned = on; }
    void setCentredLabel(bool on) { m_centredLabel = on; }
    // The action updateButtonStatusFromAction() copies from; not owned.
    void setAction(QAction* action) { m_action = action; }
    QAction* action() const { return m_action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Before a hover or keyboard opening; clearing proceed keeps the menu shut.
    void si_menuPoppingUp(bool& proceed);

public slots:
    void openPopupMenu();
    void closePopupMenu();
    void updateButtonStatusFromAction();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void computeOrientation();
    void setAnchorEdges();
    void initMenuItemOption(QStyleOptionMenuItem* option) const;
    bool moveFocusInGrid(int key);
    bool moveFocusInChain(int key);
    bool moveFocusAmongSiblings(int key);

    Qt::Orientation m_orientation = Qt::Horizontal;
    bool m_hideDropdownArrow = false;
    bool m_autoPopup = false;
    bool m_focusOnHover = false;
    bool m_menuItemLook = false;
    bool m_menuAbove = false;
    bool m_menuRightAligned = false;
    bool m_centredLabel = false;
    QPointer<QAction> m_action;
};

} // namespace VezEdaviv
