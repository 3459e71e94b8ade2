// The reader of the older binary score format is not built yet: such a file
// is refused with a message and nothing is read.
#include "document/ScoreOlderBinarySeam.h"

#include "document/ScoreFileContainer.h"

#include <QCoreApplication>

int scoreReadOlderBinary(Score& /*score*/, StreamArchive& /*ar*/, int /*version*/)
{
    ScoreFileContainer::showMessage(
        QCoreApplication::translate("Score", "Dateien des älteren Binärformats können noch nicht gelesen werden"));
    return -1;
}
