/*
 * Produces EMF and WMF files through libuemf and hands back their bytes. A writer opens a file in
 * its own temporary directory and appends the header as it is constructed. Records, whether made
 * by the drawing helpers or by the caller, then pass through add() into the track, in the order in
 * which they are to be played. finish() closes the record stream, writes the file and reads it
 * back; it releases the track, so it has to be the last call on a writer. The sample builder at
 * the end runs both writers through a broad mix of records.
 */
#include "MetafileSamples.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace metafilesamples {

namespace {

// A file that cannot be opened gives an empty array, not an error, so a failed write shows up as
// empty bytes in the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The 2 x 2 picture as 32-bit rows, bottom row first.
std::vector<uint32_t> quadPixels()
{
    // B, G, R, reserved in memory: 0x00RRGGBB as little-endian words.
    return {0x000000ffu, 0x00ffffffu, 0x00ff0000u, 0x0000ff00u};
}

} // namespace

// The alpha of the colour is dropped, as a metafile colour has three channels. QColor answers 0 to
// 255 for each of them, so the casts lose nothing.
U_COLORREF colorRef(QColor colour)
{
    return colorref_set(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

U_RECTL rectl(int left, int top, int right, int bottom)
{
    return rectl_set(point32_set(left, top), point32_set(right, bottom));
}

// Coordinates are narrowed to 16 bits without a check, so callers have to stay within -32768 to
// 32767.
U_RECT16 rect16(int left, int top, int right, int bottom)
{
    return U_RECT16_set(point16_set(int16_t(left), int16_t(top)), point16_set(int16_t(right), int16_t(bottom)));
}

// The defaults make a device of 1000 pixels on 100 mm, which is 10 pixels a millimetre. A negative
// frameRight or frameBottom asks for the full device in that direction.
EmfWriter::EmfWriter(int devicePx, int mm, int frameRight, int frameBottom)
{
    const QByteArray path = m_dir.filePath(QStringLiteral("sample.emf")).toLocal8Bit();
    // The buffer starts at 64 KiB and grows in steps of the same size.
    emf_start(path.constData(), 1 << 16, 1 << 16, &m_track);
    emf_htable_create(128, 128, &m_handles);
    // The bounds include their last pixel, hence 0 to 999 for a device of 1000.
    const U_RECTL bounds = rectl(0, 0, devicePx - 1, devicePx - 1);
    // The frame is in hundredths of a millimetre: 100 mm give 10000, while an explicit 5000 x 2500
    // is a frame of 50 x 25 mm.
    const U_RECTL frame = rectl(0, 0, frameRight < 0 ? mm * 100 : frameRight, frameBottom < 0 ? mm * 100 : frameBottom);
    add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(devicePx, devicePx), sizel_set(mm, mm), 0));
}

EmfWriter::~EmfWriter()
{
    // After finish() the track is null and just the handle table remains. A writer dropped without
    // finish() still holds both.
    if (m_track)
        emf_free(&m_track);
    if (m_handles)
        emf_htable_free(&m_handles);
}

void EmfWriter::add(char* record)
{
    // U_REC_FREE passes ownership to the library, which releases the record with free(). The
    // record must therefore come from malloc, as those of the library's _set functions do, and
    // must not be used afterwards.
    emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), m_track, U_REC_FREE);
}

// The create call reserves a slot in the handle table and stores its number in index, so the
// select record has to be built after it. Slots are not given back: a second pen takes a new one
// and simply replaces the first as the current pen.
void EmfWriter::pen(QColor colour, int width, uint32_t style)
{
    uint32_t index = 0;
    add(createpen_set(&index, m_handles, logpen_set(style, point32_set(width, 0), colorRef(colour))));
    add(selectobject_set(index, m_handles));
}

void EmfWriter::nullPen()
{
    // Stock objects exist without a create record, so this selects one directly and takes no slot
    // in the handle table.
    add(U_EMRSELECTOBJECT_set(U_NULL_PEN));
}

void EmfWriter::brush(QColor colour, uint32_t style, uint32_t hatch)
{
    uint32_t index = 0;
    add(createbrushindirect_set(&index, m_handles, logbrush_set(style, colorRef(colour), int32_t(hatch))));
    add(selectobject_set(index, m_handles));
}

