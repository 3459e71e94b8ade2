/*
 * Draws the staves of an XML score layout as a table in a graphics scene and lets the user edit
 * them. The DOM tree in m_doc holds the content: cells are read from its "staffLayout" and "sound"
 * elements, an edit changes those elements, then rebuild() draws the whole scene anew and a signal
 * reports the change. Staves and voices are addressed by their position in the document, so the
 * operations that insert, move or delete staves also adjust the selection. Mouse, keyboard and
 * dialogs lead to these same operations, except that dragging a number writes it directly into its
 * element.
 */
#include "ZezererStaffTable.h"

#include <QApplication>
#include <QBrush>
#include <QDesktopWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kLineHeight = 20;
// Limits what addVoices() and editVoiceCount() produce; loaded content with more voices is still
// shown in full.
constexpr int kMaxVoices = 4;

// The columns: identifier, heading, width; per-voice columns show one line
// per voice of the staff.
struct Column {
    int id;
    const char* heading;
    int width;
    bool perVoice;
};

// The ids are also the case labels in cellText() and are compared in dragRange(), number() and the
// mouse handlers, so an id cannot be changed here alone. The order is the initial column order.
// Headings are only marked for translation here; columnHeading() translates them.
const Column kColumns[] = {
    { 2, QT_TRANSLATE_NOOP("ZezererStaffTable", "Farbe"), 44, true },
    { 3, QT_TRANSLATE_NOOP("ZezererStaffTable", "Beschreibung"), 130, false },
    { 4, QT_TRANSLATE_NOOP("ZezererStaffTable", "Name"), 100, false },
    { 5, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abkürzung"), 70, false },
    { 6, QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlüssel"), 70, false },
    { 7, QT_TRANSLATE_NOOP("ZezererStaffTable", "Stimmen"), 56, false },
    { 9, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klang"), 90, true },
    { 10, QT_TRANSLATE_NOOP("ZezererStaffTable", "Lautstärke"), 70, true },
    { 11, QT_TRANSLATE_NOOP("ZezererStaffTable", "Panorama"), 64, true },
    { 12, QT_TRANSLATE_NOOP("ZezererStaffTable", "Transposition"), 80, true },
    { 33, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abstand oben"), 80, false },
    { 34, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abstand unten"), 84, false },
    { 35, QT_TRANSLATE_NOOP("ZezererStaffTable", "Gruppe"), 56, false },
    { 36, QT_TRANSLATE_NOOP("ZezererStaffTable", "Taktstriche"), 76, false },
    { 37, QT_TRANSLATE_NOOP("ZezererStaffTable", "Kanal"), 50, true },
    { 39, QT_TRANSLATE_NOOP("ZezererStaffTable", "Perkussion"), 70, true },
    { 44, QT_TRANSLATE_NOOP("ZezererStaffTable", "Gerät"), 90, true },
};

// Gives null for an unknown id. setColumnIds() filters its ids through this, which is why
// rebuild() can use the result without a test.
const Column* columnOf(int id)
{
    for (const Column& c : kColumns)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The number columns that a drag changes, with their ranges.
bool dragRange(int id, int& low, int& high)
{
    if (id == 10) {
        low = 0;
        high = 127;
        return true;
    }
    if (id == 11) {
        low = -64;
        high = 63;
        return true;
    }
    // low and high are left as they were, so a caller has to test the result unless the column has
    // passed this check before.
    return false;
}

} // namespace

ZezererStaffTable::ZezererStaffTable(QWidget* parent)
    : Zezerer::systemTemplateEditor(parent)
{
    setObjectName(QStringLiteral("systemTemplateEditor"));
    // The scene has to exist before rebuild() draws into it; as a child of the view it is deleted
    // with it.
    setScene(new QGraphicsScene(this));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    for (const Column& c : kColumns)
        m_columns.append(c.id);
    rebuild();
}

ZezererStaffTable::~ZezererStaffTable() = default;

QVector<int> ZezererStaffTable::knownColumnIds()
{
    QVector<int> ids;
    for (const Column& c : kColumns)
        ids.append(c.id);
    return ids;
}

QString ZezererStaffTable::columnHeading(int id)
{
    const Column* c = columnOf(id);
    return c ? tr(c->heading) : QString();
}

// ------------------------------------------------------------------ content

void ZezererStaffTable::setContent(const QByteArray& xml)
{
    // Kept so that content() can hand back the same bytes when they do not parse as XML.
    m_raw = xml;
    m_doc.clear();
    if (!xml.isEmpty() && !m_doc.setContent(xml))
        m_doc.clear();
    m_drag = Drag();
    // Selected staves that no longer exist are dropped: {1, 4} becomes {1} when the new content
    // has three staves. No selectionChanged is emitted here.
    Zezerer::ScoreLayoutSel kept;
    for (int s : m_selection)
        if (s < staffCount())
            kept.append(s);
    m_selection = kept;
    rebuild();
}

QByteArray ZezererStaffTable::content() const
{
    // Without a root element the bytes given to setContent() are returned. Otherwise the tree is
    // written out with an indent of one, so the text can differ from the input even without an
    // edit.
    if (m_doc.documentElement().isNull())
        return m_raw;
    return m_doc.toByteArray(1);
}

void ZezererStaffTable::initOption(int)
{
}

void ZezererStaffTable::initOptions(int, int, int)
{
}

// Collects the elements afresh on each call, in document order; the position in the list is the
// staff index used everywhere else. The elements are handles to the nodes of m_doc, so setting an
// attribute on one changes the document. A missing root or "staves" element gives an empty list.
QVector<QDomElement> ZezererStaffTable::staves() const
{
    QVector<QDomElement> list;
    const QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    for (QDomElement e = parent.firstChildElement(QStringLiteral("staffLayout")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("staffLayout")))
        list.append(e);
    return list;
}

// A voice is one "sound" child of the staff, and its position among them is the voice index. A
// staff out of range gives an empty list.
QVector<QDomElement> ZezererStaffTable::sounds(int staff) const
{
    QVector<QDomElement> list;
    const QVector<QDomElement> all = staves();
    if (staff < 0 || staff >= all.size())
        return list;
    for (QDomElement e = all.at(staff).firstChildElement(QStringLiteral("sound")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("sound")))
        list.append(e);
    return list;
}

QDomElement ZezererStaffTable::newSound() const
{
    // createElement() is not const, though the new element stays outside the tree until
    // addVoices() inserts it.
    QDomElement sound = const_cast<QDomDocument&>(m_doc).createElement(QStringLiteral("sound"));
    sound.setAttribute(QStringLiteral("instr"), 1);
    // The same value number() assumes when the attribute is missing.
    sound.setAttribute(QStringLiteral("volume"), 80);
    return sound;
}

int ZezererStaffTable::staffCount() const
{
    return staves().size();
}

int ZezererStaffTable::voiceCount(int staff) const
{
    return sounds(staff).size();
}

// ------------------------------------------------------------------ operations

void ZezererStaffTable::insertStaffCopy(int nStaff, bool bBelow)
{
    const QVector<QDomElement> list = staves();
    if (nStaff < 0 || nStaff >= list.size())
        return;
    QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    // A deep copy, so the voices and the other child elements of the staff come along.
    const QDomNode copy = list.at(nStaff).cloneNode(true);
    if (bBelow)
        parent.insertAfter(copy, list.at(nStaff));
    else
        parent.insertBefore(copy, list.at(nStaff));
    // Copying staff 2 below puts the copy at 3 and leaves the source at 2. Copying it above gives
    // the copy 2 and moves the source to 3; the last argument of stavesInserted carries the
    // source's index after the insertion.
    const int at = bBelow ? nStaff + 1 : nStaff;
    // Set before rebuild(), which draws the highlight from it; the signals follow when both the
    // document and the scene are up to date.
    m_selection = { at };
    m_anchor = at;
    rebuild();
    emit stavesInserted(at, 1, bBelow ? nStaff : nStaff + 1);
    emit selectionChanged(m_selection);
}

// Moves the block nFirst to nLast by one place by carrying the single neighbour it passes to its
// other side. With staves A B C D, moving 1 to 2 up takes A out and puts it behind C: B C A D. The
// elements of the block itself stay in the tree.
void ZezererStaffTable::moveStaves(int nFirst, int nLast, int nStep)
{
    const QVector<QDomElement> list = staves();
    if (nFirst < 0 || nLast < nFirst || nLast >= list.size() || (nStep != -1 && nStep != 1))
        return;
    // A block already at the edge stays there, and no signal is sent.
    if ((nStep < 0 && nFirst == 0) || (nStep > 0 && nLast == list.size() - 1))
        return;
    QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    if (nStep < 0) {
        const QDomNode passed = parent.removeChild(list.at(nFirst - 1));
        parent.insertAfter(passed, list.at(nLast));
    } else {
        const QDomNode passed = parent.removeChild(list.at(nLast + 1));
        parent.insertBefore(passed, list.at(nFirst));
    }
    // The selection follows the moved block: {1, 2} moved up becomes {0, 1}.
    for (int& s : m_selection)
        if (s >= nFirst && s <= nLast)
            s += nStep;
    // The keyboard handling reads first() and last() as the topmost and the lowest selected staff.
    std::sort(m_selection.begin(), m_selection.end());
    rebuild();
    emit stavesMoved(nFirst, nLast, nStep);
    emit selectionChanged(m_selection);
}

void ZezererStaffTable::deleteStaves(const Zezerer::ScoreLayoutSel& sel)
{
    const QVector<QDomElement> list = staves();
    // A cleaned copy without duplicates and indices out of range. It is also needed because
    // keyPressEvent() passes m_selection itself, which is cleared below.
    Zezerer::ScoreLayoutSel wanted;
    for (int s : sel)
        if (s >= 0 && s < list.size() && !wanted.contains(s))
            wanted.append(s);
    std::sort(wanted.begin(), wanted.end());
    if (wanted.isEmpty())
        return;
    // A receiver refuses the deletion by setting ok to false; if none changes it, the deletion
    // goes ahead.
    bool ok = true;
    emit askForStavesDelete(wanted, ok);
    if (!ok)
        return;
    QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    // The handles in list were taken before the first removal, so the indices in wanted stay right
    // while elements disappear.
    for (int s : wanted)
        parent.removeChild(list.at(s));
    const int remaining = staffCount();
    m_selection.clear();
    // Selects the staff that took the place of the first deleted one, or the new last one:
    // deleting 1 and 3 of five staves selects 1, deleting 4 selects 3.
    if (remaining > 0)
        m_selection.append(std::min(wanted.first(), remaining - 1));
    rebuild();
    emit stavesDeleted(wanted);
    emit selectionChanged(m_selection);
}

void ZezererStaffTable::addVoices(int nStaff, int nVoice, int nCount, bool bCopy, bool bAfter)
{
    const QVector<QDomElement> voices = sounds(nStaff);
    // A request that would exceed the limit is refused as a whole: with three voices, adding two
    // adds none. A staff without voices is refused too, as there is no voice to refer to.
    if (voices.isEmpty() || nCount <= 0 || nVoice < 0 || nVoice >= voices.size() ||
        voices.size() + nCount > kMaxVoices)
        return;
    const int at = bAfter ? nVoice + 1 : nVoice;
    QDomElement staff = staves().at(nStaff);
    for (int i = 0; i < nCount; ++i) {
        // A node can stand in only one place of the tree, so each round needs a node of its own.
        const QDomNode sound = bCopy ? voices.at(nVoice).cloneNode(true) : QDomNode(newSound());
        // Inserting before the same old voice keeps the new ones in order. At the end there is no
        // such voice, so the list is read again to append behind the voice added last.
        if (at < voices.size())
            staff.insertBefore(sound, voices.at(at));
        else
            staff.insertAfter(sound, sounds(nStaff).last());
    }
    rebuild();
    // The index of the copied voice after the insertion, or -1 for new voices. Copying voice 1
    // twice in front of itself gives at = 1 and from = 3; copying it behind itself gives at = 2
    // and from = 1.
    const int from = bCopy ? (nVoice >= at ? nVoice + nCount : nVoice) : -1;
    emit voicesInserted(nStaff, at, nCount, from);
}

void ZezererStaffTable::removeVoices(int nStaff, int nVoice, int nCount, bool bAsk)
{
    const QVector<QDomElement> voices = sounds(nStaff);
    // Refusing nCount >= voices.size() keeps at least one voice in the staff.
    if (nCount <= 0 || nVoice < 0 || nVoice + nCount > voices.size() || nCount >= voices.size())
        return;
    if (bAsk) {
        bool ok = true;
        emit askForVoicesDelete(nStaff, nVoice, nCount, ok);
        if (!ok)
            return;
    }
    QDomElement staff = staves().at(nStaff);
    // The list was read before the first removal, so its indices do not shift within the loop.
    for (int i = 0; i < nCount; ++i)
        staff.removeChild(voices.at(nVoice + i));
    rebuild();
    emit voicesDeleted(nStaff, nVoice, nCount);
}

void ZezererStaffTable::editDescription(int staff, const QString& description)
{
    const QVector<QDomElement> list = staves();
    // An unchanged text neither redraws the table nor emits contentChanged.
    if (staff < 0 || staff >= list.size() || list.at(staff).attribute(QStringLiteral("description")) == description)
        return;
    QDomElement e = list.at(staff);
    e.setAttribute(QStringLiteral("description"), description);
    rebuild();
    emit contentChanged();
}

void ZezererStaffTable::editVoiceCount(int staff, int count)
{
    const int now = voiceCount(staff);
    count = std::max(1, std::min(count, kMaxVoices));
    // 0 stands for an unknown staff or one without voices; there is no voice to copy then.
    if (now == 0 || count == now)
        return;
    // Going from 2 to 4 copies voice 1 twice at the end; going from 4 to 2 removes voices 2 and 3
    // without asking.
    if (count > now)
        addVoices(staff, now - 1, count - now, true, true);
    else
        removeVoices(staff, count, now - count, false);
}

// ------------------------------------------------------------------ selection and view

void ZezererStaffTable::setSelection(Zezerer::ScoreLayoutSel sel, bool report)
{
    // Brings the request into the form m_selection is kept in: existing staves, no duplicates,
    // ascending. Only then does the comparison below tell whether the selection really changes.
    Zezerer::ScoreLayoutSel clean;
    const int count = staffCount();
    for (int s : sel)
        if (s >= 0 && s < count && !clean.contains(s))
            clean.append(s);
    std::sort(clean.begin(), clean.end());
    // Also ends the round trip when a receiver of selectionChanged hands the same selection back.
    if (clean == m_selection)
        return;
    m_selection = clean;
    rebuild();
    if (report)
        emit selectionChanged(m_selection);
}

void ZezererStaffTable::setSelectedStaves(const Zezerer::ScoreLayoutSel& sel)
{
    setSelection(sel, true);
    // A later Shift click extends from here; an empty selection leaves the earlier anchor in
    // place.
    if (!m_selection.isEmpty())
        m_anchor = m_selection.first();
}

Zezerer::ScoreLayoutSel ZezererStaffTable::selectedStaves() const
{
    return m_selection;
}

void ZezererStaffTable::setColumnIds(const QVector<int>& ids)
{
    // Unknown and repeated ids are dropped and the order is kept: {10, 99, 10, 3} becomes {10, 3}.
    // An id may appear once only, because cellRect() finds a column by the first place of its id.
    QVector<int> known;
    for (int id : ids)
        if (columnOf(id) && !known.contains(id))
            known.append(id);
    if (known == m_columns)
        return;
    m_columns = known;
    rebuild();
    emit columnsChanged(m_columns);
}

void ZezererStaffTable::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    updateGeometry();
}

QSize ZezererStaffTable::collapsedSizeHint() const
{
    // Folded, the table asks for its width but at most three rows.
    const QSize full = sizeHint();
    const int rows = std::min(staffCount(), 3);
    int height = kHeaderHeight;
    for (int s = 0; s < rows; ++s)
        height += rowHeight(s);
    // Heights are scene units and grow with the zoom, the frame is in pixels and does not: two
    // staves with one and two voices at zoom 1.5 give (22 + 20 + 40) * 1.5 = 123 plus the frame.
    return QSize(full.width(), int(std::lround(height * m_zoom)) + 2 * frameWidth());
}

QSize ZezererStaffTable::sizeHint() const
{
    // rebuild() sets the scene rectangle to the size of the table, so the hint is right only after
    // it has run.
    const QRectF r = scene() ? scene()->sceneRect() : QRectF();
    return QSize(int(std::lround(r.width() * m_zoom)) + 2 * frameWidth(),
                 int(std::lround(r.height() * m_zoom)) + 2 * frameWidth());
}

void ZezererStaffTable::setZoom(double zoom)
{
    // Held between a quarter and four times the size; zoomChanged reports the limited value.
    zoom = std::max(0.25, std::min(zoom, 4.0));
    m_zoom = zoom;
    // Replaces the view's transform, where scale() would multiply it with the earlier zoom.
    setTransform(QTransform::fromScale(zoom, zoom));
    updateGeometry();
    emit zoomChanged(m_zoom);
}

double ZezererStaffTable::zoom() const
{
    return m_zoom;
}

// ------------------------------------------------------------------ table

int ZezererStaffTable::rowHeight(int staff) const
{
    // A staff without voices still gets one line, so it stays visible and can be clicked.
    return kLineHeight * std::max(1, voiceCount(staff));
}

// With staffCount() as the argument this is the lower edge of the table, which rebuild() uses for
// the scene rectangle.
int ZezererStaffTable::rowTop(int staff) const
{
    int y = kHeaderHeight;
    for (int s = 0; s < staff; ++s)
        y += rowHeight(s);
    return y;
}

// With the number of columns as the index this is the full width, and index + 1 gives a column's
// right edge; rebuild() and hitAt() rely on that.
int ZezererStaffTable::columnLeft(int index) const
{
    int x = 0;
    for (int i = 0; i < index && i < m_columns.size(); ++i)
        x += columnWidth(m_columns.at(i));
    return x;
}

int ZezererStaffTable::columnWidth(int id) const
{
    const Column* c = columnOf(id);
    return c ? c->width : 0;
}

// Meant for columns 10 and 11 only: whatever is not 10 reads the panorama. A missing attribute
// counts as 80 or 0, and text that is no number as 0.
int ZezererStaffTable::number(const QDomElement& element, int column) const
{
    return element.attribute(column == 10 ? QStringLiteral("volume") : QStringLiteral("panorama"),
                             column == 10 ? QStringLiteral("80") : QStringLiteral("0"))
        .toInt();
}

void ZezererStaffTable::setNumber(const QDomElement& element, int column, int value)
{
    // The copy refers to the same node, so the change reaches m_doc. A panorama of 0 is stored by
    // removing the attribute, which number() reads as 0 again.
    QDomElement e = element;
    if (column == 10)
        e.setAttribute(QStringLiteral("volume"), value);
    else if (value == 0)
        e.removeAttribute(QStringLiteral("panorama"));
    else
        e.setAttribute(QStringLiteral("panorama"), value);
}

QString ZezererStaffTable::cellText(int staff, int voice, int columnId) const
{
    const QVector<QDomElement> list = staves();
    if (staff < 0 || staff >= list.size())
        return QString();
    const QDomElement e = list.at(staff);
    const QVector<QDomElement> voices = sounds(staff);
    // Stays null when the voice does not exist, and the voice columns then give an empty text.
    // Staff columns ignore the voice, so callers may pass -1 for them.
    const QDomElement sound = voice >= 0 && voice < voices.size() ? voices.at(voice) : QDomElement();
    // A missing child element is a null element, whose attribute() returns the default given, so
    // the cases below need no test for it.
    const QDomElement distances = e.firstChildElement(QStringLiteral("distances"));
    const QDomElement instrument = e.firstChildElement(QStringLiteral("instrument"));
    switch (columnId) {
    case 2:
        // The attribute holds the digits without "#"; with it rebuild() can turn the text into a
        // QColor.
        return sound.isNull() ? QString() : QLatin1Char('#') + sound.attribute(QStringLiteral("_color"), QStringLiteral("000000"));
    case 3:
        return e.attribute(QStringLiteral("description"));
    case 4:
        return instrument.attribute(QStringLiteral("name"));
    case 5:
        return instrument.attribute(QStringLiteral("abbrev"));
    case 6:
        return e.firstChildElement(QStringLiteral("notation")).attribute(QStringLiteral("defaultClef"), QStringLiteral("treble"));
    case 7:
        return QString::number(voices.size());
    case 9:
        // Shows the instrument number when no generic sound is named.
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("genericSound"), sound.attribute(QStringLiteral("instr")));
    case 10:
    case 11:
        return sound.isNull() ? QString() : QString::number(number(sound, columnId));
    case 12:
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("transpose"), QStringLiteral("0"));
    case 33:
        return distances.attribute(QStringLiteral("top"), QStringLiteral("0"));
    case 34:
        return distances.attribute(QStringLiteral("bottom"), QStringLiteral("0"));
    case 35:
        return distances.attribute(QStringLiteral("group"), QStringLiteral("0"));
    case 36:
        return e.firstChildElement(QStringLiteral("notation")).firstChildElement(QStringLiteral("barlines")).attribute(QStringLiteral("mode"));
    case 37:
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("preferredChannel"), QStringLiteral("0"));
    case 39:
        return sound.isNull() ? QString() : (sound.attribute(QStringLiteral("percussion")) == QLatin1String("true") ? tr("ja") : tr("nein"));
    case 44:
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("device"));
    default:
        return QString();
    }
}

