#include "model/System.h"

#include "model/Stave.h"

#include <QGraphicsItem>

System::~System()
{
    qDeleteAll(staves);
    staves.clear();
    qDeleteAll(items);
    items.clear();
}
