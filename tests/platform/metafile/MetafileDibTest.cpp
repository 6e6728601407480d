// The DIBs metafiles blit go through the one DIB decoder that bitmap files
// use: bit-field layouts of any widths come out exact (a full 5-bit channel
// is 255, 16 of 31 is 132), masks from V4/V5 headers are read, and a colour
// table cut short by the record keeps the entries it has.
#include "ImageCompare.h"
#include "MetafileFixtures.h"
#include "MetafileWriter.h"
#include "RenderHelpers.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace mftest;

namespace {

// Exact: nearest-pixel stretching by whole factors leaves no rounding.
const sldtest::ImageTolerance kExact{0, 0};

// A DIB's BITMAPINFO: header (40 bytes, or a V4/V5 one holding the four
// masks at its offset 40), the masks after a 40-byte header, the colour
// table.
struct DibSpec {
    int bits = 16;
    std::uint32_t compression = 0;       // 0 BI_RGB, 3 BI_BITFIELDS
    std::uint32_t headerSize = 40;
    std::vector<std::uint32_t> masks;    // red, green, blue (alpha)
    std::uint32_t coloursUsed = 0;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, as many as stored
};

std::string Info(const DibSpec& d)
{
    Bytes b;
    b.u32(d.headerSize).i32(3).i32(2)   // 3 x 2, bottom-up
        .u16(1).u16(std::uint16_t(d.bits))
        .u32(d.compression)
        .u32(0)                         // image size
        .i32(3780).i32(3780)            // 96 dpi
        .u32(d.coloursUsed).u32(0);
    if (d.headerSize > 40) {
        for (std::size_t i = 0; i < 4; ++i)
            b.u32(i < d.masks.size() ? d.masks[i] : 0);
        b.raw(std::string(d.headerSize - 56, '\0'));   // rest of a V4/V5 header
    } else {
        for (std::uint32_t m : d.masks)
            b.u32(m);
    }
    for (std::uint32_t c : d.colours)
        b.u8(std::uint8_t(c)).u8(std::uint8_t(c >> 8)).u8(std::uint8_t(c >> 16)).u8(0);
    return b.data;
}

// Pixel values of the top and bottom rows, stored bottom first, padded.
std::string Bits(int bits, std::vector<std::uint32_t> top, std::vector<std::uint32_t> bottom)
{
    Bytes b;
    for (const auto* row : {&bottom, &top}) {
        for (std::uint32_t v : *row)
            for (int i = 0; i < bits / 8; ++i)
                b.u8(std::uint8_t(v >> (8 * i)));
        b.pad(4);
    }
    return b.data;
}

struct DibRow {
    const char* name;
    bool emf;   // EMR_STRETCHDIBITS, else META_STRETCHDIB
    DibSpec spec;
    std::string bits;
    std::vector<QRgb> want;   // top row then bottom row
    friend void PrintTo(const DibRow& r, std::ostream* os) { *os << r.name; }
};

const std::vector<QRgb> k565Want = {0xFFFFFFFF, 0xFF840000, 0xFF008200, 0xFF000008, 0xFF000084, 0xFF000000};

std::vector<DibRow> Rows()
{
    const std::string bits565 = Bits(16, {0xFFFF, 0x8000, 0x0400}, {0x0001, 0x0010, 0x0000});
    return {
        {"EmfStretchDIBits565", true, {.compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}, bits565, k565Want},
        {"WmfStretchDib565V4", false, {.compression = 3, .headerSize = 108, .masks = {0xF800, 0x07E0, 0x001F}},
         bits565, k565Want},
        {"WmfStretchDib16Default555", false, {}, Bits(16, {0x7FFF, 0x4000, 0x0200}, {0x0001, 0x0010, 0}),
         {0xFFFFFFFF, 0xFF840000, 0xFF008400, 0xFF000008, 0xFF000084, 0xFF000000}},
        {"EmfStretchDIBits1010102V5", true,
         {.bits = 32, .compression = 3, .headerSize = 124, .masks = {0x3FF00000, 0x000FFC00, 0x3FF, 0xC0000000}},
         Bits(32, {0xFFFFFFFF, 1020u << 20, 3u << 10}, {0x3FF, 0, 0x3FF00000}),
         {0xFFFFFFFF, 0xFFFE0000, 0xFF000100, 0xFF0000FF, 0xFF000000, 0xFFFF0000}},
        // Five colours said, three in the record's info block.
        {"EmfShortColourTable", true, {.bits = 8, .coloursUsed = 5, .colours = {0xFF0000, 0x00FF00, 0x0000FF}},
         Bits(8, {0, 1, 2}, {3, 4, 0}), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFF000000, 0xFFFF0000}},
    };
}

class MetafileDib : public testing::TestWithParam<DibRow> {};

// The 3 x 2 DIB stretched to 60 x 40 at the top left of a 100 x 100
// picture: every DIB pixel a 20 x 20 square.
TEST_P(MetafileDib, BlitsThroughTheSharedDecoder)
{
    const DibRow& r = GetParam();
    std::string file;
    if (r.emf) {
        EmfWriter e = Emf100();
        e.stretchDiBits(0, 0, 60, 40, Info(r.spec), r.bits, 3, 2);
        file = e.finish();
    } else {
        WmfWriter w = Wmf100();
        w.stretchDib(0, 0, 60, 40, Info(r.spec) + r.bits, 3, 2);
        file = w.finish();
    }
    QImage want(100, 100, QImage::Format_RGB32);
    want.fill(Qt::white);
    QPainter p(&want);
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRect(20 * (i % 3), 20 * (i / 3), 20, 20), QColor::fromRgb(r.want[std::size_t(i)]));
    p.end();
    EXPECT_TRUE(sldtest::imagesMatch(Render(file, QSize(100, 100)), want, kExact, QString("dib-") + r.name));
}

INSTANTIATE_TEST_SUITE_P(Dibs, MetafileDib, testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// META_DIBCREATEPATTERNBRUSH with a 5-6-5 DIB: the 3 x 2 pattern repeats
// from the picture's corner in its exact colours.
TEST(MetafileDibBrush, BitFieldPatternBrushFillsWithItsExactColours)
{
    const DibSpec spec{.compression = 3, .masks = {0xF800, 0x07E0, 0x001F}};
    const std::string dib = Info(spec) + Bits(16, {0xFFFF, 0x8000, 0x0400}, {0x0001, 0x0010, 0x0000});
    WmfWriter w = Wmf100();
    w.createPen(5, 0, 0);                                    // PS_NULL
    w.record(0x0142, Bytes().u16(6).u16(0).raw(dib));        // BS_DIBPATTERNPT, RGB colours
    w.selectObject(0);
    w.selectObject(1);
    w.rectangle(0, 0, 101, 101);
    QImage want(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            want.setPixel(x, y, k565Want[std::size_t(3 * (y % 2) + x % 3)]);
    EXPECT_TRUE(sldtest::imagesMatch(Render(w.finish(), QSize(100, 100)), want, kExact, "dib-pattern-565"));
}

} // namespace
