/*
 * Manages the owned stave layouts and brackets of a score. Staves and brackets name a stave layout
 * by its position in staveLayouts, so InsertStaves and DeleteStaves also correct the staves'
 * layoutIndex, reached through forEachStave, and DeleteStaves moves bracket ends as well.
 * AppendStaveLayout, InsertStaveLayout and TakeStaveLayout change the list alone.
 */
#include "layout/CScoreLayout.h"

#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"

#include <QCoreApplication>

#include <algorithm>

CScoreLayout::~CScoreLayout()
{
    qDeleteAll(brackets);
    brackets.clear();
    qDeleteAll(staveLayouts);
    staveLayouts.clear();
}

// The counter lives on between calls: after two numbered staves the next unnamed one gets 3. A
// numbered description no longer equals the bare word, so a later call leaves it as it is.
void CScoreLayout::NumberUnnamedStaves()
{
    const std::wstring unnamed = QCoreApplication::translate("Zoreduv_layout", "unbenannt").toStdWString();
    for (CStaveLayout* layout : qAsConst(staveLayouts)) {
        if (layout->description != unnamed)
            continue;
        ++unnamedCounter;
        layout->description = unnamed + std::to_wstring(unnamedCounter);
    }
}

bool CScoreLayout::SharesBracketGroup(int a, int b) const
{
    for (const LayoutBracket* bracket : brackets) {
        if (bracket->kind() != 1 && bracket->kind() != 2)
            continue;
        // The ends may be stored in either order: from 4 and to 2 covers 2 to 4, so staves 2 and 3
        // share the bracket, 3 and 5 do not.
        const int from = qMin(bracket->from, bracket->to);
        const int to = qMax(bracket->from, bracket->to);
        if (a >= from && a <= to && b >= from && b <= to)
            return true;
    }
    return false;
}

int CScoreLayout::MaxGroupDistance(int first, int end) const
{
    // The range stops before end, yet end must itself be the index of a layout: with four layouts,
    // 1 and 3 compare layouts 1 and 2, while an end of 4 answers 0.
    if (first < 0 || first >= end || end >= staveLayouts.size())
        return 0;
    int distance = 0;
    for (int i = first; i < end; ++i)
        distance = std::max(distance, staveLayouts.at(i)->group);
    return distance;
}

int CScoreLayout::SystemsTopDistance() const
{
    // With the default values this is 4 * 180 = 720.
    return multiPartByName ? systemsTop * normalLineDist : systemsTopSingle * normalLineDistSingle;
}

int CScoreLayout::SystemsBetweenDistance() const
{
    return multiPartByName ? systemsBetween * normalLineDist : systemsBetweenSingle * normalLineDistSingle;
}

int CScoreLayout::ClearStaves()
{
    qDeleteAll(brackets);
    brackets.clear();
    qDeleteAll(staveLayouts);
    staveLayouts.clear();
    resetBracketFlags();
    resetBreathMark();
    return 1;
}

void CScoreLayout::resetBracketFlags()
{
    suppressBracketsSpanningOneStaff = false;
    suppressLineBracketsSpanningOneStaff = false;
    suppressCurlyBracketsSpanningOneStaff = true;
    suppressBracketsInOneStaffSystems = true;
    suppressBracketsInOneStaffSystemsSingle = true;
}

void CScoreLayout::resetBreathMark()
{
    autoPlacementVersion = 1;
    breathMarkDistY = 2;
    breathMarkLiftToNextNote = true;
}

int CScoreLayout::FindStaveLayout(const std::wstring& description) const
{
    for (int i = 0; i < staveLayouts.size(); ++i)
        if (staveLayouts.at(i)->description == description)
            return i;
    return -1;
}

void CScoreLayout::AppendStaveLayout(CStaveLayout* layout)
{
    staveLayouts.append(layout);
}

void CScoreLayout::InsertStaveLayout(int index, CStaveLayout* layout)
{
    staveLayouts.insert(index, layout);
}

// Ownership passes to the caller, and index must be valid.
CStaveLayout* CScoreLayout::TakeStaveLayout(int index)
{
    return staveLayouts.takeAt(index);
}

