// The layout element of the score file.
#include "layout/CScoreLayout.h"

#include "base/PaperSizes.h"
#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "fileformat/XmlValues.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "layout/LayoutValueBounds.h"
#include "scoredoc/Score.h"

#include <QDebug>

#include <cmath>
#include <cstring>

namespace {

const char* const layoutXmlMargins[4] = {"left", "top", "right", "bottom"};

// The value is in hundredths and is written with two decimals; the read side multiplies by 100 to
// get it back.
void layoutXmlAddFixed(XmlNode node, const char* name, int value)
{
    node.addAttribute(name, formatFixedPoint(value, 2).c_str());
}

// A staff-line distance in mm as 1/100 mm, truncated and made even.
int layoutXmlLineDist(double mm)
{
    // 1.75 mm gives 175 and then 174.
    const int value = int(mm * 100.0);
    return value - value % 2;
}

bool layoutXmlIs(XmlNode node, const char* name, const char* text)
{
    const char* value = node.getAttribute(name);
    return value && std::strcmp(value, text) == 0;
}

// Indexed by preset number, so SlurTieShape::NPRESETS must not exceed the number of names here.
const char* const layoutXmlLineStyles[3] = {"normal", "dashed", "dotted"};

// Writes only the shapes that differ from their preset. The read side leaves a line style without
// an element untouched, so its caller has to fill in the defaults first.
void layoutXmlWriteShapes(XmlNode node, const SlurTieShape* shapes)
{
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i) {
        if (shapes[i] == SlurTieShape::preset(i))
            continue;
        XmlNode child = node.addChild(layoutXmlLineStyles[i]);
        XmlAttr::addAttributeScaled(child, "endWidth", shapes[i].endWidth, 32);
        XmlAttr::addAttributeScaled(child, "midWidth", shapes[i].midWidth, 32);
        XmlAttr::addAttributeScaled(child, "dotDist", shapes[i].dotDist, 32);
        XmlAttr::addAttributeScaled(child, "dotWidth", shapes[i].dotWidth, 100);
    }
}

void layoutXmlReadShapes(XmlNode node, SlurTieShape* shapes)
{
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i) {
        XmlNode child = node.firstChild(layoutXmlLineStyles[i]);
        if (child.isEmpty())
            continue;
        // Only the low eight bits are kept, so at this scale a width must stay below 8.0: 0.1875
        // becomes 6, while 8.0 would be 256 and wrap to 0.
        shapes[i].endWidth = int(XmlAttr::getAttributeFloat(child, "endWidth", 0.0) * 32) & 0xFF;
        shapes[i].midWidth = int(XmlAttr::getAttributeFloat(child, "midWidth", 0.1875) * 32) & 0xFF;
        shapes[i].dotDist = int(XmlAttr::getAttributeFloat(child, "dotDist", 0.0) * 32) & 0xFF;
        // dotWidth has its own scale of 100 and is not cut to eight bits, so the default 1.0 is
        // stored as 100.
        shapes[i].dotWidth = int(XmlAttr::getAttributeFloat(child, "dotWidth", 1.0) * 100);
    }
}

} // namespace

