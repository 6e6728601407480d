// What drawing a bitmap charges to the slide's budget: only the source
// pixels that reach the visible part of the destination are decoded, a
// source too large to hold decoded is averaged down as it is read, and a
// picture that would pass the budget is not drawn.
#include "BmpFixture.h"
#include "ImageCompare.h"
#include "platform/picture/BitmapPicture.h"
#include "platform/picture/DrawBudget.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace sld;
using bmpfixture::Bmp;

// A w x h 8-bit plain picture: the left half palette colour 0, the right
// half colour 1.
QByteArray Halves(int w, int h, QRgb left, QRgb right)
{
    Bmp b;
    b.width = w;
    b.height = h;
    b.bits = 8;
    b.palette = {left, right};
    const int stride = (w + 3) / 4 * 4;
    b.pixels = QByteArray(stride * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            b.pixels[y * stride + x] = 1;
    return bmpfixture::build(b);
}

// A w x h RLE8 picture of one colour: runs of at most 255 pixels, each
// row closed by an end-of-line code, the last by end-of-bitmap.
QByteArray RunLength(int w, int h, QRgb colour)
{
    Bmp b;
    b.width = w;
    b.height = h;
    b.bits = 8;
    b.compression = 1;
    b.palette = {colour};
    for (int y = 0; y < h; ++y) {
        for (int left = w; left > 0; left -= 255)
            b.pixels.append(char(std::min(left, 255))).append('\0');
        b.pixels.append('\0').append(y + 1 < h ? '\0' : '\1');
    }
    return bmpfixture::build(b);
}

constexpr QRgb kLeft = 0xff2040c0;
constexpr QRgb kRight = 0xffe0a020;

struct BudgetDrawCase {
    const char* name;
    QByteArray file;
    QRect dest;          // on a 64 x 48 surface
    TDrawLimits limits;
    std::uint64_t maxDecoded;   // the most the draw may decode
    bool refused;               // TBudgetError expected
    // Pixels of the surface and what they must be afterwards.
    std::vector<std::pair<QPoint, QRgb>> pixels;
};

void PrintTo(const BudgetDrawCase& c, std::ostream* os) { *os << c.name; }

TDrawLimits HeldAtMost(std::uint64_t bytes)
{
    TDrawLimits l;
    l.HeldBytes = bytes;
    return l;
}

TDrawLimits DecodedAtMost(std::uint64_t pixels)
{
    TDrawLimits l;
    l.DecodedPixels = pixels;
    return l;
}

std::vector<BudgetDrawCase> Cases()
{
    return {
        // At natural size straight into the surface: what shows, no more.
        {"NaturalSizeDecodesTheVisiblePart", Halves(200, 100, kLeft, kRight), QRect(-100, -50, 200, 100), {},
         64 * 48, false, {{{0, 0}, kRight}, {{63, 47}, kRight}}},
        // Stretched ten times past the surface: the 7 x 5 source pixels
        // that land on it (one more each way for the edges).
        {"EnlargedFarPastTheSurfaceDecodesWhatLandsOnIt", Halves(200, 100, kLeft, kRight),
         QRect(-1000, -500, 2000, 1000), {}, 8 * 6, false, {{{0, 0}, kRight}, {{63, 47}, kRight}}},
        // 4000 x 2000 shrunk to 64 x 32 with room to hold only a quarter
        // of it decoded: averaged down while read, halves still exact.
        {"ShrunkBeyondTheHeldLimitIsAveragedWhileRead", Halves(4000, 2000, kLeft, kRight), QRect(0, 0, 64, 32),
         HeldAtMost(4000ull * 2000 * 4 / 4), 4000 * 2000, false,
         {{{5, 5}, kLeft}, {{58, 26}, kRight}, {{10, 40}, 0xff000000}}},
        // A run-length picture is decoded whole (the runs go in order).
        {"RunLengthDecodesWhole", RunLength(1000, 800, kLeft), QRect(0, 0, 60, 48), {}, 2 * 1000 * 800, false,
         {{{30, 20}, kLeft}}},
        // One more than the budget has left: nothing decoded, nothing drawn.
        {"PastTheBudgetIsRefusedBeforeDecoding", RunLength(1000, 800, kLeft), QRect(0, 0, 60, 48),
         DecodedAtMost(1000 * 800 - 1), 0, true, {{{30, 20}, 0xff000000}}},
        // Whole decoded it would take more than may be held at once.
        {"RunLengthLargerThanTheHeldLimitIsRefused", RunLength(1000, 800, kLeft), QRect(0, 0, 60, 48),
         HeldAtMost(1000 * 800 - 1), 0, true, {{{30, 20}, 0xff000000}}},
    };
}

class PictureBudget : public testing::TestWithParam<BudgetDrawCase> {};

TEST_P(PictureBudget, ChargesOnlyWhatTheDrawNeeds)
{
    const BudgetDrawCase& c = GetParam();
    TBitmapPicture pic;
    pic.LoadFromBytes(c.file);
    QImage surface(64, 48, QImage::Format_RGB32);
    surface.fill(Qt::black);
    TDrawBudget budget(c.limits);
    {
        QPainter p(&surface);
        if (c.refused)
            EXPECT_THROW(pic.StretchDraw(p, c.dest, budget), TBudgetError);
        else
            pic.StretchDraw(p, c.dest, budget);
    }
    EXPECT_LE(budget.DecodedPixels(), c.maxDecoded);
    EXPECT_LE(budget.PeakHeldBytes(), c.limits.HeldBytes);
    EXPECT_EQ(budget.HeldBytes(), 0u);
    for (const auto& [at, colour] : c.pixels)
        EXPECT_EQ(surface.pixel(at), colour) << at.x() << "," << at.y();
}

INSTANTIATE_TEST_SUITE_P(Draws, PictureBudget, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Averaged down while read or scaled whole, a shrunk picture looks the same.
TEST(PictureBudget, AveragedWhileReadMatchesTheWholeDecode)
{
    QImage source(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 255 / 1199, y * 255 / 899, (x / 100 + y / 100) % 2 ? 255 : 0));
    TBitmapPicture pic;
    pic.LoadFromBytes(EncodeBmp(source));
    QImage whole(60, 45, QImage::Format_RGB32), reduced(60, 45, QImage::Format_RGB32);
    {
        QPainter p(&whole);
        TDrawBudget budget;
        pic.StretchDraw(p, whole.rect(), budget);
    }
    {
        QPainter p(&reduced);
        TDrawBudget budget(HeldAtMost(1200 * 900 * 4 - 1));
        pic.StretchDraw(p, reduced.rect(), budget);
    }
    EXPECT_TRUE(sldtest::imagesMatch(reduced, whole, {12, 0}, "budget-reduced-vs-whole"));
}

} // namespace
