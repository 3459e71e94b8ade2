/*
 * Maps an instrument mask to check boxes and back, where bit n stands for instrument number n and
 * the pool's display order says which instrument each box position shows. A call of setInstrMask
 * and a click on a box both end in the same steps: store the mask, refresh the boxes, emit
 * si_changed.
 */
#include "panels/RecogInstrSetWidget.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "recog/RecogInstrPool.h"

RecogInstrSetWidget::RecogInstrSetWidget()
{
    auto* layout = new QVBoxLayout;
    for (int i = 0; i < maxInstrCount(); ++i) {
        auto* box = new QCheckBox(this);
        connect(box, &QCheckBox::toggled, this, &RecogInstrSetWidget::on_chkInstr);
        layout->addWidget(box);
        m_boxes.push_back(box);
    }
    setLayout(layout);
    updateGui();
}

void RecogInstrSetWidget::setInstrMask(int pool, int mask)
{
    if (pool == m_pool && mask == m_mask)
        return;
    m_pool = pool;
    m_mask = mask;
    updateGui();
    emit si_changed();
}

void RecogInstrSetWidget::updateGui()
{
    const std::vector<int> order = instrDisplayOrder(m_pool);
    const int count = instrCount(m_pool);
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        QCheckBox* box = m_boxes[size_t(i)];
        if (i < count) {
            const int instr = order[size_t(i)];
            box->setVisible(true);
            box->setText(instrShortName(m_pool, instr));
            // Unblocked, setChecked would emit toggled and run on_chkInstr while the boxes are
            // only partly filled.
            const QSignalBlocker blocker(box);
            box->setChecked((m_mask & (1 << instr)) != 0);
        } else {
            box->setVisible(false);
        }
    }
}

void RecogInstrSetWidget::on_chkInstr()
{
    const std::vector<int> order = instrDisplayOrder(m_pool);
    const int count = instrCount(m_pool);
    int mask = 0;
    // With the display order 2, 0, 1 and only the first box checked, the mask becomes 1 << 2 = 4.
    for (int i = 0; i < count && i < int(m_boxes.size()); ++i)
        if (m_boxes[size_t(i)]->isChecked())
            mask |= 1 << order[size_t(i)];
    if (mask == m_mask)
        return;
    m_mask = mask;
    updateGui();
    emit si_changed();
}