// Writes the layout in the format given by xmlWriteMode(). Whatever that format cannot hold is
// counted with addLostFeature() instead of being written. When a single part is written, the
// single-part distances take the place of the normal ones, suppressed staves are left out and
// bracket indices are renumbered to fit.
int CScoreLayout::WriteZRDX(XmlNode parent, int position) const
{
    // The method is const, but MakeDescriptionsUnique() is called before the staves are written
    // and is not.
    CScoreLayout* self = const_cast<CScoreLayout*>(this);
    const int m = xmlWriteMode();
    const bool single = xmlSinglePartWriting();
    // A position that is not the index of an existing child is passed on as -1.
    XmlNode layout = parent.addChild("layout", position < parent.childCount() ? position : -1);
    // A file holding just the single part has its staves filtered already, so the mode itself is
    // not noted there.
    if (singlePart && !single) {
        if (m >= 3)
            layout.addAttribute("singlePart", "true");
        else
            addLostFeature();
    }

    // pages
    if (score) {
        XmlNode pages = layout.addChild("pages");
        // Values equal to the defaults of readPages are left out, here page number 1 and portrait.
        if (score->firstPageNumber != 1)
            XmlAttr::addAttributeInt(pages, "first", score->firstPageNumber);
        if (score->landscape)
            pages.addAttribute("landscape", "true");
        for (int i = 0; i < 4; ++i)
            layoutXmlAddFixed(pages, layoutXmlMargins[i], score->marginsOdd[i]);
        if (m >= 3) {
            const std::string& paper = score->paperName;
            if (!paper.empty() && paper != "unknown") {
                std::string written = paper;
                if (written == "Letter / ANSI A")
                    written = "Letter";
                else if (written == "Tabloid / ANSI B")
                    written = "Tabloid";
                pages.addAttribute("paperSize", written.c_str());
            } else {
                const int w = score->landscape ? score->paperHeight : score->paperWidth;
                const int h = score->landscape ? score->paperWidth : score->paperHeight;
                layoutXmlAddFixed(pages, "paperSizeX", w);
                layoutXmlAddFixed(pages, "paperSizeY", h);
            }
        }
        // The read side copies the odd margins to the even ones, so a second pages element is
        // needed only when they differ. It must follow the first one, because the order tells them
        // apart.
        if (!std::equal(score->marginsOdd, score->marginsOdd + 4, score->marginsEven)) {
            if (m >= 3) {
                XmlNode even = layout.addChild("pages");
                even.addAttribute("even", "true");
                for (int i = 0; i < 4; ++i)
                    layoutXmlAddFixed(even, layoutXmlMargins[i], score->marginsEven[i]);
            } else {
                addLostFeature();
            }
        }
    }

    // distances
    XmlNode distances = layout.addChild("distances");
    XmlNode staffLines = distances.addChild("staffLines");
    // In a single-part file the single distances are written under the ordinary names, and the
    // extra "...Single" attributes are dropped.
    layoutXmlAddFixed(staffLines, "small", single ? smallLineDistSingle : smallLineDist);
    layoutXmlAddFixed(staffLines, "normal", single ? normalLineDistSingle : normalLineDist);
    // The Set flag matters even when both distances are equal: without the attribute,
    // readDistances would clear it and the single value would follow the normal one.
    if (!single && (smallLineDistSingle != smallLineDist || smallLineDistSingleSet)) {
        if (m >= 3)
            layoutXmlAddFixed(staffLines, "smallSingle", smallLineDistSingle);
        else
            addLostFeature();
    }
    if (!single && (normalLineDistSingle != normalLineDist || normalLineDistSingleSet)) {
        if (m >= 3)
            layoutXmlAddFixed(staffLines, "normalSingle", normalLineDistSingle);
        else
            addLostFeature();
    }
    layoutXmlAddFixed(staffLines, "pageObj", pageObjLineDist);
    XmlNode systems = distances.addChild("systems");
    XmlAttr::addAttributeInt(systems, "top", single ? systemsTopSingle : systemsTop);
    XmlAttr::addAttributeInt(systems, "between", single ? systemsBetweenSingle : systemsBetween);
    // Same rule as for the staff lines: a single value is written when it differs or was set
    // explicitly.
    if (!single && (systemsTopSingle != systemsTop || systemsTopSingleSet)) {
        if (m >= 3)
            XmlAttr::addAttributeInt(systems, "topSingle", systemsTopSingle);
        else
            addLostFeature();
    }
    if (!single && (systemsBetweenSingle != systemsBetween || systemsBetweenSingleSet)) {
        if (m >= 3)
            XmlAttr::addAttributeInt(systems, "betweenSingle", systemsBetweenSingle);
        else
            addLostFeature();
    }
    // Value 0 writes nothing, and readDistances takes a lacking attribute as 0.
    if (pageJustified == 1)
        systems.addAttribute("pageJustified", "exceptLast");
    else if (pageJustified == 2)
        systems.addAttribute("pageJustified", "all");

    // instrumentNames
    XmlNode names = layout.addChild("instrumentNames");
    // Alignment 1 has no attribute value; ReadZRDX falls back to it for anything but "left" and
    // "right".
    if (instrumentNameAlign == 0)
        names.addAttribute("align", "left");
    else if (instrumentNameAlign == 2)
        names.addAttribute("align", "right");
    nameFont.WriteZRDX(names);

    // style
    const ScorePropsScoreSlurTie defaults;
    // mayMoveTowardsHead is stored in slurShape, so it alone is enough to make that element
    // necessary.
    bool slursDefault = !slurTie.mayMoveTowardsHead;
    bool tiesDefault = true;
    for (int i = 0; i < SlurTieShape::NPRESETS; ++i) {
        slursDefault = slursDefault && slurTie.slurShapes[i] == defaults.slurShapes[i];
        tiesDefault = tiesDefault && slurTie.tieShapes[i] == defaults.tieShapes[i];
    }
    // From format 4 on the element is always needed for the music font; older formats get it only
    // when one of the three flags departs from its default.
    if (m >= 4 || noModernKeyChange || !modernBreve || systemSeparators) {
        XmlNode styleNode = layout.addChild("style");
        if (noModernKeyChange)
            styleNode.addAttribute("modernKeyChange", "false");
        if (!modernBreve)
            styleNode.addAttribute("modernBreve", "false");
        if (systemSeparators)
            styleNode.addAttribute("systemSeparators", "true");
        if (m >= 4) {
            // The music-font block: fontFace, SMuFL and its four children.
            WriteStyleFont(styleNode);
            // 10 is also the fallback in readStyle, so leaving it out loses nothing.
            if (melismDist != 10)
                XmlAttr::addAttributeInt(styleNode, "melismDist", melismDist);
            const struct {
                const char* name;
                bool value;
            } flags[] = {{"maySkipHyphens", maySkipHyphens}, {"legacyOctaveSign", legacyOctaveSign},
                         {"legacyNoteSpacing", legacyNoteSpacing}, {"lyricsExtenderNoWrap", lyricsExtenderNoWrap},
                         {"noCollisionManagement", noCollisionManagement}};
            // Each of these reads back as false when absent, so only set flags are written.
            for (const auto& f : flags)
                if (f.value)
                    styleNode.addAttribute(f.name, "true");
            // This flag needs format 5, one later than its neighbours, hence the separate test.
            if (noStemShortening) {
                if (m >= 5)
                    styleNode.addAttribute("noStemShortening", "true");
                else
                    addLostFeature();
            }
        }
        if (m >= 4 && !slursDefault) {
            XmlNode slur = styleNode.addChild("slurShape");
            if (slurTie.mayMoveTowardsHead)
                slur.addAttribute("mayMoveTowardsHead", "true");
            layoutXmlWriteShapes(slur, slurTie.slurShapes);
        }
        if (m >= 4 && !tiesDefault)
            layoutXmlWriteShapes(styleNode.addChild("tieShape"), slurTie.tieShapes);
    }
    // Formats before 4 have no slur and tie shapes.
    if (m < 4)
        addLostFeature(int(!slursDefault) + int(!tiesDefault));

    // staves
    self->MakeDescriptionsUnique();
    XmlNode staves = layout.addChild("staves");
    // Staves left out here shift the numbering of those after them, which is why the brackets go
    // through MapBracketToVisible below.
    for (const CStaveLayout* stave : staveLayouts) {
        if (single && stave->suppressSingle)
            continue;
        stave->WriteZRDX(layout, staves);
    }

    // brackets
    XmlNode brackets = layout.addChild("brackets");
    // These are the fallbacks readBrackets uses; the two must change together, or an omitted
    // attribute would read back with another value.
    const bool flagsDefault = !suppressBracketsSpanningOneStaff && !suppressLineBracketsSpanningOneStaff
                              && suppressCurlyBracketsSpanningOneStaff && suppressBracketsInOneStaffSystems
                              && suppressBracketsInOneStaffSystemsSingle;
    if (!flagsDefault) {
        if (m >= 6) {
            if (suppressBracketsSpanningOneStaff)
                brackets.addAttribute("suppressBracketsSpanningOneStaff", "true");
            if (suppressLineBracketsSpanningOneStaff)
                brackets.addAttribute("suppressLineBracketsSpanningOneStaff", "true");
            if (!suppressCurlyBracketsSpanningOneStaff)
                brackets.addAttribute("suppressCurlyBracketsSpanningOneStaff", "false");
            const bool singleValue = suppressBracketsInOneStaffSystemsSingle;
            // When one part is written and its own setting is false, that setting also replaces
            // the general one. With the general value true and the single value false, both
            // attributes are then written as "false".
            const bool oneStaff = single && !multiPartByName && !singleValue ? singleValue
                                                                             : suppressBracketsInOneStaffSystems;
            if (!oneStaff)
                brackets.addAttribute("suppressBracketsInOneStaffSystems", "false");
            if (!singleValue)
                brackets.addAttribute("suppressBracketsInOneStaffSystemsSingle", "false");
        } else {
            addLostFeature();
        }
    }
    // The local XML node hides the member of the same name, hence this->.
    for (const LayoutBracket* bracket : this->brackets) {
        int from = bracket->from;
        int to = bracket->to;
        if (single && singlePart) {
            if (!MapBracketToVisible(from, to))
                continue;
            // A bracket that covered several staves and has shrunk to one is dropped if its kind
            // is suppressed for single staves: 0..1 with stave 1 hidden maps to 0..0. A bracket
            // that was set on one stave from the start is kept.
            if (bracket->from != bracket->to && from == to) {
                const int kind = bracket->kind();
                if ((kind == 1 && suppressBracketsSpanningOneStaff) || (kind == 3 && suppressLineBracketsSpanningOneStaff)
                    || (kind == 2 && suppressCurlyBracketsSpanningOneStaff))
                    continue;
            }
        }
        // Formats before 6 get no bracket on a single stave, whether it was set that way or shrank
        // to it.
        if (m < 6 && from == to) {
            addLostFeature();
            continue;
        }
        // The renumbered indices go into a copy, so the layout keeps its own.
        LayoutBracket mapped = *bracket;
        mapped.from = from;
        mapped.to = to;
        mapped.WriteZRDX(brackets);
    }
    // Can be decided only now, after the flags and the brackets had their chance to add something.
    // ReadZRDX accepts a layout without this element.
    if (brackets.childCount() == 0 && brackets.attributeCount() == 0)
        brackets.deleteNode();

    // spacing, beamFlattening, autoPlacement
    if (score) {
        XmlNode spacing = layout.addChild("spacing");
        XmlAttr::addAttributeInt(spacing, "rel", score->spacingRel);
        XmlAttr::addAttributeInt(spacing, "abs", score->spacingAbs);
        if (!score->useRealSize)
            spacing.addAttribute("useRealSize", "false");
        if (score->allowCompression)
            spacing.addAttribute("allowCompression", "true");
        if (!score->useLyricsSize)
            spacing.addAttribute("useLyricsSize", "false");
        // 25 is the read fallback; another value needs format 4.
        if (score->justifyMinPerc != 25) {
            if (m >= 4)
                XmlAttr::addAttributeInt(spacing, "justifyMinPerc", score->justifyMinPerc);
            else
                addLostFeature();
        }
        XmlNode beams = layout.addChild("beamFlattening");
        XmlAttr::addAttributeInt(beams, "from", score->beamFlatteningFrom);
        XmlAttr::addAttributeInt(beams, "to", score->beamFlatteningTo);
        XmlAttr::addAttributeInt(beams, "fromMax", score->beamFlatteningFromMax);
        XmlAttr::addAttributeInt(beams, "toMax", score->beamFlatteningToMax);
    }
    // Version 1, distance 2 and lifting to the next note are the defaults. Only a departure from
    // them creates the element, and only from format 6 on.
    if (autoPlacementVersion != 1 || breathMarkDistY != 2 || !breathMarkLiftToNextNote) {
        if (m >= 6) {
            XmlNode placement = layout.addChild("autoPlacement");
            if (autoPlacementVersion != 1)
                XmlAttr::addAttributeInt(placement, "version", autoPlacementVersion);
            if (breathMarkDistY != 2 || !breathMarkLiftToNextNote) {
                XmlNode breath = placement.addChild("breathMark");
                // The distance is kept in quarters, so 3 stands for 0.75 in the file.
                if (breathMarkDistY != 2)
                    XmlAttr::addAttributeScaled(breath, "distY", breathMarkDistY, 4);
                if (!breathMarkLiftToNextNote)
                    breath.addAttribute("liftToNextNote", "false");
            }
        } else {
            addLostFeature();
        }
    }
    return 1;
}

