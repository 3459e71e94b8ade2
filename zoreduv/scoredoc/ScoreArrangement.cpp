// The arrangement of the systems on pages, the bar numbering and the repairs
// after a legacy read.
#include "scoredoc/Score.h"

#include "base/ZoreduvTools.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

#include <QDebug>

namespace {

// The content height of a page: the paper height without the page's top and bottom margin.
int scoreArrangeAvailable(const Score& score, int page)
{
    // Page indices start at 0, so index 0, the first page, takes marginsOdd.
    const int* margins = page % 2 != 0 ? score.marginsEven : score.marginsOdd;
    return score.paperHeight - margins[1] - margins[3];
}

void scoreArrangePlace(::System* system, int y, int page)
{
    system->y = y;
    system->page = page;
}

} // namespace

// Fills pages greedily from the top, then optionally spreads the systems of a page. It writes y
// and page into the systems and fills the page tables that GetPageSystems reads, so it has to run
// before that method.
void Score::ArrangeSystems(bool recalcStaves)
{
    qDebug("Score::ArrangeSystems - begin");
    const int n = systems.size();
    if (recalcStaves) {
        for (::System* system : qAsConst(systems))
            system->CalcStavePositions();
    }
    // Every page takes at least one system, so n entries are enough; both tables are cut to
    // pageCount at the end.
    pageUsedHeight.resize(n);
    pageLastSystem.resize(n);
    pageCount = 0;
    const int gap = layout.SystemsBetweenDistance();
    const int justification = layout.pageJustified;
    int i = 0;
    while (i < n) {
        const int p = pageCount;
        const int available = scoreArrangeAvailable(*this, p);
        ++pageCount;
        int y = i == 0 ? layout.SystemsTopDistance() : 0;
        const int first = i;
        int linked = 0;
        // The first system of a page is placed without a height check, so one taller than the page
        // still gets a place and the loop moves on.
        scoreArrangePlace(systems.at(i), y, p);
        y += systems.at(i)->Height();
        while (i + 1 < n) {
            if (systems.at(i)->IsPageBreak())
                break;
            const ::System* next = systems.at(i + 1);
            const bool nextLinked = next->IsLinkedToPrev();
            // An exact fit already breaks: with 1000 available, y 700, gap 50 and height 250, the
            // next system starts a new page. A linked system stays with its predecessor even if it
            // overflows.
            if (gap + next->Height() + y >= available && !nextLinked)
                break;
            if (nextLinked) {
                // Going back by the predecessor's height gives the linked system the same y, as
                // both share one line.
                y -= systems.at(i)->Height();
                ++linked;
            } else {
                y += gap;
            }
            ++i;
            scoreArrangePlace(systems.at(i), y, p);
            y += systems.at(i)->Height();
        }
        pageLastSystem[p] = i;
        // Mode 1 leaves the page holding the last system unjustified, mode 2 justifies that one
        // too.
        if (justification == 2 || (justification == 1 && i != n - 1)) {
            const int m = i - first + 1;
            if (m - linked > 1) {
                const int extra = available - y;
                int step = 1;
                for (int k = 1; k < m; ++k) {
                    // Without linked systems, 4 systems and 90 extra give shifts of 30, 60 and 90.
                    systems.at(first + k)->y += mulDivRound(step, extra, m - 1);
                    if (k + 1 < m && !systems.at(first + k + 1)->IsLinkedToPrev())
                        ++step;
                }
                y = available;
            }
        }
        pageUsedHeight[p] = y + gap;
        ++i;
    }
    if (pageCount > 0) {
        const int last = pageCount - 1;
        // The last page counts with at least its full content height, however few systems it
        // holds.
        pageUsedHeight[last] = qMax(pageUsedHeight.at(last), scoreArrangeAvailable(*this, last));
    }
    pageUsedHeight.resize(pageCount);
    pageLastSystem.resize(pageCount);
    qDebug("Score::ArrangeSystems - end");
}

