#pragma once

#include "view/ItemBuildContext.h"

// Bits that the stave and page builders keep in the build context's builder
// value for the note-object items.
namespace ItemBuildFlags {

// The voice being built is not its stave's current voice (colour mode dims it).
constexpr qint64 NonCurrentVoice = 0x1;
// The items are built for the page objects of a page background.
constexpr qint64 PageObjectMode = 0x2;

inline bool isCurrentVoice(const ItemBuildContext& context)
{
    return (context.builderValue & NonCurrentVoice) == 0;
}

inline void setCurrentVoice(ItemBuildContext& context, bool current)
{
    if (current)
        context.builderValue &= ~NonCurrentVoice;
    else
        context.builderValue |= NonCurrentVoice;
}

inline bool isPageObjectMode(const ItemBuildContext& context)
{
    return (context.builderValue & PageObjectMode) != 0;
}

inline void setPageObjectMode(ItemBuildContext& context, bool on)
{
    if (on)
        context.builderValue |= PageObjectMode;
    else
        context.builderValue &= ~PageObjectMode;
}

} // namespace ItemBuildFlags