// Writes from and to as they stand, so the caller must have mapped them to the staves in the file.
// A bracket that is neither curly nor line gets no kind attribute and reads back as kind 1.
int LayoutBracket::WriteZRDX(XmlNode bracketsNode) const
{
    XmlNode bracket = bracketsNode.addChild("bracket");
    XmlAttr::addAttributeInt(bracket, "from", from);
    XmlAttr::addAttributeInt(bracket, "to", to);
    if (curly) {
        bracket.addAttribute("curly", "true");
    } else if (line) {
        if (xmlWriteMode() >= 6) {
            bracket.addAttribute("line", "true");
        } else {
            // Before format 6 a line bracket is replaced by a curly one, which counts as a loss.
            bracket.addAttribute("curly", "true");
            addLostFeature();
        }
    }
    return 1;
}

int CScoreLayout::ReadAutoPlacement(XmlNode placement)
{
    // Resetting first lets an element without breathMark or distY fall back to the defaults
    // instead of keeping values from an earlier read.
    resetBreathMark();
    autoPlacementVersion = XmlAttr::getAttributeInt(placement, "version", 1);
    XmlNode breath = placement.firstChild("breathMark");
    if (!breath.isEmpty()) {
        // Rounds to the nearest quarter: 0.7 gives 3.3 and is stored as 3. floor() also keeps this
        // right below zero, where a cast would turn -0.25 into 0.
        if (breath.getAttribute("distY"))
            breathMarkDistY = int(std::floor(XmlAttr::getAttributeFloat(breath, "distY", 0.5) * 4.0 + 0.5));
        breathMarkLiftToNextNote = XmlAttr::getAttributeBool(breath, "liftToNextNote", true);
    }
    return 0;
}

