#pragma once

#include "zoreduv_global.h"

#include <QtGlobal>

class StreamArchive;
class XmlNode;
typedef struct _object PyObject;

// Placement attributes of a drawing object: mode, side, hint, alignment, distance, visibility and scope.
class ZOREDUV_EXPORT AnchorMode
{
public:
    enum Placement { PlacementAuto = 0, PlacementSemiAuto = 1, PlacementManual = 2 };
    enum YPlacement { YPlacementAuto = 0, YPlacementAbove = 1, YPlacementBelow = 2 };
    enum Scope { ScopeVoice = 0, ScopeStaff = 1, ScopeBrace = 2, ScopeBracket = 3, ScopeSystem = 4 };

    AnchorMode() = default;
    AnchorMode(const AnchorMode&) = default;
    AnchorMode& operator=(const AnchorMode&) = default;
    virtual ~AnchorMode() = default;
    virtual void Serialize(StreamArchive& ar);

    bool IsDefault() const;
    bool IsAllVisible() const;
    void SetPlacementMode(int mode);
    // Reads the attributes of a "basic" element; unknown texts give the defaults.
    void ReadXml(XmlNode basic);
    // Writes the attributes that differ from their defaults and that the
    // current write mode can hold; the others are counted as lost features.
    void WriteXml(XmlNode basic) const;
    // The same keys in a script dictionary; values of another type or out of range read as
    // their defaults. The write mode plays no part.
    void ReadDict(PyObject* dict);
    void WriteDict(PyObject* dict) const;
    // Visibility flag n (0 to 6) lives in bit n + 1 of the visibility byte.
    bool IsVisibilityFlag(int bit) const;
    void SetVisibilityFlag(int bit, bool on);

    // Names of the attribute values.
    static int placementFromName(const char* name);
    static int yPlacementFromName(const char* name);
    static int scopeFromText(const char* name);
    static const char* placementName(int placement);
    static const char* yPlacementName(int yPlacement);
    static const char* scopeName(int scope);

    int placement = PlacementManual;
    int yPlacement = YPlacementAuto;
    int placementHint = -1;
    int placementFlags = 0;
    quint8 horizAlign = 0;
    quint8 vertAlign = 0;
    quint8 minDistY = 0;        // half stave spaces
    quint8 visibility = 0xFE;   // bits 1-7: the seven visibility flags
    int scope = ScopeVoice;
    bool onlySingle = false;
};
