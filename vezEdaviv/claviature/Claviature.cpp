/*
 * Lays out piano keys for a pitch range and turns mouse input into key signals. calcKeyRects works
 * as if the keyboard were horizontal and not mirrored; keyRectInWidget and pitchAt convert to and
 * from widget coordinates. Mouse moves keep m_nHover, the index of the key under the mouse, and
 * presses and releases act on that key. A release may be held back by the hold time; it waits in
 * m_releaseTime until the timer or a later mouse event finishes it. Key indexes count from
 * m_nPitchMin, and setPitches sizes the per-key arrays together.
 */
#include "claviature/Claviature.h"

#include "pitch/PitchBasics.h"
#include "notes/NoteLib.h"
#include "utility/GuiToolFunctions.h"
#include "utility/TimeFunctions.h"
#include "utility/ToolsErr.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace VezEdaviv {

Claviature::Claviature(QWidget* parent)
    : QWidget(parent)
    , m_nDevicePixelRatio(std::max(1, devicePixelRatio()))
    , m_pTimer(new QTimer(this))
{
    setPitches(21, 108);
    setAttribute(Qt::WA_MouseTracking);
    // Hovering has to be followed without a button held, because a press relies on the key found
    // by the last move.
    setMouseTracking(true);
    connect(m_pTimer, &QTimer::timeout, this, &Claviature::on_timer);
    // Polled, because a modifier key can change without this widget receiving an event.
    m_pTimer->start(100);
}

Claviature::~Claviature()
{
    clearPixmapCache();
}

// Shrinks the range so that it begins and ends on a white key, which the layout relies on: 22 to
// 106 becomes 23 to 105. Clamping cannot bring a black key back, since 0 and 127 are both white.
// Colours and cursors of keys are reset by a new range and have to be set again.
void Claviature::setPitches(int min, int max)
{
    if (isBlackKey(min))
        ++min;
    min = std::max(min, 0);
    if (isBlackKey(max))
        --max;
    max = std::min(max, 127);
    if (max < min)
        Tools_ERR(QStringLiteral("Claviature::setPitches - Invalid pitch range"));
    if (min == m_nPitchMin && max == m_nPitchMax)
        return;
    m_nPitchMin = min;
    m_nPitchMax = max;
    m_nKeyCount = max - min + 1;
    m_black.resize(m_nKeyCount);
    for (int i = 0; i < m_nKeyCount; ++i)
        m_black[i] = isBlackKey(min + i);
    m_keyColors.fill(QColor(Qt::transparent), m_nKeyCount);
    m_keyCursors.fill(QCursor(Qt::ArrowCursor), m_nKeyCount);
    setCursor(Qt::ArrowCursor);
    // The old index would point to another key, or past the arrays, in the new range.
    m_nHover = -1;
    m_bMouseDown = false;
    m_pressed.fill(false, m_nKeyCount);
    m_releaseTime = -1;
    relayout();
}

void Claviature::relayout()
{
    calcKeyRects();
    update();
}

void Claviature::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    relayout();
}

void Claviature::setMirrored(bool mirrored)
{
    if (mirrored == m_bMirrored)
        return;
    m_bMirrored = mirrored;
    // A repaint is enough: the stored rectangles are never mirrored, the flip is applied on
    // conversion.
    update();
}

void Claviature::setTopEdgeColor(const QColor& color)
{
    if (color == m_topEdgeColor)
        return;
    m_topEdgeColor = color;
    update();
}

void Claviature::setOctavSepColor(const QColor& color)
{
    if (color == m_octavSepColor)
        return;
    m_octavSepColor = color;
    update();
}

void Claviature::setCMarkerEnabled(bool enabled)
{
    if (enabled == m_bCMarkerEnabled)
        return;
    m_bCMarkerEnabled = enabled;
    // The marker font size is computed by the layout, so a repaint alone would not do.
    relayout();
}

