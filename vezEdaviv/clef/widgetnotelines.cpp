/*
 * Shows a staff in a graphics scene and ties its line pattern to a set of preset buttons. The
 * construction flags decide which editable items enter the scene. Edits there arrive as
 * sceneLinesChanged, which rechecks the presets and passes the pattern on as linesChanged; a click
 * on a preset takes the opposite way, through setStdNotelines into the scene. Clef, lines, bar
 * ends and ambitus are held by the scene, while the view keeps the preset buttons and their
 * patterns.
 */
#include "clef/widgetnotelines.h"

#include "clef/NotelinesItems.h"
#include "clef/sceneNotelines.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QScrollBar>

#include <cstring>

namespace VezEdaviv {

namespace {

void notelinesSetPresetChecked(QAbstractButton* b, bool on)
{
    if (!b->isCheckable() || b->isChecked() == on)
        return;
    QButtonGroup* group = b->group();
    const bool exclusive = group && group->exclusive();
    // Unchecking the checked button of an exclusive group has no effect, so exclusivity is
    // suspended for that moment. Checking needs no such step, since the group then unchecks the
    // previous button itself.
    if (exclusive && !on)
        group->setExclusive(false);
    b->setChecked(on);
    if (exclusive && !on)
        group->setExclusive(true);
}

} // namespace

widgetnotelines::widgetnotelines(int flags, QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new sceneNotelines(flags, this))
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScene(m_scene);
    setFocusPolicy(Qt::StrongFocus);
    // Qt calls slots in the order of connection, so the presets are already up to date when
    // linesChanged goes out.
    connect(m_scene, &sceneNotelines::sceneLinesChanged, this, &widgetnotelines::updatePresets);
    connect(m_scene, &sceneNotelines::sceneLinesChanged, this, &widgetnotelines::emitLinesChanged);
    const int space = m_scene->space();
    if (flags & 1) {
        for (int position = 10; position >= 0; --position)
            m_scene->addItem(new LineItemH(m_scene, position));
    }
    if (flags & 2)
        m_scene->addItem(new BarLineItemH(m_scene));
    if (flags & 8) {
        // Must be a reference: the note items receive addresses of fields in the scene's ambitus,
        // and those of a local copy would be gone after this block.
        NotelinesAmbitus& a = m_scene->ambitus();
        auto* low = new NoteHoverItem(m_scene, &a.lowPitch, a.lowRange);
        auto* high = new NoteHoverItem(m_scene, &a.highPitch, a.highRange);
        m_scene->addItem(low);
        m_scene->addItem(high);
        m_scene->setNoteItems(low, high);
        m_scene->layoutAmbitus();
    }
    auto* clefItem = new ClefItemH(space);
    clefItem->setPos(2 * space, m_scene->sceneH() / 2 - 3 * space);
    m_scene->addItem(clefItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void widgetnotelines::setClef(quint8 code)
{
    m_scene->setClef(code);
}

quint8 widgetnotelines::clef() const
{
    return m_scene->clef();
}

QString widgetnotelines::lines() const
{
    return m_scene->linesText();
}

void widgetnotelines::setLines(const QString& pattern)
{
    // The Latin-1 buffer is a temporary that lives until the end of this statement.
    m_scene->setLines(pattern.toLatin1().constData());
    updatePresets();
}

// The two lists run in parallel by index. The pattern is kept as a pointer, so the string must
// live as long as the view, as a literal does.
void widgetnotelines::addPreset(QAbstractButton* button, const char* pattern)
{
    m_presetButtons.append(button);
    m_presetPatterns.append(pattern);
    connect(button, &QAbstractButton::clicked, this, &widgetnotelines::setStdNotelines);
}

void widgetnotelines::setAmbitus(int lowPitch, int highPitch)
{
    NotelinesAmbitus& a = m_scene->ambitus();
    // Clamped to 0..127 before narrowing, so 200 becomes 127 and does not wrap to a negative
    // qint8.
    a.lowPitch = qint8(std::max(0, std::min(127, lowPitch)));
    a.highPitch = qint8(std::max(0, std::min(127, highPitch)));
    a.layoutNeeded = true;
    if (m_scene->showAmbitus())
        m_scene->layoutAmbitus();
    m_scene->update();
}

void widgetnotelines::setAmbitusRanges(int lowMin, int lowMax, int highMin, int highMax)
{
    // Unlike the pitches, the limits are narrowed without clamping; the caller has to keep them
    // within qint8.
    NotelinesAmbitus& a = m_scene->ambitus();
    a.lowRange[0] = qint8(lowMin);
    a.lowRange[1] = qint8(lowMax);
    a.highRange[0] = qint8(highMin);
    a.highRange[1] = qint8(highMax);
}

void widgetnotelines::setTransposition(int semitones)
{
    m_scene->ambitus().transposition = semitones;
}

// With a '?' among the 11 lines or an undetermined bar end, no preset is checked. Otherwise the
// first exact match wins, and failing that the first button with a null pattern. If bar ends are
// shown and are not 3 and 7, the checks stay as they are.
void widgetnotelines::updatePresets()
{
    const char* lines = m_scene->lines();
    NotelinesBarEnd* bar = m_scene->barExtent();
    const bool undetermined = !bar[0].determined() || !bar[1].determined() || std::memchr(lines, '?', 11);
    if (undetermined) {
        for (QAbstractButton* b : qAsConst(m_presetButtons))
            notelinesSetPresetChecked(b, false);
        return;
    }
    const bool standardBars = bar[0].index == 3 && bar[1].index == 7;
    if (m_scene->showBarExtent() && !standardBars)
        return;
    for (int i = 0; i < m_presetButtons.size(); ++i) {
        const char* p = m_presetPatterns.at(i);
        // The length test keeps memcmp from reading past a short pattern.
        if (p && std::strlen(p) >= 11 && std::memcmp(p, lines, 11) == 0) {
            notelinesSetPresetChecked(m_presetButtons.at(i), true);
            return;
        }
    }
    for (int i = 0; i < m_presetButtons.size(); ++i) {
        if (!m_presetPatterns.at(i)) {
            notelinesSetPresetChecked(m_presetButtons.at(i), true);
            return;
        }
    }
}

void widgetnotelines::setStdNotelines()
{
    const int i = m_presetButtons.indexOf(qobject_cast<QAbstractButton*>(sender()));
    if (i < 0)
        return;
    const char* pattern = m_presetPatterns.at(i);
    // Leaves out the null "custom" preset and patterns with fewer than 11 characters.
    if (!pattern || std::strlen(pattern) <= 10)
        return;
    if (m_scene->setLines(pattern))
        emitLinesChanged();
    NotelinesBarEnd* bar = m_scene->barExtent();
    // The same indexes that updatePresets accepts as standard bar ends.
    const NotelinesBarEnd low{3, -1}, high{7, -1};
    if (bar[0] != low || bar[1] != high) {
        bar[0] = low;
        bar[1] = high;
        m_scene->update();
    }
}

void widgetnotelines::emitLinesChanged()
{
    emit linesChanged(m_scene->linesText());
}

QSize widgetnotelines::sizeHint() const
{
    return QSize(m_scene->sceneW(), m_scene->sceneH());
}

void widgetnotelines::mousePressEvent(QMouseEvent* event)
{
    QGraphicsView::mousePressEvent(event);
}

void widgetnotelines::mouseDoubleClickEvent(QMouseEvent* event)
{
    QGraphicsView::mouseDoubleClickEvent(event);
}

void widgetnotelines::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // Centres the scene by scrolling, after the base class has handled the new size. A view 100
    // wide on a scene 160 wide scrolls to 1 + 30 = 31; the scroll bar limits values outside its
    // range.
    horizontalScrollBar()->setValue(1 - (width() - m_scene->sceneW()) / 2);
    verticalScrollBar()->setValue(1 - (height() - m_scene->sceneH()) / 2);
}

} // namespace VezEdaviv