void EmfWriter::nullBrush()
{
    add(U_EMRSELECTOBJECT_set(U_STOCK_OBJECT | 5));
}

void EmfWriter::font(int height, const QString& face)
{
    // The name field has a fixed length. The array starts zeroed and at most U_LF_FACESIZE - 1
    // units are copied, so a longer name is cut and a terminating zero is left in either case.
    std::vector<uint16_t> name(U_LF_FACESIZE, 0);
    for (int i = 0; i < face.size() && i < U_LF_FACESIZE - 1; ++i)
        name[std::size_t(i)] = face.at(i).unicode();
    // A negative height gives the size of the characters themselves, without internal leading.
    // That is what QFont::setPixelSize() sets, so -100 here compares with 100 there.
    U_LOGFONT logfont = logfont_set(height, 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                                    U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, name.data());
    uint32_t index = 0;
    add(extcreatefontindirectw_set(&index, m_handles, reinterpret_cast<const char*>(&logfont), nullptr));
    add(selectobject_set(index, m_handles));
}

void EmfWriter::text(int x, int y, const QString& text)
{
    std::vector<uint16_t> chars;
    for (const QChar c : text)
        chars.push_back(c.unicode());
    // The terminator is stored but not counted: the record is given text.size() as its length.
    chars.push_back(0);
    // One advance of 10 units per entry, whatever the glyph, with an entry for the terminator too.
    std::vector<uint32_t> dx(chars.size(), 10);
    char* record = emrtext_set(point32_set(x, y), U_NUM_STR(text.size()), 2, chars.data(), U_ETO_NONE,
                               rectl(0, 0, -1, -1), dx.data());
    add(U_EMREXTTEXTOUTW_set(rectl(0, 0, -1, -1), U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(record)));
    // The text block is separate from the record that add() took over, so it has to be freed here.
    std::free(record);
}

void EmfWriter::quadImage(int x, int y, int w, int h)
{
    std::vector<uint32_t> pixels = quadPixels();
    // Two pixels by two at 4 bytes make the 16 bytes of image data; 32-bit rows need no padding.
    // The positive height means that the bottom row is stored first, which is the order of
    // quadPixels().
    const U_BITMAPINFOHEADER header = bitmapinfoheader_set(2, 2, 1, 32, U_BI_RGB, 16, 0, 0, 0, 0);
    // No colour table is passed, as 32-bit pixels carry their colours themselves.
    PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
    add(U_EMRSTRETCHDIBITS_set(rectl(x, y, x + w, y + h), point32_set(x, y), point32_set(w, h), point32_set(0, 0),
                               point32_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, info, 16,
                               reinterpret_cast<char*>(pixels.data())));
    std::free(info);
}

QByteArray EmfWriter::finish()
{
    // The end record must be in the track before emf_finish() completes the header and writes the
    // file, and the file can be read back only after that.
    add(U_EMREOF_set(0, nullptr, m_track));
    emf_finish(m_track, m_handles);
    emf_free(&m_track);
    // Null tells the destructor that the track is gone.
    m_track = nullptr;
    return readAll(m_dir.filePath(QStringLiteral("sample.emf")));
}

WmfWriter::WmfWriter(int width, int height, int unitsPerInch)
{
    const QByteArray path = m_dir.filePath(QStringLiteral("sample.wmf")).toLocal8Bit();
    wmf_start(path.constData(), 1 << 16, 1 << 16, &m_track);
    wmf_htable_create(128, 128, &m_handles);
    // The size is wanted in inches: 2000 units at 1000 an inch are 2.0. The cast to float comes
    // before the division, as 500 / 1000 in integers would be 0.
    U_PAIRF* size = U_PAIRF_set(float(width) / unitsPerInch, float(height) / unitsPerInch);
    // The header is not an ordinary record and has its own append call, so it does not go through
    // add().
    wmf_header_append(reinterpret_cast<U_METARECORD*>(U_WMRHEADER_set(size, unsigned(unitsPerInch))), m_track, U_REC_FREE);
    std::free(size);
    // Window and frame get the same extent, so shapes are given in frame units. These three
    // records come before those of the caller.
    add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    add(U_WMRSETWINDOWEXT_set(point16_set(int16_t(width), int16_t(height))));
}