void Claviature::setCMarkerStyle(const CMarkerStyle& style)
{
    if (style == m_cMarkerStyle)
        return;
    m_cMarkerStyle = style;
    relayout();
}

void Claviature::setCMarkerCustom(const QVector<int>& octaves, const QVector<CMarkerStyle>& styles)
{
    if (octaves.size() != styles.size())
        Tools_ERR(QStringLiteral("Claviature::setCMarkerCustom - Invalid vector sizes"));
    if (octaves == m_cMarkerOctaves && styles == m_cMarkerStyles)
        return;
    m_cMarkerOctaves = octaves;
    m_cMarkerStyles = styles;
    relayout();
}

void Claviature::setKeyColor(int pitch, const QColor& color)
{
    if (pitch < m_nPitchMin || pitch > m_nPitchMax)
        return;
    QColor& c = m_keyColors[indexOf(pitch)];
    if (c == color)
        return;
    c = color;
    update();
}

QColor Claviature::keyColor(int pitch) const
{
    if (pitch < m_nPitchMin || pitch > m_nPitchMax)
        return QColor();
    return m_keyColors.at(indexOf(pitch));
}

void Claviature::setKeyCursor(int pitch, const QCursor& cursor)
{
    if (pitch < m_nPitchMin || pitch > m_nPitchMax)
        return;
    m_keyCursors[indexOf(pitch)] = cursor;
}

void Claviature::setKeyMode(KeyMode mode)
{
    if (mode == m_keyMode)
        return;
    m_keyMode = mode;
    m_bMouseDown = false;
    m_pressed.fill(false);
    m_releaseTime = -1;
    update();
}

void Claviature::setHoldTime(double seconds)
{
    seconds = std::max(seconds, 0.0);
    if (seconds == m_holdTime)
        return;
    m_holdTime = seconds;
    // A release still waiting under the former hold time is finished now; without one the call
    // does nothing.
    if (m_holdTime == 0.0)
        finishMouseRelease();
}

void Claviature::setPaintCallback(void* userData, PaintCallback callback)
{
    m_pCallbackData = userData;
    m_paintCallback = callback;
}

bool Claviature::isKeyPressed(int pitch) const
{
    if (pitch < m_nPitchMin || pitch > m_nPitchMax)
        return false;
    return m_pressed.at(indexOf(pitch));
}

int Claviature::hoveredPitch() const
{
    // INT_MIN stands for no key, as 0 is a valid pitch.
    return m_nHover >= 0 ? m_nPitchMin + m_nHover : INT_MIN;
}

int Claviature::octaveNumber(int p)
{
    // floor() keeps pitches below 0 in the right octave: 60 gives 4, and -1 gives -2 where integer
    // division would give -1.
    return int(std::floor(p / 12.0)) - 1;
}

QRectF Claviature::keyRect(int pitch, bool exact) const
{
    if (pitch < m_nPitchMin || pitch > m_nPitchMax)
        return QRectF();
    return exact ? m_keyRectsExact.at(indexOf(pitch)) : m_keyRects.at(indexOf(pitch));
}

QRectF Claviature::keyRectInWidget(int pitch) const
{
    QRectF r = keyRect(pitch);
    if (r.isNull())
        return r;
    if (m_bMirrored)
        r = QRectF(QPointF(r.left(), m_keyLength - r.top()), QPointF(r.right(), m_keyLength - r.bottom())).normalized();
    // Upright, the lowest key lies at the bottom: in a widget 520 high, a key at x 0 to 10 and 60
    // long becomes the rectangle at (0, 510), 60 wide and 10 high.
    if (m_orientation == Qt::Vertical)
        r = QRectF(r.top(), height() - r.right(), r.height(), r.width());
    return r;
}

int Claviature::previousWhite(int index) const
{
    if (index <= 0)
        return -1;
    // Two black keys never lie side by side and the first key is white, so two steps back from a
    // black neighbour is always a white key.
    return m_black.at(index - 1) ? index - 2 : index - 1;
}

