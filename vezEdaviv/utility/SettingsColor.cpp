/*
 * Keeps colours in the settings as text and reads them back.
 */
#include "utility/SettingsColor.h"

#include <QSettings>

namespace VezEdaviv {

QColor readColor(QSettings& settings, const QString& key, const QColor& def)
{
    if (!settings.contains(key))
        return def;
    const QVariant value = settings.value(key);
    if (value.type() != QVariant::String)
        return def;
    return QColor(value.toString());
}

void writeColor(QSettings& settings, const QString& key, const QColor& color)
{
    // HexArgb keeps the alpha channel, which the default format of name() drops.
    settings.setValue(key, color.isValid() ? color.name(QColor::HexArgb) : QString());
}

} // namespace VezEdaviv
