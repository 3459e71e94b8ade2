#pragma once

#include <QtGlobal>

class StreamArchive;
class XmlNode;

// Placement attributes of a drawing object: mode, side, hint, alignment, distance, visibility and scope.
class AnchorMode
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
    void ReadXml(XmlNode basic);
    void WriteXml(XmlNode basic) const;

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