// The caller must make sure that score is set. The first element carries the odd margins and all
// page settings, the second one just the even margins.
void CScoreLayout::readPages(XmlNode pages, bool first)
{
    int* margins = first ? score->marginsOdd : score->marginsEven;
    for (int i = 0; i < 4; ++i)
        margins[i] = int(XmlAttr::getRequiredAttributeFloat(pages, layoutXmlMargins[i], 0.0) * 100.0);
    if (!first)
        return;
    // Makes the odd margins count for both sides until a second pages element replaces the even
    // ones.
    std::copy(score->marginsOdd, score->marginsOdd + 4, score->marginsEven);
    score->firstPageNumber = XmlAttr::getAttributeInt(pages, "first", 1);
    score->landscape = XmlAttr::getAttributeBool(pages, "landscape", false);
    const char* paper = pages.getAttribute("paperSize");
    score->paperName = paper ? paper : "";
    // A paper name wins over explicit sizes, and the sizes count only when both are given.
    if (score->paperName.empty() && pages.getAttribute("paperSizeX") && pages.getAttribute("paperSizeY")) {
        score->paperWidth = int(XmlAttr::getAttributeFloat(pages, "paperSizeX", 0.0) * 100.0);
        score->paperHeight = int(XmlAttr::getAttributeFloat(pages, "paperSizeY", 0.0) * 100.0);
        score->paperName = "unknown";
    } else {
        // The size is looked up from the name, also when that is empty, and multiplied by 10 to
        // reach the hundredths used for the explicit sizes.
        const QSize size = PaperSizes::PaperSize(PaperSizes::PageSizeIdFromName(score->paperName));
        score->paperWidth = size.width() * 10;
        score->paperHeight = size.height() * 10;
    }
}

