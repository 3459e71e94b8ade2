/*
 * Lays out one verse's syllable under a chord, with its verse number, hyphens, extender line and
 * melisma dashes, and handles the mouse on it. All the layout happens in the constructor, in x
 * coordinates relative to the chord, and m_rect grows with each child added. Later steps read that
 * rectangle, so the order of the steps matters. An extender may also ask the items of earlier
 * chords how far their text reaches, so those should exist first. The event handlers turn the
 * chord into a selection position and pass hovering on to the verse row.
 */
#include "items/LyricSyllableItem.h"

#include "base/LibraryContext.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/DrawObjList.h"
#include "items/ItemBuildFlags.h"
#include "layout/CScoreLayout.h"
#include "model/ExplicitBarline.h"
#include "model/LyricSyllable.h"
#include "model/NChord.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "view/GraphicsCharsItem.h"
#include "view/ItemBuildContext.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include "fontcache/FontMetrCache.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

namespace lyricsyllableitem {

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
QColor bgrColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The library context measures the text when there is one; textSize is the fallback. An empty text
// is 0 wide, and the constructor relies on that to tell syllables with text from those without.
int textWidthOf(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return 0;
    if (LibraryContext* impl = LibraryContext::instance())
        return impl->GetTextExtent(text, font).width();
    return textSize(text, font).width();
}

// A null chord yields a default record, so the result can be read without a check.
LyricSyllable recordOf(const NChord* chord, int verse)
{
    LyricSyllable rec;
    if (chord)
        chord->GetVerse(verse, rec);
    return rec;
}

// The chord starts its voice's time (truncated to whole ticks).
bool startsAtZero(const NoteObj* obj)
{
    // A zero divisor counts as the start, and testing it first keeps the division from running.
    return obj->time.Divisor() == 0 || obj->time.Value() / obj->time.Divisor() == 0;
}

// Compares the position under both values of the second flag; any difference counts as a shift.
bool hasAutoShift(const NoteObj* obj)
{
    return obj->XPos(true, false) != obj->XPos(true, true);
}

const NoteObj* lastDurational(const VozOvudo* voice)
{
    // Searches from the end, so objects without duration after the last note or rest are passed
    // over.
    for (int i = voice->objects.size() - 1; i >= 0; --i) {
        if (voice->objects.at(i)->IsDurational())
            return voice->objects.at(i);
    }
    return nullptr;
}

// The width of an object: its extent left and right of its x.
int extentWidth(const NoteObj* obj)
{
    return obj->DxLeft() + obj->DxRight();
}

// Where an extender starts after a tie from the previous object: behind that
// object, or three line distances in front of the chord at the voice's start.
int startAfterTiedObject(const NChord* chord, int x, int ld)
{
    const NoteObj* prev = chord->PrevObj();
    // The result is relative to the chord's x. With prev at 1000 and 200 wide, ld = 180 and x =
    // 1500, it is 200 + 45 + 1000 - 1500 = -255. Without a previous object it is -540.
    return prev ? extentWidth(prev) + ld / 4 + prev->XPos(false) - x : -3 * ld;
}

// A slur that runs on from the previous system into this chord: the first
// slur attached to the chord that is marked continued. Its first curve point
// relative to its anchor tells where the lyrics' extender starts.
bool continuedSlurStart(const NChord* chord, int* start)
{
    const DrawObjList* list = chord->DrawObjs();
    if (!list)
        return false;
    for (const DrawObj* obj : *list) {
        if (!obj || obj->objType() != DrawObj::TypeSlur || !obj->continued)
            continue;
        const auto* slur = static_cast<const CSlurObj*>(obj);
        *start = slur->AbsolutePoint(0).x() - slur->AnchorPoint(false).x();
        return true;
    }
    return false;
}

} // namespace lyricsyllableitem

