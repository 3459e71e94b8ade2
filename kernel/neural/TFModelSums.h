#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// SHA-256 sums of enciphered model files, by file name ("<network>_0.bin").
// The sums of the files shipped in the tree's models/ folder are generated
// at build time and compiled in (shipped()); a model file is checked against
// them before it is deciphered and loaded.
class TFModelSums
{
public:
    // The compiled-in sums of the shipped model files.
    static const TFModelSums& shipped();

    void add(const QString& fileName, const QByteArray& sha256Hex);
    bool contains(const QString& fileName) const { return m_sums.contains(fileName); }
    // Whether the bytes' SHA-256 sum is the one known for the file name.
    bool matches(const QString& fileName, const QByteArray& bytes) const;

private:
    QHash<QString, QByteArray> m_sums; // lowercase hexadecimal
};
