/*
 * Defines the document base's constructor and destructor out of line.
 */
#include "scoreedit/ZoreduvAbstractDoc.h"

ZoreduvAbstractDoc::ZoreduvAbstractDoc() = default;

ZoreduvAbstractDoc::~ZoreduvAbstractDoc() = default;
