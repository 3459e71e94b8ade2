/*
 * Keeps one shared notification object, made on first use and again after a release.
 */
#include "ZezererObject.h"

namespace Zezerer {

namespace {
zezererObject* g_object = nullptr;
}

zezererObject* zezererObject::instance()
{
    if (!g_object)
        g_object = new zezererObject();
    return g_object;
}

void zezererObject::release()
{
    delete g_object;
    g_object = nullptr;
}

} // namespace Zezerer
