// Bit-field layouts and cut-short palettes through the DIB decoder, as
// bitmap files: every channel of any width is scaled to 8 bits exactly
// (v * 255 / max, rounded), so full intensity is 255 and the values in
// between land where they should, not where a shift would put them.
#include "platform/picture/BitmapPicture.h"

#include "BmpFixture.h"
#include "ImageCompare.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace sld;
using namespace bmpfixture;

namespace {

// Exact: the expected values are the rounded scaled ones.
const sldtest::ImageTolerance kExact{0, 0};

// Rows of 16- or 32-bit pixel values, given top row first, stored bottom
// first and padded to 4 bytes.
QByteArray packed(int bits, std::initializer_list<std::uint32_t> top, std::initializer_list<std::uint32_t> bottom)
{
    QByteArray out;
    for (const auto* row : {&bottom, &top}) {
        QByteArray line;
        for (std::uint32_t v : *row)
            for (int i = 0; i < bits / 8; ++i)
                line.append(char((v >> (8 * i)) & 0xFF));
        while (line.size() % 4)
            line.append('\0');
        out += line;
    }
    return out;
}

QImage picture(std::initializer_list<QRgb> top, std::initializer_list<QRgb> bottom)
{
    QImage img(int(top.size()), 2, QImage::Format_RGB32);
    int x = 0;
    for (QRgb c : top)
        img.setPixel(x++, 0, c);
    x = 0;
    for (QRgb c : bottom)
        img.setPixel(x++, 1, c);
    return img;
}

struct LayoutCase {
    const char* name;
    Bmp bmp;
    QImage want;
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<LayoutCase> layouts()
{
    std::vector<LayoutCase> v;
    // 5-6-5: red 16 of 31 is 132, green 32 of 63 is 130, blue 1 of 31 is 8.
    v.push_back({"Rgb565", {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                            .pixels = packed(16, {0xFFFF, 0x8000, 0x0400}, {0x0001, 0x0010, 0x0000})},
                 picture({0xFFFFFFFF, 0xFF840000, 0xFF008200}, {0xFF000008, 0xFF000084, 0xFF000000})});
    // No masks: 5-5-5. Red 16 of 31 is 132, green 16 is 132, blue 1 is 8.
    v.push_back({"Rgb16Default555", {.bits = 16, .pixels = packed(16, {0x7FFF, 0x4000, 0x0200}, {0x0001, 0x0010, 0})},
                 picture({0xFFFFFFFF, 0xFF840000, 0xFF008400}, {0xFF000008, 0xFF000084, 0xFF000000})});
    // 1-11-10 in 32 bits: red one bit; green 2040 of 2047 is 254, blue
    // 1020 of 1023 is 254, blue 4 is 1.
    v.push_back({"Rgb32_1_11_10", {.bits = 32, .compression = 3, .masks = {0x200000, 0x1FFC00, 0x3FF},
                                   .pixels = packed(32, {0x3FFFFF, 2040u << 10, 1020}, {0x200000, 1u << 10, 4})},
                 picture({0xFFFFFFFF, 0xFF00FE00, 0xFF0000FE}, {0xFFFF0000, 0xFF000000, 0xFF000001})});
    // 10-10-10-2 from the masks of a V5 header; the alpha bits are not
    // colour. Red 1020 of 1023 is 254, green 3 is 1.
    v.push_back({"Rgba32_10_10_10_2V5", {.bits = 32, .compression = 3,
                                         .masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
                                         .pixels = packed(32, {0xFFFFFFFF, 1020u << 20, 3u << 10}, {0x3FF, 0, 0x3FF00000}),
                                         .infoSize = 124},
                 picture({0xFFFFFFFF, 0xFFFE0000, 0xFF000100}, {0xFF0000FF, 0xFF000000, 0xFFFF0000})});
    // 5-6-5 from the masks of a V4 header.
    v.push_back({"Rgb565V4", {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                              .pixels = packed(16, {0xFFFF, 0x8000, 0x0400}, {0x0001, 0x0010, 0x0000}),
                              .infoSize = 108},
                 picture({0xFFFFFFFF, 0xFF840000, 0xFF008200}, {0xFF000008, 0xFF000084, 0xFF000000})});
    // 8-8-8 bit fields with red low and blue high, in 32 bits.
    v.push_back({"Rgb32BitFields", {.bits = 32, .compression = 3, .masks = {0x0000FF, 0x00FF00, 0xFF0000},
                                    .pixels = packed(32, {0x0000FF, 0x00FF00, 0xFF0000}, {0x123456, 0, 0xFFFFFF})},
                 picture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF563412, 0xFF000000, 0xFFFFFFFF})});
    // BI_ALPHABITFIELDS: four masks after the 40-byte header, 4-4-4-4.
    v.push_back({"Rgba16AlphaBitFields", {.bits = 16, .compression = 6, .masks = {0x0F00, 0x00F0, 0x000F, 0xF000},
                                          .pixels = packed(16, {0xFFFF, 0x0800, 0x0080}, {0x0008, 0xF000, 0x0FFF})},
                 picture({0xFFFFFFFF, 0xFF880000, 0xFF008800}, {0xFF000088, 0xFF000000, 0xFFFFFFFF})});
    // Five colours said, three before the pixel offset: those three are
    // kept, indices 3 and 4 are black.
    v.push_back({"ShortPaletteKeepsItsEntries",
                 {.bits = 8, .palette = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, .pixels = bytes({3, 4, 0, 0, 0, 1, 2, 0}),
                  .coloursUsed = 5},
                 picture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF000000, 0xFF000000, 0xFFFF0000})});
    // The same with run-length data.
    v.push_back({"ShortPaletteRle8",
                 {.bits = 8, .compression = 1, .palette = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                  .pixels = bytes({2, 3, 1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1}), .coloursUsed = 5},
                 picture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFF000000, 0xFF000000, 0xFFFF0000})});
    return v;
}

class DibLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(DibLayout, DecodesEveryChannelExactly)
{
    const LayoutCase& c = GetParam();
    TBitmapPicture pic;
    ASSERT_NO_THROW(pic.LoadFromBytes(build(c.bmp)));
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), c.want, kExact, QString("layout-") + c.name));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DibLayout, testing::ValuesIn(layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// A large 16-bit picture is drawn from its file image, row by row, through
// the same channels.
TEST(DibLayout, LargeBitFieldPictureDrawnInPlaceMatchesItsDecode)
{
    const int w = 600, h = 500;  // above the in-place threshold
    Bmp f{.width = w, .height = h, .bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint16_t v = std::uint16_t(x * 109 + y * 31);
            f.pixels.append(char(v & 0xFF)).append(char(v >> 8));
        }
    }
    TBitmapPicture pic;
    ASSERT_NO_THROW(pic.LoadFromBytes(build(f)));
    QImage drawn(w, h, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    QPainter p(&drawn);
    pic.Draw(p, 0, 0);
    p.end();
    // The pixel at (0, h - 1) is stored first: value 0; at (1, h - 1) 109 =
    // red 0, green 3 of 63 (12), blue 13 of 31 (107).
    EXPECT_EQ(drawn.pixel(1, h - 1), 0xFF000C6Bu);
    EXPECT_TRUE(sldtest::imagesMatch(drawn, pic.Image(), kExact, "layout-large-in-place"));
}

} // namespace
