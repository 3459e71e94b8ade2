#include "fileformat/XmlTreeGeneration.h"

// Trees are changed on the GUI thread and by readers on their own threads;
// the counter is atomic so that a rise is never lost.
#include <atomic>

namespace {
std::atomic<qint64> currentXmlTreeGeneration{ 1 };
} // namespace

qint64 xmlTreeGeneration()
{
    return currentXmlTreeGeneration.load();
}

void raiseXmlTreeGeneration()
{
    ++currentXmlTreeGeneration;
}
