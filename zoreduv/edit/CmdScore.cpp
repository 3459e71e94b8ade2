/*
 * Exchanges the whole score with a stored XML snapshot. The constructor and Redo share one
 * function for writing it, so both directions use the same form. A null score leaves no buffer,
 * and Redo then reports false.
 */
#include "edit/CmdScore.h"

#include "core/ZipIndex.h"
#include "document/Score.h"
#include "edit/XmlFragmentBuffer.h"
#include "fileformat/XmlValues.h"

namespace {

std::unique_ptr<XmlFragmentBuffer> cmdScoreSnapshot(Score* score)
{
    setXmlWriteMode(6);
    ZipIndex context;
    XmlNode element = XmlNode::createTopNode("score");
    score->WriteMVNX(element, &context);
    std::unique_ptr<XmlFragmentBuffer> buffer(new XmlFragmentBuffer);
    buffer->Write(context, element);
    return buffer;
}

} // namespace

CmdScore::CmdScore(Score* score) : m_score(score)
{
    if (!score)
        return;
    if (score->xmlTree.isEmpty())
        score->UpdateScoreNode(6);
    m_buffer = cmdScoreSnapshot(score);
}

CmdScore::~CmdScore() = default;

bool CmdScore::Redo(TPos&, int* flags)
{
    if (!m_score || !m_buffer)
        return false;
    // Taken before the tree is replaced, since the current state could not be recovered
    // afterwards.
    std::unique_ptr<XmlFragmentBuffer> next = cmdScoreSnapshot(m_score);
    {
        ZipIndex context;
        const XmlNode stored = m_buffer->Read(context, "score");
        // Nothing has changed yet at this point: the score and m_buffer stay as they were, and the
        // new snapshot is dropped.
        if (stored.isEmpty())
            return false;
        m_score->xmlTree = stored;
        // Uses the context that Read was given, so it has to live until the reload ends.
        m_score->ReloadFromXmlTree(&context);
    }
    m_score->ComputeBarNumbers();
    m_buffer = std::move(next);
    if (flags)
        *flags |= SystemsMoved | LayoutChanged | GalleryChanged;
    return true;
}
