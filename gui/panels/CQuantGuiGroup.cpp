/*
 * Ties three controls to one CQuantSettings value. User changes pass through the slots, which
 * first correct a rest that is too short and then read all controls into m_quant; setQuant goes
 * the other way and writes the value to the controls. Both ways emit si_quantChanged just when the
 * value differs.
 */
#include "panels/CQuantGuiGroup.h"

#include "music/MusicIcons.h"
#include "tools/GuiTools.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalBlocker>

namespace {
// Note value denominators, stored as item data in both boxes; the rest box has 0 in addition for
// no rest.
const int kQuantGroupValues[] = { 1, 2, 4, 8, 16, 32 };
} // namespace

CQuantGuiGroup::CQuantGuiGroup(QComboBox* cbRaster, QComboBox* cbRest0, QAbstractButton* chkTriplet,
                               QWidget* parent)
    : QObject(parent)
    , m_parent(parent)
    , m_cbRaster(cbRaster)
    , m_cbRest0(cbRest0)
    , m_chkTriplet(chkTriplet)
{
    {
        const QSignalBlocker block(m_cbRaster);
        for (int n : kQuantGroupValues)
            m_cbRaster->addItem(musicNoteIcon(n), tr("1/%1").arg(n), n);
    }
    connect(m_cbRaster, qOverload<int>(&QComboBox::currentIndexChanged), this, &CQuantGuiGroup::on_rasterChanged);
    {
        const QSignalBlocker block(m_cbRest0);
        m_cbRest0->addItem(musicRestIcon(0), tr("Keine Pause"), 0);
        addComboSeparator(m_cbRest0);
        for (int n : kQuantGroupValues)
            m_cbRest0->addItem(musicRestIcon(n), tr("1/%1").arg(n), n);
    }
    connect(m_cbRest0, qOverload<int>(&QComboBox::currentIndexChanged), this, &CQuantGuiGroup::on_rest0Changed);
    m_chkTriplet->setIcon(musicTripletIcon());
    connect(m_chkTriplet, &QAbstractButton::toggled, this, &CQuantGuiGroup::on_tripletChanged);
    showQuant();
}

void CQuantGuiGroup::setQuant(const CQuantSettings& quant)
{
    // Ends a feedback loop when a listener hands the reported value back.
    if (quant == m_quant)
        return;
    m_quant = quant;
    showQuant();
    emit si_quantChanged(m_quant);
}

void CQuantGuiGroup::showQuant()
{
    selectComboDataSilent(m_cbRaster, int(m_quant.raster));
    selectComboDataSilent(m_cbRest0, int(m_quant.rest0));
    setCheckedSilent(m_chkTriplet, m_quant.triplet != 0);
}

void CQuantGuiGroup::readQuant()
{
    // The old value is kept to compare afterwards, so a slot call that changes nothing stays
    // silent.
    const CQuantSettings old = m_quant;
    m_quant.raster = std::uint8_t(getComboData(m_cbRaster, 0).toInt());
    m_quant.rest0 = std::uint8_t(getComboData(m_cbRest0, 0).toInt());
    m_quant.triplet = m_chkTriplet->isChecked() ? 1 : 0;
    if (m_quant != old)
        emit si_quantChanged(m_quant);
}

void CQuantGuiGroup::checkRest()
{
    const int raster = getComboData(m_cbRaster, 0).toInt();
    const int rest0 = getComboData(m_cbRest0, 0).toInt();
    // The numbers are denominators, so the larger one is the shorter note. Raster 8 with rest 16
    // conflicts and the rest becomes 8; rest 0 passes with any raster.
    if (raster >= rest0)
        return;
    // Corrected before the message box opens, and silently, so that on_rest0Changed does not run
    // inside this call.
    selectComboDataSilent(m_cbRest0, raster);
    QMessageBox::information(m_parent, tr("Kleinste Pause"),
                             tr("Die kleinste Pause kann nicht kürzer sein als das Raster und wurde angepasst."),
                             QMessageBox::Ok);
}

void CQuantGuiGroup::on_rasterChanged()
{
    // The check comes first so that listeners get one signal with the corrected pair.
    checkRest();
    readQuant();
}

void CQuantGuiGroup::on_rest0Changed()
{
    checkRest();
    readQuant();
}

void CQuantGuiGroup::on_tripletChanged()
{
    readQuant();
}
