/*
 * Packs an XML element into an in-memory zip archive and opens that archive again for reading.
 */
#include "scoreedit/XmlFragmentBuffer.h"

#include "scoredoc/ScoreFileContainer.h"
#include "scoredoc/ZipIndex.h"

const char* const XmlFragmentBuffer::EntryName = "ZrdXMLFragment.xml";

bool XmlFragmentBuffer::Write(ZipIndex& context, const XmlNode& element)
{
    // Written to a local array first, so a failed write leaves the stored archive as it was.
    QByteArray bytes;
    QBuffer device(&bytes);
    if (!device.open(QIODevice::WriteOnly) || !context.WriteToDevice(&device, element, QLatin1String(EntryName)))
        return false;
    device.close();
    if (m_device.isOpen())
        m_device.close();
    m_data = bytes;
    return true;
}

XmlNode XmlFragmentBuffer::Read(ZipIndex& context, const char* rootName)
{
    if (m_data.isEmpty())
        return XmlNode();
    // QBuffer ignores setBuffer while it is open.
    if (m_device.isOpen())
        m_device.close();
    m_device.setBuffer(&m_data);
    return readZippedXmlFragment(context, &m_device, rootName, QLatin1String(EntryName));
}
