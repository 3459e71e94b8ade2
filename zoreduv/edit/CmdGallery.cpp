/*
 * Supplies the gallery's writing and reading for a snapshot command, and reports GalleryChanged
 * after a read.
 */
#include "edit/CmdGallery.h"

#include "document/Score.h"
#include "fileformat/XmlNode.h"

CmdGallery::CmdGallery(Score* score) : CmdXmlSnapshot(score, "Gallery")
{
    // Called in this constructor's body, where virtual calls already reach this class.
    takeSnapshot();
}

void CmdGallery::writePart(XmlNode top, ZipIndex& context)
{
    m_score->WriteGalleryObjects(top, &context);
}

bool CmdGallery::readPart(const XmlNode& top, ZipIndex& context, int* flags)
{
    m_score->ReadGalleryObjects(top, &context);
    m_score->UpdateGalleryNode(nullptr);
    if (flags)
        *flags |= GalleryChanged;
    return true;
}
