#include "MetafileFixtures.h"

#include "SampleMetafiles.h"

#include <QPainter>
#include <QPainterPath>

namespace mftest {

namespace {

// GDI values the fixtures use.
constexpr int kPsSolid = 0, kPsDash = 1, kPsNull = 5;
constexpr int kBsSolid = 0, kBsNull = 1, kBsHatched = 2;
constexpr int kHsHorizontal = 0;
constexpr int kAlternate = 1, kWinding = 2;
constexpr int kTransparent = 1, kOpaque = 2;
constexpr int kMmAnisotropic = 8;
constexpr int kEtoOpaque = 2;

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000,
                        kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

// Nested squares turning the same way: a hole with ALTERNATE, filled with
// WINDING.
const std::vector<std::vector<Point>> kNested = {
    {{10, 10}, {90, 10}, {90, 90}, {10, 90}},
    {{30, 30}, {70, 30}, {70, 70}, {30, 70}},
};

// The 2 x 2 DIB: red, green on top; blue, white below.
const std::vector<std::vector<std::uint32_t>> kQuad = {{kRed, kGreen}, {kBlue, kWhite}};

// Red outline and fill, the pen of width 0 drawing one pixel.
void WmfRedPenBrush(WmfWriter& w)
{
    w.createPen(kPsSolid, 0, kRed);    // object 0
    w.createBrush(kBsSolid, kRed);     // object 1
    w.selectObject(0);
    w.selectObject(1);
}

void EmfRedPenBrush(EmfWriter& e)
{
    e.createPen(1, kPsSolid, 0, kRed);
    e.createBrush(2, kBsSolid, kRed);
    e.selectObject(1);
    e.selectObject(2);
}

void ExpectRectangle(QImage& img)
{
    QPainter p(&img);
    p.fillRect(10, 10, 50, 30, Qt::black);   // outline covers 10..59 x 10..39
    p.fillRect(11, 11, 48, 28, Qt::red);
}

void ExpectEllipse(QImage& img)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::blue);
    p.drawEllipse(QRectF(20, 20, 59, 39));
}

void ExpectNested(QImage& img, bool winding)
{
    QPainter p(&img);
    p.fillRect(10, 10, 80, 80, Qt::green);
    if (!winding)
        p.fillRect(30, 30, 40, 40, Qt::white);
}

void ExpectThickLine(QImage& img)
{
    // 8 pixels wide, rows 46..53, with round ends around (10,50) and (90,50).
    QPainter p(&img);
    p.fillRect(10, 46, 80, 8, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(10, 50), 4, 4);
    p.drawEllipse(QPointF(90, 50), 4, 4);
}

void ExpectDashes(QImage& img)
{
    // GDI's cosmetic dash: 18 pixels on, 6 off, from the line's start.
    QPainter p(&img);
    for (int x = 0; x < 100; x += 24)
        p.fillRect(x, 50, std::min(18, 100 - x), 1, Qt::black);
}

void ExpectHatch(QImage& img)
{
    // HS_HORIZONTAL: one line in every 8 rows, row 3 of the 8 x 8 pattern,
    // the rest in the opaque background colour.
    QPainter p(&img);
    p.fillRect(0, 0, 100, 100, Qt::yellow);
    for (int y = 3; y < 100; y += 8)
        p.fillRect(0, y, 100, 1, Qt::black);
}

void ExpectQuad(QImage& img, int x, int y, int half)
{
    QPainter p(&img);
    p.fillRect(x, y, half, half, Qt::red);
    p.fillRect(x + half, y, half, half, Qt::green);
    p.fillRect(x, y + half, half, half, Qt::blue);
    p.fillRect(x + half, y + half, half, half, Qt::white);
}

void ExpectFill(QImage& img, QRect r, QColor c)
{
    QPainter p(&img);
    p.fillRect(r, c);
}

