#pragma once

#include <QSpinBox>

namespace VezEdaviv {

// Spin box with a second value interface (value3, setValue3,
// si_value3Changed) for the widget-to-data binder. In special-value mode the
// minimum stands for the record's special value.
class QSpinBoxX : public QSpinBox
{
    Q_OBJECT
public:
    explicit QSpinBoxX(QWidget* parent = nullptr);

    bool specialMode() const { return m_bSpecialMode; }
    void setSpecialMode(bool on) { m_bSpecialMode = on; }
    int specialValue() const { return m_specialValue; }
    void setSpecialValue(int value) { m_specialValue = value; }

    // The value, or specialValue while the box stands at its minimum in
    // special-value mode.
    int value3() const;
    // specialValue (in special-value mode) stores the minimum; any other
    // value is stored as it is.
    void setValue3(int value);

signals:
    void si_value3Changed(int nValue);

protected slots:
    void on_valueChanged(int nValue);

private:
    bool m_bSpecialMode = false;
    int m_specialValue = 0;
};

} // namespace VezEdaviv
