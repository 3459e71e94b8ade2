#pragma once

#include "drawobj/props/DrawObjPropsBracket.h"
#include "drawobj/props/DrawObjPropsGuitar.h"
#include "drawobj/props/DrawObjPropsNotelines.h"
#include "drawobj/props/DrawObjPropsOctaveClef.h"
#include "drawobj/props/DrawObjPropsOffset.h"
#include "drawobj/props/DrawObjPropsPagerange.h"
#include "drawobj/props/DrawObjPropsPoly.h"
#include "drawobj/props/DrawObjPropsRectEllipse.h"
#include "drawobj/props/DrawObjPropsSlur.h"
#include "drawobj/props/DrawObjPropsText.h"
#include "drawobj/props/DrawObjPropsTransp.h"
#include "drawobj/props/DrawObjPropsVisibility.h"
#include "drawobj/props/DrawObjPropsVolta.h"
#include "drawobj/props/DrawObjPropsWavy.h"
#include "drawobj/props/DrawObjPropsWedge.h"
#include "zoreduv_global.h"

#include <QColor>
#include <QVector>

#include <climits>

class ZoreduvDoc;

// The editable properties of one drawing object, or of several merged into
// one record (values that differ between the objects hold their "mixed"
// value). The graphic objects fill and apply the record.
//
// Object types (ZoreduvDrawObj::ObjType): 0 group, 1 transposable,
// 2 metafile, 3 simple text, 4 rich text, 5 rectangle or ellipse, 6 line,
// 7 polygon, 8 wavy line, 9 slur, 10 note lines, 11 wedge, 12 volta,
// 13 bracket, 14 guitar grid, 15 trill, 16 octave clef, 17 pixmap, 18 SVG.
// Anchor types (ZoreduvDrawObj::AnchorType): 0 note, 1 page, 2 none.
class ZOREDUV_EXPORT DrawObjProps
{
public:
    static constexpr int LW_TRISTATE = INT_MIN;
    static constexpr int LW_INVALID = -1;   // the object has no line width

    QVector<int> objTypes;      // type of every object merged in
    QVector<int> anchorTypes;   // anchor type of every object merged in
    ZoreduvDoc *doc = nullptr;  // document of the objects' score; null without owner
    int continued = 0;          // flag
    int continuedAvailable = 0; // flag: "continued" applies
    DrawObjPropsOffset offset;
    DrawObjPropsVisibility visibility;
    DrawObjPropsPagerange pagerange;
    QColor lineColor;           // invalid: unchanged
    QColor fillColor;           // invalid: unchanged
    int fillable = 0;           // flag
    int lineWidth = LW_INVALID; // ten times the object's "lineWidth"
    int lineWidthAvailable = 0; // flag
    int shapeFlag = 1;          // flag
    int assignDefaultHint = 0;  // flag
    DrawObjPropsSlur slur;
    DrawObjPropsRectEllipse rectEllipse;
    DrawObjPropsText text;
    DrawObjPropsWavy wavy;
    DrawObjPropsBracket bracket;
    DrawObjPropsWedge wedge;
    DrawObjPropsNotelines notelines;
    DrawObjPropsOctaveClef octaveClef;
    DrawObjPropsGuitar guitar;
    DrawObjPropsVolta volta;
    DrawObjPropsPoly poly;
    DrawObjPropsTransp transp;

    DrawObjProps();
    DrawObjProps(const DrawObjProps &other);
    DrawObjProps(DrawObjProps &&other) noexcept;
    DrawObjProps &operator=(const DrawObjProps &other);
    DrawObjProps &operator=(DrawObjProps &&other) noexcept;
    ~DrawObjProps();

    // The type arguments take the values of ZoreduvDrawObj::ObjType and
    // ZoreduvDrawObj::AnchorType.
    bool containsType(int objType) const;
    bool containsAnchorType(int anchorType) const;
    bool isMultiselect() const;
    // For -1: no object at all; otherwise exactly one object of that type.
    bool isOfType(int objType) const;

    // Folds the record of another object into this one: values that differ
    // become their "mixed" markers; the kind groups are merged only for the
    // kinds the other record holds.
    DrawObjProps &operator<<(const DrawObjProps &other);
};
