#pragma once

#include "popup/PopupWidget.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QSpinBox;
class RecogDoc;
class RecogView;

// The time-signature popup of the score signature strip: numerator and
// denominator of the beat table's time signature; each change is one undo
// step "Takt" and the popup stays open.
class MusicTimeMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit MusicTimeMenu(QWidget* parent = nullptr);
    ~MusicTimeMenu() override;

    // Binds the popup to a view and shows its time signature (files nothing).
    void setView(RecogView* view);

    QSpinBox* numeratorBox() const;
    QComboBox* denominatorBox() const;

public slots:
    void on_spTimeNum();
    void on_cbTimeDenom();

private:
    void fileTime();

    struct Form;
    std::unique_ptr<Form> m_form;
    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
};
