// Small state queries of a score document: the single-part default name and
// the scans behind the document's automatic-marks, size and voice queries.
#include "scoredoc/Score.h"

#include "layout/CStaveLayout.h"
#include "model/Stave.h"
#include "model/System.h"

// Answers questions about the score by scanning its layout, systems and staves anew on each call,
// without caching or changing anything. The default name joins the title with the staves that are
// not suppressed, while the yes-or-no queries stop at their first hit. The size query builds on
// the available width of a system, which it asks for only when the page count has not settled the
// answer.
QString Score::SingleDefaultName() const
{
    QString name = title;
    // Only the last dot counts: "Trio.v2.zrdx" keeps "Trio.v2".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    QString parts;
    for (int i = 0; i < layout.NStaveLayouts(); ++i) {
        const CStaveLayout* stave = layout.StaveLayout(i);
        if (stave->suppressSingle)
            continue;
        parts += QLatin1Char('_') + QString::fromStdWString(stave->description);
        bool anySuppressed = false;
        QString digits;
        // Digits count the slots from 1, so suppressing only index 0 gives a list that starts at
        // 2. A stave with no suppressed slot adds no digits.
        for (int v = 0; v < CStaveLayout::NVoiceSlots; ++v) {
            if (stave->voiceSuppressed[v])
                anySuppressed = true;
            else
                digits += QChar(QLatin1Char('1').unicode() + v);
        }
        if (anySuppressed)
            parts += QLatin1Char('_') + digits;
    }
    // A slash in a stave description would otherwise read as a directory separator in the file
    // name.
    parts.replace(QLatin1Char('\\'), QLatin1Char('-'));
    parts.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name + parts + QLatin1String(".zrdx");
}

bool Score::hasAutoLyrics() const
{
    for (const ::System* system : systems) {
        if (system->hasAutoLyrics)
            return true;
    }
    return false;
}

bool Score::hasAutoObjs() const
{
    for (const ::System* system : systems) {
        if (system->hasAutoDrawObjs)
            return true;
    }
    return false;
}

int Score::SystemAvailableWidth(int system) const
{
    // Without a system the width is 0, which isLarge does not count as wide.
    const ::System* sys = system >= 0 ? System(system) : nullptr;
    if (!sys)
        return 0;
    return PageContentWidth(sys->page) - sys->x - sys->rightMargin;
}

bool Score::isLarge() const
{
    if (pageCount >= 30)
        return true;
    for (int i = 0; i < systems.size(); ++i) {
        if (SystemAvailableWidth(i) >= 50000)
            return true;
    }
    return false;
}

int Score::maxVoicesPerStave() const
{
    int most = 0;
    for (const ::System* system : systems) {
        for (const Stave* stave : system->staves)
            most = qMax(most, stave->NVoices());
    }
    return most;
}
