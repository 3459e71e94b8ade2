// Whether a section fragment from the clipboard fits the score: by the names
// of its stave layouts, or else by the number of its staves.
#include "document/Score.h"

#include "core/XmlAttr.h"
#include "layout/CStaveLayout.h"

#include <cstring>

namespace {

// Children are named through the XML model, which ignores letter case.
bool scoreSectionPasteIs(const XmlNode& node, const char* name)
{
    return qstricmp(node.name(), name) == 0;
}

XmlNode scoreSectionPasteChild(const XmlNode& parent, const char* name)
{
    for (XmlNode c = parent.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (scoreSectionPasteIs(c, name))
            return c;
    }
    return XmlNode();
}

int scoreSectionPasteCount(const XmlNode& parent, const char* name)
{
    int n = 0;
    for (XmlNode c = parent.firstChild(); !c.isEmpty(); c = c.nextSibling()) {
        if (scoreSectionPasteIs(c, name))
            ++n;
    }
    return n;
}

bool scoreSectionPasteKnown(const CScoreLayout& layout, const XmlNode& element)
{
    const wchar_t* name = XmlAttr::getAttributeW(element, "layout");
    return name && layout.FindStaveLayout(std::wstring(name)) >= 0;
}

} // namespace

bool Score::CanPasteSectionFragment(XmlNode root, bool& allKnown, int& firstStave, int& lastStave) const
{
    const int g = layout.NStaveLayouts();
    int first = 0;
    int last = 0;
    for (XmlNode child = root.firstChild(); !child.isEmpty() && allKnown; child = child.nextSibling()) {
        const char* name = child.name();
        if (std::strcmp(name, "staveFragment1") == 0 || std::strcmp(name, "staveFragment2") == 0) {
            if (!scoreSectionPasteKnown(layout, child))
                allKnown = false;
            continue;
        }
        if (std::strcmp(name, "systems") != 0)
            continue;
        XmlNode lastStaves;
        for (XmlNode system = child.firstChild(); !system.isEmpty() && allKnown; system = system.nextSibling()) {
            if (!scoreSectionPasteIs(system, "system"))
                continue;
            lastStaves = scoreSectionPasteChild(system, "staves");
            for (XmlNode staff = lastStaves.firstChild(); !staff.isEmpty(); staff = staff.nextSibling()) {
                if (scoreSectionPasteIs(staff, "staff") && !scoreSectionPasteKnown(layout, staff)) {
                    allKnown = false;
                    break;
                }
            }
        }
        // An unknown name in a system with more staves than the score has layouts cannot be pasted.
        if (!allKnown && scoreSectionPasteCount(lastStaves, "staff") > g)
            return false;
        break;
    }
    if (allKnown)
        return true;

    // Pasted by stave position: everything must fit the score's stave count.
    for (XmlNode child = root.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        if (std::strcmp(child.name(), "staveFragment1") == 0) {
            ++first;
        } else if (std::strcmp(child.name(), "staveFragment2") == 0) {
            ++last;
        } else if (std::strcmp(child.name(), "systems") == 0) {
            for (XmlNode system = child.firstChild(); !system.isEmpty(); system = system.nextSibling()) {
                if (scoreSectionPasteIs(system, "system")
                    && scoreSectionPasteCount(scoreSectionPasteChild(system, "staves"), "staff") > g)
                    return false;
            }
        }
    }
    if (first > g || last > g)
        return false;
    if (firstStave + first > g)
        firstStave = g - first;
    if (lastStave + last > g)
        lastStave = g - last;
    return true;
}
