// The paint box on the screen: what the window shows after canvas draws,
// full and partial repaints in between, and during a whole transition. The
// screen is the window's grab, so a rectangle the paint box did not repaint
// shows as the old slide.
#include "ImageCompare.h"
#include "app/Application.h"
#include "app/PaintBox.h"
#include "platform/system/Clock.h"
#include "present/Transition.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace sld;

// 400 x 300: SX = 2, SY = 1, centre (200, 150).
const QSize kSize(400, 300);

// An image whose pixels differ everywhere, so a copy from a wrong place shows.
QImage Gradient(QSize size, int blue)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x & 0xff, y & 0xff, blue));
    return img;
}

// Old outside Region, New inside it: what the screen should show.
QImage Mixed(const QImage& Old, const QImage& New, const QRegion& Region)
{
    QImage img = Old.copy();
    QPainter p(&img);
    p.setClipRegion(Region);
    p.drawImage(0, 0, New);
    return img;
}

// Time passes only when the transition sleeps.
class FakeClock final : public IClock {
public:
    std::uint32_t Now = 1000;
    int Pattern = 0;
    std::uint32_t TickCount() override { return Now; }
    void Sleep(std::uint32_t ms) override { Now += ms; }
    void Randomize() override {}
    int Random(int) override { return Pattern; }
};

class PaintBoxOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        // The paint handler shows the previous slide, as the window's does.
        Box.OnPaint = [this] { Box.DrawImage(QPoint(0, 0), Old); };
        Box.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        Box.setGeometry(QRect(QPoint(0, 0), kSize));
        Box.show();
        ProcessMessages();
        SetClock(&Clock);
    }
    void TearDown() override { SetClock(nullptr); }

    QImage Screen() const
    {
        return Box.screen()->grabWindow(Box.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    const QImage Old = Gradient(kSize, 40);   // the slide shown before
    QImage New = Gradient(kSize, 200).mirrored(true, false);  // the slide being revealed
    TPaintBox Box;
    FakeClock Clock;
};

TEST_F(PaintBoxOnScreen, ShowsThePreviousSlideAfterItsFirstPaint)
{
    ASSERT_EQ(Box.DeviceSize(), kSize);
    EXPECT_TRUE(sldtest::imagesMatch(Screen(), Old, {0, 0}, "paintbox-first"));
}

// What happens between two draws of the new slide, at R1 and then R2.
enum class Between { Nothing, FullRepaint, PartialRepaint, NewChanged };

struct DrawCase {
    const char* Name;
    Between What;
    QRect R1, R2;
};

class TwoDraws : public PaintBoxOnScreen, public testing::WithParamInterface<DrawCase> {};

TEST_P(TwoDraws, ScreenShowsWhatWasDrawnSinceTheLastRepaint)
{
    const DrawCase& c = GetParam();
    const QRect partial(150, 100, 40, 30);  // the part a partial repaint shows anew
    Box.DrawImage(c.R1.topLeft(), New, c.R1);
    QRegion shown(c.R1);
    switch (c.What) {
    case Between::Nothing:
        break;
    case Between::FullRepaint:
        Box.repaint();
        EXPECT_TRUE(sldtest::imagesMatch(Screen(), Old, {0, 0}, "paintbox-repainted"));
        shown = QRegion();
        break;
    case Between::PartialRepaint:
        Box.repaint(partial);
        shown -= partial;
        break;
    case Between::NewChanged:
        // A slide composed anew in the same bitmap before the next draw.
        New.fill(qRgb(10, 220, 90));
        break;
    }
    if (c.What == Between::NewChanged)
        shown = QRegion();
    Box.DrawImage(c.R2.topLeft(), New, c.R2);
    shown += c.R2;
    const QImage expected = Mixed(Old, New, shown);
    EXPECT_TRUE(sldtest::imagesMatch(Screen(), expected, {0, 0}, QString("paintbox-") + c.Name));
    // The backing image holds the same, except that a repaint has drawn
    // the whole previous slide into it; both draws counted.
    const bool repainted = c.What == Between::FullRepaint || c.What == Between::PartialRepaint;
    EXPECT_TRUE(sldtest::imagesMatch(Box.Backing(), repainted ? Mixed(Old, New, c.R2) : expected,
                                     {0, 0}, QString("paintbox-backing-") + c.Name));
    EXPECT_EQ(Box.CanvasDraws(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoDraws,
    testing::Values(
        DrawCase{"GrowingBox", Between::Nothing, {190, 140, 20, 20}, {180, 130, 40, 40}},
        DrawCase{"AdjacentBands", Between::Nothing, {0, 0, 4, 300}, {4, 0, 4, 300}},
        DrawCase{"FullRepaintThenGrowingBox", Between::FullRepaint, {190, 140, 20, 20},
                 {180, 130, 40, 40}},
        DrawCase{"FullRepaintThenTheSameRectangle", Between::FullRepaint, {100, 50, 200, 200},
                 {100, 50, 200, 200}},
        DrawCase{"PartialRepaintThenGrowingBox", Between::PartialRepaint, {100, 50, 200, 200},
                 {90, 40, 220, 220}},
        DrawCase{"PartialRepaintThenAFarBand", Between::PartialRepaint, {100, 50, 200, 200},
                 {396, 0, 4, 300}},
        DrawCase{"ChangedSlideThenGrowingBox", Between::NewChanged, {190, 140, 20, 20},
                 {180, 130, 40, 40}}),
    [](const testing::TestParamInfo<DrawCase>& i) { return std::string(i.param.Name); });

TEST_F(PaintBoxOnScreen, GrowingBoxRepaintsOnlyItsNewRing)
{
    Box.DrawImage(QPoint(190, 140), New, QRect(190, 140, 20, 20));
    Box.DrawImage(QPoint(180, 130), New, QRect(180, 130, 40, 40));
    EXPECT_EQ(Box.LastFlush(), QRegion(180, 130, 40, 40) - QRegion(190, 140, 20, 20));
    // Another image at the same place is repainted whole.
    Box.DrawImage(QPoint(180, 130), Old, QRect(180, 130, 40, 40));
    EXPECT_EQ(Box.LastFlush(), QRegion(180, 130, 40, 40));
}

TEST_F(PaintBoxOnScreen, FullRepaintDuringATransitionThenTheNextStepShowsItsWholeBox)
{
    Clock.Pattern = 0;
    bool done = true;
    int step = 0;
    std::vector<QImage> screens;  // after steps 49, 50 (with the repaint) and 51
    TTransition t{New, Box, done, Box.CanvasLock(), [&] {
                      if (step == 50)
                          Box.repaint();  // the window is repainted in full inside step 50
                      if (step >= 49 && step <= 51)
                          screens.push_back(Screen());
                      ++step;
                  }};
    PlayTransition(t);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_TRUE(sldtest::imagesMatch(screens[0], Mixed(Old, New, TransitionRect(0, 49, kSize)),
                                     {0, 0}, "paintbox-step49"));
    EXPECT_TRUE(sldtest::imagesMatch(screens[1], Old, {0, 0}, "paintbox-step50-repainted"));
    // Step 51 shows its whole box of the new slide, not just its ring;
    // outside it the previous slide stays.
    EXPECT_TRUE(sldtest::imagesMatch(screens[2], Mixed(Old, New, TransitionRect(0, 51, kSize)),
                                     {0, 0}, "paintbox-step51"));
    // The final draw shows the whole new slide.
    EXPECT_TRUE(sldtest::imagesMatch(Screen(), New, {0, 0}, "paintbox-transition-end"));
}

} // namespace
