#pragma once

#include "scoreedit/Command.h"
#include "zoreduv_global.h"

#include <string>

class Score;

// Exchanges the score's info texts (keywords, comment, author) with stored ones; its own inverse.
class ZOREDUV_EXPORT CmdScoreInfo : public Command
{
public:
    explicit CmdScoreInfo(Score* score);

    bool Redo(TPos& cursor, int* flags) override;

    std::wstring keywords;
    std::wstring comment;
    std::wstring author;

private:
    Score* m_score;
};
