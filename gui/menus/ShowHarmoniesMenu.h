#pragma once

#include "document/RecogHarmonies.h"
#include "popup/PopupWidget.h"

#include <QPointer>

class HelpField;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class RecogDoc;
class RecogView;

// The harmony lane's popup of a transcription view: shown or not, and the
// notation of the chord names (German or international names; spelled to
// fit the key or always the simpler name). The notation belongs to the
// document and changes only as an undoable step. Usable only in the
// recognition modes.
class ShowHarmoniesMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit ShowHarmoniesMenu(QWidget* parent = nullptr);
    ~ShowHarmoniesMenu() override;

    void setView(RecogView* view);

private slots:
    void on_grpMain(bool bOn);
    void on_rbGerman();
    void on_rbInternat();
    void on_rbSimple();
    void on_rbCorrect();
    void changeDisplaySett(const RecogHarmoniesDisplaySett& sett);

private:
    void setupUi();
    void retranslateUi();
    RecogHarmoniesDisplaySett current() const;

    QGroupBox* m_grpMain = nullptr;
    QLabel* m_label = nullptr;
    QRadioButton* m_rbGerman = nullptr;
    QRadioButton* m_rbInternat = nullptr;
    QLabel* m_label3 = nullptr;
    HelpField* m_hfHarmonics = nullptr;
    QRadioButton* m_rbCorrect = nullptr;
    QRadioButton* m_rbSimple = nullptr;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
