#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPair>
#include <QSize>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;

namespace VezEdaviv {

class ButtonPanelMenu;
class myToolButton;
class widgetnotelines;

// A clef icon as paintClefIcon makes it.
struct ClefIcon
{
    QIcon icon;
    QPixmap pixmap;  // the icon's picture, at the device pixel ratio asked for
    QSize size;      // logical size
    QString toolTip; // the clef's name for icons with staff, else empty
};

// The clef chooser: the chosen clef on a small staff with its name below,
// and three drop-down buttons that change the clef's form, line and octave.
// The clef tool bar (makeClefToolbar) offers the common clefs as one-click
// buttons and stays in step with a chooser it drives.
class widgetClefEdit : public QWidget
{
    Q_OBJECT
public:
    // layout 0, 1 or 2 (2: flat group boxes "Vorschau" and "Details").
    explicit widgetClefEdit(QWidget* parent = nullptr, int layout = 0);
    ~widgetClefEdit() override;

    // Shows code; not temporary: emits both si_clefChanged signals, else
    // only the two-argument one.
    void setClef(quint8 code, bool temporary = false);
    // The stored (not temporary) clef.
    quint8 clef() const { return m_clef; }
    quint8 temporaryClef() const { return m_temporaryClef; }
    bool temporaryShown() const { return m_temporaryShown; }

    widgetnotelines* staffView() const { return m_staffView; }
    QToolButton* partButton(int part) const { return m_partButtons[part]; }
    myToolButton* choiceButton(int part, int index) const { return m_clefButtons[part][index]; }
    ButtonPanelMenu* partMenu(int part) const { return m_partMenus[part].get(); }
    QLabel* nameLabel() const { return m_nameLabel; }
    QCheckBox* invisibleBox() const { return m_invisibleBox; }
    QButtonGroup* toolbarGroup() const { return m_toolbarGroup; }
    QButtonGroup* moreGroup() const { return m_moreGroup; }

    // The clef tool bar; with groups (an out pair) its buttons are checkable
    // and grouped by code; with a chooser they drive it.
    static QToolBar* makeClefToolbar(QWidget* parent, widgetClefEdit* chooser,
                                     QPair<QButtonGroup*, QButtonGroup*>* groups);
    static myToolButton* makeClefButton(quint8 code, bool large, bool staff, QWidget* parent);
    static QGroupBox* makeClefHeaderBox(QWidget* parent);
    // The icon of a clef code at a device pixel ratio (0: the application's).
    static ClefIcon paintClefIcon(quint8 code, bool large, bool staff, qreal ratio = 0);

    static const quint8 toolbarClefs[7];
    static const quint8 moreClefs[8];

signals:
    void si_clefChanged(int code);
    void si_clefChanged(int code, int invisible);
    void si_clefDoubleClicked();

public slots:
    void setClefFromAction();
    void setTemporaryClefFromAction();
    void setTemporaryClefFromButton();
    void hideTemporaryClef();
    void setClefFromButton();
    void setClefFormFromButton();
    void setClefOctFromButton();
    void setClefPosFromButton();
    void acceptSelectedClef();
    void chkInvisible_stateChanged(int state);

private:
    static int senderCode(QObject* sender);
    void setGroups(QButtonGroup* toolbarGroup, QButtonGroup* moreGroup);

    widgetnotelines* m_staffView = nullptr;
    QToolButton* m_partButtons[3] = {};
    myToolButton* m_clefButtons[3][5] = {};
    std::unique_ptr<ButtonPanelMenu> m_partMenus[3];
    QButtonGroup* m_partGroups[3] = {};
    QButtonGroup* m_toolbarGroup = nullptr;
    QButtonGroup* m_moreGroup = nullptr;
    QLabel* m_nameLabel = nullptr;
    QCheckBox* m_invisibleBox = nullptr;
    quint8 m_clef = 0;
    quint8 m_temporaryClef = 0;
    bool m_temporaryShown = false;
};

} // namespace VezEdaviv
