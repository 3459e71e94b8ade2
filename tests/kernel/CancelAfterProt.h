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
