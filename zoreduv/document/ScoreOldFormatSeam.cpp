// Before a write in the older file forms the drawing objects of explicit
// barlines would move onto the neighbouring notes. That move belongs to the
// note objects' own drawing-object moves, which are not built yet: until then
// the objects stay on their barlines and nothing ends.
#include "document/Score.h"

void Score::PrepareBarlineDrawObjs()
{
}