// EMR_ALPHABLEND of a whole DIB onto (20, 20, 60 x 60).
Bytes AlphaBlend(const std::string& header, const std::string& bits, int srcW, int srcH, int constantAlpha,
                 int alphaFormat)
{
    Bytes p;
    p.i32(0).i32(0).i32(99).i32(99)                 // bounds
        .i32(20).i32(20).i32(60).i32(60)            // destination x, y, width, height
        .u8(0).u8(0)                                // AC_SRC_OVER, flags
        .u8(std::uint8_t(constantAlpha))            // constant alpha
        .u8(std::uint8_t(alphaFormat))              // 1: AC_SRC_ALPHA, the DIB's own alpha
        .i32(0).i32(0)                              // source x, y
        .f32(1).f32(0).f32(0).f32(1).f32(0).f32(0)  // source transform
        .u32(0).u32(0)                              // source background, DIB_RGB_COLORS
        .u32(108).u32(std::uint32_t(header.size()))   // offsets count from the record's start
        .u32(108 + std::uint32_t(header.size())).u32(std::uint32_t(bits.size()))
        .i32(srcW).i32(srcH)                        // source width, height
        .raw(header).raw(bits);
    return p;
}

// A 32-bit BI_RGB DIB header of 1 x |height|; a negative height stores the
// top row first.
std::string Dib32Header(int height)
{
    Bytes b;
    b.u32(40).i32(1).i32(height)                    // header size, width, height
        .u16(1).u16(32)                             // planes, bits per pixel
        .u32(0).u32(0)                              // BI_RGB, image size
        .i32(3780).i32(3780)                        // 96 dpi
        .u32(0).u32(0);                             // colours used, important
    return b.data;
}

} // namespace

WmfWriter Wmf100()
{
    WmfWriter w(0, 0, 100, 100, 96);
    w.setWindowOrg(0, 0);
    w.setWindowExt(100, 100);
    return w;
}

EmfWriter Emf100()
{
    // Frame 0..1000 in 0.01 mm = 10 mm; 1000 pixels on 100 mm = 10 px/mm.
    return EmfWriter(99, 99, 1000, 1000, 1000, 1000, 100, 100);
}

