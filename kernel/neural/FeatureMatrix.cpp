/*
 * Allocates a zeroed matrix stored row by row and writes it to a small versioned binary file.
 */
#include "neural/FeatureMatrix.h"

#include "serializer/CSerializer.h"

#include <QDataStream>
#include <QSaveFile>

#include <algorithm>

// The size of m_data relies on m_rows and m_cols being declared before it in the class, because
// members are initialised in declaration order.
FeatureMatrix::FeatureMatrix(const QString& name, int cols, int minPitch, int maxPitch)
    : m_name(name)
    , m_cols(std::max(0, cols))
    , m_minPitch(minPitch)
    , m_maxPitch(maxPitch)
    , m_rows(std::max(0, maxPitch - minPitch + 1))
    , m_data(size_t(m_rows) * size_t(m_cols), 0.0f)
{
}

bool FeatureMatrix::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&file);
    CSerializer ser(stream, true, true);
    int version = 1;
    // Copies, because the serializer takes references and this method is const.
    int cols = m_cols;
    int minPitch = m_minPitch;
    int maxPitch = m_maxPitch;
    ser.serVersion(version);
    ser.serInt32(cols);
    ser.serInt32(minPitch);
    ser.serInt32(maxPitch);
    for (float v : m_data)
        ser.serFloat(v);
    // The commit runs only after a good stream; otherwise QSaveFile discards its temporary file
    // and an existing target stays as it was.
    return ser.isStreamOk() && file.commit();
}
