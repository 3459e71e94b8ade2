#pragma once

#include <QVariant>

class Score;

// The 64 x 64 preview of the picture that embedded-file entry `entry` of the
// score holds; none while there is no picture.
QVariant zrdXmlModelPicturePreview(const Score* score, int entry);
