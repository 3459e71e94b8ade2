/*
 * Shows a score layout, held as an XML document, as a table of staves and edits it in place. The
 * document is the one store: reading walks its elements, an edit changes them, and then the whole
 * scene is drawn again and a signal tells the owner. Staves and voices are addressed by their
 * position among the "staffLayout" and "sound" elements, so a position holds only until the next
 * insertion, move or deletion. Mouse and keys are turned into a staff, voice and column, which
 * lead to a selection, a drag, a switched flag or a cell editor. Cell edits meet in writeCell,
 * which checks the value and reports whether something changed.
 */
#include "ZezererStaffTable.h"

#include "ZezererDialogs.h"
#include "ZezererEngine.h"
#include "ZezererInstrumentTemplates.h"
#include "ZezererSoundfonts.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QDesktopWidget>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kLineHeight = 20;
// Limits what the table adds or accepts as a count. A loaded layout with more voices is still
// shown in full.
constexpr int kMaxVoices = 4;

// The columns: identifier, heading, least width (a column is never narrower
// than its heading and, for the sound, its longest sound name in the table's
// font); per-voice columns show one line
// per voice of the staff.
struct Column {
    int id;
    const char* heading;
    int width;
    // Such a column needs a sound element to write to; the others belong to the staff and ignore
    // the voice.
    bool perVoice;
};