// Computes the geometry from the widget size: exact key edges first, then rounded ones, then the
// marker font size. Black keys are one semitone wide, while the white keys share the room of their
// group evenly.
void Claviature::calcKeyRects()
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    m_length = std::max(horizontal ? width() : height(), 1);
    m_keyLength = std::max(horizontal ? height() : width(), 1);
    m_blackLength = std::max(int(std::lround(0.6 * m_keyLength)), 1);
    m_semitoneWidth = m_length / m_nKeyCount;

    m_keyLeftExact.fill(0.0, m_nKeyCount);
    m_keyRightExact.fill(0.0, m_nKeyCount);
    // Offsets of a white key's start, in semitones, per pitch class.
    static const double whiteStart[12] = { 0, 0, -0.33, 0, -0.66, 0, 0, -0.25, 0, -0.5, 0, -0.75 };
    for (int i = 1; i < m_nKeyCount; ++i) {
        const double x = i * m_semitoneWidth;
        if (m_black.at(i)) {
            m_keyLeftExact[i] = x;
            m_keyRightExact[i] = x + m_semitoneWidth;
        } else {
            // With C at index 0 and a semitone of 10, D starts at 20 - 3.3 = 16.7, E at 33.4 and F
            // at 50, so C, D and E split five semitones into nearly equal thirds.
            const double start = x + whiteStart[pitchClass(m_nPitchMin + i)] * m_semitoneWidth;
            m_keyLeftExact[i] = start;
            const int prev = previousWhite(i);
            // A white key ends where the next one starts, so its right edge is only known now.
            if (prev >= 0)
                m_keyRightExact[prev] = start;
        }
    }
    // The loop leaves the outer edges open; the last key is white and has no successor to close
    // it.
    m_keyLeftExact[0] = 0.0;
    m_keyRightExact[m_nKeyCount - 1] = m_length;

    m_keyLeft.resize(m_nKeyCount);
    m_keyRight.resize(m_nKeyCount);
    m_keyRects.resize(m_nKeyCount);
    m_keyRectsExact.resize(m_nKeyCount);
    for (int i = 0; i < m_nKeyCount; ++i) {
        // Edges are rounded, not widths, so neighbouring white keys meet without gap or overlap:
        // 16.7 becomes 17 both as the end of C and as the start of D.
        m_keyLeft[i] = std::round(m_keyLeftExact.at(i));
        m_keyRight[i] = std::round(m_keyRightExact.at(i));
        const double len = m_black.at(i) ? double(m_blackLength) : m_keyLength;
        m_keyRects[i] = QRectF(m_keyLeft.at(i), 0, m_keyRight.at(i) - m_keyLeft.at(i), len);
        m_keyRectsExact[i] = QRectF(m_keyLeftExact.at(i), 0, m_keyRightExact.at(i) - m_keyLeftExact.at(i), len);
    }

    // -1 remains when markers are off, pitch 60 is outside the range or its name cannot be fitted.
    m_nCMarkerPixelSize = -1;
    if (m_bCMarkerEnabled && m_nPitchMin <= 60 && 60 <= m_nPitchMax) {
        QFont font;
        if (fitMarkerFont(NoteLib::noteName(60, 2), cMarkerRect(60), -1, false, font))
            m_nCMarkerPixelSize = font.pixelSize();
    }
    // The cached pixmaps belong to the former layout.
    clearPixmapCache();
}

void Claviature::clearPixmapCache()
{
    for (int s = 0; s < 16; ++s) {
        // The maps hold raw pointers that this widget owns, so the pixmaps are deleted before the
        // maps are cleared.
        for (const auto& entry : qAsConst(m_whitePixmaps[s]))
            delete entry.second;
        for (const auto& entry : qAsConst(m_blackPixmaps[s]))
            delete entry.second;
        m_whitePixmaps[s].clear();
        m_blackPixmaps[s].clear();
    }
}

