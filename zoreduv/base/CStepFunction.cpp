/*
 * Stores the breakpoints sorted in m_x and one value per interval in m_values, so m_x has one
 * entry more. maxWith and minWith hand a per-value operation to apply, which clamps the range to
 * the domain, lets split cut it at both ends and rewrites the intervals between. The cuts stay
 * until simplify merges equal neighbours.
 */
#include "base/CStepFunction.h"

#include "base/ZoreduvTools.h"

#include <algorithm>

CStepFunction::CStepFunction()
    : m_x{ 0.0, 1.0 }, m_values{ 0.0 }
{
}

void CStepFunction::reset(double x0, double x1, double value)
{
    if (!(x0 < x1))
        Zoreduv_Tools_ERR(QStringLiteral("CStepFunction::reset - Invalid x range"));
    m_x.assign({ x0, x1 });
    m_values.assign(1, value);
}

int CStepFunction::split(double x, double value)
{
    const auto it = std::lower_bound(m_x.begin(), m_x.end(), x);
    const size_t k = static_cast<size_t>(it - m_x.begin());
    if (it != m_x.end() && *it == x)
        return static_cast<int>(k);
    m_x.insert(it, x);
    if (k == 0) {
        m_values.insert(m_values.begin(), value);
    } else if (k == m_x.size() - 1) {
        m_values.push_back(value);
    } else {
        // Interval k - 1 contained x: both halves keep its value.
        m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(k), m_values[k - 1]);
    }
    return static_cast<int>(k);
}

template <typename Op>
void CStepFunction::apply(double a, double b, Op op)
{
    a = std::max(a, m_x.front());
    b = std::min(b, m_x.back());
    if (!(a < b))
        return;
    // Cutting a first is fine: b lies to its right, so the second insertion cannot shift first.
    // Both are clamped to the domain, so the 0.0 is never stored.
    const int first = split(a, 0.0);
    const int last = split(b, 0.0);
    for (int i = first; i < last; ++i)
        m_values[static_cast<size_t>(i)] = op(m_values[static_cast<size_t>(i)]);
}

void CStepFunction::maxWith(double a, double b, double c)
{
    apply(a, b, [c](double v) { return std::max(v, c); });
}

void CStepFunction::minWith(double a, double b, double c)
{
    apply(a, b, [c](double v) { return std::min(v, c); });
}

void CStepFunction::simplify()
{
    size_t j = 0;
    while (j + 1 < m_values.size()) {
        // j stays put after a merge, so a run such as 2, 2, 2 collapses fully.
        if (m_values[j] == m_values[j + 1]) {
            m_x.erase(m_x.begin() + static_cast<std::ptrdiff_t>(j + 1));
            m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(j + 1));
        } else {
            ++j;
        }
    }
}
