#include "core/VoiceExtractionViewSteps.h"

void voiceExtractionLayoutPages(ZoreduvDoc*, bool)
{
}
