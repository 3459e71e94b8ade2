/*
 * Converts a time signature to a bar length or a meter, and reads or writes it through local
 * copies that reach the fields only after validation.
 */
#include "music/CMusicTime.h"

#include "serializer/CSerializer.h"
#include "tools/Tools.h"

#include <QDebug>

CFraction CMusicTime::toFraction() const
{
    return CFraction(num, den);
}

Meter CMusicTime::toMeter() const
{
    // The denominator travels as an exponent: 6/8 gives 6 and 3.
    return Meter(static_cast<unsigned char>(num), static_cast<unsigned char>(intLog(2, den)));
}

bool CMusicTime::isValid(int num, int den)
{
    // The range tests come first, so isPowerOf sees only values from 1 to 64.
    return num >= 1 && den >= 1 && den <= 64 && isPowerOf(2, den);
}

void CMusicTime::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serInt32(version);
    int n = num;
    int d = den;
    ser.serInt32(n);
    ser.serInt32(d);
    if (ser.isStoring() || !ser.isStreamOk())
        return;
    if (!isValid(n, d)) {
        qWarning().noquote() << QStringLiteral("CMusicTime::serialize - stored time signature %1/%2 refused "
                                               "(numerator at least 1, denominator a power of two up to 64)")
                                    .arg(n)
                                    .arg(d);
        ser.setReadCorrupt();
        return;
    }
    num = n;
    den = d;
}
