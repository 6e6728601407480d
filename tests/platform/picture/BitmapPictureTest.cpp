/*
 * Checks how TBitmapPicture loads, refuses, draws and saves BMP data, and how ConvertToBmp turns
 * other formats into it. Files are assembled in memory, by build from a Bmp description or by
 * EncodeBmp from a QImage, then loaded and compared with pixels set by hand, with Qt's own reader
 * or with a second way of drawing. Tables of cases feed the parameterised tests, and each case's
 * name becomes part of a test name. Two rules recur: a loaded file is saved back byte for byte,
 * and a refused load throws PictureError and leaves the former picture in place. Random pictures
 * use fixed seeds, so a failure repeats.
 */
#include "platform/picture/BitmapPicture.h"

#include "BmpFixture.h"
#include "ImageCompare.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace sld;
using namespace bmpfixture;

namespace {

// QRgb is 0xAARRGGBB. The alpha byte is FF throughout, matching what QImage::Format_RGB32 gives
// back for a pixel.
constexpr QRgb K = 0xFF000000, W = 0xFFFFFFFF, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
// Palette of the indexed fixtures: 0 black, 1 white, 2 red, 3 green, 4 blue.
const QList<QRgb> kPalette = {K, W, R, G, B};

// Builds a two-row picture as wide as topRow. Both lists must have the same length: a longer
// bottom row would set pixels outside the image, and a shorter one would leave pixels
// uninitialised.
QImage expected(std::initializer_list<QRgb> topRow, std::initializer_list<QRgb> bottomRow)
{
    QImage img(int(topRow.size()), 2, QImage::Format_RGB32);
    int x = 0;
    for (QRgb c : topRow)
        img.setPixel(x++, 0, c);
    x = 0;
    for (QRgb c : bottomRow)
        img.setPixel(x++, 1, c);
    return img;
}

struct VariantCase {
    // Ends up in the test's name, so it must be unique in the table and hold only letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    // The cases leave the width out, and the height too unless they are top-down; the fixture's
    // defaults then give the 3 x 2 size that the test expects.
    Bmp bmp;
    QImage want;
    // Largest channel difference accepted; every layout decodes exactly
    // (5-bit channels scale 31 to 255).
    int channelTolerance = 0;
    // GoogleTest finds this overload by argument-dependent lookup and prints the name for a
    // failing case, not a dump of the struct's bytes.
    friend void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }
};

