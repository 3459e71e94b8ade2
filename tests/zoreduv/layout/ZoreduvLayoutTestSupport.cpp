/*
 * Builds a template text by filling the stave layouts of a temporary score and taking its
 * content(), the same form that createEmptyTemplate reads.
 */
#include "ZoreduvLayoutTestSupport.h"

#include "../model/ScoreText.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/ZoreduvLayout.h"
#include "scoredoc/Score.h"

QByteArray layoutTestTemplate(const QList<Clef>& clefs, const QStringList& descrs)
{
    Score score;
    scoretext::staveLayouts(&score, clefs.size());
    for (int i = 0; i < clefs.size(); ++i) {
        CStaveLayout* staff = score.layout.StaveLayout(i);
        // A descrs list shorter than clefs names the first staves and leaves the rest numbered.
        staff->description = (i < descrs.size() ? descrs.at(i) : QStringLiteral("S%1").arg(i)).toStdWString();
        staff->defaultClef = clefs.at(i);
        staff->top = 4;
        staff->bottom = 4;
    }
    return score.zoreduvLayout->content();
}
