/*
 * Keeps the black-key flags, with two presets, comparison and one method for both storing and
 * loading. kMajor is the major preset and also the fallback for each key missing on load, so
 * changing it changes both.
 */
#include "base/ClavAlteration.h"

#include <QSettings>
#include <QString>

namespace {
const bool kMajor[ClavAlteration::NKEYS] = {true, false, true, true, false};
}

ClavAlteration::ClavAlteration()
{
    setMajor();
}

void ClavAlteration::setMajor()
{
    for (int i = 0; i < NKEYS; ++i)
        sharp[i] = kMajor[i];
}

void ClavAlteration::setMinor()
{
    for (bool &s : sharp)
        s = true;
}

bool ClavAlteration::operator==(const ClavAlteration &other) const
{
    for (int i = 0; i < NKEYS; ++i)
        if (sharp[i] != other.sharp[i])
            return false;
    return true;
}

void ClavAlteration::serialize(QSettings *settings, const QString &group, bool store)
{
    if (!settings)
        return;
    settings->beginGroup(group);
    for (int i = 0; i < NKEYS; ++i) {
        const QString key = QStringLiteral("sharp%1").arg(i);
        if (store)
            settings->setValue(key, sharp[i]);
        else
            sharp[i] = settings->value(key, kMajor[i]).toBool();
    }
    // Balances beginGroup; otherwise the caller's later keys would land inside this group.
    settings->endGroup();
}