// Works in a fixed order: text and verse number, then at most one of the four extender or hyphen
// cases, then the extender line, and last the dashes of a melisma. nextChord may be null, which
// means there is no chord to run towards.
LyricSyllableItem::LyricSyllableItem(NChord* chord, NChord* nextChord, int verse, bool continuedExtender,
                                     bool continuedHyphen, const ItemBuildContext& context)
    : DrawObjItem(nullptr, context)
    , m_chord(chord)
    , m_verse(verse)
{
    using namespace lyricsyllableitem;
    VozOvudo* voice = chord ? chord->voice : nullptr;
    Stave* stave = voice ? voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    const int ld = stave ? stave->LineDist() : 180;
    const int h = (ld + 1) / 2;
    const int x = chord ? chord->XPos(true, false) : 0;
    // g is the chord's shift away from the unshifted x that serves as the item's origin; it is 0
    // for an unshifted chord.
    const int g = chord && hasAutoShift(chord) ? chord->XPos(false) - x : 0;
    const LyricSyllable rec = recordOf(chord, verse);
    // A hyphen running in from before is dropped as soon as this chord has lyric text of its own.
    continuedHyphen = continuedHyphen && rec.ToEditText(nullptr, nullptr).isEmpty();
    const bool anything = !rec.text.isEmpty() || !rec.verseNumber.isEmpty() || rec.leftAligned || rec.extender
                          || rec.hyphen || rec.noExtentControl || rec.melisms || continuedExtender || continuedHyphen;
    if (anything && chord && voice) {
        // A verse beyond the font list uses the last font: with three fonts, verse 5 takes index
        // 2.
        const int fontIndex = qMin(verse, voice->fonts.size() - 1);
        const FontRef& fontRef = voice->fonts.at(qMax(0, fontIndex));
        m_font = fontRef.ToQFont();
        m_fgColor = bgrColor(fontRef.Color());
        LibraryContext* impl = LibraryContext::instance();
        m_bgColor = context.colorMode && impl ? impl->colors()[3] : m_fgColor;
        m_highlighted = ItemBuildFlags::isCurrentVoice(context);
        m_textColor = context.colorMode && !m_highlighted ? m_bgColor : m_fgColor;

        m_shown = rec.text;
        // The width is taken before the hyphen is appended, so centring depends on the syllable
        // alone.
        const int w = textWidthOf(rec.text, m_font);
        if (!nextChord && rec.hyphen)
            m_shown += QStringLiteral(" -");
        const int headWidth = chord->HeadWidth();
        // Centres the text on the note head: a head of 120 and a text of 200 without shift give 60
        // - 100 = -40.
        const int left = rec.leftAligned ? g : headWidth / 2 + g - w / 2;
        // Verse rows count in half line distances. With h = 90, firstLine = 14 and lineDist = 4,
        // verse 1 lies at 90 * 18 = 1620.
        const int y = h * (voice->firstLine + verse * voice->lineDist);
        auto* text = new GraphicsCharsItem(m_shown, left, y, m_font, m_textColor, Qt::AlignLeft, this, false);
        addRect(text->mapRectToParent(text->boundingRect()));
        if (m_rect.isEmpty()) {
            m_rect = QRectF(0, 0, 1, 1);
            if (m_shown.isEmpty()) {
                const QRectF under = QFontMetricsF(m_font).boundingRect(QStringLiteral("_"));
                m_rect.setTop(m_rect.top() + under.top());
                m_rect.setBottom(m_rect.bottom() + under.top() + under.height());
            }
        }
        if (!rec.verseNumber.isEmpty()) {
            auto* number =
                new GraphicsCharsItem(rec.verseNumber, g - 8 * h, y, m_font, m_textColor, Qt::AlignLeft, this, false);
            addRect(number->mapRectToParent(number->boundingRect()));
        }
        // Text and verse number are counted here. A hyphen towards the next syllable updates the
        // width again; extender lines and melisma dashes do not.
        m_textWidth = m_rect.width();

        const bool isLast = lastDurational(voice) == chord;
        const int systemWidth = system ? system->finalWidth : 0;
        double lineStart = 0.0;
        double lineEnd = 0.0;
        // A negative value means that no case below asked for a line.
        double minLength = -1.0;   // an extender line is drawn when it is longer than this
        int slurStart = 0;
        // On the voice's last note or rest, an extender of its own runs up to the following
        // object's left space, or to just before the system's end. One that merely arrives from
        // before stops at the right edge of the head.
        if (isLast && (rec.extender || continuedExtender)) {
            if (rec.extender) {
                const NoteObj* following = chord->NextObj();
                lineEnd = following ? following->XPos(false) - following->DxLeftSpace() - x
                                    : systemWidth - x - ld / 8;
            } else {
                lineEnd = headWidth;
            }
            if (w > 0)
                lineStart = left + w + h / 2;
            else if (startsAtZero(chord) && chord->TieFlag(false))
                lineStart = -chord->DxLeftSpace() / 2;
            else
                lineStart = continuedExtender ? 0 : headWidth;
            minLength = h / 2;
        } else if (rec.hyphen && nextChord) {
            const LyricSyllable next = recordOf(nextChord, verse);
            const int nw = textSize(next.text, m_font).width();
            const int nx = nextChord->XPos(true, false);
            // target is the left edge of the next syllable, seen from this chord, and end is where
            // the hyphen's gap begins.
            int target = nx - x;
            if (!next.leftAligned) {
                // The distance differs with and without the automatic shifts, so the actual
                // positions are used instead.
                if (nx - x != nextChord->XPos(true, true) - chord->XPos(true, true))
                    target = nextChord->XPos(false) - chord->XPos(false);
                target += headWidth / 2 - nw / 2;
            }
            int end = left + w;
            if (hasAutoShift(chord))
                end += chord->XPos(false) - x;
            // A gap under half a line distance loses its hyphen only if the layout allows it. With
            // ld = 180, end = 100 and target = 160, the gap of 60 is too small; where skipping is
            // not allowed the hyphen is centred at 130.
            if (target - end >= ld / 2 || !(score && score->layout.maySkipHyphens)) {
                addHyphen((end + target) / 2, y, true);
                m_textWidth = m_rect.width();
            }
        } else if (rec.extender && nextChord) {
            const LyricSyllable next = recordOf(nextChord, verse);
            lineEnd = nextChord->XPos(true, false) + nextChord->HeadWidth() - x;
            if (hasAutoShift(nextChord) && !next.leftAligned)
                lineEnd += nextChord->XPos(false) - nextChord->XPos(true, false);
            // The start is chosen by priority: behind the syllable's own text, behind a tied
            // object, at a slur from the previous system, at the chord's x for a continued
            // extender, and otherwise behind the head.
            if (w > 0) {
                lineStart = left + w + h / 2;
            } else if (startsAtZero(chord) && chord->TieFlag(false)) {
                lineStart = startAfterTiedObject(chord, x, ld);
            } else if (startsAtZero(chord) && continuedSlurStart(chord, &slurStart)) {
                lineStart = slurStart;
            } else if (continuedExtender) {
                lineStart = 0;
            } else {
                lineStart = headWidth;
                // Goes back over chords that merely carry the extender on, to the syllable it came
                // from. If that text reaches beyond this head, the line starts a quarter line
                // distance behind it. With r = 1300, x = 1000 and ld = 180, the start is 345.
                for (NChord* p = chord->PrevChord(); p; p = p->PrevChord()) {
                    const LyricSyllable prec = recordOf(p, verse);
                    if (prec.extender && prec.text.isEmpty())
                        continue;
                    if (!prec.noExtentControl && !prec.text.isEmpty()) {
                        if (QGraphicsItem* item = p->itemFor(context.host, verse)) {
                            // The 20 takes off the margin that the end of this constructor adds to
                            // every item's rectangle.
                            const double r = item->boundingRect().right() + p->XPos(true, false) - 20;
                            if (lineStart + x < r)
                                lineStart = r + ld / 4 - x;
                        }
                    }
                    break;
                }
            }
            // An extender not longer than about one line distance is left out.
            minLength = 2 * h;
        } else if (!rec.extender && !rec.hyphen && continuedExtender) {
            lineEnd = headWidth;
            if (chord->TieFlag(false))
                lineStart = startAfterTiedObject(chord, x, ld);
            else if (startsAtZero(chord) && continuedSlurStart(chord, &slurStart))
                lineStart = slurStart;
            else
                lineStart = 0;
            minLength = 2 * h;
        }
        if (minLength >= 0 && lineStart + minLength < lineEnd) {
            auto* line = new QGraphicsLineItem(lineStart, y, lineEnd, y, this);
            line->setPen(QPen(QBrush(m_textColor), qMax(1, h / 8), Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            addRect(line->boundingRect());
        }

        if (rec.melisms || continuedHyphen) {
            // Dashes begin behind everything placed so far, including an extender line, since
            // those children have already widened m_rect.
            int from = int(m_rect.right());
            const int step = (score ? score->layout.melismDist : 10) * ld;
            int to = from;
            if (nextChord) {
                // Looks for the end of the melisma: the next chord with lyrics in this verse.
                // Chords without any are passed. When the chords run out, the object after the
                // last one ends it, except that a single barline followed by a chord is crossed.
                for (const NChord* c = nextChord; c;) {
                    to = c->XPos(true, false) - x;
                    const LyricSyllable crec = recordOf(c, verse);
                    if (!crec.IsEmpty()) {
                        if (!crec.leftAligned)
                            to += headWidth / 2 - textSize(crec.text, m_font).width() / 2;
                        break;
                    }
                    const NChord* following = c->NextChord();
                    if (following) {
                        c = following;
                        continue;
                    }
                    const int i = voice->objects.indexOf(const_cast<NChord*>(c));
                    if (i < 0 || i + 1 >= voice->objects.size()) {
                        // Nothing follows in the voice, so the dashes run to the end of the
                        // system.
                        to = systemWidth - x;
                        m_reachesEnd = true;
                        break;
                    }
                    const NoteObj* after = voice->objects.at(i + 1);
                    to = after->XPos(true, false) - x;
                    const bool single = after->Type() == NoteObj::TypeExplicitBarline
                                        && static_cast<const ExplicitBarline*>(after)->type == ExplicitBarline::Single;
                    if (single && i + 2 >= voice->objects.size())
                        m_reachesEnd = true;
                    if (single && i + 2 < voice->objects.size() && voice->objects.at(i + 2)->IsChord()) {
                        c = static_cast<const NChord*>(voice->objects.at(i + 2));
                        continue;
                    }
                    break;
                }
            } else if (isLast) {
                to = systemWidth - x;
                m_reachesEnd = true;
            }
            // Building the item also changes the voice: the flag records that this verse's dashes
            // reach the end.
            if (m_reachesEnd)
                voice->SetVerseFlag(verse, 1);
            if (step > 0 && step < to - from) {
                // Spreads the remainder evenly on both sides. A gap of 5000 with a step of 1800
                // leaves 1400, so the first dash stands at 700 + 900 = 1600 and the second at
                // 3400, 1600 before the end. Without shown text the dashes start right at from.
                if (!m_shown.isEmpty())
                    from += ((to - from) % step) / 2 + step / 2;
                while (from < to - step / 2) {
                    addHyphen(from, y, false);
                    from += step;
                }
            } else if (to - from > 0) {
                // A gap no longer than one step gets a single hyphen in its middle, or at its
                // start when the hyphen continues from before.
                addHyphen(continuedHyphen ? from : from + (to - from) / 2, y, true);
            }
        }
    }
    // The margin on both sides adds 40 to the width, which keeps m_textWidth in step with the
    // rectangle.
    m_rect.adjust(-20, -20, 20, 20);
    m_textWidth += 40;
    setStatusInfo(QCoreApplication::translate("LyricSyllableItem", "Liedtextsilbe %1. Strophe: %2")
                      .arg(verse + 1)
                      .arg(m_shown),
                  false);
}

// Takes the item out of the chord's register, so the chord must still exist unless m_chord is
// null. An entry that already points to another item stays, and a key whose verses have all gone
// is removed.
LyricSyllableItem::~LyricSyllableItem()
{
    if (!m_chord)
        return;
    auto it = m_chord->verseItems.find(m_registryKey);
    if (it != m_chord->verseItems.end()) {
        auto entry = it->find(m_verse);
        if (entry != it->end() && entry.value() == this)
            it->erase(entry);
        if (it->isEmpty())
            m_chord->verseItems.erase(it);
    }
}

// x is the middle of the hyphen when centred and its left edge otherwise. m_rect grows with it, so
// a caller that needs the old right edge has to read it beforehand.
void LyricSyllableItem::addHyphen(double x, double y, bool centred)
{
    auto* dash = new GraphicsCharsItem(QStringLiteral("-"), x, y, m_font, m_textColor,
                                       centred ? Qt::AlignHCenter : Qt::AlignLeft, this, false);
    addRect(dash->mapRectToParent(dash->boundingRect()));
}

void LyricSyllableItem::setChildColor(const QColor& color, bool /*visible*/)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* chars = dynamic_cast<GraphicsCharsItem*>(child)) {
            chars->setColor(color);
        } else if (auto* line = dynamic_cast<QGraphicsLineItem*>(child)) {
            QPen pen = line->pen();
            pen.setColor(color);
            line->setPen(pen);
        }
    }
}

