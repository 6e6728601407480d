#pragma once
// A presentation's slides composed off-screen by the player's own steps:
// the common part decoded and sorted once, then for each slide the bitmaps
// made sure of, the background, the common items and the slide's items.
// Clip items draw nothing, as in the player; a hook set with SetOpenClip is
// called for each of them with its item rectangle, as the player's OpenClip.

#include "demo/Payload.h"
#include "platform/picture/PictureCache.h"
#include "present/Composition.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <string>

namespace sld {

class TSlideRenderer {
public:
    // Decodes and sorts the common part (throws TDemoDataError when it is
    // damaged). Size is the surface in pixels, PixelsPerInch the screen's
    // logical resolution, BitsPerPixel the screen's depth.
    TSlideRenderer(const TDemoPayload& Payload, QSize Size, int PixelsPerInch,
                   int BitsPerPixel = 32);

    int SlideCount() const { return FPayload.SlideCount(); }
    // The window title the common part gives ("" without a titled text).
    const std::string& Title() const { return FTitle; }

    // Slide Index (from 0) as the work bitmap holds it when composed.
    // Throws TDemoDataError for a damaged part, TBudgetError for a slide
    // whose drawing runs past the budget (as far as it went stays on the
    // work bitmap), std::out_of_range for an index outside the presentation.
    const QImage& Render(int Index);
    // What the last Render spent of its budget.
    const TDrawBudget& LastBudget() const { return FBudget; }
    // The limits each slide is composed within (the player's unless set).
    void SetLimits(const TDrawLimits& Limits) { FLimits = Limits; }

    // Called for every clip item while its slide is composed (its clip file
    // exists then); empty: clips are passed over.
    void SetOpenClip(TOpenClipHook Hook) { FOpenClip = std::move(Hook); }

private:
    const TDemoPayload& FPayload;
    QSize FSize;
    int FPixelsPerInch;
    int FBitsPerPixel;
    TFrameDefList FFrameDefs;
    std::unique_ptr<TDemoBitmap> FBackground;
    std::unique_ptr<TDemoFrame> FCommonFrame;
    std::string FTitle;
    QImage FWorkBitmap;
    QImage FScreenBitmap;
    TCanvasFont FWorkFont;
    TRichTextEngine FEdtRTF;
    TOpenClipHook FOpenClip;
    TDrawLimits FLimits;
    TPictureCache FPictureCache;
    TDrawBudget FBudget;
};

} // namespace sld
