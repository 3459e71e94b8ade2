#pragma once

#include <QDoubleSpinBox>

#include <limits>

namespace VezEdaviv {

// Double spin box that shows its stored value multiplied by a display factor
// (a record keeps 1/100 mm, the user edits mm), with a second value interface
// (value3, setValue3, si_value3Changed) for the widget-to-data binder. In
// special-value mode the range [minimum, minimum + 1) stands for the record's
// special value and shows as an empty field; steps never enter that range.
class QDoubleSpinBoxX : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit QDoubleSpinBoxX(QWidget* parent = nullptr, double factor = 1.0);
    ~QDoubleSpinBoxX() override;

    double factor() const { return m_factor; }
    // Also sets the single step to 1 / factor; a new factor shows the value anew.
    void setFactor(double factor);

    bool specialMode() const { return m_bSpecialMode; }
    void setSpecialMode(bool on);
    double specialValue() const { return m_specialValue; }
    void setSpecialValue(double value) { m_specialValue = value; }
    double jumpValue() const { return m_jumpValue; }
    void setJumpValue(double value) { m_jumpValue = value; }

    // The value, or specialValue while the stored value counts as special.
    double value3() const;
    // specialValue (in special-value mode) stores the minimum; any other
    // value is stored as it is.
    void setValue3(double value);

    QValidator::State validate(QString& text, int& pos) const override;
    void stepBy(int steps) override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    StepEnabled stepEnabled() const override;

signals:
    void si_value3Changed(double value);

protected slots:
    void on_valueChanged(double value);

private:
    bool isSpecial(double value) const;
    // The text without prefix, suffix, blanks and group separators.
    QString bareText(const QString& text) const;

    double m_factor = 1.0;
    bool m_bSpecialMode = false;
    double m_specialValue = std::numeric_limits<double>::min();
    double m_jumpValue = 0.0;
};

} // namespace VezEdaviv
