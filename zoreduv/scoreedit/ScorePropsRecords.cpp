// The out-of-line special members of the property records.
#include "scoreedit/ScorePropsHarmony.h"
#include "scoreedit/ScorePropsInfo.h"
#include "scoreedit/ScorePropsLyrics.h"
#include "scoreedit/ScorePropsVoice.h"
#include "scoreedit/ScoreStructureParams.h"

// T must declare these six members in its class without bodies. A record that defaults them in its
// header, such as ScorePropsInfoStatistics, would have them defined twice.
#define ZRD_PROPS_RECORD_MEMBERS(T)                 \
    T::T() = default;                               \
    T::T(const T& other) = default;                 \
    T::T(T&& other) = default;                      \
    T& T::operator=(const T& other) = default;      \
    T& T::operator=(T&& other) = default;           \
    T::~T() = default;

// A new record with out-of-line members needs its header included above and a line here, or code
// that uses those members fails to link.
ZRD_PROPS_RECORD_MEMBERS(ScorePropsVoice)
ZRD_PROPS_RECORD_MEMBERS(ScorePropsLyrics)
ZRD_PROPS_RECORD_MEMBERS(ScorePropsHarmony)
ZRD_PROPS_RECORD_MEMBERS(ScorePropsInfoVoices)
ZRD_PROPS_RECORD_MEMBERS(ScorePropsInfo)
ZRD_PROPS_RECORD_MEMBERS(InsertStaveParams)
ZRD_PROPS_RECORD_MEMBERS(InsertVoiceParams)
