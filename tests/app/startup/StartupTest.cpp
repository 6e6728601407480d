// Start-up on a screen of exactly 1024 x 768: the window, its controls, the
// sorted common part, the first slide as the off-screen renderer draws it,
// the paint box, and damaged payloads reported with message 100.
#include "../ShowFixture.h"
#include "ImageCompare.h"
#include "app/FrmDemo.h"
#include "app/PaintBox.h"
#include "app/Player.h"
#include "app/WaitForm.h"
#include "demo/Payload.h"
#include "present/SlideRenderer.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace sld;
using namespace showfixture;

const bool kScreen = UseScreen("screen-1024x768.json");

// UTF-8 bytes: compared directly with ErrorText, but converted with fromUtf8 before the search in
// dialog texts.
const char* const kMessage100 = "Niewłaściwy lub uszkodzony plik danych !";

class Startup : public testing::Test {
protected:
    // Returns the path of the written file, ready for TFrmDemo or RunPlayer. Each caller passes
    // its own name, which keeps the scratch directories of the tests apart.
    std::string Show(const std::vector<std::uint8_t>& payload, const char* name)
    {
        return WriteFile(sldtest::scratchDir(name) + "/show", StandInExecutable(payload));
    }
};

TEST_F(Startup, ScreenOfExactly1024x768IsAcceptedAndTheFirstSlideShown)
{
    ASSERT_TRUE(kScreen);
    TFrmDemo form(Show(SamplePayload(), "startup-ok"));
    ASSERT_TRUE(form.Ready()) << form.ErrorText();
    EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(form.SlideCount(), 2);
    EXPECT_EQ(form.SlideIndex(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pokaz testowy"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Pokaz testowy"));
    // Must stop the test on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(form.FrameDefs().size(), 2u);
    EXPECT_EQ(form.FrameDefs()[0]->FName, "PIC"); // reverse order of the part
    ASSERT_NE(form.Background(), nullptr);
    EXPECT_EQ(form.CommonFrame()->Count(), 0);

    // The slide as composed off-screen by the same steps.
    TDemoPayload payload;
    // The renderer gets the payload without the executable around it, so the match also shows that
    // the form extracted the same data.
    payload.LoadBareBytes(SamplePayload());
    // Size and 96 pixels per inch must match what the form uses on this unscaled screen, or text
    // and pictures would differ in the comparison.
    TSlideRenderer renderer(payload, QSize(1024, 768), 96, 32);
    EXPECT_TRUE(sldtest::imagesMatch(form.ScreenBitmap(), renderer.Render(0), {0, 0},
                                     "startup-slide1"));
}

