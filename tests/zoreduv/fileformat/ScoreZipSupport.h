#pragma once

// Score files and packages as zip archives in the tests: one entry read back,
// an archive written from its entries.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace scorezip {

// The content of entry name of the archive at path; empty when the archive
// does not open or has no such entry.
QByteArray entry(const QString& path, const QString& name);

// Writes the archive at path with the entries in order, each (name, content);
// false when any step fails.
bool write(const QString& path, const QList<QPair<QString, QByteArray>>& entries);

} // namespace scorezip