// Every fixture shows the 3 x 2 picture  red green blue / white black red,
// except the 1-bit one (black red black / red black red).
std::vector<VariantCase> variants()
{
    const QImage rgb = expected({R, G, B}, {W, K, R});
    std::vector<VariantCase> v;
    // Pixels are stored blue, green, red, and rows bottom first. A row is 3 x 3 = 9 bytes, filled
    // up with three zeros to the multiple of four that BMP demands.
    v.push_back({"Bits24", {.bits = 24, .pixels = bytes({255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0,   // bottom: W K R
                                                          0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0})},  // top: R G B
                 rgb});
    // A negative height means the top row is stored first, so the two rows of bytes change places
    // while the wanted picture stays the same.
    v.push_back({"Bits24TopDown", {.height = -2, .bits = 24,
                                   .pixels = bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,
                                                    255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0})},
                 rgb});
    v.push_back({"Bits24CoreHeader", {.bits = 24, .pixels = bytes({255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0,
                                                                     0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}),
                                      .coreHeader = true},
                 rgb});
    // Four bytes per pixel make a row of 12, already a multiple of four, so there is no padding;
    // the fourth byte of each pixel carries no colour.
    v.push_back({"Bits32", {.bits = 32, .pixels = bytes({255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0,
                                                          0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0})},
                 rgb});
    // Bit fields with red in the low byte and blue in the third.
    v.push_back({"Bits32BitFields", {.bits = 32, .compression = 3, .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                                     .pixels = bytes({255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0,
                                                      255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0})},
                 rgb});
    // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, white 0x7FFF.
    v.push_back({"Bits16", {.bits = 16, .pixels = bytes({0xFF, 0x7F, 0, 0, 0x00, 0x7C, 0, 0,
                                                          0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0})},
                 rgb});
    // 5-6-5 through bit fields: red 0xF800, green 0x07E0, blue 0x001F.
    v.push_back({"Bits16BitFields", {.bits = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F},
                                     .pixels = bytes({0xFF, 0xFF, 0, 0, 0x00, 0xF8, 0, 0,
                                                      0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0})},
                 rgb});
    // One palette index per byte and one byte of padding: 1, 0, 2 is white, black, red for the
    // bottom row and 2, 3, 4 is red, green, blue for the top.
    v.push_back({"Bits8", {.bits = 8, .palette = kPalette, .pixels = bytes({1, 0, 2, 0, 2, 3, 4, 0})}, rgb});
    // The high half of a byte is the left pixel: 0x23, 0x40 reads as indices 2, 3, 4, and the last
    // half byte is filler, as are the two zero bytes after it.
    v.push_back({"Bits4", {.bits = 4, .palette = kPalette, .pixels = bytes({0x10, 0x20, 0, 0, 0x23, 0x40, 0, 0})},
                 rgb});
    // The highest bit is the leftmost pixel. 0xA0 starts 101, giving red black red at the bottom;
    // 0x40 starts 010, giving black red black at the top.
    v.push_back({"Bits1", {.bits = 1, .palette = {K, R}, .pixels = bytes({0xA0, 0, 0, 0, 0x40, 0, 0, 0})},
                 expected({K, R, K}, {R, K, R})});
    // Runs of one pixel each, end of line, end of bitmap.
    v.push_back({"Rle8", {.bits = 8, .compression = 1, .palette = kPalette,
                          .pixels = bytes({1, 1, 1, 0, 1, 2, 0, 0, 1, 2, 1, 3, 1, 4, 0, 1})},
                 rgb});
    // Absolute mode for the bottom row (three indices, padded to a word).
    v.push_back({"Rle8Absolute", {.bits = 8, .compression = 1, .palette = kPalette,
                                  .pixels = bytes({0, 3, 1, 0, 2, 0, 0, 0, 1, 2, 1, 3, 1, 4, 0, 1})},
                 rgb});
    // Each run is a count and a byte of two indices used in turn, high half first. With a count of
    // 1 only the high half is drawn, so 1, 0x20 is one red pixel.
    v.push_back({"Rle4", {.bits = 4, .compression = 2, .palette = kPalette,
                          .pixels = bytes({1, 0x10, 1, 0x00, 1, 0x20, 0, 0, 1, 0x20, 1, 0x30, 1, 0x40, 0, 1})},
                 rgb});
    return v;
}

class BitmapVariant : public testing::TestWithParam<VariantCase> {};

TEST_P(BitmapVariant, DecodesEveryPixel)
{
    const VariantCase& c = GetParam();
    const QByteArray file = build(c.bmp);
    TBitmapPicture pic;
    ASSERT_NO_THROW(pic.LoadFromBytes(file));
    EXPECT_EQ(pic.Width(), 3);
    EXPECT_EQ(pic.Height(), 2);
    // This is the depth of the file, not of the decoded image: an 8-bit or run-length file must
    // still report its own bits.
    EXPECT_EQ(pic.BitCount(), c.bmp.bits);
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), c.want, {c.channelTolerance, 0}, QString("bmp-") + c.name));
    // Saving returns the very bytes loaded, so run-length data, bit fields and the core header
    // must survive without being encoded anew.
    EXPECT_EQ(pic.SaveToBytes(), file);
}

