#pragma once
// Composing a slide on the work bitmap from the state it is given: the
// frame definitions, the screen's pixels per inch, the canvas font state
// that carries over from item to item, and what to do with a clip item. The
// player window hands its fields to it; sldtool render and the tests run the
// very same code without a window.

#include "demo/DemoAVI.h"
#include "demo/DemoFrame.h"
#include "demo/DemoFrameDef.h"
#include "demo/DemoGraphic.h"
#include "demo/FrameGeometry.h"
#include "present/Canvas.h"
#include "platform/picture/DrawBudget.h"
#include "platform/rtf/RichTextEngine.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sld {

// The frame definitions of the common part, in reverse order of the part.
using TFrameDefList = std::vector<std::unique_ptr<TDemoFrameDef>>;

// Called for a clip item with its item rectangle while the item is being
// processed; nothing is drawn on the work bitmap for it.
using TOpenClipHook = std::function<void(TDemoAVI& Item, const TPixelRect& R)>;

struct TComposition {
    QImage& WorkBitmap;
    const TFrameDefList& FrameDefs;
    int PixelsPerInch = 96;
    TCanvasFont& Font;
    TOpenClipHook OpenClip;  // may be empty: clips draw nothing
    TRichTextEngine* EdtRTF = nullptr;  // the hidden rich-text engine; null: rich text draws nothing
    // What drawing the slide may still cost: one budget for the background,
    // the common items and the slide's items together. Null: PaintFrame
    // makes one for its own call (a frame drawn on its own, in a test).
    TDrawBudget* Budget = nullptr;
};

// The first definition whose name equals Name byte for byte (so the one
// stored last in the common part); null when none does.
const TDemoFrameDef* FindFrameDef(const TFrameDefList& Defs, const std::string& Name);

// The item rectangle of an item placed in Def (the whole bitmap without one).
TPixelRect ItemRect(const TDemoFrameDef* Def, int Width, int Height, int PixelsPerInch);

// Draws every item of Frame onto the work bitmap in stored order, each
// clipped to its item rectangle; records that are not items are passed
// over. An error while drawing an item leaves at once (later items are not
// drawn); the work bitmap's painter is closed on the way out. A slide whose
// drawing runs past its budget ends so, with TBudgetError, like an item
// that cannot be drawn.
void PaintFrame(TComposition& C, const TDemoFrame& Frame);

// The picture rules for one picture item: tiled, or fitted and placed.
void PaintPicture(QPainter& Canvas, const TDemoGraphic& Item, const TPixelRect& R,
                  const TPixelRect& Visible, TDrawBudget& Budget);

} // namespace sld