template <typename F>
void CScoreLayout::forEachStave(F f) const
{
    if (!score)
        return;
    for (int s = 0; s < score->NSystems(); ++s) {
        const ::System* system = score->System(s);
        if (!system)
            continue;
        for (int i = 0; i < system->NStaves(); ++i)
            f(system->GetStave(i));
    }
}

void CScoreLayout::InsertStaves(int index, int count)
{
    // A stave refers to its layout by an 8-bit index.
    count = std::min(count, MaxStaveLayouts - int(staveLayouts.size()));
    if (count <= 0)
        return;
    for (int i = 0; i < count; ++i)
        staveLayouts.insert(index, new CStaveLayout(4));
    // Staves follow their moved layouts: with index 2 and count 3, layoutIndex 2 becomes 5 and 1
    // stays. The cap on count keeps a valid index within 255 after the shift.
    forEachStave([index, count](Stave* stave) {
        if (stave->layoutIndex >= index)
            stave->layoutIndex = quint8(stave->layoutIndex + count);
    });
}

void CScoreLayout::DeleteStaves(const QList<int>& indices)
{
    // Runs from the back, so that with ascending indices a deletion does not shift the ones still
    // to be handled.
    for (int k = indices.size() - 1; k >= 0; --k) {
        const int b = indices.at(k);
        if (b < 0 || b >= staveLayouts.size())
            continue;
        delete staveLayouts.takeAt(b);
        for (int j = brackets.size() - 1; j >= 0; --j) {
            LayoutBracket* bracket = brackets.at(j);
            if (bracket->from == b && bracket->to == b) {
                delete brackets.takeAt(j);
                continue;
            }
            // For a bracket from 2 to 4, deleting layout 1 gives 1 to 3, deleting 2 or 4 gives 2
            // to 3, and deleting 5 changes nothing.
            if (b < bracket->from)
                --bracket->from;
            if (bracket->to > 0 && bracket->to >= b)
                --bracket->to;
        }
        forEachStave([b](Stave* stave) {
            // Staves of the deleted layout go to the one before it; those on layout 0 keep index 0
            // and so take the layout that moved up.
            if (stave->layoutIndex > 0 && stave->layoutIndex >= b)
                --stave->layoutIndex;
        });
    }
}

void CScoreLayout::SetBracket(int from, int to, int kind)
{
    // An overlap with a bracket of the same kind, even in one stave, drops the request: beside 0
    // to 2, the range 2 to 4 is refused and 3 to 4 is added.
    for (const LayoutBracket* bracket : qAsConst(brackets)) {
        if (bracket->kind() == kind && bracket->to >= from && bracket->from <= to)
            return;
    }
    LayoutBracket* bracket = new LayoutBracket;
    bracket->from = from;
    bracket->to = to;
    bracket->curly = kind == 2;
    bracket->line = kind == 3;
    brackets.append(bracket);
}

void CScoreLayout::MakeDescriptionsUnique()
{
    for (int i = 0; i < staveLayouts.size(); ++i) {
        if (staveLayouts.at(i)->description.empty())
            staveLayouts.at(i)->description = L"_" + std::to_wstring(i + 1);
    }
    // The first bearer keeps its text: A, A, A becomes A, A1, A2. Later passes compare the changed
    // texts, so A, A, A1 becomes A, A1, A11.
    for (int i = 0; i < staveLayouts.size(); ++i) {
        int n = 0;
        for (int j = i + 1; j < staveLayouts.size(); ++j) {
            if (staveLayouts.at(j)->description == staveLayouts.at(i)->description) {
                ++n;
                staveLayouts.at(j)->description += std::to_wstring(n);
            }
        }
    }
}

// Differs from resetBracketFlags in two flags that are off here: the one for curly brackets on one
// staff and the one for one-staff systems.
void CScoreLayout::SetNewDocBracketFlags()
{
    suppressBracketsSpanningOneStaff = false;
    suppressLineBracketsSpanningOneStaff = false;
    suppressCurlyBracketsSpanningOneStaff = false;
    suppressBracketsInOneStaffSystems = false;
    suppressBracketsInOneStaffSystemsSingle = true;
}

bool CScoreLayout::AnySuppressedVoices() const
{
    for (const CStaveLayout* layout : staveLayouts)
        if (layout->HasSuppressedVoices())
            return true;
    return false;
}
