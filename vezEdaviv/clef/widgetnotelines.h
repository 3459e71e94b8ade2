#pragma once

#include <QGraphicsView>
#include <QList>

class QAbstractButton;

namespace VezEdaviv {

class sceneNotelines;

// The staff-line editor: a staff (or double staff) of up to 11 line
// positions with its clef, in real millimetres; by its construction flags
// line positions, the bar-line extent and the range notes can be edited
// and the clef's reference note is shown (flags of sceneNotelines).
class widgetnotelines : public QGraphicsView
{
    Q_OBJECT
public:
    explicit widgetnotelines(int flags, QWidget* parent = nullptr);

    sceneNotelines* notelinesScene() const { return m_scene; }
    void setClef(quint8 code);
    quint8 clef() const;
    QString lines() const;
    // An 11-character pattern; shorter ones are ignored. No signal.
    void setLines(const QString& pattern);
    // A preset button and its pattern (null: the "custom" preset); a click
    // applies the pattern.
    void addPreset(QAbstractButton* button, const char* pattern);
    void setAmbitus(int lowPitch, int highPitch);
    void setAmbitusRanges(int lowMin, int lowMax, int highMin, int highMax);
    void setTransposition(int semitones);
    // Checks the preset of the current pattern (see the lines-edited step).
    void updatePresets();

    QSize sizeHint() const override;

signals:
    void linesChanged(const QString& lines);

public slots:
    void setStdNotelines();
    void emitLinesChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QAbstractButton*> m_presetButtons;
    QList<const char*> m_presetPatterns;
    sceneNotelines* m_scene;
};

} // namespace VezEdaviv
