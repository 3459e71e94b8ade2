// Instrument names and single-part mode of the score layout.
#include "layout/CScoreLayout.h"

#include "base/LibraryContext.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "layout/TLogFont.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Without a library instance (tools, tests) texts are measured directly.
int layoutNamesLineWidth(const QString& text, const QFont& font)
{
    if (const LibraryContext* impl = LibraryContext::instance())
        return impl->GetTextExtent(text, font).width();
    return QFontMetrics(font).horizontalAdvance(text);
}

// Names may hold several lines, so the result is the widest line and not the length of the whole
// text.
int layoutNamesWidth(const std::wstring& text, const QFont& font)
{
    int width = 0;
    for (const QString& line : QString::fromStdWString(text).split(QLatin1Char('\n')))
        width = std::max(width, layoutNamesLineWidth(line, font));
    return width;
}

} // namespace

// Recomputes all three widths from zero, so it has to run again after a change to the stave
// layouts or to nameFont. Pair names and pair abbreviations compete with the plain ones for the
// same maximum.
void CScoreLayout::CalcNameWidths()
{
    maxNameWidth = 0;
    maxAbbrevWidth = 0;
    const QFont names = nameFont.ToQFont();
    for (const CStaveLayout* layout : qAsConst(staveLayouts)) {
        maxNameWidth = std::max({maxNameWidth, layoutNamesWidth(layout->name, names),
                                 layoutNamesWidth(layout->pairName, names)});
        maxAbbrevWidth = std::max({maxAbbrevWidth, layoutNamesWidth(layout->abbrev, names),
                                   layoutNamesWidth(layout->pairAbbrev, names)});
    }
    const QFont text = TLogFont(TLogFont::TextFont).ToQFont(true);
    int widest = 0;
    for (const CStaveLayout* layout : qAsConst(staveLayouts))
        widest = std::max(widest, layoutNamesLineWidth(QString::fromStdWString(layout->description), text));
    // Two spaces are added as a gap, so the width is not zero even when there are no stave
    // layouts.
    descriptionWidth = widest + layoutNamesLineWidth(QStringLiteral("  "), text);
}

bool CScoreLayout::SingleFlag(int mode) const
{
    return mode == 1 ? multiPartByAbbrev : multiPartByName;
}

// Stores whether more than one part is shown, judged by abbreviations for mode 1 and by names for
// mode 2. Outside single-part mode the flag is simply true.
void CScoreLayout::UpdateSingleFlag(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    bool& flag = mode == 1 ? multiPartByAbbrev : multiPartByName;
    if (!singlePart) {
        flag = true;
        return;
    }
    int shown = 0;
    for (const CStaveLayout* layout : qAsConst(staveLayouts))
        if (!layout->suppressSingle)
            ++shown;
    if (shown <= 1) {
        flag = false;
        return;
    }
    int parts = 0;
    // One mark per bracket, so that a curly bracket adds one part however many of its staves carry
    // pair text.
    QVector<bool> counted(brackets.size(), false);
    for (int k = 0; k < staveLayouts.size(); ++k) {
        const CStaveLayout* layout = staveLayouts.at(k);
        if (layout->suppressSingle)
            continue;
        if (brackets.isEmpty()) {
            ++parts;
            continue;
        }
        const std::wstring& own = mode == 1 ? layout->abbrev : layout->name;
        const std::wstring& pair = mode == 1 ? layout->pairAbbrev : layout->pairName;
        bool inBrace = false;
        for (int b = 0; b < brackets.size(); ++b) {
            const LayoutBracket* bracket = brackets.at(b);
            // Only a stave without its own text is absorbed by a curly bracket. Two such staves
            // under one bracket, the first with a pair name, make 1 part and the flag is false; a
            // further named stave makes it 2 and true.
            if (own.empty() && bracket->curly && bracket->from <= k && k <= bracket->to) {
                inBrace = true;
                if (!pair.empty() && !counted.at(b)) {
                    ++parts;
                    counted[b] = true;
                }
            }
        }
        if (!inBrace)
            ++parts;
    }
    flag = parts > 1;
}

// Turns stave indices into positions among the shown staves. With staves 1 and 3 of 0 to 4
// suppressed, the bracket 1..4 becomes 1..2. When the result is false the caller must not use from
// and to.
bool CScoreLayout::MapBracketToVisible(int& from, int& to) const
{
    auto shown = [this](int i) { return !singlePart || !staveLayouts.at(i)->suppressSingle; };
    int i0 = -1;
    // The search may run past the bracket's end; then the loop up to "to" finds nothing, last
    // stays -1 and the result is false.
    for (int i = std::max(from, 0); i < staveLayouts.size(); ++i) {
        if (shown(i)) {
            i0 = i;
            break;
        }
    }
    if (i0 < 0)
        return false;
    int before = 0;
    for (int i = 0; i < i0; ++i)
        if (shown(i))
            ++before;
    int last = -1;
    int position = before - 1;
    for (int i = i0; i <= to && i < staveLayouts.size(); ++i) {
        if (shown(i)) {
            ++position;
            last = position;
        }
    }
    from = before;
    to = last;
    return to >= from;
}

// True when a bracket of any kind spans exactly this stave and the next, neither has a name or
// abbreviation of its own, and the first carries pair text.
bool CScoreLayout::IsNamedPair(int index) const
{
    // The last stave has no successor to pair with. With no staves the bound is -1, so every index
    // is refused.
    if (index < 0 || index >= staveLayouts.size() - 1)
        return false;
    bool bracketed = false;
    for (const LayoutBracket* bracket : qAsConst(brackets))
        if (bracket->from == index && bracket->to == index + 1)
            bracketed = true;
    const CStaveLayout* first = staveLayouts.at(index);
    const CStaveLayout* second = staveLayouts.at(index + 1);
    return bracketed && first->name.empty() && first->abbrev.empty() && second->name.empty()
           && second->abbrev.empty() && (!first->pairName.empty() || !first->pairAbbrev.empty());
}
