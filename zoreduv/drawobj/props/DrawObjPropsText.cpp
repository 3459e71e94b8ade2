/*
 * Folds the text groups of several objects into one, choosing by the object types of both parent
 * records how simple text (3) and rich text (4) are compared. Rich text is reduced to plain text
 * by htmlToText first. The parent's types must still describe what the group held before this
 * merge, since adding the other's types first would select a different branch.
 */
#include "drawobj/props/DrawObjPropsText.h"

DrawObjPropsText::DrawObjPropsText() = default;
// The parent pointer is copied too, so a copy refers to the source's record until setParent is
// called.
DrawObjPropsText::DrawObjPropsText(const DrawObjPropsText &other) = default;
DrawObjPropsText::DrawObjPropsText(DrawObjPropsText &&other) noexcept = default;
DrawObjPropsText &DrawObjPropsText::operator=(const DrawObjPropsText &other) = default;
DrawObjPropsText &DrawObjPropsText::operator=(DrawObjPropsText &&other) noexcept = default;
DrawObjPropsText::~DrawObjPropsText() = default;

#include "drawobj/props/DrawObjProps.h"
#include "drawobj/props/DrawObjPropsMerge.h"

#include "drawobj/props/OfflineTextDocument.h"

using namespace DrawObjPropsMerge;

namespace {

bool holdsType(const DrawObjProps *record, int type)
{
    // A null record counts as holding neither type.
    return record && record->objTypes.contains(type);
}

} // namespace

QString DrawObjPropsText::htmlToText() const
{
    if (!holdsType(parent, 4))
        return text;
    // The HTML may name pictures on a disk: nothing is loaded for the plain text.
    OfflineTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

void DrawObjPropsText::markFontMixed()
{
    // The cleared family matches the QString() marker that the merge of two simple texts passes to
    // mergeString.
    fontFamily.clear();
    fontSize = _FONTSIZE_TRISTATE;
    bold = -1;
    italic = -1;
    underline = -1;
    strikeOut = -1;
}

void DrawObjPropsText::mergeLayout(const DrawObjPropsText &other)
{
    mergeInt(alignment, other.alignment);
    mergeInt(frameDist, other.frameDist);
    frame << other.frame;
}

// Overwrites instead of merging, for a group that has no simple text yet. Its alignment is then
// just the default: merging 1 with a centred 4 would report a mix, while taking it gives 4.
void DrawObjPropsText::takeLayout(const DrawObjPropsText &other)
{
    alignment = other.alignment;
    frameDist = other.frameDist;
    frame = other.frame;
}

DrawObjPropsText &DrawObjPropsText::operator<<(const DrawObjPropsText &other)
{
    const bool thisSimple = holdsType(parent, 3);
    const bool thisRich = holdsType(parent, 4);
    const bool otherSimple = holdsType(other.parent, 3);
    const bool otherRich = holdsType(other.parent, 4);
    auto textsDiffer = [this]() {
        // The flag is needed besides the clearing, because an empty text alone could also be a
        // real one.
        text.clear();
        textMixed = 1;
    };
    // With simple text alone on both sides, the stored fields can be merged directly.
    if (thisSimple && !thisRich && otherSimple && !otherRich) {
        if (text != other.text)
            textsDiffer();
        mergeString(fontFamily, other.fontFamily, QString());
        mergeInt(fontSize, other.fontSize);
        mergeFlag(bold, other.bold);
        mergeFlag(italic, other.italic);
        mergeFlag(underline, other.underline);
        mergeFlag(strikeOut, other.strikeOut);
        mergeLayout(other);
        return *this;
    }
    if ((thisSimple && !thisRich && otherRich && !otherSimple) || (otherSimple && otherRich)) {
        // HTML that shows "Allegro" in bold equals the simple text "Allegro" here, because only
        // the characters count.
        if (text != other.htmlToText()) {
            textsDiffer();
            markFontMixed();
            if (otherSimple && otherRich)
                mergeLayout(other);
        }
        return *this;
    }
    if (thisRich) {
        if (otherSimple && !otherRich) {
            if (htmlToText() != other.text)
                textsDiffer();
            // Rich text carries its fonts inside the HTML, so the font fields become mixed even
            // when the characters agree.
            markFontMixed();
            if (!thisSimple)
                takeLayout(other);
            else
                mergeLayout(other);
        } else if (otherRich) {
            if (htmlToText() != other.htmlToText())
                textsDiffer();
            markFontMixed();
            if (!thisSimple && otherSimple)
                takeLayout(other);
            else if (thisSimple && otherSimple)
                mergeLayout(other);
        }
    }
    return *this;
}
