// Placeholder until the font table exists: a handle keeps its table pointer
// and key but registers nothing, so every handle has key 0 (the kind's
// default descriptor is not stored yet). The font-table issue replaces this
// file with the registering handle.
#include "layout/FontRef.h"

FontRef::FontRef(int /*kind*/, FontTable* fontTable)
    : table(fontTable)
{
}

FontRef::FontRef(const FontRef& other) = default;

FontRef& FontRef::operator=(const FontRef& other) = default;

FontRef::~FontRef() = default;
