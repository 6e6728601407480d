// Measures the clip decoder on a folder of real clips (SLD_CLIP_DIR; skipped
// without it): for every AVI there, the pictures shown at 0 s, 1 s, 2 s and
// then back at 0.5 s (each reached by a seek, as stepping does) are compared
// with ffmpeg's own sequential decode of the same moment. A clip counts as
// right when all four match within the conversion rounding the player's
// tests accept (12 a channel on at most 1 % of the pixels).
#include "platform/media/ClipDecoder.h"

#include "ImageCompare.h"
#include "TestClips.h"

#include <QDir>

#include <gtest/gtest.h>

#include <iostream>

using namespace sld::media;

namespace {

const sldtest::ImageTolerance kDecodeTolerance{12, 0.01};

} // namespace

TEST(ClipCorpus, PicturesAfterSeeksMatchFfmpegsDecode)
{
    const QString dir = qEnvironmentVariable("SLD_CLIP_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "SLD_CLIP_DIR names no folder of clips";
    const QString scratch = sldtest::scratchDir("clip_corpus");
    int right = 0, total = 0;
    for (const QString& name : QDir(dir).entryList({"*.avi"}, QDir::Files, QDir::Name)) {
        const QString path = dir + "/" + name;
        ++total;
        std::string outcome = "right";
        try {
            TClipDecoder decoder(path.toStdString());
            for (const double t : {0.0, 1.0, 2.0, 0.5}) {
                const QImage ours = decoder.FrameAt(std::int64_t(t * 1e6)).image;
                const QImage theirs = sldtest::FrameShownAt(path, t, scratch).convertToFormat(QImage::Format_RGB32);
                const auto same = sldtest::imagesMatch(ours, theirs, kDecodeTolerance,
                                                       QString("corpus_%1_%2s").arg(name).arg(t));
                if (!same) {
                    outcome = "differs at " + std::to_string(t) + " s: " + same.message();
                    break;
                }
            }
        } catch (const std::exception& e) {
            outcome = std::string("refused: ") + e.what();
        }
        right += outcome == "right";
        std::cout << "  " << name.toStdString() << ": " << outcome << "\n";
    }
    std::cout << "clips matching ffmpeg at 0, 1, 2 and back at 0.5 s: " << right << " of " << total << "\n";
    EXPECT_GT(total, 0);
}