INSTANTIATE_TEST_SUITE_P(Variants, BitmapVariant, testing::ValuesIn(variants()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QByteArray bytes;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// Starts from one good file for most cases and damages a single thing in each, either in the
// finished bytes or in the description before build lays it out. Every entry must make
// LoadFromBytes throw PictureError.
std::vector<BadCase> badFiles()
{
    // Two rows of three 24-bit pixels, 12 bytes each with padding, make the 24 bytes. The copies
    // below keep these bytes even when they change the size or depth.
    const Bmp good{.bits = 24, .pixels = QByteArray(24, '\0')};
    const QByteArray ok = build(good);
    std::vector<BadCase> v;
    // Signature and headers.
    v.push_back({"Empty", QByteArray()});
    v.push_back({"NoSignature", QByteArray("XM") + ok.mid(2)});
    // The file header is 14 bytes long, so ten bytes end inside it.
    v.push_back({"CutInFileHeader", ok.left(10)});
    // Thirty bytes hold the whole file header but only 16 of the 40 bytes of the info header.
    v.push_back({"CutInInfoHeader", ok.left(30)});
    QByteArray badInfo = ok;
    // The info header begins right after the 14-byte file header with its own size, little-endian,
    // so changing the low byte turns 40 into 20.
    badInfo[14] = char(20);  // info header size 20 exists nowhere
    v.push_back({"UnknownInfoHeaderSize", badInfo});
    // Dimensions.
    Bmp wide = good;
    wide.width = 20000;
    v.push_back({"WidthAboveLimit", build(wide)});
    Bmp tall = good;
    // The height is negative so that a size check must look at its magnitude; a plain comparison
    // with an upper limit would let -20000 through.
    tall.height = -20000;
    v.push_back({"TopDownHeightAboveLimit", build(tall)});
    Bmp huge = good;
    // Each side is smaller than the 20000 used above, but the product is 268,435,456 pixels.
    huge.width = 16384;
    huge.height = 16384;
    v.push_back({"PixelCountAboveLimit", build(huge)});
    Bmp zero = good;
    zero.width = 0;
    v.push_back({"ZeroWidth", build(zero)});
    // Pixel format.
    Bmp bits7 = good;
    bits7.bits = 7;
    v.push_back({"BitCount7", build(bits7)});
    Bmp rle24 = good;
    // Compression 1 is run-length coding of 8-bit indices and has no meaning for 24-bit pixels.
    rle24.compression = 1;
    v.push_back({"Rle8On24Bits", build(rle24)});
    // Run-length data is bottom-up only: a negative height with it is damage,
    // whatever the runs (those of the Rle8 and Rle4 variants here).
    v.push_back({"TopDownRle8", build({.height = -2, .bits = 8, .compression = 1, .palette = kPalette,
                                       .pixels = bytes({1, 1, 1, 0, 1, 2, 0, 0, 1, 2, 1, 3, 1, 4, 0, 1})})});
    v.push_back({"TopDownRle4", build({.height = -2, .bits = 4, .compression = 2, .palette = kPalette,
                                       .pixels = bytes({1, 0x10, 1, 0x00, 1, 0x20, 0, 0, 1, 0x20, 1, 0x30, 1, 0x40,
                                                        0, 1})})});
    Bmp jpegInBmp = good;
    // Compression 4 says that the pixel data is a JPEG stream.
    jpegInBmp.compression = 4;
    v.push_back({"EmbeddedJpeg", build(jpegInBmp)});
    // Pixel data that cannot be there.
    v.push_back({"PixelDataCut", ok.left(ok.size() - 1)});
    Bmp big = good;
    // A million pixels at 24 bits need 3,000,000 bytes of rows, and only 24 are there.
    big.width = 1000;
    big.height = 1000;
    v.push_back({"PixelDataFarTooShort", build(big)});
    QByteArray farOffset = ok;
    // The offset of the pixel data is stored little-endian from byte 10. Setting its two low bytes
    // gives at least 65535, far past the end of this small file.
    farOffset[10] = char(0xFF);
    farOffset[11] = char(0xFF);
    v.push_back({"PixelOffsetPastEnd", farOffset});
    return v;
}

class BitmapRefused : public testing::TestWithParam<BadCase> {};

// Loads a good picture first, so that there is something to lose, and then the damaged bytes. Both
// the saved bytes and the width must be unchanged afterwards, which means a load may replace the
// picture only once the new data has been accepted.
TEST_P(BitmapRefused, RaisesPictureErrorAndKeepsThePicture)
{
    TBitmapPicture pic;
    pic.LoadFromBytes(build({.bits = 24, .pixels = QByteArray(24, '\0')}));
    const QByteArray before = pic.SaveToBytes();
    EXPECT_THROW(pic.LoadFromBytes(GetParam().bytes), PictureError);
    EXPECT_EQ(pic.SaveToBytes(), before);
    EXPECT_EQ(pic.Width(), 3);
}

INSTANTIATE_TEST_SUITE_P(Malformed, BitmapRefused, testing::ValuesIn(badFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapPicture, NewPictureIsEmpty)
{
    TBitmapPicture pic;
    EXPECT_TRUE(pic.Empty());
    EXPECT_EQ(pic.Width(), 0);
    EXPECT_TRUE(pic.SaveToBytes().isEmpty());
}

// A 4 x 4 checkerboard of black and white.
QImage checker()
{
    // Pixels whose coordinates add up to an even number are black, so the top left corner is black
    // and each 2 x 2 block holds two of either colour.
    QImage img(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, (x + y) % 2 ? W : K);
    return img;
}

// Stretches the picture into dest on an olive canvas, so that any pixel the drawing misses, or
// touches outside dest, shows in the comparison. The painter is ended before the image is handed
// back, since a paint device must not go away while a painter is active on it.
QImage drawn(const TBitmapPicture& pic, QSize canvas, const QRect& dest)
{
    QImage out(canvas, QImage::Format_RGB32);
    out.fill(0xFF808000);  // olive: never a colour of the pictures
    QPainter p(&out);
    pic.StretchDraw(p, dest);
    p.end();
    return out;
}

TEST(BitmapPicture, ShrinkingAveragesPixels)
{
    // Each target pixel covers a 2 x 2 block of two black and two white pixels, whose mean is
    // 127.5. The tolerance of 2 leaves room for rounding, while picking a single source pixel
    // would give 0 or 255 and fail.
    TBitmapPicture pic;
    pic.LoadFromBytes(EncodeBmp(checker()));
    const QImage out = drawn(pic, {2, 2}, {0, 0, 2, 2});
    QImage grey(2, 2, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    EXPECT_TRUE(sldtest::imagesMatch(out, grey, {2, 0}, "bmp-shrink"));
}

TEST(BitmapPicture, EnlargingRepeatsPixels)
{
    TBitmapPicture pic;
    // One row of a red and a blue pixel: six bytes and two of padding.
    pic.LoadFromBytes(build({.width = 2, .height = 1, .bits = 24, .pixels = bytes({0, 0, 255, 255, 0, 0, 0, 0})}));
    // The target covers columns 1 to 4 and rows 1 to 2, doubling both directions. Columns 1 and 2
    // must be pure red, 3 and 4 pure blue, and the border still olive; with no tolerance, any
    // blending at the seam fails.
    const QImage out = drawn(pic, {6, 3}, {1, 1, 4, 2});
    QImage want(6, 3, QImage::Format_RGB32);
    want.fill(0xFF808000);
    for (int x = 1; x < 5; ++x) {
        want.setPixel(x, 1, x < 3 ? R : B);
        want.setPixel(x, 2, x < 3 ? R : B);
    }
    EXPECT_TRUE(sldtest::imagesMatch(out, want, {0, 0}, "bmp-enlarge"));
}

TEST(BitmapPicture, DrawPlacesNaturalSizeOpaque)
{
    TBitmapPicture pic;
    pic.LoadFromBytes(EncodeBmp(checker()));
    QImage out(6, 6, QImage::Format_RGB32);
    out.fill(0xFF808000);
    QPainter p(&out);
    pic.Draw(p, 1, 2);
    p.end();
    // The copy only supplies size and format; it is refilled, and Qt then draws the source image
    // at the same point as the reference. The 4 x 4 picture covers columns 1 to 4 and rows 2 to 5,
    // leaving olive around it.
    QImage want = out.copy();
    want.fill(0xFF808000);
    QPainter q(&want);
    q.drawImage(1, 2, checker());
    q.end();
    EXPECT_TRUE(sldtest::imagesMatch(out, want, {0, 0}, "bmp-draw"));
}

QByteArray encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

TEST(ConvertToBmp, PngBecomesBmpWithSamePixels)
{
    // PNG loses nothing, so the pixels must come back exactly.
    const QImage src = expected({R, G, B}, {W, K, R});
    const QByteArray bmp = ConvertToBmp(encoded(src, "PNG"));
    ASSERT_TRUE(bmp.startsWith("BM"));
    TBitmapPicture pic;
    pic.LoadFromBytes(bmp);
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), src, {0, 0}, "png-to-bmp"));
}

TEST(ConvertToBmp, IndexedPngStaysEightBit)
{
    QImage src(3, 2, QImage::Format_Indexed8);
    src.setColorTable(kPalette);
    for (int x = 0; x < 3; ++x) {
        // The top row gets indices 2, 3, 4 and the bottom row 0, 1, 2, so all five palette entries
        // are used.
        src.setPixel(x, 0, uint(2 + x));
        src.setPixel(x, 1, uint(x));
    }
    TBitmapPicture pic;
    pic.LoadFromBytes(ConvertToBmp(encoded(src, "PNG")));
    // The conversion must keep the indexed form and not widen it to 24 bits.
    EXPECT_EQ(pic.BitCount(), 8);
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), src.convertToFormat(QImage::Format_RGB32), {0, 0},
                                     "png8-to-bmp"));
}