void CScoreLayout::readDistances(XmlNode distances, bool templateMode)
{
    XmlNode staffLines = distances.firstChild("staffLines");
    if (!staffLines.isEmpty()) {
        // The single value starts as a copy of the normal one and is marked as not set; an
        // explicit attribute then replaces it and sets the mark. The same pattern is used for all
        // four distances.
        smallLineDist = smallLineDistSingle = layoutXmlLineDist(XmlAttr::getRequiredAttributeFloat(staffLines, "small", 1.2));
        smallLineDistSingleSet = false;
        if (staffLines.getAttribute("smallSingle")) {
            smallLineDistSingle = layoutXmlLineDist(XmlAttr::getAttributeFloat(staffLines, "smallSingle", 1.2));
            smallLineDistSingleSet = true;
        }
        normalLineDist = normalLineDistSingle = layoutXmlLineDist(XmlAttr::getRequiredAttributeFloat(staffLines, "normal", 1.8));
        normalLineDistSingleSet = false;
        if (staffLines.getAttribute("normalSingle")) {
            normalLineDistSingle = layoutXmlLineDist(XmlAttr::getAttributeFloat(staffLines, "normalSingle", 1.8));
            normalLineDistSingleSet = true;
        }
        pageObjLineDist = layoutXmlLineDist(XmlAttr::getAttributeFloat(staffLines, "pageObj", 1.8));
    }
    XmlNode systems = distances.firstChild("systems");
    if (!systems.isEmpty()) {
        systemsTop = systemsTopSingle = XmlAttr::getRequiredAttributeInt(systems, "top", 0);
        systemsTopSingleSet = false;
        if (systems.getAttribute("topSingle")) {
            systemsTopSingle = XmlAttr::getAttributeInt(systems, "topSingle", 0);
            systemsTopSingleSet = true;
        }
        systemsBetween = systemsBetweenSingle = XmlAttr::getRequiredAttributeInt(systems, "between", 0);
        systemsBetweenSingleSet = false;
        if (systems.getAttribute("betweenSingle")) {
            systemsBetweenSingle = XmlAttr::getAttributeInt(systems, "betweenSingle", 0);
            systemsBetweenSingleSet = true;
        }
        // Page justification belongs to the score at hand, so reading a template leaves it alone.
        if (!templateMode) {
            pageJustified = layoutXmlIs(systems, "pageJustified", "all") ? 2
                            : layoutXmlIs(systems, "pageJustified", "exceptLast") ? 1 : 0;
        }
    }
}