int Claviature::pitchAt(int x, int y) const
{
    double px = x;
    double py = y;
    if (m_orientation == Qt::Vertical) {
        // Upright, the lowest pixel row is the start of the keyboard: at height 520, y = 519 gives
        // 0.
        px = height() - y - 1;
        py = x;
    }
    if (m_bMirrored)
        py = m_keyLength - py;
    const QPointF p(px + 0.5, py + 0.5);
    // Black keys lie over the white ones and are tested first; otherwise the white key beneath
    // would be found.
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 0;
        for (int i = 0; i < m_nKeyCount; ++i) {
            if (m_black.at(i) == black && m_keyRects.at(i).contains(p))
                return m_nPitchMin + i;
        }
    }
    return INT_MIN;
}

void Claviature::setPressed(int index, bool pressed)
{
    m_pressed[index] = pressed;
    update();
}

void Claviature::updatePedalState()
{
    // Asks for the modifiers held right now, not those of the last event delivered.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    const bool pedal = (mods & m_pedalModifier) == m_pedalModifier;
    if (pedal == m_bPedal)
        return;
    m_bPedal = pedal;
    emit si_pedalToggled(pedal);
    if (m_keyMode == KeyModePedal && !pedal) {
        // When the pedal goes up, all sounding keys are released except the one the mouse still
        // holds down.
        const int held = m_bMouseDown ? m_nHover : -1;
        for (int i = 0; i < m_nKeyCount; ++i) {
            if (i != held && m_pressed.at(i)) {
                setPressed(i, false);
                emit si_keyReleased(m_nPitchMin + i, false);
            }
        }
    }
}

// Completes a release marked by m_releaseTime and does nothing without one, so other handlers can
// call it freely.
void Claviature::finishMouseRelease()
{
    if (m_releaseTime < 0)
        return;
    // Has to come before m_bMouseDown is cleared: a pedal just let go then spares the hovered key,
    // which is released once below rather than twice.
    updatePedalState();
    m_bMouseDown = false;
    if (m_nHover >= 0)
        emit si_keyMouse(INT_MIN, 0);
    // In pedal mode with the pedal down the key is left pressed.
    const bool plays = m_keyMode == KeyModePlay || (m_keyMode == KeyModePedal && !m_bPedal);
    if (plays && m_nHover >= 0) {
        setPressed(m_nHover, false);
        emit si_keyReleased(m_nPitchMin + m_nHover, false);
    }
    m_releaseTime = -1;
}

void Claviature::mousePressEvent(QMouseEvent* event)
{
    // Ends a held-back release first, so that striking the same key again gives a release and then
    // a new press.
    finishMouseRelease();
    updatePedalState();
    if (m_nHover >= 0)
        emit si_keyClicked(m_nPitchMin + m_nHover, event->button(), 0);
    if (event->button() != Qt::LeftButton || m_bMouseDown)
        return;
    m_bMouseDown = true;
    m_pressTime = elapsedSecs();
    if (m_nHover < 0)
        return;
    const int pitch = m_nPitchMin + m_nHover;
    emit si_keyMouse(pitch, 0);
    if (m_keyMode == KeyModePlay || (m_keyMode == KeyModePedal && !m_bPedal)) {
        setPressed(m_nHover, true);
        emit si_keyPressed(pitch, 0);
    } else if (m_keyMode == KeyModePedal) {
        // With the pedal down a click toggles the key. The second argument of si_keyReleased is
        // true only for such a release.
        const bool now = !m_pressed.at(m_nHover);
        setPressed(m_nHover, now);
        if (now)
            emit si_keyPressed(pitch, 0);
        else
            emit si_keyReleased(pitch, true);
    }
}

