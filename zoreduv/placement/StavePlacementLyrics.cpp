// Lyrics placement: automatic lyrics start next to the stave, outside what is
// placed so far, or centred between two staves, and move line by line until
// their verses are free; manual lyrics are only examined.
#include "placement/StavePlacement.h"

#include "items/BaseItem.h"
#include "items/ItemBuildFlags.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/VozOvudo.h"
#include "view/ItemBuildContext.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

// Both limits fit into the qint8 that holds the first line, so the casts below lose nothing as
// long as the bounds are kept.
const int kFirstLineMin = -50;
const int kFirstLineMax = 100;

// A voice without verses has its first verse above its last one, so loops from first to last then
// do nothing.
bool hasVerses(const VozOvudo* voice)
{
    return voice->firstVerse <= voice->lastVerse;
}

// The voice's verses from first to last, or verse 0 alone when it has none.
void lyricsExtent(const VozOvudo* voice, int& top, int& bottom)
{
    const int a = hasVerses(voice) ? voice->firstVerse : 0;
    const int b = hasVerses(voice) ? voice->lastVerse : 0;
    voice->VersesRange(a, b, &top, &bottom);
}

} // namespace

// Removes what lyrics may overlap, so that only real obstacles decide about moving and marking. It
// runs after every query, for automatic and manual lyrics alike.
void StavePlacement::filterLyricsCollisions(VozOvudo* voice, QList<CollisionRecord>& records) const
{
    // Goes backwards so that removing a record does not shift the ones still to be looked at.
    for (int r = records.size() - 1; r >= 0; --r) {
        const CollisionRecord& record = records.at(r);
        bool drop = false;
        if (record.kind == 0 && record.noteObj) {
            NoteObj* obj = record.noteObj;
            const int t = obj->Type();
            drop = t == NoteObj::TypeExplicitBarline || t == NoteObj::TypeImplicitBarline;
            // Objects without duration at the head of the voice do not count either. If
            // skipSigns(0) gives 3, those at indexes 0 to 2 are dropped and one at index 3 is
            // kept.
            if (!drop && !obj->IsDurational() && obj->voice) {
                const int index = obj->voice->INoteObj(obj);
                drop = index >= 0 && index < obj->voice->skipSigns(0);
            }
        }
        // Verses of one voice move together, so records of this kind that belong to the same voice
        // could never be cleared by moving.
        if (!drop && record.kind == 5)
            drop = record.voice == voice;
        if (drop)
            records.removeAt(r);
    }
}

