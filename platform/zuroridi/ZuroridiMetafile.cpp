/*
 * Turns the bytes of a WMF or EMF file into a QPicture in scene units of 1/100 mm. convertMetafile
 * picks a reader from the first four bytes; the reader works out the frame, walks the records in
 * file order and calls a Player, which holds the device state and draws through a QPainter. Shapes
 * are mapped with the state in force when their record is played, so the order of records matters.
 * Work is counted along the way, and a file without its end record, marked bad or over the budget
 * gives null instead of part of a picture.
 */
#include "ZuroridiMetafile.h"

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>
}

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace Zuroridi {

namespace {

// Bounds on what one file may make us do.
constexpr qint64 kWorkBudget = 20000000;     // points, rectangles and path elements handled
// Each saved level is a full copy of DcState, clip path included, so the depth decides how much
// memory nesting can take. Player::save() marks the file bad beyond it.
constexpr int kMaxSavedStates = 1024;        // nested SaveDC
// Further rectangles are dropped, and the region is built from the first 4096.
constexpr quint32 kMaxRegionRects = 4096;    // rectangles taken from one region
constexpr int kMaxClipElements = 20000;      // path elements combined exactly into a clip
// Checked together with the side limit, since 32768 by 32768 alone would allow 1024 * 1024 * 1024
// pixels.
constexpr qint64 kMaxImagePixels = 16 * 1024 * 1024;
constexpr int kMaxImageSide = 32768;
// Counts distinct object numbers; EmfReader::store() still lets an existing number be replaced
// once the table is full.
constexpr std::size_t kMaxEmfObjects = 65536;
constexpr int kMaxDashEntries = 16;
// Largest natural size accepted (10 m in scene units) and the size that a
// plain WMF without a frame of its own is brought down to at most (50 cm).
constexpr double kMaxSceneSize = 1000000.0;
constexpr double kMaxGuessedSceneSize = 50000.0;
// Coordinates are taken as finite values of at most this magnitude.
constexpr double kMaxCoordinate = 1e9;

// A WMF that starts with this value has a 22-byte header with its frame and units per inch before
// the ordinary metafile header.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;

// Bounded little-endian reads from one record (or the whole file): a read
// outside answers 0.
class Bytes {
public:
    // Keeps the pointer without copying, so the data must outlive this object and each view of a
    // record made from it.
    Bytes(const uchar* data, quint64 size) : m_data(data), m_size(size) {}
    // Compares by subtraction because offset + length could wrap. With a size of 100, offset 90
    // and length 20 fail since 20 > 100 - 90.
    bool has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }
    quint64 size() const { return m_size; }
    // Does no check of its own: call has() for the whole range before reading through the pointer.
    const uchar* at(quint64 offset) const { return m_data + offset; }
    template <typename T> T get(quint64 offset) const
    {
        T value{};
        // Copied with memcpy because fields of a record need not be aligned for their type.
        if (has(offset, sizeof(T)))
            std::memcpy(&value, m_data + offset, sizeof(T));
        return value;
    }
    qint32 i32(quint64 o) const { return get<qint32>(o); }
    quint32 u32(quint64 o) const { return get<quint32>(o); }
    qint16 i16(quint64 o) const { return get<qint16>(o); }
    quint16 u16(quint64 o) const { return get<quint16>(o); }
    quint8 u8(quint64 o) const { return get<quint8>(o); }
    float f32(quint64 o) const { return get<float>(o); }

private:
    const uchar* m_data;
    quint64 m_size;
};

// Brings a number from the file into the range that the mapping arithmetic expects: NaN and
// infinities become 0, and the rest is clamped to plus or minus 1e9.
double finite(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::max(-kMaxCoordinate, std::min(kMaxCoordinate, v));
}

// Red is in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is ignored.
QColor colorRef(quint32 v)
{
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// A device-independent bitmap (header with colour table, then the pixels)
// as an image; null when the sizes are out of bounds or the data is short.
QImage dibImage(const uchar* info, quint32 infoSize, const uchar* bits, quint32 bitsSize)
{
    const Bytes header(info, infoSize);
    if (infoSize < 12)
        return {};
    const quint32 headerSize = header.u32(0);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitCount = 0;
    quint32 compression = U_BI_RGB;
    // The 12-byte header has 16-bit sizes; headers of 40 bytes and more have 32-bit signed ones
    // and a compression field. Lengths between the two are refused.
    if (headerSize == 12) {
        width = header.u16(4);
        height = header.u16(6);
        bitCount = header.u16(10);
    } else if (headerSize >= 40 && headerSize <= infoSize) {
        width = header.i32(4);
        height = header.i32(8);
        bitCount = header.u16(14);
        compression = header.u32(16);
    } else {
        return {};
    }
    // A negative height means rows stored from the top down, so the limits are tested on its
    // magnitude. The sign stays in the header for the BMP reader.
    const qint64 rows = height < 0 ? -height : height;
    // The sizes come from the file, so they are tested before a decoder can allocate memory for
    // them.
    if (width <= 0 || rows <= 0 || width > kMaxImageSide || rows > kMaxImageSide || width * rows > kMaxImagePixels)
        return {};
    if (compression == U_BI_JPEG || compression == U_BI_PNG) {
        QByteArray data(reinterpret_cast<const char*>(bits), int(bitsSize));
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        // The encoded data has its own size, which can differ from the one in the bitmap header,
        // so it goes through the same limits before it is decoded.
        if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide
            || qint64(size.width()) * size.height() > kMaxImagePixels)
            return {};
        return reader.read();
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return {};
    if (compression == U_BI_RGB || compression == U_BI_BITFIELDS) {
        // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) /
        // 32 = 8 words, so 32 bytes.
        const qint64 stride = ((width * bitCount + 31) / 32) * 4;
        // Run-length data has no fixed row length, so this comparison is made for the unpacked
        // forms alone.
        if (qint64(bitsSize) < stride * rows)
            return {};
    } else if (compression != U_BI_RLE8 && compression != U_BI_RLE4) {
        return {};
    }
    // A BMP file of the two parts, read by the image reader.
    QByteArray file;
    // A BMP file header has 14 bytes: the two letters, the total size, four zero bytes and the
    // offset of the pixels. With a plain 40-byte header and no colour table the pixels start at
    // 54.
    const quint32 offset = 14 + infoSize;
    const quint32 total = offset + bitsSize;
    file.reserve(int(total));
    file.append("BM", 2);
    const auto put32 = [&file](quint32 v) {
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xff));
    };
    put32(total);
    put32(0);
    put32(offset);
    file.append(reinterpret_cast<const char*>(info), int(infoSize));
    file.append(reinterpret_cast<const char*>(bits), int(bitsSize));
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        return {};
    return image;
}

// A packed bitmap (WMF records and pattern brushes): the header, the colour
// table and the pixels one after another.
QImage packedDibImage(const uchar* dib, quint64 size)
{
    const Bytes b(dib, size);
    if (size < 12 || size > 0x7fffffff)
        return {};
    // The pixels have no offset of their own in this form, so the length of the header and colour
    // table must be worked out before the block can be split for dibImage().
    const quint32 headerSize = b.u32(0);
    quint64 tableBytes = 0;
    if (headerSize == 12) {
        const quint32 bitCount = b.u16(10);
        // Colours take three bytes each after the short header: 8 bits per pixel give 3 * 256 =
        // 768 bytes.
        if (bitCount <= 8)
            tableBytes = 3ull << bitCount;
    } else if (headerSize >= 40) {
        const quint32 bitCount = b.u16(14);
        const quint32 compression = b.u32(16);
        quint64 colours = b.u32(32);
        // A count of 0 stands for the full table at up to 8 bits per pixel: 4 bits give 16 colours
        // of 4 bytes, so 64 bytes.
        if (colours == 0 && bitCount <= 8)
            colours = 1ull << bitCount;
        if (colours > 256)
            return {};
        tableBytes = colours * 4;
        // With bit fields, three 4-byte colour masks follow the 40-byte header and must be skipped
        // as well.
        if (compression == U_BI_BITFIELDS && headerSize == 40)
            tableBytes += 12;
    } else {
        return {};
    }
    // Added in 64 bits, so a huge header size from the file cannot wrap round and pass the
    // comparison below.
    const quint64 infoSize = headerSize + tableBytes;
    if (infoSize > size)
        return {};
    return dibImage(dib, quint32(infoSize), dib + infoSize, quint32(size - infoSize));
}

// One drawing object of either format, with the fields of each kind side by side; kind tells which
// of them count. Objects are copied by value when selected into DcState, so deleting or replacing
// one in a reader's table leaves the selected copy as it was. Kind None also marks an empty WMF
// slot.
struct GdiObject {
    enum Kind { None, Pen, Brush, Font, Other };
    Kind kind = None;
    // pen and brush
    quint32 style = 0;
    // A width of 0 or less is drawn as the thinnest line, see Player::pen().
    double width = 0; // pen width, logical units
    QColor color = Qt::black;
    quint32 hatch = 0;
    QImage pattern;
    // Lengths of dashes and gaps in multiples of the pen width, as QPen expects them.
    QVector<qreal> dashes;
    // font
    double height = 0;
    double escapement = 0; // tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QString face;
};

// Sets the fields a pen needs; dashes stay empty and are filled in by the extended pen record of
// EMF.
GdiObject makePen(quint32 style, double width, QColor color)
{
    GdiObject o;
    o.kind = GdiObject::Pen;
    o.style = style;
    o.width = width;
    o.color = color;
    return o;
}

// The pattern image is left null here. A pattern style whose image stays null is painted gray by
// Player::brush().
GdiObject makeBrush(quint32 style, QColor color, quint32 hatch = 0)
{
    GdiObject o;
    o.kind = GdiObject::Brush;
    o.style = style;
    o.color = color;
    o.hatch = hatch;
    return o;
}

// The part of the device context that SaveDC and RestoreDC copy as a whole. The path being
// recorded is kept in Player instead, so restoring a state does not touch it.
struct DcState {
    int mapMode = U_MM_TEXT;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QPointF viewportExt{1, 1};
    // These two flags tell a value set by the file from the default of 1, which pageTransform()
    // needs for WMF files.
    bool windowExtSet = false;
    bool viewportSet = false;
    QTransform world;
    GdiObject pen = makePen(U_PS_SOLID, 0, Qt::black);
    GdiObject brush = makeBrush(U_BS_SOLID, Qt::white);
    GdiObject font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = U_OPAQUE;
    quint32 textAlign = 0;
    int fillMode = U_ALTERNATE;
    int arcDirection = U_AD_COUNTERCLOCKWISE;
    double miterLimit = 10;
    // Kept in logical coordinates and mapped when used, so a change of mapping between two records
    // moves the point on the picture.
    QPointF current{0, 0}; // logical
    // An empty clip path hides everything, so the absence of a clip needs a flag of its own.
    bool hasClip = false;
    QPainterPath clip; // picture coordinates
};

// Plays the drawing records of either format onto a painter whose
// coordinates are those of the picture (scene units). The painter keeps the
// identity transform outside text: every shape is mapped here from logical
// coordinates, so that a clip stays where it was set whatever the mapping
// does after it.
class Player {
public:
    // deviceToPicture scales device units to scene units, and devicePerMm serves the metric map
    // modes and the default font size. The painter is held by reference and must stay active as
    // long as records are played.
    Player(QPainter& painter, const QTransform& deviceToPicture, double devicePerMm, const QRectF& frame)
        : m_painter(painter), m_deviceToPicture(deviceToPicture), m_devicePerMm(devicePerMm), m_frame(frame)
    {
        // The default font has an empty face and height 0, for which text() puts in a sans serif
        // face at 12 points.
        dc.font.kind = GdiObject::Font;
    }

