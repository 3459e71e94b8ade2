// Placeholder of fitting the tuplet brackets of a chord-sequence insertion,
// until the lines, shapes and pictures issue builds the bracket kind. No
// bracket can be made before that issue (the voice's bracket maker returns
// none), so the list handed in is always empty and nothing is left to fit.
// The lines, shapes and pictures issue replaces this file.
#include "edit/SequenceBracketSeams.h"

void zoreduvDocAdjustSequenceBrackets(Score* /*score*/, const QVector<DrawObj*>& /*brackets*/)
{
}
