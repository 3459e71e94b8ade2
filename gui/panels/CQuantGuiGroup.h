#pragma once

#include "music/CQuantSettings.h"

#include <QMetaType>
#include <QObject>

class QAbstractButton;
class QComboBox;
class QWidget;

// Binds a raster chooser, a smallest-rest chooser and a triplet switch to one
// quantisation value. Fills the two combo boxes, shows the value with the
// controls' signals blocked and reports every change of the value. A
// smallest rest shorter than the raster is set back to the raster, with an
// information box; "no rest" never conflicts.
class CQuantGuiGroup : public QObject
{
    Q_OBJECT
public:
    // The controls are not owned; parent is the QObject parent and the
    // parent of the information box.
    CQuantGuiGroup(QComboBox* cbRaster, QComboBox* cbRest0, QAbstractButton* chkTriplet, QWidget* parent);

    // Shows the value; emits si_quantChanged when it differs from the value
    // shown before.
    void setQuant(const CQuantSettings& quant);
    const CQuantSettings& quant() const { return m_quant; }

signals:
    void si_quantChanged(const CQuantSettings& quant);

private slots:
    void on_rasterChanged();
    void on_rest0Changed();
    void on_tripletChanged();

private:
    void showQuant();
    void readQuant();
    void checkRest();

    QWidget* m_parent;
    QComboBox* m_cbRaster;
    QComboBox* m_cbRest0;
    QAbstractButton* m_chkTriplet;
    CQuantSettings m_quant;
};

// Carried by the quantisation signals.
Q_DECLARE_METATYPE(CQuantSettings)
