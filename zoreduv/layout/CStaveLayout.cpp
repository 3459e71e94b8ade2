#include "layout/CStaveLayout.h"

#include <algorithm>

void CStaveLayout::UpdateLineRange()
{
    minLine = INT_MAX;
    maxLine = INT_MIN;
    for (int p = Notelines::FIRST; p <= Notelines::LAST; ++p) {
        if (notelines.Line(p) != 0) {
            minLine = std::min(minLine, p);
            maxLine = std::max(maxLine, p);
        }
    }
}

void CStaveLayout::MakeSingleLine()
{
    notelines.SetSingleLine();
    UpdateLineRange();
}

bool CStaveLayout::HasSuppressedVoices() const
{
    return suppressSingle || std::any_of(std::begin(voiceSuppressed), std::end(voiceSuppressed), [](bool b) { return b; });
}

std::wstring CStaveLayout::VisibleVoicesName(const std::wstring& source) const
{
    std::wstring text = source;
    size_t p = 0;
    for (int v = 0; v < NVoiceSlots; ++v) {
        // Parts are lines; a text without line feeds is split at slashes.
        size_t e = text.find(L'\n', p);
        if (e == std::wstring::npos)
            e = text.find(L'/', p);
        if (e == std::wstring::npos && p == 0)
            continue;   // a single part
        const bool last = e == std::wstring::npos;
        const size_t end = last ? text.size() : e;
        if (voiceSuppressed[v]) {
            if (!last)
                text.erase(p, end - p + 1);          // the part and the separator after it
            else if (p > 0)
                text.erase(p - 1, end - p + 1);      // the separator before the last part and it
            else
                text.erase(p, end - p);
        } else {
            p = end + 1;
        }
        if (last || p > text.size())
            break;
    }
    return text;
}
