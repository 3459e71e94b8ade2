/*
 * Starts with an empty index and frees the zip and entry arrays.
 */
#include "core/ZipIndex.h"

#include <quazip/quazip.h>

ZipIndex::ZipIndex()
    : entryCount(0), numberedCount(0), zip(nullptr)
{
}

ZipIndex::~ZipIndex()
{
    delete zip;
    qDeleteAll(entryData);
}
