/*
 * Snapshots the whole score as XML and rebuilds the score from it.
 */
#include "scoreedit/CmdScore.h"

#include "fileformat/XmlNode.h"
#include "scoredoc/Score.h"

CmdScore::CmdScore(Score* score) : CmdXmlSnapshot(score, "score")
{
    // The score node is created first if the tree is still empty.
    if (score && score->xmlTree.isEmpty())
        score->UpdateScoreNode(6);
    takeSnapshot();
}

void CmdScore::writePart(XmlNode top, ZipIndex& context)
{
    m_score->WriteZRDX(top, &context);
}

bool CmdScore::readPart(const XmlNode& top, ZipIndex& context, int* flags)
{
    // The tree must be in place before the reload that reads it; bar numbers are then computed
    // from the reloaded score.
    m_score->xmlTree = top;
    m_score->ReloadFromXmlTree(&context);
    m_score->ComputeBarNumbers();
    if (flags)
        *flags |= SystemsMoved | LayoutChanged | GalleryChanged;
    return true;
}