void LyricSyllableItem::forwardToVerseRow(QGraphicsSceneHoverEvent* event, QEvent::Type type)
{
    ZoreduvViewImpl* v = view();
    if (!v || !v->isHoverFeedbackActive() || !m_chord || !m_chord->voice)
        return;
    LyricsVerseItem* row = m_chord->voice->itemFor(m_registryKey, m_verse);
    if (!row)
        return;
    // A new event is made because its position must be in the row's coordinates; the original
    // stays unchanged for the item's own handling.
    QGraphicsSceneHoverEvent forwarded(type);
    forwarded.setScenePos(event->scenePos());
    forwarded.setScreenPos(event->screenPos());
    forwarded.setPos(row->mapFromScene(event->scenePos()));
    deliverToStaveAncestors(row, &forwarded, type == QEvent::GraphicsSceneHoverEnter, true);
}

void LyricSyllableItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // The row is told first on entering and last on leaving, so its hover state encloses that of
    // the syllable.
    forwardToVerseRow(event, QEvent::GraphicsSceneHoverEnter);
    NoteObjItem::hoverEnterEvent(event);
}

void LyricSyllableItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    NoteObjItem::hoverLeaveEvent(event);
    forwardToVerseRow(event, QEvent::GraphicsSceneHoverLeave);
}