void CScoreLayout::readStyle(XmlNode styleNode)
{
    noModernKeyChange = !XmlAttr::getAttributeBool(styleNode, "modernKeyChange", true);
    modernBreve = XmlAttr::getAttributeBool(styleNode, "modernBreve", true);
    systemSeparators = XmlAttr::getAttributeBool(styleNode, "systemSeparators", false);
    // Below format 4 only the three flags above are taken, and the font, slur and tie settings
    // keep their present values.
    if (xmlWriteMode() < 4)
        return;
    // The result is not used: a font block that cannot be read does not stop the rest of the style
    // from being read.
    ReadStyleFont(styleNode);
    // Limited to 1 to 50, so 0 becomes 1 and 60 becomes 50.
    melismDist = std::max(1, std::min(50, XmlAttr::getAttributeInt(styleNode, "melismDist", 10)));
    maySkipHyphens = XmlAttr::getAttributeBool(styleNode, "maySkipHyphens", false);
    legacyOctaveSign = XmlAttr::getAttributeBool(styleNode, "legacyOctaveSign", false);
    legacyNoteSpacing = XmlAttr::getAttributeBool(styleNode, "legacyNoteSpacing", false);
    lyricsExtenderNoWrap = XmlAttr::getAttributeBool(styleNode, "lyricsExtenderNoWrap", false);
    noCollisionManagement = XmlAttr::getAttributeBool(styleNode, "noCollisionManagement", false);
    noStemShortening = XmlAttr::getAttributeBool(styleNode, "noStemShortening", false);
    // layoutXmlReadShapes() changes only the line styles it finds, so the defaults must be in
    // place before it runs.
    slurTie = ScorePropsScoreSlurTie();
    XmlNode slur = styleNode.firstChild("slurShape");
    if (!slur.isEmpty()) {
        slurTie.mayMoveTowardsHead = XmlAttr::getAttributeBool(slur, "mayMoveTowardsHead", false);
        layoutXmlReadShapes(slur, slurTie.slurShapes);
    }
    XmlNode tie = styleNode.firstChild("tieShape");
    if (!tie.isEmpty())
        layoutXmlReadShapes(tie, slurTie.tieShapes);
}

// Replaces all stave layouts and returns 0, or 1 when a child has another name or cannot be read.
// The old layouts are gone by then, and those read before the failure stay in the list.
int CScoreLayout::readStaves(XmlNode staves, bool templateMode)
{
    // The settings a template must not overwrite: which staves and voices are suppressed.
    struct Remembered
    {
        bool suppressSingle;
        bool voices[CStaveLayout::NVoiceSlots];
    };
    QVector<Remembered> remembered;
    if (templateMode) {
        for (const CStaveLayout* layout : qAsConst(staveLayouts)) {
            Remembered r;
            r.suppressSingle = layout->suppressSingle;
            // The values are copied out because the stave layouts that hold them are deleted
            // below.
            std::copy(std::begin(layout->voiceSuppressed), std::end(layout->voiceSuppressed), r.voices);
            remembered.append(r);
        }
    }
    qDeleteAll(staveLayouts);
    staveLayouts.clear();
    int position = 0;
    for (XmlNode child = staves.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        ++position;
        if (std::strcmp(child.name(), "staffLayout") != 0) {
            logElementReadError(position, child);
            return 1;
        }
        // Reaching the limit is not an error: the staves read so far are kept and the read goes
        // on.
        if (staveLayouts.size() >= MaxStaveLayouts) {
            qWarning() << "CScoreLayout::ReadZRDX(): more than" << MaxStaveLayouts << "stave layouts, the rest is skipped";
            xmlLog("Warning: element <%s>: more than %d stave layouts, the rest is skipped\n", child.name(),
                   MaxStaveLayouts);
            break;
        }
        CStaveLayout* layout = new CStaveLayout(4);
        if (layout->ReadZRDX(child, this) != 0) {
            // The layout is not in staveLayouts yet, so nothing else would free it.
            delete layout;
            logElementReadError(position, child);
            return 1;
        }
        staveLayouts.append(layout);
    }
    // Matching is by position alone. With three staves remembered and five read, the first three
    // get their settings back and the other two keep what the template says.
    const int n = std::min(remembered.size(), staveLayouts.size());
    for (int i = 0; i < n; ++i) {
        staveLayouts[i]->suppressSingle = remembered.at(i).suppressSingle;
        std::copy(std::begin(remembered.at(i).voices), std::end(remembered.at(i).voices),
                  staveLayouts[i]->voiceSuppressed);
    }
    return 0;
}