    // Open to the readers, which set mapping, colours and objects directly. The clip is different:
    // a change to it must be followed by applyClip(), or the painter goes on with the old one.
    DcState dc;
    // Whether the window maps onto the frame while no viewport was set (WMF).
    bool windowToFrame = false;
    // The WMF frame in device units, used as the viewport as long as the file has set none.
    QRectF frameInDevice;

    // Set when the file proves malformed or hostile: the conversion then
    // answers null.
    bool bad = false;

    // Adds to the running total and tells whether work may go on. A call costs at least 1, so the
    // total grows with each one; once it passes the budget it stays there, and the readers see
    // that through exhausted().
    bool spend(qint64 units)
    {
        m_work += std::max<qint64>(units, 1);
        return m_work <= kWorkBudget;
    }
    bool exhausted() const { return m_work > kWorkBudget; }

    // Builds the step from logical to device units: x' = (x - windowOrg.x) * sx + viewportOrg.x,
    // and the same for y. The metric modes take their scale from the device resolution, the others
    // from the ratio of viewport to window.
    QTransform pageTransform() const
    {
        QPointF wExt = dc.windowExt;
        QPointF vExt = dc.viewportExt;
        QPointF vOrg = dc.viewportOrg;
        double sx = 1;
        double sy = 1;
        const double unit = m_devicePerMm; // device units per millimetre
        switch (dc.mapMode) {
        // One unit is 0.1 mm here. The negative sy turns the upward y axis of the metric modes
        // into the downward one of the device.
        case U_MM_LOMETRIC: sx = unit * 0.1; sy = -sx; break;
        case U_MM_HIMETRIC: sx = unit * 0.01; sy = -sx; break;
        case U_MM_LOENGLISH: sx = unit * 0.254; sy = -sx; break;
        case U_MM_HIENGLISH: sx = unit * 0.0254; sy = -sx; break;
        // A twip is 1/1440 inch, so 1440 of them cover 25.4 mm.
        case U_MM_TWIPS: sx = unit * 25.4 / 1440.0; sy = -sx; break;
        case U_MM_ISOTROPIC:
        case U_MM_ANISOTROPIC:
        default:
            // Text mode is one to one in EMF. In WMF it goes on to the window ratio below, so that
            // the window still fills the frame.
            if (dc.mapMode == U_MM_TEXT && !windowToFrame) {
                sx = sy = 1;
                break;
            }
            if (windowToFrame && !dc.viewportSet) {
                // With neither window extent nor viewport known there is no ratio to take, and the
                // scale stays 1.
                if (!dc.windowExtSet)
                    break;
                // The window is stretched over the whole frame: a window 1000 wide on a frame 2000
                // wide gives sx = 2.
                vOrg = frameInDevice.topLeft();
                vExt = QPointF(frameInDevice.width(), frameInDevice.height());
            }
            sx = wExt.x() != 0 ? vExt.x() / wExt.x() : 1;
            sy = wExt.y() != 0 ? vExt.y() / wExt.y() : 1;
            if (dc.mapMode == U_MM_ISOTROPIC) {
                // Both axes take the smaller magnitude and keep their own sign: 2 and -3 become 2
                // and -2.
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        }
        // A zero or non-finite factor would collapse shapes or spoil the matrix, so both axes fall
        // back to 1.
        if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0)
            sx = sy = 1;
        return QTransform(sx, 0, 0, sy, finite(vOrg.x() - dc.windowOrg.x() * sx), finite(vOrg.y() - dc.windowOrg.y() * sy));
    }

    // Qt multiplies row vectors, so the leftmost matrix acts first: world, then page, then device
    // to picture. Swapping the factors changes the result.
    QTransform toPicture() const { return dc.world * pageTransform() * m_deviceToPicture; }
    QTransform deviceToPicture() const { return m_deviceToPicture; }

    // One factor for lengths without a direction, such as pen widths: the root of the area scale.
    // Scales of 2 and 8 give 4.
    static double linearScale(const QTransform& t)
    {
        const double det = std::fabs(t.m11() * t.m22() - t.m12() * t.m21());
        return std::sqrt(det);
    }

    // --- drawing -------------------------------------------------------

    QPen pen() const
    {
        const GdiObject& g = dc.pen;
        const quint32 kind = g.style & U_PS_STYLE_MASK;
        if (kind == U_PS_NULL || g.kind != GdiObject::Pen)
            return Qt::NoPen;
        QPen p(g.color);
        const double onePixel = linearScale(m_deviceToPicture);
        const double width = g.width * linearScale(toPicture());
        // Widths below one device unit become 0, which Qt draws as a line one pixel wide at any
        // scale.
        if (g.width <= 0 || !std::isfinite(width) || width < onePixel) {
            p.setWidth(0);
        } else {
            // The cap of about four times the longer frame side keeps a huge scale from producing
            // an unbounded stroke.
            p.setWidthF(std::min(width, 4 * std::max(m_frame.width(), m_frame.height()) + 1));
        }
        switch (kind) {
        case U_PS_DASH: p.setStyle(Qt::DashLine); break;
        case U_PS_DOT:
        case U_PS_ALTERNATE: p.setStyle(Qt::DotLine); break;
        case U_PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
        case U_PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
        case U_PS_USERSTYLE:
            if (!g.dashes.isEmpty())
                p.setDashPattern(g.dashes);
            break;
        default: break;
        }
        // End caps and joins are read from the style of geometric pens; the others get round ones.
        if ((g.style & U_PS_TYPE_MASK) == U_PS_GEOMETRIC) {
            switch (g.style & U_PS_ENDCAP_MASK) {
            case U_PS_ENDCAP_SQUARE: p.setCapStyle(Qt::SquareCap); break;
            case U_PS_ENDCAP_FLAT: p.setCapStyle(Qt::FlatCap); break;
            default: p.setCapStyle(Qt::RoundCap); break;
            }
            switch (g.style & U_PS_JOIN_MASK) {
            case U_PS_JOIN_BEVEL: p.setJoinStyle(Qt::BevelJoin); break;
            case U_PS_JOIN_MITER: p.setJoinStyle(Qt::MiterJoin); break;
            default: p.setJoinStyle(Qt::RoundJoin); break;
            }
        } else {
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
        }
        p.setMiterLimit(std::max(1.0, std::min(dc.miterLimit, 100.0)));
        return p;
    }

