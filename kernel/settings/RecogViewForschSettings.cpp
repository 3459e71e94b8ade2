/*
 * Unfolds the digit string of the raw-tone choice into rows of two flags; without a document just
 * the extra row remains.
 */
#include "settings/RecogViewForschSettings.h"

#include "document/RecogDoc.h"

QVector<QVector<bool>> RecogViewForschSettings::rawToneSelMatrix(const RecogDoc* doc) const
{
    const int rows = (doc ? doc->instrCount() : 0) + 1;
    QVector<QVector<bool>> matrix(rows, QVector<bool>(2, false));
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 2; ++col) {
            // With three instruments the extra row 3 reads characters 6 and 7.
            const int i = 2 * row + col;
            matrix[row][col] = i < rawToneSel.size() && rawToneSel.at(i) == QLatin1Char('1');
        }
    return matrix;
}