WmfWriter::~WmfWriter()
{
    if (m_track)
        wmf_free(&m_track);
    if (m_handles)
        wmf_htable_free(&m_handles);
}

void WmfWriter::add(char* record)
{
    // As for EMF, the library frees the record once it is appended.
    wmf_append(reinterpret_cast<U_METARECORD*>(record), m_track, U_REC_FREE);
}

void WmfWriter::pen(QColor colour, int width, uint16_t style)
{
    uint32_t index = 0;
    add(wcreatepenindirect_set(&index, m_handles, U_PEN_set(style, uint16_t(width), colorRef(colour))));
    add(wselectobject_set(index, m_handles));
}

void WmfWriter::brush(QColor colour, uint16_t style, uint16_t hatch)
{
    uint32_t index = 0;
    add(wcreatebrushindirect_set(&index, m_handles, U_WLOGBRUSH_set(style, colorRef(colour), hatch)));
    add(wselectobject_set(index, m_handles));
}

void WmfWriter::font(int height, const QString& face)
{
    // Face names in a WMF are 8-bit strings. The array is a named local because U_FONT_set() reads
    // its buffer.
    const QByteArray name = face.toLatin1();
    U_FONT* font = U_FONT_set(int16_t(height), 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS,
                              U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, const_cast<char*>(name.constData()));
    uint32_t index = 0;
    add(wcreatefontindirect_set(&index, m_handles, font));
    add(wselectobject_set(index, m_handles));
    // The font block is not the record that add() passed on, so it is released separately.
    std::free(font);
}

void WmfWriter::quadImage(int x, int y, int w, int h)
{
    // The same pixels and header as in the EMF version; the positions and sizes are cut to 16 bits
    // here.
    std::vector<uint32_t> pixels = quadPixels();
    const U_BITMAPINFOHEADER header = bitmapinfoheader_set(2, 2, 1, 32, U_BI_RGB, 16, 0, 0, 0, 0);
    PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
    add(U_WMRSTRETCHDIB_set(point16_set(int16_t(x), int16_t(y)), point16_set(int16_t(w), int16_t(h)),
                            point16_set(0, 0), point16_set(2, 2), U_DIB_RGB_COLORS, U_SRCCOPY, info, 16,
                            reinterpret_cast<const char*>(pixels.data())));
    std::free(info);
}

QByteArray WmfWriter::finish()
{
    // Same order as in EmfWriter::finish(): end record, write, release, read back.
    add(U_WMREOF_set());
    wmf_finish(m_track);
    wmf_free(&m_track);
    m_track = nullptr;
    return readAll(m_dir.filePath(QStringLiteral("sample.wmf")));
}

