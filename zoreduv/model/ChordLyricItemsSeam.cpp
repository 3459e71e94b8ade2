// The lyric syllable items are not built yet: a chord makes no items for its
// verses, so lyrics are not shown in a score view.
#include "model/NChord.h"

void NChord::DoCreateLyricItems(ItemBuildContext& /*context*/)
{
}
