#pragma once

#include <QByteArray>
#include <QGraphicsView>
#include <QSize>
#include <QString>
#include <QVector>

// The staff-template editor that the score-sound library creates through its
// entry C51: a table of the staves and voices of a score layout (the layout
// XML of the voice table), edited in its own copy and reported by signals.
//
// The program and the library both compile this declaration; the program
// reaches the library's editor through its virtual operations and its
// signals only (check with inherits("Zezerer::systemTemplateEditor"), then a
// static cast). Never add data members or change the order of the virtual
// operations: the library and the program must agree on the layout.
//
// Reports: every structural change is reported by exactly one of
// stavesInserted, stavesMoved, stavesDeleted, voicesInserted, voicesMoved or
// voicesDeleted, emitted after content() already holds the change; other
// edits by contentChanged, or by contentChangedStart, any number of
// contentChangedModified and one contentChangedFinished for a drag.
// setContent reports nothing. Indices refer to the table before the change;
// insert positions and the sources of copies to the table after it.
// askForStavesDelete comes before every deletion of staves, with bOk true;
// nothing is deleted when it comes back false.
namespace Zezerer {

// Staff indices, ascending.
typedef QVector<int> ScoreLayoutSel;

class systemTemplateEditor : public QGraphicsView
{
    Q_OBJECT
public:
    explicit systemTemplateEditor(QWidget* parent = nullptr) : QGraphicsView(parent) {}

    // The layout XML in UTF-8 (root "layout", staves "staffLayout" with one
    // "sound" per voice).
    virtual void setContent(const QByteArray& xml) = 0;
    virtual QByteArray content() const = 0;
    virtual void initOption(int option) = 0;
    // A copy of staff nStaff above (false) or below (true) it.
    virtual void insertStaffCopy(int nStaff, bool bBelow) = 0;
    // Staves nFirst..nLast one place up (-1) or down (+1).
    virtual void moveStaves(int nFirst, int nLast, int nStep) = 0;
    virtual void deleteStaves(const ScoreLayoutSel& sel) = 0;
    virtual void initOptions(int a, int b, int c) = 0;
    // nCount voices after (bAfter) or at voice nVoice, copies of it when
    // bCopy.
    virtual void addVoices(int nStaff, int nVoice, int nCount, bool bCopy, bool bAfter) = 0;
    virtual void removeVoices(int nStaff, int nVoice, int nCount, bool bAsk) = 0;
    virtual void setSelectedStaves(const ScoreLayoutSel& sel) = 0;
    virtual ScoreLayoutSel selectedStaves() const = 0;
    virtual void setColumnIds(const QVector<int>& ids) = 0;
    virtual void setCollapsed(bool collapsed) = 0;
    virtual QSize collapsedSizeHint() const = 0;
    virtual void setZoom(double zoom) = 0;
    virtual double zoom() const = 0;

signals:
    void contentChanged();
    void contentChangedStart();
    void contentChangedModified();
    void contentChangedFinished(bool bCancel);
    void transposeNotes(QVector<int> nLayoutInd, QVector<int> nSemitones);
    void stavesInserted(int nInd, int nCount, int nFrom);
    void stavesMoved(int nInd0, int nInd1, int nStep);
    void stavesDeleted(Zezerer::ScoreLayoutSel sel);
    void askForStavesDelete(Zezerer::ScoreLayoutSel sel, bool& bOk);
    void stavesJoined(int nStaff);
    void stavesSplit(int nStaff, int nVoice);
    void voicesInserted(int nStaff, int nVoice, int nCount, int nFrom);
    void voicesMoved(int nStaff, int nVoice, int nCount, int nStep);
    void voicesDeleted(int nStaff, int nVoice, int nCount);
    void askForVoicesDelete(int nStaff, int nVoice, int nCount, bool& bOk);
    void selectionChanged(Zezerer::ScoreLayoutSel sel);
    void keyboardTooltip(QString s);
    void columnsChanged(QVector<int> nColIdList);
    void zoomChanged(double dZoom);
    void leave();
};

} // namespace Zezerer
