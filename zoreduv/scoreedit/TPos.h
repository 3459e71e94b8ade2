#pragma once

#include "zoreduv_global.h"

#include <QMetaType>
#include <QVector>

class ZoreduvDoc;
class ZoreduvDrawObj;

// A place in a score: a slot in the object list of one voice, or a page of the page-object layer.
class ZOREDUV_EXPORT TPos
{
public:
    // Kinds of input checked by IsValidInputPos.
    enum InputType { InputNotes = 0, InputHarmonies = 1 };

    TPos() = default;
    TPos(int system, int stave, int voice, int object, int column, int extra, int page)
        : system(system), stave(stave), voice(voice), object(object), column(column), extra(extra), page(page)
    {}

    void SetNull();
    void SetPos(int system, int stave, int voice, int object, int column, int extra, int page);
    bool IsBackgr() const { return system < 0; }
    void SetBackgr(int page);
    bool isEqualWeak(const TPos& other) const;
    bool isLowerThan(const TPos& other) const;
    bool isLayoutLowerThan(const ZoreduvDoc* doc, const TPos& other) const;

    // Queries on the addressed score.
    int GetPage(const ZoreduvDoc* doc) const;
    int GetILayout(const ZoreduvDoc* doc) const;
    int GetSignEnd(const ZoreduvDoc* doc) const;
    bool IsNotRight(const ZoreduvDoc* doc) const;
    bool IsValid(const ZoreduvDoc* doc) const;
    bool IsValidInputPos(const ZoreduvDoc* doc, InputType type) const;
    int GetSysTime(const ZoreduvDoc* doc, bool columnTime) const;
    int GetBarTime(const ZoreduvDoc* doc) const;
    int NDrawObjs(const ZoreduvDoc* doc) const;
    ZoreduvDrawObj* DrawObj(const ZoreduvDoc* doc, int i) const;
    QVector<ZoreduvDrawObj*> DrawObjs(const ZoreduvDoc* doc) const;

    // Changes through the addressed score.
    void MakeValid(const ZoreduvDoc* doc);
    void SetFromSysTime(const ZoreduvDoc* doc, int systemIndex, int ticks, int staveLayout, int voiceIndex);
    void CursorDown(const ZoreduvDoc* doc, int n);

    int system = 0;     // -1: page-object layer; any negative value is background
    int stave = 0;
    int voice = 0;
    int object = 0;     // 0..object count
    int column = 0;     // index into the system's time-position table
    int extra = 0;      // carried along, never compared
    int page = 0;       // meaningful for background positions
    int headMask = -1;  // note heads addressed; -1 all
};

ZOREDUV_EXPORT bool operator==(const TPos& a, const TPos& b);
ZOREDUV_EXPORT bool operator!=(const TPos& a, const TPos& b);
ZOREDUV_EXPORT bool operator<(const TPos& a, const TPos& b);
ZOREDUV_EXPORT bool isEqualWithoutHeadMask(const TPos& a, const TPos& b);

Q_DECLARE_METATYPE(TPos)
