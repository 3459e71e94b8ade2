#include "edit/CmdGallery.h"

#include "core/ZipIndex.h"
#include "document/Score.h"
#include "edit/XmlFragmentBuffer.h"
#include "fileformat/XmlValues.h"

namespace {

std::unique_ptr<XmlFragmentBuffer> cmdGallerySnapshot(Score* score)
{
    setXmlWriteMode(6);
    ZipIndex context;
    XmlNode element = XmlNode::createTopNode("Gallery");
    score->WriteGalleryObjects(element, &context);
    std::unique_ptr<XmlFragmentBuffer> buffer(new XmlFragmentBuffer);
    buffer->Write(context, element);
    return buffer;
}

} // namespace

CmdGallery::CmdGallery(Score* score)
    : m_score(score)
    , m_buffer(score ? cmdGallerySnapshot(score) : nullptr)
{
}

CmdGallery::~CmdGallery() = default;

bool CmdGallery::Redo(TPos&, int* flags)
{
    if (!m_score || !m_buffer)
        return false;
    std::unique_ptr<XmlFragmentBuffer> next = cmdGallerySnapshot(m_score);
    {
        ZipIndex context;
        const XmlNode stored = m_buffer->Read(context, "Gallery");
        if (stored.isEmpty())
            return false;
        m_score->ReadGalleryObjects(stored);
    }
    m_score->UpdateGalleryNode(nullptr);
    m_buffer = std::move(next);
    if (flags)
        *flags |= GalleryChanged;
    return true;
}