// The order here is the default column order. The ids are the key for the switches below: a new
// column needs its case in cellKind, cellText and writeCell, in dragRange if it is a number, and
// in cellValue if the stored form differs from the shown text.
const Column kColumns[] = {
    { 2, QT_TRANSLATE_NOOP("ZezererStaffTable", "Farbe"), 44, true },
    { 3, QT_TRANSLATE_NOOP("ZezererStaffTable", "Beschreibung"), 130, false },
    { 4, QT_TRANSLATE_NOOP("ZezererStaffTable", "Name"), 100, false },
    { 5, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abkürzung"), 70, false },
    { 6, QT_TRANSLATE_NOOP("ZezererStaffTable", "Schlüssel"), 70, false },
    { 7, QT_TRANSLATE_NOOP("ZezererStaffTable", "Stimmen"), 64, false },
    { 9, QT_TRANSLATE_NOOP("ZezererStaffTable", "Klang"), 170, true },
    { 10, QT_TRANSLATE_NOOP("ZezererStaffTable", "Lautstärke"), 80, true },
    { 11, QT_TRANSLATE_NOOP("ZezererStaffTable", "Panorama"), 76, true },
    { 12, QT_TRANSLATE_NOOP("ZezererStaffTable", "Transposition"), 80, true },
    { 33, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abstand oben"), 80, false },
    { 34, QT_TRANSLATE_NOOP("ZezererStaffTable", "Abstand unten"), 84, false },
    { 35, QT_TRANSLATE_NOOP("ZezererStaffTable", "Gruppe"), 56, false },
    { 36, QT_TRANSLATE_NOOP("ZezererStaffTable", "Taktstriche"), 76, false },
    { 37, QT_TRANSLATE_NOOP("ZezererStaffTable", "Kanal"), 50, true },
    { 39, QT_TRANSLATE_NOOP("ZezererStaffTable", "Perkussion"), 84, true },
    { 44, QT_TRANSLATE_NOOP("ZezererStaffTable", "Gerät"), 90, true },
};

// Null for an unknown id. Code that walks m_columns uses the result unchecked, which holds because
// setColumnIds lets only known ids in.
const Column* columnOf(int id)
{
    for (const Column& c : kColumns)
        if (c.id == id)
            return &c;
    return nullptr;
}

// How a column's cells are edited.
enum class CellKind { None, Text, Number, List, Flag, Colour, Voices };

CellKind cellKind(int id)
{
    switch (id) {
    case 2:
        return CellKind::Colour;
    case 3:
    case 4:
    case 5:
        return CellKind::Text;
    case 6:
    case 9:
    case 44:
        return CellKind::List;
    case 7:
        return CellKind::Voices;
    case 10:
    case 11:
    case 12:
    case 33:
    case 34:
    case 35:
    case 37:
        return CellKind::Number;
    case 36:
    case 39:
        return CellKind::Flag;
    default:
        return CellKind::None;
    }
}

// The number columns (changed by spin box and by drag), with their ranges.
bool dragRange(int id, int& low, int& high)
{
    // For other columns low and high stay untouched. startEdit relies on this: it presets 1 to
    // kMaxVoices, and the voice count column keeps that range.
    switch (id) {
    case 10: // volume
        low = 0;
        high = 127;
        return true;
    case 11: // panorama
        low = -64;
        high = 63;
        return true;
    case 12: // transposition in semitones
        low = -36;
        high = 36;
        return true;
    case 33: // distances above and below the staff, to the next staff of its group
    case 34:
    case 35:
        low = 0;
        high = 60;
        return true;
    case 37: // preferred channel, 0: any
        low = 0;
        high = 16;
        return true;
    default:
        return false;
    }
}

// The bar-line modes in the order a click steps through them.
const char* const kBarlineModes[] = { "internal", "external", "none" };

// Any other text counts as "internal", the same fallback that cellValue uses.
QString barlineLabel(const QString& mode)
{
    if (mode == QLatin1String("none"))
        return QCoreApplication::translate("ZezererStaffTable", "keine");
    if (mode == QLatin1String("external"))
        return QCoreApplication::translate("ZezererStaffTable", "durchgehend");
    return QCoreApplication::translate("ZezererStaffTable", "in der Zeile");
}

// A clef that is not in the offered list is shown by its raw text, so it stays visible in the
// table.
QString clefLabel(const QString& text)
{
    for (const auto& c : ZezererInstrumentTemplates::clefs())
        if (text == QLatin1String(c.text))
            return QCoreApplication::translate("ZezererStaffTable", c.label);
    return text;
}

// The devices a sound can name: the default (empty) and the soundfonts.
QStringList deviceChoices()
{
    // Without a running engine the folders are scanned directly, so the choice also works before
    // the sound is started.
    QStringList devices;
    if (ZezererEngine* engine = ZezererEngine::instance())
        devices = engine->deviceNames();
    else
        devices = ZezererSoundfonts::scan().keys();
    devices.prepend(QString());
    return devices;
}

} // namespace

// The scene must be set before rebuild(), which uses it unchecked; as a child of the view it is
// deleted with it. The columns are filled in directly, so no columnsChanged is sent while the
// object is being built.
ZezererStaffTable::ZezererStaffTable(QWidget* parent)
    : Zezerer::systemTemplateEditor(parent)
{
    setObjectName(QStringLiteral("systemTemplateEditor"));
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
    // tr() looks in this class's context, the one the headings are marked for. An unknown id gives
    // an empty text.
    const Column* c = columnOf(id);
    return c ? tr(c->heading) : QString();
}

// ------------------------------------------------------------------ content

void ZezererStaffTable::setContent(const QByteArray& xml)
{
    // An open editor is dropped without writing, since its staff and voice are positions in the
    // old document.
    if (m_cellEditor)
        finishEdit(m_cellEditor, false, QString());
    // The bytes are kept beside the document, so that content() can hand back unchanged what could
    // not be parsed. The table is then empty but the caller's data is not lost.
    m_raw = xml;
    m_doc.clear();
    if (!xml.isEmpty() && !m_doc.setContent(xml))
        m_doc.clear();
    m_drag = Drag();
    Zezerer::ScoreLayoutSel kept;
    // The selection survives as far as the staves exist: {1, 4} becomes {1} in a layout of three
    // staves. No selectionChanged is sent for this.
    for (int s : m_selection)
        if (s < staffCount())
            kept.append(s);
    m_selection = kept;
    rebuild();
}

QByteArray ZezererStaffTable::content() const
{
    // Without a root element the bytes from setContent go back as they came. Otherwise the
    // document is written anew with an indent of 1, so the text can differ from the input even if
    // nothing was edited.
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

// The elements are handles on the document's own nodes, so setting an attribute through them
// changes the document. The list is a snapshot: after an insertion or move it must be read again
// for positions, though its handles still name the same elements.
QVector<QDomElement> ZezererStaffTable::staves() const
{
    QVector<QDomElement> list;
    const QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    for (QDomElement e = parent.firstChildElement(QStringLiteral("staffLayout")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("staffLayout")))
        list.append(e);
    return list;
}

// The number of sound elements is the staff's number of voices. A staff out of range gives an
// empty list, which callers treat like a staff without voices.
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
    // createElement is not const, though it leaves the tree as it is: the new element belongs to
    // the document but stands nowhere until it is inserted.
    QDomElement sound = const_cast<QDomDocument&>(m_doc).createElement(QStringLiteral("sound"));
    sound.setAttribute(QStringLiteral("instr"), 1);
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
    // A deep copy, so the sounds, distances and names of the staff come along.
    const QDomNode copy = list.at(nStaff).cloneNode(true);
    if (bBelow)
        parent.insertAfter(copy, list.at(nStaff));
    else
        parent.insertBefore(copy, list.at(nStaff));
    // Copying staff 2 below puts the copy at 3; copying above puts it at 2 and pushes the original
    // to 3. The copy becomes the selection, and the third argument of stavesInserted names the
    // original at its new position.
    const int at = bBelow ? nStaff + 1 : nStaff;
    m_selection = { at };
    m_anchor = at;
    rebuild();
    emit stavesInserted(at, 1, bBelow ? nStaff : nStaff + 1);
    emit selectionChanged(m_selection);
}

// Moves a block of neighbouring staves by one place. The block itself stays put in the document:
// the one staff it passes is taken out and inserted on the other side. With staves 0 to 4, moving
// 1 to 2 up puts staff 0 after staff 2, giving 1, 2, 0, 3, 4.
void ZezererStaffTable::moveStaves(int nFirst, int nLast, int nStep)
{
    const QVector<QDomElement> list = staves();
    if (nFirst < 0 || nLast < nFirst || nLast >= list.size() || (nStep != -1 && nStep != 1))
        return;
    // A block already at the edge has no staff to pass, so nothing is changed and no signal sent.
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
    // Selected staves of the block keep their selection at the new place: {1, 2} moved up becomes
    // {0, 1}.
    for (int& s : m_selection)
        if (s >= nFirst && s <= nLast)
            s += nStep;
    std::sort(m_selection.begin(), m_selection.end());
    rebuild();
    emit stavesMoved(nFirst, nLast, nStep);
    emit selectionChanged(m_selection);
}

void ZezererStaffTable::deleteStaves(const Zezerer::ScoreLayoutSel& sel)
{
    const QVector<QDomElement> list = staves();
    Zezerer::ScoreLayoutSel wanted;
    // Positions out of range and duplicates are dropped, and sorting makes first() the topmost
    // staff, which the new selection below depends on.
    for (int s : sel)
        if (s >= 0 && s < list.size() && !wanted.contains(s))
            wanted.append(s);
    std::sort(wanted.begin(), wanted.end());
    if (wanted.isEmpty())
        return;
    bool ok = true;
    // ok goes by reference, so a directly connected slot can refuse by setting it to false. If
    // nothing is connected, the staves are deleted.
    emit askForStavesDelete(wanted, ok);
    if (!ok)
        return;
    QDomElement parent = m_doc.documentElement().firstChildElement(QStringLiteral("staves"));
    // The handles were read before the first removal, so the positions in list stay right while
    // the document shrinks.
    for (int s : wanted)
        parent.removeChild(list.at(s));
    const int remaining = staffCount();
    m_selection.clear();
    // Selects the staff that moved up into the gap, or the last one. Deleting {1, 2} of five
    // selects 1; deleting {3, 4} leaves three staves and selects min(3, 2) = 2.
    if (remaining > 0)
        m_selection.append(std::min(wanted.first(), remaining - 1));
    rebuild();
    emit stavesDeleted(wanted);
    emit selectionChanged(m_selection);
}

// Adds all nCount voices or none: if the sum would pass kMaxVoices, nothing happens. A staff
// without a voice is refused too, as there is no position to refer to.
void ZezererStaffTable::addVoices(int nStaff, int nVoice, int nCount, bool bCopy, bool bAfter)
{
    const QVector<QDomElement> voices = sounds(nStaff);
    if (voices.isEmpty() || nCount <= 0 || nVoice < 0 || nVoice >= voices.size() ||
        voices.size() + nCount > kMaxVoices)
        return;
    const int at = bAfter ? nVoice + 1 : nVoice;
    QDomElement staff = staves().at(nStaff);
    for (int i = 0; i < nCount; ++i) {
        const QDomNode sound = bCopy ? voices.at(nVoice).cloneNode(true) : QDomNode(newSound());
        // Inserting each new sound before the same old one keeps the new ones in order. At the end
        // there is no such sound, so the last one is read afresh in each turn.
        if (at < voices.size())
            staff.insertBefore(sound, voices.at(at));
        else
            staff.insertAfter(sound, sounds(nStaff).last());
    }
    rebuild();
    // The position of the copied voice after the insertion. Two copies before voice 1 push it to
    // 3; copies after it leave it at 1. For new, empty voices it is -1.
    const int from = bCopy ? (nVoice >= at ? nVoice + nCount : nVoice) : -1;
    emit voicesInserted(nStaff, at, nCount, from);
}

// Refuses to remove all voices, so a staff that has voices keeps at least one. With bAsk, a
// connected slot can stop the removal through ok.
void ZezererStaffTable::removeVoices(int nStaff, int nVoice, int nCount, bool bAsk)
{
    const QVector<QDomElement> voices = sounds(nStaff);
    if (nCount <= 0 || nVoice < 0 || nVoice + nCount > voices.size() || nCount >= voices.size())
        return;
    if (bAsk) {
        bool ok = true;
        emit askForVoicesDelete(nStaff, nVoice, nCount, ok);
        if (!ok)
            return;
    }
    QDomElement staff = staves().at(nStaff);
    for (int i = 0; i < nCount; ++i)
        staff.removeChild(voices.at(nVoice + i));
    rebuild();
    emit voicesDeleted(nStaff, nVoice, nCount);
}

void ZezererStaffTable::editDescription(int staff, const QString& description)
{
    const QVector<QDomElement> list = staves();
    // An unchanged description sends no contentChanged, so an owner that sets the text in reply to
    // the signal causes no loop.
    if (staff < 0 || staff >= list.size() || list.at(staff).attribute(QStringLiteral("description")) == description)
        return;
    QDomElement e = list.at(staff);
    e.setAttribute(QStringLiteral("description"), description);
    rebuild();
    emit contentChanged();
}

// Voices are added or taken at the end. From 2 to 4 the last voice is copied twice behind itself;
// from 4 to 2 voices 2 and 3 go. The owner hears of it through voicesInserted or voicesDeleted,
// not through contentChanged.
void ZezererStaffTable::editVoiceCount(int staff, int count)
{
    const int now = voiceCount(staff);
    count = std::max(1, std::min(count, kMaxVoices));
    if (now == 0 || count == now)
        return;
    if (count > now)
        addVoices(staff, now - 1, count - now, true, true);
    else
        removeVoices(staff, count, now - count, false);
}

// ------------------------------------------------------------------ selection and view

void ZezererStaffTable::setSelection(Zezerer::ScoreLayoutSel sel, bool report)
{
    // The selection is kept sorted, free of duplicates and within the table. keyPressEvent depends
    // on this when it tests for a block by the first and last entry. An equal selection ends here
    // without redrawing or a signal.
    Zezerer::ScoreLayoutSel clean;
    const int count = staffCount();
    for (int s : sel)
        if (s >= 0 && s < count && !clean.contains(s))
            clean.append(s);
    std::sort(clean.begin(), clean.end());
    if (clean == m_selection)
        return;
    m_selection = clean;
    rebuild();
    if (report)
        emit selectionChanged(m_selection);
}

void ZezererStaffTable::setSelectedStaves(const Zezerer::ScoreLayoutSel& sel)
{
    // The topmost staff becomes the anchor, from which a later Shift click spans its range.
    setSelection(sel, true);
    if (!m_selection.isEmpty())
        m_anchor = m_selection.first();
}

Zezerer::ScoreLayoutSel ZezererStaffTable::selectedStaves() const
{
    return m_selection;
}

void ZezererStaffTable::setColumnIds(const QVector<int>& ids)
{
    // Unknown and repeated ids are dropped and the given order is kept. A column left out can no
    // longer be written either, since writeCell requires it to be in m_columns.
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
    // For staves with 1, 2 and 1 voices this gives 22 + 20 + 40 + 20 = 102 units, then scaled by
    // the zoom, with the frame added at top and bottom unscaled.
    int height = kHeaderHeight;
    for (int s = 0; s < rows; ++s)
        height += rowHeight(s);
    return QSize(full.width(), int(std::lround(height * m_zoom)) + 2 * frameWidth());
}

QSize ZezererStaffTable::sizeHint() const
{
    const QRectF r = scene() ? scene()->sceneRect() : QRectF();
    return QSize(int(std::lround(r.width() * m_zoom)) + 2 * frameWidth(),
                 int(std::lround(r.height() * m_zoom)) + 2 * frameWidth());
}

void ZezererStaffTable::setZoom(double zoom)
{
    // Limited to 0.25 to 4. The transform is set and not multiplied onto the old one, so repeated
    // calls do not add up.
    zoom = std::max(0.25, std::min(zoom, 4.0));
    m_zoom = zoom;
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
    // A staff without voices still takes one line, so that it can be seen and clicked.
    return kLineHeight * std::max(1, voiceCount(staff));
}

// With staffCount() as argument it gives the lower edge of the table, which rebuild uses. For two
// staves with 1 and 2 voices rowTop(2) is 22 + 20 + 40 = 82.
int ZezererStaffTable::rowTop(int staff) const
{
    int y = kHeaderHeight;
    for (int s = 0; s < staff; ++s)
        y += rowHeight(s);
    return y;
}

// An index equal to the number of columns gives the table's full width; rebuild uses this, and
// hitAt takes the next column's left edge as the right edge.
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
    if (!c)
        return 0;
    // Texts are drawn 4 units from the cell's left edge: a column is at
    // least as wide as its heading and, for the sound, its longest sound
    // name in the table's font, with that margin on both sides.
    const QFont font = scene() ? scene()->font() : QApplication::font();
    // Measured widths are kept per column and thrown away when the font changes. Without this
    // store each cell position would measure the sound names again, because columnLeft asks for
    // every width to its left.
    if (font.key() != m_widthsFont) {
        m_widthsFont = font.key();
        m_widths.clear();
    }
    const auto known = m_widths.constFind(id);
    if (known != m_widths.constEnd())
        return known.value();
    const QFontMetrics metrics(font);
    const int margins = 2 * 4 + 2;
    int width = std::max(c->width, metrics.horizontalAdvance(columnHeading(id)) + margins);
    if (id == 9) {
        // Goes up to 256, the number that stands for percussion, so that this name fits as well.
        for (int program = 0; program <= 256; ++program)
            width = std::max(width, metrics.horizontalAdvance(ZezererDialogs::programName(program)) + margins);
    }
    m_widths.insert(id, width);
    return width;
}

