/*
 * Writes the score's gallery to XML and reads it back, as the two halves of a snapshot exchange.
 */
#include "scoreedit/CmdGallery.h"

#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/Score.h"

CmdGallery::CmdGallery(Score* score) : CmdXmlSnapshot(score, "Gallery")
{
    // Called from this constructor because a virtual call in the base constructor would not reach
    // writePart here.
    takeSnapshot();
}

void CmdGallery::writePart(XmlNode top, ZipIndex& context)
{
    setCurrentXmlScore(m_score);
    m_score->WriteGalleryObjects(top, &context);
}

bool CmdGallery::readPart(const XmlNode& top, ZipIndex& context, int* flags)
{
    // Embedded files of the objects are entered into this score's table.
    setCurrentXmlScore(m_score);
    m_score->ReadGalleryObjects(top, &context);
    m_score->UpdateGalleryNode(nullptr);
    if (flags)
        *flags |= GalleryChanged;
    return true;
}
