#pragma once

#include "base/Tuplet.h"
#include "zoreduv_global.h"

#include <QFont>
#include <QString>
#include <QVector>
#include <QWidget>

// The rhythm diagram of a tuplet: its notes below, the notes of normal value
// they stand for above, each group under a beam, with the tuplet's number.
class ZOREDUV_EXPORT ZoreduvTupletWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZoreduvTupletWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setTuplet(const Tuplet& tuplet);
    Tuplet tuplet() const { return m_tuplet; }
    // Shaded tails below the upper and above the lower notes.
    void setTailVisible(bool visible);
    bool isTailVisible() const { return m_tailVisible; }
    // The widget's font in italic.
    QFont getFont() const;

    // The number of normal notes a tuplet of count n stands for (0 for no valid tuplet).
    static int normalNotes(int count, bool tripartite, bool prolonging);

    // Where the parts of a diagram go in a widget of the given size (pixels).
    struct Diagram
    {
        int left = 0, right = 0;            // horizontal extent of the notes
        int a1 = 0, b1 = 0, a2 = 0, b2 = 0;   // upper beam and note line, lower note and beam line
        int glyphSize = 0, glyphOffset = 0, upperShift = 0;
        QVector<int> upperX, lowerX;        // the stems (upper ones before the shift)
        int upperBeamEnd = 0;               // 0 without an upper beam
        bool secondUpperBeam = false;
        int lowerBeamEnd = 0;
        int numberCentre = 0, numberTop = 0;
    };
    // The diagram of a tuplet that is neither regular nor indefinite.
    static Diagram diagram(const Tuplet& tuplet, bool tails, const QSize& size, const QFont& italic);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_regularText;
    QString m_mixedText;
    Tuplet m_tuplet;
    bool m_tailVisible = false;
};
