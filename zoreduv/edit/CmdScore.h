#pragma once

#include "zoreduv_global.h"
#include "edit/Command.h"

#include <memory>

class Score;
class XmlFragmentBuffer;

// Keeps the whole score as a "score" XML snapshot, written at construction;
// every run writes the score anew, rebuilds it from the stored snapshot and
// keeps the new one. Its own inverse.
class ZOREDUV_EXPORT CmdScore : public Command
{
public:
    explicit CmdScore(Score* score);
    ~CmdScore() override;

    bool Redo(TPos& cursor, int* flags) override;

private:
    Score* m_score;
    std::unique_ptr<XmlFragmentBuffer> m_buffer;
};
