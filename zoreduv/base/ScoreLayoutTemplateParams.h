#pragma once

#include "base/Meter.h"
#include "zoreduv_global.h"

#include <QSize>
#include <QVector>

// How ZoreduvLayout::createEmptyTemplate shapes a new score: systems,
// signatures, voices, paper, margins, system options and distance corrections.
// A plain value; the vectors are implicitly shared. Lengths in 1/100 mm unless
// said otherwise; the vectors are indexed by staff (stave layout) index.
class ZOREDUV_EXPORT ScoreLayoutTemplateParams
{
public:
    ScoreLayoutTemplateParams() = default;
    ScoreLayoutTemplateParams(const ScoreLayoutTemplateParams&) = default;
    ScoreLayoutTemplateParams(ScoreLayoutTemplateParams&&) = default;
    ScoreLayoutTemplateParams& operator=(const ScoreLayoutTemplateParams&) = default;
    ScoreLayoutTemplateParams& operator=(ScoreLayoutTemplateParams&&) = default;
    ~ScoreLayoutTemplateParams() = default;

    int numSystems = 1;
    // True: clef, key and time signature objects start the voices; false: key and
    // time signature become the staves' defaults.
    bool insertSignatures = true;
    QVector<int> keys;               // circle-of-fifths position, -7..+7; missing: 0
    Meter meter = Meter(4, 2);
    QVector<int> voices;             // voices per staff, 1..6; missing or below 1: 1
    QSize paperSize = QSize(-1, -1); // portrait sheet; a negative side keeps the template's
    bool landscape = false;
    int margins[4] = {2000, 2000, 2000, 2000};   // left, top, right, bottom
    bool allowCompression = false;
    int justifyMinPerc = -1;         // negative keeps the template's value
    int instrNotation = 2;           // 0 none, 1 abbreviations, 2 full names
    int beamGrouping = 3;
    int leftIndent = -1;             // -1: the system default
    int rightIndent = 0;
    bool justified = false;
    bool pageBreak = false;
    int systemsTop = -1;             // staff spaces; negative keeps the template's value
    int systemsBetween = -1;         // staff spaces; negative keeps the template's value
    QVector<int> staffTopDeltas;     // added to the stave layouts' top distances
    QVector<int> staffBottomDeltas;  // added to the stave layouts' bottom distances
};
