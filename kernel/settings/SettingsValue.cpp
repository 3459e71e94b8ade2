/*
 * Turns settings values of differing variant types into the type the caller wants, since the same
 * key can come back typed or as text depending on the store. Each reader switches on the type
 * actually found, and returns the caller's default for types or values it does not accept. The
 * writer keeps defaults out of the store until a key exists.
 */
#include "settings/SettingsValue.h"

#include <QSettings>

#include <climits>
#include <cmath>

bool settingsReadBool(const QSettings& settings, const QString& key, bool defaultValue)
{
    // A missing key gives an invalid variant, which matches no case and ends in the default
    // branch.
    const QVariant v = settings.value(key);
    switch (v.userType()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong();
        // Numbers other than 0 and 1 are not taken as true: a stored 2 gives the default.
        if (n == 0 || n == 1)
            return n == 1;
        return defaultValue;
    }
    case QMetaType::QString: {
        // Text stores (ini files) give the bools back as text.
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

int settingsReadInt(const QSettings& settings, const QString& key, int defaultValue)
{
    const QVariant v = settings.value(key);
    switch (v.userType()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // An unsigned value above the signed 64-bit range wraps to a negative one, for example
        // 2^64 - 1 to -1, which would pass the range test; the sign check rejects it.
        if (ok && n >= INT_MIN && n <= INT_MAX && !(v.userType() == QMetaType::ULongLong && n < 0))
            return int(n);
        return defaultValue;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        // Whole numbers in range pass: 3.0 gives 3, 3.5 the default. The range must be tested
        // before the cast, which is undefined for a double outside int.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX)
            return int(d);
        return defaultValue;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Surrounding blanks are allowed, but the rest must be a whole decimal number: " 42 "
        // gives 42, "4.2" the default.
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : defaultValue;
    }
    default:
        return defaultValue;
    }
}

QString settingsReadString(const QSettings& settings, const QString& key, const QString& defaultValue)
{
    const QVariant v = settings.value(key);
    switch (v.userType()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return defaultValue;
    }
}

void settingsWriteValue(QSettings& settings, const QString& key, const QVariant& value,
                        const QVariant& defaultValue)
{
    // An existing key is overwritten even with the default. Otherwise a flag with default true,
    // stored as false and then set back to true, would read as false again.
    if (value != defaultValue || settings.contains(key))
        settings.setValue(key, value);
}
