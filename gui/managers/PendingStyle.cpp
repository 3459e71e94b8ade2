#include "managers/PendingStyle.h"

#include <QtGlobal>

void installWheelFilter(QObject* owner)
{
    // The toolkit's wheel filter is not built yet.
    Q_UNUSED(owner)
}
