/*
 * Supplies the default note-input layout and moves the record to and from its settings sub-group.
 * The list of layouts is the measure for the translated default as well as for a stored layout. A
 * text outside the list gives way to its first entry.
 */
#include "settings/EditManagConfig.h"

#include "settings/SettingsValue.h"

#include <QCoreApplication>
#include <QSettings>

EditManagConfig::EditManagConfig()
    : inputScale(defaultInputScale())
{
}

QStringList EditManagConfig::inputScales()
{
    return { QStringLiteral("CDEFGAH"), QStringLiteral("CDEFGAB"), QStringLiteral("DRMFSLT"),
             QStringLiteral("QWERTZU"), QStringLiteral("QWERTYU"), QStringLiteral("AZERTYU") };
}

QString EditManagConfig::defaultInputScale()
{
    const QString scale = QCoreApplication::translate(
        "EditManagConfig", "CDEFGAH", "This are the default keys for note input, dependent of language");
    const QStringList scales = inputScales();
    return scales.contains(scale) ? scale : scales.first();
}

void EditManagConfig::serialize(QSettings& settings, const QString& subGroup, bool write)
{
    const EditManagConfig defaults;
    settings.beginGroup(subGroup);
    if (write) {
        // The default depends on the current language: a layout equal to it is not written while
        // the key is absent, so it follows a later change of language.
        settingsWriteValue(settings, QStringLiteral("inputScale"), inputScale, defaults.inputScale);
        settingsWriteValue(settings, QStringLiteral("leftRightShift"), leftRightShift, defaults.leftRightShift);
    } else {
        *this = defaults;
        inputScale = settingsReadString(settings, QStringLiteral("inputScale"), defaults.inputScale);
        leftRightShift = settingsReadBool(settings, QStringLiteral("leftRightShift"), defaults.leftRightShift);
        const QStringList scales = inputScales();
        // The fallback is the first layout, not the language's: with QWERTYU as default, a stored
        // "XYZ" still reads as CDEFGAH.
        if (!scales.contains(inputScale))
            inputScale = scales.first();
    }
    settings.endGroup();
}

bool EditManagConfig::operator==(const EditManagConfig& other) const
{
    return inputScale == other.inputScale && leftRightShift == other.leftRightShift;
}
