// The note objects' dealings with their drawing objects: adjusting them to
// the notes, their list in the legacy stream, ungrouping and the breath sign.
#include "model/DurationalObj.h"
#include "model/NoteObj.h"

#include "base/LibraryContext.h"
#include "base/SMuFLCodeTable.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvTools.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fileformat/StreamArchive.h"

int NoteObj::AdjustDrawObjs()
{
    if (!drawObjects)
        return 0;
    int changed = 0;
    for (DrawObj* obj : qAsConst(*drawObjects)) {
        if (obj->IsManualPlacement() && !obj->noAdjust && obj->AdjustToNotes(0, nullptr) != 0)
            ++changed;
    }
    return changed;
}

bool NoteObj::UngroupDrawObj(CGroupObj* group)
{
    const int at = DrawObjIndex(group);
    if (at < 0)
        return false;
    // The members take the group's place in their order and keep their placement.
    const DrawObjList members = group->TakeMembers();
    drawObjects->RemoveAt(at, false);
    for (int i = 0; i < members.size(); ++i) {
        members.at(i)->SetOwner(this);
        drawObjects->insert(at + i, members.at(i));
    }
    delete group;
    return true;
}

int NoteObj::LegacyStorableDrawObjs() const
{
    return drawObjects ? drawObjects->CountMatching(false, -1) : 0;
}

void NoteObj::SerializeLegacyDrawObjs(StreamArchive& ar)
{
    if (ar.isStoring()) {
        if (drawObjects)
            drawObjects->Serialize(ar, this);
        return;
    }
    CreateDrawObjList();
    drawObjects->Serialize(ar, this);
    if (drawObjects->isEmpty()) {
        delete drawObjects;
        drawObjects = nullptr;
    }
}

void DurationalObj::InsertBreathSign(bool autoPlacement)
{
    // The character and font of the breath-mark settings: a music-font
    // character, the breath-sign font, or the default text.
    int kind = 0;
    int code = 44;
    QString family;
    int points = 12;
    bool bold = false, italic = false;
    if (const LibraryContext* impl = LibraryContext::instance()) {
        const ZoreduvPropsGeneral& general = impl->propsGeneral();
        kind = general.breathMarkMusicFont;
        code = general.breathMarkCode;
        family = general.breathSignFont;
        points = general.breathSignFontSize;
        bold = general.breathSignFontBold;
        italic = general.breathSignFontItalic;
    }
    auto* text = new CSimpleTextObj(this, nullptr);
    if (kind == 1) {
        // The configured code is a glyph of the library's own music font. In
        // the symbol code page of those fonts it is U+F000 + glyph; a SMuFL
        // music font takes the glyph's SMuFL character (a code above 255 is
        // taken as that character itself).
        text->font = FontRef(TLogFont::MusicFont);
        if (text->font.CodePage(0) == 42)
            text->text = QString(QChar(0xF000 | (code & 0xFF)));
        else if (code > 0xFF)
            text->text = QString(QChar(code));
        else
            text->text = QString(SMuFLCodeTable::ondToSMuFL(QChar(code)));
    } else {
        if (kind == 2 && !family.isEmpty()) {
            TLogFont descriptor = text->font.LogFont();
            descriptor.SetFaceName(family.toStdWString());
            descriptor.height = points * 1000;
            descriptor.weight = bold ? 700 : 400;
            descriptor.italic = italic ? 1 : 0;
            text->font.Set(descriptor);
        }
        text->text = QString(QChar(code > 0 ? code : 44));
    }
    text->pos = QPoint(64, -88);
    text->SetPlacementHint(7);
    if (autoPlacement)
        text->SetPlacement(0);
    else
        text->rawAnchor = 1;
    InsertDrawObj(text);
}
