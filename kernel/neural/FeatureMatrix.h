#pragma once

#include <QString>

#include <vector>

// A named float matrix over a pitch range (one row per MIDI pitch from
// minPitch to maxPitch) and the time samples of the tone recognition (one
// column per sample): the network input features and the onset network's
// results ("onset", "on").
class FeatureMatrix
{
public:
    // rows = maxPitch - minPitch + 1 (0 when negative); every cell 0.
    FeatureMatrix(const QString& name, int cols, int minPitch, int maxPitch);

    const QString& name() const { return m_name; }
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    int minPitch() const { return m_minPitch; }
    int maxPitch() const { return m_maxPitch; }

    // Cell (row, col); no range check beyond the vector's own.
    float value(int row, int col) const { return m_data[size_t(row) * size_t(m_cols) + size_t(col)]; }
    void setValue(int row, int col, float v) { m_data[size_t(row) * size_t(m_cols) + size_t(col)] = v; }
    // The cells of one row, in time order.
    const float* row(int r) const { return m_data.data() + size_t(r) * size_t(m_cols); }
    float* row(int r) { return m_data.data() + size_t(r) * size_t(m_cols); }

    // Writes the matrix file (little-endian): version 1, cols, minPitch,
    // maxPitch as 32-bit integers, then the rows in order, each in time
    // order, as 32-bit floats. Written beside the path and moved over it when
    // complete; false when it cannot be written.
    bool save(const QString& path) const;

private:
    QString m_name;
    int m_cols = 0;
    int m_minPitch = 0;
    int m_maxPitch = -1;
    int m_rows = 0;
    std::vector<float> m_data;
};