    // Built at each use from the selected object. A pattern brush without a readable image gives
    // plain gray, so the shape stays visible.
    QBrush brush() const
    {
        const GdiObject& g = dc.brush;
        if (g.kind != GdiObject::Brush)
            return Qt::NoBrush;
        switch (g.style) {
        case U_BS_SOLID: return QBrush(g.color);
        case U_BS_NULL: return Qt::NoBrush;
        case U_BS_HATCHED: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            // The hatch number indexes the table directly, so the order of its entries matters; 6
            // and above give a solid fill.
            return QBrush(g.color, g.hatch < 6 ? hatches[g.hatch] : Qt::SolidPattern);
        }
        default:
            if (!g.pattern.isNull())
                return QBrush(g.pattern);
            return QBrush(Qt::gray);
        }
    }

    // Draws a closed or open shape given in picture coordinates.
    void paint(QPainterPath shape, bool fill, bool stroke)
    {
        if (!spend(shape.elementCount()))
            return;
        shape.setFillRule(dc.fillMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        const QBrush b = fill ? brush() : QBrush(Qt::NoBrush);
        const QPen p = stroke ? pen() : QPen(Qt::NoPen);
        if (b.style() == Qt::NoBrush && p.style() == Qt::NoPen)
            return;
        // Qt leaves the gaps of a hatch transparent, so in opaque mode the background colour is
        // laid under it first.
        if (fill && b.style() >= Qt::HorPattern && b.style() <= Qt::DiagCrossPattern && dc.bkMode == U_OPAQUE)
            m_painter.fillPath(shape, dc.bkColor);
        m_painter.setPen(p);
        m_painter.setBrush(b);
        m_painter.drawPath(shape);
    }

    // A closed shape in logical coordinates: drawn, or added to the path
    // being recorded.
    void shape(const QPainterPath& logical, bool fill = true, bool stroke = true)
    {
        // Mapped before it is recorded, so a path can gather figures made under different
        // mappings.
        const QPainterPath mapped = toPicture().map(logical);
        if (m_inPath) {
            if (!spend(mapped.elementCount()))
                return;
            // While a path is recorded, fill and stroke are left aside; the later path record
            // decides about them.
            m_path.addPath(mapped);
            return;
        }
        paint(mapped, fill, stroke);
    }

    // Open figures continuing from the current position.
    void lineTo(const QPointF& to)
    {
        const QTransform t = toPicture();
        if (m_inPath) {
            // A line may be the first record after the path was begun, without a move, so the
            // figure must first get its start at the current position.
            ensurePathStart();
            m_path.lineTo(t.map(to));
        } else {
            QPainterPath line(t.map(dc.current));
            line.lineTo(t.map(to));
            paint(line, false, true);
        }
        dc.current = to;
    }

    void moveTo(const QPointF& to)
    {
        dc.current = to;
        if (m_inPath)
            m_path.moveTo(toPicture().map(to));
        // Inside a path the move has just given the figure its start. Outside, the flag is
        // cleared.
        m_pathOpen = m_inPath;
    }

    void polylineTo(const std::vector<QPointF>& points)
    {
        if (points.empty())
            return;
        // The mapping cannot change within one record, so it is worked out once for the points.
        const QTransform t = toPicture();
        QPainterPath line(t.map(dc.current));
        if (m_inPath)
            ensurePathStart();
        for (const QPointF& p : points) {
            if (m_inPath)
                m_path.lineTo(t.map(p));
            else
                line.lineTo(t.map(p));
        }
        // The current position moves to the last point whether the line was drawn or recorded.
        dc.current = points.back();
        if (!m_inPath)
            paint(line, false, true);
    }

    void bezierTo(const std::vector<QPointF>& points)
    {
        const QTransform t = toPicture();
        QPainterPath curve(t.map(dc.current));
        if (m_inPath)
            ensurePathStart();
        QPainterPath& target = m_inPath ? m_path : curve;
        // Takes whole groups of three points, two controls and an end: 7 points give two curves
        // and the last point is ignored.
        for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
            target.cubicTo(t.map(points[i]), t.map(points[i + 1]), t.map(points[i + 2]));
            dc.current = points[i + 2];
        }
        if (!m_inPath)
            paint(curve, false, true);
    }

    // Starts at its own first point and leaves the current position alone, unlike polylineTo(). A
    // closed one is filled as well as stroked.
    void polyline(const std::vector<QPointF>& points, bool closed)
    {
        if (points.empty())
            return;
        QPainterPath logical(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            logical.lineTo(points[i]);
        if (closed)
            logical.closeSubpath();
        if (m_inPath) {
            shape(logical);
            return;
        }
        paint(toPicture().map(logical), closed, true);
    }

    void bezier(const std::vector<QPointF>& points)
    {
        if (points.empty())
            return;
        QPainterPath logical(points[0]);
        // The first point is the start, then each curve takes three: 7 points give two curves,
        // from i = 1 and i = 4.
        for (std::size_t i = 1; i + 2 < points.size(); i += 3)
            logical.cubicTo(points[i], points[i + 1], points[i + 2]);
        if (m_inPath)
            shape(logical);
        else
            paint(toPicture().map(logical), false, true);
    }

    // Arcs, chords and pies of the ellipse in box from the radial through
    // start to the one through end, in the arc direction.
    enum ArcKind { ArcOnly, Chord, Pie, ArcTo };
    void arc(QRectF box, const QPointF& start, const QPointF& end, ArcKind kind)
    {
        box = box.normalized();
        const QPointF c = box.center();
        // The angles of the radials as the path's ellipse parameter.
        const double rx = std::max(box.width() / 2, 1e-9);
        const double ry = std::max(box.height() / 2, 1e-9);
        // Dividing by the radii gives the parameter angle that arcTo() expects, and the minus
        // turns the downward y into Qt's counter-clockwise angles. In a box of 200 by 100 centred
        // on (100, 50), a start at (200, 50) gives 0 and an end at (100, 0) gives 90 degrees.
        const double a0 = std::atan2(-(start.y() - c.y()) / ry, (start.x() - c.x()) / rx) * 180.0 / M_PI;
        const double a1 = std::atan2(-(end.y() - c.y()) / ry, (end.x() - c.x()) / rx) * 180.0 / M_PI;
        double sweep = a1 - a0;
        // Counter-clockwise as it shows on the device; a mapping that
        // mirrors one axis mirrors the sense.
        const QTransform t = pageTransform();
        const bool mirrored = (t.m11() * t.m22() - t.m12() * t.m21()) < 0;
        bool ccw = dc.arcDirection != U_AD_CLOCKWISE;
        if (mirrored)
            ccw = !ccw;
        // The sweep is brought to the sign of the direction: from 0 to 90 degrees it is 90
        // counter-clockwise and -270 clockwise. Equal radials give 360 or -360, a whole ellipse.
        if (ccw) {
            while (sweep <= 0)
                sweep += 360;
        } else {
            while (sweep >= 0)
                sweep -= 360;
        }
        QPainterPath logical;
        if (kind == Pie) {
            logical.moveTo(c);
            logical.arcTo(box, a0, sweep);
            logical.closeSubpath();
            shape(logical);
        } else if (kind == Chord) {
            logical.arcMoveTo(box, a0);
            logical.arcTo(box, a0, sweep);
            logical.closeSubpath();
            shape(logical);
        } else if (kind == ArcTo) {
            QPainterPath probe;
            probe.arcMoveTo(box, a0);
            // The arc is joined to the current position by a straight line. The probe path serves
            // just to find the point where the arc starts.
            lineTo(probe.currentPosition());
            logical.arcMoveTo(box, a0);
            logical.arcTo(box, a0, sweep);
            const QTransform m = toPicture();
            if (m_inPath) {
                ensurePathStart();
                // connectPath() goes on with the open figure, where addPath() would start a new
                // one.
                m_path.connectPath(m.map(logical));
            } else {
                paint(m.map(logical), false, true);
            }
            // Of the four kinds this one moves the current position, to the end of the arc.
            dc.current = logical.currentPosition();
        } else {
            logical.arcMoveTo(box, a0);
            logical.arcTo(box, a0, sweep);
            if (m_inPath) {
                m_path.addPath(toPicture().map(logical));
                return;
            }
            paint(toPicture().map(logical), false, true);
        }
    }

    // Draws the source part of the picture, in its pixels, into a rectangle given in logical
    // units. Nothing is drawn while a path is being recorded.
    void image(const QImage& picture, const QPointF& dest, const QPointF& destSize, QRectF source)
    {
        if (picture.isNull() || m_inPath)
            return;
        if (!spend(picture.width() / 64 + 1))
            return;
        const QTransform t = toPicture();
        const QPointF a = t.map(dest);
        const QPointF b = t.map(dest + destSize);
        QImage shown = picture;
        // A negative size or a mirrored axis swaps the mapped corners. The target is normalized
        // below, so the flip has to be made in the pixels: corners at x = 100 and x = 50 give a
        // target from 50 to 100 and an image mirrored left to right.
        if (b.x() < a.x() || b.y() < a.y())
            shown = picture.mirrored(b.x() < a.x(), b.y() < a.y());
        source = source.normalized().intersected(QRectF(shown.rect()));
        // A source rectangle that misses the image stands for the whole of it.
        if (source.isEmpty())
            source = QRectF(shown.rect());
        const QRectF target = QRectF(a, b).normalized();
        if (target.isEmpty())
            return;
        m_painter.drawImage(target, shown, source);
    }

    // Fills without an outline and with the brush passed in, not the selected one; it serves
    // single pixels, blits without a bitmap and text backgrounds. The rectangle is mapped as a
    // path so that a rotated mapping rotates it too.
    void fillRectangle(const QRectF& logical, const QBrush& with)
    {
        if (m_inPath)
            return;
        QPainterPath area;
        area.addRect(logical.normalized());
        const QPainterPath mapped = toPicture().map(area);
        m_painter.fillPath(mapped, with);
    }

    // Draws one run of text at the reference point, or at the current position when the alignment
    // asks for that. opaque, when given, is a rectangle in logical units to be filled behind the
    // text.
    void text(QPointF reference, const QString& text, const QRectF* opaque)
    {
        if (text.isEmpty() || m_inPath)
            return;
        if (!spend(text.size()))
            return;
        const QTransform t = toPicture();
        // The background must be laid down before the letters, or it would cover them.
        if (opaque)
            fillRectangle(*opaque, dc.bkColor);
        if (dc.textAlign & U_TA_UPDATECP)
            reference = dc.current;
        const QPointF at = t.map(reference);
        // The length on the picture of one logical unit along y, which also holds under rotation.
        const double scaleY = std::hypot(t.m21(), t.m22());
        const GdiObject& f = dc.font;
        // The sign of the height is dropped and its magnitude is taken as the pixel size of the
        // font.
        double em = std::fabs(f.height);
        // Height 0 asks for a default of 12 points: at 96 device units per inch that is 12 * 96 /
        // 72 = 16 units, divided by the page scale to get back to logical ones.
        if (em == 0)
            em = 12 * m_devicePerMm * 25.4 / 72.0 / std::max(1e-9, linearScale(pageTransform()));
        const double pixels = em * scaleY;
        // Sizes below one unit or beyond a million are skipped instead of being handed to the font
        // engine.
        if (!std::isfinite(pixels) || pixels < 1 || pixels > 1e6)
            return;
        QFont font(f.face.isEmpty() ? QStringLiteral("Sans Serif") : f.face);
        font.setPixelSize(int(std::lround(pixels)));
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setStrikeOut(f.strike);
        if (f.weight >= 600)
            font.setWeight(QFont::Bold);
        else if (f.weight > 0 && f.weight <= 300)
            font.setWeight(QFont::Light);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        double dx = 0;
        // The centre value contains the bit of the right value, so it must be compared as a whole
        // and tested first. The baseline and bottom values below are related in the same way.
        if ((dc.textAlign & U_TA_CENTER) == U_TA_CENTER)
            dx = -width / 2;
        else if (dc.textAlign & U_TA_RIGHT)
            dx = -width;
        // drawText() places the baseline, so text aligned by its top is moved down by the ascent.
        double dy = metrics.ascent();
        if ((dc.textAlign & U_TA_BASELINE) == U_TA_BASELINE)
            dy = 0;
        else if (dc.textAlign & U_TA_BOTTOM)
            dy = -metrics.descent();
        m_painter.save();
        m_painter.translate(at);
        // Escapement runs counter-clockwise in tenths of a degree while Qt rotates clockwise: 900
        // gives -90 and the text runs upwards.
        m_painter.rotate(-f.escapement / 10.0);
        // With a rectangle from the record the background is already filled, so the text's own box
        // is painted just without one.
        if (dc.bkMode == U_OPAQUE && !opaque)
            m_painter.fillRect(QRectF(dx, dy - metrics.ascent(), width, metrics.height()), dc.bkColor);
        m_painter.setFont(font);
        m_painter.setPen(dc.textColor);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawText(QPointF(dx, dy), text);
        // Brings back the identity transform on which the other drawing calls and the clip rely.
        m_painter.restore();
        if (dc.textAlign & U_TA_UPDATECP) {
            bool invertible = false;
            const QTransform back = t.inverted(&invertible);
            if (invertible) {
                // The run's width is laid along the rotated baseline in picture units and mapped
                // back to logical ones, so the next run starts where this one ended.
                const double angle = -f.escapement / 10.0 * M_PI / 180.0;
                const QPointF advance(width * std::cos(angle), width * std::sin(angle));
                dc.current = back.map(at + advance);
            }
        }
    }

    // --- paths -----------------------------------------------------------

    void beginPath()
    {
        m_inPath = true;
        m_pathOpen = false;
        m_path = QPainterPath();
    }
    // Stops recording but keeps m_path, which waits for a fill, stroke or clip record. Shapes that
    // come in between are drawn directly again.
    void endPath() { m_inPath = false; }
    void abortPath()
    {
        m_inPath = false;
        m_path = QPainterPath();
    }
    void closeFigure()
    {
        if (m_inPath)
            m_path.closeSubpath();
    }
    void drawPath(bool fill, bool stroke)
    {
        m_inPath = false;
        if (fill) {
            // A path that is filled is closed.
            QPainterPath closed;
            // The fill works on a copy made of closed polygons. The stroke below uses the path as
            // recorded, so its open figures stay open.
            for (const QPolygonF& polygon : m_path.toSubpathPolygons()) {
                if (!spend(polygon.size()))
                    break;
                closed.addPolygon(polygon);
                closed.closeSubpath();
            }
            paint(closed, true, false);
        }
        // The outline comes after the fill, which would otherwise cover its inner half.
        if (stroke)
            paint(m_path, false, true);
        // Drawing uses the path up: a second fill or stroke record finds it empty.
        m_path = QPainterPath();
    }
    // Uses the recorded path up as a clip area. It was mapped while recording, so it is already in
    // picture coordinates.
    void clipToPath(int mode)
    {
        m_inPath = false;
        combineClip(m_path, mode);
        m_path = QPainterPath();
    }

    // --- clipping --------------------------------------------------------

    QPainterPath everything() const
    {
        QPainterPath all;
        const QRectF margin = m_frame.adjusted(-m_frame.width(), -m_frame.height(), m_frame.width(), m_frame.height());
        all.addRect(margin);
        return all;
    }

    // Joins an area in picture coordinates with the clip in the state and passes the result to the
    // painter. Copy replaces the old clip without looking at it; the other modes start from that
    // clip, or from everything() when there is none.
    void combineClip(QPainterPath area, int mode)
    {
        area.setFillRule(Qt::WindingFill);
        if (mode == U_RGN_COPY) {
            dc.clip = area;
            dc.hasClip = true;
            applyClip();
            return;
        }
        QPainterPath base = dc.hasClip ? dc.clip : everything();
        // Over the budget the clip is left as it was, which does no harm because the reader then
        // discards the picture.
        if (!spend(base.elementCount() + area.elementCount()))
            return;
        // Exact combination only of paths of a bounded size; larger ones
        // are combined by their bounding rectangles.
        if (base.elementCount() > kMaxClipElements) {
            QPainterPath box;
            box.addRect(base.boundingRect());
            base = box;
        }
        if (area.elementCount() > kMaxClipElements) {
            QPainterPath box;
            box.addRect(area.boundingRect());
            area = box;
        }
        switch (mode) {
        case U_RGN_AND: base = base.intersected(area); break;
        case U_RGN_OR: base = base.united(area); break;
        // What lies in exactly one of the two: the old clip without the area, joined with the area
        // without the old clip.
        case U_RGN_XOR: base = base.subtracted(area).united(area.subtracted(base)); break;
        case U_RGN_DIFF: base = base.subtracted(area); break;
        // An unknown mode leaves before the state is touched, so the clip stays as it was.
        default: return;
        }
        dc.clip = base;
        dc.hasClip = true;
        applyClip();
    }

    // Removes the clip altogether, which differs from setting an empty one that would hide
    // everything.
    void resetClip()
    {
        dc.hasClip = false;
        dc.clip = QPainterPath();
        applyClip();
    }

    // Brings the painter into line with the state. Must run after each change of dc.clip or
    // dc.hasClip, including the change that restore() makes.
    void applyClip()
    {
        if (dc.hasClip)
            m_painter.setClipPath(dc.clip);
        else
            m_painter.setClipping(false);
    }

    // Cuts the clip down to the rectangle, or takes the rectangle out of it. It is mapped as a
    // path, so a rotated mapping gives a rotated clip.
    void rectClip(const QRectF& logical, bool exclude)
    {
        QPainterPath area;
        area.addRect(logical.normalized());
        combineClip(toPicture().map(area), exclude ? U_RGN_DIFF : U_RGN_AND);
    }

    void offsetClip(const QPointF& logical)
    {
        if (!dc.hasClip)
            return;
        const QTransform t = toPicture();
        // Mapping two points and subtracting them cancels the translation part, leaving the offset
        // scaled and rotated into picture units.
        const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
        dc.clip.translate(d);
        applyClip();
    }

    // --- state -----------------------------------------------------------

    void save()
    {
        if (m_saved.size() < std::size_t(kMaxSavedStates))
            m_saved.push_back(dc);
        else
            bad = true;
    }

    // relative < 0: that many levels back; > 0: the level of that number.
    void restore(qint64 level)
    {
        if (m_saved.empty())
            return;
        std::size_t index;
        if (level < 0) {
            const quint64 back = quint64(-level);
            // Going back further than there are saved states is ignored and the current state
            // stays.
            if (back > m_saved.size())
                return;
            index = m_saved.size() - back;
        } else if (level > 0 && quint64(level) <= m_saved.size()) {
            index = std::size_t(level - 1);
        } else {
            return;
        }
        // Copies the chosen state, then drops it together with those saved after it. With three
        // saved, -1 takes index 2 and leaves two; level 1 takes index 0 and leaves none.
        dc = m_saved[index];
        m_saved.resize(index);
        // The painter still has the clip of the state just left, so it must be given the restored
        // one.
        applyClip();
    }

private:
    // Gives a recorded figure its start at the current position when no move came first. Without
    // it the line would start from the path's origin at (0, 0).
    void ensurePathStart()
    {
        if (!m_pathOpen) {
            m_path.moveTo(toPicture().map(dc.current));
            m_pathOpen = true;
        }
    }

    QPainter& m_painter;
    QTransform m_deviceToPicture;
    double m_devicePerMm;
    QRectF m_frame;
    std::vector<DcState> m_saved;
    // True between the begin and end records of a path; shapes then go to m_path instead of the
    // painter.
    bool m_inPath = false;
    // Whether the recorded path already has a starting point for lines and curves to go on from.
    bool m_pathOpen = false;
    QPainterPath m_path;
    qint64 m_work = 0;
};

