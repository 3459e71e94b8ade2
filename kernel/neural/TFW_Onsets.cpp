#include "neural/TFW_Onsets.h"

#include "recog/RecogInstrSet.h"
#include "tools/Err.h"

#include <QDebug>

TFW_Onsets::TFW_Onsets(const TFModelLocation& location)
    : m_location(location)
{
}

TFW_Onsets::~TFW_Onsets()
{
    clear();
}

void TFW_Onsets::clear()
{
    for (auto& m : onsetMatrices)
        m.reset();
    for (auto& m : onMatrices)
        m.reset();
}

bool TFW_Onsets::doRecog(ToneRecog* toneRecog, const RecogInstrSet& instrSet, CBackgrWorkProt* prot)
{
    Q_UNUSED(toneRecog);
    Q_UNUSED(prot);
    clear();
    stretchPivot = 0.1;
    if (instrSet.instrCount() != instrCount)
        ERR(QStringLiteral("TFW_Onsets::doRecog - Internal error: inconsistent instr count"));
    // The program has no network engine yet: no result, reported as a failed run.
    qDebug() << "TFW_Onsets::doRecog - no onset network engine available";
    return false;
}