// A negative voice means the cell over the full row height. With two voices in staff 0, voice 1 of
// staff 1 lies at 22 + 40 + 20 = 82 and is 20 high.
QRectF ZezererStaffTable::cellRect(int staff, int voice, int columnId) const
{
    const int index = m_columns.indexOf(columnId);
    if (index < 0 || staff < 0 || staff >= staffCount())
        return QRectF();
    const int top = rowTop(staff);
    if (voice < 0)
        return QRectF(columnLeft(index), top, columnWidth(columnId), rowHeight(staff));
    return QRectF(columnLeft(index), top + voice * kLineHeight, columnWidth(columnId), kLineHeight);
}

void ZezererStaffTable::rebuild()
{
    QGraphicsScene* s = scene();
    // Deletes the items of the scene, so no pointer to one may be kept across a rebuild.
    s->clear();
    const int width = columnLeft(m_columns.size());
    const QPen grid(QColor(200, 200, 200));
    const QBrush headerBrush(QColor(232, 232, 232));
    const QBrush selectedBrush(palette().color(QPalette::Highlight).lighter(170));
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRectF r(columnLeft(i), 0, columnWidth(m_columns.at(i)), kHeaderHeight);
        s->addRect(r, grid, headerBrush);
        auto* text = s->addSimpleText(columnHeading(m_columns.at(i)));
        text->setPos(r.left() + 4, 3);
    }
    const int count = staffCount();
    for (int staff = 0; staff < count; ++staff) {
        const int top = rowTop(staff);
        const int height = rowHeight(staff);
        // Lies under the cells, which are drawn later without a brush so that the highlight shows
        // through.
        s->addRect(QRectF(0, top, width, height), grid,
                   m_selection.contains(staff) ? selectedBrush : QBrush(Qt::white));
        const int voices = voiceCount(staff);
        for (int i = 0; i < m_columns.size(); ++i) {
            const int id = m_columns.at(i);
            const Column* c = columnOf(id);
            // In a staff without voices the voice columns get no cells, just the row background.
            const int lines = c->perVoice ? voices : 1;
            for (int v = 0; v < lines; ++v) {
                const QRectF r = cellRect(staff, c->perVoice ? v : -1, id);
                s->addRect(r, grid);
                const QString t = cellText(staff, c->perVoice ? v : 0, id);
                if (id == 2) {
                    // The colour column shows a filled box in place of its text.
                    s->addRect(r.adjusted(6, 4, -6, -4), QPen(Qt::black), QBrush(QColor(t)));
                    continue;
                }
                auto* text = s->addSimpleText(t);
                // Centres a text of about 16 units in a line of 20, which gives an offset of 2.
                // The minimum keeps the text of staff columns in the first line of a taller row.
                text->setPos(r.left() + 4, r.top() + (std::min<qreal>(r.height(), kLineHeight) - 16) / 2);
            }
        }
    }
    // Set explicitly, because the rectangle a scene works out by itself grows but does not shrink
    // when rows or columns go.
    s->setSceneRect(0, 0, std::max(width, 1), rowTop(count) + 1);
    updateGeometry();
}

