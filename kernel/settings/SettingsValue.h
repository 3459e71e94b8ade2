#pragma once

#include <QString>
#include <QVariant>

class QSettings;

// Typed access to one key of the open settings group, shared by the
// settings records. A stored value of the wrong type (or, for ints, one that
// is not a whole number in range) reads as the given default, so a damaged
// key never disturbs the other keys of a record.
bool settingsReadBool(const QSettings& settings, const QString& key, bool defaultValue);
int settingsReadInt(const QSettings& settings, const QString& key, int defaultValue);
QString settingsReadString(const QSettings& settings, const QString& key, const QString& defaultValue);

// Stores value under key when it differs from its default or the key
// already exists; so untouched preferences leave no key behind.
void settingsWriteValue(QSettings& settings, const QString& key, const QVariant& value,
                        const QVariant& defaultValue);
