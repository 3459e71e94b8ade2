#pragma once

#include "backgrwork/CBackgrWorkProt.h"

#include <vector>

// A progress protocol for tests: records every reported value, accepts the
// first `accepted` reports and cancels from then on (0 cancels at once).
class CancelAfterProt : public CBackgrWorkProt
{
public:
    explicit CancelAfterProt(int accepted) : m_accepted(accepted) {}
    bool progress(double x) override
    {
        values.push_back(x);
        return int(values.size()) <= m_accepted;
    }
    std::vector<double> values;

private:
    int m_accepted;
};

// A progress protocol for work that splits the whole bar into `count` equal
// steps (CBackgrWorkProt::setStepRange over 0 .. 1): records every reported
// value and cancels every report made once the work has set its range to step
// `step` or a later one (0 cancels at once, `count` never). It goes by the
// range the work has reached, not by the number of reports, which depends on
// how fast the work runs.
class CancelAtStepProt : public CBackgrWorkProt
{
public:
    CancelAtStepProt(int step, int count) : m_cancelFrom(double(step) / count) {}
    bool progress(double x) override
    {
        values.push_back(x);
        return m_from < m_cancelFrom;
    }
    std::vector<double> values;

private:
    double m_cancelFrom;
};