TEST(ConvertToBmp, JpegBecomesBmpWithinJpegLoss)
{
    QImage src(16, 16, QImage::Format_RGB32);
    // A single flat colour keeps the JPEG loss small, so a tolerance of 8 per channel is enough.
    src.fill(qRgb(200, 40, 60));
    TBitmapPicture pic;
    pic.LoadFromBytes(ConvertToBmp(encoded(src, "JPEG")));
    EXPECT_EQ(pic.BitCount(), 24);
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), src, {8, 0}, "jpeg-to-bmp"));
}

TEST(ConvertToBmp, BmpIsCheckedAndKept)
{
    const QByteArray bmp = build({.bits = 8, .palette = kPalette, .pixels = bytes({1, 0, 2, 0, 2, 3, 4, 0})});
    // Input that is already a BMP comes back byte for byte, with its 8-bit layout.
    EXPECT_EQ(ConvertToBmp(bmp), bmp);
    // Being a BMP does not exempt the input from checking: 40 bytes end inside the info header,
    // and that is refused just like bytes of no known format.
    EXPECT_THROW(ConvertToBmp(bmp.left(40)), PictureError);
    EXPECT_THROW(ConvertToBmp(QByteArray("not a picture at all")), PictureError);
}

} // namespace

namespace {

// A picture of random pixels in every plain layout, stored bottom-up and
// top-down, with a short palette for the indexed ones so that indices past
// it occur.
struct PlainCase {
    const char* name;
    std::uint16_t bits;
    bool topDown;
    // Number of colours written to the file; 0 for the layouts without a palette. Fewer than 1 <<
    // bits leaves indices that have no entry.
    int paletteSize;
    friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }
};

