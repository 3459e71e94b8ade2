// Graphic objects cannot commit a placement computed while building yet: the
// automatic placement that computes them is not built, so nothing is
// collected while building and there is nothing to commit.
#include "view/PageItemsBuildSeam.h"

void viewCommitPagePlacements(Score* /*score*/, ItemBuildContext& /*context*/)
{
}
