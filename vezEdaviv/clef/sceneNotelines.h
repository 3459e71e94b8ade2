#pragma once

#include <QGraphicsScene>
#include <QPointF>

namespace VezEdaviv {

class NoteHoverItem;

// The range notes of a voice as the staff-line scene shows them.
struct NotelinesAmbitus
{
    quint8 clef = 88;
    double space = 0;
    const char* lines = nullptr;
    double y0 = 0;
    int topStep = 0;    // step of the highest drawn line
    int bottomStep = 8; // step of the lowest drawn line
    int highShift = 0;  // octave shift of the high note
    int lowShift = 0;   // octave shift of the low note
    QPointF lowPos;
    QPointF highPos;
    qint8 lowPitch = 0;
    qint8 highPitch = 127;
    qint8 lowRange[2] = {0, 127};
    qint8 highRange[2] = {0, 127};
    bool layoutNeeded = true;
    int transposition = 0;
    int lowStep = 0;  // laid-out steps, shifts applied
    int highStep = 0;
};

// One end of the bar-line extent: a line position and a second value;
// first < second (as signed bytes) means undetermined (voices differ).
struct NotelinesBarEnd
{
    qint8 index;
    qint8 second;
    bool determined() const { return !(index < second); }
    int markerPos() const { return std::max(int(index), int(second)); }
    bool operator==(const NotelinesBarEnd& o) const { return index == o.index && second == o.second; }
    bool operator!=(const NotelinesBarEnd& o) const { return !(*this == o); }
};

// The scene of the staff-line editor: the line pattern (11 positions, 0 the
// lowest; '_' none, ':' dashed, '|' solid, '?' undetermined), the clefs,
// the bar-line extent and the ambitus, all drawn in its background in real
// millimetres. Construction flags: 1 line items, 2 bar-line extent, 4
// reference note, 8 ambitus, 16 double staff.
class sceneNotelines : public QGraphicsScene
{
    Q_OBJECT
public:
    sceneNotelines(int flags, QObject* parent = nullptr);

    static const char* defaultPattern() { return "___|||||___"; }

    char* lines() { return m_lines; }
    QString linesText() const { return QString::fromLatin1(m_lines, 11); }
    // Copies an 11-character pattern; false (no change) for a shorter one.
    bool setLines(const char* pattern);
    quint8 clef() const { return m_clef; }
    void setClef(quint8 code);
    quint8 secondClef() const { return m_secondClef; }
    NotelinesBarEnd* barExtent() { return m_barExtent; }
    NotelinesAmbitus& ambitus() { return m_ambitus; }
    bool showBarExtent() const { return m_showBarExtent; }
    bool showReferenceNote() const { return m_showReferenceNote; }
    bool showAmbitus() const { return m_showAmbitus; }

    int space() const { return m_space; }
    int sceneW() const { return m_sceneWidth; }
    int sceneH() const { return m_sceneHeight; }
    int topLineY() const { return m_topLineY; }
    double pixelsPerHundredthMm() const { return m_pixelsPerHundredthMm; }

    // The y of a line position (0 lowest .. 10 highest).
    double lineY(int position) const { return m_topLineY - 3.0 * m_space + (10 - position) * m_space; }
    // Draws the staff (fill: the white background too) into rect.
    void drawStaff(QPainter* painter, const QRectF& rect, bool fill);
    bool isEnabledLook() const;

    void setNoteItems(NoteHoverItem* low, NoteHoverItem* high) { m_lowNoteItem = low; m_highNoteItem = high; }
    // Places the range notes from the clef and their pitches (when needed).
    void layoutAmbitus();
    // The steps of the highest and the lowest drawn line; false without lines.
    bool drawnLineSteps(int* topStep, int* bottomStep) const;
    // After an edit by an item: the view updates its presets, then
    // sceneLinesChanged().
    void linesEdited();
    void emitAmbitusChanged();

signals:
    void sceneLinesChanged();
    void ambitusChanged(char min, char max);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void drawAmbitus(QPainter* painter, bool enabled);
    void drawReferenceNote(QPainter* painter, bool enabled);
    void drawNote(QPainter* painter, double x, int step, bool enabled, bool stem, int pitch);

    char m_lines[12];
    quint8 m_clef = 88;
    quint8 m_secondClef = 92;
    NotelinesAmbitus m_ambitus;
    NoteHoverItem* m_lowNoteItem = nullptr;
    NoteHoverItem* m_highNoteItem = nullptr;
    NotelinesBarEnd m_barExtent[2] = {{3, -1}, {7, -1}};
    bool m_showBarExtent;
    bool m_showReferenceNote;
    bool m_showAmbitus;
    double m_pixelsPerHundredthMm;
    int m_sceneWidth = 0;
    int m_sceneHeight = 0;
    int m_space = 0;
    int m_topLineY = 0;
};

} // namespace VezEdaviv
