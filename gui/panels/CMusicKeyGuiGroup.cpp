/*
 * Keeps one key value and two combo boxes in step. A choice in a box arrives in on_guiChanged, a
 * value from the program in setKey; both store it in m_key, emit on a real change and redraw
 * through show, which blocks the boxes' signals so that refilling them is not taken for input.
 */
#include "panels/CMusicKeyGuiGroup.h"

#include "music/MusicIcons.h"
#include "tools/GuiTools.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

CMusicKeyGuiGroup::CMusicKeyGuiGroup(QComboBox* cbAccs, QComboBox* cbMajMin, QObject* parent)
    : QObject(parent)
    , m_cbAccs(cbAccs)
    , m_cbMajMin(cbMajMin)
{
    m_cbAccs->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_cbAccs, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CMusicKeyGuiGroup::on_guiChanged);
    connect(m_cbMajMin, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CMusicKeyGuiGroup::on_guiChanged);
    {
        // The box is already connected, so without the block the first added item would call
        // on_guiChanged while the accidentals box is still empty.
        const QSignalBlocker block(m_cbMajMin);
        m_cbMajMin->clear();
        m_cbMajMin->addItem(CMusicKey::modeName(false), false);
        m_cbMajMin->addItem(CMusicKey::modeName(true), true);
    }
    show();
}

void CMusicKeyGuiGroup::show()
{
    {
        const QSignalBlocker block(m_cbAccs);
        m_cbAccs->clear();
        // Separators stand on both sides of 0, so n = 0 lies in row 7 and not 6. The selection
        // below therefore goes by item data.
        for (int n = 6; n >= -6; --n) {
            if (n == 0)
                m_cbAccs->insertSeparator(m_cbAccs->count());
            m_cbAccs->addItem(musicKeyIcon(n), CMusicKey::getKeyToneName(n, m_key.minor), n);
            if (n == 0)
                m_cbAccs->insertSeparator(m_cbAccs->count());
        }
        m_cbAccs->setMaxVisibleItems(m_cbAccs->count());
        m_cbAccs->setCurrentIndex(m_cbAccs->findData(m_key.fifths));
    }
    selectComboDataSilent(m_cbMajMin, m_key.minor);
    const int height = std::max(m_cbAccs->sizeHint().height(), m_cbMajMin->sizeHint().height());
    m_cbAccs->setMinimumHeight(height);
    m_cbMajMin->setMinimumHeight(height);
}

void CMusicKeyGuiGroup::on_guiChanged()
{
    const CMusicKey old = m_key;
    m_key.fifths = getComboData(m_cbAccs, old.fifths).toInt();
    m_key.minor = getComboData(m_cbMajMin, old.minor).toBool();
    if (m_key != old)
        emit si_keyChanged(m_key);
    // Needed after a mode change too, because the tonic names in the first box depend on it.
    show();
}

void CMusicKeyGuiGroup::setKey(const CMusicKey& key)
{
    if (key == m_key)
        return;
    m_key = key;
    show();
    emit si_keyChanged(m_key);
}