ZezererStaffTable::Hit ZezererStaffTable::hitAt(const QPoint& viewPos) const
{
    Hit hit;
    // Takes scrolling and zoom out of the position, so it can be compared with the unscaled table
    // measures.
    const QPointF p = mapToScene(viewPos);
    for (int i = 0; i < m_columns.size(); ++i) {
        if (p.x() >= columnLeft(i) && p.x() < columnLeft(i + 1)) {
            hit.column = m_columns.at(i);
            break;
        }
    }
    const int count = staffCount();
    for (int s = 0; s < count; ++s) {
        const int top = rowTop(s);
        if (p.y() >= top && p.y() < top + rowHeight(s)) {
            hit.staff = s;
            // Each voice has one line: 23 units below the top of the row is 23 / 20, thus voice 1.
            // In a staff without voices this gives 0, so callers check the voice against the list.
            hit.voice = int((p.y() - top) / kLineHeight);
            break;
        }
    }
    return hit;
}

// ------------------------------------------------------------------ input

void ZezererStaffTable::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->pos());
    if (event->button() != Qt::LeftButton || hit.staff < 0) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    int low = 0, high = 0;
    const QVector<QDomElement> voices = sounds(hit.staff);
    // A plain press on a volume or panorama cell starts a drag; with a modifier key the same cell
    // serves for selecting.
    if (dragRange(hit.column, low, high) && hit.voice < voices.size() && event->modifiers() == Qt::NoModifier) {
        setSelection({ hit.staff }, true);
        m_anchor = hit.staff;
        m_drag.active = true;
        m_drag.staff = hit.staff;
        m_drag.voice = hit.voice;
        m_drag.column = hit.column;
        // Moves are computed from this value and position, not from the last step, so rounding
        // does not add up.
        m_drag.startValue = number(voices.at(hit.voice), hit.column);
        m_drag.startPos = event->pos();
        // Opens the edit: mouseMoveEvent() reports its steps with contentChangedModified, and
        // mouseReleaseEvent() closes it with contentChangedFinished.
        emit contentChangedStart();
        return;
    }
    Zezerer::ScoreLayoutSel sel = m_selection;
    if (event->modifiers() & Qt::ControlModifier) {
        if (sel.contains(hit.staff))
            sel.removeAll(hit.staff);
        else
            sel.append(hit.staff);
        m_anchor = hit.staff;
    } else if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        // The anchor stays where it is, so a further Shift click spans a new range from the same
        // staff.
        sel.clear();
        for (int s = std::min(m_anchor, hit.staff); s <= std::max(m_anchor, hit.staff); ++s)
            sel.append(s);
    } else {
        sel = { hit.staff };
        m_anchor = hit.staff;
    }
    setSelection(sel, true);
}

