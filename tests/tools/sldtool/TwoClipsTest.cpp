// Two clips on one slide. The old player wrote every clip to one file, so
// the first clip played the second's pictures and extract wrote the second's
// bytes for both; each clip now has a file of its own.
#include "demo/DemoAVI.h"
#include "demo/Payload.h"
#include "platform/media/ClipProbe.h"

#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One second of a single colour, 64 x 48, MJPEG in AVI.
bool makeClip(const QString& path, const char* colour)
{
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       QString("color=c=%1:size=64x48:rate=10").arg(colour), "-t", "1", "-c:v", "mjpeg",
                       "-pix_fmt", "yuvj420p", path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(TwoClipsOnOneSlide, EachPlaysItsOwnPicturesAndExtractsItsOwnBytes)
{
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        GTEST_SKIP() << "ffmpeg is missing";
    const QString dir = sldtest::scratchDir("sldtool-two-clips");
    ASSERT_TRUE(makeClip(dir + "/red.avi", "red"));
    ASSERT_TRUE(makeClip(dir + "/blue.avi", "blue"));
    const QJsonObject manifest{{"slides", QJsonArray{QJsonObject{{"items", QJsonArray{
        QJsonObject{{"type", "clip"}, {"file", "red.avi"}},
        QJsonObject{{"type", "clip"}, {"file", "blue.avi"}}}}}}}};
    QFile m(dir + "/manifest.json");
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(QJsonDocument(manifest).toJson());
    m.close();
    const QString show = dir + "/show.sld";
    const tooltest::ToolRun pack = tooltest::runProgram(kTool, {"pack", dir + "/manifest.json", "-o", show});
    ASSERT_EQ(pack.exitCode, 0) << pack.err.toStdString();

    // The slide as the player decodes it: both clips alive at once.
    sld::TDemoPayload payload;
    payload.LoadAnyFile(show.toStdString());
    const auto slide = payload.LoadPart(1);
    ASSERT_EQ(slide->Count(), 2);
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
        const auto* clip = dynamic_cast<const sld::TDemoAVI*>(slide->GetItem(i));
        ASSERT_NE(clip, nullptr);
        const QImage first = sld::ProbeClip(clip->FFileName).FirstFrame;
        ASSERT_FALSE(first.isNull()) << i;
        const QColor got(first.pixel(first.width() / 2, first.height() / 2));
        const QColor want(expected[i]);
        EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.blue() - want.blue()), 60)
            << "clip " << i << " shows " << got.name().toStdString();
    }

    const tooltest::ToolRun extract = tooltest::runProgram(kTool, {"extract", show, dir + "/out"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    EXPECT_EQ(readFile(dir + "/out/slide001-00.avi"), readFile(dir + "/red.avi"));
    EXPECT_EQ(readFile(dir + "/out/slide001-01.avi"), readFile(dir + "/blue.avi"));
}

} // namespace
