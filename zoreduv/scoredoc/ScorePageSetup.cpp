/*
 * Works out the content area of a page and keeps the paper's name, width and height in step with
 * the score's orientation. Sizes are hundredths of a millimetre and are stored as the page is
 * turned, so a landscape score has them swapped. SetLandscape changes the orientation and lays the
 * systems out again unless told not to. ApplyPreferredPaperSize takes a size from the score's
 * comment and leaves the layout to its caller.
 */
#include "scoredoc/Score.h"

#include "base/PaperSizes.h"
#include "model/System.h"

#include <QPageSize>

#include <cmath>
#include <utility>

QRect Score::PageContentRect(int page, bool full) const
{
    // Pages count from 0, so page 0 is the first, odd page and takes marginsOdd.
    const int* margins = page % 2 != 0 ? marginsEven : marginsOdd;
    int height = 0;
    if (full)
        height = paperHeight - margins[1] - margins[3];
    else if (page >= 0 && page < pageUsedHeight.size())
        height = pageUsedHeight.at(page);
    return QRect(0, 0, PageContentWidth(page), height);
}

void Score::SetLandscape(bool isLandscape, bool printerIfNoName, bool noRelayout)
{
    // The old value decides about the swap: setting the same orientation twice must not turn the
    // paper back.
    const bool wasLandscape = landscape;
    landscape = isLandscape;
    if ((paperName.empty() && printerIfNoName) || paperWidth == 0)
        SetPaperFromPrinter(nullptr);
    else if (wasLandscape != isLandscape)
        SwapPaperSize();
    if (noRelayout)
        return;
    for (::System* system : qAsConst(systems))
        system->SynchVoices(false, true);
    ArrangeSystems(false);
}

void Score::setPaperNameFromSize(int width, int height)
{
    static const QPageSize::PageSizeId kinds[] = {QPageSize::A4, QPageSize::A5,     QPageSize::A3,
                                                  QPageSize::B4, QPageSize::B5,     QPageSize::Letter,
                                                  QPageSize::Legal, QPageSize::Tabloid};
    // Only an exact portrait size finds its name. Letter, 215.9 by 279.4 mm, is rounded to 21600
    // by 27900; A4 turned to 29700 by 21000 matches nothing and clears the name.
    for (QPageSize::PageSizeId id : kinds) {
        const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
        const int w = int(std::lround(mm.width())) * 100;
        const int h = int(std::lround(mm.height())) * 100;
        if (w == width && h == height) {
            paperName = QPageSize::name(id).toStdString();
            return;
        }
    }
    paperName.clear();
}

namespace {

// The decimal number at the start of text (after blanks), like atoi; 0 when none.
int scorePageLeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Capping at each digit keeps the sum from overflowing, and the callers' factor of 100
        // still fits an int.
        if (value > 1000000)   // far beyond any paper
            value = 1000000;
        ++i;
    }
    return int(negative ? -value : value);
}

} // namespace

// Returns true whenever the keyword is in the comment, even if no size could be read and the paper
// is unchanged.
bool Score::ApplyPreferredPaperSize()
{
    static const QString keyword = QStringLiteral("preferred printer paper size setting");
    const QString text = QString::fromStdWString(comment);
    const int at = text.indexOf(keyword);
    if (at < 0)
        return false;
    const int behind = at + keyword.size();

    const int open = text.indexOf(QLatin1Char('('), behind);
    const int close = open >= 0 ? text.indexOf(QLatin1Char(')'), open + 1) : -1;
    if (open >= 0 && close >= 0) {
        const QString inner = text.mid(open + 1, close - open - 1);
        const int p = inner.indexOf(QLatin1String("landscape"));
        if (p > 0) {
            // Drops the one character before the word: "A4 landscape" gives "A4". The word only
            // ends the name; whether the sides are swapped depends on the score's own flag.
            const std::string name = inner.left(p - 1).toStdString();
            const QSize size = PaperSizes::PaperSize(PaperSizes::PageSizeIdFromName(name));
            paperName = name;
            paperWidth = size.width() * 10;
            paperHeight = size.height() * 10;
            if (landscape)
                std::swap(paperWidth, paperHeight);
            return true;
        }
    }

    // Without a named size, "210 x 297" behind the keyword gives 21000 by 29700.
    const int width = scorePageLeadingNumber(text.mid(behind));
    const int x = text.indexOf(QLatin1Char('x'), behind);
    const int height = x >= 0 ? scorePageLeadingNumber(text.mid(x + 1)) : 0;
    if (width > 0 && height > 0) {
        paperName.clear();
        paperWidth = width * 100;
        paperHeight = height * 100;
        if (landscape)
            std::swap(paperWidth, paperHeight);
    }
    return true;
}
