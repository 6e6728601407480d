/*
 * Composes one slide at a time onto a single work bitmap, which the next Render overwrites. The
 * constructor sorts the common part into the frame definitions, background and title that every
 * Render then reuses.
 */
#include "present/SlideRenderer.h"

#include "present/CommonPart.h"
#include "present/SlideBitmaps.h"

#include <stdexcept>

namespace sld {

TSlideRenderer::TSlideRenderer(const TDemoPayload& Payload, QSize Size, int PixelsPerInch,
                               int BitsPerPixel)
    : FPayload(Payload), FSize(Size), FPixelsPerInch(PixelsPerInch), FBitsPerPixel(BitsPerPixel)
{
    FCommonFrame = FPayload.LoadPart(0);
    SortCommonPart(*FCommonFrame, FFrameDefs, FBackground,
                   [this](const std::string& title) { FTitle = title; });
}

const QImage& TSlideRenderer::Render(int Index)
{
    if (Index < 0 || Index >= SlideCount())
        throw std::out_of_range("slide " + std::to_string(Index + 1) + " is not in the presentation");
    EnsureBitmaps(FScreenBitmap, FWorkBitmap, FSize, ScreenPixelFormat(FBitsPerPixel));
    // Spending starts afresh for each slide, before the background is charged, while the picture
    // cache carries over.
    FBudget = TDrawBudget(FLimits, &FPictureCache);
    PaintBackground(FWorkBitmap, FBackground ? FBackground->FGraphic.get() : nullptr,
                    FBitsPerPixel, FBudget);
    // Part 0 is the common part, so slide index 0 is part 1.
    const std::unique_ptr<TDemoFrame> slide = FPayload.LoadPart(Index + 1);
    TComposition c{FWorkBitmap, FFrameDefs, FPixelsPerInch, FWorkFont, FOpenClip, &FEdtRTF, &FBudget};
    // Painted first, so the slide's own items land on top.
    PaintFrame(c, *FCommonFrame);
    PaintFrame(c, *slide);
    return FWorkBitmap;
}

} // namespace sld