class PlainLayout : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLayout, DecodesAsQtsReaderDoes)
{
    const PlainCase& c = GetParam();
    // The seed depends only on the case, so the same file is built on every run. The palette is
    // drawn before the pixels from this one generator; changing the order changes the files.
    std::mt19937 rng(c.bits * 2 + c.topDown);
    const int w = 37, h = 23;  // odd sizes: every row is padded
    // Rounds a row up to whole 32-bit words. At 24 bits, 37 pixels are 888 bits, so 28 words or
    // 112 bytes; at 1 bit they need two words, 8 bytes.
    const int stride = (w * c.bits + 31) / 32 * 4;
    Bmp f{.width = w, .height = c.topDown ? -h : h, .bits = c.bits};
    for (int i = 0; i < c.paletteSize; ++i)
        f.palette.push_back(0xFF000000u | (rng() & 0xFFFFFF));
    // The padding bytes are random too, so a decoder that let them into the picture would be
    // caught.
    for (int i = 0; i < stride * h; ++i)
        f.pixels.append(char(rng()));
    const QByteArray file = build(f);
    TBitmapPicture pic;
    ASSERT_NO_THROW(pic.LoadFromBytes(file));
    // Qt's own reader; its indexed images take indices past the palette as
    // black here, as ours does.
    QImage want;
    ASSERT_TRUE(want.loadFromData(file, "BMP"));
    if (want.format() == QImage::Format_Indexed8 || want.format() == QImage::Format_Mono) {
        QList<QRgb> table = want.colorTable();
        // Fills the table with opaque black up to the number of indices the depth allows, 16 for 4
        // bits, so that converting to RGB32 has a defined colour for each index.
        table.resize(1 << c.bits, 0xFF000000u);
        want.setColorTable(table);
    }
    want = want.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), want, {0, 0}, QString("plain-") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlainLayout,
    testing::Values(PlainCase{"Bits1", 1, false, 2}, PlainCase{"Bits1OneColour", 1, false, 1},
                    PlainCase{"Bits4ShortPalette", 4, false, 9}, PlainCase{"Bits8ShortPalette", 8, true, 200},
                    PlainCase{"Bits8", 8, false, 256}, PlainCase{"Bits24", 24, false, 0},
                    PlainCase{"Bits24TopDown", 24, true, 0}, PlainCase{"Bits32", 32, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes lent by their owner are read in place and kept alive with it; what
// the picture saves is its own copy.
TEST(BitmapPicture, SharedBytesAreHeldNotCopied)
{
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(qRgb(10, 120, 230));
    auto owner = std::make_shared<QByteArray>(EncodeBmp(img));
    // The span points into the array that owner holds, so that array must not be changed or freed
    // while the picture uses the span.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(owner->constData()),
                                              std::size_t(owner->size()));
    const QByteArray original = *owner;
    QByteArray saved;
    {
        TBitmapPicture pic;
        pic.LoadFromShared(bytes, owner);
        // One reference is the test's own, the other the picture's.
        EXPECT_EQ(owner.use_count(), 2);
        // The last column and the last row, so the far corner of the pixels is read through the
        // shared bytes.
        EXPECT_EQ(pic.Image().pixel(4, 3), qRgb(10, 120, 230));
        saved = pic.SaveToBytes();
        // A different address shows that the saved array has a buffer of its own.
        EXPECT_NE(saved.constData(), owner->constData());
        // A refused load leaves the shared picture as it was.
        EXPECT_THROW(pic.LoadFromShared(bytes.first(20), owner), PictureError);
        EXPECT_EQ(pic.Width(), 5);
    }
    // Destroying the picture must give up its reference, and the refused load must not have kept
    // one either.
    EXPECT_EQ(owner.use_count(), 1);
    owner.reset();
    EXPECT_EQ(saved, original);
}

} // namespace

