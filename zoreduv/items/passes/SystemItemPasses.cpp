// The item passes of a system for one view: the system's own group (brackets,
// system bar, tempo display, bar numbers) and the passes of its staves.
#include "model/System.h"

#include "base/LibraryContext.h"
#include "items/BarNumberItem.h"
#include "items/StaveNameItem.h"
#include "items/SysItem.h"
#include "items/SystemBarItem.h"
#include "items/SystemBracketItem.h"
#include "items/TempoItem.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"
#include "layout/TLogFont.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/TNoteObjIterator.h"
#include "model/VozOvudo.h"
#include "placement/StavePlacement.h"
#include "scoredoc/Score.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

#include <climits>

namespace systemitempasses {

// Unpacks a colour with red in the lowest byte, then green, then blue; bits 24 to 31 are ignored.
// 0xFF8000 gives red 0, green 128, blue 255.
QColor colorOf(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The bar number field of an object that can start a bar; -1 for others.
int barNumberOf(const NoteObj* obj)
{
    // The casts rely on Type() naming the object's real class. The value returned is an offset:
    // BuildItems adds it to firstBarNumber to get the printed number, so 0 means the system's
    // first bar.
    switch (obj->Type()) {
    case NoteObj::TypeExplicitBarline:
        return static_cast<const ExplicitBarline*>(obj)->barNumber;
    case NoteObj::TypeImplicitBarline:
        return static_cast<const ImplicitBarline*>(obj)->barNumber;
    case NoteObj::TypeKey: {
        const auto* key = static_cast<const KeyObj*>(obj);
        // A key counts only while it stands in for a barline and its time is not the default
        // TTime(); the meter case follows the same rule.
        return key->actsAsBarline && obj->time != TTime() ? key->barNumber : -1;
    }
    case NoteObj::TypeMeter: {
        const auto* meter = static_cast<const MeterObj*>(obj);
        return meter->actsAsBarline && obj->time != TTime() ? meter->barNumber : -1;
    }
    default:
        return -1;
    }
}

// The y of a stave's top ("to") or bottom ("from") line in system coordinates plus the system's y.
int staveEdge(const System* system, const Stave* stave, bool top)
{
    const CStaveLayout* layout = stave->Layout();
    const int line = layout ? int(top ? layout->barlineTo : layout->barlineFrom) : (top ? 7 : 3);
    return system->y + stave->y + (5 - line) * stave->LineDist();
}

bool isHarmonic(const Stave* stave)
{
    // A stave without a layout counts as not harmonic. BuildItems uses this to keep such staves
    // from being the ends of the system bar.
    const CStaveLayout* layout = stave->Layout();
    return layout && layout->type == 1;
}

// The tempo display of a system, owned by the first shown stave's row; shown
// with the colour mode and the library's tempo display setting.
void buildTempoItem(System* system, QGraphicsItem* group, const ItemBuildContext& context)
{
    // The result of the search is checked at both ends of the stave range, because a system with
    // no shown stave has no row to place the display at.
    const int first = system->StaveNotSuppressedNext(0);
    if (system->tempo.isEmpty() || first < 0 || first >= system->NStaves() || !group)
        return;
    // Both BuildItems and pass 1 of UpdateItems can call this for the same group, so a display
    // that is already there ends the call instead of being doubled.
    for (QGraphicsItem* child : group->childItems()) {
        if (dynamic_cast<TempoItem*>(child))
            return;
    }
    const CScoreLayout& layout = system->score->layout;
    const int d = layout.SingleFlag(2) ? layout.normalLineDist : layout.normalLineDistSingle;
    const Stave* stave = system->GetStave(first);
    QGraphicsItem* owner = stave->staveItems.value(context.host, nullptr);
    auto* item = new TempoItem(owner, system->tempo, system->x, system->y + stave->y, d, context);
    // As a child of the group the display is found by the duplicate check above and deleted with
    // the other children on a rebuild.
    item->setParentItem(group);
    item->setVisible(TempoItem::shownIn(context.colorMode));
}

// The painted extent of an item and its children in the scene.
QRectF inkInScene(const QGraphicsItem* item)
{
    // Unites the direct children that are visible; hidden ones take no room. If that leaves a null
    // rectangle, the item's own bounds stand in.
    QRectF r;
    for (const QGraphicsItem* child : item->childItems()) {
        if (child->isVisible())
            r |= child->sceneBoundingRect();
    }
    return r.isNull() ? item->sceneBoundingRect() : r;
}

// Stave names stand left of the brackets and braces beside them, a quarter
// of a stave space clear: a name wider than the room its alignment gives it
// (a short name under a narrow indent) is moved to the left; a name that
// fits keeps the place its alignment gives it.
void keepNamesClearOfBrackets(System* system, QGraphicsItem* group, const ItemBuildContext& context, int unit)
{
    if (!group)
        return;
    // The brackets are read from the group's children, so BuildItems must have run for this view
    // before. A system without brackets leaves its names where they are.
    QVector<QRectF> brackets;
    for (const QGraphicsItem* child : group->childItems()) {
        if (dynamic_cast<const SystemBracketItem*>(child))
            brackets.append(child->sceneBoundingRect());
    }
    if (brackets.isEmpty())
        return;
    const double gap = unit / 4.0;
    for (int k = 0; k < system->NStaves(); ++k) {
        StaveNameItem* name = system->GetStave(k)->nameItems.value(context.host, nullptr);
        if (!name)
            continue;
        const QRectF ink = inkInScene(name);
        if (ink.isEmpty())
            continue;
        // The limit starts at the name's own right edge and can only move left from there, so a
        // name is never pushed to the right.
        double limit = ink.right();
        for (const QRectF& bracket : qAsConst(brackets)) {
            // Only brackets that overlap the name in height matter; one that merely touches its
            // top or bottom edge is passed over. The leftmost of the overlapping ones decides.
            if (bracket.top() < ink.bottom() && ink.top() < bracket.bottom())
                limit = qMin(limit, bracket.left() - gap);
        }
        // With a unit of 32 the gap is 8: a bracket starting at 100 gives the limit 92, and a name
        // ending at 110 moves by -18. A second run would find the name at its limit and leave it.
        if (limit < ink.right())
            name->moveBy(limit - ink.right(), 0.0);
    }
}

} // namespace systemitempasses

// Collects the numbers from the children of the view's group, in child order; the list is empty
// when the view has no group. The pointers are borrowed: a rebuild of the group deletes the items.
QList<BarNumberItem*> System::BarNumberItems(QObject* viewKey) const
{
    QList<BarNumberItem*> result;
    QGraphicsItem* group = items.value(viewKey, nullptr);
    if (!group)
        return result;
    for (QGraphicsItem* child : group->childItems()) {
        if (auto* number = dynamic_cast<BarNumberItem*>(child))
            result.append(number);
    }
    return result;
}

// Runs one of four passes over the system, chosen by mode: 0 for what lies behind, 1 for the
// system's group and the main stave items, 2 for the front items, 3 for the verses and the active
// voice. Other modes do nothing. Pass 1 makes the group that BarNumberItems and the helpers above
// look up through items.
void System::UpdateItems(ItemBuildContext& context, int mode)
{
    switch (mode) {
    case 0:
        for (Stave* stave : qAsConst(staves))
            stave->CreateBehindItems(context);
        break;
    case 1:
        BuildItems(context, false);
        for (Stave* stave : qAsConst(staves))
            stave->CreateItems(context);
        // Comes after BuildItems, which makes the brackets the names are measured against, and
        // after the staves' own items.
        systemitempasses::keepNamesClearOfBrackets(
            this, items.value(context.host, nullptr), context,
            score->layout.SingleFlag(2) ? score->layout.normalLineDist : score->layout.normalLineDistSingle);
        systemitempasses::buildTempoItem(this, items.value(context.host, nullptr), context);
        break;
    case 2: {
        // One list per stave, handed to both calls for that stave. The two loops stay separate so
        // that all staves are through phase 1 before the first one enters phase 2.
        QVector<QVector<DeferredPlacement>> deferred(staves.size());
        for (int i = 0; i < staves.size(); ++i)
            staves.at(i)->CreateFrontItems(context, 1, deferred[i]);
        for (int i = 0; i < staves.size(); ++i)
            staves.at(i)->CreateFrontItems(context, 2, deferred[i]);
        break;
    }
    case 3:
        for (Stave* stave : qAsConst(staves))
            stave->CreateVerseItems(context);
        for (Stave* stave : qAsConst(staves)) {
            // The index may lie outside the stave's voices, and such a stave marks no row. Rows
            // are only switched on here, none is switched off.
            const int active = stave->activeVoice;
            if (active < 0 || active >= stave->NVoices())
                continue;
            if (auto* row = dynamic_cast<VozOvudoItem*>(stave->GetVoice(active)->findItem(context.host)))
                row->setActive(true);
        }
        break;
    default:
        break;
    }
}

// Fills the system's group for one view: brackets, system bar, the tempo display if the stave rows
// exist, and bar numbers. With rebuild set and a group present the group item is kept and emptied;
// otherwise a new one is made and entered in items under the host.
void System::BuildItems(ItemBuildContext& context, bool rebuild)
{
    auto* view = qobject_cast<ZoreduvViewImpl*>(context.host);
    QGraphicsItem* group = items.value(context.host, nullptr);
    if (rebuild && group) {
        // The list is a copy, so deleting the children while walking it does no harm. The tempo
        // display goes with them and is made again further down.
        const QList<QGraphicsItem*> children = group->childItems();
        for (QGraphicsItem* child : children) {
            if (child->scene())
                child->scene()->removeItem(child);
            delete child;
        }
    } else {
        group = new SysItem(this, view);
        items.insert(context.host, group);
        // A given parent wins over the scene, since a child item enters its parent's scene by
        // itself.
        if (context.parentItem)
            group->setParentItem(context.parentItem);
        else if (context.scene)
            context.scene->addItem(group);
    }
    const int first = StaveNotSuppressedNext(0);
    const int last = StaveNotSuppressedPrev(staves.size() - 1);
    // With no stave shown the group stays registered but empty, so later lookups still find it.
    if (first < 0 || first >= staves.size() || last < first)
        return;
    const CScoreLayout& layout = score->layout;
    const bool multiPart = layout.SingleFlag(2);
    const int d = multiPart ? layout.normalLineDist : layout.normalLineDistSingle;
    const int sx = x;
    const QColor bracketQColor = systemitempasses::colorOf(bracketColor);

    int bracketsMade = 0;
    if (context.systemBar) {
        const int n = staves.size();
        // The first loop counts, for each stave, the straight brackets over it and how many of
        // those are line brackets. The second loop needs these totals of all brackets to place
        // each one, so the two cannot be merged.
        QVector<int> straightDepth(n, 0);
        QVector<int> lineDepth(n, 0);
        QVector<int> notedLine(n, -1);
        for (int b = 0; b < layout.brackets.size(); ++b) {
            const LayoutBracket* bracket = layout.brackets.at(b);
            int f = 0;
            int l = 0;
            if (bracket->curly || !BracketRange(b, f, l))
                continue;
            for (int s = f; s <= l; ++s) {
                ++straightDepth[s];
                if (!bracket->line)
                    continue;
                ++lineDepth[s];
                const int noted = notedLine.at(s);
                int nf = 0;
                int nl = 0;
                // Keeps one line bracket per stave, replacing the noted one when the new one
                // reaches further up or down. Of two nested line brackets the outer one is thus
                // noted, whichever comes first in the layout.
                if (noted < 0 || (BracketRange(noted, nf, nl) && (f < nf || l > nl)))
                    notedLine[s] = b;
            }
        }
        const int lineWidth = layout.style.LineWidth[2];
        const int* shape = layout.style.Bracket;
        for (int b = 0; b < layout.brackets.size(); ++b) {
            const LayoutBracket* bracket = layout.brackets.at(b);
            int f = 0;
            int l = 0;
            if (!BracketRange(b, f, l))
                continue;
            const int top = systemitempasses::staveEdge(this, staves.at(f), true);
            const int bottom = systemitempasses::staveEdge(this, staves.at(l), false);
            int maxStraight = 0;
            int maxLine = 0;
            bool otherLine = false;
            for (int s = f; s <= l; ++s) {
                maxStraight = qMax(maxStraight, straightDepth.at(s));
                maxLine = qMax(maxLine, lineDepth.at(s));
                // Set when a stave in the range has noted a different line bracket, which is how
                // an inner line bracket learns that it lies inside a wider one.
                otherLine = otherLine || (notedLine.at(s) >= 0 && notedLine.at(s) != b);
            }
            int bx = sx;
            if (bracket->curly) {
                // A brace moves left to make room for the straight brackets it shares staves with:
                // with d 32 it stands at sx + 16 beside none, sx - 8 beside one and sx - 32 beside
                // more.
                bx = maxStraight == 0 ? sx + d / 2 : (maxStraight == 1 ? sx - d / 4 : sx - d);
            } else if (bracket->line) {
                // A line bracket stands half a stave space plus its line width left of the
                // system's edge. With d 32 and a width setting of 16, p is 2 and bx is sx - 18; an
                // inner one at depth two moves another 18 to sx - 36, while the outer one stays.
                const int p = d * lineWidth / 256;
                bx = sx - p - d / 2;
                if (maxStraight > 1) {
                    if (otherLine) {
                        if (maxStraight == 3)
                            bx += d * shape[0] / 32 - d * shape[2] / 32 - d / 2 - p;
                        else if (maxStraight == 2)
                            bx += -(p + d / 2);
                    } else if (maxLine < maxStraight) {
                        // Here the line bracket shares staves with a straight bracket of the other
                        // kind and is shifted by the difference of two style values, given in
                        // 32nds of d.
                        bx += d * shape[0] / 32 - d * shape[2] / 32;
                    }
                }
            }
            auto* item = new SystemBracketItem(this, view, d, bx, top, bottom, bracket->curly, bracket->line,
                                               bracketQColor);
            item->setParentItem(group);
            ++bracketsMade;
        }
        // Finds the outermost staves the system bar may join, passing over harmonic and suppressed
        // ones. If none qualifies, barFirst ends at last + 1 and the test below draws no bar.
        int barFirst = first;
        while (barFirst <= last && (systemitempasses::isHarmonic(staves.at(barFirst)) || IsStaveSuppressed(barFirst)))
            ++barFirst;
        int barLast = last;
        while (barLast >= barFirst && (systemitempasses::isHarmonic(staves.at(barLast)) || IsStaveSuppressed(barLast)))
            --barLast;
        // A single stave gets a bar only when at least one bracket was made; two or more get it
        // anyway.
        if (barFirst <= last && barLast >= 0 && (barFirst < barLast || (barFirst == barLast && bracketsMade > 0))) {
            const int top = systemitempasses::staveEdge(this, staves.at(barFirst), true);
            const int height = systemitempasses::staveEdge(this, staves.at(barLast), false) - top;
            // Three 32nds of the line distance, at least 1: d 32 gives 3, while d 10 would round
            // down to 0.
            const int width = qMax(1, d * 3 / 32);
            auto* bar = new SystemBarItem(this, sx, top, width, height, bracketQColor, view);
            bar->setParentItem(group);
        }
    }

    Stave* firstStave = staves.at(first);
    // On a first build the stave rows do not exist yet: the pass makes the tempo display after them.
    if (firstStave->staveItems.value(context.host, nullptr))
        systemitempasses::buildTempoItem(this, group, context);

    if (!score->barNumbersAtSystems && !score->barIntervalOn)
        return;
    // Offsets are counted in halves of d: with d 32 a setting of 3 gives (96 + 1) / 2 = 48. A
    // positive vertical setting moves the number up from the first shown stave's y.
    const int offsetX = (d * score->barNumbersX + 1) / 2;
    const int xs = sx + offsetX;
    const int ys = y + firstStave->y - (d * score->barNumbersY + 1) / 2;
    const QFont font = score->barNumbersFont.ToQFont();
    const QColor textColor = systemitempasses::colorOf(quint32(score->barNumbersFont.Color()));
    const bool symbolFont = score->barNumbersFont.LogFont().charSet == 2;
    // The frame's line width is given in 16ths of d, so a setting of 2 with d 32 gives 4.
    const float frameWidth = float(d) * score->barNumbersLineWidth / 16.0f;
    const int interval = score->barInterval;
    // All numbers of the system share one height and one look; only the number and x differ. Being
    // children of the group makes them visible to BarNumberItems and to the clearing on a rebuild.
    auto place = [&](int number, int px) {
        auto* item = new BarNumberItem(this, px, ys, number, font, textColor, symbolFont, score->barNumbersFrame,
                                       frameWidth, systemitempasses::colorOf(score->barNumbersLineColor),
                                       score->barNumbersFilled, systemitempasses::colorOf(score->barNumbersFillColor),
                                       score->barNumbersFillOpacity, view);
        item->setParentItem(group);
    };
    bool startPlaced = false;
    // Bars are read from the first voice of the first shown stave alone. The interval must be
    // positive, as it is used as a divisor below.
    if (score->barIntervalOn && interval > 0 && firstStave->NVoices() > 0) {
        VozOvudo* voice = firstStave->GetVoice(0);
        int lastPlaced = INT_MIN;
        TNoteObjIterator it;
        it.Init(voice, 1);
        for (; !it.IsDone(); it.Advance()) {
            const NoteObj* obj = it.Item();
            const int dBar = obj ? systemitempasses::barNumberOf(obj) : -1;
            // Objects at or after the voice's end time are passed over, so a barline closing the
            // system does not print the number of the bar that follows it.
            if (dBar < 0 || !(obj->time < voice->endTime))
                continue;
            const int number = firstBarNumber + dBar;
            // Several objects can carry the same bar number, such as a barline and a key that acts
            // as one; the first of them gets the number.
            if (number == lastPlaced)
                continue;
            // With interval 5 and a first bar number of 8, an object with offset 2 gives 10 and is
            // numbered; offset 3 gives 11 and is not.
            if (number % interval == 0) {
                place(number, offsetX + sx + obj->XPos());
                lastPlaced = number;
                // The system's first bar already has its number at this object, so the one at the
                // system's start is left out below.
                if (dBar == 0)
                    startPlaced = true;
            }
        }
    }
    // Numbering by system leaves out bar 1, but an interval that divides the number still shows
    // it, as interval 1 does for bar 1.
    const bool atStart = (score->barNumbersAtSystems && firstBarNumber > 1)
                         || (score->barIntervalOn && interval > 0 && firstBarNumber % interval == 0);
    if (atStart && !startPlaced)
        place(firstBarNumber, xs);
}
