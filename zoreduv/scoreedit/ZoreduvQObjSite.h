#pragma once

#include "api/Zoreduv.h"
#include "base/ClavAlteration.h"
#include "base/ScoreSoundChord.h"
#include "zoreduv_global.h"

#include <QObject>
#include <QString>

class QGraphicsScene;
class ZoreduvDoc;

// The library's messenger to its host: one object per library instance,
// handed out by Zoreduv::qobj. It holds no state; the library's setters and
// services decide when a signal goes out. The declaration order of the
// signals is part of the interface (hosts may connect by index).
class ZOREDUV_EXPORT ZoreduvQObjSite : public QObject
{
    Q_OBJECT

public:
    ZoreduvQObjSite();
    ~ZoreduvQObjSite() override;

signals:
    void si_docCreated(ZoreduvDoc* pScoreDoc, QString sFilename);
    void si_docCloseRequest(ZoreduvDoc* pScoreDoc);
    void si_keyboardStateChanged();
    void si_keyboardShiftChanged(int nShift);
    void si_chordModeChanged(bool bOn);
    void si_mouseModeChanged(bool bOn);
    void si_tinkleModeChanged(bool bOn);
    void si_keyboardMessageChanged(QString sMsg);
    void si_clavAlterationChanged(ClavAlteration clavAlt);
    void si_playChord(ScoreSoundChord chord, int nTimeMs, Zoreduv::PlayChordReason reason);
    void si_stopChord();
    void si_midiOutCmd(int cmd, int val1, int val2, int val3);
    void si_keySceneFifthsSelected(int nFifths, QGraphicsScene* pSender);
    void si_keySceneFifthsDoubleClicked(int nFifths, QGraphicsScene* pSender);
};