// Serves columns 10 and 11 only. A missing attribute reads as volume 80 or panorama 0.
int ZezererStaffTable::number(const QDomElement& element, int column) const
{
    return element.attribute(column == 10 ? QStringLiteral("volume") : QStringLiteral("panorama"),
                             column == 10 ? QStringLiteral("80") : QStringLiteral("0"))
        .toInt();
}

// Panorama 0 is stored by removing the attribute, which number() reads as 0 again. Volume is
// written out in each case, as its default is not 0. The copy e is a handle on the same node and
// only gets around the const.
void ZezererStaffTable::setNumber(const QDomElement& element, int column, int value)
{
    QDomElement e = element;
    if (column == 10)
        e.setAttribute(QStringLiteral("volume"), value);
    else if (value == 0)
        e.removeAttribute(QStringLiteral("panorama"));
    else
        e.setAttribute(QStringLiteral("panorama"), value);
}

// Gives the text as drawn, while cellValue gives the stored form that editors and writeCell work
// with. For a column per voice, a voice that does not exist gives an empty text.
QString ZezererStaffTable::cellText(int staff, int voice, int columnId) const
{
    const QVector<QDomElement> list = staves();
    if (staff < 0 || staff >= list.size())
        return QString();
    const QDomElement e = list.at(staff);
    const QVector<QDomElement> voices = sounds(staff);
    const QDomElement sound = voice >= 0 && voice < voices.size() ? voices.at(voice) : QDomElement();
    // A missing child gives a null element, whose attributes read as the defaults passed. So
    // showing a layout does not add elements to it.
    const QDomElement distances = e.firstChildElement(QStringLiteral("distances"));
    const QDomElement instrument = e.firstChildElement(QStringLiteral("instrument"));
    switch (columnId) {
    case 2:
        return sound.isNull() ? QString() : QLatin1Char('#') + sound.attribute(QStringLiteral("_color"), QStringLiteral("000000"));
    case 3:
        return e.attribute(QStringLiteral("description"));
    case 4:
        return instrument.attribute(QStringLiteral("name"));
    case 5:
        return instrument.attribute(QStringLiteral("abbrev"));
    case 6:
        return clefLabel(cellValue(staff, voice, columnId));
    case 7:
        return QString::number(voices.size());
    case 9:
        return sound.isNull() ? QString() : ZezererDialogs::programName(cellValue(staff, voice, columnId).toInt());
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
        return barlineLabel(cellValue(staff, voice, columnId));
    case 37:
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("preferredChannel"), QStringLiteral("0"));
    case 39:
        return sound.isNull() ? QString() : (sound.attribute(QStringLiteral("percussion")) == QLatin1String("true") ? tr("ja") : tr("nein"));
    case 44:
        return sound.isNull() ? QString() : sound.attribute(QStringLiteral("device"), tr("Standard"));
    default:
        return QString();
    }
}

