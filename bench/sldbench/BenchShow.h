#pragma once
// The player's slide change without its window: the steps ShowSlide takes
// from laying the background to the composed slide in the screen bitmap
// (make sure of the bitmaps, background, close the clip and free the old
// slide, LoadPart, PaintFrame of the common and the slide's frame, the copy
// to FScreenBitmap), with a clip opened and its first picture decoded where
// the slide has one, as the clip player does when it opens a clip.

#include "demo/Payload.h"
#include "platform/media/ClipDecoder.h"
#include "platform/picture/PictureCache.h"
#include "present/Composition.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <string>

namespace sld::bench {

// Where a slide change's time goes, summed over the changes since Clear.
struct TStepTimes {
    double Background = 0;   // EnsureBitmaps and PaintBackground
    double LoadPart = 0;     // freeing the old slide and LoadPart
    double PaintCommon = 0;  // PaintFrame of the common frame
    double PaintSlide = 0;   // PaintFrame of the slide, clip opened
    double Copy = 0;         // work bitmap to screen bitmap
    void Clear() { *this = {}; }
};

class TBenchShow {
public:
    TBenchShow(const TDemoPayload& Payload, QSize Size, int PixelsPerInch, int BitsPerPixel);

    void ShowSlide(int Index);
    // Frees the current slide (and so deletes its clip file).
    void FreeSlide();

    const TDemoFrame* SlideFrame() const { return FSlideFrame.get(); }
    const TFrameDefList& FrameDefs() const { return FFrameDefs; }
    TRichTextEngine& EdtRTF() { return FEdtRTF; }
    int PixelsPerInch() const { return FPixelsPerInch; }

    // PaintFrame of the current slide alone onto a work bitmap of Size.
    void PaintSlideOnly(QImage& WorkBitmap);

    TStepTimes Steps;

private:
    const TDemoPayload& FPayload;
    QSize FSize;
    int FPixelsPerInch;
    int FBitsPerPixel;
    TFrameDefList FFrameDefs;
    std::unique_ptr<TDemoBitmap> FBackground;
    std::unique_ptr<TDemoFrame> FCommonFrame;
    std::unique_ptr<TDemoFrame> FSlideFrame;
    std::unique_ptr<media::TClipDecoder> FClip;
    QImage FWorkBitmap;
    QImage FScreenBitmap;
    QImage FClipPicture;
    TCanvasFont FWorkFont;
    TRichTextEngine FEdtRTF;
    TPictureCache FPictureCache;   // as the player keeps tiles from slide to slide
};

} // namespace sld::bench
