#include "model/ModelGeneration.h"

// The model lives on the GUI thread; the counter needs no locking.
namespace {
qint64 currentModelGeneration = 1;
} // namespace

qint64 modelGeneration()
{
    return currentModelGeneration;
}

void raiseModelGeneration()
{
    ++currentModelGeneration;
}
