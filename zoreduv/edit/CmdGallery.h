#pragma once

#include "zoreduv_global.h"
#include "edit/Command.h"

#include <memory>

class Score;
class XmlFragmentBuffer;

// Keeps the score's gallery as a "Gallery" XML snapshot, written at
// construction; every run exchanges it with the gallery. Its own inverse.
class ZOREDUV_EXPORT CmdGallery : public Command
{
public:
    explicit CmdGallery(Score* score);
    ~CmdGallery() override;

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    std::unique_ptr<XmlFragmentBuffer> m_buffer;
};
