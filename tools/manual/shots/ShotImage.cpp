/*
 * Reduces a picture to an indexed one by a median cut and saves it as PNG. The distinct colours
 * are counted into one sorted entry list, and boxes divide that list into adjoining ranges; each
 * box then yields one palette entry, and a hash leads every counted colour to its entry for the
 * second pass over the pixels. A box stores positions in the list, so a split may reorder entries
 * only within its own range. Saving encodes the reduced picture into a temporary file that takes
 * its final name on commit.
 */
#include "ShotImage.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QVector>

#include <algorithm>

namespace manualshots {

namespace {

struct Entry
{
    QRgb colour;
    int count;
};

int channel(QRgb c, int axis)
{
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// A box of the median cut: a range of the entries.
struct Box
{
    // First entry of the range; end is one past the last.
    int begin;
    int end;
    qint64 weight;
    int longestAxis;
    // Spread along longestAxis. As the entries are distinct colours, 0 means that the box holds a
    // single one, or none.
    int range;
};

// Without entries hi - lo is -255, so range stays 0. On equal spreads the strict comparison keeps
// the earlier axis.
Box makeBox(const QVector<Entry>& entries, int begin, int end)
{
    Box box{begin, end, 0, 0, 0};
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int i = begin; i < end; ++i) {
        box.weight += entries[i].count;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], channel(entries[i].colour, a));
            hi[a] = std::max(hi[a], channel(entries[i].colour, a));
        }
    }
    for (int a = 0; a < 3; ++a) {
        if (hi[a] - lo[a] > box.range) {
            box.range = hi[a] - lo[a];
            box.longestAxis = a;
        }
    }
    return box;
}

} // namespace

QImage palettised(const QImage& pictureIn)
{
    const QImage picture = pictureIn.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Setting the top byte gives equal colours equal keys; the lookup in the last loop must
        // form its key the same way.
        for (int x = 0; x < picture.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QVector<Entry> entries;
    entries.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        entries.append({it.key(), it.value()});
    // The same picture gives the same file: the hash's order varies from run
    // to run, the colours' order does not.
    std::sort(entries.begin(), entries.end(), [](const Entry& l, const Entry& r) { return l.colour < r.colour; });

    QVector<Box> boxes{makeBox(entries, 0, entries.size())};
    // Splits the box whose colours spread most (weighted by its pixels)
    // at the pixel median of its longest axis until there are 256.
    while (boxes.size() < 256) {
        int best = -1;
        double bestScore = 0.0;
        for (int i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            if (b.end - b.begin < 2 || b.range == 0)
                continue;
            // A spread of 100 over 10 pixels scores 100000 and goes before a spread of 10 over 500
            // pixels with 50000.
            const double score = double(b.range) * double(b.range) * double(b.weight);
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // Nothing is left to split: each colour has its own box, so the palette is exact.
        if (best < 0)
            break;
        // A copy, because boxes[best] is overwritten and append may move the array while b is
        // still in use.
        const Box b = boxes[best];
        std::stable_sort(entries.begin() + b.begin, entries.begin() + b.end, [&](const Entry& l, const Entry& r) {
            return channel(l.colour, b.longestAxis) < channel(r.colour, b.longestAxis);
        });
        qint64 sum = 0;
        int cut = b.begin + 1;
        // Stopping before the last entry keeps the right part non-empty: counts 1, 1, 6 never
        // reach half of 8 in the loop, and the cut falls before the 6.
        for (int i = b.begin; i < b.end - 1; ++i) {
            sum += entries[i].count;
            cut = i + 1;
            if (2 * sum >= b.weight)
                break;
        }
        boxes[best] = makeBox(entries, b.begin, cut);
        boxes.append(makeBox(entries, cut, b.end));
    }

    QVector<QRgb> palette;
    QHash<QRgb, int> index;
    for (const Box& b : boxes) {
        double r = 0.0;
        double g = 0.0;
        double bl = 0.0;
        for (int i = b.begin; i < b.end; ++i) {
            r += double(qRed(entries[i].colour)) * entries[i].count;
            g += double(qGreen(entries[i].colour)) * entries[i].count;
            bl += double(qBlue(entries[i].colour)) * entries[i].count;
        }
        // An empty picture leaves one box of weight 0; the divisor 1 avoids 0/0.
        const double w = double(std::max<qint64>(1, b.weight));
        // The loop above stops at 256 boxes, so the index is at most 255 and fits the uchar
        // pixels.
        const int at = palette.size();
        palette.append(qRgb(int(r / w + 0.5), int(g / w + 0.5), int(bl / w + 0.5)));
        for (int i = b.begin; i < b.end; ++i)
            index.insert(entries[i].colour, at);
    }

    QImage out(picture.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* target = out.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            target[x] = uchar(index.value(line[x] | 0xff000000u));
    }
    return out;
}

// error must not be null; it is set only on failure.
bool savePicture(const QImage& picture, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // Quality 0 asks Qt for strong compression; PNG loses no pixel data by it.
    if (!palettised(picture).save(&file, "PNG", 0)) {
        *error = QStringLiteral("cannot encode %1").arg(path);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace manualshots