// Keeps the order of the corners as given, so the width or height can be negative; callers that
// need a proper rectangle normalize it.
QRectF rectOf(double left, double top, double right, double bottom)
{
    return QRectF(QPointF(finite(left), finite(top)), QPointF(finite(right), finite(bottom)));
}

// A picture of the given frame (scene units), or null when it is unusable.
bool frameUsable(const QRectF& frame)
{
    return frame.isValid() && frame.width() >= 1 && frame.height() >= 1 && frame.width() <= kMaxSceneSize
           && frame.height() <= kMaxSceneSize && std::fabs(frame.left()) <= kMaxSceneSize
           && std::fabs(frame.top()) <= kMaxSceneSize;
}

// ===== EMF ===================================================================

// Whether the library checks records of this type; it has no check of some
// types (which none of ours reads) and reports each of those on the console.
bool librarySafetyChecked(quint32 type)
{
    static const quint32 unchecked[] = {69, 96, 97, 102, 103, 105, 106, 107, 109, 110, 111, 112, 113, 117, 119, 120, 121};
    // Types outside the library's range also answer false, so such records skip its check and go
    // to play(), which ignores unknown types.
    if (type < U_EMR_MIN || type > U_EMR_MAX)
        return false;
    return std::find(std::begin(unchecked), std::end(unchecked), type) == std::end(unchecked);
}

// Reads an EMF file: the header gives the frame and the resolution, then each record is checked
// and played in turn. Objects live in a table under the numbers the file gives them. The file view
// is held by reference and must outlive the reader.
class EmfReader {
public:
    explicit EmfReader(const Bytes& file) : m_file(file) {}

    QPicture* read(QSize* size)
    {
        const Bytes header(m_file.at(0), m_file.size());
        if (header.u32(0) != U_EMR_HEADER || header.u32(40) != U_ENHMETA_SIGNATURE)
            return nullptr;
        const quint32 headerSize = header.u32(4);
        // 88 bytes is the least that holds the fields read below, the last of which starts at
        // offset 84. Records come in multiples of four bytes.
        if (headerSize < 88 || headerSize % 4 != 0 || !m_file.has(0, headerSize))
            return nullptr;
        const QRectF bounds = rectOf(header.i32(8), header.i32(12), header.i32(16), header.i32(20));
        const QRectF frameMm = rectOf(header.i32(24), header.i32(28), header.i32(32), header.i32(36));
        const double deviceX = header.i32(72);
        const double deviceY = header.i32(76);
        const double mmX = header.i32(80);
        const double mmY = header.i32(84);
        // Device pixels per millimetre of the reference device.
        double perMmX = (deviceX > 0 && mmX > 0) ? deviceX / mmX : 96 / 25.4;
        double perMmY = (deviceY > 0 && mmY > 0) ? deviceY / mmY : 96 / 25.4;
        if (!std::isfinite(perMmX) || !std::isfinite(perMmY) || perMmX < 1e-3 || perMmY < 1e-3 || perMmX > 1e5
            || perMmY > 1e5)
            perMmX = perMmY = 96 / 25.4;
        // The picture is in scene units (1/100 mm).
        const QTransform deviceToPicture = QTransform::fromScale(100.0 / perMmX, 100.0 / perMmY);
        // The header gives the frame in hundredths of a millimetre, the scene unit itself, so it
        // needs no scaling. The bounds are in device pixels and have to be mapped when they stand
        // in for it.
        QRectF frame = frameMm.normalized();
        if (!frameUsable(frame))
            frame = deviceToPicture.mapRect(bounds.normalized());
        if (!frameUsable(frame))
            return nullptr;

        // Held by a unique_ptr so that each early return below frees the picture.
        auto picture = std::make_unique<QPicture>();
        {
            QPainter painter(picture.get());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            Player player(painter, deviceToPicture, (perMmX + perMmY) / 2, frame);
            m_objects.clear();
            quint64 offset = headerSize;
            bool ended = false;
            while (offset + 8 <= m_file.size() && !player.exhausted() && !player.bad) {
                const quint32 type = m_file.u32(offset);
                const quint32 recordSize = m_file.u32(offset + 4);
                // A record must hold its own type and size, which also guarantees that the loop
                // moves forward, and it must lie whole in the file. Leaving here keeps ended
                // false, so the result is null.
                if (recordSize < 8 || recordSize % 4 != 0 || !m_file.has(offset, recordSize))
                    break;
                const char* record = reinterpret_cast<const char*>(m_file.at(offset));
                // The library's checks of the record's own counts and offsets.
                if (librarySafetyChecked(type) && !U_emf_record_safe(record)) {
                    player.bad = true;
                    break;
                }
                if (type == U_EMR_EOF) {
                    ended = true;
                    break;
                }
                // A repeated header record is stepped over without being played.
                if (type != U_EMR_HEADER)
                    play(player, type, Bytes(m_file.at(offset), recordSize));
                offset += recordSize;
                // Charged for records that draw nothing as well, so a long run of them also counts
                // against the budget.
                player.spend(1);
            }
            painter.end();
            // A file cut short, or one that asks for more than it may, is
            // not shown in part.
            if (!ended || player.bad || player.exhausted())
                return nullptr;
        }
        // The frame from the header replaces the bounds of what was drawn, so empty margins are
        // kept. It is rounded outwards to whole units.
        picture->setBoundingRect(frame.toAlignedRect());
        if (size)
            *size = picture->boundingRect().size();
        return picture.release();
    }

private:
    // Reads count pairs of 32-bit coordinates. The range is tested before memory is reserved, so a
    // false count cannot cause a large allocation; the list is then empty and callers see that
    // from its size.
    std::vector<QPointF> points32(const Bytes& r, quint64 offset, quint64 count)
    {
        std::vector<QPointF> points;
        if (!r.has(offset, count * 8))
            return points;
        points.reserve(count);
        for (quint64 i = 0; i < count; ++i)
            points.emplace_back(r.i32(offset + 8 * i), r.i32(offset + 8 * i + 4));
        return points;
    }
    // The same for pairs of signed 16-bit coordinates, four bytes a point.
    std::vector<QPointF> points16(const Bytes& r, quint64 offset, quint64 count)
    {
        std::vector<QPointF> points;
        if (!r.has(offset, count * 4))
            return points;
        points.reserve(count);
        for (quint64 i = 0; i < count; ++i)
            points.emplace_back(r.i16(offset + 4 * i), r.i16(offset + 4 * i + 2));
        return points;
    }
    std::vector<QPointF> pointsOf(const Bytes& r, bool small)
    {
        // rclBounds, count, points
        const quint32 count = r.u32(24);
        return small ? points16(r, 28, count) : points32(r, 28, count);
    }

    static QRectF rect(const Bytes& r, quint64 o) { return rectOf(r.i32(o), r.i32(o + 4), r.i32(o + 8), r.i32(o + 12)); }
    static QPointF point(const Bytes& r, quint64 o) { return QPointF(r.i32(o), r.i32(o + 4)); }

    // Draws several figures as one shape, so that overlaps and holes follow the fill rule. The
    // record has the number of figures, the total of points, a count for each figure and then the
    // points without gaps.
    void polyPoly(Player& player, const Bytes& r, bool small, bool closed)
    {
        const quint32 polys = r.u32(24);
        const quint32 total = r.u32(28);
        const quint64 countsAt = 32;
        if (!r.has(countsAt, quint64(polys) * 4))
            return;
        const quint64 pointsAt = countsAt + quint64(polys) * 4;
        const std::vector<QPointF> all = small ? points16(r, pointsAt, total) : points32(r, pointsAt, total);
        // An empty or short list shows up as a wrong size; nothing is drawn then.
        if (all.size() != total || !player.spend(qint64(polys) + total))
            return;
        QPainterPath logical;
        quint64 next = 0;
        for (quint32 i = 0; i < polys; ++i) {
            const quint32 n = r.u32(countsAt + 4 * quint64(i));
            // Compared with what is left so that the sum cannot run past the points. With 7 points
            // and counts of 3 and 4, the first figure takes 0 to 2 and the second 3 to 6.
            if (n > total - next) {
                player.bad = true;
                return;
            }
            if (n == 0)
                continue;
            logical.moveTo(all[next]);
            for (quint32 k = 1; k < n; ++k)
                logical.lineTo(all[next + k]);
            if (closed)
                logical.closeSubpath();
            next += n;
        }
        if (closed)
            player.shape(logical);
        else
            player.shape(logical, false, true);
    }