void CScoreLayout::readBrackets(XmlNode bracketsNode)
{
    suppressBracketsSpanningOneStaff = XmlAttr::getAttributeBool(bracketsNode, "suppressBracketsSpanningOneStaff", false);
    suppressLineBracketsSpanningOneStaff =
        XmlAttr::getAttributeBool(bracketsNode, "suppressLineBracketsSpanningOneStaff", false);
    suppressCurlyBracketsSpanningOneStaff =
        XmlAttr::getAttributeBool(bracketsNode, "suppressCurlyBracketsSpanningOneStaff", true);
    suppressBracketsInOneStaffSystems = XmlAttr::getAttributeBool(bracketsNode, "suppressBracketsInOneStaffSystems", true);
    suppressBracketsInOneStaffSystemsSingle =
        XmlAttr::getAttributeBool(bracketsNode, "suppressBracketsInOneStaffSystemsSingle", true);
    // The flags above apply even without staves, but there is then no valid index for a bracket.
    if (staveLayouts.isEmpty())
        return;
    // The indices are checked against the staves already loaded, so the staves element has to be
    // read before this one.
    const int last = staveLayouts.size() - 1;
    for (XmlNode child = bracketsNode.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const int from = XmlAttr::getRequiredAttributeInt(child, "from", 0);
        const int to = XmlAttr::getRequiredAttributeInt(child, "to", 0);
        if (from < 0 || from > last || to < 0 || to > last) {
            // A bracket that points outside the stave layouts is dropped.
            qWarning("CScoreLayout::ReadZRDX(): bracket from/to (%d/%d) outside the stave layouts, dropped", from, to);
            xmlLog("Warning: element <%s>: from/to (%d/%d) outside the stave layouts, dropped\n", child.name(), from, to);
            continue;
        }
        // Curly is tested before line, the same precedence as in LayoutBracket::WriteZRDX.
        const int kind = layoutXmlIs(child, "curly", "true") ? 2 : layoutXmlIs(child, "line", "true") ? 3 : 1;
        SetBracket(from, to, kind);
    }
}

