/*
 * Turns one text string into an in-memory score, lends it the library's current style if it names
 * no font, then updates and saves it.
 */
#include "ScoreWindowTestSupport.h"

#include "ScoreText.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "scoredoc/Score.h"

#include <QStringList>

#include <memory>

namespace scorewindowtestsupport {

bool writeTextFormScore(const QString& path, const QString& music)
{
    std::unique_ptr<Score> score(scoretext::score(QStringList{music}));
    if (score->layout.style.FontName.isEmpty()) {
        // Without a library instance the font name stays empty, yet the steps below still run.
        if (ZoreduvImpl* impl = ZoreduvImpl::instance())
            score->layout.style = impl->styles().currentStyle();
        score->layout.UpdateGlyphBoxes();
    }
    score->UpdateScoreNode(6);
    return score->SaveScoreFile(path, -1, -1);
}

} // namespace scorewindowtestsupport
