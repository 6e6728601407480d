// Palettised clips (8-bit raw and MS-RLE in AVI) show their colours: from
// the first picture, after every seek, and with the palette changes the
// stream carries applied from the frame they precede. Each clip is written
// here pixel by pixel; what the decoder shows is compared with the colours
// the fixture means and with ffmpeg's own sequential decode of the frame.
#include "platform/media/ClipDecoder.h"

#include "ImageCompare.h"
#include "PalettedAvi.h"
#include "TestClips.h"

#include <gtest/gtest.h>

using namespace sld::media;
using sldtest::TPalettedAvi;

namespace {

// 8-bit palettes decode exactly; ffmpeg's bilinear conversion of the same
// picture may round by a step.
const sldtest::ImageTolerance kExact{0, 0};
const sldtest::ImageTolerance kFfmpeg{2, 0};

constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Yellow = 0xFFFFFF00,
               Black = 0xFF000000;

// 20 frames at 10 a second; every frame shows index 1 on its left half and
// index 2 on its right half, so the palette alone decides the colours.
TPalettedAvi TwoTone(bool runLength)
{
    TPalettedAvi c;
    c.runLength = runLength;
    c.palette = {Black, Red, Green, Blue};
    std::vector<std::uint8_t> frame(std::size_t(c.width * c.height));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            frame[std::size_t(y * c.width + x)] = x < c.width / 2 ? 1 : 2;
    c.frames.assign(20, frame);
    return c;
}

QImage TwoToneImage(QRgb left, QRgb right)
{
    QImage img(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, x < 4 ? left : right);
    return img;
}

// What is looked at, in order, on one decoder: the picture due at a time,
// by seeking there.
struct TLook {
    double seconds;
    QRgb left, right;
};

struct TPaletteRow {
    const char* name;
    bool runLength;
    bool change;   // entry 1 turns yellow and 2 blue from frame 10 (1 s)
    std::vector<TLook> looks;
};

void PrintTo(const TPaletteRow& row, std::ostream* os)
{
    *os << row.name;
}

class ClipPalette : public testing::TestWithParam<TPaletteRow> {};

TEST_P(ClipPalette, ShowsTheColoursOfThePaletteInEffect)
{
    const TPaletteRow& row = GetParam();
    const QString dir = sldtest::scratchDir(QString("clip_palette_") + row.name);
    const QString path = dir + "/clip.avi";
    TPalettedAvi clip = TwoTone(row.runLength);
    if (row.change)
        clip.changes[10] = {1, {Yellow, Blue}};
    ASSERT_TRUE(sldtest::WritePalettedAvi(path, clip));
    TClipDecoder decoder(path.toStdString());
    int n = 0;
    for (const TLook& look : row.looks) {
        const QString name = QString("%1_%2_%3s").arg(row.name).arg(++n).arg(look.seconds);
        const QImage shown = decoder.FrameAt(std::int64_t(look.seconds * 1e6)).image;
        EXPECT_TRUE(sldtest::imagesMatch(shown, TwoToneImage(look.left, look.right), kExact, name));
        const QImage ffmpeg = sldtest::FrameShownAt(path, look.seconds, dir);
        ASSERT_FALSE(ffmpeg.isNull());
        EXPECT_TRUE(sldtest::imagesMatch(shown, ffmpeg.convertToFormat(QImage::Format_RGB32), kFfmpeg,
                                         name + "_ffmpeg"));
    }
}

const std::vector<TLook> kFirstThenBack = {{0, Red, Green}, {1.5, Red, Green}, {0.3, Red, Green}};
// Forward past the change before it was read, back before it, forward again.
const std::vector<TLook> kAcrossChange = {
    {0, Red, Green}, {1.5, Yellow, Blue}, {0.5, Red, Green}, {1.0, Yellow, Blue}, {0.9, Red, Green}};

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipPalette,
    testing::Values(TPaletteRow{"RawFirstPictureAndAfterSeeks", false, false, kFirstThenBack},
                    TPaletteRow{"RleFirstPictureAndAfterSeeks", true, false, kFirstThenBack},
                    TPaletteRow{"RawPaletteChange", false, true, kAcrossChange},
                    TPaletteRow{"RlePaletteChange", true, true, kAcrossChange}),
    [](const testing::TestParamInfo<TPaletteRow>& info) { return std::string(info.param.name); });

// Played straight through from a seek, every picture shows the palette in
// effect at its own time: first from past the change before it was ever
// read, then from before it, where it applies from frame 10 on.
TEST(ClipPalettePlayback, PlayingFromASeekShowsThePaletteOfEachPicturesTime)
{
    for (const bool runLength : {false, true}) {
        const QString kind = runLength ? "rle" : "raw";
        const QString dir = sldtest::scratchDir("clip_palette_playback_" + kind);
        const QString path = dir + "/clip.avi";
        TPalettedAvi clip = TwoTone(runLength);
        clip.changes[10] = {1, {Yellow, Blue}};
        ASSERT_TRUE(sldtest::WritePalettedAvi(path, clip));
        TClipDecoder decoder(path.toStdString());
        // (seek to, pictures then played)
        for (const auto& [fromUs, count] : {std::pair{1200000, 8u}, std::pair{500000, 15u}}) {
            decoder.Seek(fromUs);
            std::vector<TVideoFrame> video;
            std::vector<TAudioChunk> audio;
            while (decoder.ReadMore(video, audio)) {
            }
            ASSERT_EQ(video.size(), count) << kind.toStdString();
            for (const TVideoFrame& f : video) {
                const bool after = f.ptsUs >= 1000000;
                const QString name = QString("playback_%1_from%2_%3us").arg(kind).arg(fromUs).arg(f.ptsUs);
                EXPECT_TRUE(sldtest::imagesMatch(
                    f.image, after ? TwoToneImage(Yellow, Blue) : TwoToneImage(Red, Green), kExact, name));
            }
        }
    }
}

} // namespace