void Claviature::mouseMoveEvent(QMouseEvent* event)
{
    updatePedalState();
    const int pitch = pitchAt(event->pos().x(), event->pos().y());
    const int key = pitch == INT_MIN ? -1 : indexOf(pitch);
    const bool changed = key != m_nHover;
    // Must run before m_nHover changes, since it releases the key m_nHover names. It also clears
    // m_bMouseDown when a release was waiting, so the new key is then not pressed.
    if (changed)
        finishMouseRelease();
    const int old = m_nHover;
    m_nHover = key;
    // Set even when the key is the same, so that a cursor changed by setKeyCursor shows at the
    // next move.
    setCursor(key >= 0 ? m_keyCursors.at(key) : QCursor(Qt::ArrowCursor));
    if (!changed)
        return;
    emit si_keyHover(pitch, 0);
    emit si_keyMouse(pitch, 0);
    updateStatusMessage();
    if (!m_bMouseDown)
        return;
    // Dragging plays along the keys: from 60 to 62, key 60 is released, then 62 pressed. With the
    // pedal down the old key stays and the new one is toggled.
    if (m_keyMode == KeyModePlay || (m_keyMode == KeyModePedal && !m_bPedal)) {
        if (old >= 0) {
            setPressed(old, false);
            emit si_keyReleased(m_nPitchMin + old, false);
        }
        if (key >= 0) {
            setPressed(key, true);
            emit si_keyPressed(pitch, 0);
        }
    } else if (m_keyMode == KeyModePedal && key >= 0) {
        const bool now = !m_pressed.at(key);
        setPressed(key, now);
        if (now)
            emit si_keyPressed(pitch, 0);
        else
            emit si_keyReleased(pitch, true);
    }
}

void Claviature::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_bMouseDown)
        return;
    // The hold time counts from the press: pressed at 10.0 with 0.5 to hold, a release at 10.2
    // waits until after 10.5, one at 10.8 takes effect at once.
    const double releaseAt = m_pressTime + m_holdTime;
    if (m_holdTime == 0.0 || releaseAt <= elapsedSecs()) {
        // Any value from 0 up marks a release as due; finishMouseRelease would return at -1.
        m_releaseTime = 0;
        finishMouseRelease();
    } else {
        m_releaseTime = releaseAt;
    }
}

void Claviature::on_timer()
{
    updatePedalState();
    if (m_releaseTime >= 0 && m_releaseTime < elapsedSecs())
        finishMouseRelease();
}

void Claviature::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Done while m_nHover still names the key to release.
    finishMouseRelease();
    if (m_nHover >= 0) {
        m_nHover = -1;
        emit si_keyHover(INT_MIN, 0);
        updateStatusMessage();
    }
}

void Claviature::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    calcKeyRects();
    emit si_keyRectChanged();
}

// Bits 1, 2 and 4 choose key name, MIDI number and pedal hint, the last only in pedal mode. Off
// the keys the text stays empty and the message is cleared.
void Claviature::updateStatusMessage()
{
    if (m_statusFlags == 0 || !m_pStatusBar)
        return;
    QString text;
    if (m_nHover >= 0) {
        const int p = m_nPitchMin + m_nHover;
        const QString sep = QStringLiteral("   ");
        if (m_statusFlags & 1)
            text = QCoreApplication::translate("VezEdaviv::Claviature", "Taste: %1").arg(NoteLib::noteName(p, 2));
        if ((m_statusFlags & 2) && p >= 0 && p <= 127) {
            if (!text.isEmpty())
                text += sep;
            text += QCoreApplication::translate("VezEdaviv::Claviature", "MIDI-Nr: %1").arg(p);
        }
        if ((m_statusFlags & 4) && m_keyMode == KeyModePedal) {
            if (!text.isEmpty())
                text += sep;
            text += QCoreApplication::translate("VezEdaviv::Claviature", "Haltepedal: %1-Taste verwenden.")
                        .arg(modifierKeyName(int(m_pedalModifier)));
        }
    }
    if (text.isEmpty())
        m_pStatusBar->clearMessage();
    else
        m_pStatusBar->showMessage(text, 0);
}

} // namespace VezEdaviv
