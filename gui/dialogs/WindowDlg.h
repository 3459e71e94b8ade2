/*
 * Declares a dialog around a list of document windows, in which windowOf() leads from a list item
 * to its QMdiSubWindow. The manager is held as a plain pointer, so nothing here notices its
 * deletion.
 */
#pragma once

#include <QDialog>

class GuiDocManager;
class QListWidget;
class QListWidgetItem;
class QMdiSubWindow;
class QPushButton;

// Lists every document window; activates one, saves or closes several.
class WindowDlg : public QDialog
{
    Q_OBJECT
public:
    WindowDlg(GuiDocManager* manager, QWidget* parent = nullptr);
    ~WindowDlg() override;

    QListWidget* list() const { return m_listWnd; }
    QPushButton* actButton() const { return m_buAct; }
    QPushButton* saveButton() const { return m_buSave; }
    QPushButton* closeButton() const { return m_buWndClose; }

public slots:
    // These names have the on_object_signal form that QMetaObject::connectSlotsByName() matches,
    // so renaming one would silently cut a connection made that way.
    void on_buAct_clicked();
    void on_buSave_clicked();
    void on_buWndClose_clicked();
    void on_listWnd_itemDoubleClicked(QListWidgetItem* item);
    void on_listWnd_itemSelectionChanged();

private:
    QMdiSubWindow* windowOf(QListWidgetItem* item) const;
    void updateTexts();
    void selectCurrent();
    void updateButtons();

    GuiDocManager* m_manager;
    QListWidget* m_listWnd = nullptr;
    QPushButton* m_buAct = nullptr;
    QPushButton* m_buSave = nullptr;
    QPushButton* m_buWndClose = nullptr;
    QPushButton* m_buFinished = nullptr;
};