// Gives a cell's value in the form writeCell takes, which compares against it to recognise an edit
// that changes nothing. Columns whose shown text is already the stored form fall through to
// cellText.
QString ZezererStaffTable::cellValue(int staff, int voice, int columnId) const
{
    const QVector<QDomElement> list = staves();
    if (staff < 0 || staff >= list.size())
        return QString();
    const QDomElement e = list.at(staff);
    const QVector<QDomElement> voices = sounds(staff);
    const QDomElement sound = voice >= 0 && voice < voices.size() ? voices.at(voice) : QDomElement();
    const QDomElement notation = e.firstChildElement(QStringLiteral("notation"));
    switch (columnId) {
    case 2:
        // The layout keeps the colour without "#". Passing it through QColor gives lower case, so
        // a stored "FF8000" compares equal to "#ff8000" from the colour dialog.
        return sound.isNull() ? QString()
                              : QColor(QLatin1Char('#') + sound.attribute(QStringLiteral("_color"), QStringLiteral("000000")))
                                    .name();
    case 6:
        return notation.attribute(QStringLiteral("defaultClef"), QStringLiteral("treble"));
    case 9:
        if (sound.isNull())
            return QString();
        // The percussion flag wins over the program number: such a sound reads as 256, whatever
        // "instr" says.
        if (sound.attribute(QStringLiteral("percussion")).toLower() == QLatin1String("true"))
            return QStringLiteral("256");
        return QString::number(sound.attribute(QStringLiteral("instr"), QStringLiteral("0")).toInt());
    case 36: {
        const QString mode = notation.firstChildElement(QStringLiteral("barlines")).attribute(QStringLiteral("mode"));
        return mode == QLatin1String("none") || mode == QLatin1String("external") ? mode : QStringLiteral("internal");
    }
    case 39:
        return sound.isNull() ? QString()
                              : (sound.attribute(QStringLiteral("percussion")).toLower() == QLatin1String("true")
                                     ? QStringLiteral("true")
                                     : QStringLiteral("false"));
    case 44:
        return sound.attribute(QStringLiteral("device"));
    default:
        return cellText(staff, voice, columnId);
    }
}

// Finds the child or appends a new one, so it is for writing. Reading code uses firstChildElement
// and leaves the document alone.
QDomElement ZezererStaffTable::child(QDomElement parent, const QString& name)
{
    QDomElement e = parent.firstChildElement(name);
    if (e.isNull()) {
        e = m_doc.createElement(name);
        parent.appendChild(e);
    }
    return e;
}

