/*
 * Supplies the writing and reading of the layout for the snapshot exchange in CmdXmlSnapshot.
 * After a read, the paper size, the name widths and the systems are brought into line with the
 * layout just loaded.
 */
#include "scoreedit/CmdScoreLayout.h"

#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/ZoreduvLayout.h"
#include "scoredoc/Score.h"

#include <QStringList>

CmdScoreLayout::CmdScoreLayout(Score* score) : CmdXmlSnapshot(score, "layoutParent")
{
    // Called here and not in the base constructor, where the virtual writePart would not yet reach
    // this class.
    takeSnapshot();
}

void CmdScoreLayout::writePart(XmlNode top, ZipIndex&)
{
    setCurrentXmlScore(m_score);
    m_score->layout.WriteZRDX(top, -1);
    setCurrentXmlScore(nullptr);
}

bool CmdScoreLayout::readPart(const XmlNode& top, ZipIndex&, int* flags)
{
    const XmlNode layout = top.child("layout");
    if (layout.isEmpty())
        return false;
    // Taken before the read replaces the layout; a difference afterwards calls for the score node
    // to be updated instead of the layout node alone.
    const QStringList descrs = m_score->zoreduvLayout->staffDescrs();
    setCurrentXmlScore(m_score);
    m_score->layout.ReadZRDX(layout, false);
    setCurrentXmlScore(nullptr);
    m_score->ValidatePaperSize();
    m_score->layout.CalcNameWidths();
    m_score->Synchronize(0);
    if (m_score->zoreduvLayout->staffDescrs() != descrs)
        m_score->UpdateScoreNode(6);
    else
        m_score->UpdateLayoutNode();
    if (flags)
        *flags |= SystemsMoved | LayoutChanged;
    return true;
}
