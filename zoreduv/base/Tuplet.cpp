/*
 * Works out the ratio a tuplet code applies to its notes, checks it and describes it in words. The
 * ratio is Numerator() over Denominator(), read from the packed byte and the factor table on each
 * call. Doubling for a prolonging tuplet is left to the user of the ratio, as TTime does.
 */
#include "base/Tuplet.h"

#include <QCoreApplication>

namespace {

const int kFactor[2][16] = {
    { 0, 0, 1, 2, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8 },
    { 0, 0, 3, 3, 3, 3, 6, 6, 6, 6, 6, 6, 12, 12, 12, 12 },
};

} // namespace

int Tuplet::FactorFor(bool tripartite, int count)
{
    if (count < 0 || count > 15)
        return 0;
    return kFactor[tripartite ? 1 : 0][count];
}

int Tuplet::Numerator() const
{
    return FactorFor(IsTripartite(), Count());
}

int Tuplet::Denominator() const
{
    // A tripartite duplet is thus 3/4, or 3/2 once a prolonging one is doubled.
    return IsDuplet() ? 4 : Count();
}

bool Tuplet::IsValid() const
{
    if (m_byte == 0 || m_byte == INDEFINITE)
        return true;
    const int factor = Numerator();
    const int d = Denominator();
    if (d == 0)
        return false;
    if (factor == 0)
        return false; // d divides 0
    // Rejects ratios in which one number divides the other, such as 8/8 for count 8 or 1/2 for
    // count 2. The zero tests above keep both remainders defined.
    return factor % d != 0 && d % factor != 0;
}

QString Tuplet::tr(const char* sourceText)
{
    return QCoreApplication::translate("Tuplet", sourceText);
}

QString Tuplet::Description() const
{
    // Must be tested before the bits are read: byte 255 also has both flags and count 15 set and
    // would be described as such a tuplet.
    if (m_byte == INDEFINITE)
        return tr("unbestimmt");
    if (m_byte == 0)
        return tr("Regulär");

    QString text;
    if (IsProlonging())
        text += tr("verlängernde") + QLatin1Char(' ');
    if (IsTripartite())
        text += tr("tripartite") + QLatin1Char(' ');
    switch (Count()) {
    case 2: text += tr("Duole"); break;
    case 3: text += tr("Triole"); break;
    case 4: text += tr("Quartole"); break;
    case 5: text += tr("Quintole"); break;
    case 6: text += tr("Sextole"); break;
    case 7: text += tr("Septole"); break;
    case 8: text += tr("Oktole"); break;
    case 9: text += tr("Nonole"); break;
    case 0:
    case 1: break;
    default: text += tr("%1-ole").arg(Count()); break;
    }
    return text;
}