// Returns 0 on success, 1 when the values or the staves are refused, and 2 when a required element
// is lacking or comes too late. With templateMode set, only distances, instrument names, staves
// and brackets are taken over.
int CScoreLayout::ReadZRDX(XmlNode layout, bool templateMode)
{
    // Values outside their ranges refuse the file before anything is read.
    if (LayoutValueBounds::check(layout) != 0)
        return 1;
    // Done ahead of the loop because the brackets element is optional: without it the layout must
    // end up with no brackets and default flags.
    qDeleteAll(brackets);
    brackets.clear();
    resetBracketFlags();
    if (!templateMode) {
        resetBreathMark();
        singlePart = XmlAttr::getAttributeBool(layout, "singlePart", false);
    }

    // The order is the order of elements in the file and must match the tables below. The tests
    // kind >= Spacing and k < kind depend on it.
    enum { Pages, Distances, InstrumentNames, Style, Staves, Brackets, Spacing, BeamFlattening, AutoPlacement, KindCount };
    static const char* const kinds[KindCount] = {"pages", "distances", "instrumentNames", "style", "staves",
                                                "brackets", "spacing", "beamFlattening", "autoPlacement"};
    static const int minCounts[KindCount] = {1, 1, 0, 0, 1, 0, 0, 0, 0};
    static const int maxCounts[KindCount] = {2, 1, 1, 1, 1, 1, 1, 1, 1};
    int counts[KindCount] = {};
    for (XmlNode child = layout.firstChild(); !child.isEmpty(); child = child.nextSibling()) {
        const int kind = indexOfElementName(child, kinds, KindCount);
        if (kind < 0)
            continue;
        // Nothing is counted in template mode, so neither order nor repetition is checked there.
        if (templateMode) {
            if (kind == Pages || kind == Style || kind >= Spacing)
                continue;
        } else {
            // Every required element that belongs earlier must have been seen. For staves these
            // are pages and distances; a lacking style does not matter, as its minimum is 0.
            for (int k = 0; k < kind; ++k) {
                if (counts[k] < minCounts[k]) {
                    xmlLog("predecessor of element <%s> lacking\n", child.name());
                    return 2;
                }
            }
            // Too many occurrences are only logged; the element is still handled below.
            if (++counts[kind] > maxCounts[kind])
                xmlLog("warning: element <%s> occurred %d times, %d times allowed\n", child.name(), counts[kind],
                       maxCounts[kind]);
        }
        switch (kind) {
        case Pages:
            // A layout without a score has nowhere to put page settings; the element still counts
            // as present.
            if (!score)
                break;
            // A second pages element is used only if it is marked as even.
            if (counts[Pages] == 2) {
                if (layoutXmlIs(child, "even", "true"))
                    readPages(child, false);
            } else {
                readPages(child, true);
            }
            break;
        case Distances:
            readDistances(child, templateMode);
            break;
        case InstrumentNames: {
            const char* align = child.getAttribute("align");
            instrumentNameAlign = align && std::strcmp(align, "left") == 0 ? 0
                                  : align && std::strcmp(align, "right") == 0 ? 2 : 1;
            XmlNode font = child.firstChild("font");
            if (!font.isEmpty())
                nameFont.ReadZRDX(font);
            break;
        }
        case Style:
            readStyle(child);
            break;
        case Staves:
            if (readStaves(child, templateMode) != 0)
                return 1;
            break;
        case Brackets:
            readBrackets(child);
            break;
        case Spacing:
            if (score) {
                const int rel = XmlAttr::getAttributeInt(child, "rel", 75);
                // A value below 50 is replaced by the default, one above 100 is cut: 40 becomes 75
                // and 120 becomes 100.
                score->spacingRel = rel < 50 ? 75 : std::min(rel, 100);
                score->spacingAbs = XmlAttr::getAttributeInt(child, "abs", 0);
                score->useRealSize = XmlAttr::getAttributeBool(child, "useRealSize", true);
                score->allowCompression = XmlAttr::getAttributeBool(child, "allowCompression", false);
                score->useLyricsSize = XmlAttr::getAttributeBool(child, "useLyricsSize", true);
                score->justifyMinPerc = XmlAttr::getAttributeInt(child, "justifyMinPerc", 25);
            }
            break;
        case BeamFlattening:
            if (score) {
                score->beamFlatteningFrom = XmlAttr::getRequiredAttributeInt(child, "from", 0);
                score->beamFlatteningTo = XmlAttr::getRequiredAttributeInt(child, "to", 0);
                score->beamFlatteningFromMax = XmlAttr::getRequiredAttributeInt(child, "fromMax", 0);
                score->beamFlatteningToMax = XmlAttr::getRequiredAttributeInt(child, "toMax", 0);
            }
            break;
        // Only autoPlacement is left here, since unknown names were skipped at the top of the
        // loop.
        default:
            ReadAutoPlacement(child);
            break;
        }
    }
    // The counts are all still 0 in template mode, so the check below would reject every template.
    if (templateMode)
        return 0;
    // The check in the loop works only when a later element follows; this one catches a required
    // element lacking at the end, such as staves.
    if (counts[Pages] == 0 || counts[Distances] == 0 || counts[Staves] == 0) {
        xmlLog("element(s) lacking\n");
        return 2;
    }
    // The descriptions are saved before MakeDescriptionsUnique() runs, so the texts of the file
    // stay available.
    descriptionsAsRead.clear();
    for (const CStaveLayout* stave : qAsConst(staveLayouts))
        descriptionsAsRead.push_back(stave->description);
    MakeDescriptionsUnique();
    return 0;
}