    void polyDraw(Player& player, const Bytes& r, bool small)
    {
        const quint32 count = r.u32(24);
        const std::vector<QPointF> points = small ? points16(r, 28, count) : points32(r, 28, count);
        // One type byte per point follows the coordinates: 5 small points end at 28 + 20 = 48,
        // where the types start.
        const quint64 typesAt = 28 + quint64(count) * (small ? 4 : 8);
        if (points.size() != count || !r.has(typesAt, count))
            return;
        for (quint32 i = 0; i < count; ++i) {
            const quint8 kind = r.u8(typesAt + i);
            // The close flag is combined with the type, so it is masked out to find the kind of
            // segment.
            switch (kind & ~U_PT_CLOSEFIGURE) {
            case U_PT_MOVETO: player.moveTo(points[i]); break;
            case U_PT_LINETO: player.lineTo(points[i]); break;
            case U_PT_BEZIERTO:
                if (i + 2 < count) {
                    // A curve takes this point and the next two. The index moves on by 2 here and
                    // by 1 in the loop; with fewer than three points left nothing is drawn.
                    player.bezierTo({points[i], points[i + 1], points[i + 2]});
                    i += 2;
                }
                break;
            default: break;
            }
            if (kind & U_PT_CLOSEFIGURE)
                player.closeFigure();
        }
    }

    // The pointer leads into the table and holds until that number is deleted, so it is used at
    // once and copied from.
    GdiObject* object(quint32 index)
    {
        auto it = m_objects.find(index);
        return it == m_objects.end() ? nullptr : &it->second;
    }

    void store(quint32 index, GdiObject o)
    {
        // A full table refuses new numbers but still lets an existing one be replaced.
        if (m_objects.size() >= kMaxEmfObjects && !m_objects.count(index))
            return;
        m_objects[index] = std::move(o);
    }

    // Stock objects have fixed numbers marked by the high bit, which is masked off here, and need
    // no entry in the table. The stock fonts share one default, and unknown numbers leave the
    // state unchanged.
    static void selectStock(Player& player, quint32 index)
    {
        switch (index & 0x7fffffff) {
        case 0: player.dc.brush = makeBrush(U_BS_SOLID, Qt::white); break;
        case 1: player.dc.brush = makeBrush(U_BS_SOLID, QColor(192, 192, 192)); break;
        case 2: player.dc.brush = makeBrush(U_BS_SOLID, QColor(128, 128, 128)); break;
        case 3: player.dc.brush = makeBrush(U_BS_SOLID, QColor(64, 64, 64)); break;
        case 4: player.dc.brush = makeBrush(U_BS_SOLID, Qt::black); break;
        case 5: player.dc.brush = makeBrush(U_BS_NULL, Qt::black); break;
        case 6: player.dc.pen = makePen(U_PS_SOLID, 0, Qt::white); break;
        case 7: player.dc.pen = makePen(U_PS_SOLID, 0, Qt::black); break;
        case 8: player.dc.pen = makePen(U_PS_NULL, 0, Qt::black); break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17:
            player.dc.font = GdiObject();
            player.dc.font.kind = GdiObject::Font;
            break;
        default: break;
        }
    }

    // Both offsets count from the start of the record, and both ranges must lie inside it. A
    // missing header or a range outside gives a null image.
    static QImage bitmapOf(const Bytes& r, quint32 offBmi, quint32 cbBmi, quint32 offBits, quint32 cbBits)
    {
        if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
            return {};
        return dibImage(r.at(offBmi), cbBmi, r.at(offBits), cbBits);
    }

    static GdiObject fontOf(const Bytes& r)
    {
        // ihFont, then LOGFONTW
        const quint64 o = 12;
        GdiObject f;
        f.kind = GdiObject::Font;
        f.height = r.i32(o);
        f.escapement = r.i32(o + 8);
        f.weight = r.i32(o + 16);
        f.italic = r.u8(o + 20) != 0;
        f.underline = r.u8(o + 21) != 0;
        f.strike = r.u8(o + 22) != 0;
        QString face;
        // The name ends at the first zero or after the full field. Reads past the record answer 0,
        // so a short record ends the name as well.
        for (int i = 0; i < U_LF_FACESIZE; ++i) {
            const quint16 c = r.u16(o + 28 + 2 * quint64(i));
            if (c == 0)
                break;
            face.append(QChar(c));
        }
        f.face = face;
        return f;
    }

    // Paints a region when fill is given and otherwise combines it with the clip. fill acts as a
    // switch: the brush that paints is the one selected in the state, so callers select it first.
    void region(Player& player, const Bytes& r, quint64 at, quint32 cb, int mode, const QBrush* fill)
    {
        if (cb < 32 || !r.has(at, cb))
            return;
        // The stated count is limited by the room in the data: 64 bytes less the 32-byte header
        // hold (64 - 32) / 16 = 2 rectangles.
        const quint32 count = std::min(r.u32(at + 8), (cb - 32) / 16);
        QRegion area;
        const quint32 taken = std::min(count, kMaxRegionRects);
        if (!player.spend(taken))
            return;
        for (quint32 i = 0; i < taken; ++i) {
            const quint64 o = at + 32 + 16 * quint64(i);
            // Right and bottom are exclusive in the file but inclusive in a QRect made from two
            // points: 0 to 10 becomes 0 to 9, still 10 wide.
            const QRect box(QPoint(r.i32(o), r.i32(o + 4)), QPoint(r.i32(o + 8) - 1, r.i32(o + 12) - 1));
            if (box.isValid())
                area += box;
        }
        QPainterPath path;
        path.addRegion(area);
        // Regions are in device units, so neither the world nor the page transform applies to
        // them.
        const QPainterPath mapped = player.deviceToPicture().map(path);
        if (fill) {
            const GdiObject keep = player.dc.brush;
            player.paint(mapped, true, false);
            player.dc.brush = keep;
        } else {
            player.combineClip(mapped, mode);
        }
    }

    // Unpacks the text record, in 16-bit or 8-bit characters, for Player::text(). The string is
    // found by an offset from the start of the record.
    void text(Player& player, const Bytes& r, bool wide)
    {
        // rclBounds, iGraphicsMode, exScale, eyScale, then EMRTEXT at 36.
        const quint64 t = 36;
        const QPointF reference = point(r, t);
        const quint32 chars = r.u32(t + 8);
        const quint32 offString = r.u32(t + 12);
        const quint32 options = r.u32(t + 16);
        const quint64 bytes = quint64(chars) * (wide ? 2 : 1);
        // Tested before the string is sized, so a false character count cannot cause a large
        // allocation.
        if (!r.has(offString, bytes))
            return;
        QString s;
        if (wide) {
            s.resize(int(chars));
            for (quint32 i = 0; i < chars; ++i)
                s[int(i)] = QChar(r.u16(offString + 2 * quint64(i)));
        } else {
            s = QString::fromLatin1(reinterpret_cast<const char*>(r.at(offString)), int(chars));
        }
        QRectF opaque;
        // The rectangle counts when the opaque option is set and the option that says it is absent
        // is not.
        const bool hasOpaque = (options & U_ETO_OPAQUE) && !(options & U_ETO_NO_RECT);
        if (hasOpaque)
            opaque = rect(r, t + 20);
        player.text(reference, s, hasOpaque ? &opaque : nullptr);
    }