// Checks and stores one value. It neither redraws nor signals, because a drag and a single edit
// send different signals; the caller does both when the result is true. False means refused or
// already so.
bool ZezererStaffTable::writeCell(int staff, int voice, int columnId, const QString& value)
{
    const QVector<QDomElement> list = staves();
    if (columnId == 2 && !QColor(value).isValid())
        return false;
    // Colours are compared in QColor's own spelling, so "red" and "#FF0000" both become "#ff0000".
    const QString stored = columnId == 2 ? QColor(value).name() : value;
    if (staff < 0 || staff >= list.size() || !m_columns.contains(columnId) || cellValue(staff, voice, columnId) == stored)
        return false;
    QDomElement e = list.at(staff);
    const QVector<QDomElement> voices = sounds(staff);
    QDomElement sound = voice >= 0 && voice < voices.size() ? voices.at(voice) : QDomElement();
    // Not null here, since the check above found the id in m_columns.
    const Column* column = columnOf(columnId);
    if (column->perVoice && sound.isNull())
        return false;
    auto setText = [this](QDomElement parent, const QString& name, const QString& text) {
        // The attribute, and the element of the same name where the layout
        // carries the text as an element too.
        parent.setAttribute(name, text);
        QDomElement element = parent.firstChildElement(name);
        if (element.isNull())
            return;
        // Old text nodes go first, as otherwise the new text would be added behind the old one.
        while (!element.firstChild().isNull())
            element.removeChild(element.firstChild());
        element.appendChild(m_doc.createTextNode(text));
    };
    int low = 0, high = 0;
    // Handles all number columns. A value out of range is refused and not clamped: volume 128
    // returns false and leaves the old value.
    if (dragRange(columnId, low, high)) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < low || n > high)
            return false;
        switch (columnId) {
        case 10:
        case 11:
            setNumber(sound, columnId, n);
            break;
        case 12:
        case 37: {
            const QString name = columnId == 12 ? QStringLiteral("transpose") : QStringLiteral("preferredChannel");
            // 0 is the default when read, so it is stored by leaving the attribute out.
            if (n == 0)
                sound.removeAttribute(name);
            else
                sound.setAttribute(name, n);
            break;
        }
        default: {
            // The three distance columns share one element, made at the first change.
            QDomElement distances = child(e, QStringLiteral("distances"));
            distances.setAttribute(columnId == 33 ? QStringLiteral("top")
                                                  : (columnId == 34 ? QStringLiteral("bottom") : QStringLiteral("group")),
                                   n);
        }
        }
        return true;
    }
    switch (columnId) {
    case 2: {
        const QColor colour(value);
        if (!colour.isValid())
            return false;
        // Stored as six capital digits without "#": "#ff8000" becomes "FF8000".
        sound.setAttribute(QStringLiteral("_color"), colour.name().mid(1).toUpper());
        return true;
    }
    case 3:
        e.setAttribute(QStringLiteral("description"), value);
        return true;
    case 4:
    case 5:
        setText(child(e, QStringLiteral("instrument")), columnId == 4 ? QStringLiteral("name") : QStringLiteral("abbrev"),
                value);
        return true;
    case 6: {
        bool known = false;
        for (const auto& c : ZezererInstrumentTemplates::clefs())
            known = known || value == QLatin1String(c.text);
        if (!known)
            return false;
        child(e, QStringLiteral("notation")).setAttribute(QStringLiteral("defaultClef"), value);
        return true;
    }
    case 9: {
        bool ok = false;
        const int program = value.toInt(&ok);
        if (!ok || (program != 256 && (program < 0 || program > 127)))
            return false;
        if (program == 256) {
            // "instr" is left as it is, so switching the percussion flag off later brings the
            // earlier program back.
            sound.setAttribute(QStringLiteral("percussion"), QStringLiteral("true"));
        } else {
            sound.setAttribute(QStringLiteral("instr"), program);
            sound.removeAttribute(QStringLiteral("percussion"));
        }
        // The names of the sound it replaces.
        sound.removeAttribute(QStringLiteral("genericSound"));
        sound.removeAttribute(QStringLiteral("sample"));
        return true;
    }
    case 36: {
        if (value != QLatin1String("none") && value != QLatin1String("internal") && value != QLatin1String("external"))
            return false;
        QDomElement notation = child(e, QStringLiteral("notation"));
        QDomElement barlines = notation.firstChildElement(QStringLiteral("barlines"));
        // Only a new element gets the "from" and "to" values. An existing one keeps its own and
        // just changes the mode.
        if (barlines.isNull()) {
            barlines = child(notation, QStringLiteral("barlines"));
            barlines.setAttribute(QStringLiteral("from"), 3);
            barlines.setAttribute(QStringLiteral("to"), 7);
        }
        barlines.setAttribute(QStringLiteral("mode"), value);
        return true;
    }
    case 39:
        if (value == QLatin1String("true"))
            sound.setAttribute(QStringLiteral("percussion"), QStringLiteral("true"));
        else if (value == QLatin1String("false"))
            sound.removeAttribute(QStringLiteral("percussion"));
        else
            return false;
        return true;
    case 44:
        // An empty text means the default device and is stored by removing the attribute. A named
        // device must be one that is available now, though a loaded layout may name another, which
        // stays until it is changed.
        if (!value.isEmpty() && !deviceChoices().contains(value))
            return false;
        if (value.isEmpty())
            sound.removeAttribute(QStringLiteral("device"));
        else
            sound.setAttribute(QStringLiteral("device"), value);
        return true;
    default:
        return false;
    }
}

bool ZezererStaffTable::editCell(int staff, int voice, int columnId, const QString& value)
{
    // The voice count is no attribute but the number of sound elements, so it goes through
    // editVoiceCount, which redraws and sends its own signals. Other columns go through writeCell.
    if (columnId == 7) {
        bool ok = false;
        const int count = value.toInt(&ok);
        if (!ok || count < 1 || count > kMaxVoices || count == voiceCount(staff))
            return false;
        editVoiceCount(staff, count);
        return true;
    }
    if (!writeCell(staff, voice, columnId, value))
        return false;
    rebuild();
    emit contentChanged();
    return true;
}

