#pragma once

#include <QDialog>

class HelpField;
class QLabel;
class QPushButton;

// The welcome hint shown after start-up while the tones do not sound from
// the recommended default soundfont: recommends it and asks whether to use
// it now, to be reminded later or never to be asked again. It only presents
// the texts; the exit code is the answer (the caller acts on it).
class SoundfontHintDlg : public QDialog
{
    Q_OBJECT
public:
    // Exit codes (those of the standard yes, no and cancel buttons).
    enum Answer { AnswerYes = 0x4000, AnswerNo = 0x10000, AnswerLater = 0x400000 };

    explicit SoundfontHintDlg(QWidget* parent = nullptr);
    ~SoundfontHintDlg() override;

    QLabel* infoLabel() const { return m_lbInfo; }
    HelpField* helpField() const { return m_hfInfo; }

public slots:
    // Escape and the window's close button answer "later".
    void reject() override;
    void on_buYes_clicked();
    void on_buCancel_clicked();
    void on_buNo_clicked();

private:
    void setupUi();
    void retranslateUi();

    QLabel* m_label = nullptr;
    QLabel* m_lbInfo = nullptr;
    HelpField* m_hfInfo = nullptr;
    QPushButton* m_buYes = nullptr;
    QPushButton* m_buCancel = nullptr;
    QPushButton* m_buNo = nullptr;
};
