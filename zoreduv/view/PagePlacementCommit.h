#pragma once

class ItemBuildContext;
class Score;

// Makes what building a page's items placed part of the document: the moved
// drawing objects keep their positions without a raw anchor, and the notes
// that own them and the voices whose lyrics moved are written again into the
// score's kept tree (what saving writes). The caller opens and closes the
// document change around it; the context's lists are left as they are.
void viewCommitPagePlacements(Score* score, ItemBuildContext& context);