// All verses share the voice's first line and so move as one block. Each round queries every
// verse, takes the worst status and either stops or picks another line. Status 0 is free; status 2
// can end the search.
void StavePlacement::shiftLyricsUntilFree(VozOvudo* voice, int side)
{
    QObject* key = m_context ? m_context->host : nullptr;
    QVector<LyricsVerseItem*> items;
    for (int v = voice->firstVerse; v <= voice->lastVerse; ++v) {
        if (LyricsVerseItem* item = voice->itemFor(key, v))
            items.append(item);
    }
    if (items.isEmpty())
        return;
    Statistics& stats = statistics();
    ++stats.searches;
    QElapsedTimer timer;
    timer.start();
    // Only pass 2 has a partner, the stave on the side where the lyrics stand. It is handed to
    // recordStatus to judge the two search directions.
    Stave* partner = m_pass == 2 ? (side == 1 ? m_staveAbove : m_staveBelow) : nullptr;
    int offset = 0;
    bool blockedOdd = false;
    bool blockedEven = false;
    QVector<int> status(items.size(), 0);
    QVector<QList<CollisionRecord>> lists(items.size());
    bool stopped = false;
    int i = 0;
    for (;;) {
        ++stats.attempts;
        int m = 0;
        for (int j = 0; j < items.size(); ++j) {
            ++stats.sceneQueries;
            // Every verse is queried even after one is blocked, because the status and records of
            // the last round are needed for the marks below.
            QList<CollisionRecord> list = collidingItems(items.at(j), nullptr, queryCache());
            filterLyricsCollisions(voice, list);
            status[j] = recordStatus(list, side, i, partner, blockedOdd, blockedEven);
            lists[j] = list;
            m = qMax(m, status.at(j));
        }
        if (m == 0)
            break;
        int f = 0;
        // In pass 1 the search goes one way only, a line further from the stave each time, and the
        // first status 2 ends it. On side 1 the line number falls, otherwise it rises.
        if (m_pass == 1) {
            if (m == 2) {
                stopped = true;
                break;
            }
            f = side < 1 ? 1 : -1;
            ++i;
        } else {
            // In pass 2 the search alternates around the starting line, so a status 2 ends it only
            // when both directions are blocked.
            if (m == 2 && blockedOdd && blockedEven) {
                stopped = true;
                break;
            }
            const int t = nextZigZag(i, blockedOdd, blockedEven);
            // The zigzag offset is counted from the starting line, while the voice needs the step
            // from its present line. Going from offset 1 to -1 is therefore a step of -2.
            const int newOffset = zigZagOffset(t) * side;
            f = newOffset - offset;
            offset = newOffset;
            i = t;
        }
        const int line = voice->firstLine + f;
        // Reaching the limit ends the search without marks, and the last line within the range
        // stays in force.
        if (line < kFirstLineMin || line > kFirstLineMax)
            break;
        voice->firstLine = qint8(line);
        // The next query looks at the items, so their geometry must follow the new first line
        // before the loop goes round.
        for (LyricsVerseItem* item : qAsConst(items))
            item->updateGeometry();
    }
    if (stopped) {
        PageItem* page = m_context ? m_context->pageItem : nullptr;
        for (int j = 0; j < items.size(); ++j) {
            if (status.at(j) == 0)
                continue;
            // A blocked verse gets mark 1 and what it touches gets mark 4. The page hears about it
            // only for verses with status 2, and only for records that name a stave.
            LyricsVerseItem* item = items.at(j);
            item->addCollisionMarks(1);
            for (const CollisionRecord& record : lists.at(j)) {
                if (auto* touched = dynamic_cast<BaseItem*>(record.item))
                    touched->addCollisionMarks(4);
            }
            if (status.at(j) < 2 || !page)
                continue;
            for (const CollisionRecord& record : lists.at(j)) {
                if (!record.stave)
                    continue;
                if (m_pass == 1) {
                    if (record.stave == m_staveAbove)
                        page->addStaveCollision(m_staveAbove, m_stave, record.item, item);
                    else if (record.stave == m_staveBelow)
                        page->addStaveCollision(m_stave, m_staveBelow, item, record.item);
                } else if (partner) {
                    // The upper stave is passed first. Heights grow downwards, so the smaller y is
                    // the upper one.
                    const bool partnerFirst = partner->Pos().y() < originY();
                    page->addStaveCollision(partnerFirst ? partner : m_stave, partnerFirst ? m_stave : partner,
                                            item, item);
                }
            }
        }
    }
    int top = 0;
    int bottom = 0;
    lyricsExtent(voice, top, bottom);
    // Whatever is placed after the lyrics, such as the title stacks, measures from this edge, so
    // it is widened by the final extent and not by the starting one.
    growOuter(top, bottom);
    stats.searchNanoseconds += timer.nsecsElapsed();
}

