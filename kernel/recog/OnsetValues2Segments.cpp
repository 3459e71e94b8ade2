#include "recog/OnsetValues2.h"

#include "backgrwork/CBackgrWorkProt.h"

// Placeholder until the onset computation is built: the segment data stays
// empty (no segments) for the record's instrument and pitch counts. The onset
// computation replaces this file with the real segment computation.
bool OnsetValues2::calcSegmentData(const OnsetSegmentParams& params, OnsetSegmentData& out,
                                   ToneAreaData* helpValues, CBackgrWorkProt* progress)
{
    Q_UNUSED(params);
    Q_UNUSED(helpValues);
    out.reset(instrCount, pitchCount);
    if (progress)
        return progress->setProgress(1.0);
    return true;
}
