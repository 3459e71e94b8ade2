#pragma once

#include "scoreedit/CmdXmlSnapshot.h"
#include "zoreduv_global.h"

// Keeps the whole score as a "score" XML snapshot; every run rebuilds the
// score from the stored snapshot. Its own inverse.
class ZOREDUV_EXPORT CmdScore : public CmdXmlSnapshot
{
public:
    explicit CmdScore(Score* score);

protected:
    void writePart(XmlNode top, ZipIndex& context) override;
    bool readPart(const XmlNode& top, ZipIndex& context, int* flags) override;
};
