#pragma once

#include <QComboBox>

namespace VezEdaviv {

// Editable combo box beside a slider of milliseconds: setValue shows the
// slider's value as "<n> ms".
class QSliderComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QSliderComboBox(QWidget* parent = nullptr);

public slots:
    void setValue(int val);
};

} // namespace VezEdaviv
