#include "neural/TFW_Onsets.h"

TFW_Onsets::TFW_Onsets(const TFModelLocation& location)
    : m_location(location)
{
}

TFW_Onsets::~TFW_Onsets() = default;
