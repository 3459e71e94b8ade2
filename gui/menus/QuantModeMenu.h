#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

class HelpField;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QVBoxLayout;
class RecogView;

namespace VezEdaviv {
class Switch;
}

// Popup of a transcription view's tone kind: whether the view edits, shows
// and plays the quantised or the unquantised tones, and whether an edit of
// one kind is carried over to the other. Both are view state; nothing here
// files an edit. Disabled while bound to no view.
class QuantModeMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit QuantModeMenu(QWidget* parent = nullptr);
    ~QuantModeMenu() override;

    // Binds the menu to the view (null unbinds) and shows its state.
    void setView(RecogView* view);
    RecogView* view() const { return m_view; }

private slots:
    void on_rbUnquant();
    void on_rbQuant();
    void on_chkSync(bool bOn);

private:
    struct Form
    {
        QVBoxLayout* verticalLayout_3 = nullptr;
        QHBoxLayout* horizontalLayout = nullptr;
        QGroupBox* groupBox = nullptr;
        QVBoxLayout* layoutQuant = nullptr;
        QRadioButton* rbUnquant = nullptr;
        QRadioButton* rbQuant = nullptr;
        QVBoxLayout* verticalLayout = nullptr;
        HelpField* hfMode = nullptr;
        QHBoxLayout* horizontalLayout_2 = nullptr;
        VezEdaviv::Switch* chkSync = nullptr;
        HelpField* hfSync = nullptr;
    };
    void setupUi();
    void retranslateUi();
    void setQuantised(bool quantised);

    Form m_form;
    QPointer<RecogView> m_view;
};