void Score::ComputeBarNumbers()
{
    int running = 1;
    for (::System* system : qAsConst(systems)) {
        if (!system)
            break;
        if (system->reset)
            running = 1;
        // nAdd also shifts all later systems up to the next reset: running 1, nAdd 2 and 8 bars
        // give first number 3, and the next system continues at 11.
        const int first = running + system->nAdd;
        system->firstBarNumber = first;
        system->barCount = quint16(system->NBars());
        running = first + system->barCount;
    }
}

void Score::ReleaseBarNumbers()
{
    // Holds nest: only the release that brings the counter to 0 renumbers, and only if
    // BarCountChanged was called meanwhile. A release without a hold does nothing.
    if (barNumberHold > 0 && --barNumberHold == 0 && barNumbersStale) {
        barNumbersStale = false;
        ComputeBarNumbers();
    }
}

void Score::BarCountChanged()
{
    if (barNumberHold > 0)
        barNumbersStale = true;
    else
        ComputeBarNumbers();
}

int Score::IndexOfSystem(const ::System* system, int hint) const
{
    // A correct hint saves the linear search; a stale or out-of-range one is harmless, and an
    // unknown system yields -1.
    if (hint >= 0 && hint < systems.size() && systems.at(hint) == system)
        return hint;
    return systems.indexOf(const_cast<::System*>(system));
}

void Score::CalcAllTimes()
{
    for (::System* system : qAsConst(systems)) {
        for (Stave* stave : qAsConst(system->staves)) {
            for (VozOvudo* voice : qAsConst(stave->voices))
                voice->CalcTimes();
        }
    }
}

namespace {

// Whether system i, whose first stave a legacy file lifted onto the line of
// the system before it, continues that system's line.
bool scoreArrangeLooksLinked(const Score& score, int i)
{
    if (i <= 0)
        return false;
    const ::System* system = score.systems.at(i);
    const ::System* prev = score.systems.at(i - 1);
    if (!system->HasNegativeTop() && !prev->HasNegativeBottom())
        return false;
    const int n = system->NStaves();
    // The test for 0 also protects the GetStave(0) calls below.
    if (n != prev->NStaves() || n == 0)
        return false;
    // The lift must equal the predecessor's height exactly: top distances 4 and -16 match a height
    // of 20.
    if (prev->HeightInLineDists() != prev->GetStave(0)->ExtraDistTop() - system->GetStave(0)->ExtraDistTop())
        return false;
    for (int j = 0; j < n; ++j) {
        const Stave* a = prev->GetStave(j);
        const Stave* b = system->GetStave(j);
        if (a->layoutIndex != b->layoutIndex || a->ExtraDistBottom() != b->ExtraDistBottom())
            return false;
        // Stave 0 is exempt because its top distance carries the lift.
        if (j > 0 && a->ExtraDistTop() != b->ExtraDistTop())
            return false;
    }
    return true;
}

} // namespace

bool Score::RelinkSystems()
{
    bool changed = false;
    for (int i = 0; i < systems.size(); ++i) {
        ::System* system = systems.at(i);
        if (system->isCoda) {
            // A flag dropped here is not tested again in the same pass.
            if (!system->CanLinkToPrev()) {
                system->isCoda = false;
                UpdateSystemsNode(i, i);
                changed = true;
            }
        } else if (scoreArrangeLooksLinked(*this, i)) {
            system->isCoda = true;
            UpdateSystemsNode(i, i);
            changed = true;
        }
    }
    return changed;
}

void Score::GetPageSystems(int page, int& first, int& last) const
{
    if (page >= pageLastSystem.size()) {
        first = 0;
        // first 0 and last -1 make a loop from first to last run zero times.
        last = -1;
        qDebug("Score::GetPageSystems(): ArrangeSystems() nicht gelaufen?");
        return;
    }
    // With last systems 2 and 5, page 1 spans 3 to 5.
    first = page > 0 ? pageLastSystem.at(page - 1) + 1 : 0;
    last = page >= 0 ? pageLastSystem.at(page) : -1;
}
