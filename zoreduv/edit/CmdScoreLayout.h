#pragma once

#include "zoreduv_global.h"
#include "edit/Command.h"

#include <memory>

class Score;
class XmlFragmentBuffer;

// Keeps the score's layout as a "layoutParent" XML snapshot, written at
// construction; every run exchanges it with the layout. Its own inverse.
class ZOREDUV_EXPORT CmdScoreLayout : public Command
{
public:
    explicit CmdScoreLayout(Score* score);
    ~CmdScoreLayout() override;

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    std::unique_ptr<XmlFragmentBuffer> m_buffer;
};
