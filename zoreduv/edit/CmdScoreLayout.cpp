/*
 * Exchanges the score's layout with a stored XML snapshot. Redo writes the current layout first,
 * reads the stored one, recomputes what depends on it and then updates the XML tree. The new
 * snapshot replaces the old one only after that.
 */
#include "edit/CmdScoreLayout.h"

#include "core/ZipIndex.h"
#include "document/Score.h"
#include "edit/XmlFragmentBuffer.h"
#include "fileformat/XmlValues.h"
#include "layout/ZoreduvLayout.h"

#include <QStringList>

namespace {

std::unique_ptr<XmlFragmentBuffer> cmdScoreLayoutSnapshot(Score* score)
{
    setXmlWriteMode(6);
    // Set around the layout's writing and reset to null afterwards, so no pointer to this score
    // stays behind.
    setCurrentXmlScore(score);
    ZipIndex context;
    XmlNode element = XmlNode::createTopNode("layoutParent");
    score->layout.WriteMVNX(element, -1);
    setCurrentXmlScore(nullptr);
    std::unique_ptr<XmlFragmentBuffer> buffer(new XmlFragmentBuffer);
    buffer->Write(context, element);
    return buffer;
}

} // namespace

CmdScoreLayout::CmdScoreLayout(Score* score)
    : m_score(score)
    , m_buffer(score ? cmdScoreLayoutSnapshot(score) : nullptr)
{
}

CmdScoreLayout::~CmdScoreLayout() = default;

bool CmdScoreLayout::Redo(TPos&, int* flags)
{
    if (!m_score || !m_buffer)
        return false;
    // Must be read before the layout is replaced, to be compared with the new descriptions below.
    const QStringList descrs = m_score->zoreduvLayout->staffDescrs();
    std::unique_ptr<XmlFragmentBuffer> next = cmdScoreLayoutSnapshot(m_score);
    {
        ZipIndex context;
        const XmlNode stored = m_buffer->Read(context, "layoutParent").child("layout");
        // A missing "layout" child ends the run before the score is touched, and m_buffer is kept.
        if (stored.isEmpty())
            return false;
        setCurrentXmlScore(m_score);
        m_score->layout.ReadMVNX(stored, false);
        setCurrentXmlScore(nullptr);
    }
    m_score->ValidatePaperSize();
    m_score->layout.CalcNameWidths();
    m_score->Synchronize(0);
    // Changed staff descriptions affect more than the layout node, so the whole score node is
    // updated.
    if (m_score->zoreduvLayout->staffDescrs() != descrs)
        m_score->UpdateScoreNode(6);
    else
        m_score->UpdateLayoutNode();
    m_buffer = std::move(next);
    if (flags)
        *flags |= SystemsMoved | LayoutChanged;
    return true;
}
