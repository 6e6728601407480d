// What playing a metafile charges to the slide's budget: one record each,
// the destination pixels that show, and for a blit only the source pixels
// that land on them; a budget run out ends playback with TBudgetError.
#include "MetafileWriter.h"
#include "RenderHelpers.h"

#include "platform/picture/DrawBudget.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mftest;
using sld::TDrawBudget;
using sld::TDrawLimits;

constexpr QRgb kRed = 0xffff0000, kBlue = 0xff0000ff, kWhite = 0xffffffff;

// Box 0..100 at 96 units per inch: a 100 x 100 picture. A DIB of a red
// column and a blue one stretched over the whole box, mirrored when asked.
std::string TwoColumns(bool mirrored)
{
    WmfWriter w(0, 0, 100, 100, 96);
    const std::string dib = Dib24({{0xFF0000, 0x0000FF}});
    if (mirrored)
        w.stretchDib(100, 0, -100, 100, dib, 2, 1);
    else
        w.stretchDib(0, 0, 100, 100, dib, 2, 1);
    return w.finish();
}

// A 200 x 200 DIB, red, stretched over the box.
std::string LargeDib()
{
    WmfWriter w(0, 0, 100, 100, 96);
    w.stretchDib(0, 0, 100, 100, Dib24(std::vector<std::vector<std::uint32_t>>(200, std::vector<std::uint32_t>(200, 0xFF0000))),
                 200, 200);
    return w.finish();
}

// count rectangles over the whole box.
std::string Rectangles(int count)
{
    WmfWriter w(0, 0, 100, 100, 96);
    w.createBrush(0, 0x0000FF);
    w.selectObject(0);
    for (int i = 0; i < count; ++i)
        w.rectangle(0, 0, 101, 101);
    return w.finish();
}

// One diagonal line corner to corner, the default pen one pixel wide.
std::string Diagonal()
{
    WmfWriter w(0, 0, 100, 100, 96);
    w.moveTo(0, 0);
    w.lineTo(100, 100);
    return w.finish();
}

struct MetafileBudgetCase {
    const char* name;
    std::function<std::string()> file;
    QRect dest;            // on a 48 x 48 canvas
    TDrawLimits limits;
    bool refused;
    std::uint64_t maxPainted;
    std::uint64_t records;     // records charged (the end record counts)
    QPoint at;
    QRgb colour;           // at that pixel afterwards
};

void PrintTo(const MetafileBudgetCase& c, std::ostream* os) { *os << c.name; }

TDrawLimits Limited(std::uint64_t painted, std::uint64_t records)
{
    TDrawLimits l;
    l.PaintedPixels = painted;
    l.Records = records;
    return l;
}

std::vector<MetafileBudgetCase> Cases()
{
    const QRect far(-2400, -2400, 4800, 4800);   // stretched 48 times past the canvas on each side
    return {
        // The canvas shows 1 x 1 of the 200 x 200 source (2 x 2 at most
        // with the edges): 48 x 48 destination pixels and those.
        {"StretchedFarPastTheCanvasConvertsWhatLandsOnIt", LargeDib, far, {}, false, 48 * 48 + 2 * 2, 2,
         {10, 10}, kRed},
        // The canvas lies in the right half of the stretched picture.
        {"PartlyShownBlitKeepsItsColumns", [] { return TwoColumns(false); }, QRect(-48, 0, 96, 48), {}, false,
         48 * 48 + 1, 2, {10, 10}, kBlue},
        {"PartlyShownMirroredBlitKeepsItsColumns", [] { return TwoColumns(true); }, QRect(-48, 0, 96, 48), {},
         false, 48 * 48 + 1, 2, {10, 10}, kRed},
        // A line costs its length times its width, not its box: about
        // 68 x 2 pixels on the 48 x 48 canvas, not 2304.
        {"LineCostsItsLengthNotItsBox", Diagonal, QRect(0, 0, 48, 48), {}, false, 2 * 72, 3, {20, 20},
         0xff000000},
        // Three records (brush, select, first rectangle) and the fourth refused.
        {"RecordsPastTheBudgetEndPlayback", [] { return Rectangles(10); }, QRect(0, 0, 48, 48),
         Limited(TDrawLimits::kPaintedPixels, 3), true, 48 * 48, 3, {10, 10}, kBlue},
        // Two full rectangles fit, the third does not.
        {"PaintedPixelsPastTheBudgetEndPlayback", [] { return Rectangles(10); }, QRect(0, 0, 48, 48),
         Limited(2 * 49 * 49, TDrawLimits::kRecords), true, 2 * 49 * 49, 5, {10, 10}, kBlue},
    };
}

class MetafileBudget : public testing::TestWithParam<MetafileBudgetCase> {};

TEST_P(MetafileBudget, ChargesRecordsAndTheShownPixels)
{
    const MetafileBudgetCase& c = GetParam();
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(c.file()));
    QImage canvas(48, 48, QImage::Format_RGB32);
    canvas.fill(kWhite);
    TDrawBudget budget(c.limits);
    {
        QPainter p(&canvas);
        if (c.refused)
            EXPECT_THROW(pic.StretchDraw(p, c.dest, budget), sld::TBudgetError);
        else
            pic.StretchDraw(p, c.dest, budget);
    }
    EXPECT_LE(budget.PaintedPixels(), c.maxPainted);
    EXPECT_EQ(budget.Records(), c.records);
    EXPECT_EQ(budget.HeldBytes(), 0u);
    EXPECT_EQ(canvas.pixel(c.at), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Plays, MetafileBudget, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