    // Carries out one record. Setters write straight into the player's state, and drawing records
    // call the player, which maps them with that state. Parameters start at offset 8, after type
    // and size, and reads past the record answer 0.
    void play(Player& p, quint32 type, const Bytes& r)
    {
        DcState& dc = p.dc;
        switch (type) {
        case U_EMR_POLYBEZIER: p.bezier(pointsOf(r, false)); break;
        case U_EMR_POLYBEZIER16: p.bezier(pointsOf(r, true)); break;
        case U_EMR_POLYGON: p.polyline(pointsOf(r, false), true); break;
        case U_EMR_POLYGON16: p.polyline(pointsOf(r, true), true); break;
        case U_EMR_POLYLINE: p.polyline(pointsOf(r, false), false); break;
        case U_EMR_POLYLINE16: p.polyline(pointsOf(r, true), false); break;
        case U_EMR_POLYBEZIERTO: p.bezierTo(pointsOf(r, false)); break;
        case U_EMR_POLYBEZIERTO16: p.bezierTo(pointsOf(r, true)); break;
        case U_EMR_POLYLINETO: p.polylineTo(pointsOf(r, false)); break;
        case U_EMR_POLYLINETO16: p.polylineTo(pointsOf(r, true)); break;
        case U_EMR_POLYPOLYLINE: polyPoly(p, r, false, false); break;
        case U_EMR_POLYPOLYLINE16: polyPoly(p, r, true, false); break;
        case U_EMR_POLYPOLYGON: polyPoly(p, r, false, true); break;
        case U_EMR_POLYPOLYGON16: polyPoly(p, r, true, true); break;
        case U_EMR_POLYDRAW: polyDraw(p, r, false); break;
        case U_EMR_POLYDRAW16: polyDraw(p, r, true); break;
        case U_EMR_SETWINDOWEXTEX:
            dc.windowExt = QPointF(r.i32(8), r.i32(12));
            dc.windowExtSet = true;
            break;
        case U_EMR_SETWINDOWORGEX: dc.windowOrg = point(r, 8); break;
        case U_EMR_SETVIEWPORTEXTEX:
            dc.viewportExt = QPointF(r.i32(8), r.i32(12));
            dc.viewportSet = true;
            break;
        case U_EMR_SETVIEWPORTORGEX:
            dc.viewportOrg = point(r, 8);
            dc.viewportSet = true;
            break;
        case U_EMR_SCALEVIEWPORTEXTEX:
        case U_EMR_SCALEWINDOWEXTEX: {
            const double xNum = r.i32(8), xDen = r.i32(12), yNum = r.i32(16), yDen = r.i32(20);
            // Checked before dividing; with a zero denominator on either axis both extents stay as
            // they are.
            if (xDen == 0 || yDen == 0)
                break;
            QPointF& ext = type == U_EMR_SCALEVIEWPORTEXTEX ? dc.viewportExt : dc.windowExt;
            ext = QPointF(finite(ext.x() * xNum / xDen), finite(ext.y() * yNum / yDen));
            break;
        }
        case U_EMR_SETMAPMODE: {
            const quint32 mode = r.u32(8);
            if (mode >= U_MM_MIN && mode <= U_MM_MAX)
                dc.mapMode = int(mode);
            break;
        }
        case U_EMR_SETBKMODE: dc.bkMode = int(r.u32(8)); break;
        case U_EMR_SETPOLYFILLMODE: dc.fillMode = int(r.u32(8)); break;
        case U_EMR_SETTEXTALIGN: dc.textAlign = r.u32(8); break;
        case U_EMR_SETTEXTCOLOR: dc.textColor = colorRef(r.u32(8)); break;
        case U_EMR_SETBKCOLOR: dc.bkColor = colorRef(r.u32(8)); break;
        case U_EMR_SETARCDIRECTION: dc.arcDirection = int(r.u32(8)); break;
        case U_EMR_SETMITERLIMIT: dc.miterLimit = r.u32(8); break;
        case U_EMR_MOVETOEX: p.moveTo(point(r, 8)); break;
        case U_EMR_LINETO: p.lineTo(point(r, 8)); break;
        case U_EMR_SETPIXELV: {
            const QPointF at = point(r, 8);
            // A pixel is drawn as a square of one logical unit, so it grows with the mapping.
            p.fillRectangle(QRectF(at, QSizeF(1, 1)), colorRef(r.u32(16)));
            break;
        }
        case U_EMR_EXCLUDECLIPRECT: p.rectClip(rect(r, 8), true); break;
        case U_EMR_INTERSECTCLIPRECT: p.rectClip(rect(r, 8), false); break;
        case U_EMR_OFFSETCLIPRGN: p.offsetClip(point(r, 8)); break;
        case U_EMR_EXTSELECTCLIPRGN: {
            const quint32 cb = r.u32(8);
            const int mode = int(r.u32(12));
            // Copy without region data means that the clip is removed. Other calls with too little
            // data leave it alone.
            if (cb == 0 && mode == U_RGN_COPY)
                p.resetClip();
            else
                region(p, r, 16, cb, mode, nullptr);
            break;
        }
        case U_EMR_FILLRGN: {
            // rclBounds, cbRgnData, ihBrush, RgnData
            const GdiObject* brush = object(r.u32(28));
            // The region is painted with the brush in the state, so the record's own brush is
            // selected for the call and the former one put back afterwards.
            const GdiObject keep = dc.brush;
            if (brush && brush->kind == GdiObject::Brush)
                dc.brush = *brush;
            const QBrush b = p.brush();
            region(p, r, 32, r.u32(24), 0, &b);
            dc.brush = keep;
            break;
        }
        case U_EMR_PAINTRGN: {
            const QBrush b = p.brush();
            region(p, r, 28, r.u32(24), 0, &b);
            break;
        }
        case U_EMR_SAVEDC: p.save(); break;
        case U_EMR_RESTOREDC: p.restore(r.i32(8)); break;
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM: {
            // The six values are stored in the order that QTransform's constructor takes them:
            // m11, m12, m21, m22, dx, dy.
            const QTransform x(finite(r.f32(8)), finite(r.f32(12)), finite(r.f32(16)), finite(r.f32(20)),
                               finite(r.f32(24)), finite(r.f32(28)));
            if (type == U_EMR_SETWORLDTRANSFORM) {
                // A matrix that cannot be inverted would flatten what follows, so the previous one
                // stays in force.
                if (x.isInvertible())
                    dc.world = x;
                break;
            }
            switch (r.u32(32)) {
            case U_MWT_IDENTITY: dc.world = QTransform(); break;
            case U_MWT_LEFTMULTIPLY:
                if (x.isInvertible())
                    dc.world = x * dc.world;
                break;
            case U_MWT_RIGHTMULTIPLY:
                if (x.isInvertible())
                    dc.world = dc.world * x;
                break;
            default: break;
            }
            break;
        }
        case U_EMR_SELECTOBJECT: {
            const quint32 index = r.u32(8);
            if (index & U_STOCK_OBJECT) {
                selectStock(p, index);
                break;
            }
            // The object is copied into the state. Palettes have a kind of their own that matches
            // none of the branches.
            if (const GdiObject* o = object(index)) {
                if (o->kind == GdiObject::Pen)
                    dc.pen = *o;
                else if (o->kind == GdiObject::Brush)
                    dc.brush = *o;
                else if (o->kind == GdiObject::Font)
                    dc.font = *o;
            }
            break;
        }
        // Deleting a selected object leaves the copy in the state, and drawing goes on with it.
        case U_EMR_DELETEOBJECT: m_objects.erase(r.u32(8)); break;
        case U_EMR_CREATEPEN:
            // The width is stored as a point whose x counts, so the colour follows at 24 and not
            // at 20.
            store(r.u32(8), makePen(r.u32(12), r.i32(16), colorRef(r.u32(24))));
            break;
        case U_EMR_EXTCREATEPEN: {
            // ihPen, offBmi, cbBmi, offBits, cbBits, EXTLOGPEN at 28
            GdiObject pen = makePen(r.u32(28), r.u32(32), colorRef(r.u32(40)));
            // An extended pen can be invisible through its brush style, which is turned into the
            // null pen style that pen() looks for.
            if (r.u32(36) == U_BS_NULL)
                pen.style = (pen.style & ~U_PS_STYLE_MASK) | U_PS_NULL;
            const quint32 entries = r.u32(48);
            if ((pen.style & U_PS_STYLE_MASK) == U_PS_USERSTYLE && entries > 0 && entries <= kMaxDashEntries
                && r.has(52, quint64(entries) * 4) && pen.width > 0) {
                for (quint32 i = 0; i < entries; ++i) {
                    // Stored lengths are in logical units, while Qt counts in pen widths: 30 with
                    // a pen of 10 gives 3.
                    const double unit = double(r.u32(52 + 4 * quint64(i))) / pen.width;
                    pen.dashes.append(std::max(0.01, std::min(unit, 1000.0)));
                }
                // Qt needs pairs of dash and gap, so the last entry of an odd list is doubled:
                // three entries become four.
                if (pen.dashes.size() % 2)
                    pen.dashes.append(pen.dashes.back());
            }
            store(r.u32(8), pen);
            break;
        }
        case U_EMR_CREATEBRUSHINDIRECT:
            store(r.u32(8), makeBrush(r.u32(12), colorRef(r.u32(16)), r.u32(20)));
            break;
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH: {
            // Gray remains as the fill when the bitmap cannot be read.
            GdiObject brush = makeBrush(U_BS_DIBPATTERNPT, Qt::gray);
            brush.pattern = bitmapOf(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28));
            store(r.u32(8), brush);
            break;
        }
        case U_EMR_EXTCREATEFONTINDIRECTW: store(r.u32(8), fontOf(r)); break;
        case U_EMR_CREATEPALETTE: {
            GdiObject other;
            // Kept under its number with a kind that selecting ignores, so it also replaces an
            // object that had the number before.
            other.kind = GdiObject::Other;
            store(r.u32(8), other);
            break;
        }
        case U_EMR_ANGLEARC: {
            const QPointF c = point(r, 8);
            const double radius = r.u32(16);
            const double start = finite(r.f32(20));
            // Limited to ten turns either way.
            const double sweep = std::max(-3600.0, std::min(3600.0, finite(r.f32(24))));
            const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
            QPainterPath probe;
            probe.arcMoveTo(box, start);
            // A line leads from the current position to the start of the arc: a radius of 50
            // around (100, 100) with start 0 begins at (150, 100).
            p.lineTo(probe.currentPosition());
            QPainterPath logical;
            logical.arcMoveTo(box, start);
            logical.arcTo(box, start, sweep);
            p.shape(logical, false, true);
            // The next connected line goes on from the end of the arc.
            dc.current = logical.currentPosition();
            break;
        }
        case U_EMR_ELLIPSE: {
            QPainterPath logical;
            logical.addEllipse(rect(r, 8).normalized());
            p.shape(logical);
            break;
        }
        case U_EMR_RECTANGLE: {
            QPainterPath logical;
            logical.addRect(rect(r, 8).normalized());
            p.shape(logical);
            break;
        }
        case U_EMR_ROUNDRECT: {
            QPainterPath logical;
            // The record holds the full width and height of the corner ellipse, and Qt takes
            // radii: 20 becomes 10.
            logical.addRoundedRect(rect(r, 8).normalized(), std::fabs(r.i32(24)) / 2.0, std::fabs(r.i32(28)) / 2.0);
            p.shape(logical);
            break;
        }
        case U_EMR_ARC: p.arc(rect(r, 8), point(r, 24), point(r, 32), Player::ArcOnly); break;
        case U_EMR_ARCTO: p.arc(rect(r, 8), point(r, 24), point(r, 32), Player::ArcTo); break;
        case U_EMR_CHORD: p.arc(rect(r, 8), point(r, 24), point(r, 32), Player::Chord); break;
        case U_EMR_PIE: p.arc(rect(r, 8), point(r, 24), point(r, 32), Player::Pie); break;
        case U_EMR_BEGINPATH: p.beginPath(); break;
        case U_EMR_ENDPATH: p.endPath(); break;
        case U_EMR_CLOSEFIGURE: p.closeFigure(); break;
        case U_EMR_ABORTPATH: p.abortPath(); break;
        case U_EMR_FILLPATH: p.drawPath(true, false); break;
        case U_EMR_STROKEPATH: p.drawPath(false, true); break;
        case U_EMR_STROKEANDFILLPATH: p.drawPath(true, true); break;
        case U_EMR_SELECTCLIPPATH: p.clipToPath(int(r.u32(8))); break;
        case U_EMR_BITBLT: {
            // rclBounds, Dest, cDest, dwRop, Src, xformSrc, crBkColorSrc,
            // iUsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc
            const QPointF dest = point(r, 24);
            const QPointF size = point(r, 32);
            const quint32 rop = r.u32(40);
            const quint32 cbBmi = r.u32(88);
            // Without a bitmap the raster operation alone says what to fill: the selected brush,
            // black or white. Other operations draw nothing.
            if (cbBmi == 0) {
                if (rop == U_PATCOPY)
                    p.fillRectangle(QRectF(dest, QSizeF(size.x(), size.y())), p.brush());
                else if (rop == U_BLACKNESS || rop == U_WHITENESS)
                    p.fillRectangle(QRectF(dest, QSizeF(size.x(), size.y())), rop == U_BLACKNESS ? Qt::black : Qt::white);
                break;
            }
            const QImage image = bitmapOf(r, r.u32(84), cbBmi, r.u32(92), r.u32(96));
            const QPointF src = point(r, 44);
            // This record does not stretch, so the source has the size of the destination.
            p.image(image, dest, size, QRectF(src, QSizeF(size.x(), size.y())));
            break;
        }
        case U_EMR_STRETCHBLT: {
            const QPointF dest = point(r, 24);
            const QPointF size = point(r, 32);
            const quint32 cbBmi = r.u32(88);
            if (cbBmi == 0)
                break;
            const QImage image = bitmapOf(r, r.u32(84), cbBmi, r.u32(92), r.u32(96));
            const QPointF src = point(r, 44);
            // The stretching form has a source size of its own behind the common fields, at 100.
            const QPointF srcSize = point(r, 100);
            p.image(image, dest, size, QRectF(src, QSizeF(srcSize.x(), srcSize.y())));
            break;
        }
        case U_EMR_STRETCHDIBITS: {
            // rclBounds, Dest, Src, cSrc, offBmiSrc, cbBmiSrc, offBitsSrc,
            // cbBitsSrc, iUsageSrc, dwRop, cDest
            const QImage image = bitmapOf(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
            const QPointF src = point(r, 32);
            const QPointF srcSize = point(r, 40);
            p.image(image, point(r, 24), point(r, 72), QRectF(src, QSizeF(srcSize.x(), srcSize.y())));
            break;
        }
        case U_EMR_SETDIBITSTODEVICE: {
            const QImage image = bitmapOf(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
            const QPointF src = point(r, 32);
            const QPointF srcSize = point(r, 40);
            // There is no separate destination size here: the source size serves for both.
            p.image(image, point(r, 24), srcSize, QRectF(src, QSizeF(srcSize.x(), srcSize.y())));
            break;
        }
        case U_EMR_EXTTEXTOUTW: text(p, r, true); break;
        case U_EMR_EXTTEXTOUTA: text(p, r, false); break;
        default: break; // comments (EMF+ among them), palettes and the rest
        }
    }

    const Bytes& m_file;
    // Objects under the numbers the file chose, which need not be consecutive. read() clears the
    // table before it plays.
    std::unordered_map<quint32, GdiObject> m_objects;
};

// ===== WMF ===================================================================

class WmfReader {
public:
    explicit WmfReader(const Bytes& file) : m_file(file) {}

