/*
 * Creates the signal object without a QObject parent, so no parent deletes it.
 */
#include "scoreedit/ZoreduvQObjSite.h"

ZoreduvQObjSite::ZoreduvQObjSite()
    : QObject(nullptr)
{
}

ZoreduvQObjSite::~ZoreduvQObjSite() = default;
