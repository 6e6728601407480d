// A seek to a time between two pictures shows the earlier one, the one due
// then, also in clips whose every picture is a key frame (raw, MS-RLE key
// frames, MJPEG). Frame n of the fixture shows palette entry n, so the
// colour names the frame.
#include "platform/media/ClipDecoder.h"

#include "ImageCompare.h"
#include "PalettedAvi.h"
#include "TestClips.h"

#include <gtest/gtest.h>

using namespace sld::media;
using sldtest::TPalettedAvi;

namespace {

const sldtest::ImageTolerance kExact{0, 0};

// Entry n: a colour of its own for every frame.
QRgb FrameColour(int n)
{
    return qRgb(n * 12, 255 - n * 12, (n * 37) % 256);
}

struct TSeekRow {
    const char* name;
    double seconds;
    int frame;   // the one due then
};

void PrintTo(const TSeekRow& row, std::ostream* os)
{
    *os << row.name;
}

class ClipSeek : public testing::TestWithParam<TSeekRow> {};

TEST_P(ClipSeek, ShowsThePictureDueAtTheTime)
{
    const TSeekRow& row = GetParam();
    const QString dir = sldtest::scratchDir(QString("clip_seek_") + row.name);
    const QString path = dir + "/clip.avi";
    TPalettedAvi clip;   // 10 frames a second, 20 frames
    for (int n = 0; n < 20; ++n) {
        clip.palette.push_back(FrameColour(n));
        clip.frames.push_back(std::vector<std::uint8_t>(std::size_t(clip.width * clip.height), std::uint8_t(n)));
    }
    ASSERT_TRUE(sldtest::WritePalettedAvi(path, clip));
    TClipDecoder decoder(path.toStdString());
    QImage want(clip.width, clip.height, QImage::Format_RGB32);
    want.fill(FrameColour(row.frame));
    const QImage shown = decoder.FrameAt(std::int64_t(row.seconds * 1e6)).image;
    EXPECT_TRUE(sldtest::imagesMatch(shown, want, kExact, QString("seek_") + row.name));
    const QImage ffmpeg = sldtest::FrameShownAt(path, row.seconds, dir);
    ASSERT_FALSE(ffmpeg.isNull());
    EXPECT_TRUE(sldtest::imagesMatch(shown, ffmpeg.convertToFormat(QImage::Format_RGB32), {2, 0},
                                     QString("seek_%1_ffmpeg").arg(row.name)));
}

INSTANTIATE_TEST_SUITE_P(
    Times, ClipSeek,
    testing::Values(TSeekRow{"OnAPicture", 0.5, 5}, TSeekRow{"JustBeforeTheNext", 0.59, 5},
                    TSeekRow{"HalfWay", 0.55, 5}, TSeekRow{"PastTheLast", 2.5, 19}),
    [](const testing::TestParamInfo<TSeekRow>& info) { return std::string(info.param.name); });

} // namespace
