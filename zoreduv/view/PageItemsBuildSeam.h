#pragma once

class ItemBuildContext;
class Score;

// The steps of page building that belong to the score's item builders and to
// the graphic objects: building the items of a page's systems, and committing
// the placements that building computed. Kept in a file of their own so that
// the item builders can take them over.
void viewBuildScorePageItems(Score* score, int page, ItemBuildContext& context);
void viewCommitPagePlacements(Score* score, ItemBuildContext& context);