// Sets name, clef, program, percussion and transposition of the given staves, with the same sound
// for all voices of a staff. Volume, panorama, colour and device stay. Staves out of range are
// skipped.
bool ZezererStaffTable::applyTemplate(const Zezerer::ScoreLayoutSel& staffList, int templateIndex)
{
    const auto& templates = ZezererInstrumentTemplates::all();
    const QVector<QDomElement> list = staves();
    if (templateIndex < 0 || templateIndex >= templates.size())
        return false;
    const ZezererInstrumentTemplates::Template& t = templates.at(templateIndex);
    // The serialised text is compared at the end, so applying the template a staff already has
    // sends no signal.
    const QByteArray before = content();
    for (int staff : staffList) {
        if (staff < 0 || staff >= list.size())
            continue;
        QDomElement e = list.at(staff);
        // The translated name is written into the layout, so it stays in the language in use at
        // this moment.
        const QString name = tr(t.name);
        e.setAttribute(QStringLiteral("description"), name);
        QDomElement instrument = child(e, QStringLiteral("instrument"));
        for (const QString& key : { QStringLiteral("name"), QStringLiteral("abbrev") }) {
            const QString text = key == QLatin1String("name") ? name : tr(t.abbrev);
            instrument.setAttribute(key, text);
            QDomElement element = instrument.firstChildElement(key);
            if (element.isNull())
                continue;
            while (!element.firstChild().isNull())
                element.removeChild(element.firstChild());
            element.appendChild(m_doc.createTextNode(text));
        }
        child(e, QStringLiteral("notation")).setAttribute(QStringLiteral("defaultClef"), QLatin1String(t.clef));
        for (QDomElement sound : sounds(staff)) {
            sound.setAttribute(QStringLiteral("instr"), t.program);
            if (t.percussion)
                sound.setAttribute(QStringLiteral("percussion"), QStringLiteral("true"));
            else
                sound.removeAttribute(QStringLiteral("percussion"));
            if (t.transpose != 0)
                sound.setAttribute(QStringLiteral("transpose"), t.transpose);
            else
                sound.removeAttribute(QStringLiteral("transpose"));
            // These texts describe the sound that was there before, and would contradict the new
            // program.
            sound.removeAttribute(QStringLiteral("genericSound"));
            sound.removeAttribute(QStringLiteral("sample"));
        }
    }
    if (content() == before)
        return false;
    rebuild();
    emit contentChanged();
    return true;
}

// A negative voice gives the full height of the staff's row, as the columns per staff need. Below
// one single-voice staff, staff 1 starts at 22 + 20 = 42 and its voice 1 at 62. A hidden column or
// missing staff gives an empty rectangle.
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

// Draws the whole table anew from the document and the selection. clear() deletes the items, so no
// pointer to one may be kept. The cell editors are children of the viewport and not of the scene,
// so they survive this.
void ZezererStaffTable::rebuild()
{
    QGraphicsScene* s = scene();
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
        // The row's background comes first, because later items lie over earlier ones.
        s->addRect(QRectF(0, top, width, height), grid,
                   m_selection.contains(staff) ? selectedBrush : QBrush(Qt::white));
        const int voices = voiceCount(staff);
        for (int i = 0; i < m_columns.size(); ++i) {
            const int id = m_columns.at(i);
            const Column* c = columnOf(id);
            const int lines = c->perVoice ? voices : 1;
            for (int v = 0; v < lines; ++v) {
                const QRectF r = cellRect(staff, c->perVoice ? v : -1, id);
                s->addRect(r, grid);
                const QString t = cellText(staff, c->perVoice ? v : 0, id);
                if (id == 2) {
                    s->addRect(r.adjusted(6, 4, -6, -4), QPen(Qt::black), QBrush(QColor(t)));
                    continue;
                }
                auto* text = s->addSimpleText(t);
                // In a cell taller than a line the text stays in the first line: min(height, 20) -
                // 16, halved, gives an offset of 2.
                text->setPos(r.left() + 4, r.top() + (std::min<qreal>(r.height(), kLineHeight) - 16) / 2);
            }
        }
    }
    // One unit more at the bottom keeps the last grid line inside the scene. The width is at least
    // 1, so the rectangle is not empty without columns.
    s->setSceneRect(0, 0, std::max(width, 1), rowTop(count) + 1);
    updateGeometry();
}

