// The built sample-show on a real X server (Xvfb, 1280 x 1024 x 24, no
// window manager): its screen, but for the button panel, is exactly what
// sldtool render composes off-screen for the same slide at that size; after
// a click on Next, so is the second slide.
#include "ImageCompare.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kBin = QStringLiteral(SLD_BINARY_DIR "/bin");
constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
// The button panel: 420 x 27, flush right, 2 pixels above the bottom.
const QRect kButtons(kWidth - 420, kHeight - 2 - 27, 420, 27);

QImage WithoutButtons(const QImage& img)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    QPainter(&out).fillRect(kButtons, Qt::black);
    return out;
}

QImage Render(const QString& dir, int slide)
{
    const QString out = dir + QString("/expected-%1.png").arg(slide);
    QProcess p;
    p.start(kBin + "/sldtool", {"render", kBin + "/sample-show", "--slide", QString::number(slide),
                                "--size", "1280x1024", "-o", out});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(out);
}

TEST(EndToEnd, SampleShowOnXvfbMatchesTheOffScreenRendering)
{
    for (const char* tool : {"xvfb-run", "import", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    if (!QFileInfo(kBin + "/sample-show").isExecutable())
        GTEST_SKIP() << "sample-show has not been built";

    const QString dir = sldtest::scratchDir("e2e-sample-show");
        // Start the show, wait for its window, shoot slide 1, click Next (the
    // middle of BtnDalej, at (235, 1) in the panel), shoot slide 2, end it.
    const QString script = QStringLiteral(R"(
set -u
QT_QPA_PLATFORM=xcb "%1/sample-show" & pid=$!
timeout 30 xdotool search --sync --onlyvisible --class sample-show >/dev/null || { kill $pid; exit 3; }
sleep 2
import -window root "%2/shot-1.png"
xdotool mousemove %3 %4 click 1
sleep 2
import -window root "%2/shot-2.png"
kill $pid
wait $pid
exit 0
)")
                               .arg(kBin, dir)
                               .arg(kButtons.left() + 235 + 37)
                               .arg(kButtons.top() + 1 + 12);
    QFile f(dir + "/run.sh");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
    f.close();

    QProcess x;
    x.setProcessChannelMode(QProcess::MergedChannels);
    x.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", dir + "/run.sh"});
    ASSERT_TRUE(x.waitForFinished(120000)) << "the show did not end";
    ASSERT_EQ(x.exitCode(), 0) << x.readAll().toStdString();

    for (int slide : {1, 2}) {
        const QImage shot(dir + QString("/shot-%1.png").arg(slide));
        const QImage expected = Render(dir, slide);
        ASSERT_EQ(shot.size(), QSize(kWidth, kHeight)) << "slide " << slide;
        ASSERT_EQ(expected.size(), QSize(kWidth, kHeight)) << "slide " << slide;
        EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot), WithoutButtons(expected), {0, 0},
                                         QString("e2e-slide-%1").arg(slide)));
        // The panel is there and differs from the slide beneath it.
        EXPECT_FALSE(sldtest::imagesMatch(shot.copy(kButtons), expected.copy(kButtons), {0, 0},
                                          QString("e2e-buttons-%1").arg(slide)));
    }
}

} // namespace