namespace lyricsyllableitem {

// The selection end at the chord: system, stave, voice and the chord's index.
bool chordPosition(const NChord* chord, TPos& pos)
{
    // Without a complete chain from chord to system, pos stays untouched. An index of -1 at any
    // level makes the answer false.
    const VozOvudo* voice = chord ? chord->voice : nullptr;
    const Stave* stave = voice ? voice->stave : nullptr;
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return false;
    pos.system = system->FindIndex();
    pos.stave = stave->FindIndex();
    pos.voice = stave->voices.indexOf(const_cast<VozOvudo*>(voice));
    pos.object = voice->objects.indexOf(const_cast<NChord*>(chord));
    return pos.system >= 0 && pos.stave >= 0 && pos.voice >= 0 && pos.object >= 0;
}

} // namespace lyricsyllableitem

void LyricSyllableItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    ZoreduvViewImpl* v = view();
    if (!v || v->isPassThroughItem(this) || !m_chord) {
        event->ignore();
        return;
    }
    event->accept();
    TSelection sel = v->selection();
    // The former selection is kept for comparison: the text position survives a context click on
    // the same chord and verse in lyrics mode and otherwise returns to 0.
    const TSelection old = sel;
    lyricsyllableitem::chordPosition(m_chord, sel.cursor);
    sel.Reset();
    sel.lyricsMode = true;
    sel.verse = m_verse;
    sel.textPos = (old.lyricsMode && old.cursor == sel.cursor && old.verse == m_verse) ? old.textPos : 0;
    v->contextClick(ZoreduvView::CLICK_LYRICS, sel, event->screenPos(), this);
}

void LyricSyllableItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ZoreduvViewImpl* v = view();
    // Clicks other than the left button, or with bit 0x80 of the interaction flags unset, go to
    // the base class.
    if (event->button() != Qt::LeftButton || !m_chord || !v || !(v->interactionFlags() & 0x80)) {
        DrawObjItem::mousePressEvent(event);
        return;
    }
    TSelection sel = v->selection();
    lyricsyllableitem::chordPosition(m_chord, sel.cursor);
    sel.lyricsMode = true;
    sel.verse = m_verse;
    sel.textPos = 0;
    // Adding the chord's position brings the point into the coordinates in which it is compared
    // with LyricRect.
    const QPointF p = event->pos() + QPointF(m_chord->Pos());
    const QString text = lyricsyllableitem::recordOf(m_chord, m_verse).text;
    for (int i = 0; i < text.size(); ++i) {
        // Joins the rectangles of positions i and i + 1, so the last round asks for the position
        // behind the text. The first match wins: a hit on the second letter gives textPos 1, and a
        // miss leaves 0.
        const QRect r = m_chord->LyricRect(m_verse, i).united(m_chord->LyricRect(m_verse, i + 1));
        if (QRectF(r).contains(p)) {
            sel.textPos = i;
            break;
        }
    }
    sel.Reset();
    v->view()->setSelection(sel, false, false);
}
