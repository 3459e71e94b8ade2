// The steps that complete every opening of a score, whatever its format:
// sizes and bar numbers, paper, the music-font style, arrangement and links,
// synchronisation, slurs and brackets still to be shaped, and the
// automatic-placement record.
#include "scoredoc/Score.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvStyleRegistry.h"
#include "fileformat/XmlValues.h"
#include "model/System.h"

#include <QDebug>

namespace {

// The style name a score's comment carries between "<style>" and "</style>"
// (the tags in any letter case, the name as written); empty when none.
QString openingStyleFromComment(const std::wstring& comment)
{
    const QString text = QString::fromStdWString(comment);
    const QString lower = text.toLower();
    const int open = lower.indexOf(QLatin1String("<style>"));
    if (open < 0)
        return QString();
    const int from = open + 7;
    const int close = lower.indexOf(QLatin1String("</style>"), from);
    if (close <= from)
        return QString();
    return text.mid(from, close - from);
}

} // namespace

void Score::CompleteStyle()
{
    const LibraryContext* impl = LibraryContext::instance();
    if (!impl)
        return;
    const ZoreduvStyleRegistry& registry = impl->styles();
    auto refresh = [this]() {
        layout.UpdateGlyphBoxes();
        CalcAllTimes();
        UpdateLayoutNode();
    };
    const QString named = openingStyleFromComment(comment);
    if (!named.isEmpty() && layout.style.FontName.isEmpty()) {
        registry.getStyle(named, &layout.style, nullptr);
        refresh();
    }
    if (layout.style.FontName.isEmpty()) {
        layout.style = registry.currentStyle();
        refresh();
        return;
    }
    const int fixed = ZoreduvStyleRegistry::legacyFixedStyleIndex(layout.style);
    if (fixed >= 0) {
        ZoreduvStyleRegistry::getLegacyFixedStyle(unsigned(fixed), &layout.style);
        refresh();
    }
}

int Score::CompleteLoading(int result)
{
    if (systems.isEmpty()) {
        qDebug() << "Score::Serialize: No valid system found";
        return -1;
    }
    UpdateSizeTable();
    layout.CalcNameWidths();
    ComputeBarNumbers();
    if (paperName.empty() || paperWidth == 0)
        SetPaperFromPrinter(nullptr);
    else if (landscape)
        SwapPaperSize();
    CompleteStyle();

    qDebug() << "Score::Serialize: ArrangeSystems";
    ArrangeSystems(true);
    // Files older than the score file of the tenth kind may hold links between systems that the
    // arrangement changes: linked anew, they are arranged once more.
    if (fileType < 10 && RelinkSystems())
        ArrangeSystems(true);
    qDebug() << "Score::Serialize: Synchronize";
    Synchronize(0);
    qDebug() << "Score::Serialize: Synchronize fertig";

    // Slurs and brackets that a reader left without their points are shaped now that the
    // systems stand where they will be drawn.
    if (autoSlursPending()) {
        qDebug() << "Score::Serialize: AdjustAutoSlurs";
        AdjustAutoSlurs();
        setAutoSlursPending(false);
    }

    // An older file in which nothing is placed automatically takes the current automatic-placement
    // version, so that what it holds keeps the places it was given. A current score file carries
    // its own version and keeps it, so that it is written back as it was read.
    const bool pageObjectsAuto = pageObjectsSystem
                                 && (pageObjectsSystem->hasAutoDrawObjs || pageObjectsSystem->hasAutoLyrics);
    if (fileType < 11 && !hasAutoObjs() && !hasAutoLyrics() && !pageObjectsAuto && !resolveStaveCollisions) {
        layout.autoPlacementVersion = 2;
        if (useAutoPlacement) {
            qDebug() << "Score::Serialize: autoPlacement - set _CURR_VERSION";
        } else {
            // The settings of a new document (the older kinds hold no breath-mark settings).
            layout.breathMarkDistY = 2;
            layout.breathMarkLiftToNextNote = true;
            qDebug() << "Score::Serialize: autoPlacement - setNewDoc()";
        }
        UpdateLayoutNode();
    }
    return result;
}
