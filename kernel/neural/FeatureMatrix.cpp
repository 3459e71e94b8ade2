#include "neural/FeatureMatrix.h"

#include <algorithm>

FeatureMatrix::FeatureMatrix(const QString& name, int cols, int minPitch, int maxPitch)
    : m_name(name)
    , m_cols(std::max(0, cols))
    , m_minPitch(minPitch)
    , m_maxPitch(maxPitch)
    , m_rows(std::max(0, maxPitch - minPitch + 1))
    , m_data(size_t(m_rows) * size_t(m_cols), 0.0f)
{
}
