#pragma once

// Metafiles written with the metafile library for the converter's tests and
// the seeds of its fuzz target.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <utility>
#include <vector>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

namespace metafilesamples {

// An EMF on a reference device of devicePx x devicePx pixels that measures
// mm x mm millimetres (so its frame is mm x 100 scene units square unless
// given). The header is written at once; finish() adds the end record and
// answers the file's bytes.
class EmfWriter {
public:
    explicit EmfWriter(int devicePx = 1000, int mm = 100, int frameRight = -1, int frameBottom = -1);
    ~EmfWriter();
    EmfWriter(const EmfWriter&) = delete;
    EmfWriter& operator=(const EmfWriter&) = delete;

    void add(char* record);
    void pen(QColor colour, int width, uint32_t style = U_PS_SOLID);
    void nullPen();
    void brush(QColor colour, uint32_t style = U_BS_SOLID, uint32_t hatch = 0);
    void nullBrush();
    void font(int height, const QString& face);
    // Text at a reference point with the current font and alignment.
    void text(int x, int y, const QString& text);
    // A 2 x 2 picture (top row red, green; bottom row blue, white) stretched
    // into the destination.
    void quadImage(int x, int y, int w, int h);
    QByteArray finish();

private:
    QTemporaryDir m_dir;
    EMFTRACK* m_track = nullptr;
    EMFHANDLES* m_handles = nullptr;
};

// A placeable WMF whose frame is (0, 0, width, height) in units of
// 1/unitsPerInch inch.
class WmfWriter {
public:
    WmfWriter(int width, int height, int unitsPerInch);
    ~WmfWriter();
    WmfWriter(const WmfWriter&) = delete;
    WmfWriter& operator=(const WmfWriter&) = delete;

    void add(char* record);
    void pen(QColor colour, int width, uint16_t style = U_PS_SOLID);
    void brush(QColor colour, uint16_t style = U_BS_SOLID, uint16_t hatch = 0);
    void font(int height, const QString& face);
    void quadImage(int x, int y, int w, int h);
    QByteArray finish();

private:
    QTemporaryDir m_dir;
    WMFTRACK* m_track = nullptr;
    WMFHANDLES* m_handles = nullptr;
};

U_COLORREF colorRef(QColor colour);
U_RECTL rectl(int left, int top, int right, int bottom);
U_RECT16 rect16(int left, int top, int right, int bottom);

// Small valid metafiles of every record kind the converter draws (the fuzz
// target's seeds), by name.
std::vector<std::pair<QString, QByteArray>> seedSamples();

} // namespace metafilesamples
