// Faults real pictures showed, each pinned by a small fixture of our own:
// symbol-face text, rotated text under flipped mappings, malformed records
// in the middle of a file, gradient fills, EMF+-only files and Windows
// metafiles without their placeable header.

#include "platform/metafile/MetafilePicture.h"
#include "platform/metafile/PlaceableWmf.h"
#include "platform/picture/Graphic.h"

#include "MetafileFixtures.h"
#include "RenderHelpers.h"
#include "ImageCompare.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace mftest;

namespace {

constexpr std::uint32_t kRedRgb = 0xFF0000, kBlueRgb = 0x0000FF;
constexpr int kTaBaseline = 24, kTransparent = 1;

sld::PlayResult Play(const std::string& bytes, QImage& img)
{
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(bytes));
    img = QImage(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    return pic.Play(p, img.rect());
}

// ---- text in symbol faces ---------------------------------------------------

// A line of text at (10, 60) on the baseline, 40 units high.
std::string WmfText(int charSet, const std::string& face, const std::string& text)
{
    WmfWriter w = Wmf100();
    w.createFont(-40, 400, false, charSet, face);
    w.selectObject(0);
    w.setBkMode(kTransparent);
    w.setTextAlign(kTaBaseline);
    w.textOut(10, 60, text);
    return w.finish();
}

std::string EmfText(int charSet, const std::u16string& face, const std::u16string& text)
{
    EmfWriter e = Emf100();
    e.createFont(1, -40, 400, false, face, 0, charSet);
    e.selectObject(1);
    e.setBkMode(kTransparent);
    e.setTextAlign(kTaBaseline);
    e.extTextOutW(10, 60, 0, nullptr, text, {});
    return e.finish();
}

struct SymbolCase {
    const char* name;
    std::string symbolText;   // the picture written in a symbol face
    std::u16string shown;     // what it must look like, in a text face
};

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class SymbolFaceText : public testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolFaceText, IsDrawnAsTheSymbolsItEncodes)
{
    const SymbolCase& c = GetParam();
    const QImage actual = Render(c.symbolText, QSize(100, 100));
    const QImage expected = Render(EmfText(0, u"Times New Roman", c.shown), QSize(100, 100));
    ASSERT_FALSE(InkBox(expected).isNull());
    EXPECT_TRUE(sldtest::imagesMatch(actual, expected, {16, 0.002},
                                     QString("metafile-symbol-") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, SymbolFaceText,
    testing::Values(
        // SYMBOL_CHARSET (2) and the Symbol face: 'W' is Omega, 'D' Delta.
        SymbolCase{"wmf_symbol_W_is_omega", WmfText(2, "Symbol", "WD"), u"\u03A9\u0394"},
        SymbolCase{"emf_symbol_wide_W_is_omega", EmfText(2, u"Symbol", u"W"), u"\u03A9"},
        // Wide text in a symbol face may hold the glyph as U+F0xx.
        SymbolCase{"emf_symbol_private_use_E5_is_sum", EmfText(2, u"Symbol", u"\uF0E5"), u"\u2211"},
        SymbolCase{"wmf_wingdings_E0_is_arrow", WmfText(2, "Wingdings", "\xE0\x9F"), u"\u2192\u2022"},
        SymbolCase{"wmf_mt_extra_4C_is_ellipsis", WmfText(2, "MT Extra", "\x4C"), u"\u22EF"},
        // Another face with SYMBOL_CHARSET takes Symbol's layout.
        SymbolCase{"wmf_other_charset2_face_D_is_delta", WmfText(2, "Euclid Math One", "D"), u"\u0394"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rotated text under flipped mappings ------------------------------------

// An axis label, "Ab" from (50, 80) on the page, 20 units high. Under a
// mapping whose y grows upwards (window of negative height, or a world
// transform flipping y) that page point is logical (50, 20); under the
// world transform turning the page a quarter clockwise it is (30, 20).
enum class Flip { None, WindowY, WorldY, WindowX, WorldTurn };

std::string Label(bool emf, Flip flip, int escapement, int graphicsMode = 1)
{
    // Logical x of page x 50 is 50 under every mapping here (the window
    // flipping x runs from 100 down to 0).
    const int x = 50;
    const int y = flip == Flip::None || flip == Flip::WindowX ? 80 : 20;
    if (!emf) {
        WmfWriter w(0, 0, 100, 100, 96);
        if (flip == Flip::WindowY) {
            w.setWindowOrg(0, 100);
            w.setWindowExt(100, -100);
        } else if (flip == Flip::WindowX) {
            w.setWindowOrg(100, 0);
            w.setWindowExt(-100, 100);
        } else {
            w.setWindowOrg(0, 0);
            w.setWindowExt(100, 100);
        }
        w.createFont(-20, 400, false, 0, "Arial", escapement);
        w.selectObject(0);
        w.setBkMode(kTransparent);
        w.setTextAlign(kTaBaseline);
        w.textOut(x, y, "Ab");
        return w.finish();
    }
    EmfWriter e = Emf100();
    if (flip == Flip::WindowY) {
        e.setMapMode(8);   // MM_ANISOTROPIC
        e.setWindowOrg(0, 100);
        e.setWindowExt(100, -100);
        e.setViewportOrg(0, 0);
        e.setViewportExt(100, 100);
    } else if (flip == Flip::WorldY) {
        const float m[6] = {1, 0, 0, -1, 0, 100};
        e.setWorldTransform(m);
    } else if (flip == Flip::WorldTurn) {
        // x' = 70 - y, y' = 50 + x: the x axis points down the page.
        const float m[6] = {0, 1, -1, 0, 70, 50};
        e.setWorldTransform(m);
    }
    e.createFont(1, -20, 400, false, u"Arial", escapement);
    e.selectObject(1);
    e.setBkMode(kTransparent);
    e.setTextAlign(kTaBaseline);
    e.extTextOutW(flip == Flip::WorldTurn ? 30 : x, y, 0, nullptr, u"Ab", {}, graphicsMode);
    return e.finish();
}

struct TurnCase {
    const char* name;
    std::string flipped;   // the label as written under the flipped mapping
    std::string upright;   // the same label written under an upright one
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class RotatedText : public testing::TestWithParam<TurnCase> {};

TEST_P(RotatedText, TurnsAsUnderAnUprightMapping)
{
    const TurnCase& c = GetParam();
    const QImage actual = Render(c.flipped, QSize(100, 100));
    const QImage expected = Render(c.upright, QSize(100, 100));
    ASSERT_FALSE(InkBox(expected).isNull());
    EXPECT_TRUE(sldtest::imagesMatch(actual, expected, {16, 0.002}, QString("metafile-turn-") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, RotatedText,
    testing::Values(
        // 2700 under a y axis that grows upwards reads upwards, as 900 does
        // under the upright window.
        TurnCase{"wmf_window_negative_height_2700", Label(false, Flip::WindowY, 2700), Label(false, Flip::None, 900)},
        TurnCase{"emf_window_negative_height_2700", Label(true, Flip::WindowY, 2700), Label(true, Flip::None, 900)},
        TurnCase{"emf_world_flipping_y_2700", Label(true, Flip::WorldY, 2700), Label(true, Flip::None, 900)},
        // Text stays left to right and upright under a window flipping x.
        TurnCase{"wmf_window_negative_width_0", Label(false, Flip::WindowX, 0), Label(false, Flip::None, 0)},
        // A world transform turning the page leaves GM_COMPATIBLE text
        // upright; GM_ADVANCED text turns with it, down the page.
        TurnCase{"emf_world_turn_compatible_0", Label(true, Flip::WorldTurn, 0, 1), Label(true, Flip::None, 0)},
        TurnCase{"emf_world_turn_advanced_0", Label(true, Flip::WorldTurn, 0, 2), Label(true, Flip::None, 2700)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- one malformed record ---------------------------------------------------

// A red square before the bad record and a blue one after it.
std::string EmfAround(const std::function<void(EmfWriter&)>& bad)
{
    EmfWriter e = Emf100();
    e.createBrush(1, 0, kRedRgb);
    e.createBrush(2, 0, kBlueRgb);
    e.selectObject(1);
    e.rectangle(10, 10, 40, 40);
    bad(e);
    e.selectObject(2);
    e.rectangle(60, 60, 90, 90);
    return e.finish();
}

std::string WmfAround(const std::function<void(WmfWriter&)>& bad)
{
    WmfWriter w = Wmf100();
    w.createBrush(0, kRedRgb);   // object 0
    w.selectObject(0);
    w.rectangle(10, 10, 40, 40);
    bad(w);
    w.deleteObject(0);
    w.createBrush(0, kBlueRgb);  // object 0 again, whatever the bad record made
    w.selectObject(0);
    w.rectangle(60, 60, 90, 90);
    return w.finish();
}

struct BadRecordCase {
    const char* name;
    std::string bytes;
    const char* what;   // part of the reason the player gives
};

void PrintTo(const BadRecordCase& c, std::ostream* os) { *os << c.name; }

class MalformedRecord : public testing::TestWithParam<BadRecordCase> {};

TEST_P(MalformedRecord, IsPassedOverAndPlaybackGoesOn)
{
    const BadRecordCase& c = GetParam();
    QImage img;
    const sld::PlayResult result = Play(c.bytes, img);
    EXPECT_EQ(QColor(img.pixel(25, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(75, 75)), QColor(Qt::blue)) << "the record after the bad one";
    EXPECT_FALSE(result.stopped) << sld::DescribePlayProblem(result.stop);
    EXPECT_FALSE(result.complete);
    ASSERT_EQ(result.skippedCount, 1u);
    EXPECT_NE(result.skipped[0].what.find(c.what), std::string::npos) << result.skipped[0].what;
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, MalformedRecord,
    testing::Values(
        // EMR_EXTSELECTCLIPRGN: 48 bytes of region data named, 32 there.
        BadRecordCase{"emf_clip_region_too_short",
                      EmfAround([](EmfWriter& e) {
                          e.record(75, Bytes().u32(48).u32(5)                  // size, RGN_COPY
                                           .u32(32).u32(1).u32(1).u32(16)      // RGNDATAHEADER, 1 rectangle
                                           .i32(0).i32(0).i32(50).i32(50));    // bounds; no rectangle
                      }),
                      "region data"},
        // EMR_FILLRGN: 100 rectangles counted, one stored.
        BadRecordCase{"emf_fill_region_count_beyond_data",
                      EmfAround([](EmfWriter& e) {
                          e.record(71, Bytes().i32(0).i32(0).i32(50).i32(50)   // bounds
                                           .u32(48).u32(1)                     // data size, brush
                                           .u32(32).u32(1).u32(100).u32(1600)  // header: 100 rectangles
                                           .i32(0).i32(0).i32(50).i32(50)
                                           .i32(0).i32(0).i32(50).i32(50));
                      }),
                      "region rectangles"},
        // EMR_EXTTEXTOUTW whose string lies beyond the record.
        BadRecordCase{"emf_text_string_outside_record",
                      EmfAround([](EmfWriter& e) {
                          e.record(84, Bytes().i32(0).i32(0).i32(-1).i32(-1).u32(1).f32(1).f32(1)
                                           .i32(5).i32(5).u32(4).u32(4000)      // 4 characters at 4000
                                           .u32(0x100).u32(0));                 // ETO_NO_RECT, no dx
                      }),
                      "outside its record"},
        // META_CREATEREGION of 50 scans holding one word of them.
        BadRecordCase{"wmf_region_scans_beyond_record",
                      WmfAround([](WmfWriter& w) {
                          w.record(0x06FF, Bytes().u16(0).u16(6).u16(0).u16(0).u16(0)  // header
                                               .u16(50).u16(0)                          // scans, largest
                                               .i16(0).i16(0).i16(50).i16(50)           // bounds
                                               .u16(2));
                      }),
                      "scan"},
        // META_POLYGON of 50 points holding two.
        BadRecordCase{"wmf_polygon_points_beyond_record",
                      WmfAround([](WmfWriter& w) { w.words(0x0324, {50, 0, 0, 50, 50}); }), "points"}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> g_traced;

void Collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::string(context.category) == "sldplay.metafile")
        g_traced.push_back(message.toStdString());
}

TEST(MetafilePlayback, StretchDrawTracesAPassedOverRecordOnce)
{
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(WmfAround([](WmfWriter& w) { w.words(0x0324, {50, 0, 0, 50, 50}); })));
    QImage img(100, 100, QImage::Format_RGB32);
    g_traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    {
        QPainter p(&img);
        pic.StretchDraw(p, img.rect());   // a repaint draws it again: traced once
        pic.StretchDraw(p, img.rect());
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_traced.size(), 1u);
    EXPECT_NE(g_traced[0].find("malformed record 6 (type 804)"), std::string::npos) << g_traced[0];
    EXPECT_NE(g_traced[0].find("points"), std::string::npos) << g_traced[0];
}

TEST(MetafilePlayback, ObjectIndexOutOfRangeChangesNothing)
{
    // EMR_SELECTOBJECT of object 999 in a table of 3: the blue brush stays.
    QImage img;
    const std::string bytes = EmfAround([](EmfWriter& e) { e.selectObject(999); });
    const sld::PlayResult result = Play(bytes, img);
    EXPECT_EQ(QColor(img.pixel(75, 75)), QColor(Qt::blue));
    EXPECT_TRUE(result.complete);
}

TEST(MetafilePlayback, RecordSizeBeyondTheFileEndsPlaybackWithTheReason)
{
    QImage img;
    const sld::PlayResult result = Play(EmfAround([](EmfWriter& e) {
        e.rawRecord(Bytes().u32(43).u32(0x10000).i32(0).i32(0).i32(5).i32(5));   // size 65536
    }), img);
    EXPECT_EQ(QColor(img.pixel(25, 25)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(75, 75)), QColor(Qt::white));
    ASSERT_TRUE(result.stopped);
    EXPECT_NE(result.stop.what.find("record size 65536 cannot be trusted"), std::string::npos) << result.stop.what;
}

// ---- gradient fills -----------------------------------------------------------

double Lerp(int a, int b, double t) { return a + (b - a) * t; }

struct GradientCase {
    const char* name;
    int mode;                     // GRADIENT_FILL_RECT_H 0, _V 1, TRIANGLE 2
    std::function<QRgb(double x, double y)> at;   // expected colour at a pixel centre; 0 outside
};

void PrintTo(const GradientCase& c, std::ostream* os) { *os << c.name; }

class GradientFill : public testing::TestWithParam<GradientCase> {};

TEST_P(GradientFill, ShadesAsGdiDoes)
{
    const GradientCase& c = GetParam();
    EmfWriter e = Emf100();
    if (c.mode == 2)
        e.gradientFill({{10, 10, 0xFF0000}, {90, 10, 0x00FF00}, {10, 90, 0x0000FF}}, {{0, 1, 2}}, 2);
    else
        e.gradientFill({{10, 10, 0xFF0000}, {90, 90, 0x0000FF}}, {{0, 1}}, c.mode);
    const QImage actual = Render(e.finish(), QSize(100, 100));
    QImage expected(100, 100, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (const QRgb rgb = c.at(x + 0.5, y + 0.5))
                expected.setPixel(x, y, rgb);
    // Edges of the triangle may fall either way.
    EXPECT_TRUE(sldtest::imagesMatch(actual, expected, {6, c.mode == 2 ? 0.02 : 0.0},
                                     QString("metafile-gradient-") + c.name));
}

QRgb AlongRect(double v, double x, double y)
{
    if (x < 10 || x > 90 || y < 10 || y > 90)
        return 0;
    const double t = (v - 10) / 80;
    return qRgb(int(std::lround(Lerp(255, 0, t))), 0, int(std::lround(Lerp(0, 255, t))));
}

QRgb InTriangle(double x, double y)
{
    // Red at (10, 10), green at (90, 10), blue at (10, 90).
    const double wg = (x - 10) / 80, wb = (y - 10) / 80, wr = 1 - wg - wb;
    if (wg < 0 || wb < 0 || wr < 0)
        return 0;
    return qRgb(int(std::lround(255 * wr)), int(std::lround(255 * wg)), int(std::lround(255 * wb)));
}

INSTANTIATE_TEST_SUITE_P(
    Metafile, GradientFill,
    testing::Values(GradientCase{"rect_horizontal", 0, [](double x, double y) { return AlongRect(x, x, y); }},
                    GradientCase{"rect_vertical", 1, [](double x, double y) { return AlongRect(y, x, y); }},
                    GradientCase{"triangle", 2, InTriangle}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- EMF+ ---------------------------------------------------------------------

// An EMR_COMMENT carrying an EMF+ header record (type 0x4001).
std::string EmfPlusComment()
{
    return Bytes().raw("EMF+").u16(0x4001).u16(1).u32(28).u32(16).u32(0xDBC01002).u32(0).u32(96).u32(96).data;
}

TEST(MetafileEmfPlus, OnlyEmfPlusRecordsIsReportedAsNotDrawable)
{
    EmfWriter e = Emf100();
    e.gdiComment(EmfPlusComment());
    QImage img;
    EXPECT_TRUE(Play(e.finish(), img).emfPlusOnly);
}

TEST(MetafileEmfPlus, EmfPlusWithGdiRecordsDraws)
{
    // A dual file: the GDI records after the EMF+ ones draw the picture.
    EmfWriter e = Emf100();
    e.gdiComment(EmfPlusComment());
    e.rectangle(10, 10, 40, 40);
    QImage img;
    EXPECT_FALSE(Play(e.finish(), img).emfPlusOnly);
    EXPECT_EQ(QColor(img.pixel(25, 25)), QColor(Qt::white));   // the default white brush
    EXPECT_EQ(QColor(img.pixel(10, 25)), QColor(Qt::black));   // and black pen
}

// ---- Windows metafiles without the placeable header ---------------------------

// The standard metafile of a placeable one: its first 22 bytes dropped.
std::string Bare(const std::string& placeable) { return placeable.substr(22); }

std::span<const std::uint8_t> Span(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct BareCase {
    const char* name;
    std::string bare;
    int width, height;   // natural size once the header is added
};

void PrintTo(const BareCase& c, std::ostream* os) { *os << c.name; }

class BareWmf : public testing::TestWithParam<BareCase> {};

TEST_P(BareWmf, GetsAPlaceableHeaderFromItsRecords)
{
    const BareCase& c = GetParam();
    ASSERT_TRUE(sld::IsBareWmf(Span(c.bare)));
    const std::string placeable = sld::WithPlaceableHeader(Span(c.bare));
    EXPECT_EQ(placeable.substr(22), c.bare);
    sld::TMetafilePicture pic;
    pic.LoadFromBytes(Q(placeable));
    EXPECT_FALSE(pic.IsEmf());
    EXPECT_EQ(pic.Width(), c.width);
    EXPECT_EQ(pic.Height(), c.height);
}

std::string TwipsWindow()
{
    // A window of 1440 x 720 twips (MM_ANISOTROPIC, no unit of its own).
    WmfWriter w(0, 0, 1, 1, 96);
    w.setMapMode(8);
    w.setWindowOrg(100, 200);
    w.setWindowExt(1440, 720);
    w.rectangle(100, 200, 1540, 920);
    return Bare(w.finish());
}

std::string DrawnOnly()
{
    // No window: the extent of what is drawn, 200 x 50 units of MM_TEXT,
    // screen pixels.
    WmfWriter w(0, 0, 1, 1, 96);
    w.rectangle(-100, 0, 100, 50);
    return Bare(w.finish());
}

std::string LoMetric()
{
    // MM_LOMETRIC: 0.1 mm units, a 254 x 127 window is 1 x 0.5 inches.
    WmfWriter w(0, 0, 1, 1, 96);
    w.setMapMode(2);
    w.setWindowExt(254, 127);
    w.ellipse(0, 0, 254, 127);
    return Bare(w.finish());
}

INSTANTIATE_TEST_SUITE_P(Metafile, BareWmf,
                         testing::Values(BareCase{"window_in_twips", TwipsWindow(), 96, 48},
                                         BareCase{"drawn_extent_in_pixels", DrawnOnly(), 200, 50},
                                         BareCase{"lometric_window", LoMetric(), 96, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BareWmfLoad, IsRefusedSayingWhatIsMissing)
{
    sld::TMetafilePicture pic;
    try {
        pic.LoadFromBytes(Q(TwipsWindow()));
        FAIL() << "a metafile without its placeable header was taken";
    } catch (const sld::PictureError& e) {
        EXPECT_NE(std::string(e.what()).find("without its placeable header"), std::string::npos) << e.what();
    }
}

TEST(BareWmfLoad, WithoutSizeCannotBeGivenAHeader)
{
    WmfWriter w(0, 0, 1, 1, 96);
    w.setBkMode(kTransparent);
    EXPECT_THROW(sld::WithPlaceableHeader(Span(Bare(w.finish()))), sld::PictureError);
}

} // namespace
