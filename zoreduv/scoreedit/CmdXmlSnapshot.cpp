/*
 * Exchanges a part of the score with a stored XML copy, while subclasses supply the writing and
 * reading. The stored copy is replaced only after it has been read successfully, so each run
 * leaves the snapshot that reverses it.
 */
#include "scoreedit/CmdXmlSnapshot.h"

#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "scoredoc/ZipIndex.h"
#include "scoreedit/XmlFragmentBuffer.h"

CmdXmlSnapshot::CmdXmlSnapshot(Score* score, const char* topName) : m_score(score), m_topName(topName) {}

CmdXmlSnapshot::~CmdXmlSnapshot() = default;

std::unique_ptr<XmlFragmentBuffer> CmdXmlSnapshot::snapshot()
{
    setXmlWriteMode(6);
    ZipIndex context;
    XmlNode top = XmlNode::createTopNode(m_topName);
    writePart(top, context);
    std::unique_ptr<XmlFragmentBuffer> buffer(new XmlFragmentBuffer);
    buffer->Write(context, top);
    return buffer;
}

void CmdXmlSnapshot::takeSnapshot()
{
    if (m_score)
        m_buffer = snapshot();
}

bool CmdXmlSnapshot::Redo(TPos&, int* flags)
{
    if (!m_score || !m_buffer)
        return false;
    // Written before the read changes the score; later it would record the restored state, and the
    // one to return to would be lost.
    std::unique_ptr<XmlFragmentBuffer> next = snapshot();
    {
        // The archive stays open in the context while the stored part is read.
        ZipIndex context;
        const XmlNode stored = m_buffer->Read(context, m_topName);
        // On failure the fresh snapshot is dropped and the stored one stays for another run.
        if (stored.isEmpty() || !readPart(stored, context, flags))
            return false;
    }
    m_buffer = std::move(next);
    return true;
}
