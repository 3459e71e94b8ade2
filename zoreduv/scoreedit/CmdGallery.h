#pragma once

#include "scoreedit/CmdXmlSnapshot.h"
#include "zoreduv_global.h"

// Keeps the score's gallery as a "Gallery" XML snapshot; every run exchanges
// it with the gallery. Its own inverse.
class ZOREDUV_EXPORT CmdGallery : public CmdXmlSnapshot
{
public:
    explicit CmdGallery(Score* score);

protected:
    void writePart(XmlNode top, ZipIndex& context) override;
    bool readPart(const XmlNode& top, ZipIndex& context, int* flags) override;
};