void ZezererStaffTable::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.active) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    int low = 0, high = 0;
    dragRange(m_drag.column, low, high);
    const QPoint d = event->pos() - m_drag.startPos;
    // Four pixels to the right or upwards add one: from 80, a move of 20 right and 12 up gives 80
    // + 32 / 4 = 88. Moves of less than four pixels change nothing, and the result stays within
    // the column's range.
    const int value = std::max(low, std::min(high, m_drag.startValue + (d.x() - d.y()) / 4));
    const QVector<QDomElement> voices = sounds(m_drag.staff);
    // Many mouse moves give the same value; they cause no redraw and no signal. The voice is
    // checked because the content may have changed during the drag.
    if (m_drag.voice >= voices.size() || number(voices.at(m_drag.voice), m_drag.column) == value)
        return;
    setNumber(voices.at(m_drag.voice), m_drag.column, value);
    rebuild();
    emit contentChangedModified();
}

void ZezererStaffTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.active) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // Reset before the signal, so that a receiver finds the drag ended.
    m_drag = Drag();
    emit contentChangedFinished(false);
}

void ZezererStaffTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->pos());
    if (hit.staff < 0 || m_drag.active)
        return;
    if (hit.column == 3) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, tr("Beschreibung"), tr("Beschreibung der Notenzeile:"),
                                                   QLineEdit::Normal, cellText(hit.staff, -1, 3), &ok);
        // ok is false after a cancel; an empty text that was confirmed is taken as the new
        // description.
        if (ok)
            editDescription(hit.staff, text);
    } else if (hit.column == 7) {
        bool ok = false;
        const int count = QInputDialog::getInt(this, tr("Stimmen"), tr("Stimmen der Notenzeile:"),
                                               voiceCount(hit.staff), 1, kMaxVoices, 1, &ok);
        if (ok)
            editVoiceCount(hit.staff, count);
    }
}