std::vector<std::pair<QString, QByteArray>> seedSamples()
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    {
        // The block ends the writer's life, and with it the temporary directory, once the bytes
        // are copied into the list.
        EmfWriter emf;
        emf.pen(Qt::black, 10);
        emf.brush(Qt::red);
        emf.add(U_EMRRECTANGLE_set(rectl(100, 100, 600, 400)));
        emf.brush(Qt::blue, U_BS_HATCHED, U_HS_CROSS);
        emf.add(U_EMRELLIPSE_set(rectl(200, 200, 800, 700)));
        emf.add(U_EMRROUNDRECT_set(rectl(50, 50, 300, 300), sizel_set(60, 60)));
        emf.add(U_EMRPIE_set(rectl(100, 100, 900, 900), point32_set(900, 500), point32_set(500, 100)));
        emf.add(U_EMRCHORD_set(rectl(100, 100, 900, 900), point32_set(100, 500), point32_set(500, 900)));
        emf.add(U_EMRARC_set(rectl(100, 100, 900, 900), point32_set(500, 900), point32_set(900, 500)));
        const U_POINT16 triangle[] = {point16_set(100, 900), point16_set(500, 500), point16_set(900, 900)};
        emf.add(U_EMRPOLYGON16_set(rectl(100, 500, 900, 900), 3, triangle));
        const U_POINTL line[] = {point32_set(10, 10), point32_set(990, 10), point32_set(990, 990)};
        emf.add(U_EMRPOLYLINE_set(rectl(10, 10, 990, 990), 3, line));
        // Two polygons of three points each share the six points that follow.
        const uint32_t counts[] = {3, 3};
        const U_POINT16 two[] = {point16_set(0, 0), point16_set(50, 0), point16_set(0, 50),
                                 point16_set(100, 100), point16_set(150, 100), point16_set(100, 150)};
        emf.add(U_EMRPOLYPOLYGON16_set(rectl(0, 0, 150, 150), 2, counts, 6, two));
        // The clip set below lasts until the restore, so the text and the image that follow are
        // not cut to 500 x 500.
        emf.add(U_EMRSAVEDC_set());
        emf.add(U_EMRINTERSECTCLIPRECT_set(rectl(0, 0, 500, 500)));
        emf.add(U_EMRBEGINPATH_set());
        emf.add(U_EMRMOVETOEX_set(point32_set(100, 100)));
        emf.add(U_EMRLINETO_set(point32_set(900, 100)));
        emf.add(U_EMRLINETO_set(point32_set(500, 900)));
        emf.add(U_EMRCLOSEFIGURE_set());
        emf.add(U_EMRENDPATH_set());
        emf.add(U_EMRSTROKEANDFILLPATH_set(rectl(100, 100, 900, 900)));
        emf.add(U_EMRRESTOREDC_set(-1));
        // From here a unit is 1000 / 100 = 10 pixels and the origin is shifted by 10 units, so the
        // text at (5, 5) lands at (150, 150) and the font of 10 units is 100 pixels high.
        emf.add(U_EMRSETMAPMODE_set(U_MM_ANISOTROPIC));
        emf.add(U_EMRSETWINDOWEXTEX_set(sizel_set(100, 100)));
        emf.add(U_EMRSETVIEWPORTEXTEX_set(sizel_set(1000, 1000)));
        emf.add(U_EMRSETWINDOWORGEX_set(point32_set(-10, -10)));
        emf.font(-10, QStringLiteral("Sans Serif"));
        emf.add(U_EMRSETTEXTCOLOR_set(colorRef(Qt::darkGreen)));
        emf.add(U_EMRSETBKMODE_set(U_TRANSPARENT));
        emf.text(5, 5, QStringLiteral("Ab"));
        // Back to one pixel a unit before the image: under the mapping above its corner at 600
        // would fall at (600 + 10) * 10 = 6100, far outside the device.
        emf.add(U_EMRSETMAPMODE_set(U_MM_TEXT));
        emf.quadImage(600, 600, 300, 300);
        seeds.emplace_back(QStringLiteral("shapes.emf"), emf.finish());
    }
    {
        // A frame of one inch on a side, with 1000 units across.
        WmfWriter wmf(1000, 1000, 1000);
        wmf.pen(Qt::black, 10);
        wmf.brush(Qt::red);
        wmf.add(U_WMRRECTANGLE_set(rect16(100, 100, 600, 400)));
        wmf.brush(Qt::blue, U_BS_HATCHED, U_HS_DIAGCROSS);
        wmf.add(U_WMRELLIPSE_set(rect16(200, 200, 800, 700)));
        wmf.add(U_WMRROUNDRECT_set(60, 60, rect16(50, 50, 300, 300)));
        wmf.add(U_WMRPIE_set(point16_set(900, 500), point16_set(500, 100), rect16(100, 100, 900, 900)));
        const U_POINT16 triangle[] = {point16_set(100, 900), point16_set(500, 500), point16_set(900, 900)};
        wmf.add(U_WMRPOLYGON_set(3, triangle));
        wmf.add(U_WMRPOLYLINE_set(3, triangle));
        wmf.add(U_WMRSAVEDC_set());
        wmf.add(U_WMRINTERSECTCLIPRECT_set(rect16(0, 0, 500, 500)));
        wmf.add(U_WMRRECTANGLE_set(rect16(0, 0, 1000, 1000)));
        wmf.add(U_WMRRESTOREDC_set(-1));
        wmf.font(-100, QStringLiteral("Sans Serif"));
        wmf.add(U_WMRSETBKMODE_set(U_TRANSPARENT));
        char text[] = "Ab";
        wmf.add(U_WMRTEXTOUT_set(point16_set(50, 50), text));
        wmf.quadImage(600, 600, 300, 300);
        seeds.emplace_back(QStringLiteral("shapes.wmf"), wmf.finish());
    }
    return seeds;
}

} // namespace metafilesamples