namespace {

// A picture large enough to be drawn from its file image (640 x 410 is
// just over 256 K pixels), of random pixels.
QByteArray largeBmp(std::uint16_t bits)
{
    // Seeded by the depth alone, so two calls with the same bits return the same file. The
    // comparison of two separately loaded pictures relies on that.
    std::mt19937 rng(bits);
    QImage img(640, 410, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
    if (bits == 8)
        img = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return EncodeBmp(img);
}

struct DrawCase {
    const char* name;
    // Both rectangles are in the painter's coordinates after drawnOn has moved its origin by (3,
    // 2).
    QRect dest;
    QRect clip;  // null: none
    friend void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }
};

class LargePicture : public testing::TestWithParam<DrawCase> {};

// Draws one case on the given device and returns the result as an RGB32 image. The device must be
// a QImage or a QPixmap: whatever is not the first is cast to the second unchecked.
QImage drawnOn(QPaintDevice& device, const TBitmapPicture& pic, const DrawCase& c)
{
    QPainter p(&device);
    // Painted before the translation and the clip are set, so the whole device is covered; the
    // images passed in are not initialised.
    p.fillRect(QRect(0, 0, device.width(), device.height()), QColor(0x80, 0x80, 0));
    // Shifts target and clip together: a target at (10, 20) lands on device pixel (13, 22). A
    // drawing path that ignored the painter's transform would miss it.
    p.translate(3, 2);
    if (!c.clip.isNull())
        p.setClipRect(c.clip);
    pic.StretchDraw(p, c.dest);
    p.end();
    if (auto* img = dynamic_cast<QImage*>(&device))
        return *img;
    return static_cast<QPixmap&>(device).toImage().convertToFormat(QImage::Format_RGB32);
}

// The first draw goes from the file image straight into the painter's
// image; the second from the pixels it then keeps; a painter on anything
// else gets a scaled copy made from the file image. All three give the same
// pixels.
TEST_P(LargePicture, SamePixelsFromTheFileImageAndDecoded)
{
    for (const std::uint16_t bits : {24, 8}) {
        // pic is drawn twice and fresh only once, so that the pixmap drawing also starts from a
        // picture that has not been drawn before.
        TBitmapPicture pic, fresh;
        pic.LoadFromBytes(largeBmp(bits));
        fresh.LoadFromBytes(largeBmp(bits));
        QImage first(700, 460, QImage::Format_RGB32), second(first.size(), QImage::Format_RGB32);
        // A QPixmap needs a QGuiApplication to exist, so the test program must have created one.
        QPixmap other(first.size());
        const QImage a = drawnOn(first, pic, GetParam());
        const QImage b = drawnOn(second, pic, GetParam());
        const QImage c = drawnOn(other, fresh, GetParam());
        const QString name = QString("large-%1-%2").arg(GetParam().name).arg(bits);
        EXPECT_TRUE(sldtest::imagesMatch(a, b, {0, 0}, name + "-again"));
        EXPECT_TRUE(sldtest::imagesMatch(a, c, {0, 0}, name + "-pixmap"));
    }
}

// The cases cover unscaled and scaled drawing, each with and without a clip. ShrunkPastTheEdges
// starts at (-37, -28) on the device and so is cut off at the left and top; it narrows 640 columns
// to 500 but stretches 410 rows to 480.
INSTANTIATE_TEST_SUITE_P(
    Draws, LargePicture,
    testing::Values(DrawCase{"NaturalSize", {10, 20, 640, 410}, {}},
                    DrawCase{"NaturalSizeClipped", {10, 20, 640, 410}, {100, 50, 200, 100}},
                    DrawCase{"Shrunk", {0, 0, 300, 190}, {}},
                    DrawCase{"ShrunkPastTheEdges", {-40, -30, 500, 480}, {}},
                    DrawCase{"ShrunkClipped", {5, 5, 321, 205}, {50, 40, 100, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawn at natural size from its file image, the picture shows the pixels
// its file holds.
TEST(BitmapPicture, LargeNaturalSizeShowsTheFilePixels)
{
    const QByteArray file = largeBmp(24);
    TBitmapPicture pic;
    pic.LoadFromBytes(file);
    QImage want;
    ASSERT_TRUE(want.loadFromData(file, "BMP"));
    // Left unfilled, since a drawing of 640 x 410 at the origin covers every pixel.
    QImage out(640, 410, QImage::Format_RGB32);
    QPainter p(&out);
    pic.Draw(p, 0, 0);
    p.end();
    EXPECT_TRUE(sldtest::imagesMatch(out, want.convertToFormat(QImage::Format_RGB32), {0, 0}, "large-natural"));
    // Asked for only after the drawing, so the decoded image cannot have been prepared by this
    // call beforehand; it must agree with what was drawn.
    EXPECT_TRUE(sldtest::imagesMatch(pic.Image(), out, {0, 0}, "large-image"));
}

} // namespace
