#include "BenchShow.h"

#include "present/CommonPart.h"
#include "present/SlideBitmaps.h"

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
    FClip.reset();
    FClipPicture = QImage();
    FSlideFrame.reset();
}

void TBenchShow::ShowSlide(int Index)
{
    EnsureBitmaps(FScreenBitmap, FWorkBitmap, FSize, ScreenPixelFormat(FBitsPerPixel));
    PaintBackground(FWorkBitmap, FBackground ? FBackground->FGraphic.get() : nullptr, FBitsPerPixel);
    FreeSlide();
    FSlideFrame = FPayload.LoadPart(Index + 1);
    TComposition c{FWorkBitmap, FFrameDefs, FPixelsPerInch, FWorkFont,
                   [this](TDemoAVI& item, const TPixelRect&) {
                       FClip = std::make_unique<media::TClipDecoder>(item.FFileName);
                       FClipPicture = FClip->FrameAt(0).image;
                   },
                   &FEdtRTF};
    PaintFrame(c, *FCommonFrame);
    PaintFrame(c, *FSlideFrame);
    QPainter p(&FScreenBitmap);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FWorkBitmap);
}

void TBenchShow::PaintSlideOnly(QImage& WorkBitmap)
{
    TComposition c{WorkBitmap, FFrameDefs, FPixelsPerInch, FWorkFont, {}, &FEdtRTF};
    PaintFrame(c, *FSlideFrame);
}

} // namespace sld::bench