// Opened from the desktop, the player is given a bare .sld by name.
TEST_F(Startup, BarePresentationGivenByNameIsShownLikeACarriedOne)
{
    ASSERT_TRUE(kScreen);
    TFrmDemo form(WriteFile(sldtest::scratchDir("startup-bare") + "/show.sld", SamplePayload()));
    ASSERT_TRUE(form.Ready()) << form.ErrorText();
    EXPECT_EQ(form.SlideCount(), 2);
    EXPECT_EQ(form.SlideIndex(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pokaz testowy"));
}

TEST_F(Startup, ControlsSitWhereTheWindowPutsThem)
{
    TFrmDemo form(Show(SamplePayload(), "startup-controls"));
    ASSERT_TRUE(form.Ready());
    // 420 x 27, flush right, 2 pixels above the bottom.
    EXPECT_EQ(form.PnlButtons->geometry(), QRect(1024 - 420, 768 - 2 - 27, 420, 27));
    EXPECT_EQ(form.ImgProjektor->geometry(), QRect(1024 - 6 - 32, 768 - 34 - 32, 32, 32));
    EXPECT_EQ(form.PbxAll->geometry(), QRect(0, 0, 1024, 768));
    // Buttons are 75 wide with gaps of 2: 81 + 75 + 2 = 158, then 235, 312 and 389. The last is 27
    // wide and ends at 416, inside the panel's 420.
    EXPECT_EQ(form.BtnWstecz->geometry(), QRect(158, 1, 75, 25));
    EXPECT_EQ(form.BtnDalej->geometry(), QRect(235, 1, 75, 25));
    EXPECT_EQ(form.BtnKoniec->geometry(), QRect(312, 1, 75, 25));
    EXPECT_EQ(form.BtnMinimize->geometry(), QRect(389, 1, 27, 25));
    EXPECT_EQ(form.BtnAutoMode->geometry(), QRect(81, 1, 75, 25));
    EXPECT_EQ(form.BtnWstecz->text(), QStringLiteral("&Wstecz"));
    EXPECT_EQ(form.BtnDalej->text(), QStringLiteral("&Dalej"));
    EXPECT_EQ(form.BtnKoniec->text(), QStringLiteral("&Koniec"));
    EXPECT_EQ(form.BtnAutoMode->text(), QStringLiteral("Auto"));
    EXPECT_FALSE(form.BtnMinimize->icon().isNull());
    EXPECT_FALSE(form.BtnWstecz->isEnabled()); // slide 0
    EXPECT_TRUE(form.BtnDalej->isEnabled());
    EXPECT_EQ(form.LblProgress->text(), QStringLiteral("Slajd: 1 / 2"));
    // QRect::right() is left + width - 1, hence the + 1 for the true edge. 76 leaves 5 pixels
    // before the Auto button at 81.
    EXPECT_EQ(form.LblProgress->geometry().right() + 1, 76);
    EXPECT_FALSE(form.ImgProjektor->isVisible());
    // The intervals below, in milliseconds, are set although automatic paging has not been
    // started.
    EXPECT_FALSE(form.TimerAuto->isActive());
    EXPECT_EQ(form.TimerAuto->interval(), 10000);
    EXPECT_EQ(form.TimerProjektorBlink->interval(), 350);
    // The copyright notice: 5 pixels from the right, 10 above the bottom.
    const QRect c = form.LblCopyright->geometry();
    EXPECT_EQ(c.right() + 1, 1024 - 5);
    EXPECT_EQ(c.bottom() + 1, 768 - 10);
}

TEST_F(Startup, PaintBoxShowsCanvasDrawingAtOnceAndTheSlideOnRepaint)
{
    TFrmDemo form(Show(SamplePayload(), "startup-paintbox"));
    ASSERT_TRUE(form.Ready());
    form.show();
    // Delivers the first paint; the backing image is compared only after that.
    QApplication::processEvents();
    EXPECT_TRUE(sldtest::imagesMatch(form.PbxAll->Backing(), form.ScreenBitmap(), {0, 0},
                                     "paintbox-initial"));
    QImage green(100, 60, QImage::Format_RGB32);
    green.fill(0xff00ff00);
    form.PbxAll->DrawImage(QPoint(10, 20), green);
    // Counted with no event processing in between: the draw must reach the backing image within
    // the call itself.
    EXPECT_EQ(sldtest::countColour(form.PbxAll->Backing(), QRect(10, 20, 100, 60), 0xff00ff00),
              100 * 60);
    // repaint() paints before it returns, unlike update(), so the slide has already replaced the
    // green rectangle on the next line.
    form.PbxAll->repaint();
    EXPECT_TRUE(sldtest::imagesMatch(form.PbxAll->Backing(), form.ScreenBitmap(), {0, 0},
                                     "paintbox-repainted"));
}

TEST_F(Startup, NextShowsTheSecondSlide)
{
    TFrmDemo form(Show(SamplePayload(), "startup-next"));
    ASSERT_TRUE(form.Ready());
    form.show();
    QApplication::processEvents();
    form.BtnDalej->click();
    QApplication::processEvents();
    // The window shows the new slide once the pending repaint has run.
    EXPECT_TRUE(sldtest::imagesMatch(form.PbxAll->Backing(), form.ScreenBitmap(), {0, 0},
                                     "next-shown"));
    EXPECT_EQ(form.SlideIndex(), 1);
    EXPECT_EQ(form.LblProgress->text(), QStringLiteral("Slajd: 2 / 2"));
    EXPECT_TRUE(form.BtnWstecz->isEnabled());
    EXPECT_FALSE(form.BtnDalej->isEnabled());
    // "PIC" is x 724 .. 1004, y 100 .. 400: the red picture is centred in it.
    EXPECT_EQ(sldtest::countColour(form.ScreenBitmap(), QRect(814, 225, 100, 50), 0xffff0000),
              100 * 50);
}

TEST(WaitForm, CentredNoticeWithTheWaitingText)
{
    ShowWaitForm();
    TWaitForm* w = WaitForm();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(218, 75));
    // Integer division rounds down: x is 806 / 2 = 403, y is 693 / 2 = 346.
    EXPECT_EQ(w->pos(), QPoint((1024 - 218) / 2, (768 - 75) / 2));
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(w->LblWait->text(), QStringLiteral("Proszę czekać ..."));
    EXPECT_EQ(w->LblWait->y(), 28);
    EXPECT_EQ(w->LblWait->x(), (218 - w->LblWait->width()) / 2);
    // The pointer w must not be used from here on; the accessor returns null again.
    FreeWaitForm();
    EXPECT_EQ(WaitForm(), nullptr);
}

// Damage found by the container or while decoding the common part or the
// first slide, each reported with message 100 over the empty window.
struct Damage {
    const char* name;
    // Index into FPartOffsets: 0 is the common part, 1 the first slide, 2 the second.
    int part;    // -1: the header
    int offset;  // bytes into the part's zlib stream
};

// Takes WithParamInterface rather than TestWithParam, because Startup already derives from
// testing::Test and a second copy of that base would be ambiguous.
class Damaged : public Startup, public testing::WithParamInterface<Damage> {};

TEST_P(Damaged, ReportedWithMessage100)
{
    std::vector<std::uint8_t> payload = SamplePayload();
    // Tested first, since -1 must never reach the offset table; the offset is ignored in this
    // case.
    if (GetParam().part < 0) {
        payload[0] = 'X';
    } else {
        // Parsed while still intact, just to learn where the parts begin.
        TDemoPayload parsed;
        parsed.LoadBareBytes(payload);
        const std::size_t at = std::size_t(parsed.FPartOffsets[GetParam().part]) + GetParam().offset;
        // XOR with a non-zero value changes each of the eight bytes and keeps the length, so the
        // part offsets stay valid and only the stream's content is wrong.
        for (std::size_t i = at; i < at + 8; ++i)
            payload[i] ^= 0x5A;
    }
    TFrmDemo form(Show(payload, GetParam().name));
    EXPECT_FALSE(form.Ready());
    EXPECT_EQ(form.ErrorText(), kMessage100);
    EXPECT_TRUE(form.ScreenBitmap().isNull());
}

// Offset 2 is just past the two-byte zlib header, so bytes 2 to 9 of the first slide's stream are
// altered, and bytes 6 to 13 of the common part's.
INSTANTIATE_TEST_SUITE_P(Payload, Damaged,
                         testing::Values(Damage{"BadHeader", -1, 0},
                                         Damage{"CommonPartStream", 0, 6},
                                         Damage{"FirstSlideStream", 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closes every modal dialog as soon as it is up and keeps the texts shown.
class DialogCloser {
public:
    // Create it before the call that may open a dialog. That call blocks in the dialog's own event
    // loop, where this timer still fires and can end it.
    DialogCloser()
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // Texts are read before any button is clicked, because a click may close the
                // dialog.
                for (QLabel* l : modal->findChildren<QLabel*>())
                    Shown += l->text();
                for (QPushButton* b : modal->findChildren<QPushButton*>())
                    b->click();
            }
        });
        FPoll.start(20);
    }
    // Texts are appended without separators, and again if a dialog survives a tick, so tests look
    // for a substring instead of equality.
    QString Shown;

private:
    QTimer FPoll;
};

