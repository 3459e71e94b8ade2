#pragma once

#include "popup/PopupWidget.h"
#include "tools/CPixelScale.h"

#include <QFont>
#include <QPointer>
#include <QLineF>
#include <QStringList>
#include <QVector>

#include <vector>

class QLabel;
class QSpinBox;
class RecogDoc;
class RecogOpBeatTabDrag;
class RecogView;

namespace VezEdaviv {
class QSliderX;
}

// The tempo range within which the beat recognition looks for the beat: a
// lowest and a highest tempo (bpm), each with a spin box and a vertical
// slider. Beside them it paints a tempo scale from 50 to 400 bpm with the
// tempo marks and, to the right, the tempo of each recognised bar over the
// piece with the chosen range laid over it as a band. Every gesture is one
// undoable edit of the beat table ("Tempobereich"): a slider drag from press
// to release, a spin box change or a click or key on a slider each.
class TempoRangeMenu : public VezEdaviv::PopupWidget
{
    Q_OBJECT
public:
    explicit TempoRangeMenu(QWidget* parent = nullptr);
    ~TempoRangeMenu() override;

    // Enabled only with a view whose document exists; shows the beat
    // table's range.
    void setView(RecogView* view);

    // The y of a tempo on the scale (this widget's coordinates).
    double tempoY(double bpm) const;
    // The areas the popup paints into.
    QRect scaleRect() const;
    QRect marksRect() const;
    QRect curveRect() const;

protected slots:
    void on_spTempo();
    void _on_slTempo_value();
    void _on_slTempo_pressed();
    void _on_slTempo_released();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void beginEdit(bool dragging);
    void setRange(int lowest, int highest);
    void endEdit();
    void updateTempoScale();
    void paintScale(QPainter& p);
    void paintMarks(QPainter& p);
    void paintCurve(QPainter& p);

    QFont m_scaleFont;
    QFont m_markFont;
    int m_tickLengths[3] = { 7, 5, 3 };
    int m_tickGap = 2;
    int m_labelGap = 4;
    QStringList m_markNames;
    QVector<int> m_markBounds;

    QSpinBox* m_spTempo0 = nullptr;
    QSpinBox* m_spTempo1 = nullptr;
    VezEdaviv::QSliderX* m_slTempo0 = nullptr;
    VezEdaviv::QSliderX* m_slTempo1 = nullptr;
    QWidget* m_wiDescr = nullptr;
    QWidget* m_wiScale = nullptr;
    QWidget* m_wiCurve = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label5 = nullptr;

    QPointer<RecogDoc> m_doc;
    QPointer<RecogView> m_view;
    int m_editDepth = 0;
    RecogOpBeatTabDrag* m_op = nullptr;
    bool m_changed = false;
    CPixelScale m_tempoScale;

    // Reused by every paint of the curve.
    std::vector<double> m_barTimes;
    std::vector<double> m_barTempi;
    QVector<QLineF> m_curve;
};
