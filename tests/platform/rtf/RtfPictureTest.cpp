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
    if (std::string(GetParam().format) != "JPEG")
        EXPECT_EQ(BoxOf(img, qRgb(0, 0, 255)).size(), s);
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

} // namespace
