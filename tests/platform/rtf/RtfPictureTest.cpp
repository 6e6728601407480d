// Pictures in the text are drawn at their goal size in the device's pixels.
#include "platform/rtf/RichTextEngine.h"

#include "ImageCompare.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace sld;

namespace {

QByteArray FileOf(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

QRect BoxOf(const QImage& img, QRgb c)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                box |= QRect(x, y, 1, 1);
    return box;
}

struct Blip {
    const char* name;
    const char* control;   // the picture kind's control words
    const char* format;    // how the test writes the picture
    int headerCut;         // bytes cut off the front (a DIB has no file header)
    int dpi;
    QSize expected;        // drawn size in pixels
};

void PrintTo(const Blip& b, std::ostream* os) { *os << b.name; }

class GoalSize : public testing::TestWithParam<Blip> {};

const Blip kBlips[] = {
    {"PngAt96", "\\pngblip", "PNG", 0, 96, {96, 48}},
    {"PngAt120", "\\pngblip", "PNG", 0, 120, {120, 60}},
    {"JpegAt96", "\\jpegblip", "JPEG", 0, 96, {96, 48}},
    {"DibAt96", "\\dibitmap0", "BMP", 14, 96, {96, 48}},
};

INSTANTIATE_TEST_SUITE_P(Pictures, GoalSize, testing::ValuesIn(kBlips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GoalSize, DrawnStretchedToGoal)
{
    // A 10 x 10 blue square asked for 1 inch by half an inch.
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(qRgb(0, 0, 255));
    const QByteArray data = FileOf(square, GetParam().format).mid(GetParam().headerCut);
    const QByteArray rtf = QByteArray("{\\rtf1 {\\pict") + GetParam().control
                           + "\\picw10\\pich10\\picwgoal1440\\pichgoal720 " + data.toHex() + "}}";
    TRichTextEngine e;
    e.LoadFromRtf(rtf);
    ASSERT_EQ(e.Pictures().size(), 1u);

    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        e.Render(p, TwipsRect{0, 0, 2000, 2000}, GetParam().dpi, GetParam().dpi);
    }
    // JPEG blurs the edges a little; the square's colour is taken loosely.
    int blue = sldtest::countColour(img, img.rect(), qRgb(0, 0, 255), 40);
    const QSize s = GetParam().expected;
    EXPECT_NEAR(blue, s.width() * s.height(), s.width() + s.height());
    if (std::string(GetParam().format) != "JPEG") {
        EXPECT_EQ(BoxOf(img, qRgb(0, 0, 255)).size(), s);
    }
}

TEST(Pictures, ScaledBy)
{
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(qRgb(0, 0, 255));
    const QByteArray rtf = "{\\rtf1 {\\pict\\pngblip\\picscalex50\\picscaley200\\picwgoal1440\\pichgoal720 "
                           + FileOf(square, "PNG").toHex() + "}}";
    TRichTextEngine e;
    e.LoadFromRtf(rtf);
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        e.Render(p, TwipsRect{0, 0, 4000, 3000}, 96, 96);
    }
    EXPECT_EQ(BoxOf(img, qRgb(0, 0, 255)).size(), QSize(48, 96));
}

// A \dibitmap picture goes through the DIB decoder bitmaps use: a square of
// one 16- or 32-bit bit-field colour shows that colour exactly (16 of 31 is
// 132, not the 128 a shift gives).
struct DibColour {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;           // 0 BI_RGB, 3 BI_BITFIELDS
    std::vector<std::uint32_t> masks;    // after the 40-byte header
    std::uint32_t pixel;                 // every pixel's stored value
    QRgb expected;
};

void PrintTo(const DibColour& c, std::ostream* os) { *os << c.name; }

QByteArray PackedDib(const DibColour& c)
{
    QByteArray b;
    auto le = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    le(40, 4);                           // header size
    le(10, 4);                           // width
    le(10, 4);                           // height, bottom-up
    le(1, 2);                            // planes
    le(c.bits, 2);
    le(c.compression, 4);
    le(0, 4);                            // image size
    le(3780, 4); le(3780, 4);            // 96 dpi
    le(0, 4); le(0, 4);                  // colours used, important
    for (std::uint32_t m : c.masks)
        le(m, 4);
    const int rowBytes = (10 * c.bits / 8 + 3) & ~3;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            le(c.pixel, c.bits / 8);
        b.append(QByteArray(rowBytes - 10 * c.bits / 8, '\0'));
    }
    return b;
}

class DibColours : public testing::TestWithParam<DibColour> {};

TEST_P(DibColours, SquareShowsTheExactColour)
{
    const QByteArray rtf = "{\\rtf1 {\\pict\\dibitmap0\\picw10\\pich10\\picwgoal1440\\pichgoal720 "
                           + PackedDib(GetParam()).toHex() + "}}";
    TRichTextEngine e;
    e.LoadFromRtf(rtf);
    ASSERT_EQ(e.Pictures().size(), 1u);
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        e.Render(p, TwipsRect{0, 0, 2000, 2000}, 96, 96);
    }
    // 96 x 48 pixels of exactly that colour: one colour stretched blends
    // with nothing.
    EXPECT_EQ(sldtest::countColour(img, img.rect(), GetParam().expected, 0), 96 * 48);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DibColours,
    testing::Values(DibColour{"BitFields565", 16, 3, {0xF800, 0x07E0, 0x001F}, 0x8410, qRgb(132, 130, 132)},
                    DibColour{"Default555", 16, 0, {}, 0x4210, qRgb(132, 132, 132)},
                    DibColour{"BitFields1010102", 32, 3, {0x3FF00000, 0x000FFC00, 0x3FF}, 1020u << 20 | 3u << 10 | 1,
                              qRgb(254, 1, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
