#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <climits>

// Placement of a drawing object that hangs on a note. The attribute names in
// the comments are those under which the graphic object stores the value.
class ZOREDUV_EXPORT DrawObjPropsOffset
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _MAX_DIST = 15;
    static constexpr int NPLACEMENTHINTS = 17;

    int placement = 2;                // "placement": 0 automatic, 1 semi-automatic, 2 manual
    int semiAutoAllowed = 1;          // flag: false for slurs
    int yPlacement = 0;               // "yPlacement": 0 automatic, 1 above the staff, 2 below
    int placementHint = -1;           // "placementHint" of the object itself, -1 none
    int effectivePlacementHint = -1;  // the object's hint or its default hint
    QVector<int> placementHints;      // the hints the object supports (not merged)
    int placementFlags = 0;           // "placementFlags"
    int scopeAllowed = 0;             // flag
    int horizAlign = 0;               // "horizAlign", index into horizs()
    int vertAlign = 0;                // "vertAlign", index into verts()
    int minDistY = 0;                 // "minDistY" in half units
    int scope = 0;                    // "scope", index into scopes()
    int noAdjustAllowed = 0;          // flag: "noAdjust" applies
    int noAdjust = 0;                 // flag
    int behindNotes = 0;              // flag "behindNotes"
    int hasNoteRange = 0;             // flag
    int horizontal = 0;               // flag: the second point keeps the first point's height
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    DrawObjPropsOffset();
    DrawObjPropsOffset(const DrawObjPropsOffset &other);
    DrawObjPropsOffset(DrawObjPropsOffset &&other) noexcept;
    DrawObjPropsOffset &operator=(const DrawObjPropsOffset &other);
    DrawObjPropsOffset &operator=(DrawObjPropsOffset &&other) noexcept;
    ~DrawObjPropsOffset();

    // Merges every member except placementHints.
    DrawObjPropsOffset &operator<<(const DrawObjPropsOffset &other);

    // The hint's name; "tristate" for INT_TRISTATE; "" for any other value.
    static QString placementHintName(int hint);
    // -1 for an empty or unknown name (also "tristate"); names match exactly.
    static int placementHintFromName(const QString &name);
    // Translated description; "Unterschiedlich" for INT_TRISTATE; "" otherwise.
    static QString placementHintDescr(int hint);
    static QStringList placements();
    static QStringList yPlacements();
    static QStringList horizs();
    static QStringList verts();
    static QStringList scopes();
    // True when the score format of that version can hold the hint.
    static bool isPlacementHintZrdXmlSupported(int hint, int version);
    static QString tr(const char *sourceText, const char *disambiguation = nullptr, int n = -1);
};
