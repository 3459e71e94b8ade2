// The style container's one member that reads a document: it lives with the
// document interface, so that the container stays a plain list of styles.
#include "base/ScoreStyleContainer.h"

#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

void ScoreStyleContainer::appendDocStyle(const QString &name, const ZoreduvDoc *doc)
{
    const Score *score = ZoreduvDoc::score(doc);
    if (!score)
        return;
    QString unique = name;
    while (indexOfName(unique) >= 0)
        unique += QStringLiteral("_x");
    m_styles.append(ScoreStyleNamed(unique, score->layout.style));
}