// Called by run() when class 22 is reached, so the inner and outer edges reflect the classes
// before it. Manual lyrics are dealt with first and the automatic ones then have to avoid them.
void StavePlacement::placeLyrics()
{
    if (!m_context)
        return;
    QObject* key = m_context->host;
    const int active = m_stave->activeVoice;
    // Manual lyrics stay where they are; what they touch is reported.
    if (m_pass == 1) {
        for (int v = 0; v < m_stave->NVoices(); ++v) {
            VozOvudo* voice = m_stave->GetVoice(v);
            if (m_stave->IsVoiceSuppressed(v) || voice->placement != 1 || !hasVerses(voice))
                continue;
            // The current voice is set before the verse items are created, because the context
            // carries it into the building.
            ItemBuildFlags::setCurrentVoice(*m_context, v == active);
            voice->CreateVerseItems(*m_context);
            for (int verse = voice->firstVerse; verse <= voice->lastVerse; ++verse) {
                LyricsVerseItem* item = voice->itemFor(key, verse);
                if (!item)
                    continue;
                ++statistics().sceneQueries;
                QList<CollisionRecord> records = collidingItems(item, nullptr, queryCache());
                filterLyricsCollisions(voice, records);
                if (!records.isEmpty())
                    examineManual(item, records, 2);
            }
            int top = 0;
            int bottom = 0;
            lyricsExtent(voice, top, bottom);
            growOuter(top, bottom);
        }
    }
    // Automatic lyrics.
    const int lineDist = m_stave->LineDist();
    for (int v = 0; v < m_stave->NVoices(); ++v) {
        VozOvudo* voice = m_stave->GetVoice(v);
        if (m_stave->IsVoiceSuppressed(v) || voice->placement != 0)
            continue;
        // A setting of 1 or 2 fixes the side above or below; any other value leaves the choice to
        // the stave.
        const int side = voice->yPlacement == 1 ? 1 : (voice->yPlacement == 2 ? -1 : m_stave->voiceLyricsSide(v));
        Stave* neighbour = side == 1 ? m_staveAbove : m_staveBelow;
        // Centring needs the directly adjacent stave of the same system. For layout index 3 that
        // is index 2 on side 1 and index 4 on the other side.
        const bool centred = voice->centerY && hasVerses(voice) && neighbour && neighbour->system == m_stave->system
                             && int(neighbour->layoutIndex) == int(m_stave->layoutIndex) - side;
        // Centred lyrics wait for pass 2 and all others are placed outside it, so each voice gets
        // its turn in just one of them.
        if (centred != (m_pass == 2))
            continue;
        if (centred) {
            const int o = neighbour->Pos().y();
            const int t = originY();
            int u = 0;
            int w = 0;
            lyricsExtent(voice, u, w);
            const int d = (lineDist + 1) / 2 >= 2 ? (lineDist + 1) / 2 : 1;
            // The distance from the middle of the verses to the middle between both origins, in
            // steps of half a line distance. With origins 100 and 300, an extent of -60 to -20 and
            // a line distance of 16, it is (200 + 40 - 300) / 8 = -7.5, which rounds to -7 lines.
            const double a = double((o + t) / 2 - (u + w) / 2 - t) / d;
            const int lines = int(std::floor(a + 0.5));
            voice->firstLine = qint8(qBound(kFirstLineMin, voice->firstLine + lines, kFirstLineMax));
        } else {
            voice->firstLine = 0;
            int top = 0;
            int bottom = 0;
            if (side < 0) {
                // Moves line by line until the extent lies strictly outside the inner edge,
                // touching not being enough. The limit ends the loop if no line is far enough out.
                for (int k = 0;; ++k) {
                    voice->firstLine = qint8(k);
                    lyricsExtent(voice, top, bottom);
                    if (m_innerBottom < top || k == kFirstLineMax)
                        break;
                }
            } else {
                for (int k = 0;; --k) {
                    voice->firstLine = qint8(k);
                    lyricsExtent(voice, top, bottom);
                    if (bottom < m_innerTop || k == kFirstLineMin)
                        break;
                }
            }
        }
        // A voice without verses keeps the line found for verse 0 but gets no items and no
        // collision search.
        if (hasVerses(voice)) {
            ItemBuildFlags::setCurrentVoice(*m_context, v == active);
            voice->CreateVerseItems(*m_context);
            shiftLyricsUntilFree(voice, side);
        }
    }
}
