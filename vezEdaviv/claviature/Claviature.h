#pragma once

#include <QColor>
#include <QCursor>
#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QVector>
#include <QWidget>

#include <climits>

class QPixmap;
class QStatusBar;
class QTimer;

namespace VezEdaviv {

// On-screen piano keyboard on a uniform semitone grid: every pitch of the
// range owns the same width along the keyboard (black keys exactly their
// semitone, white keys widened under their black neighbours), so that it
// lines up with a pitch axis. Shows pressed keys, colour markers, C labels
// and octave lines, reports the key under the mouse and can be played with
// the mouse, optionally with a modifier as sustain pedal.
class Claviature : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor topEdgeColor READ topEdgeColor WRITE setTopEdgeColor DESIGNABLE true STORED true)
    Q_PROPERTY(QColor octavSepColor READ octavSepColor WRITE setOctavSepColor DESIGNABLE true STORED true)
    Q_PROPERTY(bool cMarkerEnabled READ cMarkerEnabled WRITE setCMarkerEnabled DESIGNABLE true STORED true)
public:
    // The look of a C label.
    struct CMarkerStyle
    {
        CMarkerStyle(const QColor& c = QColor(), bool i = false)
            : color(c)
            , italic(i)
        {
        }
        bool operator==(const CMarkerStyle& o) const { return color == o.color && italic == o.italic; }
        bool operator!=(const CMarkerStyle& o) const { return !(*this == o); }
        QColor color;
        bool italic;
    };

    enum KeyMode { KeyModeOff = 0, KeyModePlay = 1, KeyModePedal = 2 };

    // Called at the end of every paint, the painter in widget coordinates.
    typedef void (*PaintCallback)(void* userData, Claviature* claviature, QPainter* painter, const QRect& exposed);

    // Key length per semitone width of a naturally proportioned keyboard.
    static constexpr double keyLengthRatio = 6.8;

    explicit Claviature(QWidget* parent = nullptr);
    ~Claviature() override;

    // Black ends move inwards, then the range is limited to 0..127; an empty
    // range is fatal.
    void setPitches(int min, int max);
    int pitchMin() const { return m_nPitchMin; }
    int pitchMax() const { return m_nPitchMax; }
    int keyCount() const { return m_nKeyCount; }

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    void setMirrored(bool mirrored);
    bool isMirrored() const { return m_bMirrored; }
    void setTopEdgeColor(const QColor& color);
    QColor topEdgeColor() const { return m_topEdgeColor; }
    void setOctavSepColor(const QColor& color);
    QColor octavSepColor() const { return m_octavSepColor; }
    void setCMarkerEnabled(bool enabled);
    bool cMarkerEnabled() const { return m_bCMarkerEnabled; }
    void setCMarkerStyle(const CMarkerStyle& style);
    // Octave numbers with their own label style; both vectors must have the
    // same size (else fatal).
    void setCMarkerCustom(const QVector<int>& octaves, const QVector<CMarkerStyle>& styles);
    void setKeyColor(int pitch, const QColor& color);
    QColor keyColor(int pitch) const;
    void setKeyCursor(int pitch, const QCursor& cursor);
    void setKeyMode(KeyMode mode);
    KeyMode keyMode() const { return m_keyMode; }
    void setPedalModifier(Qt::KeyboardModifiers modifiers) { m_pedalModifier = modifiers; }
    void setHoldTime(double seconds);
    void setStatusBar(QStatusBar* statusBar) { m_pStatusBar = statusBar; }
    // Bits of the hover text: 1 key name, 2 MIDI number, 4 pedal hint.
    void setStatusFlags(int flags) { m_statusFlags = flags; }
    void setPaintCallback(void* userData, PaintCallback callback);

    bool isKeyPressed(int pitch) const;
    // The pitch at a widget point, INT_MIN for none.
    int pitchAt(int x, int y) const;
    // The key's rectangle in key coordinates (x along the keyboard from the
    // lowest key, y from the back edge), rounded or exact.
    QRectF keyRect(int pitch, bool exact = false) const;
    // The same in widget coordinates (orientation and mirroring applied).
    QRectF keyRectInWidget(int pitch) const;
    double semitoneWidth() const { return m_semitoneWidth; }
    int hoveredPitch() const;
    // The octave number of p (p / 12 rounded down, minus 1).
    static int octaveNumber(int p);

signals:
    void si_keyClicked(int nPitch, Qt::MouseButton button, int nZebraPos);
    void si_keyPressed(int nPitch, int nZebraPos);
    void si_keyReleased(int nPitch, bool bClick);
    void si_keyHover(int nPitch, int nZebraPos);
    void si_keyMouse(int nPitch, int nZebraPos);
    bool si_pedalToggled(bool bPedal);
    void si_keyRectChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

protected slots:
    void on_timer();

private:
    typedef QList<QPair<int, QPixmap*>> PixmapList;

    void relayout();
    void calcKeyRects();
    void clearPixmapCache();
    void updatePedalState();
    void finishMouseRelease();
    void updateStatusMessage();
    void setPressed(int index, bool pressed);
    int indexOf(int pitch) const { return pitch - m_nPitchMin; }
    int previousWhite(int index) const;

    // painting (ClaviaturePaint.cpp)
    int keyPaintState(int index) const;
    QPixmap* whiteKeyPixmap(int width, int state);
    QPixmap* blackKeyPixmap(int width, int state);
    void paintWhiteKey(QPainter* painter, QRectF r, int state);
    void paintBlackKey(QPainter* painter, QRectF r, int state);
    QRectF cMarkerRect(int pitch) const;
    bool fitMarkerFont(const QString& text, const QRectF& rect, int bound, bool italic, QFont& font) const;
    QVector<double> calcOctaveSeparators() const;

    int m_nDevicePixelRatio;
    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_nPitchMin = -1;
    int m_nPitchMax = -1;
    int m_nKeyCount = 0;
    QVector<bool> m_black;
    bool m_bMirrored = false;
    QVector<QColor> m_keyColors;
    QColor m_topEdgeColor = QColor(64, 64, 64);
    QColor m_octavSepColor = QColor(Qt::transparent);
    bool m_bCMarkerEnabled = false;
    CMarkerStyle m_cMarkerStyle = CMarkerStyle(QColor(0, 0, 0, 128), false);
    QVector<int> m_cMarkerOctaves = { 4 };
    QVector<CMarkerStyle> m_cMarkerStyles = { CMarkerStyle(QColor(255, 0, 0), true) };
    void* m_pCallbackData = nullptr;
    PaintCallback m_paintCallback = nullptr;
    QVector<QCursor> m_keyCursors;
    KeyMode m_keyMode = KeyModeOff;
    Qt::KeyboardModifiers m_pedalModifier = Qt::ControlModifier;
    double m_holdTime = 0.0;
    int m_statusFlags = 7;
    QStatusBar* m_pStatusBar = nullptr;
    double m_length = 1;
    double m_keyLength = 1;
    int m_blackLength = 1;
    double m_semitoneWidth = 1;
    QVector<double> m_keyLeft, m_keyRight;
    QVector<double> m_keyLeftExact, m_keyRightExact;
    QVector<QRectF> m_keyRects;
    QVector<QRectF> m_keyRectsExact;
    int m_nCMarkerPixelSize = -1;
    PixmapList m_whitePixmaps[16];
    PixmapList m_blackPixmaps[16];
    int m_nHover = -1;
    bool m_bMouseDown = false;
    double m_pressTime = 0;
    QVector<bool> m_pressed;
    bool m_bPedal = false;
    double m_releaseTime = -1;
    QTimer* m_pTimer;
};

} // namespace VezEdaviv
