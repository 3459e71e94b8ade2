#pragma once

#include "view/ItemBuildContext.h"

#include <QVector>

class DrawObj;

// Bits that the stave and page builders keep in the build context's builder
// value for the note-object items.
namespace ItemBuildFlags {

// The voice being built is not its stave's current voice (colour mode dims it).
constexpr qint64 NonCurrentVoice = 0x1;
// The items are built for the page objects of a page background.
constexpr qint64 PageObjectMode = 0x2;
// The staves build their active voice after the others, so that its items lie on top.
constexpr qint64 ActiveVoiceLast = 0x4;
// The first step of the front pass is running: drawing objects in front of the
// notes are added to the builder list for the placement instead of getting items.
constexpr qint64 FrontStepCollect = 0x8;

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

inline bool isActiveVoiceLast(const ItemBuildContext& context)
{
    return (context.builderValue & ActiveVoiceLast) != 0;
}

inline void setActiveVoiceLast(ItemBuildContext& context, bool on)
{
    if (on)
        context.builderValue |= ActiveVoiceLast;
    else
        context.builderValue &= ~ActiveVoiceLast;
}

// The step of the front pass: 1 while the first step collects, 0 otherwise.
inline int frontStep(const ItemBuildContext& context)
{
    return (context.builderValue & FrontStepCollect) != 0 ? 1 : 0;
}

inline void setFrontStep(ItemBuildContext& context, int step)
{
    if (step == 1)
        context.builderValue |= FrontStepCollect;
    else
        context.builderValue &= ~FrontStepCollect;
}

// The drawing objects gathered by the first step of the front pass, in the
// order the voices' lists gave them: the stave placement places them.
inline QVector<DrawObj*> collectedDrawObjs(const ItemBuildContext& context)
{
    QVector<DrawObj*> objects;
    objects.reserve(context.builderList.size());
    for (void* p : context.builderList)
        objects.append(static_cast<DrawObj*>(p));
    return objects;
}

// While the first step of the front pass runs, a drawing-object list hands
// its visible objects in front of the notes here instead of building items.
inline bool collectDrawObj(ItemBuildContext& context, DrawObj* obj)
{
    if (frontStep(context) != 1)
        return false;
    context.builderList.append(obj);
    return true;
}

// The voice the stave passes are building, for the item constructors; valid
// only while a stave builds its voices.
struct VoicePass
{
    bool activeVoicePass = true;   // the stave's active voice (or every shown voice in plain order)
    int visibleVoiceCount = 1;     // the stave's shown voices
    int visibleVoiceNumber = 0;    // 0 for the first shown voice built, counting up
};

ZOREDUV_EXPORT VoicePass& voicePass();

} // namespace ItemBuildFlags
