// The score's item builders are not built yet: a page shows its paper, its
// frames and what its page item carries, but no music. Nothing is collected
// while building, so there is no placement to commit either.
#include "view/PageItemsBuildSeam.h"

void viewBuildScorePageItems(Score* /*score*/, int /*page*/, ItemBuildContext& /*context*/)
{
}

void viewCommitPagePlacements(Score* /*score*/, ItemBuildContext& /*context*/)
{
}
