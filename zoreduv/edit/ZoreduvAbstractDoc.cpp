/*
 * Defines the abstract document's defaulted constructor and destructor out of line.
 */
#include "edit/ZoreduvAbstractDoc.h"

ZoreduvAbstractDoc::ZoreduvAbstractDoc() = default;

ZoreduvAbstractDoc::~ZoreduvAbstractDoc() = default;
