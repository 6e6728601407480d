// A handout of 9 slides at 4 per page: its pages, and its first slide as
// sldtool render draws slide 1; a contact sheet's grid.
#include "HandoutLayout.h"
#include "SlideSnapshot.h"

#include "demo/DemoAVI.h"

#include "demo/Payload.h"
#include "demo/PayloadWriter.h"

#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const QString kSample = SLD_BINARY_DIR "/samples/sample.sld";
constexpr int kPageDpi = 300;

using tooltest::ToolRun;

ToolRun run(const QString& program, const QStringList& args) { return tooltest::runProgram(program, args); }

// Nine slides: the sample's common part and its slides over and over.
QString nineSlideShow(const QString& dir)
{
    sld::TDemoPayload sample;
    sample.LoadAnyFile(kSample.toStdString());
    sld::TPayloadWriter w;
    w.AddPart(sample.DecompressPart(0));
    for (int i = 0; i < 9; ++i)
        w.AddPart(sample.DecompressPart(1 + i % sample.SlideCount()));
    const std::vector<std::uint8_t> payload = w.Build();
    const QString path = dir + "/nine.sld";
    EXPECT_TRUE(tooltest::writeBytes(path, payload));
    return path;
}

class Handout : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftoppm, pdfinfo) not installed; see scripts/deps.sh";
        dir = sldtest::scratchDir(QString("handout-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        show = nineSlideShow(dir);
    }
    QString dir;
    QString show;
};

TEST_F(Handout, NineSlidesAtFourPerPageMakeThreePagesAndPageOneShowsSlideOne)
{
    const QString pdf = dir + "/nine.pdf";
    const ToolRun made = run(kTool, {"handout", show, "-o", pdf, "--per-page", "4"});
    ASSERT_EQ(made.exitCode, 0) << made.out.toStdString();
    EXPECT_EQ(made.out, pdf + ": 9 slides on 3 pages\n");

    const ToolRun info = run("pdfinfo", {pdf});
    ASSERT_EQ(info.exitCode, 0);
    EXPECT_TRUE(info.out.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("595 x 842 pts (A4)")) << info.out.toStdString();

    ASSERT_EQ(run("pdftoppm", {"-r", QString::number(kPageDpi), "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                               dir + "/page1"})
                  .exitCode,
              0);
    const QImage page = QImage(dir + "/page1.png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    // The first cell's picture, inside its 2-device-pixel frame line,
    // cut on whole pixels of the page.
    const double k = kPageDpi / 25.4;
    const QRectF mm = sldtool::HandoutCells(4, QSize(1024, 768))[0].slide;
    const QRectF cellPx(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
    const QRect crop = cellPx.toAlignedRect().adjusted(4, 4, -4, -4);
    const QImage thumb = page.copy(crop);
    // sldtool render's slide drawn where the handout puts it, to the
    // fraction of a pixel, so that only the resampling differs.
    const auto rendered = [&](int slide) {
        const QString png = dir + QString("/slide%1.png").arg(slide);
        EXPECT_EQ(run(kTool, {"render", show, "--slide", QString::number(slide), "-o", png}).exitCode, 0);
        QImage placed(crop.size(), QImage::Format_RGB32);
        placed.fill(Qt::white);
        QPainter p(&placed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(cellPx.toRect()).translated(-crop.topLeft()), QImage(png));
        return placed;
    };
    // The PDF viewer and Qt resample the fine background tiles a little
    // differently: both are compared at an eighth of the size, where
    // that evens out, with small differences on text edges allowed.
    const auto small = [](const QImage& i) {
        return i.scaled(i.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const sldtest::ImageTolerance tolerance{32, 0.01};
    EXPECT_TRUE(sldtest::imagesMatch(small(thumb), small(rendered(1)), tolerance, "handout-page1-slide1"));
    // The comparison can tell slides apart.
    EXPECT_FALSE(sldtest::imagesMatch(small(thumb), small(rendered(2)), tolerance, "handout-page1-not-slide2"));
}

TEST_F(Handout, PerPageOutsideTheLayoutsIsAUsageError)
{
    EXPECT_EQ(run(kTool, {"handout", show, "-o", dir + "/x.pdf", "--per-page", "3"}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(dir + "/x.pdf"));
}

TEST(Sheet, NineSlidesInFourColumnsMakeThreeRows)
{
    const QString dir = sldtest::scratchDir("sheet");
    const QString show = nineSlideShow(dir);
    ASSERT_EQ(run(kTool, {"sheet", show, "-o", dir + "/sheet.png", "--columns", "4"}).exitCode, 0);
    const QImage sheet(dir + "/sheet.png");
    // 12 px gaps, 256 x 192 thumbnails, 22 px under each for its text.
    EXPECT_EQ(sheet.size(), QSize(12 + 4 * (256 + 12), 12 + 3 * (192 + 22 + 12)));
}

// Handouts and sheets show a clip as sldtool render --clip-frame does.
TEST(Snapshot, ClipSlideIsRenderedAsRenderClipFrameDrawsIt)
{
    const QString dir = sldtest::scratchDir("snapshot-clip");
    sld::TDemoPayload sample;
    sample.LoadAnyFile(kSample.toStdString());
    sld::TDemoFrame slide;
    auto clip = std::make_unique<sld::TDemoAVI>();
    clip->FFlags = 0x02 | 0x08;  // align_right, align_bottom: the panel in the frame's corner
    clip->FFileName = SLD_SOURCE_DIR "/samples/sample/clip.avi";
    slide.Add(std::move(clip));
    sld::TPayloadWriter w;
    w.AddPart(sample.DecompressPart(0));
    w.AddPart(sld::EncodePart(slide));
    const QString path = dir + "/clip.sld";
    ASSERT_TRUE(tooltest::writeBytes(path, w.Build()));

    sld::TDemoPayload payload;
    payload.LoadAnyFile(path.toStdString());
    sldtool::TSlideSnapshots snapshots(payload, QSize(1024, 768));
    const QImage snapshot = snapshots.Render(0).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(run(kTool, {"render", path, "--slide", "1", "--clip-frame", "-o", dir + "/frame.png"}).exitCode, 0);
    ASSERT_EQ(run(kTool, {"render", path, "--slide", "1", "-o", dir + "/bare.png"}).exitCode, 0);
    const QImage withFrame = QImage(dir + "/frame.png").convertToFormat(QImage::Format_RGB32);
    const QImage bare = QImage(dir + "/bare.png").convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(sldtest::imagesMatch(snapshot, withFrame, {0, 0}, "snapshot-clip-frame"));
    // The opening picture is there: the slide differs from the one without it.
    EXPECT_FALSE(sldtest::imagesMatch(snapshot, bare, {0, 0}, "snapshot-clip-bare"));
}

} // namespace
