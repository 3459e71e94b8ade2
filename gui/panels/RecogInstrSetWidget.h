#pragma once

#include <QWidget>

#include <vector>

class QCheckBox;

// A column of check boxes that edits an instrument mask of one instrument
// pool. The boxes show the pool's instruments in its display order; boxes
// beyond the pool's instrument count are hidden.
class RecogInstrSetWidget : public QWidget
{
    Q_OBJECT

public:
    RecogInstrSetWidget();

    int instrMask() const { return m_mask; }
    int pool() const { return m_pool; }
    // Stores pool and mask, updates the boxes and emits si_changed, unless
    // both equal the current values.
    void setInstrMask(int pool, int mask);

signals:
    void si_changed();

public slots:
    void updateGui();
    void on_chkInstr();

private:
    std::vector<QCheckBox*> m_boxes;
    int m_pool = 0;
    int m_mask = 0;
};