    QPicture* read(QSize* size)
    {
        quint64 offset = 0;
        QRectF bounds;
        double unitsPerInch = 96;
        bool placeable = false;
        if (m_file.u32(0) == kPlaceableKey) {
            if (!m_file.has(0, 22))
                return nullptr;
            bounds = rectOf(m_file.i16(6), m_file.i16(8), m_file.i16(10), m_file.i16(12)).normalized();
            unitsPerInch = m_file.u16(14);
            // Later steps divide by this value, so 0 is refused.
            if (unitsPerInch <= 0)
                return nullptr;
            placeable = true;
            offset = 22;
        }
        // The metafile header: type 1 or 2, nine words, a known version.
        const quint16 kind = m_file.u16(offset);
        const quint16 headerWords = m_file.u16(offset + 2);
        const quint16 version = m_file.u16(offset + 4);
        // The fields above may be read before this length test because reads outside the file
        // answer 0.
        if (!m_file.has(offset, 18) || (kind != 1 && kind != 2) || headerWords != 9
            || (version != 0x0100 && version != 0x0300))
            return nullptr;
        const quint16 objectCount = m_file.u16(offset + 10);
        const quint64 first = offset + 18;

        if (!placeable) {
            // Without a frame of its own the window set first is the frame.
            QPointF org(0, 0);
            QPointF ext(0, 0);
            quint64 at = first;
            int seen = 0;
            // A first pass over at most 64 records, which looks for the window and draws nothing.
            // Among those a later window record replaces an earlier one.
            while (at + 6 <= m_file.size() && seen < 64) {
                // Sizes are counted in 16-bit words, and three words of size and function are the
                // least a record can have.
                const quint64 recordSize = quint64(m_file.u32(at)) * 2;
                if (recordSize < 6 || !m_file.has(at, recordSize))
                    break;
                const quint8 function = quint8(m_file.u16(at + 4) & 0xff);
                if (function == U_WMR_SETWINDOWORG)
                    org = QPointF(m_file.i16(at + 8), m_file.i16(at + 6));
                else if (function == U_WMR_SETWINDOWEXT)
                    ext = QPointF(m_file.i16(at + 8), m_file.i16(at + 6));
                at += recordSize;
                ++seen;
            }
            // Without a window extent there is nothing to scale the picture by.
            if (ext.x() == 0 || ext.y() == 0)
                return nullptr;
            bounds = QRectF(org, QSizeF(ext.x(), ext.y())).normalized();
        }
        // Device units are the file's own units here. At 1440 per inch perMm is about 56.7 and
        // toScene about 1.76, so 1440 units become 2540 scene units, one inch.
        double perMm = unitsPerInch / 25.4;
        double toScene = 2540.0 / unitsPerInch;
        QRectF frame = QTransform::fromScale(toScene, toScene).mapRect(bounds);
        if (!placeable && (frame.width() > kMaxGuessedSceneSize || frame.height() > kMaxGuessedSceneSize)) {
            const double shrink = kMaxGuessedSceneSize / std::max(frame.width(), frame.height());
            // A window of 32000 by 16000 at 96 per inch would be 846667 units wide; it is brought
            // down to 50000 by 25000. perMm changes the opposite way, so that perMm * toScene
            // stays 100 and metric modes and font sizes still fit.
            toScene *= shrink;
            perMm /= shrink;
            frame = QTransform::fromScale(toScene, toScene).mapRect(bounds);
        }
        if (!frameUsable(frame))
            return nullptr;

        auto picture = std::make_unique<QPicture>();
        {
            QPainter painter(picture.get());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            Player player(painter, QTransform::fromScale(toScene, toScene), perMm, frame);
            // Until a viewport is set, the window is stretched over the frame; both fields must be
            // set before the first record is played.
            player.windowToFrame = true;
            player.frameInDevice = bounds;
            // The header says how many objects exist at one time, which is the size of the slot
            // table.
            m_slots.assign(objectCount, GdiObject());
            m_freed.clear();
            m_nextNew = 0;
            quint64 at = first;
            bool ended = false;
            while (at + 6 <= m_file.size() && !player.exhausted() && !player.bad) {
                const quint64 recordSize = quint64(m_file.u32(at)) * 2;
                if (recordSize < 6 || !m_file.has(at, recordSize))
                    break;
                const char* record = reinterpret_cast<const char*>(m_file.at(at));
                // The library checks the record against its own end; a size of 0 means failure.
                // Leaving here keeps ended false, so the result is null.
                if (U_WMRRECSAFE_get(record, record + recordSize) == 0)
                    break;
                const quint16 function = m_file.u16(at + 4);
                // Function 0 is the end record, and a file without it is refused below.
                if (function == 0) {
                    ended = true;
                    break;
                }
                // The low byte names the function. The whole word goes along because its high byte
                // is needed to tell whether a blit has a bitmap.
                play(player, quint8(function & 0xff), function, Bytes(m_file.at(at), recordSize));
                at += recordSize;
                player.spend(1);
            }
            painter.end();
            // A file cut short, or one that asks for more than it may, is
            // not shown in part.
            if (!ended || player.bad || player.exhausted())
                return nullptr;
        }
        picture->setBoundingRect(frame.toAlignedRect());
        if (size)
            *size = picture->boundingRect().size();
        return picture.release();
    }

private:
    // The k-th 16-bit parameter of the record.
    static qint16 param(const Bytes& r, quint64 k) { return r.i16(6 + 2 * k); }
    static quint32 param32(const Bytes& r, quint64 k) { return r.u32(6 + 2 * k); }
    // The record's length less its 6 bytes of size and function, in words. The loop in read()
    // guarantees at least those 6 bytes.
    static quint64 paramCount(const Bytes& r) { return (r.size() - 6) / 2; }
    // A rectangle stored bottom, right, top, left from parameter k.
    static QRectF rectAt(const Bytes& r, quint64 k)
    {
        return rectOf(param(r, k + 3), param(r, k + 2), param(r, k + 1), param(r, k));
    }

    // Puts the object into the lowest freed slot, or else into the next unused one. Later records
    // refer to objects by slot, so the choice has to match the one made when the file was written:
    // after creating 0, 1 and 2 and deleting 1, the next object is 1 and the one after it 3.
    void create(GdiObject o)
    {
        std::size_t index;
        if (!m_freed.empty()) {
            index = *m_freed.begin();
            m_freed.erase(m_freed.begin());
        } else if (m_nextNew < m_slots.size()) {
            index = m_nextNew++;
        } else {
            return; // no free slot: the object is lost, as on the device
        }
        m_slots[index] = std::move(o);
    }

    // Reads x, y pairs, which unlike single points have x first. An empty list for a count above 0
    // tells the caller that the record is too short.
    std::vector<QPointF> points(const Bytes& r, quint64 firstParam, quint64 count) const
    {
        std::vector<QPointF> list;
        if (!r.has(6 + 2 * firstParam, count * 4))
            return list;
        list.reserve(count);
        for (quint64 i = 0; i < count; ++i)
            list.emplace_back(param(r, firstParam + 2 * i), param(r, firstParam + 2 * i + 1));
        return list;
    }

    // One byte gives one character, so callers detect a range outside the record by comparing the
    // length with count.
    static QString text8(const Bytes& r, quint64 byteOffset, quint64 count)
    {
        if (!r.has(byteOffset, count))
            return {};
        return QString::fromLatin1(reinterpret_cast<const char*>(r.at(byteOffset)), int(count));
    }

    // The bitmap from parameter k to the record's end.
    static QImage dibFrom(const Bytes& r, quint64 k)
    {
        const quint64 at = 6 + 2 * k;
        if (at >= r.size())
            return {};
        return packedDibImage(r.at(at), r.size() - at);
    }

