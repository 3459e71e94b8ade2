#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class RecogDoc;

// The edit history of a transcription: its undo steps as a list, newest
// first, with the state before the first step at the bottom. A click on a
// row moves the document to that state; the two tool buttons go one step
// back or forward. Every move goes through the undo stack as undo and redo
// do. Modal; the history does not grow while it is open.
class OpProtocolDlg : public QDialog
{
    Q_OBJECT
public:
    OpProtocolDlg(RecogDoc* doc, QWidget* parent);
    ~OpProtocolDlg() override;

    // Moves the document to the state (0 .. step count).
    void goToIndex(int state);
    // Colours the rows and makes the current state's row current.
    void refresh();

    static const QColor& doneColor();
    static const QColor& undoneColor();

private slots:
    void on_buUndo_clicked();
    void on_buRedo_clicked();
    void on_listOps_currentRowChanged(int row);

private:
    void setupUi();
    void retranslateUi();
    void updateButtons();

    // The generated form.
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QListWidget* listOps = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* buUndo = nullptr;
    QToolButton* buRedo = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* buClose = nullptr;

    RecogDoc* m_doc;
    int m_count = 0;
};
