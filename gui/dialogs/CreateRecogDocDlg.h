#pragma once

#include <QDialog>

class HelpField;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecogAudioSource;

// "Neues Projekt aus Audio-Datei": the time range, the kind of recording and
// the recognition method of a new project, written into the document's
// audio source record. Cancel clears the record's valid flag. The title
// names the record's audio file when it has one.
class CreateRecogDocDlg : public QDialog
{
    Q_OBJECT
public:
    CreateRecogDocDlg(RecogAudioSource& info, QWidget* parent = nullptr);
    ~CreateRecogDocDlg() override;

    // The form, for the tests.
    QRadioButton* rbAreaComplete = nullptr;
    QRadioButton* rbAreaSection = nullptr;
    QLineEdit* edAreaTime0 = nullptr;
    QLineEdit* edAreaTime1 = nullptr;
    QRadioButton* rbInstrOnlyPiano = nullptr;
    QRadioButton* rbInstrClassic = nullptr;
    QRadioButton* rbInstrPopWithoutSinging = nullptr;
    QRadioButton* rbInstrPopWithSinging = nullptr;
    QGroupBox* grpDocVers = nullptr;
    QComboBox* cbDocVers = nullptr;
    QDialogButtonBox* buBox = nullptr;
    QPushButton* buMore = nullptr;

public slots:
    void updateInfo();
    void reject() override;
    void on_help();
    void on_buMore();

private:
    void buildForm();

    RecogAudioSource& m_info;
    bool m_showMore = false;
    HelpField* m_hfInstrOnlyPiano = nullptr;
    HelpField* m_hfInstrClassic = nullptr;
    HelpField* m_hfInstrPop = nullptr;
    HelpField* m_hfDocVers = nullptr;
};