std::vector<RenderCase> RenderCases()
{
    std::vector<RenderCase> cases;
    const QSize s100(100, 100);

    {   // Black one-pixel outline, red fill; right and bottom edges excluded.
        WmfWriter w = Wmf100();
        w.createPen(kPsSolid, 1, kBlack);
        w.createBrush(kBsSolid, kRed);
        w.selectObject(0);
        w.selectObject(1);
        w.rectangle(10, 10, 60, 40);
        cases.push_back({"wmf_rectangle", w.finish(), s100, ExpectRectangle});
        EmfWriter e = Emf100();
        e.createPen(1, kPsSolid, 1, kBlack);
        e.createBrush(2, kBsSolid, kRed);
        e.selectObject(1);
        e.selectObject(2);
        e.rectangle(10, 10, 60, 40);
        cases.push_back({"emf_rectangle", e.finish(), s100, ExpectRectangle});
    }
    {   // Blue ellipse without outline.
        WmfWriter w = Wmf100();
        w.createPen(kPsNull, 0, 0);
        w.createBrush(kBsSolid, kBlue);
        w.selectObject(0);
        w.selectObject(1);
        w.ellipse(20, 20, 80, 60);
        cases.push_back({"wmf_ellipse", w.finish(), s100, ExpectEllipse, 0, 0.025});
        EmfWriter e = Emf100();
        e.createPen(1, kPsNull, 0, 0);
        e.createBrush(2, kBsSolid, kBlue);
        e.selectObject(1);
        e.selectObject(2);
        e.ellipse(20, 20, 80, 60);
        cases.push_back({"emf_ellipse", e.finish(), s100, ExpectEllipse, 0, 0.025});
    }
    for (bool winding : {false, true}) {
        WmfWriter w = Wmf100();
        w.createPen(kPsNull, 0, 0);
        w.createBrush(kBsSolid, kGreen);
        w.selectObject(0);
        w.selectObject(1);
        w.setPolyFillMode(winding ? kWinding : kAlternate);
        w.polyPolygon(kNested);
        auto expect = [winding](QImage& img) { ExpectNested(img, winding); };
        cases.push_back({winding ? "wmf_polygon_winding" : "wmf_polygon_alternate", w.finish(), s100, expect});
        EmfWriter e = Emf100();
        e.createPen(1, kPsNull, 0, 0);
        e.createBrush(2, kBsSolid, kGreen);
        e.selectObject(1);
        e.selectObject(2);
        e.setPolyFillMode(winding ? kWinding : kAlternate);
        e.polyPolygon(kNested);
        cases.push_back({winding ? "emf_polygon_winding" : "emf_polygon_alternate", e.finish(), s100, expect});
    }
    {   // An 8-unit solid pen stays 8 pixels wide.
        WmfWriter w = Wmf100();
        w.createPen(kPsSolid, 8, kBlack);
        w.selectObject(0);
        w.polyline({{10, 50}, {90, 50}});
        cases.push_back({"wmf_thick_pen", w.finish(), s100, ExpectThickLine, 0, 0.004});
        EmfWriter e = Emf100();
        e.createPen(1, kPsSolid, 8, kBlack);
        e.selectObject(1);
        e.polyline16({{10, 50}, {90, 50}});
        cases.push_back({"emf_thick_pen", e.finish(), s100, ExpectThickLine, 0, 0.004});
    }
    {   // A pen one unit wide scales with the picture: 3 pixels at 3 times
        // the natural size; width 0 stays one pixel.
        WmfWriter w = Wmf100();
        w.createPen(kPsSolid, 1, kBlack);
        w.createPen(kPsSolid, 0, kBlack);
        w.selectObject(0);
        w.polyline({{10, 50}, {90, 50}});
        w.selectObject(1);
        w.polyline({{10, 80}, {90, 80}});
        auto expect = [](QImage& img) {
            QPainter p(&img);
            p.fillRect(30, 149, 240, 3, Qt::black);
            p.fillRect(30, 240, 240, 1, Qt::black);
        };
        cases.push_back({"wmf_unit_pen_magnified", w.finish(), QSize(300, 300), expect, 0, 0.0002});
    }
    {   // Dashed one-pixel pen on a transparent background.
        WmfWriter w = Wmf100();
        w.createPen(kPsDash, 1, kBlack);
        w.selectObject(0);
        w.setBkMode(kTransparent);
        w.moveTo(0, 50);
        w.lineTo(100, 50);
        cases.push_back({"wmf_dashed_pen", w.finish(), s100, ExpectDashes});
        EmfWriter e = Emf100();
        e.createPen(1, kPsDash, 1, kBlack);
        e.selectObject(1);
        e.setBkMode(kTransparent);
        e.moveTo(0, 50);
        e.lineTo(100, 50);
        cases.push_back({"emf_dashed_pen", e.finish(), s100, ExpectDashes});
    }
    {   // Horizontal hatch over an opaque yellow background.
        WmfWriter w = Wmf100();
        w.createPen(kPsNull, 0, 0);
        w.createBrush(kBsHatched, kBlack, kHsHorizontal);
        w.selectObject(0);
        w.selectObject(1);
        w.setBkMode(kOpaque);
        w.setBkColor(kYellow);
        w.rectangle(0, 0, 101, 101);   // a pen-less rectangle is one pixel smaller
        cases.push_back({"wmf_hatched_brush", w.finish(), s100, ExpectHatch});
        EmfWriter e = Emf100();
        e.createPen(1, kPsNull, 0, 0);
        e.createBrush(2, kBsHatched, kBlack, kHsHorizontal);
        e.selectObject(1);
        e.selectObject(2);
        e.setBkMode(kOpaque);
        e.setBkColor(kYellow);
        e.rectangle(0, 0, 101, 101);
        cases.push_back({"emf_hatched_brush", e.finish(), s100, ExpectHatch});
    }
    {   // A 2 x 2 DIB stretched to 60 x 60, pixels picked, not blended.
        WmfWriter w = Wmf100();
        w.stretchDib(20, 20, 60, 60, Dib24(kQuad), 2, 2);
        auto expect = [](QImage& img) { ExpectQuad(img, 20, 20, 30); };
        cases.push_back({"wmf_dib", w.finish(), s100, expect});
        EmfWriter e = Emf100();
        e.stretchDiBits(20, 20, 60, 60, Dib24Header(2, 2), Dib24Bits(kQuad), 2, 2);
        cases.push_back({"emf_dib", e.finish(), s100, expect});
    }
    {   // The window (1000,1000)+(200,200) fills the picture, drawn at twice
        // its natural size: the logical square 1000..1100 is the top-left
        // quarter, 100 x 100 pixels.
        WmfWriter w(0, 0, 100, 100, 96);
        w.setWindowOrg(1000, 1000);
        w.setWindowExt(200, 200);
        WmfRedPenBrush(w);
        w.rectangle(1000, 1000, 1100, 1100);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(0, 0, 100, 100), Qt::red); };
        cases.push_back({"wmf_window_mapping", w.finish(), QSize(200, 200), expect});
        // EMF: anisotropic window 1000 x 1000 onto a viewport of 100 x 100
        // device pixels whose origin is at (50, 0).
        EmfWriter e = Emf100();
        e.setMapMode(kMmAnisotropic);
        e.setWindowExt(1000, 1000);
        e.setViewportExt(100, 100);
        e.setViewportOrg(50, 0);
        EmfRedPenBrush(e);
        e.rectangle(0, 0, 250, 500);
        auto expectEmf = [](QImage& img) { ExpectFill(img, QRect(100, 0, 50, 100), Qt::red); };
        cases.push_back({"emf_viewport_mapping", e.finish(), QSize(200, 200), expectEmf});
    }
    {   // MM_LOMETRIC: 0.1 mm units, one device pixel each here, y upwards
        // from a viewport origin at the bottom edge.
        EmfWriter e = Emf100();
        e.setMapMode(2);
        e.setViewportOrg(0, 100);
        EmfRedPenBrush(e);
        e.rectangle(10, 90, 40, 60);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 10, 30, 30), Qt::red); };
        cases.push_back({"emf_metric_mapping", e.finish(), s100, expect});
    }
    {   // Clip rectangle 20..50: only its pixels 20..49 are painted.
        WmfWriter w = Wmf100();
        WmfRedPenBrush(w);
        w.intersectClipRect(20, 20, 50, 50);
        w.rectangle(0, 0, 100, 100);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(20, 20, 30, 30), Qt::red); };
        cases.push_back({"wmf_clip_rect", w.finish(), s100, expect});
        EmfWriter e = Emf100();
        EmfRedPenBrush(e);
        e.intersectClipRect(20, 20, 50, 50);
        e.rectangle(0, 0, 100, 100);
        cases.push_back({"emf_clip_rect", e.finish(), s100, expect});
    }
    {   // ETO_OPAQUE fills its rectangle with the background colour.
        WmfWriter w = Wmf100();
        w.setBkColor(kYellow);
        const int rect[4] = {10, 10, 90, 30};
        w.extTextOut(10, 10, kEtoOpaque, rect, "", {});
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 10, 80, 20), Qt::yellow); };
        cases.push_back({"wmf_eto_opaque", w.finish(), s100, expect});
    }
    {   // A DIB pattern brush: the 2 x 2 picture repeated from the
        // destination's corner.
        WmfWriter w = Wmf100();
        w.createPen(kPsNull, 0, 0);
        w.record(0x0142, Bytes().u16(6).u16(0).raw(Dib24(kQuad)));   // BS_DIBPATTERNPT, RGB colours
        w.selectObject(0);
        w.selectObject(1);
        w.rectangle(0, 0, 101, 101);
        auto expect = [](QImage& img) {
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    img.setPixel(x, y, kQuad[std::size_t(y % 2)][std::size_t(x % 2)] | 0xFF000000u);
        };
        cases.push_back({"wmf_dib_pattern_brush", w.finish(), s100, expect});
    }
    {   // DIB_PAL_COLORS: an 8-bit DIB whose colour table holds indexes into
        // the selected palette (red, blue): index 1 then 0, so the left
        // pixel is blue and the right one red.
        WmfWriter w = Wmf100();
        w.record(0x00F7, Bytes().u16(0x300).u16(2).u32(Cref(kRed)).u32(Cref(kBlue)));   // palette, object 0
        w.words(0x0234, {0});                                 // SelectPalette
        Bytes dib;
        dib.u32(40).i32(2).i32(1).u16(1).u16(8).u32(0).u32(0).i32(0).i32(0)
            .u32(2).u32(0)                                    // two colours used
            .u16(1).u16(0)                                    // table: palette indexes
            .u8(0).u8(1).u8(0).u8(0);                         // one row, padded to 4 bytes
        w.record(0x0F43, Bytes().u32(0x00CC0020).u16(1)       // SRCCOPY, DIB_PAL_COLORS
                             .i16(1).i16(2).i16(0).i16(0)     // source height, width, y, x
                             .i16(100).i16(100).i16(0).i16(0) // destination height, width, y, x
                             .raw(dib.data));
        auto expect = [](QImage& img) {
            ExpectFill(img, QRect(0, 0, 50, 100), Qt::blue);
            ExpectFill(img, QRect(50, 0, 50, 100), Qt::red);
        };
        cases.push_back({"wmf_dib_palette_indexes", w.finish(), s100, expect});
    }
    {   // A region object of two scans (an L shape) filled with a brush.
        WmfWriter w = Wmf100();
        w.createBrush(kBsSolid, kBlue);                 // object 0
        Bytes rgn;
        rgn.i16(0).i16(6).i32(0)                        // next in chain, region type, object count
            .i16(0).i16(2).i16(8)                       // size, scan count, largest scan
            .i16(10).i16(10).i16(60).i16(60)            // bounds
            .u16(2).i16(10).i16(30).i16(10).i16(60).u16(2)   // rows 10..29: x 10..59
            .u16(2).i16(30).i16(60).i16(10).i16(30).u16(2);  // rows 30..59: x 10..29
        w.record(0x06FF, rgn);                          // object 1
        w.record(0x0228, Bytes().u16(1).u16(0));        // FillRegion(region 1, brush 0)
        auto expect = [](QImage& img) {
            ExpectFill(img, QRect(10, 10, 50, 20), Qt::blue);
            ExpectFill(img, QRect(10, 30, 20, 30), Qt::blue);
        };
        cases.push_back({"wmf_region_fill", w.finish(), s100, expect});
    }
    {   // AlphaBlend of a red 1 x 1 DIB at constant alpha 128: half red.
        EmfWriter e = Emf100();
        e.record(114, AlphaBlend(Dib24Header(1, 1), Dib24Bits({{kRed}}), 1, 1, 128, 0));
        auto expect = [](QImage& img) { ExpectFill(img, QRect(20, 20, 60, 60), QColor(255, 127, 127)); };
        cases.push_back({"emf_alpha_blend", e.finish(), s100, expect, 2, 0});
    }
    for (const bool topDown : {false, true}) {
        // AlphaBlend with the DIB's own alpha, 1 x 2: an opaque red top row
        // over a wholly transparent bottom one, in the rows' stored order.
        const std::string red = Bytes().u8(0).u8(0).u8(255).u8(255).data;   // blue, green, red, alpha
        const std::string clear = Bytes().u32(0).data;
        EmfWriter e = Emf100();
        e.record(114, AlphaBlend(Dib32Header(topDown ? -2 : 2), topDown ? red + clear : clear + red, 1, 2, 255, 1));
        auto expect = [](QImage& img) { ExpectFill(img, QRect(20, 20, 60, 30), Qt::red); };
        cases.push_back({topDown ? "emf_alpha_blend_source_alpha_top_down" : "emf_alpha_blend_source_alpha_bottom_up",
                         e.finish(), s100, expect});
    }
    {   // A placeable WMF starts in MM_ANISOTROPIC with its window on the
        // box, so a window extent alone maps: 200 x 100 units onto the
        // 100 x 100 box halves x only.
        WmfWriter w(0, 0, 100, 100, 96);
        w.setWindowExt(200, 100);
        WmfRedPenBrush(w);
        w.rectangle(0, 0, 100, 100);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(0, 0, 50, 100), Qt::red); };
        cases.push_back({"wmf_starts_anisotropic", w.finish(), s100, expect});
    }
    {   // CreatePen's width is taken by its magnitude: -8 draws as 8.
        EmfWriter e = Emf100();
        e.createPen(1, kPsSolid, -8, kBlack);
        e.selectObject(1);
        e.polyline16({{10, 50}, {90, 50}});
        cases.push_back({"emf_negative_pen_width", e.finish(), s100, ExpectThickLine, 0, 0.004});
    }
    {   // A record whose size is not a multiple of 4 ends playback: the blue
        // left half drawn before it stays, its own right half is not drawn.
        EmfWriter e = Emf100();
        e.createPen(1, kPsNull, 0, 0);
        e.createBrush(2, kBsSolid, kBlue);
        e.selectObject(1);
        e.selectObject(2);
        e.rectangle(0, 0, 51, 101);        // pen-less: pixels 0..49 x 0..99
        e.rawRecord(Bytes().u32(43).u32(26)                  // EMR_RECTANGLE, size 26
                        .i32(50).i32(0).i32(101).i32(101)   // the right half
                        .u16(0));                           // the two bytes the size counts
        auto expect = [](QImage& img) { ExpectFill(img, QRect(0, 0, 50, 100), Qt::blue); };
        cases.push_back({"emf_record_size_not_a_multiple_of_4", e.finish(), s100, expect});
    }
    {   // MM_ISOTROPIC: window 100 x 200 on a viewport of 100 x 100 takes the
        // smaller scale, one half, on both axes.
        EmfWriter e = Emf100();
        e.setMapMode(7);
        e.setWindowExt(100, 200);
        e.setViewportExt(100, 100);
        EmfRedPenBrush(e);
        e.rectangle(0, 0, 100, 100);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(0, 0, 50, 50), Qt::red); };
        cases.push_back({"emf_isotropic_mapping", e.finish(), s100, expect});
    }
    {   // R2_XORPEN: red over white gives cyan.
        WmfWriter w = Wmf100();
        WmfRedPenBrush(w);
        w.words(0x0104, {7});
        w.rectangle(10, 10, 50, 50);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 10, 40, 40), Qt::cyan); };
        cases.push_back({"wmf_rop2_xor", w.finish(), s100, expect});
    }
    {   // R2_XORPEN on a rectangle far taller than the picture: the part
        // that shows is filled once (Qt's region scan fails on polygons over
        // about 100000 pixels, so the shape is cut to the destination first).
        EmfWriter e = Emf100();
        EmfRedPenBrush(e);
        e.ints(20, {7});                         // EMR_SETROP2, R2_XORPEN
        e.rectangle(10, -200000, 50, 200000);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 0, 40, 100), Qt::cyan); };
        cases.push_back({"emf_rop2_xor_taller_than_the_region_scan", e.finish(), s100, expect});
    }
    {   // PatBlt with PATCOPY fills with the brush; an excluded rectangle
        // stays untouched.
        WmfWriter w = Wmf100();
        w.createBrush(kBsSolid, kGreen);
        w.selectObject(0);
        w.words(0x0415, {60, 60, 40, 40});                   // ExcludeClipRect 40..60
        w.record(0x061D, Bytes().u32(0x00F00021).i16(80).i16(80).i16(10).i16(10));
        auto expect = [](QImage& img) {
            ExpectFill(img, QRect(10, 10, 80, 80), Qt::green);
            ExpectFill(img, QRect(40, 40, 20, 20), Qt::white);
        };
        cases.push_back({"wmf_patblt_exclude_clip", w.finish(), s100, expect});
    }
    {   // Pie from 3 o'clock counter-clockwise to 12 o'clock: the top-right
        // quarter of the circle 10..90.
        WmfWriter w = Wmf100();
        w.createPen(kPsNull, 0, 0);
        w.createBrush(kBsSolid, kBlue);
        w.selectObject(0);
        w.selectObject(1);
        w.pie(10, 10, 90, 90, {90, 50}, {50, 10});
        auto expect = [](QImage& img) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::blue);
            p.drawPie(QRectF(10, 10, 79, 79), 0, 90 * 16);
        };
        cases.push_back({"wmf_pie", w.finish(), s100, expect, 0, 0.02});
    }
    {   // ExtSelectClipRgn with RGN_COPY and two rectangles in device units.
        EmfWriter e = Emf100();
        Bytes rgn;
        rgn.u32(32).u32(1).u32(2).u32(32)                    // RGNDATAHEADER: size, RDH_RECTANGLES, count, bytes
            .i32(0).i32(0).i32(100).i32(100)                 // bounds
            .i32(0).i32(0).i32(20).i32(100)                  // left strip
            .i32(80).i32(0).i32(100).i32(100);               // right strip
        e.record(75, Bytes().u32(std::uint32_t(rgn.data.size())).u32(5).raw(rgn.data));
        EmfRedPenBrush(e);
        e.rectangle(0, 0, 100, 100);
        auto expect = [](QImage& img) {
            ExpectFill(img, QRect(0, 0, 20, 100), Qt::red);
            ExpectFill(img, QRect(80, 0, 20, 100), Qt::red);
        };
        cases.push_back({"emf_clip_region", e.finish(), s100, expect});
    }
    {   // World transform: scale 2 and move by (10, 10).
        EmfWriter e = Emf100();
        const float m[6] = {2, 0, 0, 2, 10, 10};
        e.setWorldTransform(m);
        EmfRedPenBrush(e);
        e.rectangle(0, 0, 20, 20);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 10, 40, 40), Qt::red); };
        cases.push_back({"emf_world_scale", e.finish(), s100, expect});
    }
    {   // World transform: a quarter turn, (x, y) -> (100 - y, x), set by
        // ModifyWorldTransform after an identity reset.
        EmfWriter e = Emf100();
        const float m[6] = {0, 1, -1, 0, 100, 0};
        e.modifyWorldTransform(m, 1);
        e.modifyWorldTransform(m, 2);
        EmfRedPenBrush(e);
        e.rectangle(10, 20, 40, 30);
        auto expect = [](QImage& img) { ExpectFill(img, QRect(70, 10, 11, 31), Qt::red); };
        cases.push_back({"emf_world_rotation", e.finish(), s100, expect, 0, 0.01});
    }
    {   // A closed triangle path filled with green, the pen not used.
        EmfWriter e = Emf100();
        e.createPen(1, kPsSolid, 0, kBlack);
        e.createBrush(2, kBsSolid, kGreen);
        e.selectObject(1);
        e.selectObject(2);
        e.beginPath();
        e.moveTo(10, 10);
        e.lineTo(90, 10);
        e.lineTo(50, 90);
        e.closeFigure();
        e.endPath();
        e.fillPath();
        auto expect = [](QImage& img) {
            QPainter p(&img);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::green);
            p.drawPolygon(QPolygonF({QPointF(10, 10), QPointF(90, 10), QPointF(50, 90)}));
        };
        cases.push_back({"emf_path_fill", e.finish(), s100, expect, 0, 0.01});
    }
    {   // A path with a Bezier, stroked with a 4-unit pen: nothing filled.
        EmfWriter e = Emf100();
        e.createPen(1, kPsSolid, 4, kBlue);
        e.createBrush(2, kBsSolid, kRed);
        e.selectObject(1);
        e.selectObject(2);
        e.beginPath();
        e.moveTo(10, 50);
        e.polyBezierTo({{30, 10}, {70, 90}, {90, 50}});
        e.endPath();
        e.strokePath();
        auto expect = [](QImage& img) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path(QPointF(10, 50));
            path.cubicTo(30, 10, 70, 90, 90, 50);
            p.setPen(QPen(Qt::blue, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
        };
        cases.push_back({"emf_path_stroke", e.finish(), s100, expect, 0, 0.04});
    }
    {   // Text after a shape drawn with an opaque background: the text's
        // own background mode holds, so white text drawn transparently
        // leaves no box of the shape's red background around its glyphs.
        EmfWriter e = Emf100();
        e.createBrush(1, kBsSolid, kBlue);
        e.selectObject(1);
        e.selectObject(0x80000008u);    // NULL_PEN: the fill alone
        e.setBkMode(kOpaque);
        e.setBkColor(kRed);
        e.rectangle(10, 10, 41, 41);    // fills 10..39 x 10..39
        e.setBkMode(kTransparent);
        e.createFont(2, -40, 400, false, u"Arial");
        e.selectObject(2);
        e.setTextColor(kWhite);         // ink the white page hides
        e.extTextOutW(45, 40, 0, nullptr, u"WWW", {});
        auto expect = [](QImage& img) { ExpectFill(img, QRect(10, 10, 30, 30), Qt::blue); };
        cases.push_back({"emf_transparent_text_after_opaque_shape", e.finish(), s100, expect});
    }
    return cases;
}

std::vector<std::pair<std::string, std::string>> AllFixtures()
{
    std::vector<std::pair<std::string, std::string>> all;
    for (const RenderCase& c : RenderCases())
        all.emplace_back(c.name, c.bytes);
    all.emplace_back("logo_wmf", LogoWmf());
    all.emplace_back("diagram_emf", DiagramEmf());
    return all;
}

} // namespace mftest
