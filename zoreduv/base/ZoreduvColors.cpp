/*
 * Holds the default values of the ten-colour table, compares two tables entry by entry, and stores
 * or reads a table through QSettings with one key per index inside the caller's group.
 */
#include "base/ZoreduvColors.h"

#include "utility/SettingsColor.h"

#include <QSettings>

ZoreduvColors::ZoreduvColors()
{
    m_colors[0] = QColor(255, 255, 255);
    m_colors[1] = QColor(192, 192, 192);
    m_colors[2] = QColor(192, 192, 192);
    m_colors[3] = QColor(192, 192, 192);
    m_colors[4] = QColor(87, 153, 0);
    m_colors[5] = QColor(235, 70, 85);
    m_colors[6] = QColor(2, 128, 205);
    m_colors[7] = QColor(255, 234, 0);
    m_colors[8] = QColor(255, 0, 213);
    m_colors[9] = QColor(0, 221, 225);
}

ZoreduvColors::ZoreduvColors(const ZoreduvColors &other) = default;
ZoreduvColors::ZoreduvColors(ZoreduvColors &&other) noexcept = default;
ZoreduvColors &ZoreduvColors::operator=(const ZoreduvColors &other) = default;
ZoreduvColors &ZoreduvColors::operator=(ZoreduvColors &&other) noexcept = default;
ZoreduvColors::~ZoreduvColors() = default;

bool ZoreduvColors::operator==(const ZoreduvColors &other) const
{
    for (int i = 0; i < NCOLORS; ++i)
        if (m_colors[i] != other.m_colors[i])
            return false;
    return true;
}

void ZoreduvColors::serialize(QSettings &settings, const QString &group, bool store)
{
    // A fresh table supplies the fallback for each key, so a read does not depend on what this
    // object held before: with no "color4" stored, entry 4 becomes (87, 153, 0) again even if it
    // had been changed.
    const ZoreduvColors defaults;
    settings.beginGroup(group);
    for (int i = 0; i < NCOLORS; ++i) {
        const QString key = QStringLiteral("color%1").arg(i);
        if (store)
            VezEdaviv::writeColor(settings, key, m_colors[i]);
        else
            m_colors[i] = VezEdaviv::readColor(settings, key, defaults.m_colors[i]);
    }
    settings.endGroup();
}