TEST_F(Startup, DamagedSecondSlideIsReportedWhenPagedTo)
{
    std::vector<std::uint8_t> payload = SamplePayload();
    TDemoPayload parsed;
    parsed.LoadBareBytes(payload);
    // Part 2 is the second slide; the damage starts past its zlib header.
    const std::size_t at = std::size_t(parsed.FPartOffsets[2]) + 2;
    for (std::size_t i = at; i < at + 8; ++i)
        payload[i] ^= 0x5A;
    TFrmDemo form(Show(payload, "startup-damaged-slide2"));
    // Start-up succeeds because the second slide's stream is not decoded until it is paged to.
    ASSERT_TRUE(form.Ready());
    DialogCloser closer;
    form.BtnDalej->click(); // must not unwind through the event loop
    EXPECT_TRUE(closer.Shown.contains(QString::fromUtf8(kMessage100))) << closer.Shown.toStdString();
}

TEST_F(Startup, PlayerShowsTheErrorAndEndsWithNonZeroStatus)
{
    std::vector<std::uint8_t> payload = SamplePayload();
    payload[0] = 'X';
    const std::string path = Show(payload, "startup-run-damaged");
    DialogCloser closer;
    // Returns only after the error dialog is dismissed, so without the closer above this call
    // would wait for a user.
    EXPECT_NE(RunPlayer(path), 0);
    EXPECT_TRUE(closer.Shown.contains(QString::fromUtf8(kMessage100))) << closer.Shown.toStdString();
}

} // namespace
