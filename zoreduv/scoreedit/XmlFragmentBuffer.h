#pragma once

#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <QBuffer>
#include <QByteArray>

class ZipIndex;

// An in-memory zip archive that holds one XML element as its entry
// "ZrdXMLFragment.xml", followed by the embedded files its writers collected:
// the stored form of the commands that keep score parts as XML.
class ZOREDUV_EXPORT XmlFragmentBuffer
{
public:
    static const char* const EntryName;

    XmlFragmentBuffer() = default;
    XmlFragmentBuffer(const XmlFragmentBuffer&) = delete;
    XmlFragmentBuffer& operator=(const XmlFragmentBuffer&) = delete;

    // Replaces the archive by one holding element and the entries collected in
    // context (which are released). False when nothing could be written.
    bool Write(ZipIndex& context, const XmlNode& element);
    // The stored element of that name; the archive stays open in context, over
    // this buffer, so that object readers can fetch embedded files: context
    // must not outlive the buffer. Empty when there is no such element.
    XmlNode Read(ZipIndex& context, const char* rootName);

    // Takes an archive made elsewhere (the clipboard's data); Read checks it.
    void SetData(const QByteArray& data)
    {
        if (m_device.isOpen())
            m_device.close();
        m_data = data;
    }

    bool IsEmpty() const { return m_data.isEmpty(); }
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
    QBuffer m_device;
};
