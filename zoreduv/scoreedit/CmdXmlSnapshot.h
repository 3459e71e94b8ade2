#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <memory>

class Score;
class XmlFragmentBuffer;
class XmlNode;
class ZipIndex;

// The common part of the commands that keep a part of the score as an XML
// snapshot: the snapshot is written at construction, and every run writes the
// part anew, reads the stored snapshot back into the score and keeps the new
// one. Its own inverse.
class ZOREDUV_EXPORT CmdXmlSnapshot : public Command
{
public:
    ~CmdXmlSnapshot() override;

    bool Redo(TPos& cursor, int* flags) override;

protected:
    // topName is the snapshot's top element; the subclass's constructor calls takeSnapshot.
    CmdXmlSnapshot(Score* score, const char* topName);
    void takeSnapshot();

    // Writes the part into the top element; embedded files go to context.
    virtual void writePart(XmlNode top, ZipIndex& context) = 0;
    // Reads the stored top element into the score; context holds its archive. False when it cannot.
    virtual bool readPart(const XmlNode& top, ZipIndex& context, int* flags) = 0;

    Score* m_score;

private:
    const char* m_topName;
    std::unique_ptr<XmlFragmentBuffer> m_buffer;

    std::unique_ptr<XmlFragmentBuffer> snapshot();
};
