/*
 * Gives both font names their default; the other defaults are the member initialisers in the
 * header. Copying and moving work member by member, so a new member needs no code here.
 */
#include "core/ZoreduvPropsGeneral.h"

ZoreduvPropsGeneral::ZoreduvPropsGeneral()
    : font(QStringLiteral("Times New Roman")), breathSignFont(QStringLiteral("Times New Roman"))
{
}

ZoreduvPropsGeneral::ZoreduvPropsGeneral(const ZoreduvPropsGeneral &other) = default;
ZoreduvPropsGeneral::ZoreduvPropsGeneral(ZoreduvPropsGeneral &&other) noexcept = default;
ZoreduvPropsGeneral &ZoreduvPropsGeneral::operator=(const ZoreduvPropsGeneral &other) = default;
ZoreduvPropsGeneral &ZoreduvPropsGeneral::operator=(ZoreduvPropsGeneral &&other) noexcept = default;
ZoreduvPropsGeneral::~ZoreduvPropsGeneral() = default;
