#pragma once

class ItemBuildContext;
class Score;

// Commits the placements that building a page's items computed (graphic
// objects moved by the automatic placement, lyrics settings to rewrite). Kept
// in a file of its own so that the graphic objects can take it over.
void viewCommitPagePlacements(Score* score, ItemBuildContext& context);
