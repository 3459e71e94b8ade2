#include "layout/ZoreduvGallery.h"

ZoreduvGallery::ZoreduvGallery(Score* score)
    : m_score(score)
{
}

ZoreduvGallery::~ZoreduvGallery() = default;