// mapToScene takes out scrolling and zoom, so the comparison works in table units. Column and
// staff are found separately: beside the columns or on the heading, the part not found keeps its
// initial value.
ZezererStaffTable::Hit ZezererStaffTable::hitAt(const QPoint& viewPos) const
{
    Hit hit;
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
            // With a row top at 42, y = 65 gives 23 / 20 = voice 1. A staff without voices still
            // has one line, so the result can be a voice 0 that does not exist; callers compare it
            // with voiceCount.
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
    // Presses on the heading or outside the rows, and with other buttons, go to the view itself.
    if (hit.staff < 0 || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    if (m_cellEditor)
        finishEdit(m_cellEditor, false, QString());
    const Column* column = columnOf(hit.column);
    // True if there is a cell to edit here: a column of the staff, or a line that belongs to an
    // existing voice.
    const bool onLine = column && (!column->perVoice || hit.voice < voiceCount(hit.staff));
    if (event->button() == Qt::RightButton) {
        // The cell's staff joins the selection unless it is in it.
        if (!m_selection.contains(hit.staff)) {
            setSelection({ hit.staff }, true);
            m_anchor = hit.staff;
        }
        // In the description column the right button offers the instrument templates for all
        // selected staves. In other columns it edits the one cell.
        if (hit.column == 3)
            showTemplateMenu(event->globalPos());
        else if (onLine && cellKind(hit.column) == CellKind::Flag)
            toggleFlag(hit);
        else if (onLine)
            startEdit(hit);
        return;
    }
    int low = 0, high = 0;
    // Only a press without modifiers begins a drag, so Ctrl and Shift clicks on a number still
    // change the selection.
    if (onLine && dragRange(hit.column, low, high) && event->modifiers() == Qt::NoModifier) {
        setSelection({ hit.staff }, true);
        m_anchor = hit.staff;
        m_drag.active = true;
        m_drag.staff = hit.staff;
        m_drag.voice = column->perVoice ? hit.voice : -1;
        m_drag.column = hit.column;
        // The drag remembers the value and the position at its start; the moves count from there.
        // contentChangedStart opens a sequence that contentChangedFinished closes, with a
        // contentChangedModified for each step between.
        m_drag.startValue = cellValue(hit.staff, m_drag.voice, hit.column).toInt();
        m_drag.startPos = event->pos();
        emit contentChangedStart();
        return;
    }
    Zezerer::ScoreLayoutSel sel = m_selection;
    // Ctrl adds or removes one staff and makes it the anchor. Shift selects from the anchor to the
    // clicked staff and leaves the anchor, so a second Shift click spans from the same place:
    // anchor 4 and a click on 2 select 2, 3 and 4.
    if (event->modifiers() & Qt::ControlModifier) {
        if (sel.contains(hit.staff))
            sel.removeAll(hit.staff);
        else
            sel.append(hit.staff);
        m_anchor = hit.staff;
    } else if ((event->modifiers() & Qt::ShiftModifier) && m_anchor >= 0) {
        sel.clear();
        for (int s = std::min(m_anchor, hit.staff); s <= std::max(m_anchor, hit.staff); ++s)
            sel.append(s);
    } else {
        sel = { hit.staff };
        m_anchor = hit.staff;
    }
    setSelection(sel, true);
    // A click switches a flag of the row it selects.
    if (onLine && event->modifiers() == Qt::NoModifier && cellKind(hit.column) == CellKind::Flag)
        toggleFlag(hit);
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
    // Four pixels make one step, to the right and upwards counting as more. From volume 80, a move
    // of 40 right and 20 up gives 80 + 60 / 4 = 95. As it is reckoned from the start each time,
    // going past the limit and back loses nothing.
    const int value = std::max(low, std::min(high, m_drag.startValue + (d.x() - d.y()) / 4));
    // Moves too small for a new value end here without redrawing or a signal.
    if (!writeCell(m_drag.staff, m_drag.voice, m_drag.column, QString::number(value)))
        return;
    rebuild();
    emit contentChangedModified();
}

void ZezererStaffTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.active) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // The drag is reset before the signal, so a slot that calls back into the table finds it
    // finished.
    m_drag = Drag();
    emit contentChangedFinished(false);
}

void ZezererStaffTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->pos());
    if (event->button() != Qt::LeftButton || hit.staff < 0)
        return;
    if (m_drag.active) {
        // The press of the double click began a drag that moved nothing.
        m_drag = Drag();
        emit contentChangedFinished(false);
    }
    const Column* column = columnOf(hit.column);
    if (!column || (column->perVoice && hit.voice >= voiceCount(hit.staff)))
        return;
    // The press before switched a flag already.
    if (cellKind(hit.column) != CellKind::Flag)
        startEdit(hit);
}

// Writes the other state through editCell, which redraws and signals.
void ZezererStaffTable::toggleFlag(const Hit& hit)
{
    const Column* column = columnOf(hit.column);
    const int voice = column && column->perVoice ? hit.voice : -1;
    const QString now = cellValue(hit.staff, voice, hit.column);
    QString next;
    if (hit.column == 39) {
        next = now == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
    } else {
        const int count = int(sizeof(kBarlineModes) / sizeof(kBarlineModes[0]));
        int at = 0;
        // cellValue gives one of the three modes, so the search ends at a match. The next is taken
        // round the end: "internal", "external", "none", then "internal" again.
        while (at < count && now != QLatin1String(kBarlineModes[at]))
            ++at;
        next = QLatin1String(kBarlineModes[(at + 1) % count]);
    }
    editCell(hit.staff, voice, hit.column, next);
}

// Opens the editor that suits the column over the cell and returns at once; the value is written
// later, when the editor finishes. Colours open a dialog instead, and flags are switched without
// an editor.
void ZezererStaffTable::startEdit(const Hit& hit)
{
    const Column* column = columnOf(hit.column);
    if (!column)
        return;
    Hit at = hit;
    at.voice = column->perVoice ? hit.voice : -1;
    const QString value = cellValue(at.staff, at.voice, at.column);
    // The editor is a child of the viewport, so the cell is converted from scene to viewport
    // coordinates, which takes in zoom and scrolling.
    const QRect cell = mapFromScene(cellRect(at.staff, at.voice < 0 ? -1 : at.voice, at.column)).boundingRect();
    const QRect place(cell.topLeft(), QSize(cell.width(), std::max(cell.height(), 24)));
    // Kept for finishEdit, which gets just the editor and the value and takes the cell from here.
    m_editHit = at;
    QWidget* editor = nullptr;
    switch (cellKind(at.column)) {
    case CellKind::Text: {
        auto* line = new QLineEdit(value, viewport());
        line->setObjectName(QStringLiteral("edCellText"));
        line->selectAll();
        // This signal comes on Return and also when the focus is lost, so leaving the field writes
        // the text. finishEdit ignores a second one.
        connect(line, &QLineEdit::editingFinished, this, [this, line] { finishEdit(line, true, line->text()); });
        editor = line;
        editor->setGeometry(QRect(place.topLeft(), QSize(std::max(place.width(), 160), place.height())));
        break;
    }
    case CellKind::Number:
    case CellKind::Voices: {
        auto* spin = new QSpinBox(viewport());
        spin->setObjectName(QStringLiteral("edCellNumber"));
        // Preset for the voice count. dragRange replaces both for the number columns.
        int low = 1, high = kMaxVoices;
        dragRange(at.column, low, high);
        spin->setRange(low, high);
        spin->setValue(value.toInt());
        spin->selectAll();
        connect(spin, &QSpinBox::editingFinished, this,
                [this, spin] { finishEdit(spin, true, QString::number(spin->value())); });
        editor = spin;
        editor->setGeometry(QRect(place.topLeft(), QSize(std::max(place.width(), 70), place.height())));
        break;
    }
    case CellKind::List: {
        auto* list = new QComboBox(viewport());
        list->setObjectName(QStringLiteral("edCellList"));
        list->setMaxVisibleItems(20);
        if (at.column == 6) {
            for (const auto& c : ZezererInstrumentTemplates::clefs())
                list->addItem(tr(c.label), QLatin1String(c.text));
        } else if (at.column == 9) {
            for (int p = 0; p < 128; ++p)
                list->addItem(QString::number(p + 1) + QLatin1Char(' ') + ZezererDialogs::programName(p), QString::number(p));
            list->addItem(ZezererDialogs::programName(256), QStringLiteral("256"));
        } else {
            for (const QString& device : deviceChoices())
                list->addItem(device.isEmpty() ? tr("Standard") : device, device);
        }
        // A value that is not offered, such as a device no longer installed, gives index -1, so
        // the list shows no choice and not a wrong one.
        list->setCurrentIndex(list->findData(value));
        // activated comes only from the user's choice, so setting the current index above does not
        // end the edit.
        connect(list, QOverload<int>::of(&QComboBox::activated), this,
                [this, list](int row) { finishEdit(list, true, list->itemData(row).toString()); });
        editor = list;
        editor->setGeometry(QRect(place.topLeft(), QSize(std::max(place.width(), 200), place.height())));
        break;
    }
    case CellKind::Colour: {
        // The dialog does not become m_cellEditor and never passes through finishEdit. It
        // therefore carries a copy of its cell, as m_editHit may belong to a later edit when a
        // colour is chosen.
        auto* dialog = new QColorDialog(QColor(value), this);
        dialog->setObjectName(QStringLiteral("dlgCellColor"));
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(tr("Farbe der Stimme"));
        connect(dialog, &QColorDialog::colorSelected, this,
                [this, at](const QColor& colour) { editCell(at.staff, at.voice, at.column, colour.name()); });
        dialog->open();
        return;
    }
    case CellKind::Flag:
        toggleFlag(hit);
        return;
    case CellKind::None:
        return;
    }
    m_cellEditor = editor;
    editor->show();
    editor->setFocus();
    // A list opens at once: the keys walk it, Return or a click chooses.
    if (auto* list = qobject_cast<QComboBox*>(editor))
        list->showPopup();
}

