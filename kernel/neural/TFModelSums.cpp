/*
 * Keeps the table of known SHA-256 sums and answers whether given bytes fit a file name; the
 * shipped table is built from the generated array on first use and then kept.
 */
#include "neural/TFModelSums.h"

#include <QCryptographicHash>

// Generated at build time from models/ (cmake/ModelSums.cmake).
struct TFModelSumEntry
{
    const char* fileName;
    const char* sha256;
};
extern const TFModelSumEntry tfModelSumsShipped[];
extern const int tfModelSumsShippedCount;

const TFModelSums& TFModelSums::shipped()
{
    static const TFModelSums sums = [] {
        TFModelSums s;
        for (int i = 0; i < tfModelSumsShippedCount; ++i)
            s.add(QString::fromUtf8(tfModelSumsShipped[i].fileName), QByteArray(tfModelSumsShipped[i].sha256));
        return s;
    }();
    return sums;
}

void TFModelSums::add(const QString& fileName, const QByteArray& sha256Hex)
{
    m_sums.insert(fileName, sha256Hex.toLower());
}

bool TFModelSums::matches(const QString& fileName, const QByteArray& bytes) const
{
    const auto it = m_sums.constFind(fileName);
    // An unknown name gives false, not an error. toHex writes lowercase digits, which is why add
    // lowers its sums.
    return it != m_sums.constEnd()
           && QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == it.value();
}
