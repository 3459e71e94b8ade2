/*
 * Keeps a stored value apart from the number shown, which is the stored value times a factor. Text
 * is made by textFromValue and read back by validate and valueFromText, both through bareText, so
 * the three must agree on the factor and on empty text. In special mode isSpecial decides for all
 * of them whether a stored value shows as empty and is reported as the special value. Each
 * valueChanged is passed on as si_value3Changed in that translated form.
 */
#include "spinbox/QDoubleSpinBoxX.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

QDoubleSpinBoxX::QDoubleSpinBoxX(QWidget* parent, double factor)
    : QDoubleSpinBox(parent)
    , m_factor(factor)
{
    setSingleStep(1.0 / m_factor);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &QDoubleSpinBoxX::on_valueChanged);
}

QDoubleSpinBoxX::~QDoubleSpinBoxX() = default;

// The factor must not be zero, as the step and the text conversion divide by it. A step of 1 /
// factor moves the shown number by 1: factor 0.01 gives steps of 100 stored units.
void QDoubleSpinBoxX::setFactor(double factor)
{
    const bool changed = factor != m_factor;
    m_factor = factor;
    setSingleStep(1.0 / factor);
    if (!changed)
        return;
    // Changing the suffix makes the box render its text again.
    const QString present = suffix();
    setSuffix(present + QLatin1Char('X'));
    setSuffix(present);
    update();
}

void QDoubleSpinBoxX::setSpecialMode(bool on)
{
    // Adding a character to the suffix and taking it off again renders the text anew, so a value
    // in the special range turns empty or visible at once.
    m_bSpecialMode = on;
    setSuffix(suffix() + QLatin1Char('X'));
    setSuffix(suffix().chopped(1));
}

// The range is a whole unit wide: with minimum -1, both -1 and -0.5 are special and 0 is not.
bool QDoubleSpinBoxX::isSpecial(double value) const
{
    return m_bSpecialMode && value < minimum() + 1.0;
}

double QDoubleSpinBoxX::value3() const
{
    return isSpecial(value()) ? m_specialValue : value();
}

void QDoubleSpinBoxX::setValue3(double value)
{
    if (m_bSpecialMode && value == m_specialValue)
        setValue(minimum());
    else
        setValue(value);
}

void QDoubleSpinBoxX::on_valueChanged(double value)
{
    emit si_value3Changed(isSpecial(value) ? m_specialValue : value);
}

QString QDoubleSpinBoxX::textFromValue(double value) const
{
    if (isSpecial(value))
        return QString();
    return QDoubleSpinBox::textFromValue(value * m_factor);
}

// With factor 0.01 the text 12.5 becomes 1250, held within the range. Unreadable text keeps the
// present value.
double QDoubleSpinBoxX::valueFromText(const QString& text) const
{
    const QString bare = bareText(text);
    if (m_bSpecialMode && bare.isEmpty())
        return minimum();
    bool ok = false;
    const double shown = locale().toDouble(bare, &ok);
    if (!ok)
        return value();
    return std::max(minimum(), std::min(maximum(), shown / m_factor));
}

// Prefix and suffix go before the trimming, because they may hold blanks of their own, as in a
// suffix that starts with one.
QString QDoubleSpinBoxX::bareText(const QString& text) const
{
    QString bare = text;
    if (!prefix().isEmpty() && bare.startsWith(prefix()))
        bare.remove(0, prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    bare = bare.trimmed();
    bare.remove(locale().groupSeparator());
    return bare;
}

QValidator::State QDoubleSpinBoxX::validate(QString& text, int& pos) const
{
    const QString bare = bareText(text);
    if (bare.isEmpty()) {
        if (m_bSpecialMode) {
            pos = 0;
            return QValidator::Acceptable;
        }
        return QValidator::Intermediate;
    }
    // The text shows value × factor, so the number is checked against the
    // shown range, not the stored one.
    const QLocale loc = locale();
    const QString sign = QString(loc.negativeSign()) + loc.positiveSign();
    // A lone sign is the start of a number, not yet an error.
    if (bare.size() == 1 && sign.contains(bare.at(0)))
        return QValidator::Intermediate;
    const int point = bare.indexOf(loc.decimalPoint());
    if (point >= 0 && bare.size() - point - 1 > decimals())
        return QValidator::Invalid;
    bool ok = false;
    double shown = loc.toDouble(bare, &ok);
    // A number still ending in its decimal point, such as "12.", is tried again without the point.
    if (!ok && point == bare.size() - 1)
        shown = loc.toDouble(bare.left(point), &ok);
    if (!ok)
        return QValidator::Invalid;
    const double stored = shown / m_factor;
    // Half a unit of the last shown decimal as tolerance for the division.
    const double tolerance = 0.5 * std::pow(10.0, -decimals()) / std::abs(m_factor);
    // With 2 decimals and factor 0.01 the tolerance is 0.5 stored units. A number out of range is
    // only Intermediate, so that typing can go on: 1 may become 15 where the minimum is 10.
    if (stored < minimum() - tolerance || stored > maximum() + tolerance)
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled QDoubleSpinBoxX::stepEnabled() const
{
    StepEnabled flags = QDoubleSpinBox::stepEnabled();
    if (!m_bSpecialMode)
        return flags;
    // Either direction leaves the special value, through the jump in stepBy.
    if (isSpecial(value()))
        return StepUpEnabled | StepDownEnabled;
    if (!wrapping() && value3() == minimum() + 1.0)
        flags &= ~StepDownEnabled;
    return flags;
}

void QDoubleSpinBoxX::stepBy(int steps)
{
    if (!m_bSpecialMode) {
        QDoubleSpinBox::stepBy(steps);
        return;
    }
    if (steps == 0)
        return;
    if (isSpecial(value())) {
        // The jump ignores the direction and number of steps; clamping to minimum + 1 keeps it out
        // of the special range.
        setValue(std::max(minimum() + 1.0, std::min(maximum(), m_jumpValue)));
        return;
    }
    const double before = value();
    // The base step may land in the special range for a moment. Signals stay blocked until that is
    // corrected, then one valueChanged reports the final value.
    const bool signalsWereBlocked = blockSignals(true);
    QDoubleSpinBox::stepBy(steps);
    // With range 0 to 10, a step of 1 down from 1.5 gives 0.5, which becomes 1, or 10 when
    // wrapping.
    if (isSpecial(value()))
        setValue(wrapping() && steps < 0 ? maximum() : minimum() + 1.0);
    blockSignals(signalsWereBlocked);
    if (value() != before)
        emit valueChanged(value());
}

} // namespace VezEdaviv