void ZezererStaffTable::finishEdit(QWidget* editor, bool commit, const QString& value)
{
    // Lets each editor finish once; late signals from an editor already given up are ignored.
    if (!editor || editor != m_cellEditor)
        return;
    // Cleared before hiding, because hiding takes the focus away and can send editingFinished
    // again, which the test above then stops. The deletion is put off since this is often called
    // from the editor's own signal.
    m_cellEditor = nullptr;
    editor->hide();
    editor->deleteLater();
    setFocus();
    // Comes last, as the edit redraws the table and its signals may lead back into it.
    if (commit)
        editCell(m_editHit.staff, m_editHit.voice, m_editHit.column, value);
}

void ZezererStaffTable::showTemplateMenu(const QPoint& globalPos)
{
    // The menu stays open after this method returns, so the actions carry a copy of the selection
    // and apply to the staves chosen when it was opened.
    const Zezerer::ScoreLayoutSel targets = m_selection;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuStaffTemplates"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* title = menu->addAction(targets.size() > 1 ? tr("Notenzeilen ersetzen durch") : tr("Notenzeile ersetzen durch"));
    title->setEnabled(false);
    const auto& templates = ZezererInstrumentTemplates::all();
    for (const QString& group : ZezererInstrumentTemplates::groups()) {
        // tr() takes a char pointer, so the untranslated group name is turned back into UTF-8.
        QMenu* sub = menu->addMenu(tr(group.toUtf8().constData()));
        for (int i = 0; i < templates.size(); ++i) {
            if (group != QString::fromUtf8(templates.at(i).group))
                continue;
            QAction* action = sub->addAction(tr(templates.at(i).name));
            // i is the index in the full template list, not in the submenu, as applyTemplate
            // expects.
            connect(action, &QAction::triggered, this, [this, targets, i] { applyTemplate(targets, i); });
        }
    }
    menu->popup(globalPos);
}

void ZezererStaffTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_cellEditor) {
        finishEdit(m_cellEditor, false, QString());
        return;
    }
    const int count = staffCount();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && count > 0) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // The selection is sorted without duplicates, so it is one block if last - first equals
        // size - 1: {2, 3, 4} gives 2 = 2, {1, 3} gives 2 against 1. With gaps, Ctrl moves nothing
        // and the key selects as it does without Ctrl.
        if (ctrl && !m_selection.isEmpty() && m_selection.last() - m_selection.first() == m_selection.size() - 1) {
            moveStaves(m_selection.first(), m_selection.last(), step);
            return;
        }
        // With nothing selected, Up starts from count and reaches the last staff, Down starts from
        // -1 and reaches the first. Otherwise Up goes on from the topmost and Down from the lowest
        // selected staff: {2, 4} of six gives 5 on Down.
        const int from = m_selection.isEmpty() ? (step < 0 ? count : -1) : (step < 0 ? m_selection.first() : m_selection.last());
        const int to = std::max(0, std::min(count - 1, from + step));
        m_anchor = to;
        setSelection({ to }, true);
        return;
    }
    if (event->key() == Qt::Key_Delete && !m_selection.isEmpty()) {
        // deleteStaves asks through its signal first, so the key itself needs no question.
        deleteStaves(m_selection);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ZezererStaffTable::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button is handled when pressed; the menu key opens the
    // instrument templates for the selected staves.
    if (event->reason() == QContextMenuEvent::Keyboard && !m_selection.isEmpty())
        showTemplateMenu(event->globalPos());
    // Accepting keeps the event from going on to the parent, which could open a menu of its own.
    event->accept();
}

void ZezererStaffTable::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    emit keyboardTooltip(tr("Pfeiltasten: Notenzeile wählen, Strg+Pfeiltasten: verschieben, Entf: löschen"));
}

void ZezererStaffTable::leaveEvent(QEvent* event)
{
    QGraphicsView::leaveEvent(event);
    // An empty text takes back the hint that focusInEvent sent.
    emit keyboardTooltip(QString());
    emit leave();
}
