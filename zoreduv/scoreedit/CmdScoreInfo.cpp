#include "scoreedit/CmdScoreInfo.h"

#include "scoredoc/Score.h"

#include <utility>

// The texts start as the score's own; the creating operation sets the new ones before the first run.
CmdScoreInfo::CmdScoreInfo(Score* score)
    : keywords(score ? score->keywords : std::wstring())
    , comment(score ? score->comment : std::wstring())
    , author(score ? score->author : std::wstring())
    , m_score(score)
{
}

bool CmdScoreInfo::Redo(TPos&, int*)
{
    if (!m_score)
        return false;
    std::swap(keywords, m_score->keywords);
    std::swap(comment, m_score->comment);
    std::swap(author, m_score->author);
    m_score->UpdateInfoNode();
    return true;
}
