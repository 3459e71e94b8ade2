#pragma once

#include "scoreedit/CmdXmlSnapshot.h"
#include "zoreduv_global.h"

// Keeps the score's layout as a "layoutParent" XML snapshot; every run
// exchanges it with the layout. Its own inverse.
class ZOREDUV_EXPORT CmdScoreLayout : public CmdXmlSnapshot
{
public:
    explicit CmdScoreLayout(Score* score);

protected:
    void writePart(XmlNode top, ZipIndex& context) override;
    bool readPart(const XmlNode& top, ZipIndex& context, int* flags) override;
};
