#pragma once

#include "music/CMusicKey.h"

#include <QObject>

class QComboBox;

// Binds an accidentals combo box (the tonic names of the current mode, six
// sharps down to six flats) and a major/minor combo box to one key value.
class CMusicKeyGuiGroup : public QObject
{
    Q_OBJECT
public:
    CMusicKeyGuiGroup(QComboBox* cbAccs, QComboBox* cbMajMin, QObject* parent);

    // Shows the key; emits si_keyChanged when it differs from the shown one.
    void setKey(const CMusicKey& key);
    CMusicKey key() const { return m_key; }

signals:
    void si_keyChanged(const CMusicKey& key);

public slots:
    void on_guiChanged();

private:
    void show();

    QComboBox* m_cbAccs;
    QComboBox* m_cbMajMin;
    CMusicKey m_key;
};