void ZezererStaffTable::keyPressEvent(QKeyEvent* event)
{
    const int count = staffCount();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && count > 0) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Only a selection without gaps can be moved: {1, 2, 3} has 3 - 1 = 2 and passes, {1, 3}
        // does not, and the key then selects a neighbouring staff as it does without Ctrl.
        if (ctrl && !m_selection.isEmpty() && m_selection.last() - m_selection.first() == m_selection.size() - 1) {
            moveStaves(m_selection.first(), m_selection.last(), step);
            return;
        }
        // Without a selection, Up starts behind the last staff and Down before the first, so they
        // reach the last and the first one. With several selected, the step goes from the edge in
        // its direction.
        const int from = m_selection.isEmpty() ? (step < 0 ? count : -1) : (step < 0 ? m_selection.first() : m_selection.last());
        const int to = std::max(0, std::min(count - 1, from + step));
        m_anchor = to;
        setSelection({ to }, true);
        return;
    }
    if (event->key() == Qt::Key_Delete && !m_selection.isEmpty()) {
        deleteStaves(m_selection);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ZezererStaffTable::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    emit keyboardTooltip(tr("Pfeiltasten: Notenzeile wählen, Strg+Pfeiltasten: verschieben, Entf: löschen"));
}

void ZezererStaffTable::leaveEvent(QEvent* event)
{
    QGraphicsView::leaveEvent(event);
    // The empty text takes back the hint sent in focusInEvent().
    emit keyboardTooltip(QString());
    emit leave();
}