    // Carries out one record by the low byte of its function. Parameters are 16-bit words, mostly
    // in reverse order of the drawing call, so y comes before x and the last argument first.
    void play(Player& p, quint8 kind, quint16 function, const Bytes& r)
    {
        DcState& dc = p.dc;
        const quint64 params = paramCount(r);
        switch (kind) {
        case U_WMR_SETBKCOLOR: dc.bkColor = colorRef(param32(r, 0)); break;
        case U_WMR_SETBKMODE: dc.bkMode = param(r, 0); break;
        case U_WMR_SETMAPMODE: {
            const int mode = param(r, 0);
            if (mode >= U_MM_MIN && mode <= U_MM_MAX)
                dc.mapMode = mode;
            break;
        }
        case U_WMR_SETPOLYFILLMODE: dc.fillMode = param(r, 0); break;
        case U_WMR_SETTEXTCOLOR: dc.textColor = colorRef(param32(r, 0)); break;
        // Taken as unsigned so that a set high bit does not spread into the upper half of the
        // 32-bit flags.
        case U_WMR_SETTEXTALIGN: dc.textAlign = quint16(param(r, 0)); break;
        case U_WMR_SETWINDOWORG: dc.windowOrg = QPointF(param(r, 1), param(r, 0)); break;
        case U_WMR_SETWINDOWEXT:
            dc.windowExt = QPointF(param(r, 1), param(r, 0));
            dc.windowExtSet = true;
            break;
        case U_WMR_SETVIEWPORTORG:
            dc.viewportOrg = QPointF(param(r, 1), param(r, 0));
            dc.viewportSet = true;
            break;
        case U_WMR_SETVIEWPORTEXT:
            dc.viewportExt = QPointF(param(r, 1), param(r, 0));
            dc.viewportSet = true;
            break;
        case U_WMR_OFFSETWINDOWORG: dc.windowOrg += QPointF(param(r, 1), param(r, 0)); break;
        case U_WMR_OFFSETVIEWPORTORG: dc.viewportOrg += QPointF(param(r, 1), param(r, 0)); break;
        case U_WMR_SCALEWINDOWEXT:
        case U_WMR_SCALEVIEWPORTEXT: {
            // Each denominator comes before its numerator, and y before x.
            const double yDen = param(r, 0), yNum = param(r, 1), xDen = param(r, 2), xNum = param(r, 3);
            if (xDen == 0 || yDen == 0)
                break;
            QPointF& ext = kind == U_WMR_SCALEWINDOWEXT ? dc.windowExt : dc.viewportExt;
            ext = QPointF(finite(ext.x() * xNum / xDen), finite(ext.y() * yNum / yDen));
            break;
        }
        case U_WMR_MOVETO: p.moveTo(QPointF(param(r, 1), param(r, 0))); break;
        case U_WMR_LINETO: p.lineTo(QPointF(param(r, 1), param(r, 0))); break;
        case U_WMR_EXCLUDECLIPRECT: p.rectClip(rectAt(r, 0), true); break;
        case U_WMR_INTERSECTCLIPRECT: p.rectClip(rectAt(r, 0), false); break;
        case U_WMR_OFFSETCLIPRGN: p.offsetClip(QPointF(param(r, 1), param(r, 0))); break;
        case U_WMR_SELECTCLIPREGION:
            // Regions are not kept; selecting one resets the clip.
            p.resetClip();
            break;
        case U_WMR_ARC:
        case U_WMR_PIE:
        case U_WMR_CHORD: {
            // The end point comes first, then the start point, then the box from parameter 4.
            const QPointF end(param(r, 1), param(r, 0));
            const QPointF start(param(r, 3), param(r, 2));
            const Player::ArcKind arcKind =
                kind == U_WMR_ARC ? Player::ArcOnly : (kind == U_WMR_PIE ? Player::Pie : Player::Chord);
            p.arc(rectAt(r, 4), start, end, arcKind);
            break;
        }
        case U_WMR_ELLIPSE: {
            QPainterPath logical;
            logical.addEllipse(rectAt(r, 0).normalized());
            p.shape(logical);
            break;
        }
        case U_WMR_RECTANGLE: {
            QPainterPath logical;
            logical.addRect(rectAt(r, 0).normalized());
            p.shape(logical);
            break;
        }
        case U_WMR_ROUNDRECT: {
            QPainterPath logical;
            // The corner height is parameter 0 and the width parameter 1, both full sizes and so
            // halved; the box follows from parameter 2.
            logical.addRoundedRect(rectAt(r, 2).normalized(), std::abs(param(r, 1)) / 2.0, std::abs(param(r, 0)) / 2.0);
            p.shape(logical);
            break;
        }
        case U_WMR_SETPIXEL: {
            // The colour takes the first two parameters, so the position starts at parameter 2,
            // again with y first.
            const QPointF at(param(r, 3), param(r, 2));
            p.fillRectangle(QRectF(at, QSizeF(1, 1)), colorRef(param32(r, 0)));
            break;
        }
        case U_WMR_POLYGON:
        case U_WMR_POLYLINE: {
            const quint16 count = quint16(param(r, 0));
            const std::vector<QPointF> list = points(r, 1, count);
            // A count that does not fit the record marks the file as bad, which ends the
            // conversion.
            if (list.size() != count)
                p.bad = true;
            else
                p.polyline(list, kind == U_WMR_POLYGON);
            break;
        }
        case U_WMR_POLYPOLYGON: {
            const quint16 polys = quint16(param(r, 0));
            // The counts must be inside the record before they are added up.
            if (params < 1 + quint64(polys)) {
                p.bad = true;
                break;
            }
            quint64 total = 0;
            for (quint16 i = 0; i < polys; ++i)
                total += quint16(param(r, 1 + i));
            const std::vector<QPointF> all = points(r, 1 + quint64(polys), total);
            if (all.size() != total || !p.spend(qint64(total) + polys)) {
                p.bad = true;
                break;
            }
            QPainterPath logical;
            quint64 next = 0;
            for (quint16 i = 0; i < polys; ++i) {
                const quint16 n = quint16(param(r, 1 + i));
                if (n == 0)
                    continue;
                // No bound is needed for each figure here, because total is the sum of these same
                // counts and the list has exactly that many points.
                logical.moveTo(all[next]);
                for (quint16 k = 1; k < n; ++k)
                    logical.lineTo(all[next + k]);
                logical.closeSubpath();
                next += n;
            }
            p.shape(logical);
            break;
        }
        case U_WMR_SAVEDC: p.save(); break;
        case U_WMR_RESTOREDC: p.restore(param(r, 0)); break;
        case U_WMR_TEXTOUT: {
            const quint16 count = quint16(param(r, 0));
            // The string is padded to whole words and the position follows it: 5 characters take 3
            // words, so y is parameter 4 and x parameter 5.
            const quint64 words = (quint64(count) + 1) / 2;
            const QString s = text8(r, 8, count);
            const QPointF at(param(r, 2 + words), param(r, 1 + words));
            if (params < 3 + words || s.size() != count)
                p.bad = true;
            else
                p.text(at, s, nullptr);
            break;
        }
        case U_WMR_EXTTEXTOUT: {
            const QPointF at(param(r, 1), param(r, 0));
            const quint16 count = quint16(param(r, 2));
            const quint16 options = quint16(param(r, 3));
            quint64 stringParam = 4;
            QRectF box;
            const bool withRect = options & (U_ETO_OPAQUE | U_ETO_CLIPPED);
            // Either option means that four words of rectangle stand before the string, which then
            // starts at parameter 8 instead of 4.
            if (withRect) {
                box = rectOf(param(r, 4), param(r, 5), param(r, 6), param(r, 7));
                stringParam = 8;
            }
            const QString s = text8(r, 6 + 2 * stringParam, count);
            if (s.size() != count)
                p.bad = true;
            else
                p.text(at, s, (withRect && (options & U_ETO_OPAQUE)) ? &box : nullptr);
            break;
        }
        case U_WMR_SELECTOBJECT: {
            const quint16 index = quint16(param(r, 0));
            // An index beyond the table is ignored, and an empty slot has kind None, which matches
            // none of the branches.
            if (index >= m_slots.size())
                break;
            const GdiObject& o = m_slots[index];
            if (o.kind == GdiObject::Pen)
                dc.pen = o;
            else if (o.kind == GdiObject::Brush)
                dc.brush = o;
            else if (o.kind == GdiObject::Font)
                dc.font = o;
            break;
        }
        case U_WMR_DELETEOBJECT: {
            const quint16 index = quint16(param(r, 0));
            // Just a slot that was handed out and is still in use can be freed. The selected copy
            // in the state is not affected.
            if (index < m_nextNew && m_slots[index].kind != GdiObject::None) {
                m_slots[index] = GdiObject();
                m_freed.insert(index);
            }
            break;
        }
        case U_WMR_CREATEPENINDIRECT:
            // The width is a point of two words whose x is used, so the colour starts at parameter
            // 3.
            create(makePen(quint16(param(r, 0)), param(r, 1), colorRef(param32(r, 3))));
            break;
        case U_WMR_CREATEBRUSHINDIRECT:
            create(makeBrush(quint16(param(r, 0)), colorRef(param32(r, 1)), quint16(param(r, 3))));
            break;
        case U_WMR_DIBCREATEPATTERNBRUSH: {
            GdiObject brush = makeBrush(U_BS_DIBPATTERNPT, Qt::gray);
            // Two words of style and usage come before the bitmap.
            brush.pattern = dibFrom(r, 2);
            create(brush);
            break;
        }
        case U_WMR_CREATEFONTINDIRECT: {
            GdiObject f;
            f.kind = GdiObject::Font;
            f.height = param(r, 0);
            f.escapement = param(r, 2);
            f.weight = param(r, 4);
            // The flags are single bytes, read by byte offset: five 16-bit fields after the 6-byte
            // header end at 16.
            f.italic = r.u8(16) != 0;
            f.underline = r.u8(17) != 0;
            f.strike = r.u8(18) != 0;
            QString face;
            // The name may be cut short by the end of the record, so each byte is tested before it
            // is read.
            for (quint64 i = 0; i < 32 && r.has(24 + i, 1); ++i) {
                const quint8 c = r.u8(24 + i);
                if (c == 0)
                    break;
                face.append(QChar(c));
            }
            f.face = face;
            create(f);
            break;
        }
        case U_WMR_CREATEPALETTE:
        case U_WMR_CREATEPATTERNBRUSH:
        case U_WMR_CREATEREGION:
        case U_WMR_CREATEBITMAPINDIRECT:
        case U_WMR_CREATEBITMAP: {
            // Kept only so that the later objects take the right slots.
            GdiObject other;
            other.kind = GdiObject::Other;
            if (kind == U_WMR_CREATEPATTERNBRUSH) {
                // The pattern itself is not read, so shapes with this brush are filled gray.
                other = makeBrush(U_BS_PATTERN, Qt::gray);
            }
            create(other);
            break;
        }
        case U_WMR_DIBBITBLT: {
            // With a bitmap: rop(2), ySrc, xSrc, height, width, yDst, xDst, dib.
            // Without: rop(2), ySrc, xSrc, reserved, height, width, yDst, xDst.
            const bool noBitmap = r.size() / 2 == quint64(function >> 8) + 3;
            const quint32 rop = param32(r, 0);
            // The reserved word of the short form moves the size and destination one parameter
            // further.
            const quint64 k = noBitmap ? 5 : 4;
            const QPointF size(param(r, k + 1), param(r, k));
            const QPointF dest(param(r, k + 3), param(r, k + 2));
            if (noBitmap) {
                if (rop == U_PATCOPY)
                    p.fillRectangle(QRectF(dest, QSizeF(size.x(), size.y())), p.brush());
                else if (rop == U_BLACKNESS || rop == U_WHITENESS)
                    p.fillRectangle(QRectF(dest, QSizeF(size.x(), size.y())), rop == U_BLACKNESS ? Qt::black : Qt::white);
                break;
            }
            const QPointF src(param(r, 3), param(r, 2));
            p.image(dibFrom(r, 8), dest, size, QRectF(src, QSizeF(size.x(), size.y())));
            break;
        }
        case U_WMR_DIBSTRETCHBLT: {
            // rop(2), srcHeight, srcWidth, ySrc, xSrc, [reserved,] destHeight,
            // destWidth, yDst, xDst, dib.
            const bool noBitmap = r.size() / 2 == quint64(function >> 8) + 3;
            // Stretching needs a source bitmap, so the form without one draws nothing.
            if (noBitmap)
                break;
            const QPointF srcSize(param(r, 3), param(r, 2));
            const QPointF src(param(r, 5), param(r, 4));
            const QPointF size(param(r, 7), param(r, 6));
            const QPointF dest(param(r, 9), param(r, 8));
            p.image(dibFrom(r, 10), dest, size, QRectF(src, QSizeF(srcSize.x(), srcSize.y())));
            break;
        }
        case U_WMR_STRETCHDIB: {
            // rop(2), usage, srcHeight, srcWidth, ySrc, xSrc, destHeight,
            // destWidth, yDst, xDst, dib.
            const QPointF srcSize(param(r, 4), param(r, 3));
            const QPointF src(param(r, 6), param(r, 5));
            const QPointF size(param(r, 8), param(r, 7));
            const QPointF dest(param(r, 10), param(r, 9));
            p.image(dibFrom(r, 11), dest, size, QRectF(src, QSizeF(srcSize.x(), srcSize.y())));
            break;
        }
        case U_WMR_SETDIBTODEV: {
            // usage, scanCount, startScan, ySrc, xSrc, height, width, yDst, xDst, dib.
            const QPointF size(param(r, 6), param(r, 5));
            const QPointF src(param(r, 4), param(r, 3));
            const QPointF dest(param(r, 8), param(r, 7));
            // Source and destination share one size, as nothing is stretched.
            p.image(dibFrom(r, 9), dest, size, QRectF(src, QSizeF(size.x(), size.y())));
            break;
        }
        default: break; // escapes, palettes, regions and the rest
        }
    }

    const Bytes& m_file;
    // The object table by slot number; read() sizes it from the header and it does not grow
    // afterwards.
    std::vector<GdiObject> m_slots;
    // Freed slots in ascending order, so that the first entry is the lowest one, which create()
    // has to take.
    std::set<std::size_t> m_freed;
    // The first slot not yet handed out; those below it are in use or in m_freed.
    std::size_t m_nextNew = 0;
};

} // namespace

// Chooses the reader and gives back a new picture that the caller owns, or null. 18 bytes is the
// length of a plain WMF header, the shortest start of either format.
QPicture* convertMetafile(const QByteArray& bytes, QSize* size)
{
    if (bytes.size() < 18)
        return nullptr;
    const Bytes file(reinterpret_cast<const uchar*>(bytes.constData()), quint64(bytes.size()));
    // An EMF starts with its header record type as 32 bits, the value 1. A plain WMF of type 1 has
    // its header length of 9 in the next two bytes, so the same read gives 0x00090001 and the two
    // cannot be confused.
    if (file.u32(0) == U_EMR_HEADER)
        return EmfReader(file).read(size);
    return WmfReader(file).read(size);
}

} // namespace Zuroridi
