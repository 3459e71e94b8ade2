/*
 * Stores and loads a score through StreamArchive over an in-memory QBuffer, one function for each
 * direction.
 */
#include "LegacyStreamSupport.h"

#include "fileformat/StreamArchive.h"
#include "scoredoc/Score.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace legacystreamsupport {

QByteArray storeScore(Score& score)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE);
        EXPECT_EQ(score.Serialize(ar), 0);
        // Flushed while the buffer still exists, and the scope ends the archive before bytes is
        // returned.
        ar.flush();
    }
    return bytes;
}

std::unique_ptr<Score> loadScore(const QByteArray& bytes)
{
    // QBuffer needs a pointer to a non-const array, so the input is copied.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    auto score = std::make_unique<Score>();
    StreamArchive ar(&buffer, StreamArchive::MODE_LOAD);
    if (score->Serialize(ar) != 0)
        return nullptr;
    return score;
}

} // namespace legacystreamsupport
