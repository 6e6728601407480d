/*
 * Carries out slide changes without a window and adds the milliseconds of each step to Steps. The
 * constructor loads the common part once; ShowSlide then composes background, common frame and
 * slide frame in the work bitmap and copies it to the screen bitmap. PaintSlideOnly repaints the
 * slide loaded last, so ShowSlide must come first. The payload is kept by reference and must
 * outlive the object.
 */
#include "BenchShow.h"

#include "present/CommonPart.h"
#include "present/SlideBitmaps.h"

#include "Stats.h"

#include <QPainter>

namespace sld::bench {

TBenchShow::TBenchShow(const TDemoPayload& Payload, QSize Size, int PixelsPerInch, int BitsPerPixel)
    : FPayload(Payload), FSize(Size), FPixelsPerInch(PixelsPerInch), FBitsPerPixel(BitsPerPixel)
{
    FCommonFrame = FPayload.LoadPart(0);
    SortCommonPart(*FCommonFrame, FFrameDefs, FBackground, [](const std::string&) {});
}

void TBenchShow::FreeSlide()
{
    // The decoder closes first, because freeing the frame deletes the clip file it reads.
    FClip.reset();
    FClipPicture = QImage();
    FSlideFrame.reset();
}

void TBenchShow::ShowSlide(int Index)
{
    auto t = SteadyClock::now();
    const auto lap = [&t](double& step) {
        step += MsSince(t);
        t = SteadyClock::now();
    };
    EnsureBitmaps(FScreenBitmap, FWorkBitmap, FSize, ScreenPixelFormat(FBitsPerPixel));
    TDrawBudget budget(TDrawLimits(), &FPictureCache);
    PaintBackground(FWorkBitmap, FBackground ? FBackground->FGraphic.get() : nullptr, FBitsPerPixel, budget);
    lap(Steps.Background);
    FreeSlide();
    FSlideFrame = FPayload.LoadPart(Index + 1);
    lap(Steps.LoadPart);
    TComposition c{FWorkBitmap, FFrameDefs, FPixelsPerInch, FWorkFont,
                   [this](TDemoAVI& item, const TPixelRect&) {
                       FClip = std::make_unique<media::TClipDecoder>(item.FFileName);
                       FClipPicture = FClip->FrameAt(0).image;
                   },
                   &FEdtRTF, &budget};
    PaintFrame(c, *FCommonFrame);
    lap(Steps.PaintCommon);
    PaintFrame(c, *FSlideFrame);
    lap(Steps.PaintSlide);
    {
        QPainter p(&FScreenBitmap);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, FWorkBitmap);
    }
    lap(Steps.Copy);
}

void TBenchShow::PaintSlideOnly(QImage& WorkBitmap)
{
    // Passes no clip handler, budget or picture cache, unlike ShowSlide.
    TComposition c{WorkBitmap, FFrameDefs, FPixelsPerInch, FWorkFont, {}, &FEdtRTF};
    PaintFrame(c, *FSlideFrame);
}

} // namespace sld::bench
